#include "DbConnection.h"

#include "DatabaseFileLock.h"

#include <QAtomicInteger>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

struct DbConnection::Impl {
    QString name;
    DbEngine engine = DbEngine::None;
    // Held while a file database is open (see DatabaseFileLock); released
    // after the connection has closed.
    std::unique_ptr<DatabaseFileLock> fileLock;
    int transactionDepth = 0;
    bool transactionDoomed = false;

    ~Impl()
    {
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

} // namespace

DbConnection DbConnection::openSqlite(const QString &path, QString *error, const SqliteOpenOptions &options)
{
    auto impl = std::make_shared<Impl>();
    impl->name = nextConnectionName();
    impl->engine = DbEngine::Sqlite;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), impl->name);
    db.setDatabaseName(path);
    if (!path.isEmpty() && path != QLatin1String(":memory:")) {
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
    // Another user's program may hold a write lock for a moment; wait for it
    // rather than failing the statement at once.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        setError(error, db.lastError().text());
        return {};
    }
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    DbConnection connection;
    connection.m_impl = std::move(impl);
    return connection;
}

DbConnection DbConnection::openMySql(const MySqlParams &params, QString *error)
{
    auto impl = std::make_shared<Impl>();
    impl->name = nextConnectionName();
    impl->engine = DbEngine::MySql;
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QMYSQL"), impl->name);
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
        return {};
    }

    // The code spells table names in several cases and stores texts in any
    // language; a server set up otherwise would lose rows or characters.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("SET NAMES utf8mb4"))
        || !check.exec(QStringLiteral("SELECT @@lower_case_table_names, @@character_set_database"))
        || !check.next()) {
        setError(error, check.lastError().text());
        db.close();
        return {};
    }
    if (check.value(0).toInt() != 1) {
        setError(error, QStringLiteral("The MySQL server must run with lower_case_table_names=1 "
                                       "(it runs with %1).")
                            .arg(check.value(0).toString()));
        db.close();
        return {};
    }
    if (!params.database.isEmpty() && !check.value(1).toString().startsWith(QLatin1String("utf8mb4"))) {
        setError(error, QStringLiteral("The MySQL database %1 must use the character set utf8mb4 "
                                       "(it uses %2).")
                            .arg(params.database, check.value(1).toString()));
        db.close();
        return {};
    }
    DbConnection connection;
    connection.m_impl = std::move(impl);
    return connection;
}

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
    return m_impl && QSqlDatabase::database(m_impl->name, false).isOpen();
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

QSqlDatabase DbConnection::database() const
{
    return m_impl ? QSqlDatabase::database(m_impl->name, false) : QSqlDatabase();
}

void DbConnection::close()
{
    if (m_impl)
        database().close();
}

bool DbConnection::beginTransaction()
{
    if (!m_impl)
        return false;
    if (m_impl->transactionDepth > 0) {
        ++m_impl->transactionDepth;
        return true;
    }
    if (!database().transaction())
        return false;
    m_impl->transactionDepth = 1;
    m_impl->transactionDoomed = false;
    return true;
}

bool DbConnection::commitTransaction()
{
    if (!m_impl || m_impl->transactionDepth == 0)
        return false;
    if (--m_impl->transactionDepth > 0)
        return !m_impl->transactionDoomed;
    QSqlDatabase db = database();
    if (m_impl->transactionDoomed) {
        db.rollback();
        m_impl->transactionDoomed = false;
        return false;
    }
    if (db.commit())
        return true;
    db.rollback();
    return false;
}

void DbConnection::rollbackTransaction()
{
    if (!m_impl || m_impl->transactionDepth == 0)
        return;
    if (--m_impl->transactionDepth > 0) {
        m_impl->transactionDoomed = true;
        return;
    }
    database().rollback();
    m_impl->transactionDoomed = false;
}

bool DbConnection::inTransaction() const
{
    return m_impl && m_impl->transactionDepth > 0;
}

DbTransaction::DbTransaction(const DbConnection &connection)
    : m_connection(connection)
    , m_active(m_connection.beginTransaction())
{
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
    return m_connection.commitTransaction();
}

void DbTransaction::rollback()
{
    if (!m_active)
        return;
    m_active = false;
    m_connection.rollbackTransaction();
}
