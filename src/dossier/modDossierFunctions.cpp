/*
 * Creates dossier records and their tabs, and brings the tab order of an existing dossier into an
 * unbroken sequence. Creation ends in DossierRecords: the text overload splits its values and
 * calls the list overload, which settles the dossier type before passing it on. Renumbering works
 * directly on tblDossierRefTabs, after taking a lock named for the dossier. Failures leave through
 * shared helpers that fill the optional error output.
 */
#include "modDossierFunctions.h"

#include "DossierRecords.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "modData.h"

#include <QStringList>

namespace modDossierFunctions {

namespace {

const QString kSeparator = QStringLiteral(";");

// An error whose number is 0 is answered with kUnknownType, so the caller still gets that code for
// a failure without a number.
qint32 failWith(const DbError &error, DbError *prmError)
{
    if (prmError)
        *prmError = error;
    return error.number != 0 ? error.number : kUnknownType;
}

// The recordset's own error wins; the given text is used only when it reports none.
DbError errorOf(const RecordsetPtr &rs, const QString &otherwise)
{
    if (rs->lastError().isError())
        return rs->lastError();
    return {ado::adErrNoCurrentRecord, otherwise, {}};
}

} // namespace

QString descriptionList(const QList<clsField> &fields)
{
    return DossierRecords::descriptionList(fields);
}

qint32 fncCreateDossierRecord(const DbConnection &prmDbConnection, const QString &prmDossierType,
                              const QString &prmDossierId, const QString &prmValues, bool prmCreateTabs,
                              const clsDossierType *prmDossierTypeObject, RecordsetPtr &prmRecordset,
                              const QString &prmSaveSettings, DbError *prmError)
{
    // Items count from 1. The separator cannot be part of a value here: values that may hold a
    // semicolon have to go through the list overload.
    QStringList values;
    const qint32 valueCount = SimpelFunc::fncCountItems(prmValues, kSeparator);
    for (qint32 i = 1; i <= valueCount; ++i)
        values << SimpelFunc::fncGetItem(prmValues, i, kSeparator);
    return fncCreateDossierRecord(prmDbConnection, prmDossierType, prmDossierId, values, prmCreateTabs,
                                  prmDossierTypeObject, prmRecordset, prmSaveSettings, prmError);
}

qint32 fncCreateDossierRecord(const DbConnection &prmDbConnection, const QString &prmDossierType,
                              const QString &prmDossierId, const QStringList &prmValues, bool prmCreateTabs,
                              const clsDossierType *prmDossierTypeObject, RecordsetPtr &prmRecordset,
                              const QString &prmSaveSettings, DbError *prmError)
{
    // Cleared before the type is looked up, so an early return cannot leave the caller with an
    // earlier recordset or error.
    prmRecordset = Recordset::closedWithError({});
    if (prmError)
        *prmError = {};

    clsDossierType loaded;
    if (!prmDossierTypeObject) {
        loaded.setDbConnection(prmDbConnection);
        if (loaded.GetType(prmDossierType) == clsDossierType::kDatabaseError)
            return failWith(loaded.lastError(), prmError);
        // Refused here, where the message can name the key asked for.
        if (loaded.DossierId() == 0)
            return failWith(
                {kUnknownType, QStringLiteral("The dossier type %1 does not exist.").arg(prmDossierType), {}},
                prmError);
    }
    // Refers to the caller's object or to the local one, which is declared outside the if block so
    // that it lives until create returns.
    const clsDossierType &type = prmDossierTypeObject ? *prmDossierTypeObject : loaded;
    const QList<clsDossierTab> tabs = type.DossierTabs();
    qint32 refId = 0;
    return DossierRecords(prmDbConnection)
        .create(type, {prmDossierId, prmValues, prmSaveSettings, true}, prmCreateTabs ? &tabs : nullptr,
                DossierRecords::TabOrder::OwnOrder, refId, &prmRecordset, prmError);
}

qint32 fncCreateDossierTabs(const DbConnection &prmDbConnection, QList<clsDossierTab> &prmTabs,
                            qint32 prmDossierReferenceId, const QString &prmTabType, DbError *prmError)
{
    return DossierRecords(prmDbConnection)
        .createTabs(prmTabs, prmDossierReferenceId, prmTabType, DossierRecords::TabOrder::OwnOrder, prmError);
}

// Counts the tabs and rewrites each intOrder that differs from its position, with Id deciding
// between equal ones: 1, 3, 3 becomes 1, 2, 3 with one update. The count is complete only when
// this returns true; prmError is written only on failure.
bool fncLockDossierTabs(const DbConnection &prmDbConnection, qint32 prmDossierReferenceId, qint32 &prmCount,
                        DbError *prmError)
{
    prmCount = 0;
    DbError error;
    // Taken before the read, so that the positions are worked out under the lock. The dossier's id
    // in the name gives each dossier its own lock.
    if (!prmDbConnection.lockForUnit(QStringLiteral("dossier-tabs-%1").arg(prmDossierReferenceId), &error)) {
        failWith(error, prmError);
        return false;
    }
    const RecordsetPtr rows = modData::fncOpenRecordset(
        QStringLiteral("Select Id, intOrder from tblDossierRefTabs where DossierReferenceId = ? order by intOrder, Id"),
        ado::adCmdText, prmDbConnection, {prmDossierReferenceId});
    if (!rows->isOpen()) {
        failWith(errorOf(rows, QStringLiteral("The tabs could not be read.")), prmError);
        return false;
    }
    for (; !rows->Eof(); rows->MoveNext()) {
        ++prmCount;
        if (rows->Fields(1).Value().toInt() == prmCount && !rows->Fields(1).isNull())
            continue;
        const DbError renumbered = dbExecute(prmDbConnection, QStringLiteral("update tblDossierRefTabs set intOrder = ? where Id = ?"),
                                             {prmCount, rows->Fields(0).Value()});
        if (renumbered.isError()) {
            failWith(renumbered, prmError);
            return false;
        }
    }
    return true;
}

} // namespace modDossierFunctions
