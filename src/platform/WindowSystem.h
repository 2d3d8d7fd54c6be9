#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

#include <optional>

// Other programs' windows, as far as the program looks at them: which
// top-level windows there are, in the window manager's stacking order
// (topmost first), with their titles and classes; and the tree of windows
// under the mouse pointer, for the window link.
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

    // Where the mouse pointer is, in pixels of the virtual screen; nothing
    // without a display.
    virtual std::optional<QPoint> pointerPosition() { return std::nullopt; }
    // The innermost window at a point of the screen; 0 over the bare
    // desktop. Over a window manager's frame it is the program's window
    // inside that frame.
    virtual WindowId windowAt(const QPoint &point) { return 0; }
    // The window a window lies in. A top-level window has none: for it the
    // answer is the window that owns it (a dialog's main window), else 0.
    virtual WindowId parentOf(WindowId id) { return 0; }
    // The windows inside a window, the topmost first.
    virtual QList<WindowId> childrenOf(WindowId id) { return {}; }
    // A window's text (a top-level window's title) and class name; empty
    // when it has none or is gone.
    virtual QString windowText(WindowId id) { return QString(); }
    virtual QString windowClass(WindowId id) { return QString(); }
    // The process that shows a window, 0 when the window does not say.
    virtual qint64 processId(WindowId id) { return 0; }

    // Yes in a Wayland session without X11 for its older programs: the
    // other programs' windows cannot be seen there at all.
    static bool waylandWithoutX11();

    // The window system in force: X11, unless a test installed another.
    static WindowSystem &instance();
    // Takes no ownership; nullptr restores the X11 one.
    static void setInstance(WindowSystem *windows);
};
