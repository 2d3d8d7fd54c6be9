// The document search in a large database: ARCHIVON_BENCH_DOCUMENTS
// documents (3.2 million unless told otherwise) in the trees of one
// sixteenth as many dossiers, two tabs each, every tree a top item and two
// folders, so that the tree items number about 1.4 times the documents.
// The documents are stored day after day over 2500 days, as an office
// stores them, each document of a day in another dossier. One more tab
// files a thousand of them. Measured without the search's indexes and with
// them, side by side, each the median of kRuns runs (the tab's of
// kTabRuns) after one not counted, every phase once the server has written
// out what came before it:
// one day's documents in the plain grid, a day and a month in dossier
// mode, a description searched in every document (next to the engine alone
// reading the same documents in the same order, through its client
// library) and a tab of a thousand documents opened (next to its two
// statements, likewise), each against its goal, the program and the engine
// taking turns. For comparison the dossier mode's former form, one walk up
// the tree and two look-ups per document, is timed on
// ARCHIVON_BENCH_SAMPLES documents of the day.

#include "BenchFill.h"
#include "BenchReport.h"
#include "EngineReader.h"
#include "DocSearch.h"
#include "DocumentTree.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "modData.h"
#include "modDocSearchIndexes.h"

#include <QDate>
#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

constexpr int kDocumentsPerDossier = 16;
constexpr int kDays = 2500;
// Spreads one day's documents over the dossiers; a prime, so that every
// dossier receives its share.
constexpr int kStride = 7919;
constexpr int kRuns = 5;
// A tab opens in a few milliseconds, near its goal: its median is taken
// over more runs, so that one slow run among few does not move it.
constexpr int kTabRuns = 25;
// The rounds of the server's description search with the indexes and
// without them in turns.
constexpr int kTurnRounds = 13;
constexpr double kGoalMs = 50.0;
constexpr double kTabGoalMs = 5.0;
// "No slower" with the indexes than without. Where they leave the plan
// alone (on the server a text anywhere in the description reads every
// item either way), the two sides do the same work, and their rounds
// differ by a few per cent from one run to the next: held to exactly 1,
// the verdict of equal work would fall either way by chance. An index
// that made the search slower shows beyond that margin.
constexpr double kNoSlowerGoal = 1.05;
// A statement of the phase without the indexes on the server stops after
// this many seconds.
constexpr int kServerBoundSeconds = 20;
constexpr int kTabDocuments = 1000;
// The documents whose dossiers the grid works out before it shows its
// first rows (ctrlSearchDocs::kFirstStageDocuments).
constexpr int kFirstStage = 100;
const QStringList kTypes{QStringLiteral("tif"), QStringLiteral("tif"), QStringLiteral("pdf"), QStringLiteral("doc"),
                         QStringLiteral("tif"), QStringLiteral("msg"), QStringLiteral("pdf"), QStringLiteral("doc"),
                         QStringLiteral("tif"), QStringLiteral("tif")};

bool fail(const QString &why)
{
    return benchfill::fail("bench_docSearch", why);
}

int dayOf(int k, int documents)
{
    return int(qint64(k) * kDays / documents);
}

qint32 dateOf(int dayIndex)
{
    return QDate(2000, 1, 3).addDays(dayIndex).toString(QStringLiteral("yyyyMMdd")).toInt();
}

QString bigTabKey(int tab)
{
    return QStringLiteral("Bench;TabId;%1").arg(tab);
}

bool fillTable(const DbConnection &connection, const QString &table, const QString &columns, int count,
               const std::function<QString(int)> &rowText)
{
    QString why;
    return benchfill::fillTable(
               connection, table, columns, count, [&rowText](int k, QVariantList &) { return rowText(k); }, &why)
        || fail(why);
}

