#include "DocSearch.h"

#include "DbRows.h"
#include "DossierSearchQuery.h"
#include "PreparedStatement.h"
#include "SimpelFunc.h"
#include "modDocSearchIndexes.h"

#include <QDate>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <algorithm>
#include <functional>

namespace DocSearch {

namespace {

// Ids per statement of a look-up by a list: a statement well within the
// length every engine takes.
constexpr int kIdsPerStatement = 500;
// A tree deeper than this is taken as broken rather than climbed further.
constexpr int kMaxTreeDepth = 256;

qint32 fail(const DbError &error, DbError *prmError)
{
    if (prmError)
        *prmError = error;
    return error.number ? error.number : ado::adErrEngine;
}

QString marks(qsizetype count)
{
    QStringList all;
    for (qsizetype i = 0; i < count; ++i)
        all << QStringLiteral("?");
    return all.join(QLatin1Char(','));
}

// What was typed anywhere in the value, as the dossier search reads a
// typed text: the server's escape character is the user's backslash.
QString likeAnywhere(const QString &text, DbEngine engine)
{
    return QLatin1Char('%') + DossierSearchQuery::likePattern(text, engine);
}

QString text(const QSqlQuery &row, int column)
{
    return row.value(column).toString().trimmed();
}

// Runs sql, whose "%1" takes one slice of ids, for every slice of ids;
// extra values are bound to the statement's marks. rowFn sees each row as
// the engine hands it over: the rows are looked at once, so no record set
// copies them first.
// The ids are written into the statement as numbers: they are whole
// numbers this program read, never text anyone typed, and hundreds of
// bound values cost the drivers far more than the look-ups themselves.
qint32 forEachSlice(const DbConnection &connection, const QString &sql, const QList<qint32> &ids,
                    const QVariantList &extra, const std::function<void(const QSqlQuery &)> &rowFn, DbError *prmError)
{
    for (qsizetype first = 0; first < ids.size(); first += kIdsPerStatement) {
        const QList<qint32> slice = ids.mid(first, kIdsPerStatement);
        QStringList numbers;
        for (const qint32 id : slice)
            numbers << QString::number(id);
        const DbError error = dbReadRows(connection, sql.arg(numbers.join(QLatin1Char(','))), extra, rowFn);
        if (error.isError())
            return fail(error, prmError);
    }
    return 0;
}

// A row of the document query.
DocumentRow documentRow(const QSqlQuery &row)
{
    DocumentRow document;
    document.id = row.value(0).toInt();
    document.docId = row.value(1).toInt();
    document.treeItemId = row.value(2).toInt();
    document.description = text(row, 3);
    document.type = text(row, 4);
    document.insertDate = row.value(5).toInt();
    document.insertedBy = text(row, 6);
    document.parentId = row.value(7).toInt();
    return document;
}

// The order of the found documents: by document, and a document filed
// twice by its tree items.
void sortDocuments(QList<DocumentRow> &rows)
{
    std::sort(rows.begin(), rows.end(), [](const DocumentRow &a, const DocumentRow &b) {
        return a.id != b.id ? a.id < b.id : a.treeItemId < b.treeItemId;
    });
}

// The type criterion on the document d.
void typeCondition(const Criteria &criteria, QStringList &where, QVariantList &values)
{
    const QList<DocType> &types = fncDocTypes();
    if (criteria.typeRow >= 0 && criteria.typeRow < types.size()) {
        const QStringList &extensions = types.at(criteria.typeRow).extensions;
        where << QStringLiteral("d.Type IN (%1)").arg(marks(extensions.size()));
        for (const QString &extension : extensions)
            values << extension;
    } else if (!criteria.typeText.isEmpty()) {
        where << QStringLiteral("d.Type = ?");
        values << criteria.typeText;
    }
}

QList<qint32> distinctNonZero(const QList<qint32> &ids)
{
    QList<qint32> result;
    QSet<qint32> seen;
    for (const qint32 id : ids) {
        if (id != 0 && !seen.contains(id)) {
            seen.insert(id);
            result << id;
        }
    }
    return result;
}

} // namespace

const QList<DocType> &fncDocTypes()
{
    static const QList<DocType> all{
        {QStringLiteral("Gescande documenten"), {QStringLiteral("tif"), QStringLiteral("tiff")}},
        {QStringLiteral("Word documenten"), {QStringLiteral("doc"), QStringLiteral("dot"), QStringLiteral("rtf")}},
        {QStringLiteral("Email"), {QStringLiteral("eml"), QStringLiteral("msg")}},
        {QStringLiteral("Excel documenten"), {QStringLiteral("xls"), QStringLiteral("xlt")}},
        {QStringLiteral("Adobe PDF"), {QStringLiteral("pdf")}},
        {QStringLiteral("Tekst bestanden"), {QStringLiteral("txt"), QStringLiteral("ini")}},
        {QStringLiteral("Geluidsbestanden"), {QStringLiteral("wav")}},
        {QStringLiteral("Fotobestanden"), {QStringLiteral("jpg"), QStringLiteral("jpeg")}},
    };
    return all;
}

qint32 fncDateNumber(const QString &prmTyped)
{
    const QString converted = SimpelFunc::fncFormatDate(prmTyped.trimmed());
    if (converted.size() != 8)
        return 0;
    for (const QChar c : converted) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    }
    // The conversion copies what stands where day, month and year should
    // be; only a real day goes into the query.
    if (!QDate::fromString(converted, QStringLiteral("yyyyMMdd")).isValid())
        return 0;
    return converted.toInt();
}

