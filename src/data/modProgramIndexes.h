#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// What the program's own indexes beside the schema's have in common: which
// of them a table has, and making one when it is missing, on every engine,
// also while another program makes the same one.
namespace modProgramIndexes {

// The names of the indexes on prmTable, in lower case; on failure empty,
// with prmError set.
QSet<QString> fncExistingIndexes(const DbConnection &prmDbConnection, const QString &prmTable, DbError &prmError);

// What fncEnsureIndex takes as prmExisting for the engine: the names on
// prmTable where the engine is asked for them (MySQL, where prmError says
// why none could be read; the file engine, where a failed read gives none
// and each index is asked for by its own statement), none where each
// statement asks for itself (SQL Server).
QSet<QString> fncKnownIndexes(const DbConnection &prmDbConnection, const QString &prmTable, DbError &prmError);

// Makes the index prmName on prmTable (prmColumns, as the engine takes them)
// unless it exists. prmExisting tells which exist (lower-case names, from
// fncKnownIndexes): those cost no statement. On MySQL it is all there is to
// know; the other engines ask themselves for the others. An index another
// program made meanwhile is no error.
DbError fncEnsureIndex(const DbConnection &prmDbConnection, const QString &prmName, const QString &prmTable,
                       const QString &prmColumns, const QSet<QString> &prmExisting);

// One of the program's indexes: its name, table and columns.
struct ProgramIndex {
    QString name;
    QString table;
    QString columns;
};

// Makes whichever of prmIndexes is missing. One that cannot be made (a
// server that takes no key that long, say) leaves the others to be made all
// the same: each only speeds a road up. The first error, or none.
DbError fncEnsureIndexes(const DbConnection &prmDbConnection, const QVector<ProgramIndex> &prmIndexes);

// The names of prmIndexes, in their order.
QStringList fncIndexNames(const QVector<ProgramIndex> &prmIndexes);

} // namespace modProgramIndexes
