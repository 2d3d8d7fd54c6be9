#pragma once

#include "DbError.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>

#include <memory>

class BatchStatement;
namespace SqlitePrivateCopy {
enum class Failure;
}
class QSqlQuery;
class RowReader;

// The engines the program talks to. The SQLite file stands where the
// embedded file database stands; SQL Server is kept as a dialect whose
// statements are produced but cannot be run here.
enum class DbEngine { None, Sqlite, MySql, SqlServer };

// How a file database is opened. A missing file is an error unless a new
// database is being made on purpose: opening must never leave an empty
// file where a database was expected (the restore would then never run).
struct SqliteOpenOptions {
    bool createIfMissing = false;
    // How long to wait while maintenance holds the file.
    int maintenanceWaitMs = 5000;
    // Only read, as a file of someone else's (a database to import): the
    // file is copied into a private folder, holding its own programs off
    // only while the copy is taken, and the copy is read instead
    // (SqlitePrivateCopy); nothing is made beside the file or beside what
    // a link names, not even the lock file every program that works on a
    // database takes.
    bool readOnly = false;
    // Where such a copy is made (a folder with room for a whole office);
    // the system's temporary folder when empty.
    QString privateCopyFolder {};
    // Told why no copy could be made, when none could.
    SqlitePrivateCopy::Failure *privateCopyFailure = nullptr;
};

struct MySqlParams {
    QString host = QStringLiteral("127.0.0.1");
    int port = 3306;
    QString socket; // when set, used instead of host and port
    QString database;
    QString user;
    QString password;
};

// One open database, shared by everything that works on it. Copies are
// handles to the same connection; a default-made handle is "no connection".
// The underlying QSqlDatabase is removed when the last handle goes.
class DbConnection {
public:
    DbConnection() = default;

    static DbConnection openSqlite(const QString &path, QString *error = nullptr,
                                   const SqliteOpenOptions &options = {});
    static DbConnection openMySql(const MySqlParams &params, QString *error = nullptr);
    static DbConnection openOdbc(const QString &connectString, const QString &user,
                                 const QString &password, QString *error = nullptr);

    bool isNull() const { return !m_impl; }
    bool isOpen() const;
    DbEngine engine() const;
    // The engine's name as the dialect tests read it: "access" for the file
    // database, "mysql", or the SQL Server name.
    QString dbmsName() const;
    QString databaseName() const;
    // The file a file database was opened from: databaseName(), or the
    // original of a private copy (SqliteOpenOptions::readOnly).
    QString originalFile() const;
    QSqlDatabase database() const;
    void close();

    // Units of work. A unit begun while another is open on the connection
    // joins it: only the outermost commits, and a rollback of a unit that
    // wrote undoes the whole. (Starting a second transaction on MySQL would
    // silently commit the first one.) A joined unit that wrote nothing
    // (an answer such as "exists" or "not found") ends without harming the
    // work around it.
    //
    // Units are for work that writes. On the file database the outermost
    // one takes the write lock at once (BEGIN IMMEDIATE), waiting on the
    // busy timeout while another program writes: a unit that read first
    // and asked for the lock later would be refused at once instead.
    // False when no unit could be started; *error then says why.
    bool beginTransaction(DbError *error = nullptr);
    // False when the work was not committed: a joined unit rolled back, or
    // the engine refused the commit (the work is then rolled back); *error
    // says which.
    bool commitTransaction(DbError *error = nullptr);
    void rollbackTransaction();
    bool inTransaction() const;

    // One consistent state of the database for work that reads many tables
    // one after another while other programs may write to it (an import
    // of another office's database): every statement on the connection
    // sees the database as it stood at the start, until endSnapshot(). It
    // counts as a unit: a unit begun meanwhile joins it, and a lost server
    // connection is not made again inside it (a new connection would see
    // another state; the statements fail instead). On the file database a
    // read transaction, begun and fixed by a first read; on the server a
    // read-only transaction of repeatable reads with a consistent snapshot.
    // False when it could not be begun, or a unit is open already; *error
    // then says why.
    bool beginSnapshot(DbError *error = nullptr);
    void endSnapshot();

    // Serialises work that must happen once across programs, such as
    // creating a key that must be unique, for the rest of the current
    // unit: a second program asking for the same name waits until the
    // outermost unit of the first has ended. On MySQL a named lock of the
    // server (per database); on the file database the unit's write lock
    // already serialises all writers. Needs an open unit. False when the
    // lock could not be had in time; *error then says why.
    bool lockForUnit(const QString &name, DbError *error = nullptr) const;

