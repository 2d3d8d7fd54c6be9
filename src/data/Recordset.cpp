#include "Recordset.h"

#include "BatchStatement.h"
#include "DbInsert.h"
#include "DbRows.h"
#include "MysqlClient.h"
#include "PreparedStatement.h"
#include "RowReader.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>
#include <optional>

Q_LOGGING_CATEGORY(lcDb, "archivon.db")

namespace ado {

bool isNumeric(DataType type)
{
    switch (type) {
    case adSmallInt:
    case adInteger:
    case adSingle:
    case adDouble:
    case adDecimal:
    case adTinyInt:
    case adUnsignedTinyInt:
    case adUnsignedSmallInt:
    case adUnsignedInt:
    case adBigInt:
    case adUnsignedBigInt:
    case adNumeric:
    case adVarNumeric:
        return true;
    default:
        return false;
    }
}

bool isText(DataType type)
{
    switch (type) {
    case adChar:
    case adWChar:
    case adVarChar:
    case adLongVarChar:
    case adVarWChar:
    case adLongVarWChar:
        return true;
    default:
        return false;
    }
}

} // namespace ado

QString DbError::text() const
{
    return QStringLiteral("%1 (%2)").arg(description).arg(number);
}

namespace {

const char *const kNoCurrentRecord =
    "Either BOF or EOF is True, or the current record has been deleted.";

// Native type codes of the MySQL client library that tell the text kinds
// (and BIT) apart; Qt reports all of them as QString.
constexpr int kMySqlBit = 16;
constexpr int kMySqlString = 254;  // CHAR
constexpr int kMySqlVarString = 253;
constexpr int kMySqlBlobFirst = 249; // TINY, MEDIUM, LONG and plain BLOB/TEXT
constexpr int kMySqlBlobLast = 252;

ado::DataType typeOf(const QSqlField &field, DbEngine engine)
{
    switch (field.metaType().id()) {
    case QMetaType::Bool:
        return ado::adBoolean;
    case QMetaType::Char:
    case QMetaType::SChar:
        return ado::adTinyInt;
    case QMetaType::UChar:
        return ado::adUnsignedTinyInt;
    case QMetaType::Short:
        return ado::adSmallInt;
    case QMetaType::UShort:
        return ado::adUnsignedSmallInt;
    case QMetaType::Int:
        return ado::adInteger;
    case QMetaType::UInt:
        return ado::adUnsignedInt;
    case QMetaType::Long:
    case QMetaType::LongLong:
        return ado::adBigInt;
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return ado::adUnsignedBigInt;
    case QMetaType::Float:
        return ado::adSingle;
    case QMetaType::Double:
        return ado::adDouble;
    case QMetaType::QDate:
        return ado::adDBDate;
    case QMetaType::QTime:
        return ado::adDBTime;
    case QMetaType::QDateTime:
        return ado::adDBTimeStamp;
    case QMetaType::QByteArray:
        return ado::adLongVarBinary;
    case QMetaType::QString:
        if (engine == DbEngine::MySql) {
            const int native = field.typeID();
            if (native == kMySqlBit)
                return ado::adBoolean;
            if (native == kMySqlString)
                return ado::adWChar;
            if (native >= kMySqlBlobFirst && native <= kMySqlBlobLast)
                return ado::adLongVarWChar;
            if (native == kMySqlVarString)
                return ado::adVarWChar;
        }
        return ado::adVarWChar;
    default:
        return ado::adVarWChar;
    }
}

DbError engineError(const QSqlError &error)
{
    DbError result;
    result.number = ado::adErrEngine;
    result.description = error.text().trimmed();
    result.nativeCode = error.nativeErrorCode();
    if (result.description.isEmpty())
        result.description = QStringLiteral("The database refused the statement.");
    return result;
}

std::atomic<StatementHook> statementHook{nullptr};

// A text that holds a NUL character: no text a person or a program means.
// The engines disagree about it (SQLite compares such a text as if it
// ended at the NUL, so "a\0b" finds the key "a"), and it would end early
// wherever it went next.
bool holdsNul(const QVariant &value)
{
    return value.metaType().id() == QMetaType::QString && value.toString().contains(QChar(u'\0'));
}

DbError nulRefused()
{
    return {ado::adErrDataOverflow, QStringLiteral("A text value holds a NUL character, which no text may hold."), {}};
}

// Runs one statement; *sent tells whether it reached the point where the
// server may have carried it out (a statement that failed to prepare never
// did).
bool runOnce(QSqlQuery &query, const QString &sql, const QVariantList &values, bool *sent)
{
    *sent = values.isEmpty();
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    *sent = true;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

bool isAsciiSpace(QChar c)
{
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The statement's first word, after blanks and opening brackets: read by
// hand, as every statement the program runs passes here.
QStringView leadingWord(const QString &sql, QChar *after = nullptr)
{
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n && isAsciiSpace(sql.at(i)))
        ++i;
    while (i < n && sql.at(i) == QLatin1Char('('))
        ++i;
    while (i < n && isAsciiSpace(sql.at(i)))
        ++i;
    const qsizetype start = i;
    while (i < n && isAsciiLetter(sql.at(i)))
        ++i;
    if (after)
        *after = i < n ? sql.at(i) : QChar();
    return QStringView(sql).mid(start, i - start);
}

bool isRead(const QString &sql)
{
    QChar after;
    const QStringView word = leadingWord(sql, &after);
    // A word only when no letter, digit or underscore follows it.
    if (after.isDigit() && after.unicode() < 128)
        return false;
    if (after == QLatin1Char('_'))
        return false;
    const bool read = word.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("show"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("describe"), Qt::CaseInsensitive) == 0
        || word.compare(QLatin1String("explain"), Qt::CaseInsensitive) == 0;
    return read && !sql.contains(QLatin1String("for update"), Qt::CaseInsensitive);
}

// Every statement of the program runs here; the caller has made a lost
// connection again first (openedFor). A statement that finds the
// connection dropped outside a unit of work has it made again and runs
// once more on the new one when it cannot have been carried out (it never
// reached the server, or it only reads). Inside a unit nothing is made
// again: the unit fails, and the next one begins on a new connection.
bool runQuery(QSqlQuery &query, const DbConnection &connection, const QString &sql, const QVariantList &values,
              DbError *refused = nullptr)
{
    if (std::any_of(values.cbegin(), values.cend(), holdsNul)) {
        if (refused)
            *refused = nulRefused();
        return false;
    }
    callStatementHook(sql);
    DbError why;
    bool sent = false;
    if (runOnce(query, sql, values, &sent))
        return true;
    if (!connection.noteFailure(query.lastError()) || connection.inTransaction())
        return false;
    if (!connection.reconnectIfLost(&why)) {
        if (refused)
            *refused = why;
        return false;
    }
    if (sent && !isRead(sql))
        return false;
    query = QSqlQuery(connection.database());
    query.setForwardOnly(true);
    return runOnce(query, sql, values, &sent);
}

// Runs a statement kept prepared on the connection (Prepare::Kept), which
// prepares and keeps it the first time. As runQuery: a connection the
// server dropped outside a unit is made again, and the statement runs once
// more when it cannot have been carried out. The statement, which the
// caller reads and finishes, or null with *refused saying why.
std::shared_ptr<QSqlQuery> runKept(const DbConnection &connection, const QString &sql, const QVariantList &values,
                                   DbError *refused)
{
    if (std::any_of(values.cbegin(), values.cend(), holdsNul)) {
        *refused = nulRefused();
        return nullptr;
    }
    callStatementHook(sql);
    for (bool firstTry = true;; firstTry = false) {
        std::shared_ptr<QSqlQuery> query = connection.keptStatement(sql);
        const bool fresh = !query;
        if (fresh) {
            query = std::make_shared<QSqlQuery>(connection.database());
            query->setForwardOnly(true);
        }
        bool sent = false;
        if (!fresh || query->prepare(sql)) {
            if (fresh)
                connection.keepStatement(sql, query);
            for (int i = 0; i < values.size(); ++i)
                query->bindValue(i, values.at(i));
            sent = true;
            if (query->exec())
                return query;
        }
        const QSqlError failure = query->lastError();
        *refused = engineError(failure);
        if (!firstTry || !connection.noteFailure(failure) || connection.inTransaction())
            return nullptr;
        // Made again, the connection has no statements kept.
        if (DbError why; !connection.reconnectIfLost(&why)) {
            *refused = why;
            return nullptr;
        }
        if (sent && !isRead(sql))
            return nullptr;
    }
}

// Whether a statement runs kept prepared (Prepare::Kept). A write outside
// a unit does not: a connection the server dropped while it stood idle
// shows only when a kept statement runs, and a write could not then be
// told from one carried out, where a new statement fails at its prepare
// and runs again on a new connection. Inside a unit the unit's beginning
// has found such a connection already.
bool runsKept(const DbConnection &connection, const QString &sql, const QVariantList &values, Prepare prepare)
{
    return prepare == Prepare::Kept && !values.isEmpty() && (connection.inTransaction() || isRead(sql));
}

// A kept statement is finished when its caller is done with it, so that
// it holds no rows (and, on the file database, no read lock) between runs.
struct FinishKept {
    std::shared_ptr<QSqlQuery> query;
    ~FinishKept()
    {
        if (query)
            query->finish();
    }
};

// Null-safe equality, one form per engine; SQL Server needs the value twice.
QString sameValue(DbEngine engine, const QString &column, QVariantList &values, const QVariant &value)
{
    switch (engine) {
    case DbEngine::Sqlite:
        values << value;
        return column + QStringLiteral(" IS ?");
    case DbEngine::MySql:
        values << value;
        return column + QStringLiteral(" <=> ?");
    default:
        values << value << value;
        return QStringLiteral("(%1 = ? OR (%1 IS NULL AND ? IS NULL))").arg(column);
    }
}

int compareValues(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (a.metaType().id() == QMetaType::QString || b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const QPartialOrdering order = QVariant::compare(a, b);
    if (order == QPartialOrdering::Less)
        return -1;
    if (order == QPartialOrdering::Greater)
        return 1;
    return 0;
}

// The file database types a column by what it declares, as SQLite itself
// gives a column its affinity; Qt's driver knows only a few exact names
// (a BIGINT would be text to it). adEmpty: leave the driver's type.
ado::DataType declaredType(const QString &declared)
{
    const QString t = declared.toUpper();
    if (t.contains(QLatin1String("BIT")) || t.contains(QLatin1String("BOOL")) || t.contains(QLatin1String("YESNO")))
        return ado::adBoolean;
    if (t.contains(QLatin1String("INT")))
        return t.contains(QLatin1String("BIGINT")) ? ado::adBigInt : ado::adInteger;
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return ado::adVarWChar;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return ado::adDouble;
    return ado::adEmpty;
}

// The size in a declaration such as VARCHAR(50); 0 when it names none.
qint32 declaredSize(const QString &declared)
{
    static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch match = size.match(declared);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QMetaType metaTypeOf(ado::DataType type, QMetaType reported)
{
    switch (type) {
    case ado::adBoolean:
        return QMetaType(QMetaType::Int);
    case ado::adBigInt:
        return QMetaType(QMetaType::LongLong);
    case ado::adInteger:
        return reported.id() == QMetaType::LongLong ? reported : QMetaType(QMetaType::Int);
    case ado::adDouble:
        return QMetaType(QMetaType::Double);
    case ado::adVarWChar:
        return QMetaType(QMetaType::QString);
    default:
        return reported;
    }
}

// A yes/no value as the number 1 or 0; null stays null. MySQL hands a BIT
// over as a character (or bytes) whose code is the bit.
QVariant yesNo(const QVariant &value)
{
    if (value.isNull())
        return QVariant(QMetaType(QMetaType::Int));
    bool yes = false;
    switch (value.metaType().id()) {
    case QMetaType::QString: {
        const QString text = value.toString();
        bool isNumber = false;
        const double number = text.trimmed().toDouble(&isNumber);
        if (isNumber)
            yes = number != 0;
        else if (text.size() == 1 && text.at(0).unicode() < 32)
            yes = text.at(0).unicode() != 0;
        else
            yes = text.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                || text.trimmed().compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
        break;
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        yes = std::any_of(bytes.begin(), bytes.end(), [](char c) { return c != 0; });
        break;
    }
    default:
        yes = value.toDouble() != 0;
        break;
    }
    return QVariant(yes ? 1 : 0);
}

// The statement text as the engine must get it: on MySQL a backslash in a
// literal is an escape, so every backslash is doubled, on every road a
// statement text takes (values bound to "?" are not statement text).
QString forEngine(const DbConnection &connection, const QString &sql)
{
    if (connection.engine() != DbEngine::MySql)
        return sql;
    QString doubled = sql;
    return doubled.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

// Runs a statement as the record set and dbExecute run it: kept prepared
// where it may be (runsKept), else on the caller's own query. The query it
// ran on, or null with *refused saying why (and logged).
QSqlQuery *runStatement(QSqlQuery &own, FinishKept &kept, const DbConnection &connection, const QString &sql,
                        const QVariantList &values, Prepare prepare, DbError *refused)
{
    QSqlQuery *ran = nullptr;
    if (runsKept(connection, sql, values, prepare)) {
        kept.query = runKept(connection, forEngine(connection, sql), values, refused);
        ran = kept.query.get();
    } else if (runQuery(own, connection, forEngine(connection, sql), values, refused)) {
        ran = &own;
    } else if (!refused->isError()) {
        *refused = engineError(own.lastError());
    }
    if (!ran)
        qCWarning(lcDb).noquote() << "Statement refused:" << refused->text() << "in" << sql.left(500);
    return ran;
}

QString firstWord(const QString &sql)
{
    return leadingWord(sql).toString().toUpper();
}

// Tells the connection what a statement that ran did: a change of the
// schema makes it read the tables' columns again; any statement but a read
// or a change of no rows counts as a write of the unit it ran in.
void noteStatement(const DbConnection &connection, const QString &sql, bool isSelect, qint64 rowsAffected)
{
    const QString word = firstWord(sql);
    if (word == QLatin1String("CREATE") || word == QLatin1String("ALTER") || word == QLatin1String("DROP")
        || word == QLatin1String("RENAME"))
        connection.forgetSchema();
    if (isSelect)
        return;
    const bool changesRows = word == QLatin1String("INSERT") || word == QLatin1String("UPDATE")
        || word == QLatin1String("DELETE") || word == QLatin1String("REPLACE");
    if (changesRows && rowsAffected == 0)
        return;
    connection.noteWrite();
}

// A column's type as the record-set world knows it, and the size of a text
// column (0 for others and for no limit).
ado::DataType columnTypeOf(const DbConnection &connection, const QSqlField &field, qint32 *size)
{
    const DbEngine engine = connection.engine();
    ado::DataType type = typeOf(field, engine);
    qint32 length = field.length() > 0 ? qint32(field.length()) : 0;
    // The MySQL client reports text sizes in bytes of utf8mb4.
    if (engine == DbEngine::MySql && ado::isText(type))
        length /= 4;
    if (engine == DbEngine::Sqlite && !field.tableName().isEmpty()) {
        // The file database's driver knows neither sizes nor most type
        // names: the table's declaration tells them.
        for (const DbConnection::ColumnInfo &declared : connection.columnsOf(field.tableName())) {
            if (declared.name.compare(field.name(), Qt::CaseInsensitive) != 0)
                continue;
            if (const ado::DataType declaredAs = declaredType(declared.declaredType); declaredAs != ado::adEmpty)
                type = declaredAs;
            length = ado::isText(type) ? declaredSize(declared.declaredType) : 0;
            break;
        }
    }
    if (size)
        *size = length;
    return type;
}

// The connection's open database, made again first when the server dropped
// it and no unit is open; why it cannot be had, or is not open, in *error.
QSqlDatabase openedFor(const DbConnection &connection, DbError *error)
{
    if (!connection.reconnectIfLost(error))
        return QSqlDatabase();
    QSqlDatabase db = connection.database();
    if (!db.isOpen()) {
        *error = {ado::adErrObjectClosed, QStringLiteral("There is no open connection to run the statement on."), {}};
        return QSqlDatabase();
    }
    return db;
}

DbError insufficientKey(const QString &why)
{
    return {ado::adErrFeatureNotAvailable, QStringLiteral("Insufficient key column information for updating: %1").arg(why), {}};
}

} // namespace

RecordsetPtr Recordset::open(const DbConnection &connection, const QString &sql,
                             const QVariantList &values, Prepare prepare)
{
    RecordsetPtr recordset(new Recordset);
    recordset->m_connection = connection;
    recordset->m_sql = sql;
    recordset->m_values = values;
    recordset->m_prepare = prepare;
    recordset->execute(sql, values);
    return recordset;
}

RecordsetPtr Recordset::closedWithError(const DbError &error)
{
    RecordsetPtr recordset(new Recordset);
    recordset->m_error = error;
    return recordset;
}

Recordset::~Recordset() = default;

void Recordset::execute(const QString &sql, const QVariantList &values)
{
    m_open = false;
    m_editing = false;
    m_rows.clear();
    m_columns.clear();
    m_cursor = -1;
    m_currentDeleted = false;
    m_rowsAffected = -1;
    m_error = {};

    DbError lost;
    QSqlDatabase db = openedFor(m_connection, &lost);
    if (lost.isError()) {
        m_error = lost;
        return;
    }
    QSqlQuery own(db);
    own.setForwardOnly(true);
    FinishKept kept;
    QSqlQuery *ran = runStatement(own, kept, m_connection, sql, values, m_prepare, &lost);
    if (!ran) {
        m_error = lost;
        return;
    }
    QSqlQuery &query = *ran;
    if (!query.isSelect()) {
        m_rowsAffected = query.numRowsAffected();
        noteStatement(m_connection, sql, false, m_rowsAffected);
        return;
    }
    loadColumns(query.record());
    const int columns = m_columns.size();
    while (query.next()) {
        Row row;
        row.values.resize(columns);
        for (int i = 0; i < columns; ++i) {
            const QVariant value = query.value(i);
            row.values[i] = m_columns[i].type == ado::adBoolean ? yesNo(value) : value;
        }
        row.original = row.values;
        row.changed.fill(false, columns);
        row.order = m_rows.size();
        m_rows.append(std::move(row));
    }
    // A row that could not be fetched ends the fetch: the rows read so far
    // are not the answer, and a set that looked complete would hide it.
    if (query.lastError().isValid()) {
        m_error = engineError(query.lastError());
        qCWarning(lcDb).noquote() << "Rows not fetched:" << m_error.text() << "in" << sql.left(500);
        m_rows.clear();
        m_columns.clear();
        return;
    }
    m_open = true;
    m_cursor = 0;
    if (!m_sort.isEmpty())
        setSort(m_sort);
}

void Recordset::loadColumns(const QSqlRecord &record)
{
    m_columns.resize(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        Column &column = m_columns[i];
        column.name = field.name();
        column.table = field.tableName();
        column.type = columnTypeOf(m_connection, field, &column.definedSize);
        column.metaType = metaTypeOf(column.type, field.metaType());
    }
}

bool Recordset::fail(qint32 number, const QString &description)
{
    m_error.number = number;
    m_error.description = description;
    m_error.nativeCode.clear();
    return false;
}

bool Recordset::requireOpen()
{
    if (m_open)
        return true;
    return fail(ado::adErrObjectClosed, QStringLiteral("Operation is not allowed when the object is closed."));
}

Recordset::Row *Recordset::currentRow()
{
    if (!m_open || m_currentDeleted || m_cursor < 0 || m_cursor >= m_rows.size())
        return nullptr;
    return &m_rows[m_cursor];
}

const Recordset::Row *Recordset::currentRow() const
{
    return const_cast<Recordset *>(this)->currentRow();
}

bool Recordset::Eof() const
{
    return !m_open || m_cursor >= m_rows.size();
}

bool Recordset::Bof() const
{
    return !m_open || m_cursor < 0 || m_rows.isEmpty();
}

qint32 Recordset::RecordCount() const
{
    return m_open ? qint32(m_rows.size()) : 0;
}

qint32 Recordset::AbsolutePosition() const
{
    if (!m_open || m_rows.isEmpty())
        return ado::adPosUnknown;
    if (m_cursor < 0)
        return ado::adPosBOF;
    if (m_cursor >= m_rows.size())
        return ado::adPosEOF;
    return m_cursor + 1;
}

bool Recordset::setAbsolutePosition(qint32 position)
{
    if (!requireOpen())
        return false;
    if (position < 1 || position > m_rows.size())
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    return setBookmark(position - 1);
}

bool Recordset::setBookmark(qint32 bookmark)
{
    if (!requireOpen())
        return false;
    if (hasPendingChange() && !Update())
        return false;
    if (bookmark < 0 || bookmark >= m_rows.size())
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    m_cursor = bookmark;
    m_currentDeleted = false;
    return true;
}

bool Recordset::Move(qint32 count)
{
    if (!requireOpen())
        return false;
    if (count == 0)
        return true;
    if ((count > 0 && Eof() && !m_currentDeleted) || (count < 0 && Bof()))
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    if (hasPendingChange() && !Update())
        return false;
    // After a delete the cursor already stands on the row that followed.
    int target = m_cursor + count - (m_currentDeleted && count > 0 ? 1 : 0);
    m_currentDeleted = false;
    m_cursor = std::clamp(target, -1, int(m_rows.size()));
    return true;
}

bool Recordset::MoveFirst()
{
    if (!requireOpen())
        return false;
    if (m_rows.isEmpty())
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    return setBookmark(0);
}

bool Recordset::MoveLast()
{
    if (!requireOpen())
        return false;
    if (m_rows.isEmpty())
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    return setBookmark(m_rows.size() - 1);
}

bool Recordset::MoveNext()
{
    return Move(1);
}

bool Recordset::MovePrevious()
{
    return Move(-1);
}

int Recordset::fieldIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

Field Recordset::Fields(int index)
{
    if (index < 0 || index >= m_columns.size()) {
        fail(ado::adErrItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding "
                                                    "to the requested name or ordinal."));
        return {};
    }
    return Field(this, index);
}

Field Recordset::Fields(const QString &name)
{
    const int index = fieldIndex(name);
    if (index < 0) {
        qCWarning(lcDb).noquote() << "No field" << name << "in" << m_sql.left(200);
        fail(ado::adErrItemNotFound, QStringLiteral("Item cannot be found in the collection corresponding "
                                                    "to the requested name or ordinal: %1.")
                                         .arg(name));
        return {};
    }
    return Field(this, index);
}

bool Recordset::setSort(const QString &sort)
{
    if (!requireOpen())
        return false;
    struct Key {
        int column;
        bool descending;
    };
    QVector<Key> keys;
    for (const QString &part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(QLatin1Char(' '));
        bool descending = false;
        if (words.size() > 1) {
            descending = words.last().compare(QLatin1String("DESC"), Qt::CaseInsensitive) == 0;
            if (descending || words.last().compare(QLatin1String("ASC"), Qt::CaseInsensitive) == 0)
                words.removeLast();
        }
        QString name = words.join(QLatin1Char(' '));
        if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
            name = name.mid(1, name.size() - 2);
        const int column = fieldIndex(name);
        if (column < 0)
            return fail(ado::adErrItemNotFound, QStringLiteral("Cannot sort on the unknown field %1.").arg(name));
        keys.append({column, descending});
    }
    std::stable_sort(m_rows.begin(), m_rows.end(), [&keys](const Row &a, const Row &b) {
        for (const Key &key : keys) {
            const int c = compareValues(a.values[key.column], b.values[key.column]);
            if (c != 0)
                return key.descending ? c > 0 : c < 0;
        }
        return a.order < b.order;
    });
    m_sort = sort.trimmed();
    m_cursor = 0;
    m_currentDeleted = false;
    return true;
}

bool Recordset::hasPendingChange() const
{
    const Row *row = currentRow();
    return m_editing && row
        && (row->added || std::any_of(row->changed.begin(), row->changed.end(), [](bool c) { return c; }));
}

bool Recordset::AddNew()
{
    if (!requireOpen())
        return false;
    if (hasPendingChange() && !Update())
        return false;
    Row row;
    row.values.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        row.values[i] = QVariant(m_columns[i].metaType);
    row.original = row.values;
    row.changed.fill(false, m_columns.size());
    row.order = m_rows.size();
    row.added = true;
    m_rows.append(std::move(row));
    m_cursor = m_rows.size() - 1;
    m_currentDeleted = false;
    m_editing = true;
    return true;
}

bool Recordset::Update()
{
    if (!requireOpen())
        return false;
    Row *row = currentRow();
    if (!row)
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    if (!hasPendingChange()) {
        m_editing = false;
        return true;
    }
    if (!writeRow(*row))
        return false;
    m_editing = false;
    return true;
}

bool Recordset::CancelUpdate()
{
    Row *row = currentRow();
    if (!row)
        return true;
    if (row->added) {
        m_rows.removeAt(m_cursor);
        m_cursor = m_rows.isEmpty() ? 0 : int(m_rows.size()) - 1;
    } else {
        row->values = row->original;
        row->changed.fill(false);
    }
    m_editing = false;
    return true;
}

// The real table behind a name the driver reported: MySQL reports the
// alias a statement gave a table ("from tblDossierTypes t"), which the
// statement's text turns back into the table.
QString Recordset::realTable(const QString &reported) const
{
    if (reported.isEmpty())
        return {};
    if (!m_connection.columnsOf(reported).isEmpty())
        return reported;
    const QRegularExpression aliased(
        QStringLiteral("[`\\[\"]?\\b([A-Za-z_]\\w*)[`\\]\"]?\\s+(?:as\\s+)?[`\\[\"]?%1\\b")
            .arg(QRegularExpression::escape(reported)),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = aliased.globalMatch(m_sql); it.hasNext();) {
        const QString table = it.next().captured(1);
        if (table.compare(reported, Qt::CaseInsensitive) != 0 && !m_connection.columnsOf(table).isEmpty())
            return table;
    }
    return {};
}

bool Recordset::writeTarget(WriteTarget &target)
{
    target = {};
    QString reported;
    for (const Column &column : std::as_const(m_columns)) {
        if (!column.table.isEmpty()) {
            reported = column.table;
            break;
        }
    }
    if (reported.isEmpty()) {
        static const QRegularExpression from(QStringLiteral("\\bfrom\\s+[\\[`\"]?([A-Za-z_]\\w*)"),
                                             QRegularExpression::CaseInsensitiveOption);
        reported = from.match(m_sql).captured(1);
    }
    target.table = realTable(reported);
    if (target.table.isEmpty()) {
        m_error = insufficientKey(QStringLiteral("the table of this record set is not known."));
        return false;
    }
    auto ofTable = [&](const Column &column) {
        return column.table.isEmpty() || column.table.compare(target.table, Qt::CaseInsensitive) == 0
            || realTable(column.table).compare(target.table, Qt::CaseInsensitive) == 0;
    };
    QStringList missing;
    for (const DbConnection::ColumnInfo &declared : m_connection.columnsOf(target.table)) {
        if (!declared.primaryKey)
            continue;
        int found = -1;
        for (int i = 0; i < m_columns.size() && found < 0; ++i) {
            if (m_columns[i].name.compare(declared.name, Qt::CaseInsensitive) == 0 && ofTable(m_columns[i]))
                found = i;
        }
        if (found < 0)
            missing << declared.name;
        else
            target.keyColumns << found;
    }
    if (target.keyColumns.isEmpty() && missing.isEmpty()) {
        m_error = insufficientKey(QStringLiteral("%1 has no key to find its rows again by.").arg(target.table));
        return false;
    }
    if (!missing.isEmpty()) {
        m_error = insufficientKey(QStringLiteral("the record set does not hold %1 of %2.")
                                      .arg(missing.join(QStringLiteral(", ")), target.table));
        return false;
    }
    const Row *row = currentRow();
    for (int i = 0; row && i < m_columns.size(); ++i) {
        if (row->changed[i] && !ofTable(m_columns[i])) {
            m_error = insufficientKey(QStringLiteral("%1 is not a column of %2.").arg(m_columns[i].name, target.table));
            return false;
        }
    }
    return true;
}

// A text longer than its column is refused here, before anything is
// written, with a message the user can act on; the row keeps what was
// typed.
bool Recordset::checkSizes(const Row &row)
{
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column &column = m_columns[i];
        if (!row.changed[i] || !ado::isText(column.type) || column.definedSize <= 0 || row.values[i].isNull())
            continue;
        const qsizetype length = row.values[i].toString().size();
        if (length > column.definedSize)
            return fail(ado::adErrDataOverflow,
                        QStringLiteral("The text for %1 is %2 characters long; the field holds at most %3.")
                            .arg(column.name)
                            .arg(length)
                            .arg(column.definedSize));
    }
    return true;
}

// One write of one row, as one unit of work: a statement that reaches
// more than one row is undone.
bool Recordset::runWrite(const QString &sql, const QVariantList &values, qint64 &rows, QVariant *newKey)
{
    DbTransaction unit(m_connection);
    if (!unit.isActive()) {
        m_error = unit.error();
        return false;
    }
    QSqlQuery query(m_connection.database());
    DbError refused;
    if (!runQuery(query, m_connection, sql, values, &refused)) {
        m_error = refused.isError() ? refused : engineError(query.lastError());
        qCWarning(lcDb).noquote() << "Row not written:" << m_error.text();
        return false;
    }
    rows = query.numRowsAffected();
    noteStatement(m_connection, sql, false, rows);
    if (newKey)
        *newKey = query.lastInsertId();
    if (rows > 1) {
        m_error = insufficientKey(QStringLiteral("the statement would change %1 rows.").arg(rows));
        return false;
    }
    if (!unit.commit()) {
        m_error = {ado::adErrEngine, QStringLiteral("The row could not be committed."), {}};
        return false;
    }
    return true;
}

bool Recordset::writeRow(Row &row)
{
    QSqlDatabase db = m_connection.database();
    if (!db.isOpen())
        return fail(ado::adErrObjectClosed, QStringLiteral("The connection is closed."));
    if (m_columns.isEmpty())
        return fail(ado::adErrIllegalOperation, QStringLiteral("This record set cannot be updated."));
    if (!checkSizes(row))
        return false;
    WriteTarget target;
    if (!writeTarget(target))
        return false;
    QSqlDriver *driver = db.driver();
    auto ident = [driver](const QString &name, QSqlDriver::IdentifierType type) {
        return driver->escapeIdentifier(name, type);
    };
    const QString table = ident(target.table, QSqlDriver::TableName);
    const DbEngine engine = m_connection.engine();
    QString sql;
    QVariantList values;
    if (row.added) {
        QStringList names;
        QStringList marks;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!row.changed[i])
                continue;
            names << ident(m_columns[i].name, QSqlDriver::FieldName);
            marks << QStringLiteral("?");
            values << row.values[i];
        }
        if (names.isEmpty())
            sql = engine == DbEngine::MySql ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(table)
                                            : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table);
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(table, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    } else {
        QStringList sets;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!row.changed[i])
                continue;
            sets << ident(m_columns[i].name, QSqlDriver::FieldName) + QStringLiteral(" = ?");
            values << row.values[i];
        }
        QStringList where;
        for (const int key : std::as_const(target.keyColumns)) {
            if (row.original[key].isNull())
                return fail(ado::adErrRowChanged, QStringLiteral("The row has no key to find it again by."));
            where << ident(m_columns[key].name, QSqlDriver::FieldName) + QStringLiteral(" = ?");
            values << row.original[key];
        }
        for (int i = 0; i < m_columns.size(); ++i) {
            if (row.changed[i] && !target.keyColumns.contains(i))
                where << sameValue(engine, ident(m_columns[i].name, QSqlDriver::FieldName), values, row.original[i]);
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(table, sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND ")));
    }

    qint64 rows = 0;
    QVariant newKey;
    if (!runWrite(sql, values, rows, row.added ? &newKey : nullptr))
        return false;
    if (row.added) {
        if (target.keyColumns.size() == 1 && !row.changed[target.keyColumns.first()] && newKey.isValid())
            row.values[target.keyColumns.first()] = newKey;
        row.added = false;
    } else if (rows == 0) {
        return fail(ado::adErrRowChanged,
                    QStringLiteral("Row cannot be located for updating. Some values may have been "
                                   "changed since it was last read."));
    }
    row.original = row.values;
    row.changed.fill(false);
    return true;
}

