#pragma once

#include "Screens.h"

#include <QByteArray>

#include <memory>

struct xcb_connection_t;

// The display modes of an X11 display's monitors through the RandR
// extension, and confining the mouse pointer through XFixes pointer
// barriers. A monitor is named as RandR names it: a monitor of RandR 1.5
// (which is what Qt calls a screen), else an output; its modes are those of
// its first output. Where the server lacks an extension there are no modes,
// and switching or confining answers no.
class RandrDisplay {
public:
    // Its own connection to displayName ($DISPLAY when empty).
    explicit RandrDisplay(const QByteArray &displayName = QByteArray());
    // Works on a connection that another part of the program owns (the
    // window system's), so that it speaks to the same server.
    explicit RandrDisplay(xcb_connection_t *borrowed);
    // Frees the pointer when this object confined it.
    ~RandrDisplay();

    RandrDisplay(const RandrDisplay &) = delete;
    RandrDisplay &operator=(const RandrDisplay &) = delete;

    // Yes when a display answers and offers RandR 1.2 or later.
    bool hasModes() const;

    QList<Screens::Mode> displayModes(const QString &name) const;
    std::optional<Screens::Mode> currentMode(const QString &name) const;
    std::optional<Screens::Mode> preferredMode(const QString &name) const;
    // The mode must be one of the monitor's own, in an orientation its
    // controller can turn to, and the monitors must still fit the largest
    // screen the server allows. testOnly checks just that.
    bool setMode(const QString &name, const Screens::Mode &mode, const std::optional<QPoint> &position,
                 bool testOnly) const;
    bool clipCursor(const std::optional<QRect> &area) const;

private:
    struct Connection;
    struct Output;
    Connection *connection() const;
    std::optional<Output> findOutput(Connection &conn, const QString &name) const;
    void removeBarriers(Connection &conn) const;

    QByteArray m_displayName;
    xcb_connection_t *m_borrowed = nullptr;
    mutable std::unique_ptr<Connection> m_connection;
};
