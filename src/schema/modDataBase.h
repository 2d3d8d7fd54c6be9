#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>

class clsSettings;

namespace modDataBase {

// Creates the schema of version 1.0.8 in an empty server database: 1 when
// it was created, 0 when the database already held tblSettings, -1 when the
// table list could not be read (reported; nothing is created then).
// prmIsMySql not 0 chooses the MySQL dialect, 0 the SQL Server one.
qint32 fncCheckDatabase(const DbConnection &prmDbConnection, clsSettings &prmSettings, qint32 prmIsMySql);

// The names of the database's tables (views left out unless asked for).
DbError fncListTables(const DbConnection &prmDbConnection, QStringList &prmTables, bool prmWithViews = false);
bool fncHasTable(const QStringList &prmTables, const QString &prmName);

// Makes a new, empty file database at version "0": the ten base tables,
// which the upgrade then brings to the current version.
DbError fncCreateFileDatabase(const DbConnection &prmDbConnection);

} // namespace modDataBase
