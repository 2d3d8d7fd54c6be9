#include "DossierRecords.h"

#include "DbInsert.h"
#include "DossierKey.h"
#include "SimpelFunc.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "modCreateGuid.h"
#include "modData.h"
#include "modDossierFunctions.h"
#include "modKarvelFunctions.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <algorithm>
#include <tuple>

namespace {

const QString kSeparator = QStringLiteral(";");

// The value columns of a dossier row, Value1 to Value30.
constexpr qint32 kValueColumns = 30;

// How many tabs one statement writes: a type has a few, and the engines
// limit the values one statement may bind.
constexpr qsizetype kTabsPerStatement = 50;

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
    return error.number != 0 ? error.number : DossierRecords::kUnknownType;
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

DossierRecords::DossierRecords(const DbConnection &connection, const clsTranslate *translator)
    : m_connection(connection)
    , m_translator(translator)
{
}

QString DossierRecords::descriptionList(const QList<clsField> &fields)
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

clsDossierTab DossierRecords::defaultTab(const QString &tabType) const
{
    clsDossierTab tab;
    tab.setOrder(1);
    tab.setTabDescription(translatedText(m_translator, QStringLiteral("Dossier")));
    tab.setTabId(0);
    tab.setTabType(tabType);
    tab.setAutoCreate(true);
    tab.setChanged(false);
    return tab;
}

QList<clsDossierTab> DossierRecords::firstTabs(const clsDossierType &type) const
{
    QList<clsDossierTab> tabs = type.DossierTabs();
    if (tabs.isEmpty())
        tabs.append(defaultTab(type.DossierType()));
    return tabs;
}

DossierRecords::KeyColumns DossierRecords::keyColumns(const QString &prmKey)
{
    const DossierKey::Columns key = DossierKey::read(prmKey);
    return {key.number, key.text};
}

bool DossierRecords::lockKeys(qint32 prmTypeId, DbError *prmError) const
{
    return m_connection.lockForUnit(QStringLiteral("dossier-key-%1").arg(prmTypeId), prmError);
}

qint32 DossierRecords::findByKey(qint32 prmTypeId, const QString &prmKey, qint32 &prmRefId, RecordsetPtr *prmRows,
                                 DbError *prmError) const
{
    prmRefId = 0;
    const KeyColumns key = keyColumns(prmKey);
    // An empty key is no key: it finds nothing.
    const bool keyIsNumber = !key.number.isNull();
    RecordsetPtr rows = keyIsNumber
        ? modData::fncOpenRecordset(
            QStringLiteral("Select RefId from tblDossierReference where DossierType = ? and DossierId = ?"),
            ado::adCmdText, m_connection, {prmTypeId, key.number})
        : modData::fncOpenRecordset(
            QStringLiteral("Select RefId, DossierIdText from tblDossierReference where DossierType = ? and DossierIdText = ?"),
            ado::adCmdText, m_connection, {prmTypeId, key.text});
    if (!rows->isOpen())
        return failWith(errorOf(rows, QStringLiteral("The dossier could not be looked up.")), prmError);
    if (!keyIsNumber) {
        // The engine found what its collation calls equal; a server's
        // calls more keys equal than the key rule does, and those are
        // left out.
        QStringList same;
        bool narrowed = false;
        for (; !rows->Eof(); rows->MoveNext()) {
            if (DossierKey::same(rows->Fields(1).Value().toString(), key.text.toString()))
                same << QString::number(rows->Fields(0).Value().toLongLong());
            else
                narrowed = true;
        }
        if (narrowed) {
            // Written into the statement as numbers: ids this program read.
            rows = modData::fncOpenRecordset(
                QStringLiteral("Select RefId, DossierIdText from tblDossierReference where DossierType = ? and RefId in (%1)")
                    .arg(same.isEmpty() ? QStringLiteral("Null") : same.join(QLatin1Char(','))),
                ado::adCmdText, m_connection, {prmTypeId});
            if (!rows->isOpen())
                return failWith(errorOf(rows, QStringLiteral("The dossier could not be looked up.")), prmError);
        } else if (!rows->Bof() || !rows->Eof()) {
            rows->MoveFirst();
        }
    }
    if (!rows->Eof())
        prmRefId = rows->Fields(0).Value().toInt();
    if (prmRows)
        *prmRows = rows;
    return 0;
}

qint32 DossierRecords::claimKey(qint32 prmTypeId, qint32 prmRefId, const QString &prmKey, DbError *prmError) const
{
    if (prmError)
        *prmError = {};
    if (prmKey.trimmed().isEmpty())
        return 0;
    if (DbError locked; !lockKeys(prmTypeId, &locked))
        return failWith(locked, prmError);
    qint32 first = 0;
    RecordsetPtr rows;
    if (const qint32 failed = findByKey(prmTypeId, prmKey, first, &rows, prmError))
        return failed;
    for (; !rows->Eof(); rows->MoveNext()) {
        if (const qint32 holder = rows->Fields(0).Value().toInt(); holder != prmRefId)
            return failWith({kDossierExists,
                             QStringLiteral("The dossier %1 holds the key %2 already.").arg(holder).arg(prmKey.trimmed()),
                             {}},
                            prmError);
    }
    return 0;
}

qint32 DossierRecords::findById(qint32 prmTypeId, qint32 prmId, qint32 &prmRefId, DbError *prmError) const
{
    prmRefId = 0;
    const RecordsetPtr rows = modData::fncOpenRecordset(
        QStringLiteral("Select RefId from tblDossierReference where DossierType = ? and RefId = ?"), ado::adCmdText,
        m_connection, {prmTypeId, prmId});
    if (!rows->isOpen())
        return failWith(errorOf(rows, QStringLiteral("The dossier could not be looked up.")), prmError);
    if (!rows->Eof())
        prmRefId = rows->Fields(0).Value().toInt();
    return 0;
}

qint32 DossierRecords::create(const clsDossierType &prmType, const NewDossier &prmDossier,
                              const QList<clsDossierTab> *prmTabs, TabOrder prmOrder, qint32 &prmRefId,
                              RecordsetPtr *prmRow, DbError *prmError) const
{
    prmRefId = 0;
    if (prmRow)
        *prmRow = Recordset::closedWithError({});
    if (prmError)
        *prmError = {};
    // A dossier of a type that does not exist could never be opened.
    const qint32 typeId = prmType.DossierId();
    if (typeId == 0)
        return failWith(
            {kUnknownType, QStringLiteral("The dossier type %1 does not exist.").arg(prmType.DossierType()), {}},
            prmError);

    // One key in both places: the key given is the key field's value too,
    // and a key field's value given without a key is the key.
    QString key = prmDossier.key.trimmed();
    QStringList givenValues = prmDossier.values;
    if (const qint32 keyField = prmType.ExternalId(); keyField > 0 && keyField <= kValueColumns) {
        if (key.isEmpty() && keyField <= givenValues.size())
            key = givenValues.at(keyField - 1).trimmed();
        if (!key.isEmpty()) {
            while (givenValues.size() < keyField)
                givenValues << QString();
            givenValues[keyField - 1] = DossierKey::shown(key);
        }
    }
    const KeyColumns keyValues = keyColumns(key);
    const bool keyIsNumber = !keyValues.number.isNull();
    // The file database refuses a longer key and the server would keep
    // it: both keep the key's size.
    if (!keyIsNumber && key.toUcs4().size() > kMostKeyCharacters)
        return failWith({ado::adErrDataOverflow,
                         QStringLiteral("The key of a dossier has at most %1 characters.").arg(kMostKeyCharacters),
                         {}},
                        prmError);

    // The look-up and the insert are one unit, and so are the row and its
    // tabs: a failure part-way leaves nothing behind.
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);

