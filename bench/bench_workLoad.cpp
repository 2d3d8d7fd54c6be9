// The workload window on a large database: ARCHIVON_BENCH_WORKLOAD_DOSSIERS
// dossiers (100,000 unless told otherwise, which finishes in a few
// minutes; `make bench WORKLOAD_DOSSIERS=1000000` for the full size), 40 %
// of them in the type the window shows, each dossier with two tabs of two
// checklist rows, one tab in fifty still missing a document. It prints
// the time until the window shows its first rows (bringing the new tabs'
// checklist rows up to date, the first page in the order of the first value
// column, the grid's columns) beside the least a sorted first page needs on
// the engine alone, the time until the window has read every row next to
// the engine alone reading the same rows in the same order the fastest
// plain way, the one statement of every row in the grid's order (beside it
// the window's own two statements: its first page, then the rest from the
// page's end, which sorts again): median, worst and least of kRuns
// (ARCHIVON_BENCH_WORKLOAD_RUNS) after one not counted, the window and the
// engine taking turns at going first; then, in as many rounds of its own,
// the time to bring every tab's checklist rows up to date. The engine
// alone is the statement run through its client library.

#include "BenchFill.h"
#include "BenchReport.h"
#include "CheckListRows.h"
#include "EngineReader.h"
#include "PromptService.h"
#include "WorkLoad.h"
#include "clsDossierType.h"
#include "frmWorkLoad.h"
#include "modData.h"
#include "modDocSearchIndexes.h"
#include "modKeyIndexes.h"
#include "modWorkLoadIndexes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <cstdio>