// Dossier d has tabs 2d+1 and 2d+2; tab t has tree t, top item t and
// folders 2T+2t-1 and 2T+2t (T tabs). Document k (from 0) is stored on day
// k * 2500 / N, in dossier k * 7919 mod D, so that the documents of one
// day lie in as many dossiers, which were made long before.
bool fill(const DbConnection &connection, int documents)
{
    const int dossiers = qMax(1, documents / kDocumentsPerDossier);
    const int tabs = 2 * dossiers;
    if (!fillTable(connection, QStringLiteral("tblDossierTypes"),
                   QStringLiteral("Id, DossierType, DossierDescription, TypeId"), 1,
                   [](int) { return QStringLiteral("(1, 'Bench', 'Bench', 1)"); }))
        return false;
    if (!fillTable(connection, QStringLiteral("tblDossierReference"),
                   QStringLiteral("Id, DossierType, RefId, Value1, Value2, Value3"), dossiers, [](int d) {
                       return QStringLiteral("(%1, 1, %1, 'Naam %1', 'Plaats %2', '%3')").arg(d + 1).arg(d % 500).arg(d % 97);
                   }))
        return false;
    if (!fillTable(connection, QStringLiteral("tblDossierRefTabs"),
                   QStringLiteral("Id, DossierReferenceId, TabDescription, TabType, RefTabId"), tabs, [](int t) {
                       return QStringLiteral("(%1, %2, '%3', 'post', %1)")
                           .arg(t + 1)
                           .arg(t / 2 + 1)
                           .arg(t % 2 ? QStringLiteral("Correspondentie") : QStringLiteral("Offertes"));
                   }))
        return false;
    if (!fillTable(connection, QStringLiteral("tblDossierDbRelation"), QStringLiteral("DossierId, dbKey, DbRelId"), tabs,
                   [](int t) { return QStringLiteral("(%1, 'Bench;TabId;%1', %1)").arg(t + 1); }))
        return false;
    if (!fillTable(connection, QStringLiteral("tblDossierRelations"), QStringLiteral("Id, DossierId, Type, TreeId, RelId"),
                   tabs, [](int t) { return QStringLiteral("(%1, %1, 'Tree', %1, %1)").arg(t + 1); }))
        return false;
    if (!fillTable(connection, QStringLiteral("tblTree"), QStringLiteral("Id, Description, TopItemId, TreeId"), tabs,
                   [](int t) { return QStringLiteral("(%1, 'Bench;TabId;%1', %1, %1)").arg(t + 1); }))
        return false;
    const QString itemColumns = QStringLiteral("Id, Type, ItemId, ParentId, Description, TreeItemId");
    // Tops, then two folders per tree.
    if (!fillTable(connection, QStringLiteral("tblTreeItem"), itemColumns, 3 * tabs, [tabs](int i) {
            if (i < tabs)
                return QStringLiteral("(%1, 'Tree', 0, 0, 'Tab', %1)").arg(i + 1);
            const int folder = i - tabs; // 0 .. 2 tabs - 1
            return QStringLiteral("(%1, 'Tab', 0, %2, 'Map %3', %1)").arg(i + 1).arg(folder / 2 + 1).arg(folder % 2);
        }))
        return false;
    const int firstItem = 3 * tabs;
    // Half the documents lie directly under the tab's top, half in one of
    // its folders.
    const auto parentOf = [tabs, dossiers](int k) {
        const int dossier = int((qint64(k) * kStride) % dossiers);
        const int tab = 2 * dossier + (k % 2) + 1;
        const int m = (k / 2) % 4;
        return m < 2 ? tab : tabs + 2 * (tab - 1) + m - 1;
    };
    const auto description = [](int k) {
        return k % 1000 == 7 ? QStringLiteral("Offerte %1").arg(k) : QStringLiteral("Brief %1").arg(k);
    };
    if (!fillTable(connection, QStringLiteral("tblTreeItem"), itemColumns, documents, [&](int k) {
            return QStringLiteral("(%1, 'Document', %2, %3, '%4', %1)")
                .arg(firstItem + k + 1)
                .arg(k + 1)
                .arg(parentOf(k))
                .arg(description(k));
        }))
        return false;
    if (!fillTable(connection, QStringLiteral("tblDocument"),
                   QStringLiteral("Id, InsertedBy, InsertDate, InsertTime, Description, ReadOnly, Type, DocId"),
                   documents, [&](int k) {
                       return QStringLiteral("(%1, 'bench', %2, 120000, '%3', 0, '%4', %1)")
                           .arg(k + 1)
                           .arg(dateOf(dayOf(k, documents)))
                           .arg(description(k), kTypes.at(k % kTypes.size()));
                   }))
        return false;
    // The large tab: tab T + 1 of the first dossier, its top item and the
    // first thousand documents filed in it once more.
    const int bigTab = tabs + 1;
    const int bigTop = firstItem + documents + 1;
    if (!fillTable(connection, QStringLiteral("tblDossierRefTabs"),
                   QStringLiteral("Id, DossierReferenceId, TabDescription, TabType, RefTabId"), 1,
                   [bigTab](int) { return QStringLiteral("(%1, 1, 'Archief', 'post', %1)").arg(bigTab); })
        || !fillTable(connection, QStringLiteral("tblDossierDbRelation"), QStringLiteral("DossierId, dbKey, DbRelId"), 1,
                      [bigTab](int) { return QStringLiteral("(%1, '%2', %1)").arg(bigTab).arg(bigTabKey(bigTab)); })
        || !fillTable(connection, QStringLiteral("tblDossierRelations"),
                      QStringLiteral("Id, DossierId, Type, TreeId, RelId"), 1,
                      [bigTab](int) { return QStringLiteral("(%1, %1, 'Tree', %1, %1)").arg(bigTab); })
        || !fillTable(connection, QStringLiteral("tblTree"), QStringLiteral("Id, Description, TopItemId, TreeId"), 1,
                      [bigTab, bigTop](int) {
                          return QStringLiteral("(%1, '%2', %3, %1)").arg(bigTab).arg(bigTabKey(bigTab)).arg(bigTop);
                      }))
        return false;
    return fillTable(connection, QStringLiteral("tblTreeItem"), itemColumns, kTabDocuments + 1, [&](int k) {
        if (k == 0)
            return QStringLiteral("(%1, 'Tree', 0, 0, 'Archief', %1)").arg(bigTop);
        return QStringLiteral("(%1, 'Document', %2, %3, '%4', %1)").arg(bigTop + k).arg(k).arg(bigTop).arg(description(k - 1));
    });
}

