#include "BatchStatement.h"

#include "MysqlClient.h"
#include "PreparedStatement.h"
#include "Recordset.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>


#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include <poll.h>


struct BatchStatement::Impl final : DbConnection::HandleUser {
    DbConnectionHold hold;
    DbConnection connection() const { return hold.get(); }
    QString sql;
    DbError error;
    qint64 rowsAffected = -1;
    qint64 insertId = 0;
    bool prepared = false;
    // On a file database.
    std::unique_ptr<PreparedStatement> portable;
    // On a server: the statement on the client library's own handle of the
    // connection, and the session it was prepared on.
    MYSQL_STMT *statement = nullptr;
    quint64 generation = 0;
    bool registered = false;
    // The values of one run as the client library reads them; they stay
    // while a started run goes on.
    mysqlclient::Values values;
    // A run started on the server and not yet finished: what the client
    // library waits for, and its answer once it ends.
    bool running = false;
    int waitingFor = 0;
    int answer = 0;
    // The outcome of a run carried out to its end before finish() asked.
    std::optional<bool> outcome;
    // The session on which the client library was told that runs may go on
    // without the client.
    std::optional<quint64> nonBlockingOn;

    Impl(const DbConnection &c, const QString &s)
        : hold(c)
        , sql(s)
    {
    }

    ~Impl()
    {
        // A run let go of unfinished still ends before its statement goes.
        if (running)
            (void)waitForEnd();
        if (registered)
            connection().removeHandleUser(this);
        close();
    }

    Impl(const Impl &) = delete;
    Impl &operator=(const Impl &) = delete;

    // Before the connection closes: the statement may not outlive it, nor
    // a run of it.
    void releaseHandle() override
    {
        if (running)
            outcome = waitForEnd();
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
        connection().noteFailure(failure);
        error = {ado::adErrEngine, failure.text().trimmed(), failure.nativeErrorCode()};
    }

