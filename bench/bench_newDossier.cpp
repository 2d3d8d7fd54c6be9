// The time a new dossier takes in a large database: the database is filled
// with ARCHIVON_BENCH_DOSSIERS dossiers (a million unless told otherwise)
// spread over ten types, half with a number key and half with a text key;
// then ARCHIVON_BENCH_SAMPLES new dossiers (with their tabs) are made
// without the key indexes and as many with them, side by side, each by a
// caller that has its type loaded: as the cover sheet and the command
// interpreter make one (the row is not read back), and as the record
// function does, which hands the new row back. Beside them, in the same
// run, the bare insert of one row through the engine's client library in
// autocommit (the fastest durable form of a committed row), its statement
// kept, taking turns with them: each round goes the other way round. Every
// figure is the median of the samples, after a few not counted, and the
// ratio the median of the ratios of the runs side by side. On the server
// the benchmark also counts the round trips each takes (the server's own
// count of the commands it answered).

#include "BenchFill.h"
#include "BenchReport.h"
#include "DossierRecords.h"
#include "EngineReader.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "clsDossierType.h"
#include "modDossierFunctions.h"
#include "modKeyIndexes.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>
#include <functional>

namespace {

constexpr int kTypes = 10;
constexpr int kWarmUp = 5;
// A new dossier against a bare insert: the file database does its look-ups
// in the same process, the server pays a round trip for each.
constexpr double kGoalRatioFile = 1.5;
constexpr double kGoalRatioServer = 3.0;
bool fail(const QString &why)
{
    return benchfill::fail("bench_newDossier", why);
}

// Dossier k of the filling: its type is k mod kTypes; even ones have a
// number key, odd ones a text key.
bool fill(const DbConnection &connection, const QList<qint32> &typeIds, int dossiers)
{
    QString why;
    const bool filled = benchfill::fill(
        connection, dossiers, QStringLiteral("DossierId, DossierIdText, DossierType, Value1, RefId"),
        [&typeIds](int k, QVariantList &) {
            const qint32 type = typeIds.at(k % kTypes);
            return k % 2 == 0 ? QStringLiteral("(%1, null, %2, 'value %1', %1)").arg(k).arg(type)
                              : QStringLiteral("(null, 'T%1', %2, 'value %1', %1)").arg(k).arg(type);
        },
        &why);
    return filled || fail(why);
}

// A new dossier with its tabs, key k (alternately a number and a text, in
// a type of the filling); its row read back when withRow.
bool newDossier(const DbConnection &connection, const QList<clsDossierType> &types, int k, bool withRow)
{
    const QString key = k % 2 == 0 ? QString::number(k) : QStringLiteral("T%1").arg(k);
    const clsDossierType &type = types.at(k % kTypes);
    DbError error;
    qint32 made = 0;
    if (withRow) {
        RecordsetPtr rs;
        made = modDossierFunctions::fncCreateDossierRecord(connection, type.DossierType(), key, QStringLiteral("a;b"),
                                                           true, &type, rs, QString(), &error);
    } else {
        const QList<clsDossierTab> tabs = type.DossierTabs();
        qint32 refId = 0;
        made = DossierRecords(connection).create(type, {key, {QStringLiteral("a"), QStringLiteral("b")}, QString(), true},
                                                 &tabs, DossierRecords::TabOrder::OwnOrder, refId, nullptr, &error);
    }
    return made == 0 || fail(QStringLiteral("Dossier %1 was not made: %2 %3").arg(key).arg(made).arg(error.text()));
}

// The yardstick: one row inserted in autocommit, which commits it, nothing
// else, through the engine's client library with its statement kept.
bool bareInsert(enginereader::CommittedWriter &insert, int k)
{
    QString why;
    return insert.run({QStringLiteral("bare%1").arg(k), -1}, &why) || fail(why);
}

} // namespace