// The median of kRuns runs of work after one not counted, in
// milliseconds; rows receives what the last run found.
// With runs 1 the one run counts: a phase that reads whole tables on every
// run is run once.
double median(const std::function<int()> &work, int *rows, int runs = kRuns, double *worst = nullptr)
{
    if (runs > 1)
        work();
    QList<double> times;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        *rows = work();
        times << timer.nsecsElapsed() / 1e6;
    }
    if (worst)
        *worst = benchreport::highest(times);
    return benchreport::median(times);
}

// The program's work and the engine's own for the same result, run in
// turn (each going first in every other run) as median() runs one.
struct SideBySide {
    double program = 0;
    double programWorst = 0;
    double engine = 0;
    int programRows = 0;
    int engineRows = 0;
};

SideBySide sideBySide(const std::function<int()> &program, const std::function<int()> &engine, int runs)
{
    if (runs > 1) {
        program();
        engine();
    }
    QList<double> programTimes;
    QList<double> engineTimes;
    SideBySide result;
    for (int run = 0; run < runs; ++run) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool programNow = (turn == 0) == (run % 2 == 0);
            QElapsedTimer timer;
            timer.start();
            if (programNow) {
                result.programRows = program();
                programTimes << timer.nsecsElapsed() / 1e6;
            } else {
                result.engineRows = engine();
                engineTimes << timer.nsecsElapsed() / 1e6;
            }
        }
    }
    result.program = benchreport::median(programTimes);
    result.programWorst = benchreport::highest(programTimes);
    result.engine = benchreport::median(engineTimes);
    return result;
}

struct Figures {
    double plainDay = 0;
    double dossierDay = 0;
    double dossierMonth = 0;
    double dossierDayWhole = 0;
    double dossierMonthWhole = 0;
    double dossierDayFoundFirst = 0;
    double dossierMonthFoundFirst = 0;
    double description = 0;
    double descriptionRaw = 0;
    double tab = 0;
    int dayRows = 0;
    int dossierRows = 0;
    int monthRows = 0;
    int descriptionRows = 0;
    int rawRows = 0;
    int tabRows = 0;
    double tabRaw = 0;
    int tabRawRows = 0;
    // The slowest run of each measure with a goal.
    double plainDayWorst = 0;
    double dossierDayWorst = 0;
    double dossierMonthWorst = 0;
    double descriptionWorst = 0;
    double tabWorst = 0;
};

