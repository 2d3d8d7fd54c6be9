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

} // namespace modScreenFunc
