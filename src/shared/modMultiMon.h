#pragma once

#include "Screens.h"
#include "clsRect.h"

#include <QList>

// Listing the monitors.
namespace modMultiMon {

// The handles of all monitors of the desktop, in the window system's order.
QList<Screens::MonitorId> fncGetMonitors(const Screens &screens = Screens::instance());

// Called once per monitor while fncGetMonitors lists them: adds the handle
// to the list being made and answers 1 (go on). The device context and the
// user value are not used.
qint32 MonitorEnumProc(Screens::MonitorId hMonitor, quintptr hdcMonitor, const clsRect &lprcMonitor,
                       quintptr dwData);

} // namespace modMultiMon
