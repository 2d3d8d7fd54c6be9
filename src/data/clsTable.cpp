#include "clsTable.h"

#include "PromptService.h"
#include "modCreateGuid.h"
#include "modData.h"

#include <cmath>

namespace {

// A number read the way the program has always read typed numbers: blanks
// anywhere are ignored, "." is the decimal point, reading stops at the first
// character that cannot continue the number, and no number at all is 0.
double readNumber(const QString &text)
{
    QString s;
    s.reserve(text.size());
    for (QChar c : text) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            s.append(c);
    }
    int i = 0;
    const int n = s.size();
    auto digit = [&s](int k) { return s.at(k) >= QLatin1Char('0') && s.at(k) <= QLatin1Char('9'); };
    if (i < n && (s.at(i) == QLatin1Char('-') || s.at(i) == QLatin1Char('+')))
        ++i;
    const int mantissaStart = i;
    while (i < n && digit(i))
        ++i;
    if (i < n && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < n && digit(i))
            ++i;
    }
    if (i == mantissaStart || (i == mantissaStart + 1 && s.at(mantissaStart) == QLatin1Char('.')))
        return 0;
    int end = i;
    if (i < n && (s.at(i).toLower() == QLatin1Char('e') || s.at(i).toLower() == QLatin1Char('d'))) {
        int j = i + 1;
        if (j < n && (s.at(j) == QLatin1Char('-') || s.at(j) == QLatin1Char('+')))
            ++j;
        if (j < n && digit(j)) {
            while (j < n && digit(j))
                ++j;
            end = j;
        }
    }
    QString number = s.left(end);
    if (end > i)
        number[i] = QLatin1Char('e');
    return number.toDouble();
}

bool isWholeNumberType(ado::DataType type)
{
    switch (type) {
    case ado::adSingle:
    case ado::adDouble:
    case ado::adDecimal:
    case ado::adNumeric:
    case ado::adVarNumeric:
        return false;
    default:
        return ado::isNumeric(type);
    }
}

} // namespace

clsTable::~clsTable()
{
    if (lclConnected)
        CloseDataSource();
    lclRecordSet.reset();
}

void clsTable::setCriteria(const QString &strValue, const QVariantList &values)
{
    lclCriteria = strValue;
    lclCriteriaValues = values;
}

bool clsTable::keepError(const DbError &error)
{
    lclError = error;
    return !error.isError();
}

// Plain box, the program's title, the description, a blank and the number.
// Inside a unit of work the error is only kept (lastError): the caller
// tells it once its unit has ended, for a box shown inside the unit would
// hold the unit's locks for as long as it stays open.
void clsTable::report(const DbError &error)
{
    if (lclPrompts && !lclDbConnection.inTransaction())
        lclPrompts->msgBox(QStringLiteral("%1 %2").arg(error.description).arg(error.number), prompt::OkOnly,
                           PromptService::applicationTitle());
}

bool clsTable::onRow() const
{
    return lclRecordSet && lclRecordSet->isOpen() && !lclRecordSet->Eof() && !lclRecordSet->Bof();
}

bool clsTable::OpenDbConnection()
{
    lclConnected = false;
    QString sql = QStringLiteral("select * from ") + lclTableName;
    if (!lclCriteria.isEmpty())
        sql += QStringLiteral(" where ") + lclCriteria;
    if (!lclOrdering.isEmpty())
        sql += QStringLiteral(" order by ") + lclOrdering;
    lclRecordSet = modData::fncOpenRecordset(sql, ado::adCmdText, lclDbConnection, lclCriteriaValues);
    keepError(lclRecordSet->lastError());
    // A refused statement still counts as connected, with a closed set: the
    // callers read that as "no rows".
    lclConnected = true;
    return true;
}

void clsTable::CloseDataSource()
{
    if (lclRecordSet && lclConnected) {
        if (lclRecordSet->isOpen())
            lclRecordSet->Close();
        lclRecordSet.reset();
    }
}

void clsTable::ReQuery()
{
    if (!lclConnected)
        return;
    CloseDataSource();
    OpenDbConnection();
}

qint32 clsTable::RecordCount() const
{
    return lclConnected && lclRecordSet ? lclRecordSet->RecordCount() : 0;
}

bool clsTable::Eof() const
{
    if (!lclConnected || !lclRecordSet)
        return true;
    return lclRecordSet->Eof() || lclRecordSet->RecordCount() == 0;
}

