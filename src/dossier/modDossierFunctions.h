#pragma once

#include "DbConnection.h"
#include "DossierRecords.h"
#include "Recordset.h"
#include "clsDossierTab.h"
#include "clsField.h"

#include <QList>
#include <QString>
#include <QStringList>

class clsDossierType;

// Makes a new dossier in the database without a window: its row in
// tblDossierReference and its tabs in tblDossierRefTabs, through the
// dossier-record service (DossierRecords). The tabs a type without tabs
// gets here carry the Dutch "Dossier": these functions have no translator.
namespace modDossierFunctions {

// Results other than 0.
constexpr qint32 kDossierExists = DossierRecords::kDossierExists;
constexpr qint32 kUnknownType = DossierRecords::kUnknownType;

// The characters a dossier's text key (DossierIdText) may have, on every
// engine: the server's column would take far more.
constexpr qint32 kMostKeyCharacters = DossierRecords::kMostKeyCharacters;

// The dossier's description list: item k names the field that comes k-th
// in the dossier's description, by its place among fields (from 1). A
// later field with the same place takes it over; items no field names stay
// empty. "Naam" (2), "Nummer" (1) and "Plaats" (0) give "2;1".
QString descriptionList(const QList<clsField> &fields);

// Inserts the dossier's row, with its stable id RefId, and with
// prmCreateTabs the type's tabs that new dossiers get, all in one
// transaction. The type is prmDossierTypeObject when given, else the type
// of key prmDossierType, which must exist.
//
// prmDossierId is the dossier's key (may be empty): a key that reads as a
// whole number (SimpelFunc::isWholeNumber) goes to DossierId, any other to
// DossierIdText. prmValues are the cover-sheet values, ";"-separated, in
// field order. prmSaveSettings is the window's top, left, height and width,
// ";"-separated; anything but four whole numbers is not stored.
//
// 0 and the new row in prmRecordset; kDossierExists and the look-up (its
// RefId column) in prmRecordset when the type holds a dossier of this key
// already; kUnknownType; ado::adErrDataOverflow for a text key longer than
// kMostKeyCharacters; or the error number of the statement that failed
// (*prmError says why), in which case nothing was written.
[[nodiscard]] qint32 fncCreateDossierRecord(const DbConnection &prmDbConnection, const QString &prmDossierType,
                                            const QString &prmDossierId, const QString &prmValues, bool prmCreateTabs,
                                            const clsDossierType *prmDossierTypeObject, RecordsetPtr &prmRecordset,
                                            const QString &prmSaveSettings, DbError *prmError = nullptr);
// The same with the values by position (item i is Value<i + 1>), for
// values that may hold ";" themselves, such as those of command files.
[[nodiscard]] qint32 fncCreateDossierRecord(const DbConnection &prmDbConnection, const QString &prmDossierType,
                                            const QString &prmDossierId, const QStringList &prmValues,
                                            bool prmCreateTabs, const clsDossierType *prmDossierTypeObject,
                                            RecordsetPtr &prmRecordset, const QString &prmSaveSettings,
                                            DbError *prmError = nullptr);

// Inserts a dossier's tabs: every tab of prmTabs whose AutoCreate is yes,
// in list order, each with its own Order and its description's date codes
// filled in. An empty list first receives the one tab "Dossier" of tab
// type prmTabType (the caller's list keeps it). All rows or none: 0, or the
// error number of the statement that failed (*prmError says why).
[[nodiscard]] qint32 fncCreateDossierTabs(const DbConnection &prmDbConnection, QList<clsDossierTab> &prmTabs,
                                          qint32 prmDossierReferenceId, const QString &prmTabType,
                                          DbError *prmError = nullptr);

// Every change of a dossier's tabs begins with this, inside its unit of
// work and before it reads the tabs: it takes the dossier's tab lock (so
// that two programs change one dossier's tabs one after the other, each on
// the tabs as the other left them) and numbers the tabs 1 to n again in
// their order, should anything have left a gap or a double. The number of
// tabs comes back in prmCount. False when the lock or the tabs could not
// be had (*prmError says why).
bool fncLockDossierTabs(const DbConnection &prmDbConnection, qint32 prmDossierReferenceId, qint32 &prmCount,
                        DbError *prmError = nullptr);

} // namespace modDossierFunctions