namespace {

// Enough runs that the median of the reads, which take a few tens of
// milliseconds on the file database, stays where it is from one run of the
// benchmark to the next.
constexpr int kRuns = 21;
constexpr double kGoalFirstRows = 50.0;
constexpr double kGoalRatio = 1.5;
// One tab in this many misses a document.
constexpr int kUnfinishedEvery = 50;

bool fail(const QString &why)
{
    return benchfill::fail("bench_workLoad", why);
}

// Which type dossier k is of: two in five are the shown one.
bool shown(int k)
{
    return k % 5 < 2;
}

bool fill(const DbConnection &connection, qint32 shownType, qint32 otherType, int dossiers)
{
    QString why;
    const bool done =
        benchfill::fill(connection, dossiers,
                        QStringLiteral("RefId, DossierId, DossierType, Field1, Field2, Field3, Field4, Value1, Value2, "
                                       "Value3, Value4"),
                        [&](int k, QVariantList &values) {
                            values << QStringLiteral("Klant %1").arg(k * 7919 % 1000003)
                                   << QStringLiteral("Plaats %1").arg(k % 97);
                            return QStringLiteral("(%1, %1, %2, 'Naam', 'Plaats', 'Nummer', 'Soort', ?, ?, '%3', 'A')")
                                .arg(k + 1)
                                .arg(shown(k) ? shownType : otherType)
                                .arg(k);
                        },
                        &why)
        && benchfill::fillTable(connection, QStringLiteral("tblDossierRefTabs"),
                                QStringLiteral("RefTabId, DossierReferenceId, TabDescription, TabType, intOrder"),
                                2 * dossiers,
                                [](int t, QVariantList &) {
                                    return QStringLiteral("(%1, %2, '%3', 'Algemeen', %4)")
                                        .arg(t + 1)
                                        .arg(t / 2 + 1)
                                        .arg(t % 2 ? QStringLiteral("Post") : QStringLiteral("Aanvraag"))
                                        .arg(t % 2 + 1);
                                },
                                &why)
        && benchfill::fillTable(connection, QStringLiteral("tblCheckListRefFields"),
                                QStringLiteral("TabRefId, intOrder, FieldDescription, IsNeeded, IsPresent"),
                                4 * dossiers,
                                [](int c, QVariantList &) {
                                    const int tab = c / 2;
                                    const bool missing = tab % kUnfinishedEvery == 0 && c % 2 == 0;
                                    return QStringLiteral("(%1, %2, 'Stuk %2', 1, %3)")
                                        .arg(tab + 1)
                                        .arg(c % 2 + 1)
                                        .arg(missing ? 0 : 1);
                                },
                                &why);
    return done || fail(why);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int dossiers = benchfill::setting("ARCHIVON_BENCH_WORKLOAD_DOSSIERS", 100000);
    const int runs = benchfill::setting("ARCHIVON_BENCH_WORKLOAD_RUNS", kRuns);
    const std::unique_ptr<TestDatabase> db = benchfill::schemaDatabase("bench_workLoad");
    if (!db)
        return 1;
    const DbConnection connection = db->connection();
    clsDossierType klant;
    klant.setDbConnection(connection);
    clsDossierType zaak;
    zaak.setDbConnection(connection);
    if (klant.CreateType(QStringLiteral("Klant"), QStringLiteral("Klanten")) != 0
        || zaak.CreateType(QStringLiteral("Zaak"), QStringLiteral("Zaken")) != 0)
        return fail(klant.lastError().text() + zaak.lastError().text()), 1;

    // Both types' tabs have the checklist their rows follow, so that the
    // workload finds its rows up to date, as it does after its first run.
    for (const QString &key : {QStringLiteral("Klant^Algemeen"), QStringLiteral("Zaak^Algemeen")}) {
        for (int item = 1; item <= 2; ++item) {
            if (const DbError error = dbExecute(connection,
                                                QStringLiteral("insert into tblCheckListFields (TabType, intOrder, "
                                                               "FieldDescription, NumberToRecieve) values (?, ?, ?, 1)"),
                                                {key, item, QStringLiteral("Stuk %1").arg(item)});
                error.isError())
                return fail(error.text()), 1;
        }
    }

    QElapsedTimer timer;
    timer.start();
    if (!fill(connection, klant.DossierId(), zaak.DossierId(), dossiers))
        return 1;
    // The indexes the program makes at start-up.
    for (const DbError &error : {modKeyIndexes::fncEnsureKeyIndexes(connection),
                                 modDocSearchIndexes::fncEnsureDocSearchIndexes(connection),
                                 modWorkLoadIndexes::fncEnsureWorkLoadIndexes(connection)}) {
        if (error.isError())
            return fail(error.text()), 1;
    }
    const double filled = timer.elapsed() / 1000.0;
    int inType = 0;
    for (int k = 0; k < dossiers; ++k)
        inType += shown(k) ? 1 : 0;
    std::printf("%s, %d dossiers, %d in the shown type, filled in %.1f s\n", qPrintable(TestDatabase::engineName()),
                dossiers, inType, filled);

    class Prompts final : public PromptService {
    public:
        int msgBox(const QString &text, int, const QString &title) override
        {
            std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
            return prompt::Ok;
        }
        QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
        {
            if (accepted)
                *accepted = false;
            return QString();
        }
    } prompts;
    frmWorkLoad window(prompts);
    window.setContext({.connection = connection});
    window.Logic().RedimTypes(2);
    // Room for both was made: neither is refused.
    (void)window.Logic().AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), klant.DossierId());
    (void)window.Logic().AddTypes(QStringLiteral("Zaak"), QStringLiteral("Zaken"), zaak.DossierId());
    window.show();

    // The least a first page sorted on the first value column needs: the
    // first page of the type's dossiers in that order that miss documents,
    // each asked once, read by the engine's own client library. The window
    // reads those, the tabs of the dossiers that tie with the last one, and
    // the page's rows.
    const QString leastSql = QStringLiteral(
        "SELECT tblDossierReference.RefId, tblDossierReference.Value1 FROM tblDossierReference "
        "WHERE tblDossierReference.DossierType = ? AND EXISTS (SELECT 1 FROM tblDossierRefTabs "
        "INNER JOIN tblCheckListRefFields ON tblCheckListRefFields.TabRefId = tblDossierRefTabs.RefTabId "
        "WHERE tblDossierRefTabs.DossierReferenceId = tblDossierReference.RefId "
        "AND tblCheckListRefFields.IsNeeded > tblCheckListRefFields.IsPresent) "
        "ORDER BY tblDossierReference.Value1 LIMIT %1")
                                 .arg(WorkLoad::kFirstPage);
    // Each a statement run on the engine alone, through its client
    // library (with AsText every value made the text the grid shows): its
    // time in milliseconds and its rows, or -1 after saying why.
    const auto engineRun = [&](const QString &sql, const QVariantList &values, qint64 *rows = nullptr,
                               enginereader::Values made = enginereader::Values::AsTheyCome) {
        QElapsedTimer own;
        own.start();
        QString why;
        const qint64 read = enginereader::readAll(connection, sql, values, &why, made);
        const double took = own.nsecsElapsed() / 1e6;
        if (read < 0)
            return fail(why), -1.0;
        if (rows)
            *rows = read;
        return took;
    };
    QList<double> first;
    QList<double> checklists;
    QList<double> whole;
    // The engine alone: the one statement of every row in the grid's
    // order, the least a first page needs (the lesser of the page's own
    // statement and the walk above), and the window's statements as it
    // reads every row, that first page and then the rest from its end.
    QList<double> engine;
    QList<double> least;
    QList<double> road;
    qint64 rows = 0;
    const qint64 ranFrom = benchreport::loadMark();
    for (int run = 0; run <= runs; ++run) {
        QList<double> engineTimes;
        const auto engineTurn = [&]() {
            const WorkLoad::Statement all = window.Logic().statement(0, -1);
            const WorkLoad::Statement page = window.Logic().statement(0, WorkLoad::kFirstPage);
            const WorkLoad::Statement rest = window.Logic().statement(WorkLoad::kFirstPage, -1);
            qint64 engineRows = 0;
            const double allTook = engineRun(all.sql, all.values, &engineRows);
            const double walkTook = engineRun(leastSql, {klant.DossierId()}, nullptr, enginereader::Values::AsText);
            const double pageText = engineRun(page.sql, page.values, nullptr, enginereader::Values::AsText);
            const double pageTook = engineRun(page.sql, page.values);
            const double restTook = engineRun(rest.sql, rest.values);
            if (allTook < 0 || walkTook < 0 || pageText < 0 || pageTook < 0 || restTook < 0)
                return false;
            if (engineRows != rows)
                return fail(QStringLiteral("The engine read %1 rows, the window %2.").arg(engineRows).arg(rows));
            engineTimes = {allTook, qMin(walkTook, pageText), pageTook + restTook};
            return true;
        };
        // The engine and the window take turns at going first, so that
        // neither always finds the other's pages in the cache. The engine
        // runs the window's statements, which the window's first fill
        // makes.
        if (run % 2 == 1 && !engineTurn())
            return 1;
        timer.restart();
        window.FillForm();
        QCoreApplication::processEvents();
        const double shownAfter = timer.nsecsElapsed() / 1e6;
        if (!window.Logic().listsRows() || window.findChild<QTableView *>(QStringLiteral("grdDossiers"))->model()->rowCount() == 0)
            return fail(QStringLiteral("The workload showed no rows.")), 1;
        // The whole list, as walking the grid to its end reads it.
        if (const DbError unread = window.Logic().fncReadRest(); unread.isError())
            return fail(unread.text()), 1;
        const double allAfter = timer.nsecsElapsed() / 1e6;
        rows = window.Logic().rowsRead();
        if (window.Logic().fncUnfinishedDossiersPresent() != rows)
            return fail(QStringLiteral("The window counted %1 rows and read %2.")
                            .arg(window.Logic().fncUnfinishedDossiersPresent())
                            .arg(rows)),
                   1;
        if (run % 2 == 0 && !engineTurn())
            return 1;
        if (run == 0) {
            // The first fill of the type on a database brings every tab's
            // checklist rows up to date; the later ones (in any program)
            // only the tabs made since.
            std::printf("first fill of the type on this database (every tab's checklist rows brought up to date): "
                        "%.1f ms\n",
                        shownAfter);
            continue;
        }
        first << shownAfter;
        whole << allAfter;
        engine << engineTimes.at(0);
        least << engineTimes.at(1);
        road << engineTimes.at(2);
    }
    // The checklist rows are written in rounds of their own: a write
    // between the reads left the read after it (on the file database the
    // pages it put in the log) slower than the others, so that a median of
    // the reads fell on one side or the other of that by chance.
    for (int run = 0; run < runs; ++run) {
        timer.restart();
        if (const DbError synced = CheckListRows::fncBringUpToDate(connection, klant.DossierId()); synced.isError())
            return fail(synced.text()), 1;
        checklists << timer.nsecsElapsed() / 1e6;
    }
    using benchreport::highest;
    using benchreport::lowest;
    using benchreport::median;
    const QList<double> ratios = benchreport::ratios(whole, engine);
    std::printf("workload of %lld tabs, %d runs after one not counted, window and engine in turn:\n", qlonglong(rows),
                runs);
    std::printf("  first rows on screen: median %.1f ms, worst %.1f ms, min %.1f ms\n", median(first), highest(first),
                lowest(first));
    std::printf("  the least a sorted first page reads (its own statement, or the first page of the type's dossiers "
                "in the order that miss documents, by the engine's client library, every value made text): median %.1f "
                "ms, worst %.1f ms\n",
                median(least), highest(least));
    std::printf("  every row read by the window: median %.1f ms, min %.1f ms; the one statement of every row in the "
                "grid's order by the engine's client library: median %.1f ms, min %.1f ms; ratio of the runs side by "
                "side: median %.2f, worst %.2f\n",
                median(whole), lowest(whole), median(engine), lowest(engine), median(ratios), highest(ratios));
    std::printf("  the window's own statements by the engine's client library (that first page, then the rest from "
                "its end): median %.1f ms; every row read by the window is %.2f times them\n",
                median(road), median(benchreport::ratios(whole, road)));
    std::printf("  every tab's checklist rows brought up to date (as after a checklist is saved): median %.1f ms, "
                "worst %.1f ms\n",
                median(checklists), highest(checklists));
    benchreport::report({.engine = TestDatabase::engineName(),
                         .benchmark = QStringLiteral("workLoad"),
                         .what = QStringLiteral("first rows on screen (floor: the least first page, engine alone)"),
                         .unit = QStringLiteral("ms"),
                         .figure = median(first),
                         .goal = kGoalFirstRows,
                         .floor = median(least),
                         .ranFrom = ranFrom});
    benchreport::report({.engine = TestDatabase::engineName(),
                         .benchmark = QStringLiteral("workLoad"),
                         .what = QStringLiteral("every row read / the one statement of every row in the grid's "
                                                "order, engine alone"),
                         .unit = QStringLiteral("ms"),
                         .figure = median(whole),
                         .reference = median(engine),
                         .ratio = median(ratios),
                         .goal = kGoalRatio,
                         .ranFrom = ranFrom});
    return 0;
}