// Dossier mode as the grid shows it first: the stages as the window finds
// them (the keys of the documents in the dates), then the rows of the
// first stage (the rows on screen); with whole, the rows of every stage.
// With foundFirst every document of the dates is found before the first
// stage, as the window did before its stages found their own documents.
int dossierMode(const DbConnection &connection, const QString &from, const QString &until, bool whole,
                bool foundFirst = false)
{
    using namespace DocSearch;
    Criteria criteria;
    criteria.fromDate = from;
    criteria.untilDate = until;
    const DateRange dates = fncDateRange(from, until);
    std::unique_ptr<DossierRowStages> stages;
    if (foundFirst) {
        QList<DocumentRow> documents;
        if (fncFindDocuments(connection, criteria, dates, documents) != 0)
            return 0;
        stages = std::make_unique<DossierRowStages>(connection, documents, criteria);
    } else if (DossierRowStages::fncFind(connection, criteria, dates, stages, nullptr, whole ? 0 : kFirstStage) != 0) {
        return 0;
    }
    QList<DossierRow> rows;
    stages->next(whole ? int(stages->documentCount()) : kFirstStage, rows);
    return int(rows.size());
}

// runs: the runs of each figure.
Figures measure(const DbConnection &connection, const QString &day, const QString &monthEnd, int bigTab, int runs)
{
    using namespace DocSearch;
    Figures f;
    Criteria oneDay;
    oneDay.fromDate = day;
    const DateRange range = fncDateRange(day, QString());
    f.plainDay = median(
        [&] {
            QList<DocumentRow> rows;
            // A search that fails shows as no rows in the counts printed
            // beside the times.
            (void)fncFindDocuments(connection, oneDay, range, rows);
            return int(rows.size());
        },
        &f.dayRows, runs, &f.plainDayWorst);
    f.dossierDay = median([&] { return dossierMode(connection, day, QString(), false); }, &f.dossierRows, runs,
                          &f.dossierDayWorst);
    f.dossierMonth = median([&] { return dossierMode(connection, day, monthEnd, false); }, &f.monthRows, runs,
                            &f.dossierMonthWorst);
    int wholeRows = 0;
    f.dossierDayFoundFirst = median([&] { return dossierMode(connection, day, QString(), false, true); }, &wholeRows, runs);
    f.dossierMonthFoundFirst =
        median([&] { return dossierMode(connection, day, monthEnd, false, true); }, &wholeRows, runs);
    f.dossierDayWhole = median([&] { return dossierMode(connection, day, QString(), true); }, &wholeRows, runs);
    f.dossierMonthWhole = median([&] { return dossierMode(connection, day, monthEnd, true); }, &wholeRows, runs);
    Criteria words;
    words.description = QStringLiteral("Offerte");
    // The engine alone for the same result: the documents whose item holds
    // the text, in the order the search shows them, every value made the
    // text the grid shows, through its client library. The least of two
    // forms: the plain join, planned as the engine sees fit, and the
    // search's own statement (which may read the text index) sorted alike.
    const bool textIndex = modDocSearchIndexes::fncHasTextIndex(connection);
    const Statement statement = fncDocumentQuery(words, DateRange{}, connection.engine(), textIndex);
    const QString sorted = QStringLiteral(" ORDER BY d.Id, i.TreeItemId");
    const QList<Statement> sameResult{
        {QStringLiteral("SELECT d.Id, d.DocId, i.TreeItemId, i.Description, d.Type, d.InsertDate, d.InsertedBy, "
                        "i.ParentId FROM tblTreeItem i INNER JOIN tblDocument d ON i.ItemId = d.DocId WHERE "
                        "i.Description LIKE ?")
             + sorted,
         {statement.values.constLast()}},
        {statement.sql + sorted, statement.values}};
    QList<double> least;
    const SideBySide description = sideBySide(
        [&] {
            QList<DocumentRow> rows;
            (void)fncFindDocuments(connection, words, DateRange{}, rows);
            return int(rows.size());
        },
        [&] {
            double fastest = qQNaN();
            qint64 rows = 0;
            for (const Statement &form : sameResult) {
                QElapsedTimer timer;
                timer.start();
                QString why;
                rows = enginereader::readAll(connection, form.sql, form.values, &why, enginereader::Values::AsText);
                if (rows < 0)
                    return fail(why), 0;
                fastest = qIsNaN(fastest) ? timer.nsecsElapsed() / 1e6 : qMin(fastest, timer.nsecsElapsed() / 1e6);
            }
            least << fastest;
            return int(rows);
        },
        runs);
    f.description = description.program;
    f.descriptionWorst = description.programWorst;
    f.descriptionRows = description.programRows;
    f.descriptionRaw = benchreport::median(least.mid(runs > 1 ? 1 : 0));
    f.rawRows = description.engineRows;
    // A tab opened as the dossier window opens it: its tree found by its
    // key, then every item read; beside it the floor, the same two
    // statements read by the engine's own client library, every value made
    // the text the tree shows.
    qint32 bigTreeId = 0, bigTopItemId = 0;
    if (DocumentTree::fncFindTree(connection, bigTabKey(bigTab), bigTreeId, bigTopItemId) != 0)
        fail(QStringLiteral("The large tab has no tree."));
    const SideBySide tab = sideBySide(
        [&] {
            qint32 treeId = 0, topItemId = 0;
            QList<DocumentTreeNode> items;
            if (DocumentTree::fncOpenOrCreate(connection, bigTabKey(bigTab), QStringLiteral("Archief"), treeId, topItemId)
                    != 0
                || DocumentTree::fncLoad(connection, topItemId, items) != 0)
                fail(QStringLiteral("The large tab could not be opened."));
            return int(items.size());
        },
        [&] {
            QString why;
            if (enginereader::readAll(connection, DocumentTree::fncLookUpSql(), {bigTabKey(bigTab)}, &why,
                                      enginereader::Values::AsText)
                != 1)
                return fail(why), 0;
            return int(enginereader::readAll(connection, DocumentTree::fncItemsBelowSql(), {bigTopItemId}, &why,
                                             enginereader::Values::AsText));
        },
        runs > 1 ? kTabRuns : 1);
    f.tab = tab.program;
    f.tabWorst = tab.programWorst;
    f.tabRows = tab.programRows;
    f.tabRaw = tab.engine;
    f.tabRawRows = tab.engineRows;
    return f;
}