DateRange fncDateRange(const QString &prmFromDate, const QString &prmUntilDate)
{
    DateRange range;
    if (prmFromDate.isEmpty())
        return range;
    range.from = fncDateNumber(prmFromDate);
    if (range.from == 0) {
        range.clearFrom = true;
        return range;
    }
    range.until = fncDateNumber(prmUntilDate);
    if (range.until == 0) {
        range.clearUntil = true;
        range.until = range.from;
    }
    return range;
}

bool fncTextIndexAnswers(const QString &prmDescription)
{
    static const QRegularExpression wildcards(QStringLiteral("[%_]"));
    const QStringList pieces = prmDescription.split(wildcards);
    return std::any_of(pieces.begin(), pieces.end(), [](const QString &piece) { return piece.size() >= 3; });
}

Statement fncDocumentQuery(const Criteria &prmCriteria, const DateRange &prmDates, DbEngine prmEngine,
                           bool prmTextIndex)
{
    Statement statement;
    QStringList where;
    // A description looked for in every document is read from the tree
    // items, each joined to its document by its stable id: a planner that
    // cannot tell how few items a pattern matches would otherwise read
    // every document and look for its items, slower than reading every
    // item. Where the text index answers the pattern, the items come from
    // it; the pattern is still tested on the item itself, so that the rows
    // are those the pattern finds without the index.
    const bool itemsFirst = !prmDates.given() && !prmCriteria.description.isEmpty();
    const bool fromTextIndex = itemsFirst && prmTextIndex && prmEngine == DbEngine::Sqlite
        && fncTextIndexAnswers(prmCriteria.description);
    if (fromTextIndex) {
        where << QStringLiteral("x.Description LIKE ?");
        statement.values << likeAnywhere(prmCriteria.description, prmEngine);
    }
    if (prmDates.given()) {
        where << QStringLiteral("d.InsertDate BETWEEN ? AND ?");
        statement.values << prmDates.from << prmDates.until;
    }
    if (!prmCriteria.description.isEmpty()) {
        where << QStringLiteral("i.Description LIKE ?");
        statement.values << likeAnywhere(prmCriteria.description, prmEngine);
    }
    typeCondition(prmCriteria, where, statement.values);
    // The join that keeps its order: STRAIGHT_JOIN on the server, CROSS
    // JOIN on the file database.
    const QString keptOrder =
        prmEngine == DbEngine::MySql ? QStringLiteral("STRAIGHT_JOIN") : QStringLiteral("CROSS JOIN");
    const QString from = fromTextIndex
        ? QStringLiteral("%1 x CROSS JOIN tblTreeItem i ON i.Id = x.rowid CROSS JOIN tblDocument d ON i.ItemId = d.DocId")
              .arg(modDocSearchIndexes::fncTextIndexName())
        : QStringLiteral("tblTreeItem i %1 tblDocument d ON i.ItemId = d.DocId")
              .arg(itemsFirst ? keptOrder : QStringLiteral("INNER JOIN"));
    statement.sql = QStringLiteral("SELECT d.Id, d.DocId, i.TreeItemId, i.Description, d.Type, d.InsertDate, "
                                   "d.InsertedBy, i.ParentId FROM ")
        + from;
    if (!where.isEmpty())
        statement.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    // No ordering in the statement: it would lead the engine to read every
    // document in key order for a description searched everywhere. The
    // rows are put in order once read.
    return statement;
}

