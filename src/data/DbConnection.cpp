#include "DbConnection.h"

#include "BatchStatement.h"
#include "DatabaseFileLock.h"
#include "ProgramHolds.h"
#include "RowReader.h"
#include "SqlitePrivateCopy.h"

#include <QAtomicInteger>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

#include <sys/vfs.h>

#include <utility>

Q_LOGGING_CATEGORY(lcUnits, "archivon.db.units")

struct DbConnection::Impl {
    QString name;
    DbEngine engine = DbEngine::None;
    // Held while a file database is open (see DatabaseFileLock); released
    // after the connection has closed.
    std::unique_ptr<DatabaseFileLock> fileLock;
    // A file read through a private copy: the original, and the copy's
    // folder, removed once the connection has closed.
    QString originalFile;
    std::unique_ptr<QTemporaryDir> privateCopy;
    int transactionDepth = 0;
    // Signed on while the outermost unit is open: nothing may wait for a
    // person meanwhile (ProgramHolds).
    std::unique_ptr<ProgramHolds::Hold> unitHold;
    // The outermost unit is a snapshot (beginSnapshot).
    bool snapshot = false;
    bool transactionDoomed = false;
    // Statements that changed something, counted over the connection's
    // life; each open unit remembers the count it began at.
    quint64 writes = 0;
    QVector<quint64> writesAtBegin;
    // Named locks held until the outermost unit ends.
    QStringList unitLocks;
    // Lower-case table name -> its columns; an empty list for no table.
    QHash<QString, QVector<ColumnInfo>> columns;
    // What a server connection is made again from, and whether the server
    // dropped it.
    MySqlParams server;
    bool lost = false;
    quint64 generation = 0;
    // Statements kept prepared, by their text (keptStatement, keptReader).
    QHash<QString, std::shared_ptr<QSqlQuery>> kept;
    QHash<QString, std::shared_ptr<RowReader>> keptReaders;
    QHash<QString, std::shared_ptr<BatchStatement>> keptWrites;

    void forgetKept()
    {
        kept.clear();
        keptReaders.clear();
        keptWrites.clear();
    }
    // Statements on the engine's own handle (addHandleUser).
    QSet<HandleUser *> handleUsers;

    // Before the connection closes: a statement may not outlive it. The
    // handles go first: a kept statement that goes with the connection's
    // last share can no longer sign off.
    void releaseStatements()
    {
        const QSet<HandleUser *> users = std::exchange(handleUsers, {});
        for (HandleUser *user : users)
            user->releaseHandle();
        forgetKept();
    }

    ~Impl()
    {
        releaseStatements();
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
};

namespace {

QString nextConnectionName()
{
    static QAtomicInteger<quint64> counter;
    return QStringLiteral("archivon-%1").arg(counter.fetchAndAddRelaxed(1));
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

void setError(DbError *error, const DbError &value)
{
    if (error)
        *error = value;
}

DbError errorOf(const QSqlError &error, const QString &otherwise)
{
    const QString text = error.text().trimmed();
    return {ado::adErrEngine, text.isEmpty() ? otherwise : text, error.nativeErrorCode()};
}

// The page cache of a file database, in KiB, and how much of the file is
// read through a memory map where that is safe.
constexpr int kSqliteCacheKiB = 65536;
constexpr qint64 kSqliteMapBytes = qint64(1) << 30;

// Whether the file lies on a file system of this computer's own disks (or
// memory), not on a network share, where a memory map is not to be trusted.
bool isOnLocalDisk(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        return false;
    // Asked of the kernel by the file system's magic number: the table of
    // mounts would have to be read and parsed at every opening.
    static const QSet<qint64> local{
        0xEF53,     // ext2, ext3, ext4
        0x58465342, // xfs
        0x9123683E, // btrfs
        0x01021994, // tmpfs
        0x2FC12FC1, // zfs
        0xF2F52010, // f2fs
        0x3153464A, // jfs
        0x52654973, // reiserfs
        0xCA451A4E, // bcachefs
        0x794C7630, // overlay
    };
    struct statfs fs {};
    if (::statfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) != 0)
        return false;
    return local.contains(qint64(quint32(fs.f_type)));
}

// How long a program waits for another that holds a named lock: as long
// as a commit of the other may reasonably take, not for ever.
constexpr int kUnitLockSeconds = 30;

// The program's lock names are its own words and numbers ("dossier-key-7"):
// such a name goes into the statement as it is, which spares the server a
// prepare (a round trip) on every unit that locks; any other name is bound.
bool isPlainLockName(const QString &name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.-]{1,100}$"));
    return plain.match(name).hasMatch();
}

// The server's lock of a name, the name given as SQL: "?" or a plain name
// quoted (plainLock). Names are server-wide, so the database's name goes
// in, and a hash keeps the whole within the server's limit.
QString serverLock(const QString &nameSql)
{
    return QStringLiteral("CONCAT('archivon-', LEFT(SHA1(CONCAT(DATABASE(), '/', %1)), 40))").arg(nameSql);
}

QString plainLock(const QString &name)
{
    return serverLock(QLatin1Char('\'') + name + QLatin1Char('\''));
}

} // namespace