bool Recordset::Delete()
{
    if (!requireOpen())
        return false;
    Row *row = currentRow();
    if (!row)
        return fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
    if (!row->added) {
        QSqlDatabase db = m_connection.database();
        if (!db.isOpen())
            return fail(ado::adErrObjectClosed, QStringLiteral("The connection is closed."));
        WriteTarget target;
        if (!writeTarget(target))
            return false;
        QStringList where;
        QVariantList values;
        for (const int key : std::as_const(target.keyColumns)) {
            if (row->original[key].isNull())
                return fail(ado::adErrIllegalOperation, QStringLiteral("This row cannot be deleted: its key is empty."));
            where << db.driver()->escapeIdentifier(m_columns[key].name, QSqlDriver::FieldName) + QStringLiteral(" = ?");
            values << row->original[key];
        }
        qint64 rows = 0;
        if (!runWrite(QStringLiteral("DELETE FROM %1 WHERE %2")
                          .arg(db.driver()->escapeIdentifier(target.table, QSqlDriver::TableName),
                               where.join(QStringLiteral(" AND "))),
                      values, rows, nullptr))
            return false;
        if (rows == 0)
            return fail(ado::adErrRowChanged, QStringLiteral("Row cannot be located for deleting. Some values "
                                                             "may have been changed since it was last read."));
    }
    m_rows.removeAt(m_cursor);
    m_currentDeleted = true;
    m_editing = false;
    return true;
}

