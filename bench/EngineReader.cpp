/*
 * Runs reads, writes and table copies straight on the C interfaces of SQLite and the MySQL server,
 * using the handle inside an open Qt connection, so that no Qt query object takes part. handleOf
 * gets that handle, and the work then takes its engine's path: prepared statements with bound
 * values on SQLite, one text with the values written in as literals on the server. A row count of
 * -1 or a false result means failure, with the reason in *why. The Qt connection keeps owning the
 * handle, so it must stay open as long as a Writer made from it is in use.
 */
#include "EngineReader.h"

#include <QFile>
#include <QSqlDriver>

#include <sqlite3.h>

// The server's client library is there as a shared library only; these are
// the few calls of its stable C interface the reader makes.
extern "C" {
// Only pointers to these two types are passed about, so they can stay incomplete. No header checks
// the declarations below against the library: a wrong parameter or return type would still link
// and then misbehave at run time.
struct st_mysql;
struct st_mysql_res;
int mysql_real_query(st_mysql *mysql, const char *query, unsigned long length);
st_mysql_res *mysql_use_result(st_mysql *mysql);
unsigned int mysql_num_fields(st_mysql_res *result);
char **mysql_fetch_row(st_mysql_res *result);
unsigned long *mysql_fetch_lengths(st_mysql_res *result);
void mysql_free_result(st_mysql_res *result);
const char *mysql_error(st_mysql *mysql);
unsigned long mysql_real_escape_string(st_mysql *mysql, char *to, const char *from, unsigned long length);
}

namespace enginereader {

namespace {

// The driver's handle, known by the name of its type (the server's under
// either of the names its library gives it).
template <typename Handle>
Handle *handleOf(const QSqlDatabase &database, std::initializer_list<const char *> typeNames)
{
    const QVariant handle = database.driver()->handle();
    if (!handle.isValid())
        return nullptr;
    for (const char *typeName : typeNames) {
        // The cast below is unchecked, so the type's name is the only guard against reading one
        // engine's handle as another's. The variant stores the pointer itself, and constData()
        // gives the address of that stored pointer, hence the extra level of indirection.
        if (qstrcmp(handle.typeName(), typeName) == 0)
            return *static_cast<Handle *const *>(handle.constData());
    }
    return nullptr;
}

// Binds the values to the statement's "?" in order; kept holds the texts
// while the statement runs.
void bind(sqlite3_stmt *statement, const QVariantList &values, QList<QByteArray> &kept)
{
    // SQLite counts its parameters from 1 and the list from 0, hence i + 1 throughout.
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        // Tested before the types, because a null variant can still carry a type: a null Int would
        // otherwise be bound as 0.
        if (value.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                   || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            // SQLITE_STATIC tells SQLite not to copy the text, so the bytes must stay where they
            // are until the statement has run. When the list grows it moves its QByteArray objects
            // but not the character data they point to, so pointers bound earlier stay good.
            kept << value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, kept.last().constData(), int(kept.last().size()), SQLITE_STATIC);
        }
    }
}

// Steps through the whole result and returns its number of rows. Every value is fetched by its
// storage type whatever made says; Values::AsText adds the cost of building a QString from it,
// which is then dropped.
qint64 readSqlite(sqlite3 *db, const QString &sql, const QVariantList &values, QString *why, Values made)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    // Declared outside the loop because the bound texts are read during every sqlite3_step, not
    // just the first.
    QList<QByteArray> kept;
    bind(statement, values, kept);
    qint64 rows = 0;
    const int columns = sqlite3_column_count(statement);
    int step = SQLITE_ROW;
    // The last code stays in step after the loop, which is how the end of the rows is told from an
    // error in the middle of them.
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // Each value as its type gives it, as a reader of the rows would.
        for (int c = 0; c < columns; ++c) {
            QString text;
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER: {
                const qint64 number = sqlite3_column_int64(statement, c);
                if (made == Values::AsText)
                    text = QString::number(number);
                break;
            }
            case SQLITE_FLOAT: {
                const double number = sqlite3_column_double(statement, c);
                if (made == Values::AsText)
                    text = QString::number(number);
                break;
            }
            case SQLITE_NULL:
                break;
            default: {
                // Text is asked for before its size: the first call may convert the value to
                // UTF-8, and the second then gives the length in bytes of that form. Blobs take
                // this branch too.
                const auto *utf8 = reinterpret_cast<const char *>(sqlite3_column_text(statement, c));
                const int size = sqlite3_column_bytes(statement, c);
                if (made == Values::AsText)
                    text = QString::fromUtf8(utf8, size);
                break;
            }
            }
        }
        ++rows;
    }
    // The message is taken before the statement is finalized, since it belongs to the connection
    // and later calls on it may replace it. Rows already counted are given up for -1.
    if (step != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        rows = -1;
    }
    sqlite3_finalize(statement);
    return rows;
}

