/*
 * Keeps a list of monitor objects, built at construction and rebuilt by ReQuery, and finds the one
 * that belongs to a point, rectangle or window. FromWindow hands its frame to FromRect, which
 * passes a flat rectangle on to FromPoint; these searches end in monitorFor, which applies the
 * fallback. Item and PrimaryMonitor point into the list, so their results must not be kept across
 * a ReQuery, while the From functions return objects of their own.
 */
#include "clsMonitors.h"

#include "modMultiMon.h"

#include <algorithm>
#include <limits>

namespace {

// How far apart two rectangles lie (0 when they touch or overlap), as the
// square of the gap.
qint64 gapBetween(const clsRect &a, const clsRect &b)
{
    // Taken in 64 bits, as two edges can lie further apart than qint32 holds. On an axis where the
    // rectangles overlap both differences are at most 0, so only the other axis counts.
    const qint64 dx = std::max<qint64>({0, qint64(b.Left()) - a.Right() + 1, qint64(a.Left()) - b.Right() + 1});
    const qint64 dy = std::max<qint64>({0, qint64(b.Top()) - a.Bottom() + 1, qint64(a.Top()) - b.Bottom() + 1});
    return dx * dx + dy * dy;
}

qint64 areaOf(const clsRect &r)
{
    return qint64(r.Width()) * r.Height();
}

} // namespace

clsMonitors::clsMonitors(const Screens &screens, QObject *parent)
    : QObject(parent)
    , m_screens(&screens)
{
    // Raises EvReQuery too, but nobody can be connected yet: later changes are heard, the first
    // reading is not.
    ReQuery();
}

const clsMonitor *clsMonitors::Item(qint32 index) const
{
    return index >= 0 && index < Count() ? &m_monitors[size_t(index)] : nullptr;
}

clsRect clsMonitors::Area() const
{
    // Starting from (0, 0)-(0, 0) does not pull the result to the origin, since Union leaves out a
    // rectangle without area.
    clsRect area;
    for (const clsMonitor &monitor : m_monitors) {
        if (monitor.Area())
            area = area.Union(*monitor.Area());
    }
    return area;
}

void clsMonitors::ReQuery()
{
    m_monitors.clear();
    for (const Screens::MonitorId handle : modMultiMon::fncGetMonitors(*m_screens)) {
        clsMonitor monitor(*m_screens);
        monitor.setHMonitor(handle);
        m_monitors.push_back(monitor);
    }
    Q_EMIT EvReQuery();
}

const clsMonitor *clsMonitors::PrimaryMonitor() const
{
    const auto primary = std::find_if(m_monitors.begin(), m_monitors.end(),
                                      [](const clsMonitor &monitor) { return monitor.PrimaryDisplay(); });
    return primary == m_monitors.end() ? nullptr : &*primary;
}

// An unknown flag acts like MonitorDefaultToNull. At equal distance the earlier monitor wins, and
// monitors without an area are passed over, so even the nearest may be none.
std::optional<clsMonitor> clsMonitors::monitorFor(const clsMonitor *found, qint32 flags, const clsRect &place) const
{
    if (!found && flags == MonitorDefaultToPrimary)
        found = PrimaryMonitor();
    if (!found && flags == MonitorDefaultToNearest) {
        qint64 nearest = std::numeric_limits<qint64>::max();
        for (const clsMonitor &monitor : m_monitors) {
            if (monitor.Area() && gapBetween(*monitor.Area(), place) < nearest) {
                nearest = gapBetween(*monitor.Area(), place);
                found = &monitor;
            }
        }
    }
    if (!found)
        return std::nullopt;
    // A new object, read afresh.
    clsMonitor monitor(*m_screens);
    monitor.setHMonitor(found->hMonitor());
    return monitor;
}

std::optional<clsMonitor> clsMonitors::FromPoint(qint32 x, qint32 y, qint32 flags) const
{
    const auto holder = std::find_if(m_monitors.begin(), m_monitors.end(), [x, y](const clsMonitor &monitor) {
        return monitor.Area() && monitor.Area()->PointInRect(x, y);
    });
    return monitorFor(holder == m_monitors.end() ? nullptr : &*holder, flags, clsRect(x, y, x + 1, y + 1));
}

std::optional<clsMonitor> clsMonitors::FromRect(const clsRect &rect, qint32 flags) const
{
    clsRect place = rect;
    place.Normalise();
    if (place.Width() == 0 || place.Height() == 0)
        return FromPoint(place.Left(), place.Top(), flags);
    const clsMonitor *best = nullptr;
    qint64 bestArea = 0;
    for (const clsMonitor &monitor : m_monitors) {
        // With monitors (0, 0)-(1920, 1080) and (1920, 0)-(3200, 1024), the place (1800, 0)-(2100,
        // 100) shares 120 * 100 = 12000 and 180 * 100 = 18000 pixels: the second wins. No overlap
        // gives 0 and never becomes best.
        const qint64 shared = monitor.Area() ? areaOf(monitor.Area()->Intersect(place)) : 0;
        if (shared > bestArea) {
            bestArea = shared;
            best = &monitor;
        }
    }
    return monitorFor(best, flags, place);
}

std::optional<clsMonitor> clsMonitors::FromWindow(WindowSystem::WindowId window, qint32 flags,
                                                  WindowSystem &windows) const
{
    const std::optional<WindowSystem::Geometry> geometry = windows.windowGeometry(window);
    if (!geometry) {
        // A window that cannot be found lies nowhere: nothing is nearest.
        return monitorFor(nullptr, flags == MonitorDefaultToNull ? flags : MonitorDefaultToPrimary, clsRect());
    }
    return FromRect(clsRect::fromQRect(geometry->frame), flags);
}