bool Recordset::Requery()
{
    if (m_connection.isNull())
        return requireOpen();
    execute(m_sql, m_values);
    return m_open || !m_error.isError();
}

void Recordset::Close()
{
    m_open = false;
    m_editing = false;
    m_rows.clear();
    m_cursor = -1;
    m_currentDeleted = false;
}

QString Field::Name() const
{
    return isValid() ? m_recordset->m_columns[m_column].name : QString();
}

ado::DataType Field::Type() const
{
    return isValid() ? m_recordset->m_columns[m_column].type : ado::adEmpty;
}

qint32 Field::DefinedSize() const
{
    return isValid() ? m_recordset->m_columns[m_column].definedSize : 0;
}

QVariant Field::Value() const
{
    if (!isValid())
        return {};
    const Recordset::Row *row = m_recordset->currentRow();
    if (!row) {
        if (m_recordset->requireOpen())
            m_recordset->fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
        return {};
    }
    return row->values[m_column];
}

bool Field::setValue(const QVariant &value)
{
    if (!isValid())
        return false;
    Recordset::Row *row = m_recordset->currentRow();
    if (!row) {
        if (m_recordset->requireOpen())
            m_recordset->fail(ado::adErrNoCurrentRecord, QString::fromLatin1(kNoCurrentRecord));
        return false;
    }
    const QMetaType type = m_recordset->m_columns[m_column].metaType;
    QVariant stored = value;
    if (m_recordset->m_columns[m_column].type == ado::adBoolean) {
        stored = yesNo(value);
    } else if (value.isNull()) {
        stored = QVariant(type);
    } else if (type.isValid() && value.metaType() != type) {
        QVariant converted = value;
        if (converted.convert(type))
            stored = converted;
    }
    row->values[m_column] = stored;
    row->changed[m_column] = true;
    m_recordset->m_editing = true;
    return true;
}