QString DocumentRow::dateFormatted() const
{
    return insertDate ? SimpelFunc::fncFormatDate(QString::number(insertDate)) : QString();
}

qint32 fncFindDocuments(const DbConnection &prmDbConnection, const Criteria &prmCriteria, const DateRange &prmDates,
                        QList<DocumentRow> &prmRows, DbError *prmError)
{
    prmRows.clear();
    const bool textIndex = !prmCriteria.description.isEmpty() && !prmDates.given()
        && modDocSearchIndexes::fncHasTextIndex(prmDbConnection);
    const Statement statement = fncDocumentQuery(prmCriteria, prmDates, prmDbConnection.engine(), textIndex);
    // The rows go straight from the engine into the list: a month holds
    // thousands, and they are read once.
    const DbError error = dbReadRows(prmDbConnection, statement.sql, statement.values,
                                     [&prmRows](const QSqlQuery &row) { prmRows << documentRow(row); });
    if (error.isError()) {
        prmRows.clear();
        return fail(error, prmError);
    }
    sortDocuments(prmRows);
    return 0;
}

qint32 fncGetTopItemIds(const DbConnection &prmDbConnection, const QList<qint32> &prmIds,
                        QHash<qint32, QList<qint32>> &prmTops, DbError *prmError)
{
    prmTops.clear();
    // The parents of every item on the way up, one level of all chains
    // per statement; an id without an entry names no tree item.
    QHash<qint32, QList<qint32>> parents;
    QSet<qint32> asked;
    QList<qint32> level = distinctNonZero(prmIds);
    for (int depth = 0; !level.isEmpty() && depth < kMaxTreeDepth; ++depth) {
        for (const qint32 id : level)
            asked.insert(id);
        const qint32 result = forEachSlice(
            prmDbConnection, QStringLiteral("SELECT TreeItemId, ParentId FROM tblTreeItem WHERE TreeItemId IN (%1)"),
            level, {}, [&parents](const QSqlQuery &row) { parents[row.value(0).toInt()] << row.value(1).toInt(); },
            prmError);
        if (result != 0)
            return result;
        QList<qint32> next;
        for (const qint32 id : level) {
            for (const qint32 parent : parents.value(id)) {
                if (parent != 0 && !asked.contains(parent))
                    next << parent;
            }
        }
        level = distinctNonZero(next);
    }

    QHash<qint32, QList<qint32>> known;
    QList<qint32> path;
    // The tops above id; *cut is set when a chain came back on itself, so
    // that what was found on that way is not kept for another way in.
    std::function<QList<qint32>(qint32, bool *)> topsOf = [&](qint32 id, bool *cut) -> QList<qint32> {
        if (id == 0)
            return {};
        if (const auto found = known.constFind(id); found != known.constEnd())
            return *found;
        if (!asked.contains(id)) {
            // Deeper than any real tree: no top.
            *cut = true;
            return {};
        }
        const auto item = parents.constFind(id);
        if (item == parents.constEnd())
            return {id};
        QList<qint32> tops;
        bool cutHere = false;
        path << id;
        for (const qint32 parent : *item) {
            if (parent == 0) {
                tops << id;
            } else if (path.contains(parent)) {
                cutHere = true;
            } else {
                tops << topsOf(parent, &cutHere);
            }
        }
        path.removeLast();
        if (cutHere)
            *cut = true;
        else
            known.insert(id, tops);
        return tops;
    };
    for (const qint32 id : prmIds) {
        bool cut = false;
        prmTops.insert(id, topsOf(id, &cut));
    }
    return 0;
}

