#pragma once

#include "SchemaFixture.h"
#include "Recordset.h"
#include "TestDatabase.h"
#include "UserSettingsStore.h"

#include <QTemporaryDir>

#include <memory>

// A database at the current schema whose document store is a temporary
// folder (the shared setting Storage/DocumentPath names it), and per-user
// settings in a folder of their own, for the tests of the search windows.
struct SearchOffice {
    std::unique_ptr<TestDatabase> db;
    QTemporaryDir store;
    QTemporaryDir settings;
    std::unique_ptr<IniUserSettingsStore> userSettings;

    ~SearchOffice()
    {
        if (userSettings)
            UserSettingsStore::setInstance(nullptr);
    }

    bool open(QString *why)
    {
        db = TestDatabase::create(why);
        if (!db || !bringToCurrentSchema(db->connection(), why))
            return false;
        if (!store.isValid() || !settings.isValid()) {
            *why = QStringLiteral("no temporary folder");
            return false;
        }
        userSettings = std::make_unique<IniUserSettingsStore>(settings.path());
        UserSettingsStore::setInstance(userSettings.get());
        const DbError error = dbExecute(db->connection(),
                                        QStringLiteral("insert into tblSettings (Section, SKey, Value) values (?, ?, ?)"),
                                        {QStringLiteral("Storage"), QStringLiteral("DocumentPath"), store.path()});
        *why = error.text();
        return !error.isError();
    }

    DbConnection connection() const { return db->connection(); }
};