bool clsTable::Bof() const
{
    if (!lclConnected || !lclRecordSet)
        return true;
    return lclRecordSet->Bof();
}

qint32 clsTable::AbsolutePosition() const
{
    return lclConnected && lclRecordSet ? lclRecordSet->AbsolutePosition() : 0;
}

void clsTable::setAbsolutePosition(qint32 lPos)
{
    if (lclConnected && lclRecordSet && lPos >= 1)
        keepError(lclRecordSet->setAbsolutePosition(lPos) ? DbError{} : lclRecordSet->lastError());
}

void clsTable::Move(qint32 lMoveCount)
{
    if (lclConnected && lclRecordSet)
        keepError(lclRecordSet->Move(lMoveCount) ? DbError{} : lclRecordSet->lastError());
}

void clsTable::MoveFirst()
{
    if (lclConnected && lclRecordSet && lclRecordSet->isOpen() && lclRecordSet->RecordCount() > 0)
        lclRecordSet->MoveFirst();
}

void clsTable::MoveLast()
{
    if (lclConnected && lclRecordSet && lclRecordSet->RecordCount() > 0)
        lclRecordSet->MoveLast();
}

void clsTable::MoveNext()
{
    // Moving on from the last row, or past the end, is harmless here.
    if (lclConnected && lclRecordSet && lclRecordSet->RecordCount() > 0 && !lclRecordSet->Eof())
        lclRecordSet->MoveNext();
}

void clsTable::MovePrevious()
{
    if (lclConnected && lclRecordSet)
        keepError(lclRecordSet->MovePrevious() ? DbError{} : lclRecordSet->lastError());
}

QVariant clsTable::GetFieldLength(const QString &prmFieldName)
{
    if (!onRow())
        return 0;
    const Field field = lclRecordSet->Fields(prmFieldName);
    if (!field.isValid()) {
        keepError(lclRecordSet->lastError());
        return 0;
    }
    return field.DefinedSize();
}

QVariant clsTable::GetField(const QString &prmFieldName)
{
    if (!onRow())
        return {};
    const Field field = lclRecordSet->Fields(prmFieldName);
    if (!field.isValid()) {
        keepError(lclRecordSet->lastError());
        return {};
    }
    const QVariant value = field.Value();
    if (value.isNull()) {
        if (ado::isNumeric(field.Type()))
            return 0;
        return QString();
    }
    return value.toString().trimmed();
}

QVariant clsTable::SetField(const QString &prmFieldName, QVariant &prmFieldValue)
{
    if (!onRow())
        return {};
    Field field = lclRecordSet->Fields(prmFieldName);
    if (!field.isValid()) {
        keepError(lclRecordSet->lastError());
        return {};
    }
    const ado::DataType type = field.Type();
    // One rule for every number column, whatever size the engine gives it
    // (the stable ids are INTEGER on the file database and BIGINT on MySQL).
    if (ado::isNumeric(type)) {
        if (prmFieldValue.isNull()) {
            keepError({ado::adErrIllegalOperation,
                       QStringLiteral("Invalid use of Null for the number field %1.").arg(prmFieldName), {}});
            return {};
        }
        const bool whole = isWholeNumberType(type);
        if (whole && prmFieldValue.toString().isEmpty())
            prmFieldValue = QStringLiteral("0");
        const double number = readNumber(prmFieldValue.toString());
        if (whole)
            field.setValue(qint64(std::nearbyint(number)));
        else
            field.setValue(number);
    } else if (prmFieldValue.isNull()) {
        field.setValue(QVariant());
    } else if (type == ado::adBoolean) {
        field.setValue(prmFieldValue);
    } else {
        field.setValue(prmFieldValue.toString().trimmed());
    }
    return {};
}

bool clsTable::SaveNewRow(const QString &prmIdField, const QString &prmUpdateField, qint32 &prmId,
                          const QString &prmNewIdField)
{
    return saveNewRow(prmIdField, prmUpdateField, &prmId, prmNewIdField);
}

bool clsTable::SaveNewRow(const QString &prmIdField, const QString &prmUpdateField, const QString &prmNewIdField)
{
    return saveNewRow(prmIdField, prmUpdateField, nullptr, prmNewIdField);
}