    const bool keyed = !key.isEmpty();
    // Two programs making the same key at once: the second waits here until
    // the first one's unit has ended, and then finds its row.
    if (DbError locked; keyed && !lockKeys(typeId, &locked))
        return failWith(locked, prmError);
    // A server's collation calls more text keys equal than the key rule
    // does, so the insert's own test cannot decide for a text key there:
    // the look-up by the rule decides, under the key's lock.
    const bool guarded = keyed && (keyIsNumber || !modData::fncIsMySql(m_connection));
    if (keyed && !guarded) {
        qint32 existing = 0;
        RecordsetPtr rows;
        if (const qint32 failed = findByKey(typeId, key, existing, &rows, prmError))
            return failed;
        if (existing != 0) {
            prmRefId = existing;
            if (prmRow)
                *prmRow = rows;
            return kDossierExists;
        }
    }

    QString guid;
    if (modCreateGuid::fncCreateGuid(guid) != 0)
        return failWith({ado::adErrIllegalOperation, QStringLiteral("No new GUID could be made."), {}}, prmError);

    const QString keyColumn = keyIsNumber ? QStringLiteral("DossierId") : QStringLiteral("DossierIdText");
    const QVariant keyValue = keyIsNumber ? keyValues.number : keyValues.text;
    QStringList columns{keyColumn, QStringLiteral("DossierType")};
    QVariantList values{keyValue, typeId};
    for (qsizetype i = 0; i < givenValues.size(); ++i) {
        columns << QStringLiteral("Value%1").arg(i + 1);
        values << textOrNull(givenValues.at(i));
    }
    const QList<clsField> &fields = prmType.DossierFields();
    for (qint32 k = 1; prmDossier.fieldNames && k <= fields.size(); ++k) {
        columns << QStringLiteral("Field%1").arg(k);
        values << textOrNull(fields.at(k - 1).FieldDescription());
    }
    columns << QStringLiteral("Description") << QStringLiteral("Usememo") << QStringLiteral("ExternalField")
            << QStringLiteral("SaveSettings") << QStringLiteral("RefGuid");
    values << textOrNull(descriptionList(fields)) << (prmType.UseMemo() ? 1 : 0) << prmType.ExternalId()
           << saveSettingsValue(prmDossier.saveSettings) << guid;
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");