// Shows the search's indexes to the server's planner or hides them from it
// (ALTER INDEX … IGNORED: a change of the table's description, the index
// kept and kept up to date). False after saying why.
bool showIndexes(const DbConnection &connection, bool shown)
{
    const QStringList names = modDocSearchIndexes::fncDocSearchIndexNames();
    QStringList marks;
    QVariantList values;
    for (const QString &name : names) {
        marks << QStringLiteral("?");
        values << name.toLower();
    }
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select distinct TABLE_NAME, INDEX_NAME from information_schema.STATISTICS where TABLE_SCHEMA = "
                       "database() and lower(INDEX_NAME) in (%1)")
            .arg(marks.join(QLatin1Char(','))),
        ado::adCmdText, connection, values);
    QList<std::pair<QString, QString>> found;
    while (rs->isOpen() && !rs->Eof()) {
        found.append({rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString()});
        rs->MoveNext();
    }
    if (found.size() != names.size())
        return fail(QStringLiteral("%1 of the %2 indexes found on the server.").arg(found.size()).arg(names.size()));
    for (const auto &[table, index] : std::as_const(found)) {
        if (const DbError error = dbExecute(connection, QStringLiteral("alter table `%1` alter index `%2` %3")
                                                            .arg(table, index,
                                                                 shown ? QStringLiteral("not ignored")
                                                                       : QStringLiteral("ignored")));
            error.isError())
            return fail(error.text());
    }
    return true;
}

// The description search with the search's indexes and without them, on a
// server: the indexes hidden from the planner for the rounds without them,
// the two sides taking turns round by round (which goes first alternates)
// after one round not counted, each next to its statement by the engine
// alone. Measured as two phases an index build apart, the ratio followed
// the cache each phase met (from 1.00 to 1.19 between runs of one build)
// rather than the search.
struct InTurns {
    bool ok = true;
    QList<double> with;
    QList<double> without;
    QList<double> engineWith;
    QList<double> engineWithout;
    int withRows = 0;
    int withoutRows = 0;
};