DbConnection DbConnection::openSqlite(const QString &path, QString *error, const SqliteOpenOptions &options)
{
    auto impl = std::make_shared<Impl>();
    impl->name = nextConnectionName();
    impl->engine = DbEngine::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->name);
    db.setDatabaseName(path);
    if (!path.isEmpty() && path != QLatin1String(":memory:") && !options.readOnly) {
        DatabaseFileLock::Outcome outcome = DatabaseFileLock::Outcome::Failed;
        QString why;
        impl->fileLock =
            DatabaseFileLock::acquire(path, DatabaseFileLock::Mode::Shared, options.maintenanceWaitMs, &outcome, &why);
        // Only maintenance holds the lock exclusively, and it may be about to
        // replace the file: opening now would work on the old one. A lock
        // file that cannot be made (a read-only folder) does not keep a
        // reader out.
        if (outcome == DatabaseFileLock::Outcome::Busy) {
            setError(error, QStringLiteral("The database %1 is being maintained; try again in a moment.").arg(path));
            return {};
        }
        // Asked once the lock is held: maintenance replaces the file under its
        // exclusive lock, so the answer cannot change before the open.
        if (!options.createIfMissing && !QFileInfo(path).isFile()) {
            setError(error, QStringLiteral("The database %1 does not exist.").arg(path));
            return {};
        }
    }
    if (options.readOnly && !QFileInfo(path).isFile()) {
        setError(error, QStringLiteral("The database %1 does not exist.").arg(path));
        return {};
    }
    impl->originalFile = path;
    QString opened = path;
    if (options.readOnly) {
        QString why;
        SqlitePrivateCopy::Copy copy = SqlitePrivateCopy::take(path, options.privateCopyFolder, &why);
        if (options.privateCopyFailure)
            *options.privateCopyFailure = copy.failure;
        if (copy.file.isEmpty()) {
            setError(error, why);
            return {};
        }
        impl->privateCopy = std::move(copy.folder);
        opened = copy.file;
        db.setDatabaseName(opened);
    }
    // Another user's program may hold a write lock for a moment; wait for it
    // rather than failing the statement at once. Names in the form of a
    // URI ("file:…?mode=ro") are taken, so that a database attached to this
    // one can be attached for reading only; a path that does not begin with
    // "file:" reads as it always did.
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000;QSQLITE_OPEN_URI");
    // A private copy is the program's own: the engine may recover its log
    // or journal where it lies.
    if (options.readOnly && !impl->privateCopy)
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(connectOptions);
    if (!db.open()) {
        setError(error, db.lastError().text());
        return {};
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    // A page cache is the connection's own and is dropped as soon as another
    // program commits, so a larger one is safe on a shared file; the default
    // of 2 MB misses on every look-up of a large search. Reading through a
    // memory map is faster still, but only for a file on a disk of this
    // computer: a mapped file on a network share can be read stale.
    pragma.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kSqliteCacheKiB));
    if (isOnLocalDisk(opened))
        pragma.exec(QStringLiteral("PRAGMA mmap_size = %1").arg(kSqliteMapBytes));
    DbConnection connection;
    connection.m_impl = std::move(impl);
    return connection;
}

namespace {

// Opens db as params say and sets its session up; closed again on failure.
bool openMySqlSession(QSqlDatabase db, const MySqlParams &params, QString *error);

} // namespace

