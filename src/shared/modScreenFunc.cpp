#include "modScreenFunc.h"

#include "Twips.h"
#include "clsMonitors.h"

#include <algorithm>

namespace modScreenFunc {

qint32 fncGetDesktopBounds(qint32 &prmTop, qint32 &prmLeft, qint32 &prmHeight, qint32 &prmWidth,
                           const Screens &prmScreens, FormPlacement *prmTwips)
{
    // The far edges are the furthest any work area reaches, so that a
    // second monitor that is taller, or wider, than the first counts in
    // full wherever it begins.
    qint32 top = 0, left = 0, bottom = 0, right = 0;
    const clsMonitors monitors(prmScreens);
    for (const clsMonitor &monitor : monitors) {
        // A monitor the window system could not describe has no work area
        // to count.
        if (!monitor.WorkArea())
            continue;
        const clsRect &area = *monitor.WorkArea();
        top = std::min(top, area.Top());
        left = std::min(left, area.Left());
        bottom = std::max(bottom, area.Bottom());
        right = std::max(right, area.Right());
    }
    prmTop = top;
    prmLeft = left;
    prmHeight = bottom - top;
    prmWidth = right - left;
    if (prmTwips) {
        prmTwips->Top = twips::fromPixels(prmTop);
        prmTwips->Left = twips::fromPixels(prmLeft);
        prmTwips->Height = twips::fromPixels(prmHeight);
        prmTwips->Width = twips::fromPixels(prmWidth);
    }
    return 0;
}

qint32 fncKeepPlacementOnScreen(FormPlacement *prmForm, const Screens &prmScreens)
{
    if (!prmForm)
        return -1;
    // Without a monitor there is nothing to measure against, and a desktop
    // of size 0 would shrink the window away.
    if (clsMonitors(prmScreens).Count() == 0)
        return 0;

    qint32 top, left, height, width;
    FormPlacement desktop;
    fncGetDesktopBounds(top, left, height, width, prmScreens, &desktop);
    // The desktop ends at its top plus its height and its left plus its
    // width: with a monitor at a negative position the height or width
    // alone would stop short of the far edge.
    const qint32 bottomLimit = desktop.Top + desktop.Height;
    const qint32 rightLimit = desktop.Left + desktop.Width;

    FormPlacement &f = *prmForm;
    const FormPlacement before = f;
    // Each step sees what the steps before it changed. A window that
    // begins on the far edge itself is moved too: left there, the shrinking
    // steps would leave it no height or width at all.
    if (f.Top >= bottomLimit)
        f.Top = bottomLimit - f.Height;
    if (f.Top < desktop.Top)
        f.Top = desktop.Top;
    if (f.Left >= rightLimit)
        f.Left = rightLimit - f.Width;
    if (f.Left < desktop.Left)
        f.Left = desktop.Left;
    if (f.Top + f.Height > bottomLimit)
        f.Height = bottomLimit - f.Top;
    if (f.Left + f.Width > rightLimit)
        f.Width = rightLimit - f.Left;
    return f == before ? 0 : 1;
}

QPoint fncFreePlace(const QSize &prmSize, const QList<QRect> &prmTaken, const Screens &prmScreens)
{
    QList<QRect> areas;
    for (const Screens::Screen &screen : prmScreens.screens()) {
        const QRect area = screen.availableGeometry.isValid() ? screen.availableGeometry : screen.geometry;
        if (screen.primary)
            areas.prepend(area);
        else
            areas.append(area);
    }
    if (areas.isEmpty())
        return QPoint(0, 0);
    // A small gap keeps the strip off the edges of what it stands beside.
    constexpr int kGap = 8;
    const int stepX = std::max(prmSize.width() + kGap, 16);
    const int stepY = std::max(prmSize.height() + kGap, 16);
    for (const QRect &area : std::as_const(areas)) {
        for (int x = area.right() + 1 - prmSize.width() - kGap; x >= area.left(); x -= stepX) {
            for (int y = area.top() + kGap; y + prmSize.height() <= area.bottom() + 1; y += stepY) {
                const QRect place(QPoint(x, y), prmSize);
                const bool covers = std::any_of(prmTaken.cbegin(), prmTaken.cend(), [&place](const QRect &taken) {
                    return taken.intersects(place.adjusted(-kGap / 2, -kGap / 2, kGap / 2, kGap / 2));
                });
                if (!covers)
                    return place.topLeft();
            }
        }
    }
    const QRect &primary = areas.first();
    return QPoint(primary.right() + 1 - prmSize.width(), primary.bottom() + 1 - prmSize.height());
}

} // namespace modScreenFunc
