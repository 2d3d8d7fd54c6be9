// The workload window on a large database: ARCHIVON_BENCH_WORKLOAD_DOSSIERS
// dossiers (100,000 unless told otherwise, which finishes in a few
// minutes; `make bench WORKLOAD_DOSSIERS=1000000` for the full size), 40 %
// of them in the type the window shows, each dossier with two tabs of two
// checklist rows, one tab in fifty still missing a document. It prints
// the time until the window shows its first rows (bringing the new tabs'
// checklist rows up to date, the first page in the order of the first value
// column, the grid's columns) beside the least a sorted first page reads
// (its dossiers, found in that order, by the engine's client library),
// the time until the window has read every row
// next to the engine's own time for the workload statement, and the time
// to bring every tab's checklist rows up to date: median, worst and least
// of kRuns after one not counted, the window and the engine taking turns at
// going first.

#include "BenchFill.h"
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

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kRuns = 5;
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

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int dossiers = benchfill::setting("ARCHIVON_BENCH_WORKLOAD_DOSSIERS", 100000);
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
    QList<double> least;
    QList<double> first;
    QList<double> sync;
    QList<double> whole;
    QList<double> engine;
    qint64 rows = 0;
    qint64 engineRows = 0;
    const auto engineRun = [&]() {
        QElapsedTimer own;
        own.start();
        engineRows = benchfill::readAll("bench_workLoad", connection, WorkLoad::workLoadSql(), {klant.DossierId()});
        engine << own.nsecsElapsed() / 1e6;
        return engineRows;
    };
    for (int run = 0; run <= kRuns; ++run) {
        // The engine's statement and the window take turns at going first,
        // so that neither always finds the other's pages in the cache.
        if (run % 2 == 1 && engineRun() < 0)
            return 1;
        QElapsedTimer floor;
        floor.start();
        QString why;
        if (enginereader::readAll(connection, leastSql, {klant.DossierId()}, &why) < 0)
            return fail(why), 1;
        if (run > 0)
            least << floor.nsecsElapsed() / 1e6;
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
        if (run % 2 == 0 && engineRun() < 0)
            return 1;
        if (engineRows != rows)
            return fail(QStringLiteral("The engine read another number of rows.")), 1;
        timer.restart();
        if (const DbError synced = CheckListRows::fncBringUpToDate(connection, klant.DossierId()); synced.isError())
            return fail(synced.text()), 1;
        const double followed = timer.nsecsElapsed() / 1e6;
        if (run == 0) {
            // The first fill of the type on a database brings every tab's
            // checklist rows up to date; the later ones (in any program)
            // only the tabs made since.
            std::printf("first fill of the type on this database (every tab's checklist rows brought up to date): "
                        "%.1f ms\n",
                        shownAfter);
            engine.clear();
            continue;
        }
        first << shownAfter;
        sync << followed;
        whole << allAfter;
    }
    const auto minimum = [](const QList<double> &values) { return *std::min_element(values.begin(), values.end()); };
    const auto worst = [](const QList<double> &values) { return *std::max_element(values.begin(), values.end()); };
    std::printf("workload of %lld tabs, %d runs after one not counted, window and engine in turn:\n", qlonglong(rows),
                kRuns);
    std::printf("  first rows on screen: median %.1f ms, worst %.1f ms, min %.1f ms (goal: at most %.0f ms)\n",
                median(first), worst(first), minimum(first), kGoalFirstRows);
    std::printf("  the least a sorted first page reads (the first page of the type's dossiers in the order that miss "
                "documents, by the engine's client library): median %.1f ms, worst %.1f ms\n",
                median(least), worst(least));
    std::printf("  every row read by the window: median %.1f ms, min %.1f ms; the engine's own statement: median %.1f "
                "ms, min %.1f ms; ratio of medians %.2f, worst %.2f (goal: at most %.1f)\n",
                median(whole), minimum(whole), median(engine), minimum(engine),
                median(whole) / qMax(median(engine), 0.001), worst(whole) / qMax(minimum(engine), 0.001), kGoalRatio);
    std::printf("  every tab's checklist rows brought up to date (as after a checklist is saved): median %.1f ms, "
                "worst %.1f ms\n",
                median(sync), worst(sync));
    return 0;
}
