#pragma once

#include "DbConnection.h"

#include <QString>

#include <functional>

// Who the user is for this session. Normally the account name of the
// process owner. The office may let users work under another name: that
// permission is a shared setting an administrator writes
// (Settings/AllowUserChange = "true"), never the user's own. The other name
// is asked once per session and then used everywhere; while rights are in
// use only a name that stands in the users tree is accepted.
class UserIdentity {
public:
    static UserIdentity &instance();

    // The shared database that holds the permission, the rights switch and
    // the users tree.
    void setDbConnection(const DbConnection &connection) { m_connection = connection; }
    DbConnection dbConnection() const { return m_connection; }

    using LogonSource = std::function<QString()>;
    // For tests: where the account name comes from.
    void setLogonSource(LogonSource source) { m_logon = std::move(source); }
    // Forgets the session's answer.
    void reset();

    QString logonName() const;
    // saveAnswer: a name the user types is kept in the per-user setting
    // UserChange (also when empty), as the group look-up has always done.
    QString userName(bool saveAnswer);

    bool alternateNameAllowed() const;

private:
    bool inUsersTree(const QString &name) const;

    DbConnection m_connection;
    LogonSource m_logon;
    bool m_answered = false;
    QString m_answer;
    QString m_typed;
    bool m_typedUnsaved = false;
};