    // A keyed row goes in only where the type holds no dossier of its key:
    // the look-up is part of the insert, under the key's lock. The engine
    // tells the new row's key; only where it does not is the row found by
    // its GUID.
    QString insert = QStringLiteral("Insert into tblDossierReference (%1) ").arg(columns.join(QLatin1Char(',')));
    if (guarded) {
        insert += QStringLiteral("Select %1%2 where not exists (Select RefId from tblDossierReference "
                                 "where DossierType = ? and %3 = ?)")
                      .arg(marks.join(QLatin1Char(',')),
                           modData::fncIsMySql(m_connection) ? QStringLiteral(" from dual") : QString(), keyColumn);
        values << typeId << keyValue;
    } else {
        insert += QStringLiteral("Values(%1)").arg(marks.join(QLatin1Char(',')));
    }
    qint64 newKey = 0;
    qint64 inserted = -1;
    if (const DbError failed = dbInsert(m_connection, insert, values, &newKey, &inserted, Prepare::Kept);
        failed.isError())
        return failWith(failed, prmError);
    if (guarded && inserted == 0) {
        qint32 existing = 0;
        RecordsetPtr rows;
        if (const qint32 failed = findByKey(typeId, key, existing, &rows, prmError))
            return failed;
        if (existing == 0)
            return failWith({ado::adErrEngine, QStringLiteral("The new dossier was not written."), {}}, prmError);
        prmRefId = existing;
        if (prmRow)
            *prmRow = rows;
        return kDossierExists;
    }
    qint32 id = qint32(newKey);
    if (id <= 0) {
        const RecordsetPtr found = modData::fncOpenRecordset(
            QStringLiteral("Select Id from tblDossierReference where RefGuid = ?"), ado::adCmdText, m_connection, {guid});
        if (!found->isOpen() || found->Eof())
            return failWith(errorOf(found, QStringLiteral("The new dossier could not be read back.")), prmError);
        id = found->Fields(0).Value().toInt();
    }

