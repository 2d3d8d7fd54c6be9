#include "RowReader.h"

#include "MysqlClient.h"
#include "SqliteHandle.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include <sqlite3.h>

#include <optional>

QSqlField RowReader::field(int column) const
{
    return QSqlField(columnName(column));
}

RowReader::Raw RowReader::raw(int column) const
{
    m_held = value(column);
    Raw raw;
    switch (m_held.isNull() ? QMetaType::UnknownType : m_held.typeId()) {
    case QMetaType::LongLong:
        raw.kind = Raw::Kind::Integer;
        raw.integer = m_held.toLongLong();
        break;
    case QMetaType::Double:
        raw.kind = Raw::Kind::Real;
        raw.real = m_held.toDouble();
        break;
    case QMetaType::QString: {
        const QString &text = *static_cast<const QString *>(m_held.constData());
        raw.kind = Raw::Kind::Utf16;
        raw.data = text.constData();
        raw.size = text.size();
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray &bytes = *static_cast<const QByteArray *>(m_held.constData());
        raw.kind = Raw::Kind::Bytes;
        raw.data = bytes.constData();
        raw.size = bytes.size();
        break;
    }
    default:
        raw.kind = Raw::Kind::Other;
        raw.variant = &m_held;
        break;
    }
    return raw;
}

bool RowReader::wholeNumber(int, qint64 &) const
{
    return false;
}

namespace {

// Through Qt's query class, as every other statement is read.
class QueryRowReader final : public RowReader, private DbConnection::HandleUser {
public:
    QueryRowReader(const DbConnection &connection, const QString &sql)
        : m_connection(connection)
        , m_query(connection.database())
    {
        m_query.setForwardOnly(true);
        m_prepared = m_query.prepare(sql);
        m_connection.addHandleUser(this);
    }

    ~QueryRowReader() override { m_connection.removeHandleUser(this); }

    QueryRowReader(const QueryRowReader &) = delete;
    QueryRowReader &operator=(const QueryRowReader &) = delete;

    bool isPrepared() const override { return m_prepared; }

    bool exec(const QVariantList &values) override
    {
        m_names.reset();
        if (m_released)
            return false;
        for (int i = 0; i < values.size(); ++i)
            m_query.bindValue(i, values.at(i));
        return m_query.exec();
    }

    int columnCount() const override { return int(names().size()); }
    QString columnName(int column) const override { return names().value(column); }
    QSqlField field(int column) const override { return m_released ? QSqlField() : m_query.record().field(column); }
    bool next() override { return !m_released && m_query.next(); }
    QVariant value(int column) const override { return m_released ? QVariant() : m_query.value(column); }
    void finish() override { m_query.finish(); }

    QSqlError lastError() const override
    {
        return m_released ? QSqlError(QStringLiteral("Unable to execute statement"),
                                      QStringLiteral("The connection is closed"), QSqlError::ConnectionError)
                          : m_query.lastError();
    }

private:
    // A query kept past its connection's closing would read from a client
    // handle that is gone.
    void releaseHandle() override
    {
        m_query = QSqlQuery();
        m_names.reset();
        m_released = true;
    }

    // Asked for once a run at most: a server's statement describes its
    // columns anew for each record.
    const QStringList &names() const
    {
        if (!m_names) {
            m_names.emplace();
            if (!m_released) {
                const QSqlRecord record = m_query.record();
                for (int i = 0; i < record.count(); ++i)
                    m_names->append(record.fieldName(i));
            }
        }
        return *m_names;
    }

    DbConnection m_connection;
    QSqlQuery m_query;
    mutable std::optional<QStringList> m_names;
    bool m_prepared = false;
    bool m_released = false;
};

// On the engine's own interface, on the handle of Qt's driver: the same
// connection, its unit of work and its busy time-out.
class SqliteRowReader final : public RowReader, private DbConnection::HandleUser {
public:
    SqliteRowReader(const DbConnection &connection, sqlite3 *db, const QString &sql)
        : m_connection(connection)
        , m_db(db)
    {
        const QByteArray text = sql.toUtf8();
        const char *tail = nullptr;
        const int result = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_statement, &tail);
        // A text of more than one statement is refused, as the driver
        // refuses it, rather than running its first statement alone; an
        // empty text prepares to no statement at all.
        const bool more = tail && !QByteArray(tail).trimmed().isEmpty();
        if (result != SQLITE_OK || !m_statement || more) {
            fail(result != SQLITE_OK ? QString()
                     : more          ? QStringLiteral("Unable to execute multiple statements at a time")
                                     : QStringLiteral("No statement to prepare"),
                 QStringLiteral("Unable to execute statement"), result == SQLITE_OK ? SQLITE_MISUSE : result);
            sqlite3_finalize(m_statement);
            m_statement = nullptr;
            return;
        }
        m_columns = sqlite3_column_count(m_statement);
        connection.addHandleUser(this);
    }

