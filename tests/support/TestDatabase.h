#pragma once

#include "DbConnection.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A fresh, empty database for one test: an SQLite file in a temporary folder,
// or a new database on the MariaDB server that `make test` starts. The
// engine comes from ARCHIVON_TEST_ENGINE ("sqlite" unless told otherwise);
// the server's address from ARCHIVON_TEST_MYSQL_HOST, _PORT, _USER and
// _PASSWORD. The database is removed when the object goes.
class TestDatabase {
public:
    static DbEngine engineUnderTest();
    static QString engineName();
    // The MariaDB server of the tests, without a database chosen; the host
    // is empty when none is configured.
    static MySqlParams serverParams();

    // Null with *why set when the database cannot be had.
    static std::unique_ptr<TestDatabase> create(QString *why);
    ~TestDatabase();

    DbConnection connection() const { return m_connection; }
    DbEngine engine() const { return m_connection.engine(); }
    // A second, independent connection to the same database, as another
    // user's program would have.
    DbConnection openAnother(QString *why = nullptr) const;
    // A connection to the test database of that name (its connection's
    // databaseName()) on the engine under test, as a child process of a
    // test opens it.
    static DbConnection openByName(const QString &name, QString *why = nullptr);
    // Runs each statement and fails the test on the first error.
    bool exec(const QStringList &statements, QString *why = nullptr) const;
    // The same table on each engine: "#ID" stands for the autonumber key
    // column declaration and "#TEXT" for a text column.
    QString dialect(QString ddl) const;

private:
    TestDatabase() = default;
    QTemporaryDir m_folder;
    QString m_sqlitePath;
    QString m_mysqlDatabase;
    DbConnection m_connection;
};

// Gives a fresh database in `var` or ends the test: a skip when MariaDB is
// not configured on a developer's machine, a failure under CI.
#define ARCHIVON_TEST_DATABASE(var)                                                   \
    QString var##Why;                                                                 \
    std::unique_ptr<TestDatabase> var = TestDatabase::create(&var##Why);              \
    if (!var) {                                                                       \
        if (qEnvironmentVariableIsSet("CI") || TestDatabase::engineUnderTest() == DbEngine::Sqlite) \
            QFAIL(qPrintable(var##Why));                                              \
        QSKIP(qPrintable(var##Why));                                                  \
    }
