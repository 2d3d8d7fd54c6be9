/*
 * Reads and writes the recorded screens and their elements through bound statements, keeping no
 * state between calls. Reads open a recordset through select and copy it row by row into the
 * caller's list. Adding or deleting a screen touches several rows, so those functions run inside
 * one DbTransaction and reach commit only when every statement has succeeded. Each public function
 * returns a DbError, an empty one meaning success, and a failed statement ends the function at
 * once.
 */
#include "ScreenDefinitions.h"

#include "Recordset.h"
#include "modCreateGuid.h"
#include "modData.h"

namespace ScreenDefinitions {

namespace {

// Numbers are read through here as well: a null column becomes empty text and then 0 by toInt, and
// " 12 " becomes 12.
QString trimmed(const QVariant &value)
{
    return value.isNull() ? QString() : value.toString().trimmed();
}

QVariant nullIfEmpty(const QString &value)
{
    // The null carries the string type, so the bound parameter still has a type. Only text of
    // length zero becomes null; a text of blanks is stored as it is.
    return value.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(value);
}

const QVariant kNullNumber{QMetaType(QMetaType::Int)};

// Meant for a recordset that could not be used. The fallback matters when the recordset is closed
// or empty but holds no error of its own: without it the caller would receive an empty DbError and
// take the failure for success.
DbError errorOf(const RecordsetPtr &rs)
{
    if (rs->lastError().isError())
        return rs->lastError();
    return {ado::adErrObjectClosed, QStringLiteral("The statement gave no rows to read."), {}};
}

RecordsetPtr select(const DbConnection &connection, const QString &sql, const QVariantList &values)
{
    return modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
}

DbError readScreens(const RecordsetPtr &rows, QList<Screen> &screens)
{
    // Cleared before the check, so a failed read leaves an empty list and not the screens of an
    // earlier call. An open recordset without rows also gives an empty list, but with success, so
    // only the returned error tells the two apart.
    screens.clear();
    if (!rows->isOpen())
        return errorOf(rows);
    for (; !rows->Eof(); rows->MoveNext()) {
        Screen screen;
        screen.Id = trimmed(rows->Fields(QStringLiteral("Id")).Value()).toInt();
        screen.ScreenId = trimmed(rows->Fields(QStringLiteral("ScreenId")).Value()).toInt();
        screen.Description = trimmed(rows->Fields(QStringLiteral("Description")).Value());
        screen.ApplicationName = trimmed(rows->Fields(QStringLiteral("ApplicationName")).Value());
        screens.append(screen);
    }
    return {};
}

} // namespace

DbError fncScreensOfType(const DbConnection &prmDbConnection, qint32 prmTypeId, QList<Screen> &prmScreens)
{
    return readScreens(select(prmDbConnection,
                              QStringLiteral("SELECT Id, ScreenId, Description, ApplicationName FROM tblScreens "
                                             "WHERE DossierType = ? ORDER BY Id"),
                              {prmTypeId}),
                       prmScreens);
}

// The inner join means that a key found in no dossier type gives an empty list and no error.
DbError fncScreensOfTypeKey(const DbConnection &prmDbConnection, const QString &prmDossierType,
                            QList<Screen> &prmScreens)
{
    // A screen names its type by the type's TypeId, not by its row's Id:
    // the two differ once the types were copied into another database.
    return readScreens(
        select(prmDbConnection,
               QStringLiteral("SELECT tblScreens.Id, tblScreens.ScreenId, tblScreens.Description, "
                              "tblScreens.ApplicationName FROM tblScreens INNER JOIN tblDossierTypes "
                              "ON tblScreens.DossierType = tblDossierTypes.TypeId "
                              "WHERE tblDossierTypes.DossierType = ? ORDER BY tblScreens.Id"),
               {prmDossierType}),
        prmScreens);
}

DbError fncScreenRows(const DbConnection &prmDbConnection, qint32 prmTypeId, qint32 prmScreenId,
                      QList<clsScreenSetting> &prmRows)
{
    prmRows.clear();
    // The type's condition belongs to the join: in the WHERE clause it
    // would drop an element whose field was deleted, and every element
    // after it would pair with the wrong part of the capture.
    RecordsetPtr rows = select(
        prmDbConnection,
        QStringLiteral("SELECT tblScreenSettings.Id, tblScreenSettings.Class, tblScreenSettings.WindowText, "
                       "tblDossierFields.FieldDescription, tblScreenSettings.FieldNumber, "
                       "tblScreenSettings.SearchTokens FROM tblScreenSettings LEFT JOIN tblDossierFields "
                       "ON tblScreenSettings.FieldNumber = tblDossierFields.intOrder "
                       "AND tblDossierFields.DossierId = ? "
                       "WHERE tblScreenSettings.ScreenId = ? ORDER BY tblScreenSettings.Id"),
        {prmTypeId, prmScreenId});
    if (!rows->isOpen())
        return errorOf(rows);
    // The columns are read by position, in the order of the SELECT list: 0 Id, 1 Class, 2
    // WindowText, 3 FieldDescription, 4 FieldNumber, 5 SearchTokens. A change to that list must be
    // followed here.
    for (; !rows->Eof(); rows->MoveNext()) {
        clsScreenSetting row;
        row.setId(trimmed(rows->Fields(0).Value()).toInt());
        row.setClass(trimmed(rows->Fields(1).Value()));
        row.setWindowText(trimmed(rows->Fields(2).Value()));
        // The null test separates two cases that look alike once trimmed. With FieldNumber 7 and
        // no field of order 7, the left join gives a null description and the order becomes 0; a
        // field 7 whose description is an empty text is not null, and the order stays 7.
        row.setFieldDescription(trimmed(rows->Fields(3).Value()));
        // A field the type no longer has links the element to nothing.
        row.setFieldOrder(row.FieldDescription().isEmpty() && rows->Fields(3).isNull()
                              ? 0
                              : trimmed(rows->Fields(4).Value()).toInt());
        row.setSearchTokens(trimmed(rows->Fields(5).Value()));
        prmRows.append(row);
    }
    return {};
}

DbError fncScreenExists(const DbConnection &prmDbConnection, qint32 prmTypeId, const QString &prmApplicationName,
                        const QString &prmScreenName, bool &prmExists)
{
    // Stays false when the query fails, so the returned error has to be looked at before the
    // answer is used.
    prmExists = false;
    RecordsetPtr found = select(prmDbConnection,
                                QStringLiteral("Select ScreenId from tblScreens where DossierType = ? "
                                               "AND ApplicationName = ? AND Description = ?"),
                                {prmTypeId, prmApplicationName, prmScreenName});
    if (!found->isOpen())
        return errorOf(found);
    prmExists = !found->Eof();
    return {};
}

// Works in four steps: insert the screen, find the new row's Id, stamp that Id as its ScreenId,
// then insert the elements under it. Each return before the commit leaves prmScreenId at 0.
DbError fncAddScreen(const DbConnection &prmDbConnection, qint32 prmTypeId, const QString &prmApplicationName,
                     const QString &prmScreenName, const QList<clsScreenSetting> &prmElements, qint32 &prmScreenId)
{
    prmScreenId = 0;
    DbTransaction unit(prmDbConnection);
    if (!unit.isActive())
        return unit.error();
    // The insert hands back no Id, and several screens may share a description and application.
    // The guid is the one value by which the new row can be found again.
    QString guid;
    if (modCreateGuid::fncCreateGuid(guid) != 0)
        return {ado::adErrEngine, QStringLiteral("No identifier could be made for the screen."), {}};
    if (const DbError made = dbExecute(prmDbConnection,
                                       QStringLiteral("Insert into tblScreens (ScreenGuid, Description, "
                                                      "ApplicationName, DossierType) Values (?, ?, ?, ?)"),
                                       {guid, prmScreenName, prmApplicationName, prmTypeId});
        made.isError())
        return made;
    RecordsetPtr made = select(prmDbConnection, QStringLiteral("Select Id from tblScreens where ScreenGuid = ?"), {guid});
    // An open recordset without the row is treated as a failure too, because an Id of 0 would
    // otherwise be stamped and given to the elements.
    if (!made->isOpen() || made->Eof())
        return errorOf(made);
    // The screen starts with ScreenId equal to its own Id: a row created as 12 gets ScreenId 12,
    // and its elements name 12. If a copy of the row later gets Id 40, the elements still find it
    // by ScreenId 12.
    const qint32 id = trimmed(made->Fields(0).Value()).toInt();
    if (const DbError stamped =
            dbExecute(prmDbConnection, QStringLiteral("update tblScreens set ScreenId = ? where Id = ?"), {id, id});
        stamped.isError())
        return stamped;
    // The elements go in one at a time in list order, because fncScreenRows sorts by Id to give
    // back the capture order. FieldNumber and SearchTokens are not written here; fncLinkElement
    // sets them later.
    for (const clsScreenSetting &element : prmElements) {
        const DbError written = dbExecute(
            prmDbConnection,
            QStringLiteral("Insert into tblScreenSettings (ScreenId, Class, WindowText) VALUES (?, ?, ?)"),
            {id, nullIfEmpty(element.Class()), nullIfEmpty(element.WindowText().left(kMaxWindowText))});
        if (written.isError())
            return written;
    }
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The screen could not be committed."), {}};
    // Handed out only after the commit, so the caller never holds the id of a screen that was not
    // kept.
    prmScreenId = id;
    return {};
}

DbError fncLinkElement(const DbConnection &prmDbConnection, qint32 prmElementId, qint32 prmFieldOrder,
                       const QString &prmSearchTokens)
{
    // An order of 0 or less removes the link: FieldNumber and SearchTokens both become null,
    // whatever words were passed, so no search tokens outlive their link.
    const bool linked = prmFieldOrder > 0;
    qint64 rows = 0;
    const DbError written = dbExecute(
        prmDbConnection, QStringLiteral("update tblScreenSettings set FieldNumber = ?, SearchTokens = ? where Id = ?"),
        {linked ? QVariant(prmFieldOrder) : kNullNumber, nullIfEmpty(linked ? prmSearchTokens : QString()),
         prmElementId},
        &rows);
    // An update that matches no row is not an error to the database. The row count is the only
    // sign that the element has gone.
    if (!written.isError() && rows == 0)
        return {ado::adErrRowChanged, QStringLiteral("The element was deleted by another user."), {}};
    return written;
}

DbError fncDeleteScreen(const DbConnection &prmDbConnection, qint32 prmScreenId)
{
    DbTransaction unit(prmDbConnection);
    if (!unit.isActive())
        return unit.error();
    // The elements go first, so that none is left naming a screen that no longer exists. Both
    // statements match on ScreenId, not on the row's Id. Row counts are not looked at, so an id
    // that matches nothing still ends in success.
    if (const DbError rows =
            dbExecute(prmDbConnection, QStringLiteral("Delete from tblScreenSettings where ScreenId = ?"), {prmScreenId});
        rows.isError())
        return rows;
    if (const DbError screen =
            dbExecute(prmDbConnection, QStringLiteral("Delete from tblScreens where ScreenId = ?"), {prmScreenId});
        screen.isError())
        return screen;
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The screen could not be deleted."), {}};
    return {};
}

} // namespace ScreenDefinitions