    ~SqliteRowReader() override
    {
        connection().removeHandleUser(this);
        sqlite3_finalize(m_statement);
    }

    void keptByConnection() override { m_connection.keptByConnection(); }

    SqliteRowReader(const SqliteRowReader &) = delete;
    SqliteRowReader &operator=(const SqliteRowReader &) = delete;

    bool isPrepared() const override { return m_statement; }

    bool exec(const QVariantList &values) override
    {
        m_error = {};
        m_pending = false;
        m_atEnd = true;
        if (!m_statement) {
            fail(QStringLiteral("The connection is closed"), QStringLiteral("Unable to execute statement"), SQLITE_MISUSE);
            return false;
        }
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
        if (values.size() != sqlite3_bind_parameter_count(m_statement)) {
            fail(QStringLiteral("Parameter count mismatch"), QStringLiteral("Unable to execute statement"), SQLITE_RANGE);
            return false;
        }
        for (int i = 0; i < values.size(); ++i) {
            const int bound = bind(i + 1, values.at(i));
            if (bound != SQLITE_OK) {
                fail(QString(), QStringLiteral("Unable to bind parameters"), bound);
                return false;
            }
        }
        // The first row is fetched at once, as Qt's driver does: a statement
        // the engine cannot run fails here rather than at the first row.
        m_atEnd = false;
        if (!step(QStringLiteral("Unable to execute statement")))
            return false;
        m_pending = !m_atEnd;
        return true;
    }

    int columnCount() const override { return m_columns; }

    QString columnName(int column) const override
    {
        if (!m_statement || column < 0 || column >= m_columns)
            return {};
        // As Qt's driver names a column: without the quotes of its SQL name.
        return QString::fromUtf8(sqlite3_column_name(m_statement, column)).remove(QLatin1Char('"'));
    }

    // As Qt's driver describes a column: its type from the declared one,
    // and the table it comes from, whose declaration tells sizes and yes/no
    // columns.
    QSqlField field(int column) const override
    {
        if (!m_statement || column < 0 || column >= m_columns)
            return QSqlField();
        const QString declared = QString::fromUtf8(sqlite3_column_decltype(m_statement, column)).toLower();
        QMetaType type = QMetaType::fromType<QString>();
        if (declared == QLatin1String("integer") || declared == QLatin1String("int"))
            type = QMetaType::fromType<int>();
        else if (declared == QLatin1String("double") || declared == QLatin1String("float")
                 || declared == QLatin1String("real") || declared.startsWith(QLatin1String("numeric")))
            type = QMetaType::fromType<double>();
        else if (declared == QLatin1String("blob"))
            type = QMetaType::fromType<QByteArray>();
        else if (declared == QLatin1String("boolean") || declared == QLatin1String("bool"))
            type = QMetaType::fromType<bool>();
        else if (declared.isEmpty()) {
            // An expression: the type of the value of the row at hand.
            switch (m_atEnd ? SQLITE_NULL : sqlite3_column_type(m_statement, column)) {
            case SQLITE_INTEGER:
                type = QMetaType::fromType<int>();
                break;
            case SQLITE_FLOAT:
                type = QMetaType::fromType<double>();
                break;
            case SQLITE_BLOB:
                type = QMetaType::fromType<QByteArray>();
                break;
            case SQLITE_TEXT:
                break;
            default:
                type = QMetaType();
                break;
            }
        }
        return QSqlField(columnName(column), type,
                         QString::fromUtf8(sqlite3_column_table_name(m_statement, column)).remove(QLatin1Char('"')));
    }

    bool next() override
    {
        if (m_pending) {
            m_pending = false;
            return true;
        }
        if (m_atEnd || !m_statement)
            return false;
        return step(QStringLiteral("Unable to fetch row")) && !m_atEnd;
    }

    Raw raw(int column) const override
    {
        Raw raw;
        if (!m_statement || m_atEnd || column < 0 || column >= m_columns)
            return raw;
        // The value once, its parts from it: each column call of the
        // engine takes the connection's lock anew.
        sqlite3_value *value = sqlite3_column_value(m_statement, column);
        switch (sqlite3_value_type(value)) {
        case SQLITE_INTEGER:
            raw.kind = Raw::Kind::Integer;
            raw.integer = sqlite3_value_int64(value);
            break;
        case SQLITE_FLOAT:
            raw.kind = Raw::Kind::Real;
            raw.real = sqlite3_value_double(value);
            break;
        case SQLITE_NULL:
            break;
        case SQLITE_BLOB:
            raw.kind = Raw::Kind::Bytes;
            raw.data = sqlite3_value_blob(value);
            raw.size = sqlite3_value_bytes(value);
            break;
        default:
            raw.kind = Raw::Kind::Utf8;
            raw.data = sqlite3_value_text(value);
            raw.size = sqlite3_value_bytes(value);
            break;
        }
        return raw;
    }

