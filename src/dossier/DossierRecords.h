#pragma once

#include "DbConnection.h"
#include "Recordset.h"
#include "clsDossierTab.h"
#include "clsField.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class clsDossierType;
class clsTranslate;

// The one place that makes, finds and changes a dossier's row in
// tblDossierReference and makes its first tabs in tblDossierRefTabs. The
// cover sheet, the new-dossier record function, the command interpreter and
// the sample office all come here, so that a new dossier is one row of one
// form whichever road asked for it.
class DossierRecords {
public:
    // Results other than 0.
    static constexpr qint32 kDossierExists = -1;
    static constexpr qint32 kUnknownType = 4;
    // The characters a dossier's text key (DossierIdText) may have, on every
    // engine: the server's column would take far more.
    static constexpr qint32 kMostKeyCharacters = 100;

    // What a new row holds besides the type's own columns.
    struct NewDossier {
        // The key; empty for a dossier whose key is typed in later. A key
        // that reads as a whole number goes to DossierId, any other to
        // DossierIdText, and either also to the type's key field (a number
        // in its plain digits: "00123" is shown "123"). Without
        // a key, a value given for the key field is the key.
        QString key;
        // The cover-sheet values by position: item i is Value<i + 1>.
        QStringList values;
        // Top, left, height and width, ";"-separated; anything but four
        // whole numbers is not stored.
        QString saveSettings;
        // The type's field names in Field1.. . The cover sheet stores them
        // at its first save instead: until then its rows stay editable.
        bool fieldNames = true;
    };

    // How the tabs made get their intOrder: each its own Order (a type's
    // tabs keep their places), or 1, 2, ... over the tabs made.
    enum class TabOrder { OwnOrder, Counted };

    explicit DossierRecords(const DbConnection &connection, const clsTranslate *translator = nullptr);

    // The tabs a new dossier of the type gets when no others are named: the
    // type's tabs, or, for a type without tabs, the one tab "Dossier" (in
    // the user's language) of the type's own tab type.
    QList<clsDossierTab> firstTabs(const clsDossierType &type) const;
    // The tab a list without tabs receives.
    clsDossierTab defaultTab(const QString &tabType) const;

    // Makes the dossier's row, with its stable id RefId and a new RefGuid,
    // and the tabs of prmTabs whose AutoCreate is yes (an empty list
    // receives defaultTab of the type's key), all in one unit of work: 0
    // with prmRefId and the new row in prmRow. kDossierExists when the type
    // holds a dossier of this key already: prmRefId is that dossier's and
    // prmRow the look-up. kUnknownType for a type not in the database;
    // ado::adErrDataOverflow for a text key longer than kMostKeyCharacters;
    // else the error number of the statement that failed (*prmError says
    // why), and nothing was written. Without prmTabs no tab is made.
    [[nodiscard]] qint32 create(const clsDossierType &prmType, const NewDossier &prmDossier,
                                const QList<clsDossierTab> *prmTabs, TabOrder prmOrder, qint32 &prmRefId,
                                RecordsetPtr *prmRow = nullptr, DbError *prmError = nullptr) const;

    // Where a key is held besides the key field's value: a whole number in
    // number (DossierId), any other key in text (DossierIdText), the other
    // one null. Blanks around the key do not count; an empty key leaves
    // both null.
    struct KeyColumns {
        QVariant number;
        QVariant text;
    };
    static KeyColumns keyColumns(const QString &prmKey);

    // Looks up the dossier of the type by its key (DossierId for a whole
    // number, else DossierIdText): 0 with prmRefId, or 0 with prmRefId 0
    // when there is none; else the error number (*prmError says why).
    [[nodiscard]] qint32 findByKey(qint32 prmTypeId, const QString &prmKey, qint32 &prmRefId,
                                   RecordsetPtr *prmRows = nullptr, DbError *prmError = nullptr) const;
    // The same by the dossier's RefId, which must belong to the type.
    [[nodiscard]] qint32 findById(qint32 prmTypeId, qint32 prmId, qint32 &prmRefId, DbError *prmError = nullptr) const;

    // Within the caller's unit, takes the type's key lock for the rest of
    // that unit and makes sure that no dossier of the type but prmRefId
    // holds prmKey: 0 (also for an empty key), kDossierExists when another
    // one does (*prmError names it), else the error number. A caller that
    // then writes the key within the same unit is the only one to hold it.
    [[nodiscard]] qint32 claimKey(qint32 prmTypeId, qint32 prmRefId, const QString &prmKey,
                                  DbError *prmError = nullptr) const;

