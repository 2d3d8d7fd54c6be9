#pragma once

#include "Screens.h"
#include "WindowSystem.h"
#include "clsMonitor.h"
#include "clsRect.h"

#include <QObject>

#include <optional>
#include <vector>

// All monitors of the desktop, in the window system's order, read when the
// object is made (and again at ReQuery).
class clsMonitors : public QObject {
    Q_OBJECT

public:
    // What FromPoint, FromWindow and FromRect give when no monitor holds
    // the place: none, the primary monitor, or the nearest one.
    enum Fallback : qint32 { MonitorDefaultToNull = 0, MonitorDefaultToPrimary = 1, MonitorDefaultToNearest = 2 };

    explicit clsMonitors(const Screens &screens = Screens::instance(), QObject *parent = nullptr);

    qint32 Count() const { return qint32(m_monitors.size()); }
    // From 0; none out of range.
    const clsMonitor *Item(qint32 index) const;
    // The virtual screen: the smallest rectangle that holds every monitor.
    clsRect Area() const;
    // Reads the monitors again, then raises EvReQuery.
    void ReQuery();

    // A new monitor object for the monitor that holds the point, the
    // window or most of the rectangle.
    std::optional<clsMonitor> FromPoint(qint32 x, qint32 y, qint32 flags) const;
    std::optional<clsMonitor> FromWindow(WindowSystem::WindowId window, qint32 flags,
                                         WindowSystem &windows = WindowSystem::instance()) const;
    std::optional<clsMonitor> FromRect(const clsRect &rect, qint32 flags) const;
    // The first primary monitor; none when no monitor is.
    const clsMonitor *PrimaryMonitor() const;

    std::vector<clsMonitor>::const_iterator begin() const { return m_monitors.begin(); }
    std::vector<clsMonitor>::const_iterator end() const { return m_monitors.end(); }

Q_SIGNALS:
    // The monitors were read again.
    void EvReQuery();

private:
    std::optional<clsMonitor> monitorFor(const clsMonitor *found, qint32 flags, const clsRect &place) const;

    const Screens *m_screens;
    std::vector<clsMonitor> m_monitors;
};