qint32 fncRefTabIdOfKey(const QString &prmDbKey)
{
    const QStringList items = prmDbKey.split(QLatin1Char(';'));
    if (items.size() < 3)
        return 0;
    qint32 refTabId = 0;
    if (!SimpelFunc::isWholeNumber(items.at(2).trimmed(), &refTabId) || refTabId <= 0)
        return 0;
    return refTabId;
}

QString DossierRow::key() const
{
    return QStringLiteral("%1;%2;%3;%4").arg(document.id).arg(document.treeItemId).arg(refId).arg(typeName);
}

RowKey fncParseRowKey(const QString &prmKey)
{
    RowKey key;
    const QStringList items = prmKey.split(QLatin1Char(';'));
    if (items.size() < 4)
        return key;
    key.documentId = items.at(0).toInt();
    key.treeItemId = items.at(1).toInt();
    key.refId = items.at(2).toInt();
    key.typeName = items.mid(3).join(QLatin1Char(';'));
    return key;
}

qint32 fncDossierRows(const DbConnection &prmDbConnection, const QList<DocumentRow> &prmDocuments,
                      const Criteria &prmCriteria, QList<DossierRow> &prmRows, DbError *prmError)
{
    prmRows.clear();
    QList<qint32> parentIds;
    for (const DocumentRow &document : prmDocuments)
        parentIds << document.parentId;
    QHash<qint32, QList<qint32>> tops;
    if (const qint32 result = fncGetTopItemIds(prmDbConnection, parentIds, tops, prmError))
        return result;

    // The tree key of each top item: the first tree that has it, through
    // its relation row to the key row.
    QList<qint32> allTops;
    for (const QList<qint32> &list : std::as_const(tops))
        allTops << list;
    allTops = distinctNonZero(allTops);
    QHash<qint32, QString> keyOfTop;
    qint32 result = forEachSlice(
        prmDbConnection,
        QStringLiteral("SELECT t.TopItemId, k.dbKey FROM (tblTree t INNER JOIN tblDossierRelations r ON r.TreeId = "
                       "t.TreeId) INNER JOIN tblDossierDbRelation k ON k.DbRelId = r.DossierId WHERE t.TopItemId IN "
                       "(%1) ORDER BY t.Id, r.Id, k.DossierId"),
        allTops, {}, [&keyOfTop](const QSqlQuery &row) {
            const qint32 top = row.value(0).toInt();
            if (!keyOfTop.contains(top))
                keyOfTop.insert(top, text(row, 1));
        },
        prmError);
    if (result != 0)
        return result;

    QList<qint32> refTabIds;
    for (const QString &key : std::as_const(keyOfTop))
        refTabIds << fncRefTabIdOfKey(key);
    refTabIds = distinctNonZero(refTabIds);

    // The dossier of each tab, narrowed by the tab and cover-sheet texts.
    // A deleted dossier carries its type negated and so meets no type.
    QString columns;
    for (int n = 1; n <= kValueColumns; ++n)
        columns += QStringLiteral(", f.Value%1").arg(n);
    QString filter;
    QVariantList filterValues;
    if (!prmCriteria.tab.isEmpty()) {
        filter += QStringLiteral(" AND t.TabDescription LIKE ?");
        filterValues << likeAnywhere(prmCriteria.tab, prmDbConnection.engine());
    }
    for (const DossierData &data : prmCriteria.dossierData) {
        // The column's number comes from the choice's position, never from
        // its text, and only a column that exists is named.
        if (data.text.isEmpty() || data.field < 1 || data.field > kValueColumns)
            continue;
        filter += QStringLiteral(" AND f.Value%1 LIKE ?").arg(data.field);
        filterValues << likeAnywhere(data.text, prmDbConnection.engine());
    }
    struct Dossier {
        qint32 refId = 0;
        QString typeName;
        QString tab;
        QStringList values;
    };
    QHash<qint32, Dossier> dossierOfTab;
    result = forEachSlice(
        prmDbConnection,
        QStringLiteral("SELECT t.RefTabId, t.TabDescription, f.RefId, y.DossierType%1 FROM (tblDossierRefTabs t "
                       "INNER JOIN tblDossierReference f ON f.RefId = t.DossierReferenceId) INNER JOIN "
                       "tblDossierTypes y ON y.TypeId = f.DossierType WHERE t.RefTabId IN (%2)%3 ORDER BY t.Id, f.Id")
            .arg(columns, QStringLiteral("%1"), filter),
        refTabIds, filterValues,
        [&dossierOfTab](const QSqlQuery &row) {
            const qint32 refTabId = row.value(0).toInt();
            if (dossierOfTab.contains(refTabId))
                return;
            Dossier dossier;
            dossier.tab = text(row, 1);
            dossier.refId = row.value(2).toInt();
            dossier.typeName = text(row, 3);
            for (int n = 0; n < kValueColumns; ++n)
                dossier.values << text(row, 4 + n);
            dossierOfTab.insert(refTabId, dossier);
        },
        prmError);
    if (result != 0)
        return result;

    for (const DocumentRow &document : prmDocuments) {
        for (const qint32 top : tops.value(document.parentId)) {
            const auto key = keyOfTop.constFind(top);
            if (key == keyOfTop.constEnd())
                continue;
            const auto dossier = dossierOfTab.constFind(fncRefTabIdOfKey(*key));
            if (dossier == dossierOfTab.constEnd())
                continue;
            DossierRow row;
            row.document = document;
            row.refId = dossier->refId;
            row.typeName = dossier->typeName;
            row.tabDescription = dossier->tab;
            row.values = dossier->values;
            prmRows << row;
        }
    }
    return 0;
}