// The statement as the text protocol takes it: each "?" replaced by its
// value as a literal.
QByteArray serverText(st_mysql *mysql, const QString &sql, const QVariantList &values)
{
    // For example, "a = ? and b = ?" with the number 5 and the text x becomes "a = 5 and b = 'x'".
    // The scan knows nothing of SQL quoting, so a question mark inside a literal of sql would take
    // a value as well.
    QByteArray text;
    const QByteArray source = sql.toUtf8();
    qsizetype next = 0;
    for (const char c : source) {
        // Once the values are used up, further question marks are copied as they stand.
        if (c != '?' || next >= values.size()) {
            text += c;
            continue;
        }
        const QVariant &value = values.at(next++);
        if (value.isNull()) {
            text += "NULL";
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                   || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong
                   || value.typeId() == QMetaType::Double) {
            text += value.toString().toUtf8();
        } else {
            const QByteArray raw = value.toString().toUtf8();
            // Escaping can turn each byte into two and adds a closing zero byte, so 3 bytes need
            // room for 7. The call returns the length without that zero, and the resize cuts the
            // buffer to it.
            QByteArray escaped(2 * raw.size() + 1, '\0');
            escaped.resize(qsizetype(mysql_real_escape_string(mysql, escaped.data(), raw.constData(), raw.size())));
            text += '\'' + escaped + '\'';
        }
    }
    return text;
}

qint64 readServer(st_mysql *mysql, const QString &sql, const QVariantList &values, QString *why, Values made)
{
    const QByteArray text = serverText(mysql, sql, values);
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        *why = QString::fromUtf8(mysql_error(mysql));
        return -1;
    }
    // The rows are streamed from the server as they are fetched, not first stored on the client.
    // The loop below must therefore run to the end before the connection can take another
    // statement.
    st_mysql_res *result = mysql_use_result(mysql);
    if (!result) {
        *why = QString::fromUtf8(mysql_error(mysql));
        return -1;
    }
    qint64 rows = 0;
    const unsigned int columns = mysql_num_fields(result);
    while (char **row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        // Being volatile, the sum keeps the compiler from dropping the reads of the lengths when
        // no text is made. A null pointer in row stands for SQL NULL and adds 0.
        volatile unsigned long sum = 0;
        for (unsigned int c = 0; c < columns; ++c) {
            sum = sum + (row[c] ? lengths[c] : 0);
            // The text protocol hands every value over as text already.
            if (made == Values::AsText && row[c])
                (void)QString::fromUtf8(row[c], qsizetype(lengths[c]));
        }
        ++rows;
    }
    mysql_free_result(result);
    return rows;
}

} // namespace

qint64 readAll(const DbConnection &connection, const QString &sql, const QVariantList &values, QString *why,
               Values made)
{
    // Where the driver gives no handle of the expected type, control falls out of the branch to
    // the message at the end, which names the type it did give.
    if (connection.engine() == DbEngine::Sqlite) {
        if (sqlite3 *db = handleOf<sqlite3>(connection.database(), {"sqlite3*"}))
            return readSqlite(db, sql, values, why, made);
    } else if (connection.engine() == DbEngine::MySql) {
        if (st_mysql *mysql = handleOf<st_mysql>(connection.database(), {"MYSQL*", "st_mysql*"}))
            return readServer(mysql, sql, values, why, made);
    }
    *why = QStringLiteral("The connection gives no handle of its engine (%1).")
               .arg(QLatin1String(connection.database().driver()->handle().typeName()));
    return -1;
}

