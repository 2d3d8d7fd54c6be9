#include "Screens.h"

namespace {

// A program without a window system: no monitors.
class NoScreens final : public Screens {
public:
    QList<Screen> screens() const override { return {}; }
};

const Screens *g_screens = nullptr;

} // namespace

const Screens &Screens::instance()
{
    static const NoScreens none;
    return g_screens ? *g_screens : none;
}

void Screens::setInstance(const Screens *screens)
{
    g_screens = screens;
}
