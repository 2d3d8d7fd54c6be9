/*
 * Unwraps the engine's pointer from the QVariant that Qt's driver hands out, after checks that
 * each end in null.
 */
#include "SqliteHandle.h"

#include <QSqlDriver>
#include <QVariant>

#include <sqlite3.h>

sqlite3 *sqliteHandle(const DbConnection &connection)
{
    if (connection.isNull() || connection.engine() != DbEngine::Sqlite || !connection.isOpen())
        return nullptr;
    const QSqlDriver *driver = connection.database().driver();
    if (!driver)
        return nullptr;
    const QVariant handle = driver->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    // constData() is the address of the stored pointer; this unchecked cast relies on the type
    // name compared above.
    return *static_cast<sqlite3 *const *>(handle.constData());
}
