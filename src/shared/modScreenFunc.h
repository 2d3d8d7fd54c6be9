#pragma once

#include "Screens.h"

#include <QList>
#include <QRect>
#include <QtGlobal>

// Keeping windows on the desktop that the monitors' work areas make up.
namespace modScreenFunc {

// A window's outer placement in twips, as windows store it.
struct FormPlacement {
    qint32 Top = 0;
    qint32 Left = 0;
    qint32 Height = 0;
    qint32 Width = 0;
    bool operator==(const FormPlacement &other) const = default;
};

// The smallest rectangle that holds every monitor's work area and the
// origin, in pixels; with prmTwips also in twips. Always 0.
qint32 fncGetDesktopBounds(qint32 &prmTop, qint32 &prmLeft, qint32 &prmHeight, qint32 &prmWidth,
                           const Screens &prmScreens, FormPlacement *prmTwips = nullptr);

// Moves a window placement that lies above, left of, below or right of
// the desktop back inside it and then shrinks what still reaches beyond.
// 1 when anything changed, 0 when nothing did (also when there is no
// monitor to measure against), -1 without a placement. Windows call the
// form of modScreenFunc_window.h.
qint32 fncKeepPlacementOnScreen(FormPlacement *prmForm, const Screens &prmScreens);

// Where a small window of prmSize first goes, in pixels: a place inside a
// monitor's work area (the primary's first) that covers none of the
// rectangles taken (the program's other windows), tried from the work
// area's right edge, top to bottom, then leftwards. Where every place
// covers something, the lower right corner of the primary work area.
QPoint fncFreePlace(const QSize &prmSize, const QList<QRect> &prmTaken, const Screens &prmScreens);

} // namespace modScreenFunc