InTurns descriptionInTurns(const DbConnection &connection, int rounds)
{
    using namespace DocSearch;
    Criteria words;
    words.description = QStringLiteral("Offerte");
    const Statement statement = fncDocumentQuery(words, DateRange{}, connection.engine(), false);
    const auto program = [&] {
        QList<DocumentRow> rows;
        (void)fncFindDocuments(connection, words, DateRange{}, rows);
        return int(rows.size());
    };
    const auto engine = [&] {
        QString why;
        const qint64 rows = enginereader::readAll(connection, statement.sql, statement.values, &why);
        if (rows < 0)
            fail(why);
        return int(rows);
    };
    InTurns result;
    for (int round = -1; round < rounds && result.ok; ++round) {
        for (int turn = 0; turn < 2 && result.ok; ++turn) {
            const bool shown = (turn == 0) == (round % 2 == 0);
            if (!showIndexes(connection, shown)) {
                result.ok = false;
                break;
            }
            double programMs = 0;
            double engineMs = 0;
            int rows = 0;
            for (int side = 0; side < 2; ++side) {
                QElapsedTimer timer;
                timer.start();
                if ((side == 0) == (round % 2 == 0)) {
                    rows = program();
                    programMs = timer.nsecsElapsed() / 1e6;
                } else {
                    engine();
                    engineMs = timer.nsecsElapsed() / 1e6;
                }
            }
            if (round < 0)
                continue;
            (shown ? result.with : result.without) << programMs;
            (shown ? result.engineWith : result.engineWithout) << engineMs;
            (shown ? result.withRows : result.withoutRows) = rows;
        }
    }
    result.ok = showIndexes(connection, true) && result.ok;
    return result;
}

// The dossier mode's former form on the first samples documents of the
// day: per document a walk up ParentId one item at a time, the tree of its
// top item and the dossier of the tree's tab. Milliseconds per document.
double perDocument(const DbConnection &connection, const QString &day, int samples)
{
    using namespace DocSearch;
    QList<DocumentRow> documents;
    if (fncFindDocuments(connection, Criteria{}, fncDateRange(day, QString()), documents) != 0)
        return -1;
    documents = documents.mid(0, samples);
    const auto value = [&](const QString &sql, qint32 id) {
        const RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection, {id});
        return rs->isOpen() && !rs->Eof() ? rs->Fields(0).Value() : QVariant();
    };
    QElapsedTimer timer;
    timer.start();
    for (const DocumentRow &document : std::as_const(documents)) {
        qint32 id = document.parentId;
        for (int depth = 0; depth < 64; ++depth) {
            const QVariant parent = value(QStringLiteral("select ParentId from tblTreeItem where TreeItemId = ?"), id);
            if (!parent.isValid() || parent.toInt() == 0)
                break;
            id = parent.toInt();
        }
        const QString key =
            value(QStringLiteral("select k.dbKey from (tblTree t inner join tblDossierRelations r on r.TreeId = t.TreeId) "
                                 "inner join tblDossierDbRelation k on k.DbRelId = r.DossierId where t.TopItemId = ?"),
                  id)
                .toString();
        value(QStringLiteral("select f.*, t.TabDescription from tblDossierReference f inner join tblDossierRefTabs t on "
                             "f.RefId = t.DossierReferenceId where t.RefTabId = ?"),
              fncRefTabIdOfKey(key));
    }
    return documents.isEmpty() ? 0 : timer.nsecsElapsed() / 1e6 / documents.size();
}

void print(const char *what, double without, double with, double worst, double goal, int rows)
{
    std::printf("  %-36s %9.1f ms without, %7.1f ms with the indexes (worst %.1f ms); %6.2f times the %.0f ms goal, "
                "worst %.2f; %d rows\n",
                what, without, with, worst, with / goal, goal, worst / goal, rows);
}

} // namespace

