/*
 * Bridges widgets and the placement rules declared in modScreenFunc.h: window geometry is read in
 * pixels, handed to those rules or stored in twips, and applied with move and resize. The
 * overloads without screens pass a fresh QtScreens to the ones that do the work. Throughout, move
 * takes the outer corner while resize takes the inner size, so code that starts from an outer size
 * must first take off the decoration.
 */
#include "modScreenFunc_window.h"

#include <QApplication>

#include "QtScreens.h"
#include "Twips.h"

#include <QWidget>

namespace modScreenFunc {

qint32 fncKeepFormOnScreen(QWidget *prmForm)
{
    return fncKeepFormOnScreen(prmForm, QtScreens());
}

void fncPlaceInFreeSpot(QWidget *prmForm)
{
    fncPlaceInFreeSpot(prmForm, QtScreens());
}

void fncPlaceInFreeSpot(QWidget *prmForm, const Screens &prmScreens)
{
    if (!prmForm)
        return;
    QList<QRect> taken;
    // Hidden and minimised windows cover nothing, and tooltips and popups are short-lived, so none
    // of them blocks a place.
    for (const QWidget *other : QApplication::topLevelWidgets()) {
        if (other == prmForm || !other->isVisible() || other->isMinimized()
            || other->windowType() == Qt::ToolTip || other->windowType() == Qt::Popup)
            continue;
        taken.append(other->frameGeometry());
    }
    prmForm->move(fncFreePlace(prmForm->frameGeometry().size(), taken, prmScreens));
}

qint32 fncKeepFormOnScreen(QWidget *prmForm, const Screens &prmScreens)
{
    if (!prmForm)
        return -1;
    // A window's placement is its outer rectangle, title bar and border
    // included.
    const QRect frame = prmForm->frameGeometry();
    FormPlacement placement{twips::fromPixels(frame.y()), twips::fromPixels(frame.x()),
                            twips::fromPixels(frame.height()), twips::fromPixels(frame.width())};
    const qint32 result = fncKeepPlacementOnScreen(&placement, prmScreens);
    // Any other result leaves the window alone, so rounding between twips and pixels cannot shift
    // it.
    if (result == 1) {
        // resize expects the inner size: a frame of 816 by 639 around a window of 800 by 600 gives
        // 16 by 39 to subtract.
        const QSize decoration = frame.size() - prmForm->size();
        prmForm->move(twips::toPixels(placement.Left), twips::toPixels(placement.Top));
        prmForm->resize(twips::toPixels(placement.Width) - decoration.width(),
                        twips::toPixels(placement.Height) - decoration.height());
    }
    return result;
}

FormPlacement fncGetFormPlacement(const QWidget *prmForm)
{
    if (!prmForm)
        return {};
    if (prmForm->isMaximized() || prmForm->isMinimized() || prmForm->isFullScreen()) {
        const QRect normal = prmForm->normalGeometry();
        // Without a valid normal rectangle the current geometry below is the answer.
        if (normal.isValid()) {
            // The normal rectangle is the inner one; the corner is kept as
            // the outer corner of the restored window.
            const QPoint border = prmForm->geometry().topLeft() - prmForm->frameGeometry().topLeft();
            return {twips::fromPixels(normal.y() - border.y()), twips::fromPixels(normal.x() - border.x()),
                    twips::fromPixels(normal.height()), twips::fromPixels(normal.width())};
        }
    }
    const QPoint corner = prmForm->pos();
    return {twips::fromPixels(corner.y()), twips::fromPixels(corner.x()), twips::fromPixels(prmForm->height()),
            twips::fromPixels(prmForm->width())};
}

void fncSetFormPlacement(QWidget *prmForm, const FormPlacement &prmPlacement)
{
    if (!prmForm)
        return;
    prmForm->move(twips::toPixels(prmPlacement.Left), twips::toPixels(prmPlacement.Top));
    // Stored sizes are inner sizes and need no decoration taken off; a zero or negative one
    // becomes one pixel.
    prmForm->resize(qMax(1, twips::toPixels(prmPlacement.Width)), qMax(1, twips::toPixels(prmPlacement.Height)));
}

} // namespace modScreenFunc