namespace {

// A write kept prepared inside a unit on a server runs on the client
// library's own statement: Qt's driver resets a prepared statement on the
// server before every run, a round trip of its own, where the library runs
// it in one. False where it does not run so (another engine, a read, no
// client library) and the caller runs it its own way.
bool executeKeptWrite(const DbConnection &connection, const QString &sql, const QVariantList &values,
                      Prepare prepare, qint64 *rowsAffected, qint64 *newKey, DbError *outcome)
{
    if (connection.engine() != DbEngine::MySql || !runsKept(connection, sql, values, prepare) || isRead(sql)
        || !mysqlclient::handle(connection))
        return false;
    std::shared_ptr<BatchStatement> statement = connection.keptWrite(sql);
    const bool fresh = !statement;
    if (fresh)
        statement = std::make_shared<BatchStatement>(connection, sql);
    if (statement->isPrepared() && fresh)
        connection.keepWrite(sql, statement);
    if (!statement->isPrepared() || !statement->exec(values)) {
        *outcome = statement->lastError();
        qCWarning(lcDb).noquote() << "Statement refused:" << outcome->text() << "in" << sql.left(500);
        return true;
    }
    noteStatement(connection, sql, false, statement->rowsAffected());
    if (rowsAffected)
        *rowsAffected = statement->rowsAffected();
    if (newKey)
        *newKey = statement->lastInsertId();
    *outcome = {};
    return true;
}

DbError execute(const DbConnection &connection, const QString &sql, const QVariantList &values, qint64 *rowsAffected,
                qint64 *newKey, Prepare prepare)
{
    DbError lost;
    QSqlDatabase db = openedFor(connection, &lost);
    if (lost.isError())
        return lost;
    if (DbError outcome; executeKeptWrite(connection, sql, values, prepare, rowsAffected, newKey, &outcome))
        return outcome;
    QSqlQuery own(db);
    FinishKept kept;
    const QSqlQuery *query = runStatement(own, kept, connection, sql, values, prepare, &lost);
    if (!query)
        return lost;
    const qint64 rows = query->isSelect() ? 0 : query->numRowsAffected();
    noteStatement(connection, sql, query->isSelect(), rows);
    if (rowsAffected)
        *rowsAffected = rows;
    if (newKey)
        *newKey = query->lastInsertId().toLongLong();
    return {};
}

} // namespace