DbConnection DbConnection::openMySql(const MySqlParams &params, QString *error)
{
    auto impl = std::make_shared<Impl>();
    impl->name = nextConnectionName();
    impl->engine = DbEngine::MySql;
    impl->server = params;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), impl->name);
    if (!openMySqlSession(db, params, error))
        return {};
    DbConnection connection;
    connection.m_impl = std::move(impl);
    return connection;
}

namespace {

bool openMySqlSession(QSqlDatabase db, const MySqlParams &params, QString *error)
{
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    QString options = QStringLiteral("CLIENT_FOUND_ROWS=1");
    if (!params.socket.isEmpty()) {
        options += QStringLiteral(";UNIX_SOCKET=") + params.socket;
    } else {
        db.setHostName(params.host);
        db.setPort(params.port);
    }
    db.setConnectOptions(options);
    if (!db.open()) {
        setError(error, db.lastError().text());
        return false;
    }

    // The code spells table names in several cases and stores texts in any
    // language; a server set up otherwise would lose rows or characters.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("SET NAMES utf8mb4"))
        || !check.exec(QStringLiteral("SELECT @@lower_case_table_names, @@character_set_database"))
        || !check.next()) {
        setError(error, check.lastError().text());
        db.close();
        return false;
    }
    if (check.value(0).toInt() != 1) {
        setError(error, QStringLiteral("The MySQL server must run with lower_case_table_names=1 "
                                       "(it runs with %1).")
                            .arg(check.value(0).toString()));
        db.close();
        return false;
    }
    if (!params.database.isEmpty() && !check.value(1).toString().startsWith(QLatin1String("utf8mb4"))) {
        setError(error, QStringLiteral("The MySQL database %1 must use the character set utf8mb4 "
                                       "(it uses %2).")
                            .arg(params.database, check.value(1).toString()));
        db.close();
        return false;
    }
    // Each statement sees what other programs have committed, also inside
    // a unit that read before: a look-up made after taking a unit's lock
    // (lockForUnit) must see the row the previous holder just wrote.
    if (!check.exec(QStringLiteral("SET SESSION TRANSACTION ISOLATION LEVEL READ COMMITTED"))) {
        setError(error, check.lastError().text());
        db.close();
        return false;
    }
    // The program looks up rows by lists of a hundred keys or more. The
    // server would estimate such a list key by key in the index before
    // running it, which cost a stage of the document search more than
    // the look-ups themselves; past a few keys its statistics do. Only a
    // tuning: where the server refuses it, the session goes on without.
    (void)check.exec(QStringLiteral("SET SESSION eq_range_index_dive_limit = 10"));
    return true;
}

// The client's and the server's ways of saying that the connection is
// gone: gone away, lost during a query, lost while reading, killed, and
// disconnected for inactivity.
bool meansConnectionLost(const QSqlError &error)
{
    static const QStringList codes{QStringLiteral("2006"), QStringLiteral("2013"), QStringLiteral("2055"),
                                   QStringLiteral("1927"), QStringLiteral("4031")};
    return codes.contains(error.nativeErrorCode().trimmed());
}

} // namespace

DbConnection DbConnection::openOdbc(const QString &connectString, const QString &user,
                                    const QString &password, QString *error)
{
    auto impl = std::make_shared<Impl>();
    impl->name = nextConnectionName();
    impl->engine = DbEngine::SqlServer;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), impl->name);
    db.setDatabaseName(connectString);
    db.setUserName(user);
    db.setPassword(password);
    if (!db.open()) {
        setError(error, db.lastError().text());
        return {};
    }
    DbConnection connection;
    connection.m_impl = std::move(impl);
    return connection;
}

bool DbConnection::isOpen() const
{
    // A connection the server dropped counts as open: it is made again
    // when it is next used.
    return m_impl && (m_impl->lost || QSqlDatabase::database(m_impl->name, false).isOpen());
}

DbEngine DbConnection::engine() const
{
    return m_impl ? m_impl->engine : DbEngine::None;
}

QString DbConnection::dbmsName() const
{
    switch (engine()) {
    case DbEngine::Sqlite:
        return QStringLiteral("ACCESS");
    case DbEngine::MySql:
        return QStringLiteral("MySQL");
    case DbEngine::SqlServer:
        return QStringLiteral("Microsoft SQL Server");
    case DbEngine::None:
        break;
    }
    return {};
}

QString DbConnection::databaseName() const
{
    return m_impl ? database().databaseName() : QString();
}

