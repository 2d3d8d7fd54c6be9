#include "General.h"

namespace General {

namespace {

// Titles are read as the window system's title buffer holds them.
constexpr qsizetype maxTitleLength = 255;

} // namespace

WindowSystem::WindowId fncFindWindowByTitle(const QString &prmTitlePart, QString &prmTitle,
                                            WindowSystem &prmWindows)
{
    // An empty part would be found in every title and hand back whatever
    // window happens to be on top.
    if (prmTitlePart.isEmpty())
        return 0;
    const QList<WindowSystem::Window> windows = prmWindows.topLevelWindows();
    for (const WindowSystem::Window &window : windows) {
        if (window.owned)
            continue;
        const QString title = window.title.left(maxTitleLength);
        if (title.isEmpty())
            continue;
        if (title.contains(prmTitlePart, Qt::CaseInsensitive)) {
            if (prmTitle != QLatin1String("notgiven"))
                prmTitle = title;
            return window.id;
        }
    }
    return 0;
}

} // namespace General
