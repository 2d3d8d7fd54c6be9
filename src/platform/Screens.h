#pragma once

#include <QList>
#include <QRect>
#include <QString>

// The monitors of the desktop, in logical pixels of the virtual screen
// (origin at the primary monitor's top-left corner; others may lie at
// negative positions). The program's implementation reads them from the
// window system; tests describe layouts of their own.
class Screens {
public:
    struct Screen {
        QString name;
        QRect geometry;          // the whole monitor
        QRect availableGeometry; // less panels and task bars
        bool primary = false;
    };

    virtual ~Screens() = default;

    // In the window system's order; empty when there is no display.
    virtual QList<Screen> screens() const = 0;
};
