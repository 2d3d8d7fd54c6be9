#pragma once

#include "DbConnection.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

// The application rights of the current user. Who holds a right is kept in
// tblSettings, section "UserRights", one row per right whose value is a
// ";"-list of users and groups (a group written with capitals reaches its
// members). A right without a row, or whose list is empty, is held by
// nobody: removing the last holder must not give the right to everyone.
class clsUserAuth {
public:
    static const QString kSection;

    void setUserName(const QString &name) { m_userName = name; }
    QString UserName() const { return m_userName; }
    // Read back as a null connection: rights are not in use.
    void setDbConnection(const DbConnection &connection) { m_connection = connection; }
    DbConnection dbConnection() const { return m_connection; }
    // "true" or "false".
    QString HasRight(const QString &prmRight) const;
    // (Re)loads the rights of UserName: 0 when they were read.
    [[nodiscard]] qint32 LoadRights();

    // Gives a right to a ";"-list of users and groups.
    bool SaveRight(const QString &prmRight, const QString &prmHolders);

    // The application rights the program asks for, in the order the rights
    // window lists them.
    static const QStringList &RightNames();
    // Every stored right (its name in lower case) with its ";"-list of
    // holders, as stored.
    static DbError ReadHolders(const DbConnection &prmDbConnection, QMap<QString, QString> &prmHolders);
    static DbError SaveHolders(const DbConnection &prmDbConnection, const QString &prmRight,
                               const QString &prmHolders);

private:
    DbConnection m_connection;
    QString m_userName;
    QString m_groups;
    QHash<QString, QString> m_holders; // lower-case right → holders
};