DbError dbExecute(const DbConnection &connection, const QString &sql, const QVariantList &values,
                  qint64 *rowsAffected, Prepare prepare)
{
    return execute(connection, sql, values, rowsAffected, nullptr, prepare);
}

DbError dbInsert(const DbConnection &connection, const QString &sql, const QVariantList &values, qint64 *newKey,
                 qint64 *rowsAffected, Prepare prepare)
{
    *newKey = 0;
    return execute(connection, sql, values, rowsAffected, newKey, prepare);
}

DbError dbReadRows(const DbConnection &connection, const QString &sql, const QVariantList &values,
                   const std::function<void(const QSqlQuery &row)> &rowFn)
{
    DbError error;
    QSqlDatabase db = openedFor(connection, &error);
    if (error.isError())
        return error;
    QSqlQuery own(db);
    own.setForwardOnly(true);
    FinishKept kept;
    QSqlQuery *query = runStatement(own, kept, connection, sql, values, Prepare::Once, &error);
    if (!query)
        return error;
    while (query->next())
        rowFn(*query);
    if (query->lastError().isValid()) {
        error = engineError(query->lastError());
        qCWarning(lcDb).noquote() << "Rows not fetched:" << error.text() << "in" << sql.left(500);
    }
    // Nothing of the read stays open: on the file database an unfinished
    // read would keep other programs from writing.
    query->finish();
    return error;
}

