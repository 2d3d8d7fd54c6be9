#include "CheckListRows.h"

#include "DocumentTree.h"
#include "DossierWindowLogic.h"
#include "General.h"
#include "clsSettings.h"
#include "modData.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLoggingCategory>
#include <QMap>
#include <QSet>

Q_LOGGING_CATEGORY(lcCheckListRows, "archivon.checklistrows")

namespace CheckListRows {

namespace {

const QString kProgressSection = QStringLiteral("WorkLoad");

struct Item {
    qint32 order = 0;
    QString description;
    QString type;
    qint32 needed = 0;
    QString toCheck;
};

// The checklist of one tab type: its spelling in the key and its items,
// each text once (the first item of a text is the one a tab's row follows,
// as the document view finds rows by their text).
struct CheckList {
    QString tabType;
    QList<Item> items;
};

// Which tabs: those of the type's dossiers, or only those made after a
// tab id; deleted dossiers (the type negated) keep their rows as they are.
struct Scope {
    qint32 typeId = 0;
    qint32 afterTab = -1;
};

// The tabs of the scope of one tab type, its values bound after those
// before it. Tabs made since a tab id are found by their id, not by
// walking the type's dossiers.
QString tabsOf(const Scope &scope, const QString &tabType, QVariantList &values)
{
    values << scope.typeId << tabType;
    if (scope.afterTab < 0)
        return QStringLiteral("SELECT t.RefTabId FROM tblDossierRefTabs t INNER JOIN tblDossierReference r ON "
                              "r.RefId = t.DossierReferenceId WHERE r.DossierType = ? AND t.TabType = ?");
    values << scope.afterTab;
    return QStringLiteral("SELECT t.RefTabId FROM tblDossierRefTabs t INNER JOIN tblDossierReference r ON "
                          "r.RefId = t.DossierReferenceId WHERE +r.DossierType = ? AND t.TabType = ? "
                          "AND t.RefTabId > ?");
}

DbError readError(const RecordsetPtr &rs, const QString &what)
{
    return rs->lastError().isError() ? rs->lastError() : DbError{ado::adErrEngine, what, {}};
}

QString placeholders(qsizetype count)
{
    QStringList marks;
    for (qsizetype i = 0; i < count; ++i)
        marks << QStringLiteral("?");
    return marks.join(QStringLiteral(", "));
}

// Runs sql (whose "%1" stands for the ids) for the rows of those ids, a
// batch of them at a time, the values before the ids bound first. The rows
// are found by a read first: a server changes rows found through another
// table's rows only by testing every row of the table.
DbError byIds(const DbConnection &connection, const QString &sql, const QVariantList &before, const QVariantList &ids)
{
    constexpr qsizetype kBatch = 500;
    for (qsizetype at = 0; at < ids.size(); at += kBatch) {
        const QVariantList batch = ids.mid(at, kBatch);
        if (const DbError error = dbExecute(connection, sql.arg(placeholders(batch.size())), before + batch);
            error.isError())
            return error;
    }
    return {};
}

DbError removeRows(const DbConnection &connection, const QVariantList &ids)
{
    return byIds(connection, QStringLiteral("delete from tblCheckListRefFields where Id in (%1)"), {}, ids);
}

// The checklists of the type's key, by tab type (without case).
DbError readCheckLists(const DbConnection &connection, const QString &typeKey, QMap<QString, CheckList> &lists,
                       QString &stamp)
{
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select TabType, intOrder, FieldDescription, FieldType, NumberToRecieve, DescriptionsToCheck, Id "
                       "from tblCheckListFields order by intOrder, Id"),
        ado::adCmdText, connection);
    if (!rs->isOpen())
        return readError(rs, QStringLiteral("The checklists could not be read."));
    const QString prefix = typeKey + QLatin1Char('^');
    QHash<QString, QSet<QString>> seen;
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString key = rs->Fields(0).Value().toString().trimmed();
        if (!key.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString tabType = key.mid(prefix.size());
        // Any change of an item changes the stamp, also one made in place.
        stamp += QStringLiteral("%1\t%2\t%3\t%4\n")
                     .arg(rs->Fields(6).Value().toString(), key, rs->Fields(2).Value().toString(),
                          rs->Fields(4).Value().toString());
        Item item{rs->Fields(1).Value().toInt(), rs->Fields(2).Value().toString().trimmed(),
                  rs->Fields(3).Value().toString().trimmed(), rs->Fields(4).Value().toInt(),
                  rs->Fields(5).Value().toString().trimmed()};
        CheckList &list = lists[tabType.toLower()];
        list.tabType = tabType;
        if (!seen[tabType.toLower()].contains(item.description.toLower())) {
            seen[tabType.toLower()].insert(item.description.toLower());
            list.items.append(item);
        }
    }
    return {};
}

