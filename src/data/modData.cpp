#include "modData.h"

namespace modData {

namespace {

// Numbers are pasted bare into statements; a value that is not a number
// (the file database lets any text into a number column) is quoted instead,
// so that copied data can never become part of the statement.
bool isPlainNumber(const QString &text)
{
    bool ok = false;
    text.toDouble(&ok);
    return ok;
}

} // namespace

RecordsetPtr fncOpenRecordset(const QString &prmSql, qint32 prmCommandType,
                              const DbConnection &prmDbConnection)
{
    return fncOpenRecordset(prmSql, prmCommandType, prmDbConnection, {});
}

RecordsetPtr fncOpenRecordset(const QString &prmSql, qint32 prmCommandType,
                              const DbConnection &prmDbConnection, const QVariantList &prmValues,
                              Prepare prmPrepare)
{
    if (prmCommandType != ado::adCmdText) {
        return Recordset::closedWithError(
            {ado::adErrIllegalOperation, QStringLiteral("Only SQL text can be run as a record set."), {}});
    }
    // On MySQL the record set doubles every backslash of the statement, as
    // every road that sends statement text there does.
    return Recordset::open(prmDbConnection, prmSql, prmValues, prmPrepare);
}

bool fncIsMySql(const DbConnection &prmDbConnection)
{
    return prmDbConnection.dbmsName().toLower() == QLatin1String("mysql");
}

QString fncSqlString(const QString &prmText, bool prmQuote)
{
    if (prmText.isEmpty())
        return QStringLiteral("null");
    QString body = prmText;
    body.replace(QLatin1Char('\''), QLatin1String("''"));
    return prmQuote ? QLatin1Char('\'') + body + QLatin1Char('\'') : body;
}

QString fncZeroIfEmpty(const QString &prmText)
{
    return prmText.isEmpty() ? QStringLiteral("0") : prmText;
}

QString fncFieldToSql(const Field &prmField)
{
    const QVariant value = prmField.Value();
    if (value.isNull())
        return QStringLiteral("null");
    const ado::DataType type = prmField.Type();
    if (type == ado::adBoolean)
        return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    const QString text = value.toString().trimmed();
    if (ado::isNumeric(type)) {
        const QString number = fncZeroIfEmpty(text);
        return isPlainNumber(number) ? number : fncSqlString(number, true);
    }
    if (ado::isText(type))
        return fncSqlString(text, true);
    return text;
}

} // namespace modData
