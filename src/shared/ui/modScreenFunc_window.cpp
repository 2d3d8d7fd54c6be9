#include "modScreenFunc_window.h"

#include "QtScreens.h"
#include "Twips.h"

#include <QWidget>

namespace modScreenFunc {

qint32 fncKeepFormOnScreen(QWidget *prmForm)
{
    return fncKeepFormOnScreen(prmForm, QtScreens());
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
    if (result == 1) {
        const QSize decoration = frame.size() - prmForm->size();
        prmForm->move(twips::toPixels(placement.Left), twips::toPixels(placement.Top));
        prmForm->resize(twips::toPixels(placement.Width) - decoration.width(),
                        twips::toPixels(placement.Height) - decoration.height());
    }
    return result;
}

} // namespace modScreenFunc