// The rows of the tabs of a tab type whose text no item names, or whose
// number is not that of their item, are removed or given it. Rows of the
// same tab type are mostly right: a first look finds whether any is not.
DbError followDefinitions(const DbConnection &connection, const Scope &scope, const CheckList &list)
{
    QStringList matches;
    QVariantList values;
    const QString tabs = tabsOf(scope, list.tabType, values);
    QHash<QString, qint32> numbers;
    for (const Item &item : list.items) {
        matches << QStringLiteral("(FieldDescription = ? AND IsNeeded = ?)");
        values << item.description << item.needed;
        numbers.insert(item.description.toLower(), item.needed);
    }
    const RecordsetPtr stale = modData::fncOpenRecordset(
        QStringLiteral("select Id, FieldDescription from tblCheckListRefFields where TabRefId in (") + tabs
            + QStringLiteral(") and not (") + matches.join(QStringLiteral(" or ")) + QStringLiteral(")"),
        ado::adCmdText, connection, values);
    if (!stale->isOpen())
        return readError(stale, QStringLiteral("The checklist rows could not be read."));
    QVariantList gone;
    QMap<qint32, QVariantList> renumbered;
    for (; !stale->Eof(); stale->MoveNext()) {
        const auto number = numbers.constFind(stale->Fields(1).Value().toString().trimmed().toLower());
        if (number == numbers.constEnd())
            gone << stale->Fields(0).Value();
        else
            renumbered[number.value()] << stale->Fields(0).Value();
    }
    if (const DbError error = removeRows(connection, gone); error.isError())
        return error;
    for (auto number = renumbered.constBegin(); number != renumbered.constEnd(); ++number) {
        if (const DbError error = byIds(connection, QStringLiteral("update tblCheckListRefFields set IsNeeded = ? where Id in (%1)"),
                                        {number.key()}, number.value());
            error.isError())
            return error;
    }
    return {};
}

// The rows the tabs of a tab type lack, made with the number of the tab's
// documents that count for each item.
DbError addMissing(const DbConnection &connection, const Scope &scope, const QString &typeKey, const CheckList &list)
{
    QStringList lacking;
    QVariantList values;
    const QString tabs = tabsOf(scope, list.tabType, values);
    for (const Item &item : list.items) {
        lacking << QStringLiteral("not exists (select 1 from tblCheckListRefFields c where c.TabRefId = t.RefTabId "
                                  "and c.FieldDescription = ?)");
        values << item.description;
    }
    const RecordsetPtr lackingTabs = modData::fncOpenRecordset(
        tabs + QStringLiteral(" AND (") + lacking.join(QStringLiteral(" or ")) + QStringLiteral(") order by t.RefTabId"),
        ado::adCmdText, connection, values);
    if (!lackingTabs->isOpen())
        return readError(lackingTabs, QStringLiteral("The dossier tabs could not be read."));
    const QDateTime now = QDateTime::currentDateTime();
    const QString user = General::fncGetUserName();
    for (; !lackingTabs->Eof(); lackingTabs->MoveNext()) {
        const qint32 tabId = lackingTabs->Fields(0).Value().toInt();
        const RecordsetPtr rows = modData::fncOpenRecordset(
            QStringLiteral("select FieldDescription from tblCheckListRefFields where TabRefId = ?"), ado::adCmdText,
            connection, {tabId});
        if (!rows->isOpen())
            return readError(rows, QStringLiteral("The checklist rows could not be read."));
        QSet<QString> present;
        for (; !rows->Eof(); rows->MoveNext())
            present.insert(rows->Fields(0).Value().toString().trimmed().toLower());
        // A tab never shown may hold documents all the same (stored by
        // another program): they count as the view would count them.
        QList<DocumentTreeNode> items;
        qint32 treeId = 0;
        qint32 topItemId = 0;
        DbError error;
        const qint32 found = DocumentTree::fncFindTree(connection, dossierwindow::fncTreeKey(typeKey, tabId), treeId,
                                                       topItemId, &error);
        if (found == 0 && DocumentTree::fncLoad(connection, topItemId, items, &error) != 0)
            return error;
        if (found != 0 && found != 1)
            return error;
        QList<const DocumentTreeNode *> documents;
        DocumentTree::fncCollectDocuments(items, documents);
        for (const Item &item : list.items) {
            if (present.contains(item.description.toLower()))
                continue;
            if (const DbError added = DocumentTree::fncAddCheckListRow(
                    connection, tabId, item.order, item.description, item.type, item.needed,
                    DocumentTree::fncCheckListCount(documents, item.description, item.toCheck), now, user,
                    item.toCheck);
                added.isError())
                return added;
        }
    }
    return {};
}