    QVariant value(int column) const override
    {
        if (!m_statement || m_atEnd || column < 0 || column >= m_columns)
            return {};
        switch (sqlite3_column_type(m_statement, column)) {
        case SQLITE_INTEGER:
            return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(m_statement, column));
        case SQLITE_NULL:
            return QVariant(QMetaType::fromType<QString>());
        case SQLITE_BLOB: {
            const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
            return QVariant(QByteArray(data, sqlite3_column_bytes(m_statement, column)));
        }
        default: {
            // UTF-8 as the engine keeps it: no conversion inside the engine.
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
            return QVariant(QString::fromUtf8(text, sqlite3_column_bytes(m_statement, column)));
        }
        }
    }

    void finish() override
    {
        m_pending = false;
        m_atEnd = true;
        if (m_statement)
            sqlite3_reset(m_statement);
    }

    QSqlError lastError() const override { return m_error; }

private:
    void releaseHandle() override
    {
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        m_pending = false;
        m_atEnd = true;
    }

    // Binds as Qt's driver does: whole numbers as integers, reals as reals,
    // bytes as a blob, a moment in its ISO form with milliseconds, anything
    // else as its text; a null value, string or bytes as null.
    int bind(int at, const QVariant &value)
    {
        if (value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isNull())
            || (value.typeId() == QMetaType::QByteArray && value.toByteArray().isNull()))
            return sqlite3_bind_null(m_statement, at);
        QString text;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::Bool:
        case QMetaType::UInt:
        case QMetaType::LongLong:
            return sqlite3_bind_int64(m_statement, at, value.toLongLong());
        case QMetaType::Double:
            return sqlite3_bind_double(m_statement, at, value.toDouble());
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return sqlite3_bind_blob(m_statement, at, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        }
        case QMetaType::QDateTime:
            text = value.toDateTime().toString(Qt::ISODateWithMs);
            break;
        case QMetaType::QTime:
            text = value.toTime().toString(QStringLiteral("hh:mm:ss.zzz"));
            break;
        default:
            text = value.toString();
            break;
        }
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text(m_statement, at, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }

    // One step: true on a row or at the end (m_atEnd), false with the error.
    bool step(const QString &what)
    {
        const int result = sqlite3_step(m_statement);
        if (result == SQLITE_ROW)
            return true;
        m_atEnd = true;
        m_pending = false;
        if (result == SQLITE_DONE) {
            // Nothing more to read: the read lock goes at once.
            sqlite3_reset(m_statement);
            return true;
        }
        // The error is the handle's until the statement is reset.
        fail(QString(), what, result);
        sqlite3_reset(m_statement);
        return false;
    }

    void fail(const QString &databaseText, const QString &driverText, int code)
    {
        QString engineText = databaseText;
        if (engineText.isEmpty())
            engineText = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(code));
        m_error = QSqlError(driverText, engineText, QSqlError::StatementError, QString::number(code));
    }

    DbConnectionHold m_connection;
    DbConnection connection() const { return m_connection.get(); }
    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    int m_columns = 0;
    // The row exec fetched, not yet handed out by next().
    bool m_pending = false;
    bool m_atEnd = true;
    QSqlError m_error;
};

// The file database's handle where the engine's own reader reads as the
// driver does: a connection whose driver keeps reals other than as doubles
// reads through the driver, which knows how.
sqlite3 *readableHandle(const DbConnection &connection)
{
    sqlite3 *db = sqliteHandle(connection);
    return db && connection.database().numericalPrecisionPolicy() != QSql::LowPrecisionInt32
            && connection.database().numericalPrecisionPolicy() != QSql::LowPrecisionInt64
        ? db
        : nullptr;
}

} // namespace

std::unique_ptr<RowReader> RowReader::prepareKept(const DbConnection &connection, const QString &sql)
{
    if (sqlite3 *db = readableHandle(connection))
        return std::make_unique<SqliteRowReader>(connection, db, sql);
    return nullptr;
}

std::unique_ptr<RowReader> RowReader::prepare(const DbConnection &connection, const QString &sql, Answer answer)
{
    if (sqlite3 *db = readableHandle(connection))
        return std::make_unique<SqliteRowReader>(connection, db, sql);
    if (connection.engine() == DbEngine::MySql && connection.isOpen()
        && connection.database().numericalPrecisionPolicy() != QSql::LowPrecisionInt32
        && connection.database().numericalPrecisionPolicy() != QSql::LowPrecisionInt64) {
        if (std::unique_ptr<RowReader> reader = mysqlclient::rowReader(connection, sql, answer == Answer::Streamed))
            return reader;
    }
    return std::make_unique<QueryRowReader>(connection, sql);
}
