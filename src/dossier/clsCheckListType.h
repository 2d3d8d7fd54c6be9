#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "clsField.h"

#include <QList>
#include <QString>

// The checklist of one tab type of one dossier type: the kinds of
// documents a tab of that type should hold, each with the number of
// documents expected and the descriptions that count for it. Its key is
// the type's key, "^" and the tab type; its rows are those of
// tblCheckListFields whose TabType holds that key.
//
// The items are edited in CheckListFields and written as a whole by
// UpdateCurrentType, in one unit of work: another program reads the old
// checklist or the new one, never part of either.
class clsCheckListType {
public:
    // Results other than 0.
    static constexpr qint32 kNoTabType = 2;
    static constexpr qint32 kNoConnection = 3;
    static constexpr qint32 kNoItems = 4;
    // Another program saved the checklist after this object read or last
    // saved it; nothing was written.
    static constexpr qint32 kChangedByOther = 6;
    // The last load did not read every item; saving would lose the rest.
    static constexpr qint32 kNotLoaded = 7;
    // The database refused a statement; lastError() says why.
    static constexpr qint32 kDatabaseError = -1;

    void setDbConnection(const DbConnection &prmDbConnection) { lclDbConnection = prmDbConnection; }
    DbConnection dbConnection() const { return lclDbConnection; }

    // The live list: the settings window edits the items in it.
    QList<clsField> &CheckListFields() { return lclFields; }
    const QList<clsField> &CheckListFields() const { return lclFields; }
    // A number only NewType sets; nothing reads it.
    qint32 CheckListId() const { return lclCheckListId; }
    void setCheckListId(qint32 prmCheckListId) { lclCheckListId = prmCheckListId; }
    // The key of the checklist held.
    const QString &CheckListTabType() const { return lclKey; }
    void setCheckListTabType(const QString &prmKey);

    // Reads the checklist of prmDossierType "^" prmCheckListTabType (the
    // tab type comes first): 0; 2 with no tab type and no key held; 3
    // without a dossier type or a connection; 4 when it has no items;
    // kDatabaseError when the rows could not all be read (the items read
    // so far stay, and the checklist cannot be saved until it is read
    // again).
    [[nodiscard]] qint32 GetType(const QString &prmCheckListTabType = QString(),
                                 const QString &prmDossierType = QString());
    // Starts an empty checklist; writes nothing.
    qint32 NewType(qint32 prmCheckListTabId = 0);
    // Replaces the key's rows by the items, in list order: 0; 3 without a
    // connection; 6 or 7 as above; kDatabaseError (nothing changed).
    [[nodiscard]] qint32 UpdateCurrentType();
    // Removes the key's rows; the items stay in the object.
    [[nodiscard]] qint32 DeleteCurrentType();
    // Appends an item; nothing is written.
    clsField &CreateField(qint32 prmOrder, const QString &prmDescription, qint32 prmNumberToRecieve,
                          const QString &prmDescriptionsToCheck, const QString &prmType = QString());

    // Whether the last load read every item of the key.
    bool Loaded() const { return lclLoaded; }
    const DbError &lastError() const { return lclError; }

private:
    qint32 fail(const DbError &error);
    // The ids of the key's rows now, as one text: every save changes them.
    DbError readStamp(QString &stamp);

    DbConnection lclDbConnection;
    QString lclKey;
    qint32 lclCheckListId = 0;
    QList<clsField> lclFields;
    bool lclLoaded = true;
    // Set when the checklist was read or saved; a save checks it then.
    bool lclStamped = false;
    QString lclStamp;
    DbError lclError;
};
