#pragma once

#include "Screens.h"

#include <QHash>

// A monitor layout a test describes: work areas as given, whole monitors
// equal to them, handles counted from 1. Modes, and what a monitor may be
// switched to, are set per monitor name; every switch and every clip asked
// for is recorded.
class FakeScreens final : public Screens {
public:
    struct ModeChange {
        QString name;
        Mode mode;
        std::optional<QPoint> position;
        bool testOnly = false;
    };

    FakeScreens() = default;
    explicit FakeScreens(const QList<QRect> &workAreas)
    {
        for (const QRect &area : workAreas)
            addScreen(area, area);
    }

    void addScreen(const QRect &geometry, const QRect &workArea)
    {
        Screen screen;
        screen.name = QStringLiteral("screen %1").arg(list.size());
        screen.geometry = geometry;
        screen.availableGeometry = workArea;
        screen.primary = list.isEmpty();
        screen.id = MonitorId(list.size() + 1);
        list.append(screen);
    }

    QList<Screen> list;
    QHash<QString, QList<Mode>> modes;
    QHash<QString, Mode> current;
    QHash<QString, Mode> preferred;
    bool canClip = true;
    mutable QList<ModeChange> modeChanges;
    mutable QList<std::optional<QRect>> clips;

    QList<Screen> screens() const override { return list; }
    QList<Mode> displayModes(const QString &name) const override { return modes.value(name); }
    std::optional<Mode> currentMode(const QString &name) const override
    {
        return current.contains(name) ? std::optional(current.value(name)) : std::nullopt;
    }
    std::optional<Mode> preferredMode(const QString &name) const override
    {
        return preferred.contains(name) ? std::optional(preferred.value(name)) : std::nullopt;
    }
    // Only a mode of the monitor's own is taken.
    bool setMode(const QString &name, const Mode &mode, const std::optional<QPoint> &position,
                 bool testOnly) const override
    {
        modeChanges.append({name, mode, position, testOnly});
        return modes.value(name).contains(mode);
    }
    bool clipCursor(const std::optional<QRect> &area) const override
    {
        clips.append(area);
        return canClip;
    }
};
