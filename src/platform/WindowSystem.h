#pragma once

#include <QList>
#include <QString>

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

    virtual QList<Window> topLevelWindows() = 0;

    // The window system in force: X11, unless a test installed another.
    static WindowSystem &instance();
    // Takes no ownership; nullptr restores the X11 one.
    static void setInstance(WindowSystem *windows);
};
