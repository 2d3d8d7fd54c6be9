#pragma once

#include "WindowSystem.h"

#include <QByteArray>

#include <memory>

// Windows of an X11 display through xcb. Without a display (no DISPLAY,
// or the server went away) there are no windows and no pointer.
class XcbWindowSystem final : public WindowSystem {
public:
    // An empty display name means $DISPLAY.
    explicit XcbWindowSystem(const QByteArray &displayName = QByteArray());
    ~XcbWindowSystem() override;

    QList<Window> topLevelWindows() override;
    std::optional<Geometry> windowGeometry(WindowId id) override;
    std::optional<QPoint> pointerPosition() override;
    WindowId windowAt(const QPoint &point) override;
    WindowId parentOf(WindowId id) override;
    QList<WindowId> childrenOf(WindowId id) override;
    QString windowText(WindowId id) override;
    QString windowClass(WindowId id) override;
    qint64 processId(WindowId id) override;

private:
    struct Connection;
    Connection *connection();

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
};