    // Statements that change something report here (the record-set layer
    // does), so that a joined unit knows whether it wrote.
    void noteWrite() const;

    // A server connection that the server dropped (its idle time-out, a
    // restart, a KILL) is made again before the next unit of work, never
    // inside one: the statement runner reports each failure here, and asks
    // for the connection to be made again before it runs a statement
    // outside a unit and when a unit begins. True when the failure means
    // the connection is gone.
    bool noteFailure(const class QSqlError &error) const;
    // Makes a lost connection again, when no unit is open: true when the
    // connection is (again) usable or was never lost; false with *error
    // saying why it could not be made, and inside a unit (whose work the
    // server has dropped with the connection).
    bool reconnectIfLost(DbError *error = nullptr) const;
    // Counts the times the connection was made again: a statement prepared
    // on the connection before is no good after.
    quint64 generation() const;

    // A column as the table declares it.
    struct ColumnInfo {
        QString name;
        // As declared: "VARCHAR(50)", "bit(1)", "INTEGER" ...
        QString declaredType;
        bool primaryKey = false;
    };
    // The columns of a table, in their order; empty when there is no such
    // table. Read once per connection; forgotten when the schema changes
    // through this connection (forgetSchema).
    QVector<ColumnInfo> columnsOf(const QString &table) const;
    void forgetSchema() const;

    // Statements kept prepared on the connection, by their text, for work
    // that runs the same statements again and again with new values: on a
    // server a prepare is a round trip of its own. The kept statement of a
    // text, or null; keepStatement hands one over that has prepared. All are
    // let go when the connection closes, is made again, or changes its
    // schema (forgetSchema). Whoever runs one reads its rows and finishes
    // it before the connection runs anything else.
    std::shared_ptr<QSqlQuery> keptStatement(const QString &sql) const;
    void keepStatement(const QString &sql, std::shared_ptr<QSqlQuery> statement) const;
    // The same for a read on the server's client library.
    std::shared_ptr<RowReader> keptReader(const QString &sql) const;
    void keepReader(const QString &sql, std::shared_ptr<RowReader> reader) const;
    // The same for a write inside a unit on the server's client library,
    // which runs a kept statement in one round trip where Qt's driver
    // first resets it in another.
    std::shared_ptr<BatchStatement> keptWrite(const QString &sql) const;
    void keepWrite(const QString &sql, std::shared_ptr<BatchStatement> statement) const;

    // A statement made on the engine's own interface lives on the driver's
    // handle, and the driver cannot close a handle that still has one: it
    // would fail to close and keep the file open. Such a statement signs
    // on here and is told to let go of the handle before the connection
    // closes.
    class HandleUser {
    public:
        virtual void releaseHandle() = 0;

    protected:
        ~HandleUser() = default;
    };
    void addHandleUser(HandleUser *user) const;
    void removeHandleUser(HandleUser *user) const;

    // A reference to the connection that does not keep it, for what the
    // connection itself keeps (its kept statements): a share would keep
    // both for good. Null once the connection is gone.
    class Weak;

    bool operator==(const DbConnection &other) const { return m_impl == other.m_impl; }

private:
    void releaseUnitLocks();

    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

class DbConnection::Weak {
public:
    Weak() = default;
    explicit Weak(const DbConnection &connection)
        : m_impl(connection.m_impl)
    {
    }
    DbConnection lock() const;

private:
    std::weak_ptr<DbConnection::Impl> m_impl;
};

// What a statement holds of its connection: a share, until the connection
// keeps the statement; from then on a reference that does not keep the
// connection (the two would keep each other for good), null once the
// connection is gone.
class DbConnectionHold {
public:
    DbConnectionHold() = default;
    explicit DbConnectionHold(const DbConnection &connection)
        : m_share(connection)
    {
    }
    DbConnection get() const { return m_kept ? m_weak.lock() : m_share; }
    void keptByConnection()
    {
        if (m_kept)
            return;
        m_weak = DbConnection::Weak(m_share);
        m_share = DbConnection();
        m_kept = true;
    }

private:
    DbConnection m_share;
    DbConnection::Weak m_weak;
    bool m_kept = false;
};

// One unit of work for the length of a scope: rolled back unless committed.
class DbTransaction {
public:
    explicit DbTransaction(const DbConnection &connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // False when no transaction could be started; error() says why.
    bool isActive() const { return m_active; }
    const DbError &error() const { return m_error; }
    bool commit();
    void rollback();

private:
    DbConnection m_connection;
    DbError m_error;
    bool m_active = false;
};