// At most one of db and mysql is set, and run() picks its path by that. statement is used on
// SQLite alone; the server path keeps sql and builds its text anew for each run. why holds a
// failure of the constructor until run() can report it.
struct Writer::Impl {
    sqlite3 *db = nullptr;
    sqlite3_stmt *statement = nullptr;
    st_mysql *mysql = nullptr;
    QString sql;
    QString why;
};

Writer::Writer(const DbConnection &connection, const QString &sql) : m_impl(std::make_unique<Impl>())
{
    m_impl->sql = sql;
    if (connection.engine() == DbEngine::Sqlite) {
        m_impl->db = handleOf<sqlite3>(connection.database(), {"sqlite3*"});
        const QByteArray text = sql.toUtf8();
        // The persistent flag hints to SQLite that the statement will be kept and run many times.
        // If preparing fails, statement stays null, which is what run() tests.
        if (m_impl->db
            && sqlite3_prepare_v3(m_impl->db, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT,
                                  &m_impl->statement, nullptr)
                != SQLITE_OK)
            m_impl->why = QString::fromUtf8(sqlite3_errmsg(m_impl->db));
    } else if (connection.engine() == DbEngine::MySql) {
        m_impl->mysql = handleOf<st_mysql>(connection.database(), {"MYSQL*", "st_mysql*"});
    }
    if (!m_impl->db && !m_impl->mysql)
        m_impl->why = QStringLiteral("The connection gives no handle of its engine.");
}

Writer::~Writer()
{
    // Finalizing a null statement does nothing, so this also serves the server path and a failed
    // prepare. On SQLite the Writer must go before its connection closes, as the statement belongs
    // to that connection.
    sqlite3_finalize(m_impl->statement);
}

// Runs the statement once with these values. It opens no unit of its own: within one that is
// already open the write belongs to that unit, otherwise the engine commits it at once.
bool Writer::run(const QVariantList &values, QString *why)
{
    if (m_impl->mysql) {
        const QByteArray text = serverText(m_impl->mysql, m_impl->sql, values);
        if (mysql_real_query(m_impl->mysql, text.constData(), static_cast<unsigned long>(text.size())) == 0)
            return true;
        *why = QString::fromUtf8(mysql_error(m_impl->mysql));
        return false;
    }
    if (!m_impl->statement) {
        *why = m_impl->why;
        return false;
    }
    QList<QByteArray> kept;
    // SQLite refuses to bind to a statement that is still in the middle of a run, so it is reset
    // first.
    sqlite3_reset(m_impl->statement);
    bind(m_impl->statement, values, kept);
    const int step = sqlite3_step(m_impl->statement);
    // The reset ends the run even when a row was returned, so the statement holds no lock between
    // calls. Clearing the bindings then drops the pointers into kept, whose texts are freed on
    // return.
    sqlite3_reset(m_impl->statement);
    sqlite3_clear_bindings(m_impl->statement);
    // A returned row counts as success too, as with an insert that has a returning clause.
    if (step == SQLITE_DONE || step == SQLITE_ROW)
        return true;
    *why = QString::fromUtf8(sqlite3_errmsg(m_impl->db));
    return false;
}

CommittedWriter::CommittedWriter(const DbConnection &connection, const QString &sql)
    // The file database's unit that will write takes the write lock at
    // once, as the program's does.
    : m_begin(connection, connection.engine() == DbEngine::Sqlite ? QStringLiteral("BEGIN IMMEDIATE")
                                                                   : QStringLiteral("BEGIN"))
    , m_write(connection, sql)
    , m_commit(connection, QStringLiteral("COMMIT"))
{
}

