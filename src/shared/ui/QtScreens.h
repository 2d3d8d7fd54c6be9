#pragma once

#include "Screens.h"

// The monitors as the window system reports them now.
class QtScreens final : public Screens {
public:
    QList<Screen> screens() const override;
};
