#pragma once

#include "WindowSystem.h"

#include <QHash>

// A window list a test sets, topmost first, and where the windows lie.
class FakeWindowSystem final : public WindowSystem {
public:
    QList<Window> windows;
    QHash<WindowId, Geometry> geometries;

    QList<Window> topLevelWindows() override { return windows; }
    std::optional<Geometry> windowGeometry(WindowId id) override
    {
        return geometries.contains(id) ? std::optional(geometries.value(id)) : std::nullopt;
    }
};