    bool prepare()
    {
        close();
        prepared = false;
        generation = connection().generation();
        MYSQL *mysql = mysqlclient::handle(connection());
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
            connection().addHandleUser(this);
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

    // Refuses what cannot be bound, makes the statement ready on the
    // current session and binds the values: false, with error, where the
    // run cannot begin.
    bool bindFor(const QVariantList &values)
    {
        rowsAffected = -1;
        insertId = 0;
        error = refusedValues(values);
        if (error.isError())
            return false;
        // A statement of a session made again since, or of a connection
        // closed since, is prepared anew: the old one went with it. A write
        // never runs twice: one the server dropped may have been carried
        // out.
        if (!connection().reconnectIfLost(&error))
            return false;
        if ((!prepared || generation != connection().generation()) && !prepare())
            return false;
        // Its values were refused above, before the connection was touched.
        if (const QString why = mysqlclient::countMisfit(statement, values.size()); !why.isEmpty()) {
            error = {ado::adErrEngine, why, {}};
            return false;
        }
        callStatementHook(sql);
        this->values.bind(values);
        if (mysqlclient::api().mysql_stmt_bind_param(statement, this->values.binds.data()) != 0) {
            fail(QStringLiteral("Unable to bind value"));
            return false;
        }
        return true;
    }

    // Runs the bound statement to its end.
    bool runToEnd(QList<qint64> *numbers)
    {
        if (mysqlclient::api().mysql_stmt_execute(statement) != 0) {
            fail(QStringLiteral("Unable to execute statement"));
            return false;
        }
        return ended(numbers);
    }

    // After the server carried a run out: its rows read, or the rows it
    // changed counted.
    bool ended(QList<qint64> *numbers)
    {
        if (mysqlclient::api().mysql_stmt_field_count(statement) > 0)
            return readNumbers(numbers);
        rowsAffected = qint64(mysqlclient::api().mysql_stmt_affected_rows(statement));
        insertId = qint64(mysqlclient::api().mysql_stmt_insert_id(statement));
        if (rowsAffected != 0)
            connection().noteWrite();
        error = {};
        return true;
    }

    // Whether a run may go on on the server without the client.
    bool nonBlocking()
    {
        if (!mysqlclient::api().nonBlocking)
            return false;
        if (nonBlockingOn == generation)
            return true;
        MYSQL *mysql = mysqlclient::handle(connection());
        if (!mysql || mysqlclient::api().mysql_options(mysql, MYSQL_OPT_NONBLOCK, nullptr) != 0)
            return false;
        nonBlockingOn = generation;
        return true;
    }

    // Waits for the started run to end, answering what the client library
    // waits for on the session's socket; false, with error, when it failed.
    bool waitForEnd()
    {
        MYSQL *mysql = mysqlclient::handle(connection());
        const mysqlclient::Api &api = mysqlclient::api();
        while (waitingFor != 0 && mysql) {
            pollfd socket{int(api.mysql_get_socket(mysql)), 0, 0};
            if (waitingFor & MYSQL_WAIT_READ)
                socket.events |= POLLIN;
            if (waitingFor & MYSQL_WAIT_WRITE)
                socket.events |= POLLOUT;
            if (waitingFor & MYSQL_WAIT_EXCEPT)
                socket.events |= POLLPRI;
            const int timeout = waitingFor & MYSQL_WAIT_TIMEOUT ? int(api.mysql_get_timeout_value_ms(mysql)) : -1;
            const int ready = ::poll(&socket, 1, timeout);
            if (ready < 0 && errno == EINTR)
                continue;
            int events = 0;
            if (ready == 0) {
                events = MYSQL_WAIT_TIMEOUT;
            } else if (ready < 0) {
                // The client library finds out for itself what the socket
                // is up to.
                events = waitingFor & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
            } else {
                if (socket.revents & (POLLIN | POLLERR | POLLHUP))
                    events |= MYSQL_WAIT_READ;
                if (socket.revents & (POLLOUT | POLLERR | POLLHUP))
                    events |= MYSQL_WAIT_WRITE;
                if (socket.revents & POLLPRI)
                    events |= MYSQL_WAIT_EXCEPT;
            }
            waitingFor = api.mysql_stmt_execute_cont(&answer, statement, events);
        }
        running = false;
        if (!mysql) {
            error = {ado::adErrObjectClosed, QStringLiteral("The connection to the server closed while a statement ran."), {}};
            return false;
        }
        if (answer != 0) {
            fail(QStringLiteral("Unable to execute statement"));
            return false;
        }
        return ended(nullptr);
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
    if (d.connection().reconnectIfLost(&d.error) && !d.prepare() && d.connection().reconnectIfLost(&d.error)
        && d.generation != d.connection().generation())
        d.prepare();
}

BatchStatement::~BatchStatement() = default;

void BatchStatement::keptByConnection()
{
    m_impl->hold.keptByConnection();
}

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

qint64 BatchStatement::lastInsertId() const
{
    return m_impl->portable ? 0 : m_impl->insertId;
}

bool BatchStatement::exec(const QVariantList &values, QList<qint64> *numbers)
{
    Impl &d = *m_impl;
    if (numbers)
        numbers->clear();
    if (d.running || d.outcome.has_value()) {
        d.error = stillRunning();
        return false;
    }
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
    return d.bindFor(values) && d.runToEnd(numbers);
}

DbError BatchStatement::stillRunning()
{
    return {ado::adErrIllegalOperation, QStringLiteral("The statement still runs: it is finished first."), {}};
}

bool BatchStatement::start(const QVariantList &values)
{
    Impl &d = *m_impl;
    if (d.running || d.outcome.has_value()) {
        d.error = stillRunning();
        return false;
    }
    d.error = refusedValues(values);
    if (d.error.isError())
        return false;
    if (d.portable || !mysqlclient::api().nonBlocking) {
        d.outcome = exec(values);
        return true;
    }
    if (!d.bindFor(values))
        return false;
    if (!d.nonBlocking()) {
        d.outcome = d.runToEnd(nullptr);
        return true;
    }
    d.answer = 0;
    d.waitingFor = mysqlclient::api().mysql_stmt_execute_start(&d.answer, d.statement);
    d.running = true;
    return true;
}

bool BatchStatement::finish()
{
    Impl &d = *m_impl;
    if (d.outcome)
        return *std::exchange(d.outcome, std::nullopt);
    if (!d.running)
        return !d.error.isError();
    return d.waitForEnd();
}

bool BatchStatement::isRunning() const
{
    return m_impl->running || m_impl->outcome.has_value();
}
