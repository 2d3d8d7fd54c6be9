#pragma once

#include "Screens.h"
#include "WindowSystem.h"

#include <QRect>
#include <QString>

#include <optional>

class QBrush;
class QPainter;

// A rectangle of pixels given by its four edges. Right and Bottom lie just
// outside it, so Width is Right - Left and Height is Bottom - Top; both are
// negative for a rectangle that is not normalised.
class clsRect {
public:
    clsRect() = default;
    clsRect(qint32 inLeft, qint32 inTop, qint32 inRight, qint32 inBottom);
    // Qt's rectangles name their last pixel; these the edge after it.
    static clsRect fromQRect(const QRect &rect);
    QRect toQRect() const;

    qint32 Left() const { return m_left; }
    void setLeft(qint32 value) { m_left = value; }
    qint32 Top() const { return m_top; }
    void setTop(qint32 value) { m_top = value; }
    qint32 Right() const { return m_right; }
    void setRight(qint32 value) { m_right = value; }
    qint32 Bottom() const { return m_bottom; }
    void setBottom(qint32 value) { m_bottom = value; }
    // Writing them moves Right or Bottom; Left and Top stay.
    qint32 Width() const { return m_right - m_left; }
    void setWidth(qint32 value) { m_right = m_left + value; }
    qint32 Height() const { return m_bottom - m_top; }
    void setHeight(qint32 value) { m_bottom = m_top + value; }

    // |Width / Height|; 0 for a rectangle without height.
    double Ratio() const;
    void Create(qint32 inLeft, qint32 inTop, qint32 inRight, qint32 inBottom);
    void Offset(qint32 x, qint32 y);
    void MoveToOrigin();
    clsRect Clone() const { return *this; }
    bool SameRect(const clsRect &other) const { return *this == other; }
    // Swaps the edges that lie the wrong way round.
    void Normalise();
    // Top equals Bottom and Left equals Right: a point, not merely flat.
    bool IsEmpty() const;
    bool IsNormalised() const;

    // In these three a rectangle without area counts as empty, and an empty
    // result is (0, 0)-(0, 0).
    clsRect Intersect(const clsRect &other) const;
    // This rectangle less other where other covers a whole side of it;
    // otherwise this rectangle unchanged.
    clsRect Subtract(const clsRect &other) const;
    // The smallest rectangle holding both.
    clsRect Union(const clsRect &other) const;
    // Grows by x on the left and right and by y on the top and bottom.
    void Inflate(qint32 x, qint32 y);

    // Takes the edges of another program's window: with inClient its client
    // area (from the origin, or where it lies on the screen with
    // inScreenCoordinates), else its outer rectangle (on the screen, or
    // moved to the origin without inScreenCoordinates). No when the window
    // cannot be found; the rectangle is then left as it was.
    bool FromWindow(WindowSystem::WindowId window, bool inClient, bool inScreenCoordinates,
                    WindowSystem &windows = WindowSystem::instance());

    // Every edge times inScale, or with inMaintainPosition the same top-left
    // corner and the width and height times inScale; rounded to the nearest
    // whole number, halves to the even one.
    clsRect ReScale(double inScale, bool inMaintainPosition) const;
    bool PointInRect(qint32 x, qint32 y) const;
    // "(left, top)-(right, bottom)"
    QString ToString() const;

    // Outlines or fills the rectangle on a painter that is painting; yes
    // when drawn. Made with the windows (the library that paints).
    bool Draw(QPainter *inDC) const;
    bool Fill(QPainter *inDC, const QBrush &inBrush) const;

    // The four edges as four 32-bit whole numbers in the order left, top,
    // right, bottom at that address; no without one.
    bool FromUDTPtr(const void *inPtr);
    bool ToUDTPtr(void *outPtr) const;

    // other scaled to fit this rectangle and placed in it. Fit mode (low
    // byte) 0 takes the smaller of the two scales, 1 the larger, any other
    // the horizontal one; with bit 8 or 9 set nothing is scaled. Alignment
    // 1 centres, 2 puts it against the far edge, anything else against the
    // near one. None without other or when either is not normalised.
    std::optional<clsRect> FitRect(const clsRect *other, qint32 inHAlign, qint32 inVAlign, qint32 inFitMode) const;

    // Keeps the mouse pointer inside this rectangle, or with inRemoveClip
    // frees it. Yes when the window system did so; no where it cannot.
    bool ClipCursor(bool inRemoveClip, const Screens &screens = Screens::instance()) const;

    bool operator==(const clsRect &other) const = default;

private:
    qint32 m_left = 0;
    qint32 m_top = 0;
    qint32 m_right = 0;
    qint32 m_bottom = 0;
};
