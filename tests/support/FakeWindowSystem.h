#pragma once

#include "WindowSystem.h"

// A window list a test sets, topmost first.
class FakeWindowSystem final : public WindowSystem {
public:
    QList<Window> windows;

    QList<Window> topLevelWindows() override { return windows; }
};