    qint32 tabsMade = 0;
    if (prmTabs) {
        // A copy: the default tab a list without tabs receives belongs to
        // this dossier, not to the caller's list.
        QList<clsDossierTab> tabs = *prmTabs;
        QStringList guids;
        if (const qint32 failed = insertTabs(tabs, id, prmType.DossierType(), prmOrder, guids, prmError))
            return failed;
        tabsMade = qint32(guids.size());
    }
    // The stable ids of a new dossier and of its tabs are their keys. Every
    // tab of the dossier is new: no other program sees the dossier before
    // this unit ends. The keys are the engine's own numbers and are written
    // into the statements as such: unbound, a statement goes to a server in
    // one round trip, and the server sets both kinds of stable id in one.
    QStringList stable;
    if (tabsMade > 0 && modData::fncIsMySql(m_connection)) {
        stable << QStringLiteral("Update tblDossierReference d join tblDossierRefTabs t on t.DossierReferenceId = d.Id "
                                 "set d.RefId = d.Id, t.RefTabId = t.Id where d.Id = %1")
                      .arg(id);
    } else {
        stable << QStringLiteral("Update tblDossierReference set RefId = %1 where Id = %1").arg(id);
        if (tabsMade > 0)
            stable << QStringLiteral("Update tblDossierRefTabs set RefTabId = Id where DossierReferenceId = %1").arg(id);
    }
    for (const QString &sql : std::as_const(stable)) {
        if (const DbError failed = dbExecute(m_connection, sql); failed.isError())
            return failWith(failed, prmError);
    }

    // The row as it stands, for a caller that asks for it.
    RecordsetPtr row;
    if (prmRow) {
        row = modData::fncOpenRecordset(QStringLiteral("Select * from tblDossierReference where Id = %1").arg(id),
                                        ado::adCmdText, m_connection);
        if (!row->isOpen() || row->Eof())
            return failWith(errorOf(row, QStringLiteral("The new dossier could not be read back.")), prmError);
    }
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The new dossier could not be committed."), {}}, prmError);
    prmRefId = id;
    if (prmRow)
        *prmRow = row;
    return 0;
}

qint32 DossierRecords::setKey(qint32 prmTypeId, qint32 prmRefId, const QString &prmKey, DbError *prmError) const
{
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    if (const qint32 taken = claimKey(prmTypeId, prmRefId, prmKey, prmError))
        return taken;
    const KeyColumns key = keyColumns(prmKey);
    if (const DbError failed =
            dbExecute(m_connection,
                      QStringLiteral("Update tblDossierReference set DossierId = ?, DossierIdText = ? where RefId = ?"),
                      {key.number, key.text, prmRefId});
        failed.isError())
        return failWith(failed, prmError);
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossier's key could not be committed."), {}}, prmError);
    return 0;
}

