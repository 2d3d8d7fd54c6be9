#include "BatchStatement.h"

#include "PreparedStatement.h"
#include "Recordset.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>

#include <mysql.h>

#include <cstring>
#include <vector>

namespace {

MYSQL *mysqlHandle(const DbConnection &connection)
{
    if (connection.isNull() || connection.engine() != DbEngine::MySql || !connection.isOpen())
        return nullptr;
    const QVariant handle = connection.database().driver()->handle();
    // Named as the driver was built: by the client library's type or its
    // structure.
    if (!handle.isValid()
        || (std::strcmp(handle.typeName(), "MYSQL*") != 0 && std::strcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// As the query class tells a value to bind as empty: a null string, bytes
// or moment too.
bool boundAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
        return !static_cast<const QDateTime *>(value.constData())->isValid();
    case QMetaType::QDate:
        return static_cast<const QDate *>(value.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(value.constData())->isNull();
    default:
        return false;
    }
}

} // namespace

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
    std::vector<MYSQL_BIND> binds;
    std::vector<long long> numbers;
    std::vector<double> reals;
    std::vector<MYSQL_TIME> moments;
    std::vector<QByteArray> bytes;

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
            mysql_stmt_close(statement);
        statement = nullptr;
    }

    void fail(const QString &what)
    {
        const QString code = statement ? QString::number(mysql_stmt_errno(statement)) : QString();
        const QString text = statement ? QString::fromUtf8(mysql_stmt_error(statement)) : QString();
        const QSqlError failure(QStringLiteral("QMYSQL: ") + what, text, QSqlError::StatementError, code);
        connection.noteFailure(failure);
        error = {ado::adErrEngine, failure.text().trimmed(), code};
    }

