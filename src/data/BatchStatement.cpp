#include "BatchStatement.h"

#include "MysqlClient.h"
#include "PreparedStatement.h"
#include "Recordset.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>


#include <cstring>
#include <vector>


struct BatchStatement::Impl final : DbConnection::HandleUser {
    DbConnection connection;
    QString sql;
    DbError error;
    qint64 rowsAffected = -1;
    bool prepared = false;
    // On a file database.
    std::unique_ptr<PreparedStatement> portable;
    // On a server: the statement on the client library's own handle of the
    // connection, and the session it was prepared on.
    MYSQL_STMT *statement = nullptr;
    quint64 generation = 0;
    bool registered = false;
    // The values of one run as the client library reads them.
    mysqlclient::Values values;

    Impl(const DbConnection &c, const QString &s)
        : connection(c)
        , sql(s)
    {
    }

    ~Impl()
    {
        if (registered)
            connection.removeHandleUser(this);
        close();
    }

    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    // Before the connection closes: the statement may not outlive it.
    void releaseHandle() override
    {
        close();
        registered = false;
        prepared = false;
    }

    void close()
    {
        // A statement of a session the client library closed since is only
        // freed.
        if (statement)
            mysqlclient::api().mysql_stmt_close(statement);
        statement = nullptr;
    }

    void fail(const QString &what)
    {
        const QSqlError failure = mysqlclient::statementError(statement, what);
        connection.noteFailure(failure);
        error = {ado::adErrEngine, failure.text().trimmed(), failure.nativeErrorCode()};
    }

    bool prepare()
    {
        close();
        prepared = false;
        generation = connection.generation();
        MYSQL *mysql = mysqlclient::handle(connection);
        if (!mysql) {
            error = {ado::adErrObjectClosed, QStringLiteral("There is no open connection to the server."), {}};
            return false;
        }
        statement = mysqlclient::api().mysql_stmt_init(mysql);
        if (!statement) {
            error = {ado::adErrEngine, QString::fromUtf8(mysqlclient::api().mysql_error(mysql)), QString::number(mysqlclient::api().mysql_errno(mysql))};
            return false;
        }
        if (!registered) {
            connection.addHandleUser(this);
            registered = true;
        }
        // The server reads a backslash in the text as an escape, as for
        // every statement.
        const QByteArray text = QString(sql).replace(QLatin1Char('\\'), QLatin1String("\\\\")).toUtf8();
        if (mysqlclient::api().mysql_stmt_prepare(statement, text.constData(), text.size()) != 0) {
            fail(QStringLiteral("Unable to prepare statement"));
            return false;
        }
        prepared = true;
        return true;
    }

    // The first column of every row as a whole number, the rest of the
    // answer let go of.
    bool readNumbers(QList<qint64> *numbers)
    {
        long long number = 0;
        my_bool empty = false;
        MYSQL_BIND column{};
        column.buffer_type = MYSQL_TYPE_LONGLONG;
        column.buffer = &number;
        column.is_null = &empty;
        std::vector<MYSQL_BIND> columns(mysqlclient::api().mysql_stmt_field_count(statement), MYSQL_BIND{});
        for (MYSQL_BIND &other : columns)
            other.buffer_type = MYSQL_TYPE_NULL;
        columns[0] = column;
        if (mysqlclient::api().mysql_stmt_bind_result(statement, columns.data()) != 0 || mysqlclient::api().mysql_stmt_store_result(statement) != 0) {
            fail(QStringLiteral("Unable to fetch data"));
            mysqlclient::api().mysql_stmt_free_result(statement);
            return false;
        }
        int fetched = 0;
        while ((fetched = mysqlclient::api().mysql_stmt_fetch(statement)) == 0 || fetched == MYSQL_DATA_TRUNCATED) {
            if (numbers)
                numbers->append(empty ? 0 : qint64(number));
        }
        const bool whole = fetched == MYSQL_NO_DATA;
        if (!whole)
            fail(QStringLiteral("Unable to fetch data"));
        mysqlclient::api().mysql_stmt_free_result(statement);
        rowsAffected = -1;
        if (whole)
            error = {};
        return whole;
    }
};

BatchStatement::BatchStatement(const DbConnection &connection, const QString &sql)
    : m_impl(std::make_unique<Impl>(connection, sql))
{
    Impl &d = *m_impl;
    if (connection.isNull() || connection.engine() != DbEngine::MySql) {
        d.portable = std::make_unique<PreparedStatement>(connection, sql);
        d.prepared = d.portable->isPrepared();
        d.error = d.portable->lastError();
        return;
    }
    // Preparing reaches the server: a connection it dropped outside a unit
    // of work is made again, as for every statement.
    if (d.connection.reconnectIfLost(&d.error) && !d.prepare() && d.connection.reconnectIfLost(&d.error)
        && d.generation != d.connection.generation())
        d.prepare();
}

BatchStatement::~BatchStatement() = default;

bool BatchStatement::isPrepared() const
{
    return m_impl->prepared;
}

const DbError &BatchStatement::lastError() const
{
    return m_impl->error;
}

qint64 BatchStatement::rowsAffected() const
{
    return m_impl->portable ? m_impl->portable->rowsAffected() : m_impl->rowsAffected;
}

bool BatchStatement::exec(const QVariantList &values, QList<qint64> *numbers)
{
    Impl &d = *m_impl;
    if (numbers)
        numbers->clear();
    if (d.portable) {
        bool ran = d.portable->exec(values);
        while (ran && numbers && d.portable->next())
            numbers->append(d.portable->value(0).toLongLong());
        if (ran && numbers) {
            ran = !d.portable->lastError().isError();
            d.portable->finish();
        }
        d.error = d.portable->lastError();
        return ran;
    }
    d.rowsAffected = -1;
    d.error = refusedValues(values);
    if (d.error.isError())
        return false;
    // A statement of a session made again since, or of a connection closed
    // since, is prepared anew: the old one went with it. A write never runs
    // twice: one the server dropped may have been carried out.
    if (!d.connection.reconnectIfLost(&d.error))
        return false;
    if ((!d.prepared || d.generation != d.connection.generation()) && !d.prepare())
        return false;
    // Its values were refused above, before the connection was touched.
    if (const QString why = mysqlclient::countMisfit(d.statement, values.size()); !why.isEmpty()) {
        d.error = {ado::adErrEngine, why, {}};
        return false;
    }
    callStatementHook(d.sql);
    d.values.bind(values);
    if (mysqlclient::api().mysql_stmt_bind_param(d.statement, d.values.binds.data()) != 0) {
        d.fail(QStringLiteral("Unable to bind value"));
        return false;
    }
    if (mysqlclient::api().mysql_stmt_execute(d.statement) != 0) {
        d.fail(QStringLiteral("Unable to execute statement"));
        return false;
    }
    if (mysqlclient::api().mysql_stmt_field_count(d.statement) > 0)
        return d.readNumbers(numbers);
    d.rowsAffected = qint64(mysqlclient::api().mysql_stmt_affected_rows(d.statement));
    if (d.rowsAffected != 0)
        d.connection.noteWrite();
    d.error = {};
    return true;
}
