#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <optional>

// Other programs' windows, as far as the program looks at them: which
// top-level windows there are, in the window manager's stacking order
// (topmost first), with their titles and classes.
class WindowSystem {
public:
    using WindowId = quintptr;

    struct Window {
        WindowId id = 0;
        QString title;
        QString className;
        bool owned = false; // a dialog or tool window that belongs to another window
    };

    virtual ~WindowSystem() = default;

    // Where a window lies, in pixels of the virtual screen: its outer
    // rectangle (the window manager's frame included) and its client area.
    struct Geometry {
        QRect frame;
        QRect client;
    };

    virtual QList<Window> topLevelWindows() = 0;
    // Nothing when the window is gone or the window system cannot tell.
    virtual std::optional<Geometry> windowGeometry(WindowId id) { return std::nullopt; }

    // The window system in force: X11, unless a test installed another.
    static WindowSystem &instance();
    // Takes no ownership; nullptr restores the X11 one.
    static void setInstance(WindowSystem *windows);
};
