/*
 * Finds out which indexes a table has and creates the missing ones, hiding how the engines differ
 * in both. A run over a list reads the names once per table, then passes that set to the creation
 * of each index, which skips the names found in it. The set is a snapshot, so an index that
 * appears after the read is caught by the statement itself or, on MySQL, by the error it returns.
 */
#include "modProgramIndexes.h"

#include "Recordset.h"

#include <QHash>

namespace modProgramIndexes {

namespace {

// MySQL's duplicate key name: another program made the index meanwhile.
constexpr auto kMySqlDuplicateKeyName = "1061";

} // namespace

QSet<QString> fncExistingIndexes(const DbConnection &prmDbConnection, const QString &prmTable, DbError &prmError)
{
    QString sql;
    switch (prmDbConnection.engine()) {
    case DbEngine::Sqlite:
        sql = QStringLiteral("SELECT LOWER(name) FROM sqlite_master WHERE type = 'index' AND LOWER(tbl_name) = LOWER(?)");
        break;
    case DbEngine::MySql:
        sql = QStringLiteral("SELECT DISTINCT LOWER(index_name) FROM information_schema.statistics WHERE "
                             "table_schema = DATABASE() AND LOWER(table_name) = LOWER(?)");
        break;
    default:
        sql = QStringLiteral("SELECT LOWER(name) FROM sys.indexes WHERE object_id = OBJECT_ID(?)");
        break;
    }
    QSet<QString> names;
    RecordsetPtr rs = Recordset::open(prmDbConnection, sql, {prmTable});
    // Overwritten on success as well, so an earlier error in the caller's variable does not
    // survive the call.
    prmError = rs->lastError();
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        names.insert(rs->Fields(0).Value().toString());
    return names;
}

QSet<QString> fncKnownIndexes(const DbConnection &prmDbConnection, const QString &prmTable, DbError &prmError)
{
    switch (prmDbConnection.engine()) {
    case DbEngine::MySql:
        return fncExistingIndexes(prmDbConnection, prmTable, prmError);
    case DbEngine::Sqlite: {
        // Names that cannot be read cost only speed: each index is then
        // asked for by its own statement, as before.
        DbError ignored;
        return fncExistingIndexes(prmDbConnection, prmTable, ignored);
    }
    // prmError is left untouched here, so callers pass in a fresh one.
    default:
        return {};
    }
}

DbError fncEnsureIndex(const DbConnection &prmDbConnection, const QString &prmName, const QString &prmTable,
                       const QString &prmColumns, const QSet<QString> &prmExisting)
{
    const DbEngine engine = prmDbConnection.engine();
    QString sql;
    switch (engine) {
    case DbEngine::Sqlite:
        if (prmExisting.contains(prmName.toLower()))
            return {};
        sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)");
        break;
    case DbEngine::MySql:
        if (prmExisting.contains(prmName.toLower()))
            return {};
        // MySQL's CREATE INDEX has no IF NOT EXISTS, so the statement fails on a name that is
        // already there.
        sql = QStringLiteral("CREATE INDEX %1 ON %2 (%3)");
        break;
    default:
        sql = QStringLiteral("IF NOT EXISTS (SELECT * FROM sys.indexes WHERE name = '%1' AND object_id = "
                             "OBJECT_ID('%2')) CREATE INDEX %1 ON %2 (%3)");
        break;
    }
    // Names and columns cannot be bound as values, so they are pasted in as they are and must come
    // from the program's own code. The three texts are put in with one call, which fills each %1
    // and %2 wherever it recurs.
    const DbError error = dbExecute(prmDbConnection, sql.arg(prmName, prmTable, prmColumns));
    // A duplicate name on MySQL means the index is there, which is all the caller asked for.
    if (error.isError() && !(engine == DbEngine::MySql && error.nativeCode == QLatin1String(kMySqlDuplicateKeyName)))
        return error;
    return {};
}

DbError fncEnsureIndexes(const DbConnection &prmDbConnection, const QVector<ProgramIndex> &prmIndexes)
{
    DbError first;
    // The names on a table are read once for all its indexes; one that is
    // there already costs no statement.
    QHash<QString, QSet<QString>> existing;
    for (const ProgramIndex &index : prmIndexes) {
        DbError error;
        if (!existing.contains(index.table)) {
            const QSet<QString> read = fncKnownIndexes(prmDbConnection, index.table, error);
            // Only a successful read is remembered. After a failed one this index is skipped, and
            // the next index on the same table tries the read again.
            if (!error.isError())
                existing.insert(index.table, read);
        }
        if (!error.isError())
            error = fncEnsureIndex(prmDbConnection, index.name, index.table, index.columns, existing.value(index.table));
        // Later errors are dropped, but the loop goes on to the remaining indexes.
        if (error.isError() && !first.isError())
            first = error;
    }
    return first;
}

QStringList fncIndexNames(const QVector<ProgramIndex> &prmIndexes)
{
    QStringList names;
    for (const ProgramIndex &index : prmIndexes)
        names << index.name;
    return names;
}

} // namespace modProgramIndexes