bool clsTable::saveNewRow(const QString &prmIdField, const QString &prmUpdateField, qint32 *prmId,
                          const QString &prmNewIdField)
{
    QString marker;
    if (modCreateGuid::fncCreateGuid(marker) != 0) {
        DbError error{ado::adErrIllegalOperation, QStringLiteral("No new GUID could be made."), {}};
        report(error);
        return keepError(error);
    }
    const QString guid = modData::fncSqlString(marker, true);
    const DbError inserted = dbExecute(lclDbConnection, QStringLiteral("Insert into %1 (%2) Values (%3)")
                                                            .arg(lclTableName, prmUpdateField, guid));
    if (inserted.isError()) {
        report(inserted);
        return keepError(inserted);
    }

    // From here on a failure must not leave the half-made row behind.
    auto abandon = [&](const DbError &error) {
        report(error);
        // The first error is the one the caller hears of; a delete that
        // fails as well is in the log and changes nothing about it.
        (void)dbExecute(lclDbConnection,
                        QStringLiteral("Delete from %1 where %2 = ?").arg(lclTableName, prmUpdateField), {marker});
        return keepError(error);
    };
    lclRecordSet = modData::fncOpenRecordset(
        QStringLiteral("Select * from %1 where %2 = %3").arg(lclTableName, prmUpdateField, guid),
        ado::adCmdText, lclDbConnection);
    if (!lclRecordSet->isOpen() || lclRecordSet->Eof()) {
        DbError error = lclRecordSet->lastError();
        if (!error.isError())
            error = {ado::adErrNoCurrentRecord,
                     QStringLiteral("Either BOF or EOF is True, or the current record has been deleted."), {}};
        return abandon(error);
    }
    Field idField = lclRecordSet->Fields(prmIdField);
    if (!idField.isValid())
        return abandon(lclRecordSet->lastError());
    const qint32 newId = idField.Value().toInt();
    if (!prmNewIdField.isEmpty()) {
        Field stableId = lclRecordSet->Fields(prmNewIdField);
        if (!stableId.isValid() || !stableId.setValue(newId))
            return abandon(lclRecordSet->lastError());
    }
    if (!lclRecordSet->Update())
        return abandon(lclRecordSet->lastError());
    if (prmId)
        *prmId = newId;
    return keepError({});
}

bool clsTable::UpdateCurrentRow()
{
    if (!lclRecordSet)
        return keepError({ado::adErrObjectClosed, QStringLiteral("The table is not open."), {}});
    if (lclRecordSet->Update())
        return keepError({});
    // Another user changed or deleted the row since it was read, or the
    // engine gave the unit up to end a deadlock: the caller learns it from
    // the answer and lastError(), without a message, and decides.
    if (!lclRecordSet->lastError().isConflict() && !lclRecordSet->lastError().isLockConflict())
        report(lclRecordSet->lastError());
    return keepError(lclRecordSet->lastError());
}

bool clsTable::DeleteCurrentRow()
{
    if (!lclRecordSet || !onRow())
        return keepError(lclRecordSet ? lclRecordSet->lastError()
                                      : DbError{ado::adErrObjectClosed, QStringLiteral("The table is not open."), {}});
    const QString table = lclTableName.trimmed();
    QString linkColumn;
    if (table.compare(QLatin1String("tbldossierreftabs"), Qt::CaseInsensitive) == 0)
        linkColumn = QStringLiteral("reftabid");
    else if (table.compare(QLatin1String("tbldossierreference"), Qt::CaseInsensitive) == 0)
        linkColumn = QStringLiteral("refid");

    // The row and the rows that link to it go together or not at all; a
    // caller's own unit of work takes this one in.
    DbTransaction transaction(lclDbConnection);
    if (!linkColumn.isEmpty()) {
        const Field link = lclRecordSet->Fields(linkColumn);
        if (!link.isValid())
            return keepError(lclRecordSet->lastError());
        const DbError unlinked = dbExecute(
            lclDbConnection, QStringLiteral("Delete from %1uplink where serverrefid = ?").arg(table), {link.Value()});
        if (unlinked.isError())
            return keepError(unlinked);
    }
    if (!lclRecordSet->Delete())
        return keepError(lclRecordSet->lastError());
    if (transaction.isActive() && !transaction.commit())
        return keepError({ado::adErrEngine, QStringLiteral("The delete could not be committed."), {}});
    return keepError({});
}
