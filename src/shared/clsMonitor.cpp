/*
 * Keeps a snapshot of one monitor, found by its id among the screens that Screens reports. Setting
 * the id or calling ReQuery refills the snapshot, including the list of modes. The current and
 * preferred modes are not kept but asked of Screens at each call, by the display name from the
 * snapshot, and mode changes go the same way. The Screens object is held by pointer and must
 * outlive the monitor.
 */
#include "clsMonitor.h"

#include <algorithm>

clsMonitor::clsMonitor(const Screens &screens)
    : m_screens(&screens)
{
}

void clsMonitor::setHMonitor(Screens::MonitorId value)
{
    m_hMonitor = value;
    ReQuery();
}

void clsMonitor::clear()
{
    // The assignment below resets every member, so the id is saved first and put back; ReQuery
    // needs it to find the monitor again.
    const Screens::MonitorId handle = m_hMonitor;
    *this = clsMonitor(*m_screens);
    m_hMonitor = handle;
}

void clsMonitor::ReQuery()
{
    clear();
    // A monitor that went away keeps empty texts and no rectangles.
    const QList<Screens::Screen> screens = m_screens->screens();
    const auto screen = std::find_if(screens.cbegin(), screens.cend(),
                                     [this](const Screens::Screen &s) { return s.id == m_hMonitor; });
    if (screen == screens.cend())
        return;

    m_displayName = screen->name;
    m_area = clsRect::fromQRect(screen->geometry);
    m_workArea = clsRect::fromQRect(screen->availableGeometry);
    m_primaryDisplay = screen->primary;
    m_deviceString = screen->description;
    m_deviceId = screen->serialNumber;
    m_attachedToDesktop = true;

    // The modes in the server's order, up to the first that is not a whole
    // mode: what comes after such an entry is not read.
    for (const Screens::Mode &mode : m_screens->displayModes(m_displayName)) {
        const clsDisplayMode displayMode = clsDisplayMode::fromMode(mode);
        if (!displayMode.IsValid())
            break;
        m_modes.push_back(displayMode);
    }
}

const clsDisplayMode *clsMonitor::DisplayMode(qint32 index) const
{
    // The pointer leads into m_modes, so it must not be kept across clear, ReQuery or setHMonitor.
    return index >= 0 && index < DisplayModeCount() ? &m_modes[size_t(index)] : nullptr;
}

std::optional<clsDisplayMode> clsMonitor::CurrentDisplayMode() const
{
    // The name is empty until ReQuery has found the monitor, and again once it is gone.
    if (m_displayName.isEmpty())
        return std::nullopt;
    const std::optional<Screens::Mode> mode = m_screens->currentMode(m_displayName);
    return mode ? std::optional(clsDisplayMode::fromMode(*mode)) : std::nullopt;
}

std::optional<clsDisplayMode> clsMonitor::RegistryDisplayMode() const
{
    if (m_displayName.isEmpty())
        return std::nullopt;
    const std::optional<Screens::Mode> mode = m_screens->preferredMode(m_displayName);
    return mode ? std::optional(clsDisplayMode::fromMode(*mode)) : std::nullopt;
}

bool clsMonitor::SetDisplayMode(const clsDisplayMode *mode, bool inTestOnly) const
{
    if (!mode || m_displayName.isEmpty())
        return false;
    // Without a position, only the mode is handed on.
    return m_screens->setMode(m_displayName, mode->toMode(), std::nullopt, inTestOnly);
}

bool clsMonitor::MoveScreen(qint32 x, qint32 y, bool inTestOnly) const
{
    // This also covers a monitor without a name, for which there is no current mode.
    const std::optional<clsDisplayMode> current = CurrentDisplayMode();
    if (!current)
        return false;
    // setMode takes a whole mode, so the current one is passed along with the new position.
    return m_screens->setMode(m_displayName, current->toMode(), QPoint(x, y), inTestOnly);
}