DossierRowStages::DossierRowStages(const DbConnection &prmDbConnection, QList<DocumentRow> prmDocuments,
                                   Criteria prmCriteria)
    : m_connection(prmDbConnection)
    , m_documents(std::move(prmDocuments))
    , m_criteria(std::move(prmCriteria))
{
}

DossierRowStages::DossierRowStages(const DbConnection &prmDbConnection, QList<qint32> prmDocumentIds,
                                   Criteria prmCriteria, const DateRange &prmDates)
    : m_connection(prmDbConnection)
    , m_findDocuments(true)
    , m_documentIds(std::move(prmDocumentIds))
    , m_dates(prmDates)
    , m_criteria(std::move(prmCriteria))
{
}

namespace {

// The keys of the documents in the dates and of the type, ascending, from
// the index of both alone: without the tree items, a month's keys cost
// less than the first stage's rows. prmUpTo > 0 reads the least so many.
qint32 readDocumentKeys(const DbConnection &prmDbConnection, const Criteria &prmCriteria, const DateRange &prmDates,
                        int prmUpTo, QList<qint32> &prmIds, DbError *prmError)
{
    prmIds.clear();
    QStringList where{QStringLiteral("d.InsertDate BETWEEN ? AND ?")};
    QVariantList values{prmDates.from, prmDates.until};
    typeCondition(prmCriteria, where, values);
    QString sql = QStringLiteral("SELECT d.Id FROM tblDocument d WHERE ") + where.join(QStringLiteral(" AND "));
    // Ordered by the key itself, the server would walk every document in
    // key order for the first few of the dates; "+ 0" leaves it the index
    // of the dates. The bound is this program's own number.
    if (prmUpTo > 0)
        sql += QStringLiteral(" ORDER BY d.Id + 0 LIMIT %1").arg(prmUpTo);
    // A month holds tens of thousands of keys: they are read as whole
    // numbers, and on a server as it sends them, through the client
    // library on a statement kept prepared, not made into a variant each.
    PreparedStatement keys(prmDbConnection, sql, Prepare::Kept);
    if (keys.exec(values)) {
        while (keys.next())
            prmIds << qint32(keys.integer(0));
    }
    if (keys.lastError().isError())
        return fail(keys.lastError(), prmError);
    // In the order the documents are shown in, which the stages follow.
    std::sort(prmIds.begin(), prmIds.end());
    return 0;
}

} // namespace

