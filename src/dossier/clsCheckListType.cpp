/*
 * Holds one checklist in memory between a load by key and a save that replaces all its rows.
 * GetType reads the items and remembers the row ids as a stamp; UpdateCurrentType compares that
 * stamp under a lock, deletes and reinserts the rows, and keeps the new stamp after the commit.
 * lclLoaded stops a partly read list from being saved, and lclStamped tells whether there is a
 * stamp to compare. Results are numbers, and lclError holds the details behind kDatabaseError.
 */
#include "clsCheckListType.h"

#include "CheckListRows.h"
#include "Recordset.h"
#include "modData.h"

namespace {

QString trimmedText(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Texts the settings window leaves empty are stored as null.
QVariant nullIfEmptyText(const QString &value)
{
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

DbError checkListErrorOf(const RecordsetPtr &rs)
{
    if (rs->lastError().isError())
        return rs->lastError();
    return {ado::adErrObjectClosed, QStringLiteral("The statement gave no rows to read."), {}};
}

} // namespace

qint32 clsCheckListType::fail(const DbError &error)
{
    lclError = error;
    return kDatabaseError;
}

void clsCheckListType::setCheckListTabType(const QString &prmKey)
{
    // The stamp describes the rows of the old key; compared with those of another key it would
    // report a change nobody made. The items stay, so the next save writes them under the new key
    // without a comparison.
    if (prmKey != lclKey)
        lclStamped = false;
    lclKey = prmKey;
}

DbError clsCheckListType::readStamp(QString &stamp)
{
    stamp.clear();
    RecordsetPtr ids = modData::fncOpenRecordset(
        QStringLiteral("Select Id from tblCheckListFields where TabType = ? order by Id"), ado::adCmdText,
        lclDbConnection, {lclKey});
    if (!ids->isOpen())
        return checkListErrorOf(ids);
    QStringList parts;
    for (; !ids->Eof(); ids->MoveNext())
        parts << ids->Fields(0).Value().toString();
    // Rows 4, 5 and 9 give "4,5,9"; the ordering by Id makes two readings comparable. A checklist
    // without rows gives an empty stamp, which is a valid one, so lclStamped is kept as a separate
    // flag.
    stamp = parts.join(QLatin1Char(','));
    return {};
}

qint32 clsCheckListType::GetType(const QString &prmCheckListTabType, const QString &prmDossierType)
{
    lclError = {};
    if (prmCheckListTabType.isEmpty() && lclKey.isEmpty())
        return kNoTabType;
    if (prmDossierType.isEmpty())
        return kNoConnection;
    setCheckListTabType(prmDossierType + QLatin1Char('^') + prmCheckListTabType);
    // Dropped before the connection is tested and the rows are read, so that any failure from here
    // on leaves the object unloaded and UpdateCurrentType answers kNotLoaded.
    lclFields.clear();
    lclLoaded = false;
    lclStamped = false;
    if (lclDbConnection.isNull() || !lclDbConnection.isOpen())
        return kNoConnection;

    RecordsetPtr rows = modData::fncOpenRecordset(
        QStringLiteral("Select * FROM tblCheckListFields where TabType = ? Order by intOrder, Id"), ado::adCmdText,
        lclDbConnection, {lclKey});
    if (!rows->isOpen())
        return fail(checkListErrorOf(rows));
    for (; !rows->Eof(); rows->MoveNext()) {
        clsField item;
        item.setFieldId(trimmedText(rows->Fields(QStringLiteral("Id")).Value()).toInt());
        item.setFieldDescription(trimmedText(rows->Fields(QStringLiteral("FieldDescription")).Value()));
        item.setOrder(trimmedText(rows->Fields(QStringLiteral("intOrder")).Value()).toInt());
        item.setNumberToRecieve(trimmedText(rows->Fields(QStringLiteral("NumberToRecieve")).Value()).toInt());
        item.setDescriptionsToCheck(trimmedText(rows->Fields(QStringLiteral("DescriptionsToCheck")).Value()));
        // Checked for each row, because a value that could not be read may look like an empty text
        // or 0 and would be written back by the next save.
        if (rows->lastError().isError())
            return fail(rows->lastError());
        lclFields.append(item);
    }
    if (const DbError stamped = readStamp(lclStamp); stamped.isError())
        return fail(stamped);
    // Set only when both the items and the stamp were read. A checklist without items counts as
    // loaded too, so after kNoItems it can be filled and saved.
    lclLoaded = true;
    lclStamped = true;
    return lclFields.isEmpty() ? kNoItems : 0;
}

qint32 clsCheckListType::NewType(qint32 prmCheckListTabId)
{
    if (prmCheckListTabId != 0)
        lclCheckListId = prmCheckListTabId;
    lclFields.clear();
    // An empty list is complete in itself, so it may be saved even after a failed load. The key
    // and the stamp are kept.
    lclLoaded = true;
    return 0;
}

qint32 clsCheckListType::UpdateCurrentType()
{
    lclError = {};
    if (lclDbConnection.isNull() || !lclDbConnection.isOpen())
        return kNoConnection;
    if (!lclLoaded)
        return kNotLoaded;
    DbTransaction unit(lclDbConnection);
    if (!unit.isActive())
        return fail(unit.error());
    // Two programs saving one checklist: the second waits here for the
    // first, and then finds its rows changed.
    DbError locked;
    if (!lclDbConnection.lockForUnit(QStringLiteral("checklist-keys"), &locked))
        return fail(locked);
    // Compared inside the unit and after the lock, so that no other save can come between this
    // check and the delete below.
    if (lclStamped) {
        QString now;
        if (const DbError stamped = readStamp(now); stamped.isError())
            return fail(stamped);
        if (now != lclStamp)
            return kChangedByOther;
    }
    if (const DbError removed =
            dbExecute(lclDbConnection, QStringLiteral("Delete from tblCheckListFields where TabType = ?"), {lclKey});
        removed.isError())
        return fail(removed);
    for (const clsField &item : std::as_const(lclFields)) {
        const DbError inserted = dbExecute(
            lclDbConnection,
            QStringLiteral("Insert into tblChecklistFields (TabType, intOrder, FieldDescription, FieldType, "
                           "NumberToRecieve, DescriptionsToCheck) Values (?, ?, ?, ?, ?, ?)"),
            {nullIfEmptyText(lclKey), item.Order(), nullIfEmptyText(item.FieldDescription()), nullIfEmptyText(item.FieldType()),
             item.NumberToRecieve(), nullIfEmptyText(item.DescriptionsToCheck())});
        if (inserted.isError())
            return fail(inserted);
    }
    // The dossiers' tabs ask what the checklist asks now, with the
    // checklist itself or not at all.
    if (const DbError followed = CheckListRows::fncBringKeyUpToDate(lclDbConnection, lclKey); followed.isError())
        return fail(followed);
    QString saved;
    // Read inside the unit, so it describes the rows just inserted. It waits in a local variable
    // until the commit: if that fails, lclStamp must still name the old rows.
    if (const DbError stamped = readStamp(saved); stamped.isError())
        return fail(stamped);
    if (!unit.commit())
        return fail({ado::adErrEngine, QStringLiteral("The changes could not be committed."), {}});
    lclStamp = saved;
    lclStamped = true;
    return 0;
}

qint32 clsCheckListType::DeleteCurrentType()
{
    lclError = {};
    if (lclDbConnection.isNull() || !lclDbConnection.isOpen())
        return kNoConnection;
    if (const DbError removed =
            dbExecute(lclDbConnection, QStringLiteral("Delete from tblCheckListFields where TabType = ?"), {lclKey});
        removed.isError())
        return fail(removed);
    // The rows the stamp names are gone. Were it kept, saving the remaining items again would end
    // in kChangedByOther.
    lclStamped = false;
    return 0;
}

clsField &clsCheckListType::CreateField(qint32 prmOrder, const QString &prmDescription, qint32 prmNumberToRecieve,
                                        const QString &prmDescriptionsToCheck, const QString &prmType)
{
    clsField item;
    item.setOrder(prmOrder);
    item.setFieldDescription(prmDescription);
    item.setFieldType(prmType);
    item.setNumberToRecieve(prmNumberToRecieve);
    item.setDescriptionsToCheck(prmDescriptionsToCheck);
    lclFields.append(item);
    // The reference points into lclFields and holds only until the list is next appended to,
    // cleared or reloaded.
    return lclFields.last();
}
