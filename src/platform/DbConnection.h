#pragma once

#include <QSqlDatabase>
#include <QString>

#include <memory>

// The engines the program talks to. The SQLite file stands where the
// embedded file database stands; SQL Server is kept as a dialect whose
// statements are produced but cannot be run here.
enum class DbEngine { None, Sqlite, MySql, SqlServer };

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

    static DbConnection openSqlite(const QString &path, QString *error = nullptr);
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

    bool operator==(const DbConnection &other) const { return m_impl == other.m_impl; }

private:
    struct Impl;
    std::shared_ptr<Impl> m_impl;
};