// The highest tab id now, or why it could not be read.
DbError highestTab(const DbConnection &connection, qint32 &tab)
{
    const RecordsetPtr last = modData::fncOpenRecordset(QStringLiteral("select max(RefTabId) from tblDossierRefTabs"),
                                                        ado::adCmdText, connection);
    if (!last->isOpen())
        return readError(last, QStringLiteral("The dossier tabs could not be read."));
    tab = last->Eof() ? 0 : last->Fields(0).Value().toInt();
    return {};
}

QString stampOf(const QString &checkLists)
{
    return QString::fromLatin1(QCryptographicHash::hash(checkLists.toUtf8(), QCryptographicHash::Sha1).toHex());
}

// Brings the rows of the scope up to date; with progress given, only the
// tabs after the one it reached while the checklists stay as they were,
// and it then holds how far they are.
DbError bringUpToDate(const DbConnection &connection, qint32 typeId, const QString &onlyTabType, Progress *progress)
{
    const RecordsetPtr type = modData::fncOpenRecordset(
        QStringLiteral("select DossierType from tblDossierTypes where TypeId = ?"), ado::adCmdText, connection,
        {typeId});
    if (!type->isOpen())
        return readError(type, QStringLiteral("The dossier type could not be read."));
    if (type->Eof())
        return {};
    const QString typeKey = type->Fields(0).Value().toString().trimmed();

    // Where this program brought the rows itself, the checklists are as
    // they were and no tab was made since, there is nothing to do: the
    // lock, the unit of work and the kept progress are then not needed.
    if (progress && progress->upToTab >= 0 && onlyTabType.isEmpty()) {
        QMap<QString, CheckList> lists;
        QString stamp;
        qint32 lastTab = -1;
        if (const DbError error = readCheckLists(connection, typeKey, lists, stamp); error.isError())
            return error;
        if (const DbError error = highestTab(connection, lastTab); error.isError())
            return error;
        if (stampOf(stamp) == progress->checkLists && lastTab == progress->upToTab)
            return {};
    }

    const DocumentTree::WorkLock lock(connection, QStringLiteral("archivon-checklist-"));
    if (!lock.isHeld())
        return lock.error().isError() ? lock.error()
                                      : DbError{ado::adErrEngine, QStringLiteral("The checklists are busy."), {}};
    DbTransaction unit(connection);
    if (!unit.isActive())
        return unit.error();
    QMap<QString, CheckList> lists;
    QString stamp;
    if (const DbError error = readCheckLists(connection, typeKey, lists, stamp); error.isError())
        return error;
    Scope scope{typeId, -1};
    qint32 lastTab = -1;
    // Every program goes on from how far any program brought the type's
    // rows, kept in the database with the rows.
    clsSettings settings;
    settings.setDbConnection(connection);
    const QString progressKey = QStringLiteral("CheckListRows %1").arg(typeId);
    if (progress) {
        stamp = stampOf(stamp);
        QString stored;
        if (progress->upToTab < 0 && settings.GetSetting(kProgressSection, progressKey, stored)) {
            const QStringList parts = stored.split(QLatin1Char(';'));
            bool number = false;
            const qint32 upTo = parts.value(0).toInt(&number);
            if (number && parts.size() == 2)
                *progress = {parts.at(1), upTo};
        }
        // The highest tab id now: tabs made while this runs are looked at
        // the next time.
        if (const DbError error = highestTab(connection, lastTab); error.isError())
            return error;
        if (progress->checkLists == stamp)
            scope.afterTab = progress->upToTab;
    }

    // Rows of tab types that have no checklist (any more).
    QVariantList values{typeId};
    QString others;
    if (!onlyTabType.isEmpty()) {
        const QString wanted = onlyTabType.trimmed().toLower();
        if (lists.contains(wanted))
            lists = {{wanted, lists.value(wanted)}};
        else
            lists.clear();
        others = QStringLiteral(" AND t.TabType = ?");
        values << onlyTabType.trimmed();
    }
    if (!lists.isEmpty()) {
        others += QStringLiteral(" AND t.TabType NOT IN (") + placeholders(lists.size()) + QLatin1Char(')');
        for (const CheckList &list : std::as_const(lists))
            values << list.tabType;
    }
    if (scope.afterTab >= 0) {
        others += QStringLiteral(" AND t.RefTabId > ?");
        values << scope.afterTab;
    }
    const RecordsetPtr orphans = modData::fncOpenRecordset(
        QStringLiteral("select Id from tblCheckListRefFields where TabRefId in (SELECT t.RefTabId FROM "
                       "tblDossierRefTabs t INNER JOIN tblDossierReference r ON r.RefId = t.DossierReferenceId WHERE ")
            + (scope.afterTab >= 0 ? QStringLiteral("+") : QString()) + QStringLiteral("r.DossierType = ?") + others
            + QLatin1Char(')'),
        ado::adCmdText, connection, values);
    if (!orphans->isOpen())
        return readError(orphans, QStringLiteral("The checklist rows could not be read."));
    QVariantList gone;
    for (; !orphans->Eof(); orphans->MoveNext())
        gone << orphans->Fields(0).Value();
    if (const DbError error = removeRows(connection, gone); error.isError())
        return error;

    for (const CheckList &list : std::as_const(lists)) {
        if (list.items.isEmpty())
            continue;
        if (const DbError error = followDefinitions(connection, scope, list); error.isError())
            return error;
        if (const DbError error = addMissing(connection, scope, typeKey, list); error.isError())
            return error;
    }
    // How far the rows are kept with them; a store that cannot take it
    // costs the next program a look at every tab, nothing more.
    if (progress && !settings.SaveSetting(kProgressSection, progressKey, QStringLiteral("%1;%2").arg(lastTab).arg(stamp)))
        qCInfo(lcCheckListRows).noquote() << "How far the checklist rows are could not be kept:"
                                         << settings.lastError().text();
    if (!unit.commit())
        return {ado::adErrEngine, QStringLiteral("The checklist rows could not be committed."), {}};
    if (progress)
        *progress = {stamp, lastTab};
    return {};
}

} // namespace

