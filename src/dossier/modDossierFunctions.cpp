#include "modDossierFunctions.h"

#include "DbInsert.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "clsTable.h"
#include "modCreateGuid.h"
#include "modData.h"
#include "modKarvelFunctions.h"

#include <QStringList>

namespace modDossierFunctions {

namespace {

const QString kSeparator = QStringLiteral(";");

QVariant nullText()
{
    return QVariant(QMetaType(QMetaType::QString));
}

QVariant textOrNull(const QString &value)
{
    return value.isEmpty() ? nullText() : QVariant(value);
}

qint32 failWith(const DbError &error, DbError *prmError)
{
    if (prmError)
        *prmError = error;
    return error.number != 0 ? error.number : kUnknownType;
}

DbError errorOf(const RecordsetPtr &rs, const QString &otherwise)
{
    if (rs->lastError().isError())
        return rs->lastError();
    return {ado::adErrNoCurrentRecord, otherwise, {}};
}

// The window placement as stored: the four numbers given, then window
// state 0 and tab 0. Anything but four whole numbers, or more than the
// column holds, is no placement, and the window takes its own default.
QVariant saveSettingsValue(const QString &given)
{
    constexpr qsizetype kColumnWidth = 50;
    if (given.isEmpty() || SimpelFunc::fncCountItems(given, kSeparator) != 4)
        return nullText();
    QStringList numbers;
    for (qint32 i = 1; i <= 4; ++i) {
        qint32 value = 0;
        if (!SimpelFunc::isWholeNumber(SimpelFunc::fncGetItem(given, i, kSeparator), &value))
            return nullText();
        numbers << QString::number(value);
    }
    const QString stored = numbers.join(kSeparator) + QStringLiteral(";0;0");
    return stored.size() <= kColumnWidth ? QVariant(stored) : nullText();
}

} // namespace

QString descriptionList(const QList<clsField> &fields)
{
    // A description of more items than the column can hold is no
    // description; it must not grow a list of millions of separators.
    constexpr qint32 kMostItems = 255;
    QString list;
    for (qint32 k = 1; k <= fields.size(); ++k) {
        qint32 place = 0;
        if (SimpelFunc::isWholeNumber(fields.at(k - 1).Description().trimmed(), &place) && place > 0
            && place <= kMostItems)
            SimpelFunc::fncReplaceItem(list, QString::number(k), place, kSeparator);
    }
    return list;
}

qint32 fncCreateDossierRecord(const DbConnection &prmDbConnection, const QString &prmDossierType,
                              const QString &prmDossierId, const QString &prmValues, bool prmCreateTabs,
                              const clsDossierType *prmDossierTypeObject, RecordsetPtr &prmRecordset,
                              const QString &prmSaveSettings, DbError *prmError)
{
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
    prmRecordset = Recordset::closedWithError({});
    if (prmError)
        *prmError = {};

    clsDossierType loaded;
    if (!prmDossierTypeObject) {
        loaded.setDbConnection(prmDbConnection);
        if (loaded.GetType(prmDossierType) == clsDossierType::kDatabaseError)
            return failWith(loaded.lastError(), prmError);
    }
    const clsDossierType &type = prmDossierTypeObject ? *prmDossierTypeObject : loaded;
    // A dossier of a type that does not exist could never be opened.
    if (type.DossierId() == 0)
        return failWith({kUnknownType, QStringLiteral("The dossier type %1 does not exist.").arg(prmDossierType), {}},
                        prmError);
    const qint32 typeId = type.DossierId();

    qint32 numericKey = 0;
    const bool keyIsNumber = SimpelFunc::isWholeNumber(prmDossierId, &numericKey);
    // The file database refuses a longer key and the server would keep
    // it: both keep the key's size.
    if (!keyIsNumber && prmDossierId.toUcs4().size() > kMostKeyCharacters)
        return failWith({ado::adErrDataOverflow,
                         QStringLiteral("The key of a dossier has at most %1 characters.").arg(kMostKeyCharacters), {}},
                        prmError);

    // The look-up and the insert are one unit, and so are the row and its
    // tabs: a failure part-way leaves nothing behind.
    DbTransaction transaction(prmDbConnection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);

    if (!prmDossierId.trimmed().isEmpty()) {
        // Two programs making the same key at once: the second waits here
        // until the first one's unit has ended, and then finds its row.
        DbError locked;
        if (!prmDbConnection.lockForUnit(QStringLiteral("dossier-key-%1").arg(typeId), &locked))
            return failWith(locked, prmError);
        RecordsetPtr existing = keyIsNumber
            ? modData::fncOpenRecordset(
                  QStringLiteral("Select RefId from tblDossierReference where DossierType = ? and DossierId = ?"),
                  ado::adCmdText, prmDbConnection, {typeId, numericKey})
            : modData::fncOpenRecordset(
                  QStringLiteral("Select RefId from tblDossierReference where DossierType = ? and DossierIdText = ?"),
                  ado::adCmdText, prmDbConnection, {typeId, prmDossierId});
        if (!existing->isOpen())
            return failWith(errorOf(existing, QStringLiteral("The dossier could not be looked up.")), prmError);
        if (!existing->Eof()) {
            prmRecordset = existing;
            return kDossierExists;
        }
    }

    QString guid;
    if (modCreateGuid::fncCreateGuid(guid) != 0)
        return failWith({ado::adErrIllegalOperation, QStringLiteral("No new GUID could be made."), {}}, prmError);

    QStringList columns{keyIsNumber ? QStringLiteral("DossierId") : QStringLiteral("DossierIdText"),
                        QStringLiteral("DossierType")};
    QVariantList values{keyIsNumber ? QVariant(numericKey) : textOrNull(prmDossierId), typeId};
    for (qsizetype i = 0; i < prmValues.size(); ++i) {
        columns << QStringLiteral("Value%1").arg(i + 1);
        values << textOrNull(prmValues.at(i));
    }
    const QList<clsField> &fields = type.DossierFields();
    for (qint32 k = 1; k <= fields.size(); ++k) {
        columns << QStringLiteral("Field%1").arg(k);
        values << textOrNull(fields.at(k - 1).FieldDescription());
    }
    columns << QStringLiteral("Description") << QStringLiteral("Usememo") << QStringLiteral("ExternalField")
            << QStringLiteral("SaveSettings") << QStringLiteral("RefGuid");
    values << textOrNull(descriptionList(fields)) << (type.UseMemo() ? 1 : 0) << type.ExternalId()
           << saveSettingsValue(prmSaveSettings) << guid;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");

    // The engine tells the new row's key; only where it does not is the
    // row found by its GUID.
    qint64 newKey = 0;
    const DbError inserted = dbInsert(prmDbConnection,
                                      QStringLiteral("Insert into tblDossierReference (%1)  Values(%2)")
                                          .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                      values, &newKey);
    if (inserted.isError())
        return failWith(inserted, prmError);
    qint32 id = qint32(newKey);
    if (id <= 0) {
        const RecordsetPtr found = modData::fncOpenRecordset(
            QStringLiteral("Select Id from tblDossierReference where RefGuid = ?"), ado::adCmdText, prmDbConnection,
            {guid});
        if (!found->isOpen() || found->Eof())
            return failWith(errorOf(found, QStringLiteral("The new dossier could not be read back.")), prmError);
        id = found->Fields(0).Value().toInt();
    }
    // The stable id of a new dossier is its key. The key is the engine's
    // own number and is written into the statements as such: unbound,
    // they go to a server in one round trip instead of three.
    if (const DbError stable =
            dbExecute(prmDbConnection, QStringLiteral("Update tblDossierReference set RefId = %1 where Id = %1").arg(id));
        stable.isError())
        return failWith(stable, prmError);

    if (prmCreateTabs) {
        // A copy: the default tab a type without tabs receives belongs to
        // this dossier, not to the caller's type object.
        QList<clsDossierTab> tabs = type.DossierTabs();
        if (const qint32 made = fncCreateDossierTabs(prmDbConnection, tabs, id, type.DossierType(), prmError))
            return made;
    }
    // The row as it stands, for the caller.
    RecordsetPtr row = modData::fncOpenRecordset(
        QStringLiteral("Select * from tblDossierReference where Id = %1").arg(id), ado::adCmdText, prmDbConnection);
    if (!row->isOpen() || row->Eof())
        return failWith(errorOf(row, QStringLiteral("The new dossier could not be read back.")), prmError);
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The new dossier could not be committed."), {}}, prmError);
    prmRecordset = row;
    return 0;
}

qint32 fncCreateDossierTabs(const DbConnection &prmDbConnection, QList<clsDossierTab> &prmTabs,
                            qint32 prmDossierReferenceId, const QString &prmTabType, DbError *prmError)
{
    if (prmError)
        *prmError = {};
    if (prmTabs.isEmpty()) {
        clsDossierTab tab;
        tab.setOrder(1);
        tab.setTabDescription(QStringLiteral("Dossier"));
        tab.setTabId(0);
        tab.setTabType(prmTabType);
        tab.setAutoCreate(true);
        prmTabs.append(tab);
    }

    DbTransaction transaction(prmDbConnection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    // One insert per tab with all its values, and one update that gives
    // the new tabs their stable id, the key the engine gave them.
    QStringList made;
    for (const clsDossierTab &tab : std::as_const(prmTabs)) {
        if (!tab.AutoCreate())
            continue;
        QString guid;
        if (modCreateGuid::fncCreateGuid(guid) != 0)
            return failWith({ado::adErrIllegalOperation, QStringLiteral("No new GUID could be made."), {}}, prmError);
        QString description = tab.TabDescription();
        modKarvelFunctions::fncExpandDescription(description, -1);
        qint64 newKey = 0;
        const DbError inserted = dbInsert(
            prmDbConnection,
            QStringLiteral("insert into tblDossierRefTabs (RefTabGuid, DossierReferenceId, TabDescription, TabType, "
                           "intOrder) values (?, ?, ?, ?, ?)"),
            {guid, prmDossierReferenceId, textOrNull(description), textOrNull(tab.TabType()), tab.Order()}, &newKey);
        if (inserted.isError())
            return failWith(inserted, prmError);
        if (newKey <= 0) {
            const RecordsetPtr found = modData::fncOpenRecordset(
                QStringLiteral("select Id from tblDossierRefTabs where RefTabGuid = ?"), ado::adCmdText,
                prmDbConnection, {guid});
            if (!found->isOpen() || found->Eof())
                return failWith(errorOf(found, QStringLiteral("The new tab could not be read back.")), prmError);
            newKey = found->Fields(0).Value().toLongLong();
        }
        made << QString::number(newKey);
    }
    // The keys are the engine's own numbers, not text from outside.
    if (!made.isEmpty()) {
        const DbError stable = dbExecute(
            prmDbConnection,
            QStringLiteral("update tblDossierRefTabs set RefTabId = Id where Id in (%1)").arg(made.join(QLatin1Char(','))));
        if (stable.isError())
            return failWith(stable, prmError);
    }
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossier's tabs could not be committed."), {}}, prmError);
    return 0;
}

bool fncLockDossierTabs(const DbConnection &prmDbConnection, qint32 prmDossierReferenceId, qint32 &prmCount,
                        DbError *prmError)
{
    prmCount = 0;
    DbError error;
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
