/*
 * Creates and removes the database of one test on the engine chosen by the environment. create()
 * fills the object step by step and the destructor undoes whatever was reached, so a failure
 * half-way cleans up by the same path as a normal end. On a server, short-lived connections
 * without a database chosen do the creating and dropping, while m_connection works inside the new
 * database.
 */
#include "TestDatabase.h"

#include "Recordset.h"

#include <QAtomicInteger>
#include <QCoreApplication>
#include <QUuid>

DbEngine TestDatabase::engineUnderTest()
{
    const QString engine = qEnvironmentVariable("ARCHIVON_TEST_ENGINE", QStringLiteral("sqlite")).toLower();
    // Both server names select the same engine; any other value, misspelt ones included, means
    // SQLite.
    return engine == QLatin1String("mariadb") || engine == QLatin1String("mysql") ? DbEngine::MySql
                                                                                   : DbEngine::Sqlite;
}

QString TestDatabase::engineName()
{
    return engineUnderTest() == DbEngine::MySql ? QStringLiteral("mariadb") : QStringLiteral("sqlite");
}

MySqlParams TestDatabase::serverParams()
{
    MySqlParams params;
    params.host = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_HOST");
    params.port = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt();
    params.user = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_USER");
    params.password = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_PASSWORD");
    return params;
}

std::unique_ptr<TestDatabase> TestDatabase::create(QString *why)
{
    // The constructor is private, so std::make_unique cannot be used.
    std::unique_ptr<TestDatabase> db(new TestDatabase);
    QString error;
    if (engineUnderTest() == DbEngine::Sqlite) {
        if (!db->m_folder.isValid()) {
            *why = QStringLiteral("No temporary folder for the test database.");
            return nullptr;
        }
        db->m_sqlitePath = db->m_folder.filePath(QStringLiteral("test.db"));
        db->m_connection = DbConnection::openSqlite(db->m_sqlitePath, &error, {.createIfMissing = true});
    } else {
        MySqlParams params = serverParams();
        if (params.host.isEmpty()) {
            *why = QStringLiteral("No MariaDB server for the tests (ARCHIVON_TEST_MYSQL_HOST is not set; "
                                  "run the suite through 'make test').");
            return nullptr;
        }
        static QAtomicInteger<int> counter;
        // The process id separates programs running at once, the counter separates calls within
        // one program, and the random part covers a process id used again later. A name looks like
        // t_4711_0_9f3a1c2e.
        const QString name = QStringLiteral("t_%1_%2_%3")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(counter.fetchAndAddRelaxed(1))
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        {
            DbConnection server = DbConnection::openMySql(params, &error);
            if (server.isNull()) {
                *why = QStringLiteral("MariaDB server not reachable: ") + error;
                return nullptr;
            }
            const DbError created = dbExecute(
                server, QStringLiteral("CREATE DATABASE %1 CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci").arg(name));
            if (created.isError()) {
                *why = created.text();
                return nullptr;
            }
        }
        // Set after CREATE DATABASE has succeeded and before the connection is opened: if opening
        // fails, the destructor still drops the database, and if creating failed there is nothing
        // to drop.
        db->m_mysqlDatabase = name;
        params.database = name;
        db->m_connection = DbConnection::openMySql(params, &error);
    }
    if (db->m_connection.isNull()) {
        *why = QStringLiteral("Test database did not open: ") + error;
        return nullptr;
    }
    return db;
}

TestDatabase::~TestDatabase()
{
    // Lets go of this object's connection before the database under it is dropped. The SQLite file
    // goes later, when m_folder is destroyed after this body.
    m_connection = DbConnection();
    if (!m_mysqlDatabase.isEmpty()) {
        DbConnection server = DbConnection::openMySql(serverParams());
        // A database left behind goes with the test server's data folder.
        if (!server.isNull())
            (void)dbExecute(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_mysqlDatabase));
    }
}

DbConnection TestDatabase::openAnother(QString *why) const
{
    // Only one of the two names is ever filled, and for SQLite the name is the file's path.
    return openByName(m_sqlitePath.isEmpty() ? m_mysqlDatabase : m_sqlitePath, why);
}

DbConnection TestDatabase::openByName(const QString &name, QString *why)
{
    QString error;
    DbConnection other;
    if (engineUnderTest() == DbEngine::Sqlite) {
        other = DbConnection::openSqlite(name, &error);
    } else {
        MySqlParams params = serverParams();
        params.database = name;
        other = DbConnection::openMySql(params, &error);
    }
    // Written on success too, replacing any earlier text, so callers should test the returned
    // connection and not the message.
    if (why)
        *why = error;
    return other;
}

// Stops at the first failure. No transaction is opened here, so the statements before it keep
// their effect unless the caller has one open.
bool TestDatabase::exec(const QStringList &statements, QString *why) const
{
    for (const QString &statement : statements) {
        const DbError error = dbExecute(m_connection, dialect(statement));
        if (error.isError()) {
            if (why)
                *why = error.text() + QStringLiteral(" in ") + statement;
            return false;
        }
    }
    return true;
}

// Works on its own copy and replaces the marks wherever they occur, with case mattering. On SQLite
// "ID #ID, Name #TEXT" becomes "ID INTEGER PRIMARY KEY AUTOINCREMENT, Name TEXT COLLATE NOCASE".
// NOCASE ignores the case of ASCII letters, which brings comparisons close to the server's
// general_ci collation.
QString TestDatabase::dialect(QString ddl) const
{
    if (engine() == DbEngine::MySql) {
        ddl.replace(QLatin1String("#ID"), QLatin1String("INT NOT NULL AUTO_INCREMENT PRIMARY KEY"));
        ddl.replace(QLatin1String("#TEXT"), QLatin1String("VARCHAR(255)"));
    } else {
        ddl.replace(QLatin1String("#ID"), QLatin1String("INTEGER PRIMARY KEY AUTOINCREMENT"));
        ddl.replace(QLatin1String("#TEXT"), QLatin1String("TEXT COLLATE NOCASE"));
    }
    return ddl;
}