int main()
{
    const int documents = benchfill::setting("ARCHIVON_BENCH_DOCUMENTS", 3200000);
    const int samples = benchfill::setting("ARCHIVON_BENCH_SAMPLES", 100);
    const std::unique_ptr<TestDatabase> db = benchfill::schemaDatabase("bench_docSearch");
    if (!db)
        return 1;
    const DbConnection connection = db->connection();

    QElapsedTimer timer;
    timer.start();
    if (!fill(connection, documents))
        return 1;
    const double filled = timer.elapsed() / 1000.0;
    const QDate dayDate = QDate::fromString(QString::number(dateOf(kDays / 2)), QStringLiteral("yyyyMMdd"));
    const QString day = dayDate.toString(QStringLiteral("dd-MM-yyyy"));
    const QString monthEnd = dayDate.addMonths(1).addDays(-1).toString(QStringLiteral("dd-MM-yyyy"));
    const int bigTab = 2 * qMax(1, documents / kDocumentsPerDossier) + 1;

    // Without the indexes the server reads whole tables for each step, for
    // hours at the full size: there each figure is one run, and a
    // statement is stopped after a while (the figure then says so). The
    // description search reads every item either way: on the server its
    // two sides are compared in turns once the indexes are there.
    const bool server = connection.engine() == DbEngine::MySql;
    // Each phase starts once the fill's (or the indexes') pages are written
    // and its undo purged: while the server still did that, every read of
    // the phase took half as long again in one run as in the next.
    const auto settle = [&connection](const char *after) {
        if (!benchfill::settle(connection))
            std::printf("  (the server did not settle after %s: the figures may carry its writing)\n", after);
    };
    settle("the fill");
    if (server)
        (void)dbExecute(connection, QStringLiteral("SET SESSION max_statement_time = %1").arg(kServerBoundSeconds));
    const qint64 withoutFrom = benchreport::loadMark();
    const Figures without = measure(connection, day, monthEnd, bigTab, server ? 1 : kRuns);
    const int walkSamplesWithout = server ? qMin(samples, 5) : samples;
    const double walkWithout = perDocument(connection, day, walkSamplesWithout);
    if (server)
        (void)dbExecute(connection, QStringLiteral("SET SESSION max_statement_time = 0"));
    timer.restart();
    const DbError indexed = modDocSearchIndexes::fncEnsureDocSearchIndexes(connection);
    if (indexed.isError())
        return fail(indexed.text()), 1;
    const double indexing = timer.elapsed() / 1000.0;
    settle("the indexes");
    const qint64 withFrom = benchreport::loadMark();
    const Figures with = measure(connection, day, monthEnd, bigTab, kRuns);
    const qint64 withUntil = benchreport::loadMark();
    const double walkWith = perDocument(connection, day, samples);
    const qint64 turnsFrom = benchreport::loadMark();
    const InTurns turns = server ? descriptionInTurns(connection, kTurnRounds) : InTurns{};
    if (!turns.ok)
        return 1;

    const qint64 items = scalar(connection, QStringLiteral("select count(*) from tblTreeItem")).toLongLong();
    std::printf("%s, %d documents, %lld tree items (filled in %.1f s), the day %s and the month to %s; medians "
                "and worst of %d runs after one not counted:\n",
                qPrintable(TestDatabase::engineName()), documents, items, filled, qPrintable(day), qPrintable(monthEnd),
                kRuns);
    if (server)
        std::printf("  (without the indexes: one run each, a statement stopped after %d s, which shows as a time near "
                    "it and fewer rows)\n",
                    kServerBoundSeconds);
    print("one day's documents, plain grid", without.plainDay, with.plainDay, with.plainDayWorst, kGoalMs,
          with.dayRows);
    print("a day, dossier mode, rows on screen", without.dossierDay, with.dossierDay, with.dossierDayWorst, kGoalMs,
          with.dossierRows);
    print("a month, dossier mode, rows on screen", without.dossierMonth, with.dossierMonth, with.dossierMonthWorst,
          kGoalMs, with.monthRows);
    std::printf("  %-36s %9.1f ms for a day and %.1f ms for a month with the indexes, as the grid fills in stages "
                "after showing its first rows\n",
                "  dossier mode, every row", with.dossierDayWhole, with.dossierMonthWhole);
    std::printf("  %-36s %9.1f ms for a day and %.1f ms for a month with the indexes, every document found before "
                "the first rows: the stages finding their documents take %.2f and %.2f times that\n",
                "  rows on screen, documents first", with.dossierDayFoundFirst, with.dossierMonthFoundFirst,
                with.dossierDay / with.dossierDayFoundFirst, with.dossierMonth / with.dossierMonthFoundFirst);
    print("a description in every document", without.description, with.description, with.descriptionWorst, kGoalMs,
          with.descriptionRows);
    std::printf("  %-36s %9.1f ms without, %7.1f ms with the indexes: the search %.2f and %.2f times it; %d rows\n",
                "  the same result, engine alone", without.descriptionRaw, with.descriptionRaw,
                without.description / without.descriptionRaw, with.description / with.descriptionRaw, with.rawRows);
    // On the server the comparison is the rounds in turns; the phases
    // above are shown beside it.
    using benchreport::median;
    const double withMs = server ? median(turns.with) : with.description;
    const double withoutMs = server ? median(turns.without) : without.description;
    const double withRatio = server ? median(benchreport::ratios(turns.with, turns.without))
                                    : with.description / without.description;
    if (server) {
        std::printf("  %-36s %9.1f ms without, %7.1f ms with the indexes in %d rounds taken in turns (the indexes "
                    "hidden from the planner without them), worst %.1f and %.1f ms; %d and %d rows\n",
                    "  description search in turns", withoutMs, withMs, kTurnRounds, benchreport::highest(turns.without),
                    benchreport::highest(turns.with), turns.withoutRows, turns.withRows);
        std::printf("  %-36s %9.1f ms without, %7.1f ms with the indexes, in the same rounds\n",
                    "    its statement, engine alone", median(turns.engineWithout), median(turns.engineWith));
    }
    std::printf("  %-36s %.3f times the time without the indexes (goal: at most %.2f)\n",
                "  description search with them", withRatio, kNoSlowerGoal);
    print("a tab of 1,000 documents opened", without.tab, with.tab, with.tabWorst, kTabGoalMs, with.tabRows);
    std::printf("  %-36s %9.1f ms without, %7.1f ms with the indexes: the tab's opening %.2f times it; %d rows\n",
                "  its two statements, engine alone", without.tabRaw, with.tabRaw, with.tab / qMax(with.tabRaw, 0.001),
                with.tabRawRows);
    // A walk is not timed when the day's documents could not be found
    // (on the server without the indexes, a statement stopped).
    const auto walk = [&with](double perDocument, int sampled) {
        return perDocument < 0 ? QStringLiteral("not timed (the day's documents not found)")
                               : QStringLiteral("%1 ms per document (%2 sampled), %3 s for the day's %4 documents")
                                     .arg(perDocument, 0, 'f', 2)
                                     .arg(qMin(sampled, with.dayRows))
                                     .arg(perDocument * with.dayRows / 1000.0, 0, 'f', 1)
                                     .arg(with.dayRows);
    };
    std::printf("  former dossier mode, a walk per document: without the indexes %s; with them %s\n",
                qPrintable(walk(walkWithout, walkSamplesWithout)), qPrintable(walk(walkWith, samples)));
    std::printf("  indexes %s made in %.1f s\n",
                qPrintable(modDocSearchIndexes::fncDocSearchIndexNames().join(QStringLiteral(", "))), indexing);

    const auto report = [withFrom, withUntil](const QString &what, double figure, double goal, double floor = qQNaN()) {
        benchreport::report({.engine = TestDatabase::engineName(),
                             .benchmark = QStringLiteral("docSearch"),
                             .what = what,
                             .unit = QStringLiteral("ms"),
                             .figure = figure,
                             .goal = goal,
                             .floor = floor,
                             .ranFrom = withFrom,
                             .ranUntil = withUntil});
    };
    report(QStringLiteral("one day's documents, plain grid"), with.plainDay, kGoalMs);
    report(QStringLiteral("a day, dossier mode, rows on screen"), with.dossierDay, kGoalMs);
    report(QStringLiteral("a month, dossier mode, rows on screen"), with.dossierMonth, kGoalMs);
    report(QStringLiteral("a description in every document (floor: the same result, engine alone)"), with.description,
           kGoalMs, with.descriptionRaw);
    report(QStringLiteral("a tab of 1,000 documents opened (floor: its statements, engine alone)"), with.tab,
           kTabGoalMs, with.tabRaw);
    // The program against itself: no floor.
    benchreport::report({.engine = TestDatabase::engineName(),
                         .benchmark = QStringLiteral("docSearch"),
                         .what = QStringLiteral("a description in every document, with the indexes / without"),
                         .unit = QStringLiteral("ms"),
                         .figure = withMs,
                         .reference = withoutMs,
                         .ratio = withRatio,
                         .direction = benchreport::Goal::NoSlower,
                         .goal = kNoSlowerGoal,
                         .ranFrom = server ? turnsFrom : withoutFrom,
                         .ranUntil = server ? -1 : withUntil});
    return 0;
}
