#pragma once

#include "UserSettingsStore.h"

// A per-user settings store that takes nothing and holds nothing, as a full
// disk or a read-only home would be.
class RefusingStore final : public UserSettingsStore {
public:
    QString value(const QString &, const QString &, const QString &, bool *found) const override
    {
        *found = false;
        return {};
    }
    bool setValue(const QString &, const QString &, const QString &, const QString &) override { return false; }
    bool remove(const QString &, const QString &, const QString &) override { return false; }
    bool removeSection(const QString &, const QString &) override { return false; }
};
