#include "modwindowOnTop.h"

#include <QWidget>

namespace modwindowOnTop {

qint32 fncSetWindowOnTop(QWidget *prmWindow)
{
    if (!prmWindow)
        return 0;
    QWidget *window = prmWindow->window();
    if (!window->windowFlags().testFlag(Qt::WindowStaysOnTopHint)) {
        // Changing the flags of a shown window hides it; it comes back at
        // the same place.
        const bool visible = window->isVisible();
        const QPoint position = window->pos();
        window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (visible) {
            window->move(position);
            window->show();
        }
    }
    window->raise();
    return 1;
}

} // namespace modwindowOnTop
