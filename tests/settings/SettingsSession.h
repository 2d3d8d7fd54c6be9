#pragma once

#include "CabinetOffice.h"
#include "UserSettingsStore.h"
#include "clsTranslate.h"

#include <QTemporaryDir>

// What the settings windows' tests start each test function from, on a
// database already at the current schema: per-user settings in a folder
// of their own, "piet" logged on, and the translator on that database
// (the test loads its texts, and checks that they load). Going away
// undoes all three.
class SettingsSession {
public:
    SettingsSession(const DbConnection &connection, clsTranslate &translate)
        : m_store(m_dir.filePath(QStringLiteral("config"))), m_translate(translate)
    {
        UserSettingsStore::setInstance(&m_store);
        CabinetOffice::logOn(QStringLiteral("piet"), connection);
        m_translate.setDbConnection(connection);
    }
    ~SettingsSession()
    {
        UserIdentity::instance().setDbConnection(DbConnection());
        UserSettingsStore::setInstance(nullptr);
        m_translate.setDbConnection(DbConnection());
    }
    SettingsSession(const SettingsSession &) = delete;
    SettingsSession &operator=(const SettingsSession &) = delete;

    IniUserSettingsStore &store() { return m_store; }

private:
    QTemporaryDir m_dir;
    IniUserSettingsStore m_store;
    clsTranslate &m_translate;
};