QString DbConnection::originalFile() const
{
    if (m_impl && !m_impl->originalFile.isEmpty())
        return m_impl->originalFile;
    return databaseName();
}

QSqlDatabase DbConnection::database() const
{
    return m_impl ? QSqlDatabase::database(m_impl->name, false) : QSqlDatabase();
}

void DbConnection::close()
{
    if (!m_impl)
        return;
    m_impl->releaseStatements();
    database().close();
}

bool DbConnection::noteFailure(const QSqlError &error) const
{
    if (!m_impl || m_impl->engine != DbEngine::MySql || !meansConnectionLost(error))
        return false;
    if (!m_impl->lost)
        qCWarning(lcUnits).noquote() << "The connection to the server was lost:" << error.text();
    m_impl->lost = true;
    return true;
}

bool DbConnection::reconnectIfLost(DbError *error) const
{
    if (!m_impl || !m_impl->lost)
        return true;
    // Never inside a unit: what it wrote went with the connection, and
    // the rest of it must not go on as if nothing happened.
    if (m_impl->transactionDepth > 0) {
        setError(error, {ado::adErrObjectClosed,
                         QStringLiteral("The connection to the database server was lost; the work was not saved."), {}});
        return false;
    }
    // Statements prepared on the old connection are gone with it.
    m_impl->forgetKept();
    QSqlDatabase db = database();
    db.close();
    QString why;
    if (!openMySqlSession(db, m_impl->server, &why)) {
        qCWarning(lcUnits).noquote() << "The connection to the server could not be made again:" << why;
        setError(error, {ado::adErrObjectClosed,
                         QStringLiteral("The connection to the database server was lost and could not be made again: %1")
                             .arg(why),
                         {}});
        return false;
    }
    // The server's named locks went with the old connection.
    m_impl->unitLocks.clear();
    m_impl->lost = false;
    ++m_impl->generation;
    qCInfo(lcUnits) << "The connection to the server was made again.";
    return true;
}

quint64 DbConnection::generation() const
{
    return m_impl ? m_impl->generation : 0;
}

bool DbConnection::beginTransaction(DbError *error)
{
    if (!m_impl) {
        setError(error, {ado::adErrObjectClosed, QStringLiteral("There is no connection to work on."), {}});
        return false;
    }
    if (m_impl->transactionDepth > 0) {
        ++m_impl->transactionDepth;
        m_impl->writesAtBegin.append(m_impl->writes);
        return true;
    }
    if (!reconnectIfLost(error))
        return false;
    QSqlDatabase db = database();
    if (m_impl->engine == DbEngine::Sqlite) {
        // The write lock now, waiting on the busy timeout while another
        // program writes.
        QSqlQuery begin(db);
        if (!begin.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            const DbError failed = errorOf(begin.lastError(), QStringLiteral("No unit of work could be started."));
            qCWarning(lcUnits).noquote() << "No unit of work:" << failed.description;
            setError(error, failed);
            return false;
        }
    } else if (!db.transaction()) {
        // A connection the server dropped while it stood idle shows at the
        // unit's first step, before anything was written: it is made again
        // and the unit begins on the new one.
        const bool lost = noteFailure(db.lastError());
        if (lost && !reconnectIfLost(error))
            return false;
        db = database();
        if (!lost || !db.transaction()) {
            noteFailure(db.lastError());
            setError(error, errorOf(db.lastError(), QStringLiteral("No unit of work could be started.")));
            return false;
        }
    }
    m_impl->transactionDepth = 1;
    m_impl->transactionDoomed = false;
    m_impl->writesAtBegin = {m_impl->writes};
    m_impl->unitHold = std::make_unique<ProgramHolds::Hold>(QStringLiteral("a unit of work on ") + databaseName());
    return true;
}

