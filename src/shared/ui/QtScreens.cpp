#include "QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

QtScreens::QtScreens()
{
    // On the same connection as the windows, so that both speak of the
    // same server and its monitor names. Only when the windows are on X11:
    // the offscreen window system also opens the X server that DISPLAY
    // names, but its monitors are its own, not that server's.
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    if (const auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr)
        m_randr = std::make_unique<RandrDisplay>(x11->connection());
}

QtScreens::~QtScreens() = default;

QList<Screens::Screen> QtScreens::screens() const
{
    QList<Screen> result;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens()) {
        Screen entry;
        entry.name = screen->name();
        entry.geometry = screen->geometry();
        entry.availableGeometry = screen->availableGeometry();
        entry.primary = screen == primary;
        // Qt keeps one object per monitor while the monitor is there.
        entry.id = reinterpret_cast<MonitorId>(screen);
        entry.description = (screen->manufacturer() + QLatin1Char(' ') + screen->model()).trimmed();
        entry.serialNumber = screen->serialNumber();
        result.append(entry);
    }
    return result;
}

QList<Screens::Mode> QtScreens::displayModes(const QString &name) const
{
    return m_randr ? m_randr->displayModes(name) : QList<Mode>();
}

std::optional<Screens::Mode> QtScreens::currentMode(const QString &name) const
{
    return m_randr ? m_randr->currentMode(name) : std::nullopt;
}

std::optional<Screens::Mode> QtScreens::preferredMode(const QString &name) const
{
    return m_randr ? m_randr->preferredMode(name) : std::nullopt;
}

bool QtScreens::setMode(const QString &name, const Mode &mode, const std::optional<QPoint> &position,
                        bool testOnly) const
{
    return m_randr && m_randr->setMode(name, mode, position, testOnly);
}

bool QtScreens::clipCursor(const std::optional<QRect> &area) const
{
    return m_randr && m_randr->clipCursor(area);
}
