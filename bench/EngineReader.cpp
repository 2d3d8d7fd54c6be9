#include "EngineReader.h"

#include <QSqlDriver>

#include <sqlite3.h>

// The server's client library is there as a shared library only; these are
// the few calls of its stable C interface the reader makes.
extern "C" {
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
Handle *handleOf(const DbConnection &connection, std::initializer_list<const char *> typeNames)
{
    const QVariant handle = connection.database().driver()->handle();
    if (!handle.isValid())
        return nullptr;
    for (const char *typeName : typeNames) {
        if (qstrcmp(handle.typeName(), typeName) == 0)
            return *static_cast<Handle *const *>(handle.constData());
    }
    return nullptr;
}

qint64 readSqlite(sqlite3 *db, const QString &sql, const QVariantList &values, QString *why)
{
    sqlite3_stmt *statement = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &statement, nullptr) != SQLITE_OK) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        return -1;
    }
    QList<QByteArray> kept;
    for (int i = 0; i < values.size(); ++i) {
        const QVariant &value = values.at(i);
        if (value.isNull()) {
            sqlite3_bind_null(statement, i + 1);
        } else if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong
                   || value.typeId() == QMetaType::UInt || value.typeId() == QMetaType::ULongLong) {
            sqlite3_bind_int64(statement, i + 1, value.toLongLong());
        } else if (value.typeId() == QMetaType::Double) {
            sqlite3_bind_double(statement, i + 1, value.toDouble());
        } else {
            kept << value.toString().toUtf8();
            sqlite3_bind_text(statement, i + 1, kept.last().constData(), int(kept.last().size()), SQLITE_STATIC);
        }
    }
    qint64 rows = 0;
    const int columns = sqlite3_column_count(statement);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
        // Each value as its type gives it, as a reader of the rows would.
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(statement, c)) {
            case SQLITE_INTEGER:
                (void)sqlite3_column_int64(statement, c);
                break;
            case SQLITE_FLOAT:
                (void)sqlite3_column_double(statement, c);
                break;
            case SQLITE_NULL:
                break;
            default:
                (void)sqlite3_column_text(statement, c);
                (void)sqlite3_column_bytes(statement, c);
                break;
            }
        }
        ++rows;
    }
    if (step != SQLITE_DONE) {
        *why = QString::fromUtf8(sqlite3_errmsg(db));
        rows = -1;
    }
    sqlite3_finalize(statement);
    return rows;
}

qint64 readServer(st_mysql *mysql, const QString &sql, const QVariantList &values, QString *why)
{
    // The text protocol takes the values as literals.
    QByteArray text;
    const QByteArray source = sql.toUtf8();
    qsizetype next = 0;
    for (const char c : source) {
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
            QByteArray escaped(2 * raw.size() + 1, '\0');
            escaped.resize(qsizetype(mysql_real_escape_string(mysql, escaped.data(), raw.constData(), raw.size())));
            text += '\'' + escaped + '\'';
        }
    }
    if (mysql_real_query(mysql, text.constData(), static_cast<unsigned long>(text.size())) != 0) {
        *why = QString::fromUtf8(mysql_error(mysql));
        return -1;
    }
    st_mysql_res *result = mysql_use_result(mysql);
    if (!result) {
        *why = QString::fromUtf8(mysql_error(mysql));
        return -1;
    }
    qint64 rows = 0;
    const unsigned int columns = mysql_num_fields(result);
    while (char **row = mysql_fetch_row(result)) {
        const unsigned long *lengths = mysql_fetch_lengths(result);
        volatile unsigned long sum = 0;
        for (unsigned int c = 0; c < columns; ++c)
            sum = sum + (row[c] ? lengths[c] : 0);
        ++rows;
    }
    mysql_free_result(result);
    return rows;
}

} // namespace

qint64 readAll(const DbConnection &connection, const QString &sql, const QVariantList &values, QString *why)
{
    if (connection.engine() == DbEngine::Sqlite) {
        if (sqlite3 *db = handleOf<sqlite3>(connection, {"sqlite3*"}))
            return readSqlite(db, sql, values, why);
    } else if (connection.engine() == DbEngine::MySql) {
        if (st_mysql *mysql = handleOf<st_mysql>(connection, {"MYSQL*", "st_mysql*"}))
            return readServer(mysql, sql, values, why);
    }
    *why = QStringLiteral("The connection gives no handle of its engine (%1).")
               .arg(QLatin1String(connection.database().driver()->handle().typeName()));
    return -1;
}

} // namespace enginereader