    bool prepare()
    {
        close();
        prepared = false;
        generation = connection.generation();
        MYSQL *mysql = mysqlHandle(connection);
        if (!mysql) {
            error = {ado::adErrObjectClosed, QStringLiteral("There is no open connection to the server."), {}};
            return false;
        }
        statement = mysql_stmt_init(mysql);
        if (!statement) {
            error = {ado::adErrEngine, QString::fromUtf8(mysql_error(mysql)), QString::number(mysql_errno(mysql))};
            return false;
        }
        if (!registered) {
            connection.addHandleUser(this);
            registered = true;
        }
        // The server reads a backslash in the text as an escape, as for
        // every statement.
        const QByteArray text = QString(sql).replace(QLatin1Char('\\'), QLatin1String("\\\\")).toUtf8();
        if (mysql_stmt_prepare(statement, text.constData(), text.size()) != 0) {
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
        std::vector<MYSQL_BIND> columns(mysql_stmt_field_count(statement), MYSQL_BIND{});
        for (MYSQL_BIND &other : columns)
            other.buffer_type = MYSQL_TYPE_NULL;
        columns[0] = column;
        if (mysql_stmt_bind_result(statement, columns.data()) != 0 || mysql_stmt_store_result(statement) != 0) {
            fail(QStringLiteral("Unable to fetch data"));
            mysql_stmt_free_result(statement);
            return false;
        }
        int fetched = 0;
        while ((fetched = mysql_stmt_fetch(statement)) == 0 || fetched == MYSQL_DATA_TRUNCATED) {
            if (numbers)
                numbers->append(empty ? 0 : qint64(number));
        }
        const bool whole = fetched == MYSQL_NO_DATA;
        if (!whole)
            fail(QStringLiteral("Unable to fetch data"));
        mysql_stmt_free_result(statement);
        rowsAffected = -1;
        if (whole)
            error = {};
        return whole;
    }

    // Each value as Qt's driver binds it: whole numbers and yes/no as
    // numbers, reals as reals, moments as the server's own, bytes as a
    // blob, anything else as its text.
    void bind(const QVariantList &values)
    {
        const std::size_t count = std::size_t(values.size());
        binds.assign(count, MYSQL_BIND{});
        numbers.assign(count, 0);
        reals.assign(count, 0);
        moments.assign(count, MYSQL_TIME{});
        bytes.assign(count, QByteArray());
        for (std::size_t i = 0; i < count; ++i) {
            const QVariant &value = values.at(qsizetype(i));
            MYSQL_BIND &bind = binds[i];
            if (boundAsNull(value)) {
                bind.buffer_type = MYSQL_TYPE_NULL;
                continue;
            }
            switch (value.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Char:
            case QMetaType::SChar:
            case QMetaType::UChar:
            case QMetaType::Short:
            case QMetaType::UShort:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::Long:
            case QMetaType::LongLong:
                numbers[i] = value.toLongLong();
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.buffer = &numbers[i];
                break;
            case QMetaType::ULong:
            case QMetaType::ULongLong:
                numbers[i] = static_cast<long long>(value.toULongLong());
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                bind.is_unsigned = true;
                bind.buffer = &numbers[i];
                break;
            case QMetaType::Float:
            case QMetaType::Double:
                reals[i] = value.toDouble();
                bind.buffer_type = MYSQL_TYPE_DOUBLE;
                bind.buffer = &reals[i];
                break;
            case QMetaType::QDateTime:
            case QMetaType::QDate:
            case QMetaType::QTime: {
                // A time alone has no date, a date alone no time.
                MYSQL_TIME &moment = moments[i];
                const int type = value.typeId();
                const QDate date = type == QMetaType::QDate ? value.toDate()
                    : type == QMetaType::QDateTime          ? value.toDateTime().date()
                                                            : QDate();
                const QTime time = type == QMetaType::QTime ? value.toTime()
                    : type == QMetaType::QDateTime          ? value.toDateTime().time()
                                                            : QTime();
                if (date.isValid()) {
                    moment.year = unsigned(date.year());
                    moment.month = unsigned(date.month());
                    moment.day = unsigned(date.day());
                }
                if (time.isValid()) {
                    moment.hour = unsigned(time.hour());
                    moment.minute = unsigned(time.minute());
                    moment.second = unsigned(time.second());
                    moment.second_part = static_cast<unsigned long>(time.msec()) * 1000;
                }
                bind.buffer_type = type == QMetaType::QDate ? MYSQL_TYPE_DATE
                    : type == QMetaType::QTime              ? MYSQL_TYPE_TIME
                                                            : MYSQL_TYPE_DATETIME;
                moment.time_type = type == QMetaType::QDate ? MYSQL_TIMESTAMP_DATE
                    : type == QMetaType::QTime              ? MYSQL_TIMESTAMP_TIME
                                                            : MYSQL_TIMESTAMP_DATETIME;
                bind.buffer = &moment;
                break;
            }
            case QMetaType::QByteArray:
                bytes[i] = value.toByteArray();
                bind.buffer_type = MYSQL_TYPE_BLOB;
                bind.buffer = const_cast<char *>(bytes[i].constData());
                bind.buffer_length = static_cast<unsigned long>(bytes[i].size());
                break;
            default:
                bytes[i] = value.toString().toUtf8();
                bind.buffer_type = MYSQL_TYPE_STRING;
                bind.buffer = const_cast<char *>(bytes[i].constData());
                bind.buffer_length = static_cast<unsigned long>(bytes[i].size());
                break;
            }
        }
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
    if (qsizetype(mysql_stmt_param_count(d.statement)) != values.size()) {
        d.error = {ado::adErrEngine,
                   QStringLiteral("The statement takes %1 values, not %2.")
                       .arg(mysql_stmt_param_count(d.statement))
                       .arg(values.size()),
                   {}};
        return false;
    }
    callStatementHook(d.sql);
    d.bind(values);
    if (mysql_stmt_bind_param(d.statement, d.binds.data()) != 0) {
        d.fail(QStringLiteral("Unable to bind value"));
        return false;
    }
    if (mysql_stmt_execute(d.statement) != 0) {
        d.fail(QStringLiteral("Unable to execute statement"));
        return false;
    }
    if (mysql_stmt_field_count(d.statement) > 0)
        return d.readNumbers(numbers);
    d.rowsAffected = qint64(mysql_stmt_affected_rows(d.statement));
    if (d.rowsAffected != 0)
        d.connection.noteWrite();
    d.error = {};
    return true;
}