namespace {

// Ends the outermost unit; on failure *refusal holds the engine's reason.
bool endOutermost(QSqlDatabase db, DbEngine engine, bool commit, QSqlError *refusal = nullptr)
{
    if (engine != DbEngine::Sqlite) {
        if (commit ? db.commit() : db.rollback())
            return true;
        if (refusal)
            *refusal = db.lastError();
        return false;
    }
    QSqlQuery end(db);
    if (end.exec(commit ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK")))
        return true;
    qCWarning(lcUnits).noquote() << (commit ? "Commit refused:" : "Rollback refused:") << end.lastError().text();
    if (refusal)
        *refusal = end.lastError();
    return false;
}

} // namespace

bool DbConnection::commitTransaction(DbError *error)
{
    if (!m_impl || m_impl->transactionDepth == 0) {
        setError(error, {ado::adErrIllegalOperation, QStringLiteral("There is no unit of work to commit."), {}});
        return false;
    }
    m_impl->writesAtBegin.removeLast();
    const DbError doomed{ado::adErrIllegalOperation,
                         QStringLiteral("A part of this unit of work was given up, so none of it was saved."), {}};
    if (--m_impl->transactionDepth > 0) {
        if (m_impl->transactionDoomed)
            setError(error, doomed);
        return !m_impl->transactionDoomed;
    }
    QSqlDatabase db = database();
    bool committed = false;
    if (!m_impl->transactionDoomed) {
        QSqlError refusal;
        committed = endOutermost(db, m_impl->engine, true, &refusal);
        if (!committed)
            setError(error, errorOf(refusal, QStringLiteral("The database did not save the unit of work.")));
    } else {
        setError(error, doomed);
    }
    if (!committed && !endOutermost(db, m_impl->engine, false))
        noteFailure(db.lastError());
    m_impl->transactionDoomed = false;
    m_impl->snapshot = false;
    releaseUnitLocks();
    m_impl->unitHold.reset();
    return committed;
}

void DbConnection::rollbackTransaction()
{
    if (!m_impl || m_impl->transactionDepth == 0)
        return;
    const bool wrote = m_impl->writes != m_impl->writesAtBegin.takeLast();
    if (--m_impl->transactionDepth > 0) {
        // A joined unit that wrote and then gave up takes the work around
        // it down too, so that no caller commits half of it; one that only
        // read (an answer such as "exists") leaves it whole.
        if (wrote)
            m_impl->transactionDoomed = true;
        return;
    }
    if (!endOutermost(database(), m_impl->engine, false))
        noteFailure(database().lastError());
    m_impl->transactionDoomed = false;
    m_impl->snapshot = false;
    releaseUnitLocks();
    m_impl->unitHold.reset();
}

bool DbConnection::inTransaction() const
{
    return m_impl && m_impl->transactionDepth > 0;
}

bool DbConnection::beginSnapshot(DbError *error)
{
    if (!m_impl) {
        setError(error, {ado::adErrObjectClosed, QStringLiteral("There is no connection to read."), {}});
        return false;
    }
    if (m_impl->transactionDepth > 0) {
        setError(error, {ado::adErrIllegalOperation,
                         QStringLiteral("A consistent read cannot begin inside a unit of work."), {}});
        return false;
    }
    if (!reconnectIfLost(error))
        return false;
    QSqlQuery begin(database());
    bool begun = false;
    if (m_impl->engine == DbEngine::Sqlite) {
        // A deferred transaction takes its state at its first read.
        begun = begin.exec(QStringLiteral("BEGIN"));
        if (begun && (!begin.exec(QStringLiteral("select count(*) from sqlite_master")) || !begin.next())) {
            const QSqlError failed = begin.lastError();
            begin.finish();
            endOutermost(database(), m_impl->engine, false);
            setError(error, errorOf(failed, QStringLiteral("The database could not be read.")));
            return false;
        }
        begin.finish();
    } else if (m_impl->engine == DbEngine::MySql) {
        // For this transaction only: the session's own level stays.
        begun = begin.exec(QStringLiteral("SET TRANSACTION ISOLATION LEVEL REPEATABLE READ"))
            && begin.exec(QStringLiteral("START TRANSACTION WITH CONSISTENT SNAPSHOT, READ ONLY"));
    } else {
        begun = database().transaction();
    }
    if (!begun) {
        noteFailure(begin.lastError());
        setError(error, errorOf(begin.lastError(), QStringLiteral("No consistent read could be begun.")));
        return false;
    }
    m_impl->transactionDepth = 1;
    m_impl->transactionDoomed = false;
    m_impl->writesAtBegin = {m_impl->writes};
    m_impl->snapshot = true;
    // On the file database the read keeps every writer of the file
    // waiting; a read-only snapshot of the server keeps nobody waiting.
    if (m_impl->engine == DbEngine::Sqlite)
        m_impl->unitHold = std::make_unique<ProgramHolds::Hold>(QStringLiteral("a consistent read of ") + databaseName());
    return true;
}

void DbConnection::endSnapshot()
{
    if (!m_impl || !m_impl->snapshot)
        return;
    m_impl->snapshot = false;
    // Whatever joined it and is still open ends with it.
    m_impl->transactionDepth = 1;
    m_impl->writesAtBegin = {m_impl->writes};
    rollbackTransaction();
}

void DbConnection::noteWrite() const
{
    if (m_impl)
        ++m_impl->writes;
}

bool DbConnection::lockForUnit(const QString &name, DbError *error) const
{
    if (!m_impl || m_impl->transactionDepth == 0) {
        setError(error, {ado::adErrIllegalOperation, QStringLiteral("A lock is only taken inside a unit of work."), {}});
        return false;
    }
    if (m_impl->engine == DbEngine::Sqlite || m_impl->unitLocks.contains(name))
        return true;
    QSqlQuery lock(database());
    bool ran = false;
    if (m_impl->engine == DbEngine::MySql && isPlainLockName(name)) {
        ran = lock.exec(QStringLiteral("SELECT GET_LOCK(%1, %2)").arg(plainLock(name), QString::number(kUnitLockSeconds)));
    } else if (m_impl->engine == DbEngine::MySql) {
        lock.prepare(QStringLiteral("SELECT GET_LOCK(%1, ?)").arg(serverLock(QStringLiteral("?"))));
        lock.addBindValue(name);
        lock.addBindValue(kUnitLockSeconds);
        ran = lock.exec();
    } else {
        // Owned by the transaction, so the server releases it at the end.
        lock.prepare(QStringLiteral("DECLARE @r int; EXEC @r = sp_getapplock @Resource = ?, @LockMode = 'Exclusive', "
                                    "@LockOwner = 'Transaction', @LockTimeout = ?; SELECT CASE WHEN @r >= 0 THEN 1 ELSE 0 END"));
        lock.addBindValue(name);
        lock.addBindValue(kUnitLockSeconds * 1000);
        ran = lock.exec();
    }
    if (!ran || !lock.next()) {
        noteFailure(lock.lastError());
        setError(error, errorOf(lock.lastError(), QStringLiteral("The lock %1 could not be taken.").arg(name)));
        return false;
    }
    if (lock.value(0).toInt() != 1) {
        setError(error, {ado::adErrEngine,
                         QStringLiteral("Another program is busy with the same work (%1); try again in a moment.").arg(name),
                         {}});
        return false;
    }
    if (m_impl->engine == DbEngine::MySql)
        m_impl->unitLocks.append(name);
    return true;
}

void DbConnection::releaseUnitLocks()
{
    // Locks of a lost connection went with it.
    if (m_impl->unitLocks.isEmpty() || m_impl->lost) {
        m_impl->unitLocks.clear();
        return;
    }
    QSqlQuery release(database());
    QStringList plain;
    for (const QString &name : std::as_const(m_impl->unitLocks)) {
        if (isPlainLockName(name)) {
            plain << QStringLiteral("RELEASE_LOCK(%1)").arg(plainLock(name));
            continue;
        }
        release.prepare(QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(serverLock(QStringLiteral("?"))));
        release.addBindValue(name);
        if (!release.exec())
            qCWarning(lcUnits).noquote() << "Lock" << name << "not released:" << release.lastError().text();
    }
    // The program's own names go in one statement.
    if (!plain.isEmpty() && !release.exec(QStringLiteral("SELECT ") + plain.join(QLatin1Char(','))))
        qCWarning(lcUnits).noquote() << "Locks" << m_impl->unitLocks.join(QLatin1Char(',')) << "not released:"
                                     << release.lastError().text();
    m_impl->unitLocks.clear();
}

namespace {

QVector<DbConnection::ColumnInfo> readColumns(const QSqlDatabase &db, DbEngine engine, const QString &table)
{
    QVector<DbConnection::ColumnInfo> columns;
    const QString quoted = db.driver()->escapeIdentifier(table, QSqlDriver::TableName);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (engine == DbEngine::Sqlite) {
        if (query.exec(QStringLiteral("PRAGMA table_info(%1)").arg(quoted))) {
            while (query.next())
                columns.append({query.value(1).toString(), query.value(2).toString(), query.value(5).toInt() > 0});
        }
        return columns;
    }
    if (engine == DbEngine::MySql) {
        if (query.exec(QStringLiteral("SHOW COLUMNS FROM %1").arg(quoted))) {
            while (query.next())
                columns.append({query.value(0).toString(), query.value(1).toString(),
                                query.value(3).toString().compare(QLatin1String("PRI"), Qt::CaseInsensitive) == 0});
        }
        return columns;
    }
    const QSqlRecord record = db.driver()->record(table);
    const QSqlIndex key = db.driver()->primaryIndex(table);
    for (int i = 0; i < record.count(); ++i)
        columns.append({record.fieldName(i), QString(), key.contains(record.fieldName(i))});
    return columns;
}

} // namespace

QVector<DbConnection::ColumnInfo> DbConnection::columnsOf(const QString &table) const
{
    if (!m_impl || table.isEmpty())
        return {};
    const QString key = table.toLower();
    const auto found = m_impl->columns.constFind(key);
    if (found != m_impl->columns.constEnd())
        return found.value();
    QSqlDatabase db = database();
    if (!db.isOpen())
        return {};
    const QVector<ColumnInfo> columns = readColumns(db, m_impl->engine, table);
    m_impl->columns.insert(key, columns);
    return columns;
}

void DbConnection::forgetSchema() const
{
    if (!m_impl)
        return;
    m_impl->columns.clear();
    // A kept statement would go on with the columns it was prepared on.
    m_impl->forgetKept();
}

void DbConnection::addHandleUser(HandleUser *user) const
{
    if (m_impl)
        m_impl->handleUsers.insert(user);
}

void DbConnection::removeHandleUser(HandleUser *user) const
{
    if (m_impl)
        m_impl->handleUsers.remove(user);
}

DbConnection DbConnection::Weak::lock() const
{
    DbConnection connection;
    connection.m_impl = m_impl.lock();
    return connection;
}

std::shared_ptr<QSqlQuery> DbConnection::keptStatement(const QString &sql) const
{
    return m_impl ? m_impl->kept.value(sql) : nullptr;
}

namespace {

// The statements of a few kinds of work, with few texts each: past that
// many, texts are not coming back, and the oldest are not worth sorting out.
template <typename Statement>
void keepIn(QHash<QString, std::shared_ptr<Statement>> &kept, const QString &sql, std::shared_ptr<Statement> statement)
{
    constexpr qsizetype kMostKept = 64;
    if (kept.size() >= kMostKept)
        kept.clear();
    kept.insert(sql, std::move(statement));
}

// A statement of the program's own kept: it holds the connection without
// keeping it from then on.
template <typename Statement>
void keepOwn(QHash<QString, std::shared_ptr<Statement>> &kept, const QString &sql, std::shared_ptr<Statement> statement)
{
    if (!statement)
        return;
    statement->keptByConnection();
    keepIn(kept, sql, std::move(statement));
}

} // namespace

void DbConnection::keepStatement(const QString &sql, std::shared_ptr<QSqlQuery> statement) const
{
    if (m_impl)
        keepIn(m_impl->kept, sql, std::move(statement));
}

std::shared_ptr<RowReader> DbConnection::keptReader(const QString &sql) const
{
    return m_impl ? m_impl->keptReaders.value(sql) : nullptr;
}

void DbConnection::keepReader(const QString &sql, std::shared_ptr<RowReader> reader) const
{
    if (m_impl)
        keepOwn(m_impl->keptReaders, sql, std::move(reader));
}

std::shared_ptr<BatchStatement> DbConnection::keptWrite(const QString &sql) const
{
    return m_impl ? m_impl->keptWrites.value(sql) : nullptr;
}

void DbConnection::keepWrite(const QString &sql, std::shared_ptr<BatchStatement> statement) const
{
    if (m_impl)
        keepOwn(m_impl->keptWrites, sql, std::move(statement));
}

DbTransaction::DbTransaction(const DbConnection &connection)
    : m_connection(connection)
{
    m_active = m_connection.beginTransaction(&m_error);
}

DbTransaction::~DbTransaction()
{
    rollback();
}

bool DbTransaction::commit()
{
    if (!m_active)
        return false;
    m_active = false;
    return m_connection.commitTransaction(&m_error);
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_connection.rollbackTransaction();
}