    // claimKey, then the key columns of dossier prmRefId set to prmKey's,
    // in one unit: 0, kDossierExists, or the error number.
    [[nodiscard]] qint32 setKey(qint32 prmTypeId, qint32 prmRefId, const QString &prmKey,
                                DbError *prmError = nullptr) const;

    // Sets the cover-sheet values given (key n is Value<n>; an empty text
    // stores null) of the type's dossier prmRefId: 0 or the error number.
    // A value for the dossier's key field changes its key columns with it,
    // and is refused (kDossierExists) when another dossier of the type
    // holds that key.
    [[nodiscard]] qint32 setValues(qint32 prmTypeId, qint32 prmRefId, const QMap<qint32, QString> &prmValues,
                                   DbError *prmError = nullptr) const;

    // Makes the tabs of prmTabs whose AutoCreate is yes for dossier
    // prmRefId, their descriptions' date codes filled in; an empty list
    // first receives defaultTab(prmTabType) (the caller's list keeps it).
    // All rows or none: 0 or the error number.
    [[nodiscard]] qint32 createTabs(QList<clsDossierTab> &prmTabs, qint32 prmRefId, const QString &prmTabType,
                                    TabOrder prmOrder, DbError *prmError = nullptr) const;

    // Adds after the dossier's tabs each tab of prmTabs it does not have
    // yet (same tab type and, its date codes filled in, same description),
    // under the dossier's tab lock so that two programs adding one tab make
    // it once: 0 or the error number.
    [[nodiscard]] qint32 addMissingTabs(qint32 prmRefId, const QString &prmTabType, const QList<clsDossierTab> &prmTabs,
                                        DbError *prmError = nullptr) const;

    // A key that two or more dossiers of one type hold.
    struct DoubleKey {
        qint32 typeId = 0;
        QString typeDescription;
        // The key as the first of them holds it.
        QString key;
        // Their RefIds, in order.
        QList<qint32> refIds;
    };
    // Every key that two or more dossiers of one type hold, one key by the
    // key rule (DossierKey), ordered by type and key. Only reads: the
    // dossiers are the administrator's to merge. 0 or the error number.
    [[nodiscard]] qint32 doubleKeys(QList<DoubleKey> &prmDoubles, DbError *prmError = nullptr) const;

    // Gives every dossier that holds its key in one place only the key in
    // the other: the key columns of a key held in the key field alone (the
    // cover sheet wrote no key columns before), and the key field's value
    // of a key held in the key columns alone (a command did not fill the
    // key field before); and a number key's key field typed with leading
    // zeros, a sign or blanks ("00123") its plain number ("123"). All in
    // one unit: a stop part-way leaves every row as it was. prmFilled, when
    // given, counts the rows filled. 0 or the error number.
    [[nodiscard]] qint32 fillKeys(qint64 *prmFilled = nullptr, DbError *prmError = nullptr) const;
    // fillKeys once per database: its mark in the settings store is
    // written in the same unit, and programs that start together take
    // turns, so the fill runs to its end once. When it ran, prmDoubles
    // (when given) receives doubleKeys, read after the unit.
    [[nodiscard]] qint32 fillKeysOnce(DbError *prmError = nullptr, QList<DoubleKey> *prmDoubles = nullptr) const;

    // The dossier's description list: item k names the field that comes
    // k-th in the dossier's description, by its place among fields (from
    // 1). A later field with the same place takes it over; items no field
    // names stay empty. "Naam" (2), "Nummer" (1) and "Plaats" (0) give "2;1".
    static QString descriptionList(const QList<clsField> &fields);

private:
    // The type's key lock, for the rest of the open unit.
    bool lockKeys(qint32 prmTypeId, DbError *prmError) const;
    // Inserts the tabs of prmTabs whose AutoCreate is yes, as createTabs
    // does, without their stable ids and within the caller's unit; the
    // GUIDs of the rows made in prmGuids. 0 or the error number.
    [[nodiscard]] qint32 insertTabs(QList<clsDossierTab> &prmTabs, qint32 prmRefId, const QString &prmTabType,
                                    TabOrder prmOrder, QStringList &prmGuids, DbError *prmError) const;

    DbConnection m_connection;
    const clsTranslate *m_translator = nullptr;
};
