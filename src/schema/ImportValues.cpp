/*
 * Decides how one value travels from the source to the target and whether it fits there.
 * copiedColumns pairs each source column with a TargetColumn derived from the declared type;
 * CopiedColumns::convert then takes a row through copiedValue, which normalizes, and misfit, which
 * judges the normalized value against the column's limits. A refusal is returned as a text with
 * its parameters, and an empty Refusal means that the value fits. Beside that path stand two ways
 * to build a comparison key from a list of values, an exact one for whole numbers and a tolerant
 * one for text, and small readers for rows, settings and ids. Nothing here writes to a database.
 */
#include "ImportValues.h"

#include "ImportPlan.h"

#include "PreparedStatement.h"

#include <QHash>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace ImportValues {

namespace {

// Whether a text holds printable ASCII and blanks only: its decomposition
// is itself, and its case folding its lower case.
bool isPlainAscii(const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() >= 0x7F || (c.unicode() < 0x20 && !c.isSpace()))
            return false;
    }
    return true;
}

// A whole number of a column's kind, from a value as copiedValue makes it;
// false when the value is no whole number.
bool wholeNumberOf(const QVariant &value, qint64 &number, bool &outOfRange)
{
    // Set afresh on each call, since a true result has two meanings: number is usable, or the
    // value is whole but too large and number is not to be used.
    outOfRange = false;
    switch (value.metaType().id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        number = value.toLongLong();
        return true;
    case QMetaType::ULongLong:
        outOfRange = value.toULongLong() > quint64(std::numeric_limits<qint64>::max());
        number = outOfRange ? 0 : value.toLongLong();
        return true;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double real = value.toDouble();
        // 3.0 passes as 3; 3.5, infinity and NaN are no whole numbers.
        if (!std::isfinite(real) || std::floor(real) != real)
            return false;
        // Beyond what a whole number of 64 bits holds.
        outOfRange = real < -9.2e18 || real > 9.2e18;
        // The bound of 9.2e18 lies just under the 64-bit limit of about 9.223e18, so the cast is
        // made only where it is defined; C++ leaves converting a double outside the range
        // undefined.
        number = outOfRange ? 0 : qint64(real);
        return true;
    }
    case QMetaType::QString: {
        bool ok = false;
        number = value.toString().toLongLong(&ok);
        if (ok)
            return true;
        // Digits only, but more than 64 bits hold.
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]+$"));
        // Keeps two refusals apart: "99999999999999999999" is a number out of range, "12a" is no
        // number at all.
        outOfRange = digits.match(value.toString()).hasMatch();
        return outOfRange;
    }
    default:
        return false;
    }
}

} // namespace

// The driver chooses the quoting marks, which differ between the databases. Without a driver the
// name comes back unchanged.
QString quoted(const DbConnection &connection, const QString &name, QSqlDriver::IdentifierType type)
{
    const QSqlDriver *driver = connection.database().driver();
    return driver ? driver->escapeIdentifier(name, type) : name;
}

// Only value is trimmed, so text has to be given without outer blanks. A null value reads as empty
// text.
bool sameText(const QVariant &value, const char *text)
{
    return value.toString().trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0;
}

// Values that differ only in case, accents or outer blanks get the same key: "Één " is decomposed,
// loses its marks and is folded to "een". Types do not count either, so the number 5 and the text
// "5" agree.
QString looseKey(const QVariantList &values)
{
    QString key;
    for (const QVariant &value : values) {
        if (value.isNull()) {
            // A mark of its own keeps null apart from an empty text, which adds nothing but the
            // separator.
            key += QStringLiteral("\x01N");
        } else if (const QString text = value.toString(); isPlainAscii(text)) {
            // Nothing to decompose and no marks: the same key, without the
            // cost of the normalization on every dossier of a large import.
            key += text.toLower().trimmed();
        } else {
            const QString decomposed = value.toString().normalized(QString::NormalizationForm_KD);
            QString bare;
            bare.reserve(decomposed.size());
            for (const QChar c : decomposed) {
                if (!c.isMark())
                    bare += c;
            }
            key += bare.toCaseFolded().trimmed();
        }
        // Closes every value, so that ("ab", "c") and ("a", "bc") do not run together into one
        // key.
        key += QChar(0x1F);
    }
    return key;
}

