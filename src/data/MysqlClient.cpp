/*
 * Runs statements on a MySQL session through the client library's C functions, looked up at run
 * time, on the handle Qt's driver already holds. rowReader() hands out a reader whose statement is
 * prepared at once; a null reader sends the caller to the query class instead. exec() checks and
 * binds the values, runs the statement and points the library at one buffer per column; next()
 * fills these buffers, and value(), raw() and wholeNumber() read the current row from them. The
 * library keeps plain addresses into the reader's members, so buffers may move only before a new
 * binding. The reader registers with its connection, which has it close the statement before the
 * session ends.
 */
#include "MysqlClient.h"

#include "Recordset.h"
#include "RowReader.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>

#include <cstring>

#include <dlfcn.h>

namespace mysqlclient {

// The lookup runs on the first call, and its result is kept, a failure too: a library that could
// not be loaded is not tried again.
const Api *loaded()
{
    static const Api *const library = []() -> const Api * {
        void *shared = dlopen(ARCHIVON_MYSQL_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        if (!shared)
            return nullptr;
        // Static, since the pointer returned outlives the lambda.
        static Api functions;
        bool found = true;
// Fills the member of the same name as the library's symbol. One missing symbol turns found false,
// and it stays so.
#define ARCHIVON_MYSQL_LOOKUP(name)                                                                                    \
    functions.name = reinterpret_cast<decltype(functions.name)>(dlsym(shared, #name));                                 \
    found = found && functions.name;
        // These functions are all required: one missing and there is no library for the caller.
        ARCHIVON_MYSQL_FUNCTIONS(ARCHIVON_MYSQL_LOOKUP)
        if (!found)
            return nullptr;
        // found is true on arrival here, so afterwards it tells of this second list alone. A gap
        // in it leaves the library usable and just clears nonBlocking.
        ARCHIVON_MYSQL_NONBLOCKING_FUNCTIONS(ARCHIVON_MYSQL_LOOKUP)
#undef ARCHIVON_MYSQL_LOOKUP
        functions.nonBlocking = found;
        return &functions;
    }();
    return library;
}

// Null for anything but an open MySQL connection with the client library loaded. The handle stays
// the driver's: statements may be made on it, but it must not be closed here.
MYSQL *handle(const DbConnection &connection)
{
    if (connection.isNull() || connection.engine() != DbEngine::MySql || !connection.isOpen() || !loaded())
        return nullptr;
    // The variant holds the pointer itself, so its constData() is the address of a MYSQL pointer;
    // hence the type check by name before the cast and the double indirection after it.
    const QVariant handle = connection.database().driver()->handle();
    // Named as the driver was built: by the client library's type or its
    // structure.
    if (!handle.isValid()
        || (std::strcmp(handle.typeName(), "MYSQL*") != 0 && std::strcmp(handle.typeName(), "st_mysql*") != 0))
        return nullptr;
    return *static_cast<MYSQL *const *>(handle.constData());
}

// Code and text are read from the statement, so call this before the statement is closed or used
// again. Without a statement both are empty and only what remains.
QSqlError statementError(MYSQL_STMT *statement, const QString &what)
{
    const QString code = statement ? QString::number(api().mysql_stmt_errno(statement)) : QString();
    const QString text = statement ? QString::fromUtf8(api().mysql_stmt_error(statement)) : QString();
    return QSqlError(QStringLiteral("QMYSQL: ") + what, text, QSqlError::StatementError, code);
}

// A Qt 6 variant that holds a null QString is itself not null, so the value inside has to be asked
// as well. An empty text that is not null stays a text of length 0.
bool boundAsNull(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    // Judged by validity, not by isNull(): a moment that is set but invalid goes as null too.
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

// Each bind points into numbers, reals, moments or bytes. All of them therefore get their full
// size before the first address is taken, and must not be resized until the statement has been
// executed. A further call replaces everything bound before.
void Values::bind(const QVariantList &values)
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
            // The cast keeps the bits: 18446744073709551615 is stored as -1, and is_unsigned has
            // it read as the large number again.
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
            // Parts that are not set keep the zeros assigned above.
            if (date.isValid()) {
                moment.year = unsigned(date.year());
                moment.month = unsigned(date.month());
                moment.day = unsigned(date.day());
            }
            if (time.isValid()) {
                moment.hour = unsigned(time.hour());
                moment.minute = unsigned(time.minute());
                moment.second = unsigned(time.second());
                // Milliseconds to the microseconds MySQL counts in: 250 becomes 250000.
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
            // The copy in bytes keeps the data alive after the variant is gone. The library's
            // buffer pointer is not const, though a parameter is just read.
            bytes[i] = value.toByteArray();
            bind.buffer_type = MYSQL_TYPE_BLOB;
            bind.buffer = const_cast<char *>(bytes[i].constData());
            bind.buffer_length = static_cast<unsigned long>(bytes[i].size());
            break;
        default:
            // Any other type goes as its text. The length counts UTF-8 bytes, not characters: "é"
            // is 1 character and 2 bytes.
            bytes[i] = value.toString().toUtf8();
            bind.buffer_type = MYSQL_TYPE_STRING;
            bind.buffer = const_cast<char *>(bytes[i].constData());
            bind.buffer_length = static_cast<unsigned long>(bytes[i].size());
            break;
        }
    }
}

// Empty when the count fits. The library reads as many binds as the statement has parameters,
// whatever the size of the array it is given, so too few values would have it read past the end.
QString countMisfit(MYSQL_STMT *statement, qsizetype values)
{
    const qsizetype taken = qsizetype(api().mysql_stmt_param_count(statement));
    return taken == values ? QString() : QStringLiteral("The statement takes %1 values, not %2.").arg(taken).arg(values);
}

// Empty when the values can be bound, else the reason. Values refused by themselves are reported
// before a wrong count.
QString misfit(MYSQL_STMT *statement, const QVariantList &values)
{
    if (const DbError refused = refusedValues(values); refused.isError())
        return refused.text();
    return countMisfit(statement, values.size());
}

namespace {

// How a column is read, and the type Qt's driver gives its values.
enum class Read : quint8 { Number, Text, Bytes, Date, Moment };

// One column of the answer with the place its current value is fetched into. bindColumns() gives
// the library the addresses of these members, so the vector of columns must not be resized between
// binding and the last fetch.
struct Column {
    // As the driver describes the column.
    QSqlField field;
    Read read = Read::Text;
    // The type the field is described with and a null value carries; number() widens the one-byte
    // types.
    QMetaType type;
    // Integers of all widths are fetched into these 64 bits and narrowed by type when read.
    long long number = 0;
    MYSQL_TIME moment{};
    QByteArray buffer;
    // The value's full length in bytes, which after a truncated fetch is more than the buffer
    // holds.
    unsigned long length = 0;
    my_bool empty = false;
    my_bool truncated = false;
};

// The reading of a column of the field's type, as the driver types its
// values; false for a type it reads otherwise (reals, times of day, bits
// and the like go through the query class).
bool readOf(const MYSQL_FIELD &field, Column &column)
{
    const bool unsignedField = (field.flags & UNSIGNED_FLAG) != 0;
    switch (field.type) {
    case MYSQL_TYPE_TINY:
        // Typed a character, read as a number (an empty one keeps the type).
        column.read = Read::Number;
        column.type = unsignedField ? QMetaType::fromType<uchar>() : QMetaType::fromType<char>();
        return true;
    case MYSQL_TYPE_SHORT:
        column.read = Read::Number;
        column.type = unsignedField ? QMetaType::fromType<ushort>() : QMetaType::fromType<short>();
        return true;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        column.read = Read::Number;
        column.type = unsignedField ? QMetaType::fromType<uint>() : QMetaType::fromType<int>();
        return true;
    case MYSQL_TYPE_LONGLONG:
        column.read = Read::Number;
        column.type = unsignedField ? QMetaType::fromType<qulonglong>() : QMetaType::fromType<qlonglong>();
        return true;
    case MYSQL_TYPE_DATE:
        column.read = Read::Date;
        column.type = QMetaType::fromType<QDate>();
        return true;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        column.read = Read::Moment;
        column.type = QMetaType::fromType<QDateTime>();
        return true;
    case MYSQL_TYPE_STRING:
    case MYSQL_TYPE_VAR_STRING:
    case MYSQL_TYPE_VARCHAR:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
        // Text and blob columns share these type codes; the flag tells them apart.
        column.read = (field.flags & BINARY_FLAG) ? Read::Bytes : Read::Text;
        column.type = column.read == Read::Bytes ? QMetaType::fromType<QByteArray>() : QMetaType::fromType<QString>();
        return true;
    default:
        return false;
    }
}

// A streamed answer's text is read into a buffer of its column's size, up
// to this; a longer value is read again whole.
constexpr qsizetype kLongestBuffered = 64 * 1024;

// The statement on the client library's own handle, each value read into a
// buffer of its column: texts are handed over as the UTF-8 the server sent,
// with no string made for a value nobody asks for. Its whole answer is kept
// in the client, as the driver keeps it, or streamed: read as the server
// sends it, so that the client's work on a row overlaps the server's on the
// next.
class MysqlRowReader final : public RowReader, private DbConnection::HandleUser {
public:
    // Registered before the statement is made, so that a closing connection finds the reader. A
    // failed prepare() shows in isPrepared() and lastError().
    MysqlRowReader(const DbConnection &connection, QString sql, bool streamed)
        : m_connection(connection)
        , m_sql(std::move(sql))
        , m_streamed(streamed)
    {
        connection.addHandleUser(this);
        prepare();
    }

    ~MysqlRowReader() override
    {
        connection().removeHandleUser(this);
        close();
    }

    void keptByConnection() override { m_connection.keptByConnection(); }

    // A copy would close the same statement twice, and its binds would point into the other
    // reader.
    MysqlRowReader(const MysqlRowReader &) = delete;
    MysqlRowReader &operator=(const MysqlRowReader &) = delete;

    // Whether every column of the answer is one this reader reads.
    bool readsEveryColumn() const { return m_readsAll; }

    bool isPrepared() const override { return m_prepared; }

    // The order matters: the former answer is let go of, the session checked, the values checked
    // and bound, the statement run, the buffers sized and only then bound. It can be called again
    // and again on one prepared statement.
    bool exec(const QVariantList &values) override
    {
        // Rows of a former streamed answer still waiting on the session would make the library
        // refuse the next command.
        finish();
        if (m_released) {
            m_error = closedError();
            return false;
        }
        // A statement of a session made again since went with it.
        if ((!m_prepared || m_generation != connection().generation()) && !prepare())
            return false;
        if (const QString why = misfit(m_statement, values); !why.isEmpty()) {
            m_error = QSqlError(QStringLiteral("QMYSQL: Unable to bind value"), why, QSqlError::StatementError);
            return false;
        }
        m_values.bind(values);
        if (!values.isEmpty() && api().mysql_stmt_bind_param(m_statement, m_values.binds.data()) != 0)
            return fail(QStringLiteral("Unable to bind value"));
        if (api().mysql_stmt_execute(m_statement) != 0)
            return fail(QStringLiteral("Unable to execute statement"));
        // Set before the answer is stored, so that a failure there frees it through fail() and
        // finish().
        m_open = true;
        if (!m_streamed && api().mysql_stmt_store_result(m_statement) != 0)
            return fail(QStringLiteral("Unable to store statement results"));
        // The longest value of each column of a held answer is known now:
        // its buffer holds it.
        if (MYSQL_RES *meta = m_streamed ? nullptr : api().mysql_stmt_result_metadata(m_statement)) {
            const MYSQL_FIELD *fields = api().mysql_fetch_fields(meta);
            // The maximum is filled in by storing the answer, because prepare() asked for it. A
            // longest value of 12 bytes gives a buffer of 13.
            for (unsigned int i = 0; i < api().mysql_num_fields(meta) && i < m_columns.size(); ++i)
                fit(i, qsizetype(fields[i].max_length));
            // Frees the description of the columns, not the rows held by the statement.
            api().mysql_free_result(meta);
        }
        // After the sizing above, which may have moved the buffers.
        if (!bindColumns())
            return false;
        m_error = QSqlError();
        return true;
    }

    int columnCount() const override { return int(m_columns.size()); }
    QSqlField field(int column) const override { return valid(column) ? m_columns[std::size_t(column)].field : QSqlField(); }
    QString columnName(int column) const override { return field(column).name(); }

    // False at the end of the rows as well as on failure. exec() cleared the error, so lastError()
    // tells the two apart.
    bool next() override
    {
        if (m_released || !m_open)
            return false;
        const int fetched = api().mysql_stmt_fetch(m_statement);
        if (fetched == MYSQL_NO_DATA)
            return false;
        // The row was fetched, but some value did not fit its buffer; it becomes usable once that
        // value has been read again.
        if (fetched == MYSQL_DATA_TRUNCATED && !readTruncated())
            return false;
        if (fetched != 0 && fetched != MYSQL_DATA_TRUNCATED)
            return fail(QStringLiteral("Unable to fetch data"));
        return true;
    }

    QVariant value(int column) const override
    {
        if (m_released || !valid(column))
            return {};
        const Column &c = m_columns[std::size_t(column)];
        // A null keeps the column's type, so the caller still sees what kind of column it came
        // from.
        if (c.empty)
            return QVariant(c.type);
        switch (c.read) {
        case Read::Number:
            return number(c);
        case Read::Text:
            // Taken by length, not up to a terminator, so a NUL inside the text is kept. The value
            // is a copy, since the next row overwrites the buffer.
            return QString::fromUtf8(c.buffer.constData(), qsizetype(c.length));
        case Read::Bytes:
            return QByteArray(c.buffer.constData(), qsizetype(c.length));
        case Read::Date:
            return QDate(int(c.moment.year), int(c.moment.month), int(c.moment.day));
        case Read::Moment:
            // Microseconds are cut to milliseconds, not rounded: 123999 gives 123.
            return QDateTime(QDate(int(c.moment.year), int(c.moment.month), int(c.moment.day)),
                             QTime(int(c.moment.hour), int(c.moment.minute), int(c.moment.second),
                                   int(c.moment.second_part / 1000)));
        }
        return {};
    }

    // Gives the current value without a copy where it can. Text and bytes point into the column's
    // buffer and hold until the next row is fetched or the statement runs again; a variant points
    // to m_held, which the next call that needs it overwrites.
    Raw raw(int column) const override
    {
        Raw raw;
        if (m_released || !valid(column))
            return raw;
        const Column &c = m_columns[std::size_t(column)];
        if (!c.empty && c.read == Read::Text) {
            raw.kind = Raw::Kind::Utf8;
            raw.data = c.buffer.constData();
            raw.size = qsizetype(c.length);
        } else if (!c.empty && c.read == Read::Bytes) {
            raw.kind = Raw::Kind::Bytes;
            raw.data = c.buffer.constData();
            raw.size = qsizetype(c.length);
        } else if (!c.empty && c.type.id() == QMetaType::LongLong) {
            raw.kind = Raw::Kind::Integer;
            raw.integer = c.number;
        } else if (c.empty && c.read == Read::Text) {
            raw.kind = Raw::Kind::Null;
        } else {
            // Kept with its type, as the driver gives it.
            m_held = value(column);
            raw.kind = Raw::Kind::Other;
            raw.variant = &m_held;
        }
        return raw;
    }

    // False, with number left as it was, for a null, a column that is no integer, and an unsigned
    // 64-bit one, whose values may exceed what a qint64 holds.
    bool wholeNumber(int column, qint64 &number) const override
    {
        if (m_released || !valid(column))
            return false;
        const Column &c = m_columns[std::size_t(column)];
        if (c.empty || c.read != Read::Number)
            return false;
        // As number() types it, then widened.
        switch (c.type.id()) {
        case QMetaType::UChar:
        case QMetaType::UInt:
            number = uint(c.number);
            return true;
        case QMetaType::Short:
            number = short(c.number);
            return true;
        case QMetaType::UShort:
            number = ushort(c.number);
            return true;
        case QMetaType::LongLong:
            number = c.number;
            return true;
        case QMetaType::ULongLong:
            return false;
        default:
            number = int(c.number);
            return true;
        }
    }

    // Ends the answer but keeps the statement prepared, so exec() may follow. Calling it twice
    // does no harm.
    void finish() override
    {
        // Of a streamed answer, the rows not read are let go of too.
        if (m_open && m_statement)
            api().mysql_stmt_free_result(m_statement);
        m_open = false;
    }

    QSqlError lastError() const override { return m_released ? closedError() : m_error; }

private:
    static QSqlError closedError()
    {
        return QSqlError(QStringLiteral("Unable to execute statement"), QStringLiteral("The connection is closed"),
                         QSqlError::ConnectionError);
    }

    bool valid(int column) const { return column >= 0 && std::size_t(column) < m_columns.size(); }

    // Narrows the fetched 64 bits to the column's type. One-byte integers come out as int or uint:
    // a signed -5 is the int -5, though its field is typed a character.
    static QVariant number(const Column &c)
    {
        switch (c.type.id()) {
        case QMetaType::UChar:
        case QMetaType::UInt:
            return QVariant(uint(c.number));
        case QMetaType::Short:
            return QVariant::fromValue(short(c.number));
        case QMetaType::UShort:
            return QVariant::fromValue(ushort(c.number));
        case QMetaType::LongLong:
            return QVariant(qlonglong(c.number));
        case QMetaType::ULongLong:
            return QVariant(qulonglong(c.number));
        default:
            return QVariant(int(c.number));
        }
    }

    // Before the connection closes: the statement may not outlive it.
    void releaseHandle() override
    {
        // Needs the session still open. Once m_released is set it is never cleared: exec() then
        // refuses and lastError() reports the closed connection.
        close();
        m_released = true;
        m_prepared = false;
    }

    // Frees the answer first, then the statement. Setting the pointer to null makes a second call,
    // as from the destructor after releaseHandle(), harmless.
    void close()
    {
        finish();
        if (m_statement)
            api().mysql_stmt_close(m_statement);
        m_statement = nullptr;
    }

    // Takes the error before finish() calls the library on the statement again. Returns false, so
    // callers can return it directly.
    bool fail(const QString &what)
    {
        m_error = statementError(m_statement, what);
        finish();
        return false;
    }

    // Makes the statement anew, from the constructor or from exec() when the session has changed,
    // and describes its columns. The old statement is closed first, and m_prepared turns true only
    // when all steps have succeeded.
    bool prepare()
    {
        close();
        m_prepared = false;
        const DbConnection on = connection();
        // Remembers which session the statement belongs to; exec() compares it and prepares again
        // when it differs.
        m_generation = on.generation();
        MYSQL *mysql = handle(on);
        if (!mysql) {
            m_error = closedError();
            return false;
        }
        m_statement = api().mysql_stmt_init(mysql);
        if (!m_statement) {
            m_error = QSqlError(QStringLiteral("QMYSQL: Unable to prepare statement"), QString::fromUtf8(api().mysql_error(mysql)),
                                QSqlError::StatementError, QString::number(api().mysql_errno(mysql)));
            return false;
        }
        // Asks the library to work out each column's longest value while storing an answer. A
        // streamed answer is never stored, so there is nothing to measure.
        const my_bool longest = !m_streamed;
        api().mysql_stmt_attr_set(m_statement, STMT_ATTR_UPDATE_MAX_LENGTH, &longest);
        // The server reads a backslash in the text as an escape, as for
        // every statement.
        const QByteArray text = QString(m_sql).replace(QLatin1Char('\\'), QLatin1String("\\\\")).toUtf8();
        if (api().mysql_stmt_prepare(m_statement, text.constData(), text.size()) != 0)
            return fail(QStringLiteral("Unable to prepare statement"));
        m_columns.clear();
        m_readsAll = true;
        if (MYSQL_RES *meta = api().mysql_stmt_result_metadata(m_statement)) {
            const MYSQL_FIELD *fields = api().mysql_fetch_fields(meta);
            m_columns.resize(api().mysql_num_fields(meta));
            for (std::size_t i = 0; i < m_columns.size(); ++i) {
                const MYSQL_FIELD &field = fields[i];
                Column &column = m_columns[i];
                // readOf() stands first so that it runs for the remaining columns even after one
                // was refused.
                m_readsAll = readOf(field, column) && m_readsAll;
                column.field = QSqlField(QString::fromUtf8(field.name), column.type, QString::fromUtf8(field.table));
                column.field.setRequired((field.flags & NOT_NULL_FLAG) != 0);
                column.field.setLength(int(field.length));
                column.field.setPrecision(int(field.decimals));
                column.field.setSqlType(int(field.type));
                column.field.setAutoValue((field.flags & AUTO_INCREMENT_FLAG) != 0);
                // With no longest value known in advance, the declared length sets the buffer: 200
                // gives 201 bytes, 1000000 is cut to 65536 and gives 65537. Longer values go
                // through readTruncated().
                if (m_streamed)
                    fit(i, qMin(qsizetype(field.length), kLongestBuffered));
            }
            api().mysql_free_result(meta);
        } else {
            // A statement without rows is no read.
            m_readsAll = false;
        }
        m_prepared = true;
        m_error = QSqlError();
        return true;
    }

    // Grows a text or byte buffer to the longest value and one byte more; it never shrinks, so a
    // statement run again reuses it. Growing may move the buffer, so bindColumns() must follow.
    void fit(std::size_t column, qsizetype longest)
    {
        Column &c = m_columns[column];
        if ((c.read == Read::Text || c.read == Read::Bytes) && c.buffer.size() < longest + 1)
            c.buffer.resize(longest + 1);
    }

    // Hands the library the address of each column's buffer, null flag, length and truncation
    // flag. Needed after each execution, since the buffers may have moved.
    bool bindColumns()
    {
        m_binds.assign(m_columns.size(), MYSQL_BIND{});
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            MYSQL_BIND &bind = m_binds[i];
            bind.is_null = &c.empty;
            bind.length = &c.length;
            bind.error = &c.truncated;
            switch (c.read) {
            case Read::Number:
                bind.buffer_type = MYSQL_TYPE_LONGLONG;
                // Must agree with the type number() narrows to, so that large unsigned values are
                // not taken for overflow.
                bind.is_unsigned = c.type.id() == QMetaType::UChar || c.type.id() == QMetaType::UInt
                    || c.type.id() == QMetaType::UShort || c.type.id() == QMetaType::ULongLong;
                bind.buffer = &c.number;
                break;
            case Read::Date:
            case Read::Moment:
                // Dates are fetched as moments too; value() then reads just the date parts.
                bind.buffer_type = MYSQL_TYPE_DATETIME;
                bind.buffer = &c.moment;
                break;
            case Read::Text:
            case Read::Bytes:
                // Gives the library a real address to write to even when no size was set.
                if (c.buffer.isEmpty())
                    c.buffer.resize(1);
                bind.buffer_type = c.read == Read::Text ? MYSQL_TYPE_STRING : MYSQL_TYPE_BLOB;
                bind.buffer = c.buffer.data();
                bind.buffer_length = static_cast<unsigned long>(c.buffer.size());
                break;
            }
        }
        if (!m_binds.empty() && api().mysql_stmt_bind_result(m_statement, m_binds.data()) != 0)
            return fail(QStringLiteral("Unable to bind outvalues"));
        return true;
    }

    // A value longer than its buffer, which the longest of its column
    // should rule out: read again whole.
    bool readTruncated()
    {
        bool grown = false;
        for (std::size_t i = 0; i < m_columns.size(); ++i) {
            Column &c = m_columns[i];
            if (!c.truncated || (c.read != Read::Text && c.read != Read::Bytes))
                continue;
            // The length is the whole value's, so 70000 bytes get a buffer of 70001. Resizing may
            // move the buffer, hence the new address and size in the bind.
            c.buffer.resize(qsizetype(c.length) + 1);
            MYSQL_BIND &bind = m_binds[i];
            bind.buffer = c.buffer.data();
            bind.buffer_length = static_cast<unsigned long>(c.buffer.size());
            // Offset 0 reads the value from its start, not just the part that was cut off.
            if (api().mysql_stmt_fetch_column(m_statement, &bind, unsigned(i), 0) != 0)
                return fail(QStringLiteral("Unable to fetch data"));
            grown = true;
        }
        // The library works on its own copy of the binds. Without binding again, the next row
        // would be written to the buffer's old address.
        return !grown || api().mysql_stmt_bind_result(m_statement, m_binds.data()) == 0
            || fail(QStringLiteral("Unable to bind outvalues"));
    }

    DbConnectionHold m_connection;
    DbConnection connection() const { return m_connection.get(); }
    QString m_sql;
    MYSQL_STMT *m_statement = nullptr;
    quint64 m_generation = 0;
    bool m_prepared = false;
    bool m_readsAll = false;
    bool m_streamed = false;
    bool m_open = false;
    bool m_released = false;
    Values m_values;
    std::vector<Column> m_columns;
    // Kept after binding because readTruncated() changes single entries and binds the whole array
    // again.
    std::vector<MYSQL_BIND> m_binds;
    QSqlError m_error;
    // Mutable because raw() is const and must leave its variant somewhere that outlives the call.
    mutable QVariant m_held;
};

} // namespace

// Null means the query class has to run the statement: there is no usable handle, a column is of a
// type not read here, or the statement gives no rows. A reader that is not prepared is still
// returned, with the reason in lastError(), so the caller must check isPrepared().
std::unique_ptr<RowReader> rowReader(const DbConnection &connection, const QString &sql, bool streamed)
{
    if (!handle(connection))
        return nullptr;
    auto reader = std::make_unique<MysqlRowReader>(connection, sql, streamed);
    // A statement the server refused says why as the query class would; one
    // with a column read otherwise goes to the query class.
    if (reader->isPrepared() && !reader->readsEveryColumn())
        return nullptr;
    return reader;
}

} // namespace mysqlclient