qint32 DossierRecords::setValues(qint32 prmTypeId, qint32 prmRefId, const QMap<qint32, QString> &prmValues,
                                 DbError *prmError) const
{
    if (prmError)
        *prmError = {};
    if (prmValues.isEmpty())
        return 0;
    // The key field's value and the key columns change together, under the
    // type's key lock when the key field is among the values.
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    const RecordsetPtr row = modData::fncOpenRecordset(
        QStringLiteral("Select ExternalField from tblDossierReference where DossierType = ? and RefId = ?"),
        ado::adCmdText, m_connection, {prmTypeId, prmRefId});
    if (!row->isOpen())
        return failWith(errorOf(row, QStringLiteral("The dossier could not be read.")), prmError);
    const qint32 keyField = row->Eof() ? 0 : row->Fields(0).Value().toInt();
    QStringList assignments;
    QVariantList values;
    for (auto it = prmValues.cbegin(); it != prmValues.cend(); ++it) {
        assignments << QStringLiteral("Value%1 = ?").arg(it.key());
        values << textOrNull(it.key() == keyField ? DossierKey::shown(it.value()) : it.value());
    }
    if (keyField > 0 && prmValues.contains(keyField)) {
        const QString key = prmValues.value(keyField);
        if (const qint32 taken = claimKey(prmTypeId, prmRefId, key, prmError))
            return taken;
        const KeyColumns columns = keyColumns(key);
        assignments << QStringLiteral("DossierId = ?") << QStringLiteral("DossierIdText = ?");
        values << columns.number << columns.text;
    }
    values << prmTypeId << prmRefId;
    const DbError error =
        dbExecute(m_connection,
                  QStringLiteral("Update tblDossierReference set %1 where DossierType = ? and RefId = ?")
                      .arg(assignments.join(QLatin1Char(','))),
                  values);
    if (error.isError())
        return failWith(error, prmError);
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossier's values could not be committed."), {}},
                        prmError);
    return 0;
}

qint32 DossierRecords::fillKeys(qint64 *prmFilled, DbError *prmError) const
{
    if (prmFilled)
        *prmFilled = 0;
    if (prmError)
        *prmError = {};
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    // Every type's key lock: a program making a dossier of a key meanwhile
    // waits, and then finds the key filled here.
    const RecordsetPtr types = modData::fncOpenRecordset(
        QStringLiteral("Select TypeId from tblDossierTypes order by TypeId"), ado::adCmdText, m_connection);
    if (!types->isOpen())
        return failWith(errorOf(types, QStringLiteral("The dossier types could not be read.")), prmError);
    QList<qint32> typeIds;
    for (; !types->Eof(); types->MoveNext())
        typeIds << types->Fields(0).Value().toInt();
    for (const qint32 typeId : std::as_const(typeIds)) {
        if (DbError locked; !lockKeys(typeId, &locked))
            return failWith(locked, prmError);
    }
    qint64 filled = 0;
    for (qint32 n = 1; n <= kValueColumns; ++n) {
        // Rows whose key is in one place only, with that key as read.
        const RecordsetPtr rows = modData::fncOpenRecordset(
            QStringLiteral("Select Id, Value%1, DossierId, DossierIdText from tblDossierReference where ExternalField = ? "
                           "and ((DossierId is null and DossierIdText is null and Value%1 is not null) "
                           "or ((DossierId is not null or DossierIdText is not null) and (Value%1 is null or trim(Value%1) = '')))")
                .arg(n),
            ado::adCmdText, m_connection, {n});
        if (!rows->isOpen())
            return failWith(errorOf(rows, QStringLiteral("The dossiers' keys could not be read.")), prmError);
        // Read to the end before writing: a server's result is still
        // coming while it is read.
        QList<QPair<qint64, QString>> toColumns;
        QList<QPair<qint64, QString>> toField;
        for (; !rows->Eof(); rows->MoveNext()) {
            const qint64 id = rows->Fields(0).Value().toLongLong();
            const QVariant number = rows->Fields(2).Value();
            const QVariant text = rows->Fields(3).Value();
            if (number.isNull() && text.isNull()) {
                const QString key = rows->Fields(1).Value().toString().trimmed();
                if (!key.isEmpty())
                    toColumns.append({id, key});
            } else {
                const QString key = (text.isNull() ? number : text).toString().trimmed();
                if (!key.isEmpty())
                    toField.append({id, key});
            }
        }
        for (const auto &[id, key] : std::as_const(toColumns)) {
            const KeyColumns columns = keyColumns(key);
            if (const DbError failed = dbExecute(
                    m_connection,
                    QStringLiteral("Update tblDossierReference set DossierId = ?, DossierIdText = ? where Id = ?"),
                    {columns.number, columns.text, id}, nullptr, Prepare::Kept);
                failed.isError())
                return failWith(failed, prmError);
        }
        // A number key typed with leading zeros, a sign or blanks into the
        // key field is shown there as its number, as every road reads it
        // ("00123" is the key 123, and the search finds it as "123").
        const RecordsetPtr forms = modData::fncOpenRecordset(
            QStringLiteral("Select Id, Value%1, DossierId from tblDossierReference where ExternalField = ? "
                           "and DossierId is not null and (Value%1 like '0%' or Value%1 like '+%' or Value%1 like '-0%' "
                           "or Value%1 like '-+%' or Value%1 like ' %' or Value%1 like '% ')")
                .arg(n),
            ado::adCmdText, m_connection, {n});
        if (!forms->isOpen())
            return failWith(errorOf(forms, QStringLiteral("The dossiers' keys could not be read.")), prmError);
        for (; !forms->Eof(); forms->MoveNext()) {
            const QString value = forms->Fields(1).Value().toString();
            const DossierKey::Columns read = DossierKey::read(value);
            if (read.isNumber() && read.number.toInt() == forms->Fields(2).Value().toInt()
                && value != DossierKey::shown(value))
                toField.append({forms->Fields(0).Value().toLongLong(), DossierKey::shown(value)});
        }
        for (const auto &[id, key] : std::as_const(toField)) {
            if (const DbError failed =
                    dbExecute(m_connection, QStringLiteral("Update tblDossierReference set Value%1 = ? where Id = ?").arg(n),
                              {key, id}, nullptr, Prepare::Kept);
                failed.isError())
                return failWith(failed, prmError);
        }
        filled += toColumns.size() + toField.size();
    }
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossiers' keys could not be committed."), {}},
                        prmError);
    if (prmFilled)
        *prmFilled = filled;
    return 0;
}

