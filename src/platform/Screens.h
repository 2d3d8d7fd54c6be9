#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// The monitors of the desktop, in logical pixels of the virtual screen
// (origin at the primary monitor's top-left corner; others may lie at
// negative positions). The program's implementation reads them from the
// window system; tests describe layouts of their own.
//
// The display modes, switching them and confining the pointer are asked of
// the display server where it offers them; where it does not (no display,
// a window system without such settings) there are no modes and nothing
// can be switched or confined, which is no failure of the caller's.
// Everything here acts on the display server, not on this object, so the
// members are const.
class Screens {
public:
    // Stands for one monitor while the layout lasts.
    using MonitorId = quintptr;

    struct Screen {
        QString name;
        QRect geometry;          // the whole monitor
        QRect availableGeometry; // less panels and task bars
        bool primary = false;
        MonitorId id = 0;        // never 0
        QString description;     // maker and model, where the monitor tells them
        QString serialNumber;
    };

    // A mode a monitor can run in. Orientation in quarter turns (0 to 3);
    // fixed output 0 none, 1 stretch, 2 centre.
    struct Mode {
        qint32 width = 0;
        qint32 height = 0;
        qint32 depth = 0;     // bits per pixel
        qint32 frequency = 0; // Hz; 0 where the server does not know it
        qint32 orientation = 0;
        qint32 fixedOutput = 0;
        bool operator==(const Mode &other) const = default;
    };

    virtual ~Screens() = default;

    // In the window system's order; empty when there is no display.
    virtual QList<Screen> screens() const = 0;

    // The modes of the monitor called name, in the server's order.
    virtual QList<Mode> displayModes(const QString &name) const { return {}; }
    // The mode the monitor runs in now, and the one it prefers.
    virtual std::optional<Mode> currentMode(const QString &name) const { return std::nullopt; }
    virtual std::optional<Mode> preferredMode(const QString &name) const { return std::nullopt; }
    // Switches the monitor to mode, and with position also moves it there
    // on the virtual screen. With testOnly nothing changes: yes when the
    // monitor offers the mode and the server could take the change.
    virtual bool setMode(const QString &name, const Mode &mode, const std::optional<QPoint> &position,
                         bool testOnly) const
    {
        return false;
    }
    // Keeps the mouse pointer inside area; without one frees it again. Yes
    // when done.
    virtual bool clipCursor(const std::optional<QRect> &area) const { return false; }

    // The screens in force: none, unless the program installed its own.
    static const Screens &instance();
    // Takes no ownership; nullptr restores the empty one.
    static void setInstance(const Screens *screens);
};