// Each value becomes a tag, with eight bytes after it for a number: (7, null) gives I, the bytes
// of 7, then N, ten bytes in all. The tag fixes the length, so different lists cannot yield the
// same key. On false the key may be half filled and must not be used.
bool wholeNumberKey(const QVariantList &values, QByteArray &key)
{
    key.clear();
    for (const QVariant &value : values) {
        if (value.isNull()) {
            key += 'N';
            continue;
        }
        qint64 number = 0;
        switch (value.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::UInt:
            number = value.toLongLong();
            break;
        case QMetaType::ULongLong:
            if (value.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
                return false;
            number = value.toLongLong();
            break;
        default:
            return false;
        }
        key += 'I';
        // Widening to 64 bits first gives an int 7 and a long 7 the same bytes. They stand in the
        // machine's own byte order, so keys suit comparison in memory, not storage.
        key.append(reinterpret_cast<const char *>(&number), sizeof number);
    }
    return true;
}

// The order of the cases matters. Null stays null even in a yes/no or number column. A blank text
// becomes 0 in a number column but null in a text column, where empty and null thus end up the
// same. Text for a number column stays a trimmed text, " 12 " becoming "12", and it is misfit that
// finds out whether it is a number.
QVariant copiedValue(const QVariant &value, ado::DataType type)
{
    if (value.isNull())
        return QVariant();
    if (type == ado::adBoolean)
        return QVariant(value.toBool() ? 1 : 0);
    const bool isString = value.metaType().id() == QMetaType::QString;
    if (ado::isNumeric(type)) {
        // The file database lets a text into a number column; it goes on
        // as the number column takes it.
        if (!isString)
            return value;
        const QString number = value.toString().trimmed();
        return number.isEmpty() ? QVariant(0) : QVariant(number);
    }
    if (ado::isText(type) || isString) {
        const QString text = value.toString().trimmed();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    return value;
}

// Rows are added to what the list already holds, and those read before a failure stay in it, so
// the caller has to look at the error before using them.
DbError readRows(const DbConnection &connection, const QString &sql, QList<QVariantList> &rows)
{
    PreparedStatement statement(connection, sql);
    if (!statement.exec())
        return statement.lastError();
    const int fields = statement.fieldCount();
    while (statement.next()) {
        QVariantList row;
        row.reserve(fields);
        for (int i = 0; i < fields; ++i)
            row << statement.value(i);
        rows << row;
    }
    // next() returns false both at the end and on a failure; only the error tells which. It is
    // taken before finish() so that ending the statement cannot affect it.
    const DbError error = statement.lastError();
    statement.finish();
    return error;
}

// Empty stands for a missing setting, an empty one and a failed read alike; a caller cannot tell
// them apart.
QString settingOf(const DbConnection &connection, const QString &section, const QString &key)
{
    PreparedStatement read(connection, QStringLiteral("select Value from tblSettings where Section = ? and SKey = ?"));
    if (read.exec({section, key}) && read.next())
        return read.value(0).toString().trimmed();
    return {};
}

qint64 boundedId(qint64 id)
{
    return id < -kMostId || id > kMostId ? kNoSuchId : id;
}

// Null and anything that does not convert give 0, whereas a number beyond kMostId on either side
// gives kNoSuchId through boundedId.
qint64 idOf(const QVariant &value)
{
    bool ok = false;
    const qint64 id = value.toLongLong(&ok);
    return ok && !value.isNull() ? boundedId(id) : 0;
}

// Rows past the limit are dropped without a sign, so the list's size is no count of the rows met.
void nameRow(QStringList &named, const QString &row)
{
    if (named.size() < DatabaseImport::kMostNamed)
        named << row;
}

// The tests run from special to general: tinyint(1) must be caught as yes/no before the test for
// "int" makes it a number, while tinyint(4) goes on to be a whole number from -128 to 127. A type
// that matches none of the tests keeps the defaults of TargetColumn.
TargetColumn targetColumn(const QString &name, const QString &declaredType)
{
    TargetColumn column;
    column.name = name;
    const QString declared = declaredType.trimmed().toLower();
    static const QRegularExpression sized(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
    const QRegularExpressionMatch size = sized.match(declared);
    if (declared.contains(QLatin1String("bit")) || declared.contains(QLatin1String("bool"))
        || declared.startsWith(QLatin1String("tinyint(1)"))) {
        column.kind = TargetColumn::Kind::YesNo;
    } else if (declared.contains(QLatin1String("int"))) {
        column.kind = TargetColumn::Kind::WholeNumber;
        // The server's whole numbers are as wide as their type; the file
        // database's are all 64 bits wide.
        const bool unsignedType = declared.contains(QLatin1String("unsigned"));
        // Stays 64 for bigint, and for "integer", which none of the prefixes below match; "int",
        // "int(11)" and "int unsigned" become 32.
        int bits = 64;
        if (declared.startsWith(QLatin1String("tinyint")))
            bits = 8;
        else if (declared.startsWith(QLatin1String("smallint")))
            bits = 16;
        else if (declared.startsWith(QLatin1String("mediumint")))
            bits = 24;
        else if (declared.startsWith(QLatin1String("int(")) || declared == QLatin1String("int")
                 || declared.startsWith(QLatin1String("int ")))
            bits = 32;
        // smallint unsigned gives 0 to 65535, plain smallint -32768 to 32767. 64 bits are handled
        // apart because the shift would overflow; the unsigned 64-bit type is cut at the signed
        // maximum, the most that the field can hold.
        if (unsignedType) {
            column.least = 0;
            column.most = bits == 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << bits) - 1;
        } else {
            column.least = bits == 64 ? std::numeric_limits<qint64>::min() : -(qint64(1) << (bits - 1));
            column.most = bits == 64 ? std::numeric_limits<qint64>::max() : (qint64(1) << (bits - 1)) - 1;
        }
    } else if (declared.contains(QLatin1String("char")) || declared.contains(QLatin1String("text"))
               || declared.contains(QLatin1String("clob"))) {
        column.kind = TargetColumn::Kind::Text;
        // Either bytes or characters is set, not both: varchar(50) counts 50 characters, tinytext
        // 255 bytes. A declaration without a usable size sets neither, and misfit then applies no
        // length limit.
        if (declared.startsWith(QLatin1String("tinytext")))
            column.bytes = 255;
        else if (declared.startsWith(QLatin1String("mediumtext")))
            column.bytes = 16777215;
        else if (declared.startsWith(QLatin1String("longtext")))
            column.bytes = 4294967295LL;
        // A bare "text" of the server holds 65535 bytes; the file
        // database's (TEXT COLLATE NOCASE) has no limit.
        else if (declared == QLatin1String("text"))
            column.bytes = 65535;
        else if (size.hasMatch())
            column.characters = size.captured(1).toLongLong();
    }
    return column;
}

// Narrows the range further for a column that is a table's stableId or refers to one in
// ImportPlan, so that misfit refuses an id larger than kMostId even where the column itself could
// store it.
TargetColumn targetColumn(const QString &table, const QString &name, const QString &declaredType)
{
    TargetColumn column = targetColumn(name, declaredType);
    if (column.kind != TargetColumn::Kind::WholeNumber)
        return column;
    bool isId = false;
    for (const DatabaseImport::Table &known : DatabaseImport::tables())
        isId = isId
            || (known.name.compare(table, Qt::CaseInsensitive) == 0 && known.stableId.compare(name, Qt::CaseInsensitive) == 0);
    for (const ImportPlan::Reference &reference : ImportPlan::references())
        isId = isId
            || (reference.table.compare(table, Qt::CaseInsensitive) == 0
                && reference.column.compare(name, Qt::CaseInsensitive) == 0);
    if (isId) {
        // qMax and qMin can only tighten, so a column type that is narrower than the id range
        // keeps its own bounds.
        column.least = qMax(column.least, -kMostId);
        column.most = qMin(column.most, kMostId);
    }
    return column;
}

// Expects a value that copiedValue has already handled. Null fits every column here, so whether
// the target demands a value is not judged.
DatabaseImport::Refusal misfit(const QVariant &copied, const TargetColumn &column)
{
    if (copied.isNull())
        return {};
    const int type = copied.metaType().id();
    if (type == QMetaType::QByteArray)
        return {QStringLiteral("binaire gegevens in kolom $%$"), {column.name}};
    switch (column.kind) {
    case TargetColumn::Kind::Other:
    case TargetColumn::Kind::YesNo:
        return {};
    case TargetColumn::Kind::WholeNumber: {
        qint64 number = 0;
        bool outOfRange = false;
        if (!wholeNumberOf(copied, number, outOfRange))
            return {QStringLiteral("geen geheel getal in kolom $%$"), {column.name}};
        if (outOfRange || number < column.least || number > column.most)
            return {QStringLiteral("een getal buiten het bereik van kolom $%$"), {column.name}};
        return {};
    }
    case TargetColumn::Kind::Text: {
        // A value that is not text has no length to test and passes, even though the target column
        // holds text.
        if (type != QMetaType::QString)
            return {};
        const QString text = copied.toString();
        if (text.contains(QChar(u'\0')))
            return {QStringLiteral("een NUL-teken in kolom $%$"), {column.name}};
        // size() counts UTF-16 units, never fewer than the characters, so the costly conversion
        // runs only when that count is over. Fifty emoji make 100 units but 50 characters, and fit
        // varchar(50).
        if (column.characters > 0 && text.size() > column.characters
            && text.toUcs4().size() > column.characters)
            return {QStringLiteral("een tekst van meer dan $%$ tekens in kolom $%$"),
                    {QString::number(column.characters), column.name}};
        // One UTF-16 unit takes at most three bytes in UTF-8, so a text of 85 units surely fits
        // 255 bytes and is not encoded; from 86 units on the real bytes are counted.
        if (column.bytes > 0 && text.size() * 3 > column.bytes && text.toUtf8().size() > column.bytes)
            return {QStringLiteral("een tekst die te lang is voor kolom $%$"), {column.name}};
        return {};
    }
    }
    return {};
}

// The result indexes names, types and target alike; the same column stands one place further in
// the source row.
int CopiedColumns::indexOf(const QString &name) const
{
    for (int i = 0; i < size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

DatabaseImport::Refusal CopiedColumns::convert(const std::function<QVariant(int)> &sourceValue,
                                               QVariantList &values) const
{
    values.resize(size());
    DatabaseImport::Refusal first;
    for (int i = 0; i < size(); ++i) {
        // Source column 0 is left out by copiedColumns, hence the shift by one.
        const QVariant value = sourceValue(i + 1);
        // Binary data is told before the conversion makes a text of it.
        if (!first.isRefused() && !value.isNull() && value.metaType().id() == QMetaType::QByteArray)
            first = {QStringLiteral("binaire gegevens in kolom $%$"), {names.at(i)}};
        // Conversion goes on after a refusal, so values is complete in any case, while only the
        // first reason is kept.
        values[i] = copiedValue(value, types.at(i));
        if (!first.isRefused())
            first = misfit(values.at(i), target.at(i));
    }
    return first;
}

CopiedColumns copiedColumns(const PreparedStatement &sourceRows, const DbConnection &to, const QString &table)
{
    // Keyed in lower case, because the two databases may spell the same column name differently.
    QHash<QString, QString> declared;
    for (const DbConnection::ColumnInfo &column : to.columnsOf(table))
        declared.insert(column.name.toLower(), column.declaredType);
    CopiedColumns columns;
    const int fieldCount = sourceRows.fieldCount();
    for (int i = 1; i < fieldCount; ++i) {
        const QString name = sourceRows.fieldName(i);
        // A source column that the target lacks yields an empty declared type here, and so no kind
        // or limits of its own; it stays in the list all the same.
        const TargetColumn target = targetColumn(table, name, declared.value(name.toLower()));
        columns.names << name;
        // A yes/no column of the target gets 1 or 0 whatever the source
        // stored.
        columns.types << (target.kind == TargetColumn::Kind::YesNo ? ado::adBoolean : sourceRows.fieldType(i));
        columns.target << target;
    }
    return columns;
}

} // namespace ImportValues