qint32 DossierRecords::doubleKeys(QList<DoubleKey> &prmDoubles, DbError *prmError) const
{
    prmDoubles.clear();
    if (prmError)
        *prmError = {};
    QHash<qint32, QString> descriptions;
    const RecordsetPtr types = modData::fncOpenRecordset(
        QStringLiteral("Select TypeId, DossierDescription from tblDossierTypes"), ado::adCmdText, m_connection);
    if (!types->isOpen())
        return failWith(errorOf(types, QStringLiteral("The dossier types could not be read.")), prmError);
    for (; !types->Eof(); types->MoveNext())
        descriptions.insert(types->Fields(0).Value().toInt(), types->Fields(1).Value().toString().trimmed());

    // The engine groups by its own collation; for text keys that is the
    // key rule on the file database and looser on a server, so each group
    // it finds is read whole and grouped again by the rule. Deleted
    // dossiers (their type negated) hold no key.
    const auto rowsOf = [this](const QString &sql, const QVariantList &values) {
        return modData::fncOpenRecordset(sql, ado::adCmdText, m_connection, values);
    };
    for (const bool number : {true, false}) {
        const QString column = number ? QStringLiteral("DossierId") : QStringLiteral("DossierIdText");
        const RecordsetPtr groups =
            rowsOf(QStringLiteral("Select DossierType, %1 from tblDossierReference where DossierType > 0 and %1 is not null "
                                  "group by DossierType, %1 having count(*) > 1")
                       .arg(column),
                   {});
        if (!groups->isOpen())
            return failWith(errorOf(groups, QStringLiteral("The dossiers' keys could not be read.")), prmError);
        QList<QPair<qint32, QVariant>> candidates;
        for (; !groups->Eof(); groups->MoveNext())
            candidates.append({groups->Fields(0).Value().toInt(), groups->Fields(1).Value()});
        for (const auto &[typeId, key] : std::as_const(candidates)) {
            const RecordsetPtr holders =
                rowsOf(QStringLiteral("Select RefId, %1 from tblDossierReference where DossierType = ? and %1 = ? "
                                      "order by RefId")
                           .arg(column),
                       {typeId, key});
            if (!holders->isOpen())
                return failWith(errorOf(holders, QStringLiteral("The dossiers' keys could not be read.")), prmError);
            QMap<QString, DoubleKey> byRule;
            for (; !holders->Eof(); holders->MoveNext()) {
                const QString held = holders->Fields(1).Value().toString();
                DoubleKey &entry = byRule[number ? held : DossierKey::folded(held)];
                if (entry.refIds.isEmpty()) {
                    entry.typeId = typeId;
                    entry.typeDescription = descriptions.value(typeId);
                    entry.key = held;
                }
                entry.refIds << holders->Fields(0).Value().toInt();
            }
            for (const DoubleKey &entry : std::as_const(byRule)) {
                if (entry.refIds.size() > 1)
                    prmDoubles << entry;
            }
        }
    }
    std::sort(prmDoubles.begin(), prmDoubles.end(), [](const DoubleKey &a, const DoubleKey &b) {
        return std::tie(a.typeDescription, a.typeId, a.key) < std::tie(b.typeDescription, b.typeId, b.key);
    });
    return 0;
}