DbError refusedValues(const QVariantList &values)
{
    return std::any_of(values.cbegin(), values.cend(), holdsNul) ? nulRefused() : DbError{};
}

void setStatementHook(StatementHook hook)
{
    statementHook.store(hook);
}

void callStatementHook(const QString &sql)
{
    if (const StatementHook hook = statementHook.load())
        hook(sql);
}

// ------------------------------------------------------ prepared statements

struct PreparedStatement::Impl {
    DbConnection connection;
    QString sql;
    std::shared_ptr<QSqlQuery> query;
    // A kept read on a server, on its client library: its rows come as the
    // server sends them, so that the client's work on them overlaps the
    // server's (the query class holds a whole answer before the first row).
    // On the file database, on the engine's own interface: the driver's
    // copy of every row in its cache, and of every text as UTF-16, costs
    // more than the engine's reading of a tab's items.
    std::shared_ptr<RowReader> reader;
    QVector<ado::DataType> types;
    // Each column's last text given by text(): a value that comes again in
    // the next rows (a type, who stored it) is handed out shared, not made
    // anew for every row.
    mutable QVector<std::optional<QString>> lastTexts;
    DbError error;
    qint64 rowsAffected = -1;
    // The session the statement was prepared on (DbConnection::generation).
    quint64 generation = 0;
    bool prepared = false;
    // Kept prepared on the connection (a read only).
    bool kept = false;

