#include "QtScreens.h"

#include <QGuiApplication>
#include <QScreen>

QList<Screens::Screen> QtScreens::screens() const
{
    QList<Screen> result;
    const QScreen *primary = QGuiApplication::primaryScreen();
    for (const QScreen *screen : QGuiApplication::screens())
        result.append({screen->name(), screen->geometry(), screen->availableGeometry(), screen == primary});
    return result;
}
