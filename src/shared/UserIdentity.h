#pragma once

#include "DbConnection.h"

#include <QString>

#include <functional>

class PromptService;

// Who the user is for this session. Normally the account name of the
// process owner. The office may let users work under another name: that
// permission is a shared setting an administrator writes
// (Settings/AllowUserChange = "true"), never the user's own. The other name
// is asked once per session; while rights are in use only a name that
// stands in the users tree is accepted.
//
// The first answer is the session's name on every road: rights, settings
// and the cabinets' lists all see the same one. So the start-up of every
// program calls openSession as soon as the shared database is open, before
// anything asks who the user is.
class UserIdentity {
public:
    static UserIdentity &instance();

    // The shared database that holds the permission, the rights switch and
    // the users tree, and the prompts that ask the other name; called once
    // the shared database is open.
    void openSession(const DbConnection &connection, PromptService &prompts);
    // The same without the session's checks, for tests and for a road
    // that finds no database attached yet.
    void setDbConnection(const DbConnection &connection) { m_connection = connection; }
    DbConnection dbConnection() const { return m_connection; }
    // Where the other name is asked; without one (a program without
    // windows) the question counts as cancelled.
    void setPromptService(PromptService *prompts) { m_prompts = prompts; }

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
    PromptService *m_prompts = nullptr;
    LogonSource m_logon;
    bool m_answered = false;
    bool m_answeredWithoutDatabase = false;
    QString m_answer;
    QString m_typed;
    bool m_typedUnsaved = false;
};
