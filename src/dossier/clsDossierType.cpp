/*
 * Loads, creates, edits and deletes one cabinet type with its field and tab rows, working on a
 * single in-memory copy of it. Public operations pass start() first and report database trouble
 * through fail(), which keeps the error for lastError(). Multi-row writes run as a lambda inside
 * inOneUnit, where a non-zero answer undoes the whole unit. GetType and CreateType fill the object
 * and take a stamp of the stored rows; UpdateCurrentType compares that stamp with the database
 * before it overwrites anything. Tab changes go straight to the database and are not part of the
 * stamp.
 */
#include "clsDossierType.h"

#include "General.h"
#include "SimpelFunc.h"
#include "clsTable.h"
#include "modData.h"

namespace {

// Null, empty and blank values all come out as an empty string, so the loading code need not tell
// them apart.
QString text(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

// Goes through text(), so " 12 " gives 12, while null or text that is not a whole number gives 0.
qint32 number(const QVariant &value)
{
    return text(value).toInt();
}

// Null reads as yes, and so does anything but "no": a tab is only left out
// of new dossiers when someone said so.
bool autoCreateFrom(const QVariant &value)
{
    // Trimmed and lowered first: " NO " gives false, while "0", "false" and an empty text give
    // true.
    return text(value).toLower() != QLatin1String("no");
}

// The counterpart of autoCreateFrom: "no" is the one text that reads back as false, so false has
// to be written exactly so.
QString autoCreateText(bool autoCreate)
{
    return autoCreate ? QStringLiteral("yes") : QStringLiteral("no");
}

// Empty texts are stored as null: an empty list admits everyone, and so
// does a null one.
QVariant nullIfEmpty(const QString &value)
{
    // The null still carries the string type, so the value bound to the placeholder is a string
    // column's null and not an untyped one.
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

// Values are bound to the placeholders in list order. A failed statement shows as a recordset that
// is not open, so callers test isOpen() before they read and pass a failure to errorOf.
RecordsetPtr select(const DbConnection &connection, const QString &sql, const QVariantList &values)
{
    return modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
}

// Also used for a recordset that did open but has no row where one was required, as after the
// stored procedures. Such a set may carry no error of its own, so one is made here; otherwise the
// caller would hand back "no error" and go on without an id.
DbError errorOf(const RecordsetPtr &rs)
{
    if (rs->lastError().isError())
        return rs->lastError();
    return {ado::adErrObjectClosed, QStringLiteral("The statement gave no rows to read."), {}};
}

// Decided by exclusion: whatever is neither Access nor MySQL takes the stored procedure route.
bool isSqlServer(const DbConnection &connection)
{
    return !General::fncIsMsAccess(connection) && !modData::fncIsMySql(connection);
}

} // namespace

QString clsDossierType::createTypeCall()
{
    return QStringLiteral("{call AddTotblDossierTypes (?, ?)}");
}

// The five placeholders are filled by position in insertTab, type id first and the auto-create
// flag last; a change of order has to be made in both places.
QString clsDossierType::createTabCall()
{
    return QStringLiteral("{call AddTotblDossierTabs (?, ?, ?, ?, ?)}");
}

// The last error is cleared only once both checks have passed, so after a refusal lastError() may
// still hold the error of an earlier operation. It has a meaning only together with
// kDatabaseError.
qint32 clsDossierType::start(bool needsLoadedType)
{
    if (lclDbConnection.isNull() || !lclDbConnection.isOpen())
        return kNoConnection;
    if (needsLoadedType && lclDossierId == 0)
        return kNotFound;
    lclError = {};
    return 0;
}

// Gives back kDatabaseError so that callers can write "return fail(...)"; inside a unit that same
// non-zero answer triggers the rollback.
qint32 clsDossierType::fail(const DbError &error)
{
    lclError = error;
    return kDatabaseError;
}

// Keeps lclDossierType, the connection and the last error: GetType clears first and then still
// needs the key for its query. Dropping the stamp matters as much as dropping the values, since an
// old stamp would be compared with another type's rows.
void clsDossierType::clearLoaded()
{
    lclStamp.clear();
    lclFields.clear();
    lclTabs.clear();
    lclDossierDescription.clear();
    lclDossierId = 0;
    lclUseMemo = false;
    lclShow.clear();
    lclCreate.clear();
    lclOpenDossier.clear();
    lclDossierIdField.clear();
    lclExternalId = 0;
}

// Works on lclDossierId, which therefore has to be set before the call. A type "A" named "Alpha"
// with memo 1, three null lists and field rows 11 and 12 gives, joined by tabs: type, A, Alpha, 1,
// \N, \N, \N, fields, 11, 12. Without a type row the text starts with "fields" instead.
DbError clsDossierType::readStamp(QString &stamp)
{
    stamp.clear();
    RecordsetPtr type = select(lclDbConnection,
                               QStringLiteral("Select DossierType, DossierDescription, UseMemo, ShowCabinet, "
                                              "CreateDossier, OpenDossier from tblDossierTypes where TypeId = ?"),
                               {lclDossierId});
    if (!type->isOpen())
        return errorOf(type);
    // "type" marks a stamp of a type whose row is there.
    QStringList parts;
    if (!type->Eof())
        parts << QStringLiteral("type");
    for (; !type->Eof(); type->MoveNext()) {
        for (int column = 0; column < type->fieldCount(); ++column) {
            const QVariant value = type->Fields(column).Value();
            // Null gets a mark of its own, so a list going from null to an empty text still
            // changes the stamp.
            parts << (value.isNull() ? QStringLiteral("\\N") : value.toString());
        }
    }
    // The Ids are enough here: UpdateCurrentType deletes and inserts the field rows, so saved
    // fields come back under new Ids even when their contents are the same.
    RecordsetPtr fields = select(lclDbConnection,
                                 QStringLiteral("Select Id from tblDossierFields where DossierId = ? order by Id"),
                                 {lclDossierId});
    if (!fields->isOpen())
        return errorOf(fields);
    parts << QStringLiteral("fields");
    for (; !fields->Eof(); fields->MoveNext())
        parts << fields->Fields(0).Value().toString();
    stamp = parts.join(QLatin1Char('\t'));
    return {};
}

qint32 clsDossierType::GetType(const QString &prmDossierType)
{
    // A key that is given replaces the one held, even if no type of that key turns up; an empty
    // argument reloads the type of the key held.
    if (!prmDossierType.isEmpty())
        lclDossierType = prmDossierType;
    else if (lclDossierType.isEmpty())
        return kNoTypeKey;
    // Emptied ahead of the connection check, so a refused load leaves no fields or tabs of the
    // previous type either.
    lclFields.clear();
    lclTabs.clear();
    if (const qint32 refused = start())
        return refused;
    // Nothing of a type loaded before may stay behind: a type without a key
    // field, or a key without a type, must not show the last one's values.
    clearLoaded();

    RecordsetPtr type = select(lclDbConnection,
                               QStringLiteral("Select * from tblDossierTypes where DossierType = ? order by Id"),
                               {lclDossierType});
    if (!type->isOpen())
        return fail(errorOf(type));
    // DossierId stays 0 here, which is how a caller tells "no such type" from a loaded one, and
    // what makes start(true) refuse a later save or delete.
    if (type->Eof())
        return 0;
    const qint32 typeId = number(type->Fields(QStringLiteral("TypeId")).Value());

    // Both child lists are opened before anything is copied into the object, so a failing query
    // leaves it empty and not half filled.
    RecordsetPtr fields = select(
        lclDbConnection, QStringLiteral("Select * FROM tblDossierFields where DossierId = ? Order by intOrder, Id"),
        {typeId});
    if (!fields->isOpen())
        return fail(errorOf(fields));
    RecordsetPtr tabs = select(
        lclDbConnection, QStringLiteral("Select * FROM tblDossierTabs where DossierTypeId = ? Order by intOrder, Id"),
        {typeId});
    if (!tabs->isOpen())
        return fail(errorOf(tabs));

    lclDossierDescription = text(type->Fields(QStringLiteral("DossierDescription")).Value());
    lclDossierId = typeId;
    // Only the number 1 switches the memo on; null and other numbers read as off.
    lclUseMemo = number(type->Fields(QStringLiteral("UseMemo")).Value()) == 1;
    lclShow = text(type->Fields(QStringLiteral("ShowCabinet")).Value());
    lclCreate = text(type->Fields(QStringLiteral("CreateDossier")).Value());
    lclOpenDossier = text(type->Fields(QStringLiteral("OpenDossier")).Value());

    for (; !fields->Eof(); fields->MoveNext()) {
        clsField field;
        field.setFieldId(number(fields->Fields(QStringLiteral("Id")).Value()));
        field.setFieldDescription(text(fields->Fields(QStringLiteral("FieldDescription")).Value()));
        field.setFieldType(text(fields->Fields(QStringLiteral("FieldType")).Value()));
        field.setFieldIsExternal(number(fields->Fields(QStringLiteral("IsExternal")).Value()));
        field.setFieldIsIndex(number(fields->Fields(QStringLiteral("IsIndex")).Value()));
        field.setDescription(text(fields->Fields(QStringLiteral("InDescription")).Value()));
        field.setOrder(number(fields->Fields(QStringLiteral("intOrder")).Value()));
        // One key field per type; should there be more, the last one counts.
        if (field.FieldIsExternal() == 1) {
            // These two are derived from the field rows and set only while loading; editing
            // DossierFields afterwards does not move them. A key field with intOrder 3 makes
            // ExternalId 3.
            lclDossierIdField = field.FieldDescription();
            lclExternalId = field.Order();
        }
        lclFields.append(field);
    }
    for (; !tabs->Eof(); tabs->MoveNext()) {
        clsDossierTab tab;
        tab.setTabId(number(tabs->Fields(QStringLiteral("TabId")).Value()));
        tab.setTabDescription(text(tabs->Fields(QStringLiteral("TabDescription")).Value()));
        tab.setTabType(text(tabs->Fields(QStringLiteral("TabType")).Value()));
        tab.setOrder(number(tabs->Fields(QStringLiteral("intOrder")).Value()));
        tab.setAutoCreate(autoCreateFrom(tabs->Fields(QStringLiteral("AutoCreate")).Value()));
        tab.setChanged(false);
        lclTabs.append(tab);
    }
    // Taken last, because readStamp uses the lclDossierId set above.
    if (const DbError stamped = readStamp(lclStamp); stamped.isError())
        return fail(stamped);
    return 0;
}

// Leaves typeId alone unless the row was fully written. Outside SQL Server this takes two
// statements, a new row and then its values, so it has to run inside a unit or a failure between
// them would leave a row without a key.
DbError clsDossierType::insertType(const QString &key, const QString &description, qint32 &typeId)
{
    if (isSqlServer(lclDbConnection)) {
        RecordsetPtr made = select(lclDbConnection, createTypeCall(), {key, description});
        if (!made->isOpen() || made->Eof())
            return errorOf(made);
        typeId = number(made->Fields(0).Value());
        return {};
    }
    // The new-row technique gives the row its Id and copies it into TypeId,
    // the id every other table refers to.
    clsTable table;
    table.setDbConnection(lclDbConnection);
    table.setTableName(QStringLiteral("tblDossierTypes"));
    qint32 id = 0;
    if (!table.SaveNewRow(QStringLiteral("Id"), QStringLiteral("TypeGuid"), id, QStringLiteral("TypeId")))
        return table.lastError();
    const DbError written = dbExecute(
        lclDbConnection,
        QStringLiteral("update tblDossierTypes set DossierType = ?, DossierDescription = ? where Id = ?"),
        {key, description, id});
    if (!written.isError())
        typeId = id;
    return written;
}

// Expects to run inside a unit: the count, the new row and its values are separate statements. The
// caller's tab is filled only after all of them succeeded.
DbError clsDossierType::insertTab(qint32 typeId, const QString &tabType, const QString &description,
                                  bool autoCreate, clsDossierTab &made)
{
    RecordsetPtr count = select(lclDbConnection,
                                QStringLiteral("Select count(*) FROM tblDossierTabs where DossierTypeId = ?"), {typeId});
    if (!count->isOpen() || count->Eof())
        return errorOf(count);
    // With three tabs the new one gets 4. That puts it last as long as the tabs are numbered
    // without going past their count, which is what the renumbering in DeleteTab restores.
    const qint32 order = number(count->Fields(0).Value()) + 1;

    qint32 tabId = 0;
    if (isSqlServer(lclDbConnection)) {
        // The procedure is handed the flag as a boolean, whereas the plain update below writes the
        // text "yes" or "no".
        RecordsetPtr added =
            select(lclDbConnection, createTabCall(), {typeId, tabType, description, order, autoCreate});
        if (!added->isOpen() || added->Eof())
            return errorOf(added);
        tabId = number(added->Fields(0).Value());
    } else {
        clsTable table;
        table.setDbConnection(lclDbConnection);
        table.setTableName(QStringLiteral("tblDossierTabs"));
        if (!table.SaveNewRow(QStringLiteral("Id"), QStringLiteral("TabGuid"), tabId, QStringLiteral("TabId")))
            return table.lastError();
        const DbError written = dbExecute(lclDbConnection,
                                          QStringLiteral("update tblDossierTabs set DossierTypeId = ?, TabType = ?, "
                                                         "TabDescription = ?, intOrder = ?, AutoCreate = ? where Id = ?"),
                                          {typeId, tabType, description, order, autoCreateText(autoCreate), tabId});
        if (written.isError())
            return written;
    }
    made = clsDossierTab();
    made.setTabId(tabId);
    made.setTabType(tabType);
    made.setTabDescription(description);
    made.setOrder(order);
    made.setAutoCreate(autoCreate);
    made.setChanged(false);
    return {};
}

// The work runs before this method returns, so lambdas may safely capture the caller's locals by
// reference. Callers copy results into the object only after a 0 from here, because a commit can
// still fail after the work itself succeeded.
qint32 clsDossierType::inOneUnit(const std::function<qint32()> &work)
{
    DbTransaction transaction(lclDbConnection);
    if (!transaction.isActive())
        return fail(transaction.error());
    // Anything but 0 leaves the unit, which rolls back what it wrote.
    if (const qint32 result = work())
        return result;
    if (!transaction.commit())
        return fail({ado::adErrEngine, QStringLiteral("The changes could not be committed."), {}});
    return 0;
}

// Two programs giving a type the same key at once (making it, or renaming
// one to it): the second waits here until the first one's unit has ended,
// and then finds the key taken.
qint32 clsDossierType::lockTypeKeys()
{
    DbError locked;
    if (!lclDbConnection.lockForUnit(QStringLiteral("dossier-type-keys"), &locked))
        return fail(locked);
    return 0;
}

qint32 clsDossierType::CreateType(const QString &prmDossierType, const QString &prmDossierDescription)
{
    if (const qint32 refused = start())
        return refused;
    // A key made of blanks alone is refused as well; any other key is stored as given, without
    // trimming.
    if (prmDossierType.trimmed().isEmpty())
        return kNoTypeKey;
    qint32 typeId = 0;
    clsDossierTab firstTab;
    const qint32 result = inOneUnit([&]() -> qint32 {
        // The lock has to come before the look for an existing key. The other way round, two
        // programs could both find the key free and both insert it.
        if (const qint32 refused = lockTypeKeys())
            return refused;
        // The key being made is the one that must not exist yet.
        RecordsetPtr existing = select(lclDbConnection, QStringLiteral("Select Id from tblDossierTypes where DossierType = ?"),
                                       {prmDossierType});
        if (!existing->isOpen())
            return fail(errorOf(existing));
        if (!existing->Eof())
            return kDuplicateKey;
        if (const DbError made = insertType(prmDossierType, prmDossierDescription, typeId); made.isError())
            return fail(made);
        const QString dossier = QStringLiteral("Dossier");
        // The text "Dossier" serves as both the tab's type and its description. As it is the first
        // tab, insertTab counts 0 and gives it order 1.
        if (const DbError made = insertTab(typeId, dossier, dossier, true, firstTab); made.isError())
            return fail(made);
        return 0;
    });
    if (result != 0)
        return result;
    // The object is changed only now, so a refused or rolled back creation leaves the type loaded
    // before untouched. The field list stays empty, as no field rows were written.
    clearLoaded();
    lclDossierType = prmDossierType;
    lclDossierDescription = prmDossierDescription;
    lclDossierId = typeId;
    lclTabs.append(firstTab);
    // Read after the commit: if this fails the answer is kDatabaseError, but the new type is
    // already stored and the object already holds it.
    if (const DbError stamped = readStamp(lclStamp); stamped.isError())
        return fail(stamped);
    return 0;
}

qint32 clsDossierType::CreateTab(const QString &prmType, const QString &prmDescription, bool prmAutoCreate)
{
    if (const qint32 refused = start())
        return refused;
    // The count that gives the new tab its place and the insert belong
    // together.
    clsDossierTab tab;
    const qint32 result = inOneUnit([&]() -> qint32 {
        if (const DbError made = insertTab(lclDossierId, prmType, prmDescription, prmAutoCreate, tab); made.isError())
            return fail(made);
        return 0;
    });
    if (result == 0)
        lclTabs.append(tab);
    return result;
}

qint32 clsDossierType::DeleteTab(qint32 prmTabId)
{
    if (const qint32 refused = start())
        return refused;
    // Zero matching rows answer 0 and commit a unit that changed nothing. Two matching rows answer
    // 2, and being non-zero that rolls the delete back.
    return inOneUnit([&]() -> qint32 {
        qint64 deleted = 0;
        const DbError removed = dbExecute(
            lclDbConnection, QStringLiteral("delete FROM tblDossierTabs where DossierTypeId = ? and TabId = ?"),
            {lclDossierId, prmTabId}, &deleted);
        if (removed.isError())
            return fail(removed);
        if (deleted != 1)
            return qint32(deleted); // none, or a tab id that is not unique: left as it was

        // Closes the gap the deleted tab left: orders 1, 3, 4 become 1, 2, 3. Id settles the
        // sequence of tabs that share an order, and each row is updated by its own Id.
        RecordsetPtr rest = select(
            lclDbConnection, QStringLiteral("Select Id FROM tblDossierTabs where DossierTypeId = ? ORDER BY intOrder, Id"),
            {lclDossierId});
        if (!rest->isOpen())
            return fail(errorOf(rest));
        qint32 order = 0;
        for (; !rest->Eof(); rest->MoveNext()) {
            const DbError renumbered =
                dbExecute(lclDbConnection, QStringLiteral("update tblDossierTabs set intOrder = ? where Id = ?"),
                          {++order, rest->Fields(0).Value()});
            if (renumbered.isError())
                return fail(renumbered);
        }
        return 0;
    });
}

// A single statement, so it needs no unit of its own. The copy in DossierTabs keeps its old name.
qint32 clsDossierType::RenameTab(qint32 prmTabId, const QString &prmNewName)
{
    if (const qint32 refused = start())
        return refused;
    qint64 changed = 0;
    const DbError renamed = dbExecute(
        lclDbConnection, QStringLiteral("update tblDossierTabs set TabDescription = ? where DossierTypeId = ? and TabId = ?"),
        {nullIfEmpty(prmNewName), lclDossierId, prmTabId}, &changed);
    if (renamed.isError())
        return fail(renamed);
    return changed == 1 ? 0 : kNotFound;
}

// Writes the order exactly as the tab carries it, without shifting the other tabs; a caller that
// moves a tab has to update its neighbours too. The tab's Changed flag is not touched.
qint32 clsDossierType::UpdateTab(const clsDossierTab &prmTab)
{
    if (const qint32 refused = start())
        return refused;
    qint64 changed = 0;
    const DbError updated =
        dbExecute(lclDbConnection,
                  QStringLiteral("update tblDossierTabs set TabType = ?, TabDescription = ?, intOrder = ?, AutoCreate = ? "
                                 "where DossierTypeId = ? and TabId = ?"),
                  {prmTab.TabType(), prmTab.TabDescription(), prmTab.Order(), autoCreateText(prmTab.AutoCreate()),
                   lclDossierId, prmTab.TabId()},
                  &changed);
    if (updated.isError())
        return fail(updated);
    return changed == 1 ? 0 : kNotFound;
}

// The checks run from the key to the stamp and only then to the writes, all in one unit, so each
// refusal leaves the stored type as it was.
qint32 clsDossierType::UpdateCurrentType()
{
    if (const qint32 refused = start(true))
        return refused;
    // Another user reading the type in between must see the old fields or
    // the new ones, never a part of them.
    QString saved;
    const qint32 result = inOneUnit([&]() -> qint32 {
        // Besides guarding the key, this makes two saves of the same type take turns: the second
        // compares its stamp only after the first has ended, and so sees the first one's rows.
        if (const qint32 refused = lockTypeKeys())
            return refused;
        // The type's own row is left out by its TypeId, so saving without a change of key does not
        // count as a duplicate.
        RecordsetPtr other = select(lclDbConnection,
                                    QStringLiteral("Select Id from tblDossierTypes where DossierType = ? and TypeId <> ?"),
                                    {lclDossierType, lclDossierId});
        if (!other->isOpen())
            return fail(errorOf(other));
        if (!other->Eof())
            return kDuplicateKey;
        // For example, the object read field rows 11 and 12 and another save has since replaced
        // them by 21 and 22: the stamps differ and the save is refused, even if the texts are
        // equal.
        if (!lclStamp.isEmpty()) {
            QString now;
            if (const DbError stamped = readStamp(now); stamped.isError())
                return fail(stamped);
            // A type whose row is gone is not found; one that is there but
            // differs from what this object read was saved by another.
            if (!now.startsWith(QStringLiteral("type\t")))
                return kNotFound;
            if (now != lclStamp)
                return kChangedByOther;
        }

        qint64 changed = 0;
        const DbError typeWritten =
            dbExecute(lclDbConnection,
                      QStringLiteral("update tblDossierTypes set DossierType = ?, DossierDescription = ?, UseMemo = ?, "
                                     "ShowCabinet = ?, CreateDossier = ?, OpenDossier = ? where TypeId = ?"),
                      {lclDossierType, lclDossierDescription, lclUseMemo ? 1 : 0, nullIfEmpty(lclShow),
                       nullIfEmpty(lclCreate), nullIfEmpty(lclOpenDossier), lclDossierId},
                      &changed);
        if (typeWritten.isError())
            return fail(typeWritten);
        // Still needed when there was no stamp to compare: without it, field rows would be
        // inserted for a type that does not exist.
        if (changed == 0)
            return kNotFound;

        // The rows are replaced, not matched one by one, so fields that were added, removed or
        // reordered need no separate handling. The new rows get new Ids, and a FieldId read
        // earlier no longer names a stored row.
        const DbError cleared = dbExecute(lclDbConnection, QStringLiteral("delete from tblDossierFields where DossierId = ?"),
                                          {lclDossierId});
        if (cleared.isError())
            return fail(cleared);
        for (const clsField &field : std::as_const(lclFields)) {
            qint32 inDescription = 0;
            // The field object carries this flag as text, as CreateField stores 1 as "1", while
            // the column takes a number.
            SimpelFunc::isWholeNumber(field.Description().trimmed(), &inDescription);
            const DbError inserted = dbExecute(
                lclDbConnection,
                QStringLiteral("insert into tblDossierFields (DossierId, intOrder, FieldDescription, FieldType, "
                               "IsExternal, IsIndex, InDescription) values (?, ?, ?, ?, ?, ?, ?)"),
                {lclDossierId, field.Order(), field.FieldDescription(), field.FieldType(), field.FieldIsExternal(),
                 field.FieldIsIndex(), inDescription});
            if (inserted.isError())
                return fail(inserted);
        }
        // Read inside the unit, after its own writes, so the stamp covers exactly what this save
        // stored and not a save that follows it.
        if (const DbError stamped = readStamp(saved); stamped.isError())
            return fail(stamped);
        return 0;
    });
    // Taken over only after the commit. Following a rollback the old stamp still describes the
    // stored rows, so a second try is compared correctly.
    if (result == 0)
        lclStamp = saved;
    return result;
}

// Fields and tabs go before the type row they refer to. The stamp is not compared, and row counts
// are not asked for, so a type already deleted elsewhere also answers 0. The object keeps its
// loaded values afterwards.
qint32 clsDossierType::DeleteCurrentType()
{
    if (const qint32 refused = start(true))
        return refused;
    return inOneUnit([&]() -> qint32 {
        for (const QString &sql : {QStringLiteral("delete from tblDossierFields where DossierId = ?"),
                                   QStringLiteral("delete from tblDossierTabs where DossierTypeId = ?"),
                                   QStringLiteral("delete from tblDossierTypes where TypeId = ?")}) {
            if (const DbError deleted = dbExecute(lclDbConnection, sql, {lclDossierId}); deleted.isError())
                return fail(deleted);
        }
        return 0;
    });
}

// The reference points into the list itself: a later append, or a reload through GetType, can
// invalidate it, so finish with it before adding the next field. The order is taken as given and
// not checked against the other fields.
clsField &clsDossierType::CreateField(qint32 prmOrder, const QString &prmDescription, qint32 prmIsExternal,
                                      qint32 prmIsIndex, qint32 prmInDescription, const QString &prmType)
{
    clsField field;
    field.setOrder(prmOrder);
    field.setFieldDescription(prmDescription);
    field.setFieldType(prmType);
    field.setFieldIsExternal(prmIsExternal);
    field.setFieldIsIndex(prmIsIndex);
    field.setDescription(QString::number(prmInDescription));
    lclFields.append(field);
    return lclFields.last();
}
