/*
 * Computes the cabinet's geometry from its arguments alone; no state is kept and no widget is
 * touched. Buttons are placed in index order, because the bottom of one caption decides the top of
 * the next default button. The resulting caption rectangles then determine the needed area and the
 * scroll bars.
 */
#include "CabinetLayout.h"

#include "SimpelFunc.h"

#include <cmath>

namespace CabinetLayout {

QRect fncPlaceLabel(const QRect &prmImage, const QSize &prmCaption)
{
    // Half the surplus width goes to each side: a 900 wide caption under a 480 wide image at left
    // 1000 starts at 790. At left 100 it would start at -110, so it starts at 0.
    return QRect(qMax(0, prmImage.left() - (prmCaption.width() - prmImage.width()) / 2),
                 prmImage.top() + prmImage.height(), prmCaption.width(), prmCaption.height());
}

QSize fncNeededArea(const QList<QRect> &prmVisibleCaptions)
{
    qint32 right = 0;
    qint32 bottom = 0;
    for (const QRect &caption : prmVisibleCaptions) {
        // Left plus width is the true edge; QRect::right() is one less. With no captions only the
        // margin remains.
        right = qMax(right, caption.left() + caption.width());
        bottom = qMax(bottom, caption.top() + caption.height());
    }
    return QSize(right + kFitMargin, bottom + kFitMargin);
}

ButtonPlace fncButtonPlace(qint32 prmIndex, const QString &prmSavedTop, const QString &prmSavedLeft,
                           qint32 prmScaleWidth, qint32 prmButtonWidth, qint32 prmPreviousCaptionBottom)
{
    ButtonPlace place;
    // The saved top alone decides: a saved left without it is ignored.
    if (!prmSavedTop.isEmpty()) {
        place.topLeft.setY(qint32(SimpelFunc::fncVal(prmSavedTop)));
        place.topLeft.setX(prmSavedLeft.isEmpty() ? kDefaultLeft : qint32(SimpelFunc::fncVal(prmSavedLeft)));
        return place;
    }
    place.isDefault = true;
    if (prmIndex == 0) {
        place.topLeft = QPoint(kScanLeft, kScanTop);
        return place;
    }
    // After a caption ending at 1200 the next button starts at 1245. With a scale width of 6000
    // and a button width of 900 its left is 4800.
    place.topLeft.setY(prmIndex == 1 ? kFirstTop : prmPreviousCaptionBottom + kGap);
    place.topLeft.setX(prmScaleWidth - prmButtonWidth - kRightMargin);
    return place;
}

ScrollLayout fncScrollLayout(const QList<QRect> &prmVisibleCaptions, const QRect &prmVisible, qint32 prmHScrollHeight,
                             qint32 prmVScrollWidth)
{
    qint32 maxBottom = 0;
    qint32 maxRight = 0;
    for (const QRect &caption : prmVisibleCaptions) {
        maxBottom = qMax(maxBottom, caption.top() + caption.height());
        maxRight = qMax(maxRight, caption.left() + caption.width());
    }
    ScrollLayout layout;
    layout.area = QSize(maxRight + kExtentMargin, maxBottom + kExtentMargin);
    // Call this only once max is set: a max of 1000 gives a large change of 1000 and a small one
    // of 200.
    const auto changes = [](ScrollBar &bar) {
        bar.largeChange = bar.max;
        bar.smallChange = qint32(std::lround(bar.largeChange / 5.0));
    };
    ScrollBar &h = layout.horizontal;
    if (maxRight > prmVisible.width()) {
        h.visible = true;
        h.rect = QRect(prmVisible.left(), prmVisible.height() - prmHScrollHeight, prmVisible.width(), prmHScrollHeight);
        h.max = maxRight - prmVisible.width();
        changes(h);
    }
    ScrollBar &v = layout.vertical;
    if (maxBottom > prmVisible.height()) {
        v.visible = true;
        v.rect = QRect(prmVisible.width() - prmVScrollWidth, prmVisible.top(), prmVScrollWidth, prmVisible.height());
        v.max = maxBottom - prmVisible.height();
        changes(v);
        // Each bar gives up the other's thickness so that they don't overlap, and the corner fills
        // the square left between them. Setting the width first is harmless, since the next line
        // reads only the height.
        if (h.visible) {
            h.rect.setWidth(h.rect.width() - v.rect.width());
            v.rect.setHeight(v.rect.height() - h.rect.height());
            layout.cornerVisible = true;
            layout.corner = QRect(h.rect.width(), v.rect.height(), v.rect.width(), h.rect.height());
        }
    }
    return layout;
}

bool fncDragStarts(const QPoint &prmPress, const QPoint &prmNow)
{
    // Each axis is tested on its own and strictly: 50 is still a click, 51 starts a drag, and 40
    // on both axes does not.
    return prmNow.x() > prmPress.x() + kDragThreshold || prmNow.x() < prmPress.x() - kDragThreshold
        || prmNow.y() > prmPress.y() + kDragThreshold || prmNow.y() < prmPress.y() - kDragThreshold;
}

QPoint fncDropCorner(const QPoint &prmDrop, const QPoint &prmGrab)
{
    // The grab point is an offset inside the button: a drop at (1000, 800) grabbed at (120, 90)
    // gives (880, 710).
    return prmDrop - prmGrab;
}

} // namespace CabinetLayout
