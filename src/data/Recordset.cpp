#include "Recordset.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

#include <algorithm>
#include <atomic>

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
// apart; Qt reports all of them as QString.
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

bool runQuery(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (const StatementHook hook = statementHook.load())
        hook(sql);
    if (values.isEmpty())
        return query.exec(sql);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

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

} // namespace

RecordsetPtr Recordset::open(const DbConnection &connection, const QString &sql,
                             const QVariantList &values)
{
    RecordsetPtr recordset(new Recordset);
    recordset->m_connection = connection;
    recordset->m_sql = sql;
    recordset->m_values = values;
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

    QSqlDatabase db = m_connection.database();
    if (!db.isOpen()) {
        fail(ado::adErrObjectClosed, QStringLiteral("There is no open connection to run the statement on."));
        return;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!runQuery(query, sql, values)) {
        m_error = engineError(query.lastError());
        qCWarning(lcDb).noquote() << "Statement refused:" << m_error.text() << "in" << sql.left(500);
        return;
    }
    if (!query.isSelect()) {
        m_rowsAffected = query.numRowsAffected();
        return;
    }
    loadColumns(query.record());
    const int columns = m_columns.size();
    while (query.next()) {
        Row row;
        row.values.resize(columns);
        for (int i = 0; i < columns; ++i)
            row.values[i] = query.value(i);
        row.original = row.values;
        row.changed.fill(false, columns);
        row.order = m_rows.size();
        m_rows.append(std::move(row));
    }
    m_open = true;
    m_cursor = 0;
    if (!m_sort.isEmpty())
        setSort(m_sort);
}

void Recordset::loadColumns(const QSqlRecord &record)
{
    const DbEngine engine = m_connection.engine();
    m_columns.resize(record.count());
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        Column &column = m_columns[i];
        column.name = field.name();
        column.table = field.tableName();
        column.metaType = field.metaType();
        column.type = typeOf(field, engine);
        qint32 size = field.length() > 0 ? qint32(field.length()) : 0;
        // The MySQL client reports text sizes in bytes of utf8mb4.
        if (engine == DbEngine::MySql && ado::isText(column.type))
            size /= 4;
        column.definedSize = size;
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

QString Recordset::tableName() const
{
    if (!m_columns.isEmpty() && !m_columns.first().table.isEmpty())
        return m_columns.first().table;
    static const QRegularExpression from(
        QStringLiteral("\\bfrom\\s+([\\[`\"]?[A-Za-z_][\\w]*[\\]`\"]?)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = from.match(m_sql);
    if (!match.hasMatch())
        return {};
    QString name = match.captured(1);
    if (name.size() > 1 && !name.front().isLetterOrNumber() && name.front() != QLatin1Char('_'))
        name = name.mid(1, name.size() - 2);
    return name;
}

bool Recordset::writeRow(Row &row)
{
    QSqlDatabase db = m_connection.database();
    if (!db.isOpen())
        return fail(ado::adErrObjectClosed, QStringLiteral("The connection is closed."));
    const QString table = tableName();
    if (table.isEmpty() || m_columns.isEmpty())
        return fail(ado::adErrIllegalOperation, QStringLiteral("This record set cannot be updated."));
    QSqlDriver *driver = db.driver();
    auto ident = [driver](const QString &name, QSqlDriver::IdentifierType type) {
        return driver->escapeIdentifier(name, type);
    };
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
            sql = engine == DbEngine::MySql
                ? QStringLiteral("INSERT INTO %1 () VALUES ()").arg(ident(table, QSqlDriver::TableName))
                : QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(ident(table, QSqlDriver::TableName));
        else
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(ident(table, QSqlDriver::TableName), names.join(QStringLiteral(", ")),
                           marks.join(QStringLiteral(", ")));
    } else {
        if (row.original.first().isNull())
            return fail(ado::adErrRowChanged, QStringLiteral("The row has no key to find it again by."));
        QStringList sets;
        for (int i = 0; i < m_columns.size(); ++i) {
            if (!row.changed[i])
                continue;
            sets << ident(m_columns[i].name, QSqlDriver::FieldName) + QStringLiteral(" = ?");
            values << row.values[i];
        }
        QStringList where;
        where << ident(m_columns.first().name, QSqlDriver::FieldName) + QStringLiteral(" = ?");
        values << row.original.first();
        for (int i = 1; i < m_columns.size(); ++i) {
            if (row.changed[i])
                where << sameValue(engine, ident(m_columns[i].name, QSqlDriver::FieldName), values,
                                   row.original[i]);
        }
        sql = QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                  .arg(ident(table, QSqlDriver::TableName), sets.join(QStringLiteral(", ")),
                       where.join(QStringLiteral(" AND ")));
    }

    QSqlQuery query(db);
    if (!runQuery(query, sql, values)) {
        m_error = engineError(query.lastError());
        qCWarning(lcDb).noquote() << "Row not written:" << m_error.text();
        return false;
    }
    if (row.added) {
        const QVariant key = query.lastInsertId();
        if (!row.changed.first() && key.isValid())
            row.values[0] = key;
        row.added = false;
    } else if (query.numRowsAffected() == 0) {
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
        const QString table = tableName();
        if (!db.isOpen() || table.isEmpty() || row->original.first().isNull())
            return fail(ado::adErrIllegalOperation, QStringLiteral("This row cannot be deleted."));
        QSqlQuery query(db);
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                .arg(db.driver()->escapeIdentifier(table, QSqlDriver::TableName),
                                     db.driver()->escapeIdentifier(m_columns.first().name,
                                                                   QSqlDriver::FieldName));
        if (!runQuery(query, sql, {row->original.first()})) {
            m_error = engineError(query.lastError());
            return false;
        }
        if (query.numRowsAffected() == 0)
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
    if (value.isNull()) {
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

DbError dbExecute(const DbConnection &connection, const QString &sql, const QVariantList &values,
                  qint64 *rowsAffected)
{
    QSqlDatabase db = connection.database();
    if (!db.isOpen())
        return {ado::adErrObjectClosed, QStringLiteral("There is no open connection to run the statement on."), {}};
    QSqlQuery query(db);
    if (!runQuery(query, sql, values)) {
        DbError error = engineError(query.lastError());
        qCWarning(lcDb).noquote() << "Statement refused:" << error.text() << "in" << sql.left(500);
        return error;
    }
    if (rowsAffected)
        *rowsAffected = query.numRowsAffected();
    return {};
}

void setStatementHook(StatementHook hook)
{
    statementHook.store(hook);
}
