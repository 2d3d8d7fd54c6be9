// The workload window on a large database: ARCHIVON_BENCH_WORKLOAD_DOSSIERS
// dossiers (100,000 unless told otherwise, which finishes in a few
// minutes; `make bench WORKLOAD_DOSSIERS=1000000` for the full size), 40 %
// of them in the type the window shows, each dossier with two tabs of two
// checklist rows, one tab in fifty still missing a document. It prints
// the time until the window shows its first rows (the query, the grid's
// columns and its sort on the first value column), and the time the
// window's query takes to read its whole result next to the engine's own
// time for the same statement: each the median of kRuns after one not
// counted.

#include "BenchFill.h"
#include "PromptService.h"
#include "WorkLoad.h"
#include "clsDossierType.h"
#include "frmWorkLoad.h"
#include "modData.h"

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
                                    return QStringLiteral("(%1, %2, 'Stuk', 1, %3)")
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

    QElapsedTimer timer;
    timer.start();
    if (!fill(connection, klant.DossierId(), zaak.DossierId(), dossiers))
        return 1;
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
    window.setDbConnection(connection);
    window.Logic().RedimTypes(2);
    window.Logic().AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), klant.DossierId());
    window.Logic().AddTypes(QStringLiteral("Zaak"), QStringLiteral("Zaken"), zaak.DossierId());
    window.show();

    QList<double> first;
    QList<double> whole;
    QList<double> engine;
    qint64 rows = 0;
    for (int run = 0; run <= kRuns; ++run) {
        timer.restart();
        window.FillForm();
        QCoreApplication::processEvents();
        const double shownAfter = timer.nsecsElapsed() / 1e6;
        if (window.Logic().outcome() != WorkLoad::Outcome::Rows || window.grdDossiers()->model()->rowCount() == 0)
            return fail(QStringLiteral("The workload showed no rows.")), 1;
        rows = window.Logic().fncUnfinishedDossiersPresent();

        timer.restart();
        const RecordsetPtr set = modData::fncOpenRecordset(WorkLoad::workLoadSql(), ado::adCmdText, connection,
                                                           {klant.DossierId()});
        const double read = timer.nsecsElapsed() / 1e6;
        if (!set->isOpen() || set->RecordCount() != rows)
            return fail(QStringLiteral("The query read %1 rows, the window %2.").arg(set->RecordCount()).arg(rows)), 1;

        timer.restart();
        if (benchfill::readAll("bench_workLoad", connection, WorkLoad::workLoadSql(), {klant.DossierId()}) != rows)
            return fail(QStringLiteral("The engine read another number of rows.")), 1;
        const double own = timer.nsecsElapsed() / 1e6;
        if (run == 0)
            continue;
        first << shownAfter;
        whole << read;
        engine << own;
    }
    const double ratio = median(whole) / qMax(median(engine), 0.001);
    std::printf("workload of %lld tabs: first rows on screen %.1f ms (goal: at most %.0f ms); whole query %.1f ms, "
                "engine's own %.1f ms, ratio %.2f (goal: at most %.1f); medians of %d runs after one not counted.\n",
                qlonglong(rows), median(first), kGoalFirstRows, median(whole), median(engine), ratio, kGoalRatio, kRuns);
    return 0;
}
