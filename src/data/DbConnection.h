#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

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
    QSqlDatabase database() const;
    void close();

    // Units of work. A unit begun while another is open on the connection
    // joins it: only the outermost commits, and a rollback anywhere undoes
    // the whole. (Starting a second transaction on MySQL would silently
    // commit the first one.)
    bool beginTransaction();
    // False when the work was not committed: a joined unit rolled back, or
    // the engine refused the commit (the work is then rolled back).
    bool commitTransaction();
    void rollbackTransaction();
    bool inTransaction() const;

    bool operator==(const DbConnection &other) const { return m_impl == other.m_impl; }

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};

// One unit of work for the length of a scope: rolled back unless committed.
class DbTransaction {
public:
    explicit DbTransaction(const DbConnection &connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // False when no transaction could be started.
    bool isActive() const { return m_active; }
    bool commit();
    void rollback();

private:
    DbConnection m_connection;
    bool m_active = false;
};
