#include "modMultiMon.h"

namespace modMultiMon {

namespace {

// The list being made. Only the user-interface thread lists monitors, one
// listing at a time.
QList<Screens::MonitorId> g_monitors;

} // namespace

QList<Screens::MonitorId> fncGetMonitors(const Screens &screens)
{
    g_monitors.clear();
    for (const Screens::Screen &screen : screens.screens()) {
        if (MonitorEnumProc(screen.id, 0, clsRect::fromQRect(screen.geometry), 0) == 0)
            break;
    }
    return g_monitors;
}

qint32 MonitorEnumProc(Screens::MonitorId hMonitor, quintptr hdcMonitor, const clsRect &lprcMonitor, quintptr dwData)
{
    g_monitors.append(hMonitor);
    return 1;
}

} // namespace modMultiMon
