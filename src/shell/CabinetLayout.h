#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

// Where the cabinet window puts its buttons, captions and scroll bars. All
// values are twips, as the positions are stored.
namespace CabinetLayout {

// A press that moves farther than this in either direction becomes a drag.
constexpr qint32 kDragThreshold = 50;
// The scan button's place, and the margin and gap of the default column.
constexpr qint32 kScanTop = 150;
constexpr qint32 kScanLeft = 250;
constexpr qint32 kFirstTop = 150;
constexpr qint32 kRightMargin = 300;
constexpr qint32 kGap = 45;
// A saved top without a saved left.
constexpr qint32 kDefaultLeft = 50;
// What the scroll area reaches beyond the farthest caption.
constexpr qint32 kExtentMargin = 500;

// The caption of a button: directly under it, centred on it, but never
// starting left of the cabinet area, where it would be cut off.
QRect fncPlaceLabel(const QRect &prmImage, const QSize &prmCaption);

// The room the cabinet area needs to show every visible caption whole,
// with a margin to its right and below.
QSize fncNeededArea(const QList<QRect> &prmVisibleCaptions);
// The margin fncNeededArea keeps.
constexpr qint32 kFitMargin = 300;

struct ButtonPlace {
    QPoint topLeft;
    bool isDefault = false; // no saved position: the save must run
};
// The place of button prmIndex: its saved Top (and Left), or else the
// scan button at the top left and the others in one column along the
// right edge, each under the caption placed before it.
ButtonPlace fncButtonPlace(qint32 prmIndex, const QString &prmSavedTop, const QString &prmSavedLeft,
                           qint32 prmScaleWidth, qint32 prmButtonWidth, qint32 prmPreviousCaptionBottom);

struct ScrollBar {
    bool visible = false;
    QRect rect;
    qint32 max = 0;
    qint32 largeChange = 0;
    qint32 smallChange = 0;
};
struct ScrollLayout {
    QSize area;       // the scroll area's size
    ScrollBar horizontal;
    ScrollBar vertical;
    bool cornerVisible = false;
    QRect corner;
};
// The scroll area and bars for the visible captions inside the visible
// frame; the bars' own thickness is given.
ScrollLayout fncScrollLayout(const QList<QRect> &prmVisibleCaptions, const QRect &prmVisible,
                             qint32 prmHScrollHeight, qint32 prmVScrollWidth);

// Whether a move with the left button held, from the press point, starts a
// drag.
bool fncDragStarts(const QPoint &prmPress, const QPoint &prmNow);
// The new top-left of a dropped button: the point where it was grabbed
// stays under the mouse.
QPoint fncDropCorner(const QPoint &prmDrop, const QPoint &prmGrab);

} // namespace CabinetLayout
