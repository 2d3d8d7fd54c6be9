#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QSet>
#include <QString>

// What the program's own indexes beside the schema's have in common: which
// of them a table has, and making one when it is missing, on every engine,
// also while another program makes the same one.
namespace modProgramIndexes {

// The names of the indexes on prmTable, in lower case; on failure empty,
// with prmError set.
QSet<QString> fncExistingIndexes(const DbConnection &prmDbConnection, const QString &prmTable, DbError &prmError);

// Makes the index prmName on prmTable (prmColumns, as the engine takes them)
// unless it exists. On MySQL prmExisting tells which exist (lower-case
// names, from fncExistingIndexes); the other engines ask themselves. An
// index another program made meanwhile is no error.
DbError fncEnsureIndex(const DbConnection &prmDbConnection, const QString &prmName, const QString &prmTable,
                       const QString &prmColumns, const QSet<QString> &prmExisting);

} // namespace modProgramIndexes
