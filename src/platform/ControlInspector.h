#pragma once

#include "WindowSystem.h"

#include <QList>
#include <QString>

// The controls inside another program's window, as that program describes
// them to assistive technology: a toolkit draws its buttons, labels and
// edit boxes itself, so the window system knows nothing of them. Programs
// describe their controls only while the desktop's accessibility is on.
class ControlInspector {
public:
    struct Control {
        // What kind of control it is, as the program names it ("push
        // button", "label", "text").
        QString role;
        // What it shows: an edit box's contents, otherwise its name (a
        // label's or a button's text). Never a password box's contents.
        QString text;
        QList<Control> children;
    };

    virtual ~ControlInspector() = default;

    // The controls of a program's top-level window, in the program's order
    // (a control before the controls it holds), the window itself left
    // out. Empty when the program describes none, or does not answer
    // within budgetMs milliseconds: a half-read window would be worse than
    // none, because the window link pairs controls by their position.
    virtual QList<Control> controls(WindowSystem::WindowId window, qint64 processId, const QString &title,
                                    int budgetMs) = 0;

    // The inspector in force: the desktop's accessibility bus, unless a
    // test installed another.
    static ControlInspector &instance();
    // Takes no ownership; nullptr restores the desktop's.
    static void setInstance(ControlInspector *inspector);
};