DbError fncBringUpToDate(const DbConnection &prmDbConnection, qint32 prmTypeId, const QString &prmTabType)
{
    return bringUpToDate(prmDbConnection, prmTypeId, prmTabType, nullptr);
}

DbError fncBringUpToDateSince(const DbConnection &prmDbConnection, qint32 prmTypeId, Progress &prmProgress)
{
    return bringUpToDate(prmDbConnection, prmTypeId, QString(), &prmProgress);
}

DbError fncBringKeyUpToDate(const DbConnection &prmDbConnection, const QString &prmCheckListKey)
{
    const RecordsetPtr types = modData::fncOpenRecordset(
        QStringLiteral("select TypeId, DossierType from tblDossierTypes where TypeId > 0"), ado::adCmdText,
        prmDbConnection);
    if (!types->isOpen())
        return readError(types, QStringLiteral("The dossier types could not be read."));
    for (; !types->Eof(); types->MoveNext()) {
        const QString prefix = types->Fields(1).Value().toString().trimmed() + QLatin1Char('^');
        if (prmCheckListKey.startsWith(prefix, Qt::CaseInsensitive))
            return fncBringUpToDate(prmDbConnection, types->Fields(0).Value().toInt(),
                                    prmCheckListKey.mid(prefix.size()));
    }
    return {};
}

} // namespace CheckListRows
