#include "FileDatabaseCopy.h"

#include "SqliteHandle.h"

#include <sqlite3.h>

namespace {

DbError engineError(const QString &description)
{
    DbError error;
    error.number = ado::adErrEngine;
    error.description = description;
    return error;
}

} // namespace

DbError copyFileDatabase(const DbConnection &prmFrom, const DbConnection &prmTo)
{
    sqlite3 *from = sqliteHandle(prmFrom);
    sqlite3 *to = sqliteHandle(prmTo);
    if (!from || !to)
        return engineError(QStringLiteral("Only an open file database can be copied as a whole."));
    if (prmTo.inTransaction())
        return engineError(QStringLiteral("The database %1 is in the middle of a unit of work.").arg(prmTo.databaseName()));
    sqlite3_backup *copy = sqlite3_backup_init(to, "main", from, "main");
    if (!copy)
        return engineError(QString::fromUtf8(sqlite3_errmsg(to)));
    int step = SQLITE_OK;
    for (int tries = 0; tries < 100; ++tries) {
        step = sqlite3_backup_step(copy, -1);
        if (step != SQLITE_BUSY && step != SQLITE_LOCKED)
            break;
        sqlite3_sleep(100);
    }
    const int finished = sqlite3_backup_finish(copy);
    if (step != SQLITE_DONE || finished != SQLITE_OK)
        return engineError(
            QStringLiteral("%1 %2").arg(QString::fromUtf8(sqlite3_errstr(step)), QString::fromUtf8(sqlite3_errmsg(to))));
    // The target's idea of the tables is of before the copy.
    prmTo.forgetSchema();
    return {};
}