qint32 DossierRecords::fillKeysOnce(DbError *prmError, QList<DoubleKey> *prmDoubles) const
{
    if (prmError)
        *prmError = {};
    if (prmDoubles)
        prmDoubles->clear();
    const QString section = QStringLiteral("Build");
    // A second mark: offices filled before number keys were shown in one
    // form, and before keys held twice were named, get both once.
    const QString mark = QStringLiteral("DossierKeysFilled2");
    clsSettings settings;
    settings.setDbConnection(m_connection);
    QString done;
    // Filled long ago at every start but the first: no unit, so no start
    // waits on another program's write lock for nothing.
    if (settings.GetSetting(section, mark, done) && done == QLatin1String("1"))
        return 0;
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    // A second program starting at the same time waits here, and then
    // finds the mark.
    if (DbError locked; !m_connection.lockForUnit(QStringLiteral("dossier-key-fill"), &locked))
        return failWith(locked, prmError);
    // Read again under the lock: another program may have filled meanwhile.
    if (settings.GetSetting(section, mark, done) && done == QLatin1String("1"))
        return 0;
    if (settings.lastError().isError())
        return failWith(settings.lastError(), prmError);
    if (const qint32 failed = fillKeys(nullptr, prmError))
        return failed;
    if (!settings.SaveSetting(section, mark, QStringLiteral("1")))
        return failWith(settings.lastError(), prmError);
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossiers' keys could not be committed."), {}},
                        prmError);
    // Two dossiers of one key are the administrator's to merge: the fill
    // names them and leaves both as they are.
    if (prmDoubles)
        return doubleKeys(*prmDoubles, prmError);
    return 0;
}

qint32 DossierRecords::createTabs(QList<clsDossierTab> &prmTabs, qint32 prmRefId, const QString &prmTabType,
                                  TabOrder prmOrder, DbError *prmError) const
{
    if (prmError)
        *prmError = {};
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    QStringList guids;
    if (const qint32 failed = insertTabs(prmTabs, prmRefId, prmTabType, prmOrder, guids, prmError))
        return failed;
    // The new tabs' stable ids are their keys; the dossier may have others.
    for (qsizetype first = 0; first < guids.size(); first += kTabsPerStatement) {
        const QStringList some = guids.mid(first, kTabsPerStatement);
        QVariantList values{prmRefId};
        for (const QString &guid : some)
            values << guid;
        const DbError stable =
            dbExecute(m_connection,
                      QStringLiteral("update tblDossierRefTabs set RefTabId = Id where DossierReferenceId = ? "
                                     "and RefTabGuid in (%1)")
                          .arg(QStringList(some.size(), QStringLiteral("?")).join(QLatin1Char(','))),
                      values);
        if (stable.isError())
            return failWith(stable, prmError);
    }
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossier's tabs could not be committed."), {}}, prmError);
    return 0;
}