// Meant for use outside an open unit; inside one, the write would wait for that unit's commit.
bool CommittedWriter::run(const QVariantList &values, QString *why)
{
    // The connection is in autocommit, as both engines open one: the
    // statement commits itself.
    return m_write.run(values, why);
}

// Writes all rows between one BEGIN and one COMMIT, so they share a single commit. An empty list
// still runs both.
bool CommittedWriter::runInOneUnit(const QList<QVariantList> &rows, QString *why)
{
    if (!m_begin.run({}, why))
        return false;
    for (const QVariantList &values : rows) {
        // The first failure stops the loop. The unit then ends with COMMIT and not with a
        // rollback, so rows written before the failure can stay in the table. The commit gets a
        // string of its own so that *why keeps the message of the failed write.
        if (!m_write.run(values, why)) {
            QString ignored;
            (void)m_commit.run({}, &ignored); // the write failed: the unit ends either way
            return false;
        }
    }
    return m_commit.run({}, why);
}

namespace {

// A value as the server's loader reads a field: \N for none, the escape
// character before itself, a tab and a line end.
void appendField(QByteArray &line, sqlite3_stmt *statement, int column)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_NULL:
        // A text that itself reads \N cannot be mistaken for this, since its backslash is doubled
        // below.
        line += "\\N";
        return;
    case SQLITE_INTEGER:
        line += QByteArray::number(sqlite3_column_int64(statement, column));
        return;
    case SQLITE_FLOAT:
        // Seventeen significant digits are enough to give back exactly the same double; 0.1 is
        // written as 0.10000000000000001.
        line += QByteArray::number(sqlite3_column_double(statement, column), 'g', 17);
        return;
    default:
        break;
    }
    const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, column));
    const int size = sqlite3_column_bytes(statement, column);
    // Goes by size and not up to a zero byte, since the value may contain one. Looking at single
    // bytes is sound in UTF-8: every byte of a multi-byte character is 0x80 or above, so none can
    // match a case here.
    for (int i = 0; i < size; ++i) {
        switch (text[i]) {
        case '\\':
            line += "\\\\";
            break;
        case '\t':
            line += "\\t";
            break;
        case '\n':
            line += "\\n";
            break;
        case '\r':
            line += "\\r";
            break;
        case '\0':
            line += "\\0";
            break;
        default:
            line += text[i];
        }
    }
}

} // namespace

// Copies a table from SQLite to the server in two steps: the rows go to a tab separated file in
// folder, then the server loads that file. Table and column names enter the SQL unquoted, so they
// must be valid as they stand.
qint64 sendTable(const DbConnection &source, const QString &table, const QStringList &columns,
                 const DbConnection &target, const QString &folder, QString *why)
{
    sqlite3 *db = handleOf<sqlite3>(source.database(), {"sqlite3*"});
    st_mysql *mysql = handleOf<st_mysql>(target.database(), {"MYSQL*", "st_mysql*"});
    if (!db || !mysql) {
        *why = QStringLiteral("The source must be a file database and the target a server database.");
        return -1;
    }
    // The folder must exist already, as opening the file does not create it. The name depends on
    // the table alone, so two sends of the same table at once need different folders.
    const QString path = folder + QStringLiteral("/") + table + QStringLiteral(".tsv");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = file.errorString();
        return -1;
    }
    sqlite3_stmt *statement = nullptr;
    const QByteArray select =
        QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table).toUtf8();
    if (sqlite3_prepare_v2(db, select.constData(), int(select.size()), &statement, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    qint64 rows = 0;
    QByteArray line;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        line.clear();
        // The fields follow the order of columns, which the load statement lists again below; the
        // two must agree, as the file has no header.
        for (int c = 0; c < int(columns.size()); ++c) {
            if (c > 0)
                line += '\t';
            appendField(line, statement, c);
        }
        line += '\n';
        file.write(line);
        ++rows;
    }
    if (step != SQLITE_DONE)
        *why = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(statement);
    // Closing writes out what QFile still buffers. It has to come before the load, which opens the
    // file by its path and would otherwise miss the last rows.
    file.close();
    if (step != SQLITE_DONE)
        return -1;
    // The path stands inside a quoted literal, so a quote or backslash in it must be escaped.
    QByteArray escapedPath(2 * path.toUtf8().size() + 1, '\0');
    escapedPath.resize(qsizetype(
        mysql_real_escape_string(mysql, escapedPath.data(), path.toUtf8().constData(), path.toUtf8().size())));
    // These clauses mirror appendField and the separators written above, so a change to one needs
    // the same change in the other. C++ halves the backslashes first: the server sees '\t', '\\'
    // and '\n', and reads the middle one as a single backslash. With LOCAL the client reads the
    // file and sends it, which both sides must permit.
    const QByteArray load = "LOAD DATA LOCAL INFILE '" + escapedPath + "' INTO TABLE " + table.toUtf8()
        + " CHARACTER SET utf8mb4 FIELDS TERMINATED BY '\\t' ESCAPED BY '\\\\' LINES TERMINATED BY '\\n' ("
        + columns.join(QLatin1Char(',')).toUtf8() + ")";
    const bool loaded = mysql_real_query(mysql, load.constData(), static_cast<unsigned long>(load.size())) == 0;
    if (!loaded)
        *why = QString::fromUtf8(mysql_error(mysql));
    QFile::remove(path);
    // The count is of the rows written to the file; the server is not asked how many it stored.
    return loaded ? rows : -1;
}

