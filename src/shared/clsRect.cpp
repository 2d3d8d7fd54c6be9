/*
 * Does the arithmetic of rectangles whose right and bottom edges lie just outside them: set
 * operations, scaling, fitting, and exchange with Qt, windows and raw memory. The edges are stored
 * as given, so a rectangle may be flat or reversed until Normalise is called. Intersect, Subtract
 * and Union share hasNoArea as their test for an empty operand, which is wider than IsEmpty.
 * FitRect builds on ReScale, MoveToOrigin and Offset, in that order.
 */
#include "clsRect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Halves go to the even neighbour, so that scaling many rectangles by the
// same factor does not drift one way.
qint32 roundHalfEven(double value)
{
    // 2.5 has the even floor 2 and stays 2, while 3.5 has the odd floor 3 and becomes 4. Floor
    // goes downward for negatives too: -2.5 gives -3 with fraction 0.5, and so -2.
    const double below = std::floor(value);
    const double fraction = value - below;
    double rounded = below;
    if (fraction > 0.5 || (fraction == 0.5 && std::fmod(below, 2.0) != 0.0))
        rounded = below + 1;
    // Converting a double outside the range of qint32 is undefined, so large results stop at the
    // limits.
    return qint32(std::clamp(rounded, double(std::numeric_limits<qint32>::min()),
                             double(std::numeric_limits<qint32>::max())));
}

// A rectangle without area, which the set operations leave out.
bool hasNoArea(const clsRect &r)
{
    return r.Right() <= r.Left() || r.Bottom() <= r.Top();
}

} // namespace

clsRect::clsRect(qint32 inLeft, qint32 inTop, qint32 inRight, qint32 inBottom)
    : m_left(inLeft)
    , m_top(inTop)
    , m_right(inRight)
    , m_bottom(inBottom)
{
}

clsRect clsRect::fromQRect(const QRect &rect)
{
    // Uses x + width, not QRect::right(), which is one less: a width of 1920 from 0 gives Right
    // 1920, not 1919.
    return clsRect(rect.x(), rect.y(), rect.x() + rect.width(), rect.y() + rect.height());
}

QRect clsRect::toQRect() const
{
    return QRect(m_left, m_top, Width(), Height());
}

double clsRect::Ratio() const
{
    return Height() == 0 ? 0.0 : std::abs(double(Width()) / double(Height()));
}

void clsRect::Create(qint32 inLeft, qint32 inTop, qint32 inRight, qint32 inBottom)
{
    *this = clsRect(inLeft, inTop, inRight, inBottom);
}

void clsRect::Offset(qint32 x, qint32 y)
{
    m_left += x;
    m_right += x;
    m_top += y;
    m_bottom += y;
}

void clsRect::MoveToOrigin()
{
    Offset(-m_left, -m_top);
}

void clsRect::Normalise()
{
    // Puts the edges in order but cannot give a flat rectangle area: (5, 0)-(5, 10) still fails
    // IsNormalised afterwards.
    if (m_right < m_left)
        std::swap(m_left, m_right);
    if (m_bottom < m_top)
        std::swap(m_top, m_bottom);
}

bool clsRect::IsEmpty() const
{
    return m_top == m_bottom && m_left == m_right;
}

bool clsRect::IsNormalised() const
{
    return m_top < m_bottom && m_left < m_right;
}

clsRect clsRect::Intersect(const clsRect &other) const
{
    // Rectangles that merely touch share nothing: (0, 0)-(10, 10) and (10, 0)-(20, 10) give left
    // 10 and right 10, which has no area.
    const clsRect overlap(std::max(m_left, other.m_left), std::max(m_top, other.m_top),
                          std::min(m_right, other.m_right), std::min(m_bottom, other.m_bottom));
    if (hasNoArea(*this) || hasNoArea(other) || hasNoArea(overlap))
        return clsRect();
    return overlap;
}

clsRect clsRect::Subtract(const clsRect &other) const
{
    if (hasNoArea(*this))
        return clsRect();
    const clsRect overlap = Intersect(other);
    if (hasNoArea(overlap))
        return *this;
    if (overlap == *this)
        return clsRect();
    clsRect rest = *this;
    // Only a strip along one whole side can be cut off and leave a rectangle. (0, 0)-(100, 50)
    // less (60, 0)-(120, 50) overlaps in (60, 0)-(100, 50), so Right becomes 60. A corner or a
    // band through the middle matches no case and changes nothing.
    if (overlap.m_top == m_top && overlap.m_bottom == m_bottom) {
        if (overlap.m_left == m_left)
            rest.m_left = overlap.m_right;
        else if (overlap.m_right == m_right)
            rest.m_right = overlap.m_left;
    } else if (overlap.m_left == m_left && overlap.m_right == m_right) {
        if (overlap.m_top == m_top)
            rest.m_top = overlap.m_bottom;
        else if (overlap.m_bottom == m_bottom)
            rest.m_bottom = overlap.m_top;
    }
    return rest;
}

