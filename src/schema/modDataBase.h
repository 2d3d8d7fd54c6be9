#pragma once

#include "DbConnection.h"
#include "ProgramHolds.h"
#include "Recordset.h"

#include <QString>
#include <QStringList>

class BusyIndicator;
class PromptService;
class clsSettings;
class clsTranslate;

namespace modDataBase {

// Creates the schema of version 1.0.8 in an empty server database: 1 when
// it was created, 0 when the database already held tblSettings with its
// version row, -1 when the database could not be read or another program
// held it too long (reported; nothing is created then). A database whose
// settings table is there but whose version row is not is one whose
// creation did not finish: the creation runs again, makes only what is
// missing, and the result is 1. prmIsMySql not 0 chooses the MySQL
// dialect, 0 the SQL Server one. Reports go through prmPrompts; the boxes
// and messages speak the language of prmTranslate (Dutch without one).
[[nodiscard]] qint32 fncCheckDatabase(PromptService &prmPrompts, const DbConnection &prmDbConnection,
                                      clsSettings &prmSettings, qint32 prmIsMySql,
                                      const clsTranslate *prmTranslate = nullptr);

// The server creation itself, for a caller that holds the SchemaLock:
// makes the tables and indexes of version 1.0.8 that are missing (each
// failing statement is reported and the work goes on) and, once every
// table is there, writes the version row "1.0.8". False when the version
// row was not written.
bool fncCreateServerSchema(PromptService &prmPrompts, const DbConnection &prmDbConnection, clsSettings &prmSettings,
                           DbEngine prmDialect, BusyIndicator &prmBusy, const clsTranslate *prmTranslate = nullptr);

// The names of the database's tables (views left out unless asked for).
DbError fncListTables(const DbConnection &prmDbConnection, QStringList &prmTables, bool prmWithViews = false);
bool fncHasTable(const QStringList &prmTables, const QString &prmName);
// The names of the database's own indexes (not those of the keys).
DbError fncListIndexes(const DbConnection &prmDbConnection, QStringList &prmIndexes);

// Makes a new, empty file database at version "0": the ten base tables,
// which the upgrade then brings to the current version. One unit of work,
// and a table already there is left as it is, so that a run that was
// stopped part-way can simply run again.
DbError fncCreateFileDatabase(const DbConnection &prmDbConnection);

// What a file named as a database holds, looked at without writing to it.
enum class FileState {
    Missing,  // no file there
    Empty,    // an empty file, or a database without a table: room for a new one
    Database, // a database with the program's settings table, or one that does
              // not open (damaged: that is the repair's work)
    Foreign,  // anything else: no database at all, or another program's
};
// A database file's state is told by opening it; *prmOpened then gets that
// connection, so that the caller who goes on to open it has it already.
FileState fncFileState(const QString &prmPath, DbConnection *prmOpened = nullptr);

// A new file database at prmPath, which is missing or empty: the file, and
// the base tables at version "0" made as fncCreateFileDatabase makes them
// (the version loop then brings it up to date, as it does a new server
// database). A file that holds anything else is never touched. The open
// connection, or null with *prmWhy set.
DbConnection fncNewFileDatabase(const QString &prmPath, QString *prmWhy);

// Work that must happen once across programs on one server database (the
// schema creation and every upgrade step) holds this lock: a named lock of
// the server, named after the database. A second program waits for it with
// a busy box and then finds the work done. On the file database nothing is
// taken here: there each step is a unit of work that holds the file's
// write lock. Released when the object goes (and by the server when the
// program dies).
class SchemaLock {
public:
    // Its box and its reasons speak the language of prmTranslate.
    explicit SchemaLock(const DbConnection &prmDbConnection, const clsTranslate *prmTranslate = nullptr);
    ~SchemaLock();
    SchemaLock(const SchemaLock &) = delete;
    SchemaLock &operator=(const SchemaLock &) = delete;

    // Waits until the lock is held, at most prmWaitSeconds. While it waits
    // prmBusy (or a box of its own when none is given) says so.
    DbError acquire(BusyIndicator *prmBusy = nullptr, int prmWaitSeconds = 900);

private:
    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    bool m_held = false;
    // On either engine (the file database's write lock stands for it
    // there): nothing may wait for a person while an upgrade holds it.
    std::unique_ptr<ProgramHolds::Hold> m_hold;
};

} // namespace modDataBase