    Impl(const DbConnection &c, const QString &s)
        : connection(c), sql(s), query(std::make_shared<QSqlQuery>(c.database())) { }

    // Prepares the statement on the connection's session as it is now, or
    // takes the one kept there.
    bool prepare()
    {
        generation = connection.generation();
        const QString text = forEngine(connection, sql);
        reader.reset();
        if (kept) {
            if (const std::shared_ptr<QSqlQuery> held = connection.keptStatement(text)) {
                query = held;
                prepared = true;
                return true;
            }
            if ((reader = connection.keptReader(text))) {
                prepared = true;
                return true;
            }
            // The client library escapes the text itself.
            std::unique_ptr<RowReader> own = mysqlclient::rowReader(connection, sql, true);
            if (!own)
                own = RowReader::prepareKept(connection, text);
            if (own) {
                reader = std::move(own);
                prepared = reader->isPrepared();
                if (!prepared) {
                    error = engineError(reader->lastError());
                    return false;
                }
                connection.keepReader(text, reader);
                return true;
            }
        }
        query = std::make_shared<QSqlQuery>(connection.database());
        query->setForwardOnly(true);
        prepared = query->prepare(text);
        if (!prepared)
            error = engineError(query->lastError());
        else if (kept)
            connection.keepStatement(text, query);
        return prepared;
    }

    // The last failure of the statement.
    QSqlError failure() const { return reader ? reader->lastError() : query->lastError(); }