clsRect clsRect::Union(const clsRect &other) const
{
    if (hasNoArea(*this))
        return hasNoArea(other) ? clsRect() : other;
    if (hasNoArea(other))
        return *this;
    return clsRect(std::min(m_left, other.m_left), std::min(m_top, other.m_top), std::max(m_right, other.m_right),
                   std::max(m_bottom, other.m_bottom));
}

void clsRect::Inflate(qint32 x, qint32 y)
{
    // The width grows by twice x. Negative values shrink, and can push the edges past each other,
    // since nothing is normalised here.
    m_left -= x;
    m_right += x;
    m_top -= y;
    m_bottom += y;
}

bool clsRect::FromWindow(WindowSystem::WindowId window, bool inClient, bool inScreenCoordinates,
                         WindowSystem &windows)
{
    // Asked before an edge is touched, which is what keeps the old rectangle when the window is
    // not found.
    const std::optional<WindowSystem::Geometry> geometry = windows.windowGeometry(window);
    if (!geometry)
        return false;
    *this = fromQRect(inClient ? geometry->client : geometry->frame);
    // A client area is measured from its own corner unless asked on the
    // screen; an outer rectangle lies on the screen unless asked from the
    // origin. Either way "not on the screen" starts at the origin.
    if (!inScreenCoordinates)
        MoveToOrigin();
    return true;
}

clsRect clsRect::ReScale(double inScale, bool inMaintainPosition) const
{
    if (inMaintainPosition) {
        clsRect scaled = *this;
        scaled.setWidth(roundHalfEven(Width() * inScale));
        scaled.setHeight(roundHalfEven(Height() * inScale));
        return scaled;
    }
    // Rounding each edge by itself keeps neighbours joined at a common edge, but the width may
    // differ from the scaled width. Left 1 and Right 2 times 0.5 become 0 and 1, width 1; with the
    // position kept, the width 0.5 rounds to 0.
    return clsRect(roundHalfEven(m_left * inScale), roundHalfEven(m_top * inScale), roundHalfEven(m_right * inScale),
                   roundHalfEven(m_bottom * inScale));
}

bool clsRect::PointInRect(qint32 x, qint32 y) const
{
    // Leaving out the right and bottom edges gives a point on a shared border to one neighbour
    // only. A reversed rectangle holds no point.
    return x >= m_left && x < m_right && y >= m_top && y < m_bottom;
}

QString clsRect::ToString() const
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(m_left).arg(m_top).arg(m_right).arg(m_bottom);
}

bool clsRect::FromUDTPtr(const void *inPtr)
{
    if (!inPtr)
        return false;
    qint32 edges[4];
    // Copying bytes needs no alignment of the address, but 16 bytes must be readable there; only
    // null is checked.
    std::memcpy(edges, inPtr, sizeof edges);
    Create(edges[0], edges[1], edges[2], edges[3]);
    return true;
}

bool clsRect::ToUDTPtr(void *outPtr) const
{
    if (!outPtr)
        return false;
    const qint32 edges[4] = {m_left, m_top, m_right, m_bottom};
    std::memcpy(outPtr, edges, sizeof edges);
    return true;
}

std::optional<clsRect> clsRect::FitRect(const clsRect *other, qint32 inHAlign, qint32 inVAlign,
                                        qint32 inFitMode) const
{
    // Both must have area, which also rules out a division by zero below.
    if (!other || !IsNormalised() || !other->IsNormalised())
        return std::nullopt;
    double scale = 1.0;
    if ((inFitMode & 0x300) == 0) {
        // Fitting 800 x 400 into 1920 x 1080 gives 2.4 and 2.7. Mode 0 takes 2.4 for 1920 x 960,
        // which stays inside; mode 1 takes 2.7 for 2160 x 1080, which covers the target and sticks
        // out.
        const double x = double(Width()) / other->Width();
        const double y = double(Height()) / other->Height();
        switch (inFitMode & 0xFF) {
        case 0:
            scale = std::min(x, y);
            break;
        case 1:
            scale = std::max(x, y);
            break;
        default:
            scale = x;
        }
    }
    clsRect fitted = other->ReScale(scale, false);
    fitted.MoveToOrigin();
    // Integer division truncates toward zero, as the centring must.
    const auto alignment = [](qint32 align, qint32 room) { return align == 1 ? room / 2 : align == 2 ? room : 0; };
    // The room left is measured on the rounded size. Centring 1920 x 960 in 1920 x 1080 moves it
    // down 120 / 2 = 60; for 2160 x 1080 the room is -240, so it starts 120 left of the target.
    fitted.Offset(m_left + alignment(inHAlign, Width() - fitted.Width()),
                  m_top + alignment(inVAlign, Height() - fitted.Height()));
    return fitted;
}

bool clsRect::ClipCursor(bool inRemoveClip, const Screens &screens) const
{
    if (inRemoveClip)
        return screens.clipCursor(std::nullopt);
    // Works on a copy, since a reversed rectangle would give a QRect of negative size.
    clsRect area = *this;
    area.Normalise();
    return screens.clipCursor(area.toQRect());
}