// Copies a table from the server to SQLite row by row, with no file between. No unit is opened
// here, so unless the caller has one open on target, each insert commits by itself.
qint64 copyTable(const DbConnection &source, const QString &table, const QStringList &columns,
                 const DbConnection &target, QString *why)
{
    st_mysql *mysql = handleOf<st_mysql>(source.database(), {"MYSQL*", "st_mysql*"});
    sqlite3 *db = handleOf<sqlite3>(target.database(), {"sqlite3*"});
    if (!mysql || !db) {
        *why = QStringLiteral("The source must be a server database and the target a file database.");
        return -1;
    }
    QStringList marks;
    // Gives one mark for each column: three columns make "?,?,?".
    marks.fill(QStringLiteral("?"), columns.size());
    const QByteArray insert = QStringLiteral("insert into %1 (%2) values (%3)")
                                  .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')))
                                  .toUtf8();
    // The insert is prepared before the query is sent, so that a failure here leaves no unread
    // result on the server's connection.
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, insert.constData(), int(insert.size()), &statement, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    const QByteArray select = QStringLiteral("select %1 from %2").arg(columns.join(QLatin1Char(',')), table).toUtf8();
    st_mysql_res *result = nullptr;
    if (mysql_real_query(mysql, select.constData(), static_cast<unsigned long>(select.size())) != 0
        || !(result = mysql_use_result(mysql))) {
        *why = QString::fromUtf8(mysql_error(mysql));
        sqlite3_finalize(statement);
        return -1;
    }
    qint64 rows = 0;
    const unsigned int count = mysql_num_fields(result);
    while (char **row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        // Text into the columns, whose affinity makes numbers of numbers.
        for (unsigned int c = 0; c < count; ++c) {
            // The row's memory stays valid until the next fetch, and the insert has run by then,
            // so SQLite need not copy the text. Every column is bound anew for each row, which is
            // why the old bindings are not cleared.
            if (row[c])
                sqlite3_bind_text(statement, int(c) + 1, row[c], int(lengths[c]), SQLITE_STATIC);
            else
                sqlite3_bind_null(statement, int(c) + 1);
        }
        const int step = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (step != SQLITE_DONE) {
            *why = QString::fromUtf8(sqlite3_errmsg(db));
            rows = -1;
            // The rest of the result is read off, as the server sends it.
            while (mysql_fetch_row(result)) {
            }
            // Leaves before the count below, which would turn the -1 into 0.
            break;
        }
        ++rows;
    }
    mysql_free_result(result);
    sqlite3_finalize(statement);
    return rows;
}

} // namespace enginereader