int main()
{
    const int dossiers = benchfill::setting("ARCHIVON_BENCH_DOSSIERS", 1000000);
    const int samples = benchfill::setting("ARCHIVON_BENCH_SAMPLES", 100);
    const std::unique_ptr<TestDatabase> db = benchfill::schemaDatabase("bench_newDossier");
    if (!db)
        return 1;
    const DbConnection connection = db->connection();

    QList<qint32> typeIds;
    QList<clsDossierType> types;
    for (int t = 0; t < kTypes; ++t) {
        clsDossierType type;
        type.setDbConnection(connection);
        if (type.CreateType(QStringLiteral("Bench%1").arg(t), QStringLiteral("Bench %1").arg(t)) != 0)
            return fail(type.lastError().text()), 1;
        type.CreateField(1, QStringLiteral("Naam"), 0, 1, 1);
        type.CreateField(2, QStringLiteral("Nummer"), 1, 1, 0);
        if (type.CreateTab(QStringLiteral("post"), QStringLiteral("Correspondentie")) != 0)
            return fail(type.lastError().text()), 1;
        if (type.UpdateCurrentType() != 0)
            return fail(type.lastError().text()), 1;
        typeIds << type.DossierId();
        // Loaded as a caller has it.
        clsDossierType loaded;
        loaded.setDbConnection(connection);
        if (loaded.GetType(QStringLiteral("Bench%1").arg(t)) != 0)
            return fail(loaded.lastError().text()), 1;
        types << loaded;
    }

    QElapsedTimer timer;
    timer.start();
    if (!fill(connection, typeIds, dossiers))
        return 1;
    const double filled = timer.elapsed() / 1000.0;

    // The round trips are counted on a server only, on a connection the
    // work does not use.
    QString why;
    const DbConnection watcher = benchfill::watcher(*db, &why);
    if (!why.isEmpty())
        return fail(why), 1;

    bool ok = true;
    int next = dossiers;
    int bareKey = 0;
    const auto dossier = [&](int) { return newDossier(connection, types, next++, false); };
    const auto dossierWithRow = [&](int) { return newDossier(connection, types, next++, true); };
    enginereader::CommittedWriter insert(connection, QStringLiteral("insert into tblDossierReference (DossierIdText, "
                                                                    "DossierType) values (?, ?)"));
    const auto bare = [&](int) { return bareInsert(insert, bareKey++); };
    const QList<QList<double>> without = benchreport::timesOf(samples, kWarmUp, {bare, dossier, dossierWithRow}, &ok);
    timer.restart();
    const DbError indexed = modKeyIndexes::fncEnsureKeyIndexes(connection);
    if (indexed.isError())
        return fail(indexed.text()), 1;
    const double indexing = timer.elapsed() / 1000.0;
    const qint64 ranFrom = benchreport::loadMark();
    const QList<QList<double>> with = benchreport::timesOf(samples, kWarmUp, {bare, dossier, dossierWithRow}, &ok);
    const qint64 ranUntil = benchreport::loadMark();
    constexpr int kCounted = 20;
    const benchfill::Trips tripsBare = benchfill::roundTrips(watcher, kCounted, bare, &ok);
    const benchfill::Trips tripsDossier = benchfill::roundTrips(watcher, kCounted, dossier, &ok);
    const benchfill::Trips tripsWithRow = benchfill::roundTrips(watcher, kCounted, dossierWithRow, &ok);
    if (!ok)
        return 1;

    using benchreport::median;
    std::printf("%s, %d dossiers (filled in %.1f s); medians of %d after %d not counted:\n",
                qPrintable(TestDatabase::engineName()), dossiers, filled, samples, kWarmUp);
    std::printf("  a new dossier with two tabs: %.2f ms without the key indexes, %.2f ms with them\n",
                median(without.at(1)), median(with.at(1)));
    std::printf("  the same, its row handed back: %.2f ms without, %.2f ms with them\n", median(without.at(2)),
                median(with.at(2)));
    std::printf("  a bare one-row insert in autocommit (the engine's client library, statement kept): %.2f ms without, "
                "%.2f ms with them\n",
                median(without.at(0)), median(with.at(0)));
    std::printf("  with the indexes, the runs side by side: ratio %.2f, with the row handed back %.2f; making the "
                "indexes took %.1f s\n",
                median(benchreport::ratios(with.at(1), with.at(0))), median(benchreport::ratios(with.at(2), with.at(0))),
                indexing);
    std::printf("  worst with the indexes: %.2f ms for a new dossier, %.2f ms with its row, %.2f ms for the bare "
                "insert\n",
                benchreport::highest(with.at(1)), benchreport::highest(with.at(2)), benchreport::highest(with.at(0)));
    if (tripsBare.roundTrips >= 0)
        std::printf("  round trips (commits asked for): %.1f (%.1f) for a new dossier, %.1f (%.1f) with its row, %.1f "
                    "(%.1f) for the bare insert, which commits itself\n",
                    tripsDossier.roundTrips, tripsDossier.commits, tripsWithRow.roundTrips, tripsWithRow.commits,
                    tripsBare.roundTrips, tripsBare.commits);
    benchreport::report({.engine = TestDatabase::engineName(),
                         .benchmark = QStringLiteral("newDossier"),
                         .what = QStringLiteral("new dossier with two tabs / bare insert in autocommit"),
                         .unit = QStringLiteral("ms"),
                         .figure = median(with.at(1)),
                         .reference = median(with.at(0)),
                         .ratio = median(benchreport::ratios(with.at(1), with.at(0))),
                         .goal = connection.engine() == DbEngine::Sqlite ? kGoalRatioFile : kGoalRatioServer,
                         .ranFrom = ranFrom,
                         .ranUntil = ranUntil});
    return 0;
}