    bool run(const QVariantList &values)
    {
        if (reader)
            return reader->exec(values);
        for (int i = 0; i < values.size(); ++i)
            query->bindValue(i, values.at(i));
        return query->exec();
    }

    // A session the server dropped is made again, as for every statement,
    // when no unit of work is open; false with the error otherwise.
    bool reconnect(const QSqlError &failure)
    {
        DbError lost;
        if (!connection.noteFailure(failure) || connection.inTransaction())
            return false;
        if (!connection.reconnectIfLost(&lost)) {
            error = lost;
            return false;
        }
        return true;
    }
};

PreparedStatement::PreparedStatement(const DbConnection &connection, const QString &sql)
    : PreparedStatement(connection, sql, Prepare::Once)
{
}

PreparedStatement::PreparedStatement(const DbConnection &connection, const QString &sql, Prepare prepare)
    : m_impl(std::make_unique<Impl>(connection, sql))
{
    Impl &d = *m_impl;
    d.kept = prepare == Prepare::Kept && isRead(sql);
    openedFor(connection, &d.error);
    if (d.error.isError())
        return;
    // Preparing reaches the server: a connection it dropped shows here.
    if (!d.prepare() && d.reconnect(d.failure()))
        d.prepare();
    if (!d.prepared)
        qCWarning(lcDb).noquote() << "Statement refused:" << d.error.text() << "in" << sql.left(500);
}

PreparedStatement::~PreparedStatement()
{
    // A kept statement holds no rows (nor, on the file database, a read
    // lock) between its runs.
    if (m_impl->kept)
        finish();
}

bool PreparedStatement::isPrepared() const
{
    return m_impl->prepared;
}

const DbError &PreparedStatement::lastError() const
{
    return m_impl->error;
}

bool PreparedStatement::exec(const QVariantList &values)
{
    Impl &d = *m_impl;
    d.rowsAffected = -1;
    d.types.clear();
    d.lastTexts.clear();
    if (!d.prepared)
        return false;
    d.error = {};
    if (std::any_of(values.cbegin(), values.cend(), holdsNul)) {
        d.error = nulRefused();
        return false;
    }
    // A statement prepared on a session that has been made again since is
    // prepared anew: the old one went with its session.
    if (!d.connection.reconnectIfLost(&d.error))
        return false;
    if (d.generation != d.connection.generation() && !d.prepare())
        return false;
    callStatementHook(d.sql);
    // A statement that finds the session dropped outside a unit of work has
    // it made again; a read then runs once more on the new one, a write may
    // have been carried out, so it only fails.
    bool ran = d.run(values);
    if (!ran && d.reconnect(d.failure()) && isRead(d.sql) && d.prepare())
        ran = d.run(values);
    if (!ran) {
        if (!d.error.isError())
            d.error = engineError(d.failure());
        return false;
    }
    if (d.reader) {
        d.types.resize(d.reader->columnCount());
        for (int i = 0; i < d.types.size(); ++i)
            d.types[i] = columnTypeOf(d.connection, d.reader->field(i), nullptr);
        return true;
    }
    if (!d.query->isSelect()) {
        d.rowsAffected = d.query->numRowsAffected();
        noteStatement(d.connection, d.sql, false, d.rowsAffected);
        return true;
    }
    const QSqlRecord record = d.query->record();
    d.types.resize(record.count());
    for (int i = 0; i < record.count(); ++i)
        d.types[i] = columnTypeOf(d.connection, record.field(i), nullptr);
    return true;
}

qint64 PreparedStatement::rowsAffected() const
{
    return m_impl->rowsAffected;
}

int PreparedStatement::fieldCount() const
{
    return int(m_impl->types.size());
}

QString PreparedStatement::fieldName(int index) const
{
    return m_impl->reader ? m_impl->reader->columnName(index) : m_impl->query->record().fieldName(index);
}

ado::DataType PreparedStatement::fieldType(int index) const
{
    return m_impl->types.value(index, ado::adEmpty);
}

bool PreparedStatement::next()
{
    Impl &d = *m_impl;
    if (d.reader ? d.reader->next() : d.query->next())
        return true;
    // The end of the rows, or a row that could not be fetched.
    if (const QSqlError failure = d.failure(); failure.isValid())
        d.error = engineError(failure);
    return false;
}

QVariant PreparedStatement::value(int index) const
{
    const QVariant value = m_impl->reader ? m_impl->reader->value(index) : m_impl->query->value(index);
    return m_impl->types.value(index) == ado::adBoolean ? yesNo(value) : value;
}

qint64 PreparedStatement::integer(int index) const
{
    const Impl &d = *m_impl;
    if (d.reader && d.types.value(index) != ado::adBoolean) {
        if (qint64 number = 0; d.reader->wholeNumber(index, number))
            return number;
        const RowReader::Raw raw = d.reader->raw(index);
        switch (raw.kind) {
        case RowReader::Raw::Kind::Integer:
            return raw.integer;
        case RowReader::Raw::Kind::Null:
            return 0;
        case RowReader::Raw::Kind::Other:
            return raw.variant->toLongLong();
        default:
            break;
        }
    }
    return value(index).toLongLong();
}

QString PreparedStatement::text(int index) const
{
    const Impl &d = *m_impl;
    if (d.reader && d.types.value(index) != ado::adBoolean) {
        const RowReader::Raw raw = d.reader->raw(index);
        switch (raw.kind) {
        case RowReader::Raw::Kind::Utf8: {
            const QUtf8StringView bytes(static_cast<const char *>(raw.data), raw.size);
            if (d.lastTexts.size() <= index)
                d.lastTexts.resize(index + 1);
            std::optional<QString> &last = d.lastTexts[index];
            if (!last || !QAnyStringView::equal(*last, bytes))
                last = QString::fromUtf8(bytes.data(), bytes.size());
            return *last;
        }
        case RowReader::Raw::Kind::Null:
            return {};
        case RowReader::Raw::Kind::Other:
            return raw.variant->toString();
        default:
            break;
        }
    }
    return value(index).toString();
}

void PreparedStatement::finish()
{
    if (m_impl->reader)
        m_impl->reader->finish();
    else
        m_impl->query->finish();
}

