#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QDate>
#include <QString>

class PromptService;
class clsTranslate;

// Keeping the file database usable: a daily backup beside it, a check and
// repair, restoring the newest good backup, and refilling stable ids after
// a repair; and opening the optional external server. The start-up calls
// these before and while it opens its databases; the schema functions of
// this module live in modDataBase.h.
//
// Names come from the database's own path: for /data/ArchivonDb.db the
// backup of 31 January 2024 is /data/ArchivonDb20240131.db, and a damaged
// file put aside that day /data/ArchivonDbCorrupt20240131.db (with "-2",
// "-3" … before the extension when that name is taken). A file that
// replaces the database is renamed over it in one step, so the database's
// name is never missing, whenever the program stops.
//
// The file counts as in use while any program holds it open (every
// connection to a file database holds its lock, see DatabaseFileLock);
// maintenance holds that lock exclusively while it works. Copies are taken
// by the database engine itself, never byte by byte, and a copy counts only
// when it passes the database's integrity check.
namespace modDataBase {

// fncFixDatabase: nothing was done, because the file is in use or today's
// backup exists already.
constexpr qint32 kNothingDone = 1;
// fncFixDatabase: the file is damaged and could not be repaired.
constexpr qint32 kFileError = -1;
// fncUnlockAndRepair: the person gave up waiting for the others to log off.
constexpr qint32 kCancelled = 1;
// fncCreateNewFromOldDb: no good backup of the last 21 days.
constexpr qint32 kNoBackup = -1;
// Dated backups kept beside the database.
constexpr int kBackupsKept = 7;

// The three routines below show their boxes and messages in the language
// of prmTranslate (Dutch without one).

// Once a day: a repair of the file when its check fails, then a checked
// backup of it beside it; of the dated backups the newest 7 that pass the
// integrity check are kept, older good ones deleted and damaged ones put
// aside (ArchivonDb20240130Corrupt.db). Work folders that an earlier run
// left behind are removed. 0 when done or nothing to do (no such file),
// kNothingDone, kFileError. A backup that could not be made is said
// through prmPrompts.
[[nodiscard]] qint32 fncFixDatabase(PromptService &prmPrompts, const QString &prmDbPath,
                                    const QDate &prmToday = QDate::currentDate(),
                                    const clsTranslate *prmTranslate = nullptr);

// For a file database that exists but does not open: repairs it (waiting,
// with the person's consent, until nobody holds it), proves that it opens
// and refills the stable ids of the eleven tables that carry one. A
// missing file is restored from a backup instead. 0 when repaired or
// restored; kCancelled; else the number of the error that stopped it,
// which was reported through prmPrompts (which also asks the waiting).
[[nodiscard]] qint32 fncUnlockAndRepair(PromptService &prmPrompts, const QString &prmDbPath,
                                        const QDate &prmToday = QDate::currentDate(),
                                        const clsTranslate *prmTranslate = nullptr);

// Copies prmFromField into prmToField where the latter holds 0 or null.
// 0, or the error number (*prmError says why).
[[nodiscard]] qint32 fncFillIdField(const QString &prmTable, const QString &prmFromField, const QString &prmToField,
                                    const DbConnection &prmDbConnection, DbError *prmError = nullptr);

// What a data source is, by the driver its entry names.
enum class DataSourceKind {
    None,      // no such source, or no driver named
    File,      // SQLite: the file database; its Database key names the file
    MySql,     // MariaDB, MySQL or myodbc
    SqlServer, // SQL Server or FreeTDS
    Other,     // any other driver; its DBQ key names a file
};

// The kind of a driver name or driver file. MariaDB, MySQL and myodbc are
// asked first, and SQLite before the SQL Server test: "sql" is in all
// their names.
DataSourceKind fncDataSourceKind(const QString &prmDriver);

// One unixODBC data source entry, as the program reads it.
struct DataSourceEntry {
    QString name;
    DataSourceKind kind = DataSourceKind::None;
    QString file;          // File: Database (else DBQ); Other: DBQ
    MySqlParams server;    // MySql: Server, Port, Socket, Database, User, Password
    bool hasPassword = false; // the entry names a password (an empty one too)
};

DataSourceEntry fncReadDataSource(const QString &prmSource);

// Opens a data source: MySQL natively with the entry's own server, port,
// socket, database, user and password; a file source only when its file
// exists (opening a missing file would make an empty database); any other
// through ODBC with prmPassword. A null connection when it did not open,
// and then in *prmError ENOENT for a source that is not defined or a file
// that is not there, else the engine's number, with the cause.
[[nodiscard]] DbConnection fncOpenDataSource(const DataSourceEntry &prmSource, const QString &prmPassword = QString(),
                                             DbError *prmError = nullptr);

// Opens the optional external server, the data source "ArchivonExS": a
// MariaDB/MySQL source natively with its own server, port, socket,
// database, user and password; a SQLite source as the file its Database
// names; any other through ODBC with prmDatabasePassword. The connection
// (open, failed or none) comes back in prmDbConnection; yes when the
// source is defined and the connection opened.
[[nodiscard]] bool fncOpenExServer(DbConnection &prmDbConnection, const QString &prmDatabasePassword = QString());

// Puts a damaged or missing file aside and restores the newest backup of
// today and the 20 days before that passes the integrity check. 0 when a
// backup was restored; kCancelled; kNoBackup (reported through prmPrompts).
[[nodiscard]] qint32 fncCreateNewFromOldDb(PromptService &prmPrompts, const QString &prmDbPath,
                                           const QDate &prmToday = QDate::currentDate(),
                                           const clsTranslate *prmTranslate = nullptr);

// A folder for the work files of one run beside a database: new, named
// prmPrefix and six letters or digits, its user's alone, and holding the
// run's mark, which the run holds for as long as it lasts. Gone with the
// object; a run that is stopped leaves it, with its mark let go.
class WorkFolder {
public:
    WorkFolder(const QString &prmFolder, const QString &prmPrefix);
    ~WorkFolder();
    WorkFolder(const WorkFolder &) = delete;
    WorkFolder &operator=(const WorkFolder &) = delete;

    // False when the folder or its mark could not be made (error() says
    // why); nothing is left behind then.
    bool isValid() const { return !m_path.isEmpty(); }
    const DbError &error() const { return m_error; }
    QString path() const { return m_path; }
    QString filePath(const QString &prmName) const { return m_path + QLatin1Char('/') + prmName; }

    // The name of the mark inside a work folder.
    static QString markName();

private:
    QString m_path;
    QString m_mark;
    DbError m_error;
};

// Removes what stopped work left beside a database: the work folders in
// prmFolder that a WorkFolder of prmPrefix made and no run holds any more.
// Only the exact name (case and all), a real folder (never a link) of this
// user, holding the mark; anything else of a like name stays as it is.
void fncRemoveWorkFolders(const QString &prmFolder, const QString &prmPrefix);

// Whether dated backups lie beside the file, for a restore to offer.
bool fncHasBackups(const QString &prmDbPath);

} // namespace modDataBase
