#pragma once

#include "DbConnection.h"
#include "Recordset.h"
#include "UserIdentity.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsUserAuth.h"

#include <QList>
#include <QMap>
#include <QString>

// Dossier types with their lists, the rights switch and rights holders,
// written into a test database the way the settings windows write them.
namespace CabinetOffice {

struct Type {
    QString key;
    QString description;
    QString show;
    QString open;
    QString create;
    QString color;
};

inline bool addTypes(const DbConnection &connection, const QList<Type> &types, QString *why)
{
    for (const Type &type : types) {
        clsDossierType made;
        made.setDbConnection(connection);
        if (made.CreateType(type.key, type.description) != 0) {
            *why = made.lastError().text();
            return false;
        }
        const DbError error = dbExecute(
            connection,
            QStringLiteral("update tblDossierTypes set ShowCabinet = ?, OpenDossier = ?, Createdossier = ? "
                           "where DossierType = ?"),
            {type.show, type.open, type.create, type.key});
        if (error.isError()) {
            *why = error.text();
            return false;
        }
        if (!type.color.isEmpty()) {
            clsSettings settings;
            settings.setDbConnection(connection);
            settings.SaveSetting(QStringLiteral("Cabinet ") + type.key, QStringLiteral("Color"), type.color);
        }
    }
    return true;
}

inline void setShared(const DbConnection &connection, const QString &section, const QString &key, const QString &value)
{
    clsSettings settings;
    settings.setDbConnection(connection);
    settings.SaveSetting(section, key, value);
}

// Rights on, with these holders; every other right is held by nobody.
inline void useRights(const DbConnection &connection, const QMap<QString, QString> &holders)
{
    setShared(connection, QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("1"));
    clsUserAuth auth;
    auth.setDbConnection(connection);
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        auth.SaveRight(it.key(), it.value());
}

// The session's user, known to the database given.
inline void logOn(const QString &user, const DbConnection &connection)
{
    UserIdentity &identity = UserIdentity::instance();
    identity.setLogonSource([user] { return user; });
    identity.reset();
    identity.setDbConnection(connection);
}

} // namespace CabinetOffice