qint32 DossierRowStages::fncFind(const DbConnection &prmDbConnection, const Criteria &prmCriteria,
                                 const DateRange &prmDates, std::unique_ptr<DossierRowStages> &prmStages,
                                 DbError *prmError, int prmFirstStage)
{
    prmStages.reset();
    // Each stage looks up the tree items of its documents; where they
    // cannot be looked up by document, every stage would read them all,
    // and one read for the whole search is the shorter way.
    if (!prmDates.given() || !modDocSearchIndexes::fncHasItemIndex(prmDbConnection)) {
        QList<DocumentRow> documents;
        if (const qint32 result = fncFindDocuments(prmDbConnection, prmCriteria, prmDates, documents, prmError))
            return result;
        prmStages = std::make_unique<DossierRowStages>(prmDbConnection, std::move(documents), prmCriteria);
        return 0;
    }
    // The first stage's keys alone, where it is given: sending every key
    // of a month costs the server as much again as finding them.
    const int upTo = qMax(0, prmFirstStage);
    QList<qint32> ids;
    if (const qint32 result = readDocumentKeys(prmDbConnection, prmCriteria, prmDates, upTo, ids, prmError))
        return result;
    const bool more = upTo > 0 && ids.size() >= upTo;
    prmStages.reset(new DossierRowStages(prmDbConnection, std::move(ids), prmCriteria, prmDates));
    prmStages->m_keysToRead = more;
    return 0;
}

qint32 DossierRowStages::next(int prmDocuments, QList<DossierRow> &prmRows, DbError *prmError)
{
    prmRows.clear();
    const qsizetype count = qMax(1, prmDocuments);
    if (m_keysToRead && m_next + count > m_documentIds.size()) {
        // The keys after those read first. A document filed since has a
        // higher key and comes at the end; one deleted since is left out
        // by its stage.
        QList<qint32> all;
        if (const qint32 result = readDocumentKeys(m_connection, m_criteria, m_dates, 0, all, prmError))
            return result;
        const qint32 last = m_documentIds.isEmpty() ? 0 : m_documentIds.constLast();
        for (const qint32 id : std::as_const(all)) {
            if (id > last)
                m_documentIds << id;
        }
        m_keysToRead = false;
    }
    QList<DocumentRow> stage;
    if (m_findDocuments) {
        // The documents of the stage's keys, found as the whole search
        // finds them: its statement narrowed to the keys. The keys are
        // ascending, so the stages follow one another in the order of the
        // whole result.
        const Statement statement = fncDocumentQuery(m_criteria, m_dates, m_connection.engine());
        const qint32 result = forEachSlice(
            m_connection, statement.sql + QStringLiteral(" AND d.Id IN (%1)"), m_documentIds.mid(m_next, count),
            statement.values, [&stage](const QSqlQuery &row) { stage << documentRow(row); }, prmError);
        if (result != 0)
            return result;
        sortDocuments(stage);
    } else {
        stage = m_documents.mid(m_next, count);
    }
    if (const qint32 result = fncDossierRows(m_connection, stage, m_criteria, prmRows, prmError))
        return result;
    m_next = qMin(m_next + count, documentCount());
    return 0;
}

QList<int> fncSelectedRange(int prmRow, int prmRowSel)
{
    QList<int> rows;
    for (int row = qMin(prmRow, prmRowSel); row <= qMax(prmRow, prmRowSel); ++row)
        rows << row;
    return rows;
}

QList<DossierToOpen> fncDossiersToOpen(const QList<RowKey> &prmKeys, const QStringList &prmTabs)
{
    QList<DossierToOpen> dossiers;
    QSet<qint32> raised;
    for (qsizetype i = 0; i < prmKeys.size(); ++i) {
        const RowKey &key = prmKeys.at(i);
        if (key.refId == 0 || raised.contains(key.refId))
            continue;
        raised.insert(key.refId);
        dossiers << DossierToOpen{key.refId, key.typeName, prmTabs.value(i)};
    }
    return dossiers;
}

} // namespace DocSearch
