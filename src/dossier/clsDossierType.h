#pragma once

#include "DbConnection.h"
#include "Recordset.h"
#include "clsDossierTab.h"
#include "clsField.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

// One dossier type (a cabinet): its key and name, the memo flag, the three
// lists of users and groups (who sees the cabinet, who may create and who
// may open its dossiers), its cover-sheet fields and its tabs.
//
// Types and tabs refer to each other by their stable ids (TypeId, TabId),
// never by the autonumber Id, which differs from them after an import.
//
// Tab operations write at once; field and type-level edits stay in the
// object until UpdateCurrentType. Every operation that writes more than
// one row does so in one transaction: it is all there or none of it.
class clsDossierType {
public:
    // Results other than 0.
    static constexpr qint32 kNoTypeKey = 2;
    static constexpr qint32 kNoConnection = 3;
    static constexpr qint32 kNotFound = 4;
    static constexpr qint32 kDuplicateKey = 5;
    // Another program saved or deleted the type since this object read it;
    // nothing was written.
    static constexpr qint32 kChangedByOther = 6;
    // The database refused a statement; lastError() says why.
    static constexpr qint32 kDatabaseError = -1;

    void setDbConnection(const DbConnection &prmDbConnection) { lclDbConnection = prmDbConnection; }

    // The type's TypeId; 0 when no type is loaded.
    qint32 DossierId() const { return lclDossierId; }
    void setDossierId(qint32 prmDossierId) { lclDossierId = prmDossierId; }

    // The live lists: a caller may edit the fields before UpdateCurrentType.
    QList<clsField> &DossierFields() { return lclFields; }
    const QList<clsField> &DossierFields() const { return lclFields; }
    QList<clsDossierTab> &DossierTabs() { return lclTabs; }
    const QList<clsDossierTab> &DossierTabs() const { return lclTabs; }

    // ";"-lists of users and groups; empty admits everyone.
    const QString &Show() const { return lclShow; }
    void setShow(const QString &strshow) { lclShow = strshow; }
    const QString &Create() const { return lclCreate; }
    void setCreate(const QString &strCreate) { lclCreate = strCreate; }
    const QString &OpenDossier() const { return lclOpenDossier; }
    void setOpenDossier(const QString &strOpenDossier) { lclOpenDossier = strOpenDossier; }

    bool UseMemo() const { return lclUseMemo; }
    void setUseMemo(bool prmNewUseMemo) { lclUseMemo = prmNewUseMemo; }

    // The label of the key field, and its place among the fields (the
    // number of the cover-sheet value that holds the dossier's key).
    const QString &DossierIdField() const { return lclDossierIdField; }
    qint32 ExternalId() const { return lclExternalId; }

    const QString &DossierType() const { return lclDossierType; }
    void setDossierType(const QString &prmDossierType) { lclDossierType = prmDossierType; }
    const QString &DossierDescription() const { return lclDossierDescription; }
    void setDossierDescription(const QString &prmDossierDescription)
    {
        lclDossierDescription = prmDossierDescription;
    }

    // Loads the type of the key given (or of the key held): 0, also when
    // no such type exists, which leaves DossierId 0 and everything empty;
    // 2 without a key, 3 without a connection.
    [[nodiscard]] qint32 GetType(const QString &prmDossierType = QString());
    // Makes a new type with its first tab "Dossier" and loads it into the
    // object: 0; 2 for an empty key, 5 when a type of that key exists.
    [[nodiscard]] qint32 CreateType(const QString &prmDossierType, const QString &prmDossierDescription);
    // Adds a tab after the type's last one and appends it to DossierTabs.
    [[nodiscard]] qint32 CreateTab(const QString &prmType, const QString &prmDescription, bool prmAutoCreate = true);
    // Deletes one tab of the type and numbers the rest 1, 2, 3 …: 0; also 0
    // when the type has no such tab; the number of rows when more than one
    // matched (nothing is deleted then). DossierTabs is left as it was.
    [[nodiscard]] qint32 DeleteTab(qint32 prmTabId);
    // 0, or 4 when the type has no such tab. An empty name is written as
    // null.
    [[nodiscard]] qint32 RenameTab(qint32 prmTabId, const QString &prmNewName);
    [[nodiscard]] qint32 UpdateTab(const clsDossierTab &prmTab);
    // Writes the type row and replaces its field rows by DossierFields: 0;
    // 4 when the type row is gone, 5 when another type has its key, 6 when
    // another program saved the type after this object read or last saved
    // it (nothing is written then: the later of two saves is told).
    [[nodiscard]] qint32 UpdateCurrentType();
    // Deletes the type with its fields and tabs (not its dossiers: the
    // caller makes sure there are none): 0; 4 when no type is loaded.
    [[nodiscard]] qint32 DeleteCurrentType();
    // Appends a field to DossierFields (nothing is written) and gives it.
    clsField &CreateField(qint32 prmOrder, const QString &prmDescription, qint32 prmIsExternal, qint32 prmIsIndex,
                          qint32 prmInDescription, const QString &prmType = QStringLiteral("string"));

    // Why the last operation answered kDatabaseError.
    const DbError &lastError() const { return lclError; }

    // SQL Server makes types and tabs through stored procedures; these are
    // the calls, with their values bound in the order of the placeholders:
    // DossierType, DossierDescription; and DossierTypeId, TabType,
    // TabDescription, intOrder, AutoCreate.
    static QString createTypeCall();
    static QString createTabCall();

private:
    // Every member starts here: kNoConnection without an open connection,
    // kNotFound when it needs a loaded type and none is; otherwise 0, with
    // the last error cleared.
    qint32 start(bool needsLoadedType = false);
    qint32 fail(const DbError &error);
    // Runs work in one transaction: committed when it answers 0, rolled
    // back otherwise; its answer, or kDatabaseError when the transaction
    // could not be had or committed.
    qint32 inOneUnit(const std::function<qint32()> &work);
    qint32 lockTypeKeys();
    // What the type's row and field rows hold now, as one text: any save
    // changes it, since a save writes its field rows anew.
    DbError readStamp(QString &stamp);
    void clearLoaded();
    DbError insertTab(qint32 typeId, const QString &tabType, const QString &description, bool autoCreate,
                      clsDossierTab &made);
    DbError insertType(const QString &key, const QString &description, qint32 &typeId);

    DbConnection lclDbConnection;
    QString lclDossierType;
    QString lclDossierDescription;
    qint32 lclDossierId = 0;
    bool lclUseMemo = false;
    QString lclShow;
    QString lclCreate;
    QString lclOpenDossier;
    QString lclDossierIdField;
    qint32 lclExternalId = 0;
    QList<clsField> lclFields;
    QList<clsDossierTab> lclTabs;
    // The stamp of the type as last read or saved; empty when the object
    // did neither (a save is then not checked).
    QString lclStamp;
    DbError lclError;
};
