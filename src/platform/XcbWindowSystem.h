#pragma once

#include "WindowSystem.h"

#include <QByteArray>

#include <memory>

// Top-level windows of an X11 display through xcb. Without a display (no
// DISPLAY, or the server went away) there are no windows.
class XcbWindowSystem final : public WindowSystem {
public:
    // An empty display name means $DISPLAY.
    explicit XcbWindowSystem(const QByteArray &displayName = QByteArray());
    ~XcbWindowSystem() override;

    QList<Window> topLevelWindows() override;
    std::optional<Geometry> windowGeometry(WindowId id) override;

private:
    struct Connection;
    Connection *connection();

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
};