qint32 DossierRecords::insertTabs(QList<clsDossierTab> &prmTabs, qint32 prmRefId, const QString &prmTabType,
                                  TabOrder prmOrder, QStringList &prmGuids, DbError *prmError) const
{
    prmGuids.clear();
    if (prmTabs.isEmpty())
        prmTabs.append(defaultTab(prmTabType));
    QVariantList values;
    qint32 counter = 0;
    for (const clsDossierTab &tab : std::as_const(prmTabs)) {
        if (!tab.AutoCreate())
            continue;
        QString guid;
        if (modCreateGuid::fncCreateGuid(guid) != 0)
            return failWith({ado::adErrIllegalOperation, QStringLiteral("No new GUID could be made."), {}}, prmError);
        QString description = tab.TabDescription();
        modKarvelFunctions::fncExpandDescription(description, -1);
        const qint32 order = prmOrder == TabOrder::Counted ? ++counter : tab.Order();
        values << guid << prmRefId << textOrNull(description) << textOrNull(tab.TabType()) << order;
        prmGuids << guid;
    }
    // The tabs go in a few at a time, each few in one statement.
    constexpr qsizetype kColumns = 5;
    for (qsizetype first = 0; first < values.size(); first += kColumns * kTabsPerStatement) {
        const QVariantList some = values.mid(first, kColumns * kTabsPerStatement);
        const QStringList rows(some.size() / kColumns, QStringLiteral("(?, ?, ?, ?, ?)"));
        const DbError inserted = dbExecute(
            m_connection,
            QStringLiteral("insert into tblDossierRefTabs (RefTabGuid, DossierReferenceId, TabDescription, TabType, "
                           "intOrder) values %1")
                .arg(rows.join(QStringLiteral(", "))),
            some, nullptr, Prepare::Kept);
        if (inserted.isError())
            return failWith(inserted, prmError);
    }
    return 0;
}

qint32 DossierRecords::addMissingTabs(qint32 prmRefId, const QString &prmTabType, const QList<clsDossierTab> &prmTabs,
                                      DbError *prmError) const
{
    if (prmError)
        *prmError = {};
    DbTransaction transaction(m_connection);
    if (!transaction.isActive())
        return failWith(transaction.error(), prmError);
    // The tabs present are read under the dossier's tab lock, which the
    // unit holds until it ends: a second program adding the same tab waits
    // here and then finds it.
    qint32 count = 0;
    DbError locked;
    if (!modDossierFunctions::fncLockDossierTabs(m_connection, prmRefId, count, &locked))
        return failWith(locked, prmError);
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("Select TabType, TabDescription from tblDossierRefTabs where DossierReferenceId = ?"),
        ado::adCmdText, m_connection, {prmRefId});
    if (!rs->isOpen())
        return failWith(errorOf(rs, QStringLiteral("The tabs could not be read.")), prmError);
    // Tabs are compared as they are stored: with their date codes filled.
    QSet<QPair<QString, QString>> present;
    for (; !rs->Eof(); rs->MoveNext())
        present.insert({rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString()});
    QList<clsDossierTab> missing;
    for (const clsDossierTab &given : prmTabs) {
        QString stored = given.TabDescription();
        modKarvelFunctions::fncExpandDescription(stored, -1);
        if (present.contains({given.TabType(), stored}))
            continue;
        present.insert({given.TabType(), stored});
        clsDossierTab tab = given;
        tab.setAutoCreate(true);
        tab.setOrder(count + qint32(missing.size()) + 1);
        missing.append(tab);
    }
    if (!missing.isEmpty()) {
        if (const qint32 failed = createTabs(missing, prmRefId, prmTabType, TabOrder::OwnOrder, prmError))
            return failed;
    }
    if (!transaction.commit())
        return failWith({ado::adErrEngine, QStringLiteral("The dossier's tabs could not be committed."), {}}, prmError);
    return 0;
}
