#pragma once

#include "Screens.h"
#include "clsDisplayMode.h"
#include "clsRect.h"

#include <QString>

#include <optional>
#include <vector>

// One monitor: its name and device, where it lies, and the modes it can
// run in. The values are read when the handle is set (ReQuery) and kept.
class clsMonitor {
public:
    explicit clsMonitor(const Screens &screens = Screens::instance());

    Screens::MonitorId hMonitor() const { return m_hMonitor; }
    // Reads the monitor of that handle.
    void setHMonitor(Screens::MonitorId value);

    const QString &DisplayName() const { return m_displayName; }
    // Maker and model, and serial number, where the monitor tells them.
    const QString &DeviceString() const { return m_deviceString; }
    const QString &DeviceID() const { return m_deviceId; }
    // Where the system keeps the device's settings: there is no such place
    // here, so it stays empty.
    const QString &DeviceKey() const { return m_deviceKey; }

    bool PrimaryDisplay() const { return m_primaryDisplay; }
    // Every monitor the window system reports is part of the desktop; it
    // names no mirroring, VGA-compatible or removable devices and prunes no
    // modes, so those stay no.
    bool AttachedToDesktop() const { return m_attachedToDesktop; }
    bool MirroringDriver() const { return m_mirroringDriver; }
    bool VGACompatible() const { return m_vgaCompatible; }
    bool Removable() const { return m_removable; }
    bool ModeSpruned() const { return m_modeSpruned; }

    // Less panels and task bars, and the whole monitor, in pixels; none for
    // a monitor the window system does not know.
    const std::optional<clsRect> &WorkArea() const { return m_workArea; }
    const std::optional<clsRect> &Area() const { return m_area; }

    qint32 DisplayModeCount() const { return qint32(m_modes.size()); }
    // From 0; none out of range.
    const clsDisplayMode *DisplayMode(qint32 index) const;
    // The mode in use, and the one the monitor prefers; none when the
    // window system does not say.
    std::optional<clsDisplayMode> CurrentDisplayMode() const;
    std::optional<clsDisplayMode> RegistryDisplayMode() const;

    void ReQuery();
    // Switches the monitor to mode, or with inTestOnly only checks that it
    // could: yes when it did (or could). No without a mode.
    bool SetDisplayMode(const clsDisplayMode *mode, bool inTestOnly) const;
    // Moves the monitor to (x, y) on the virtual screen in its current
    // mode; with inTestOnly only checks.
    bool MoveScreen(qint32 x, qint32 y, bool inTestOnly) const;

    // The display modes in order.
    std::vector<clsDisplayMode>::const_iterator begin() const { return m_modes.begin(); }
    std::vector<clsDisplayMode>::const_iterator end() const { return m_modes.end(); }

private:
    void clear();

    const Screens *m_screens;
    Screens::MonitorId m_hMonitor = 0;
    QString m_displayName;
    QString m_deviceString;
    QString m_deviceId;
    QString m_deviceKey;
    bool m_primaryDisplay = false;
    bool m_attachedToDesktop = false;
    bool m_mirroringDriver = false;
    bool m_vgaCompatible = false;
    bool m_removable = false;
    bool m_modeSpruned = false;
    std::optional<clsRect> m_workArea;
    std::optional<clsRect> m_area;
    std::vector<clsDisplayMode> m_modes;
};
