// The time a new dossier takes in a large database: the database is filled
// with ARCHIVON_BENCH_DOSSIERS dossiers (a million unless told otherwise)
// spread over ten types, half with a number key and half with a text key;
// then ARCHIVON_BENCH_SAMPLES new dossiers (with their tabs) are made
// without the key indexes and as many with them, side by side, each by a
// caller that has its type loaded, as the cover sheet and the command
// interpreter have. Beside them, in the same run, the bare insert of one
// row and its commit. Every figure is the median of the samples, after a
// few not counted.

#include "BenchFill.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "clsDossierType.h"
#include "modDossierFunctions.h"
#include "modKeyIndexes.h"

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

constexpr int kTypes = 10;
constexpr int kWarmUp = 5;
constexpr double kGoalRatio = 3.0;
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

// The median of samples runs of work(i), in milliseconds, after kWarmUp
// runs not counted; work numbers its runs from 0 on.
double median(int samples, const std::function<bool(int)> &work, bool *ok)
{
    int run = 0;
    for (int i = 0; i < kWarmUp; ++i)
        *ok = work(run++) && *ok;
    QList<double> times;
    for (int i = 0; i < samples; ++i) {
        QElapsedTimer timer;
        timer.start();
        *ok = work(run++) && *ok;
        times << double(timer.nsecsElapsed()) / 1e6;
    }
    std::sort(times.begin(), times.end());
    return times.at(times.size() / 2);
}

// A new dossier with its tabs, key k (alternately a number and a text, in
// a type of the filling).
bool newDossier(const DbConnection &connection, const QList<clsDossierType> &types, int k)
{
    const QString key = k % 2 == 0 ? QString::number(k) : QStringLiteral("T%1").arg(k);
    const clsDossierType &type = types.at(k % kTypes);
    RecordsetPtr rs;
    DbError error;
    const qint32 made = modDossierFunctions::fncCreateDossierRecord(connection, type.DossierType(), key,
                                                                    QStringLiteral("a;b"), true, &type, rs, QString(),
                                                                    &error);
    return made == 0 || fail(QStringLiteral("Dossier %1 was not made: %2 %3").arg(key).arg(made).arg(error.text()));
}

// The yardstick: one row inserted and committed, nothing else.
bool bareInsert(const DbConnection &connection, int k)
{
    DbTransaction unit(connection);
    if (!unit.isActive())
        return fail(unit.error().text());
    const DbError error = dbExecute(connection,
                                    QStringLiteral("insert into tblDossierReference (DossierIdText, DossierType) "
                                                   "values (?, ?)"),
                                    {QStringLiteral("bare%1").arg(k), -1});
    if (error.isError())
        return fail(error.text());
    return unit.commit() || fail(QStringLiteral("The bare insert could not be committed."));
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
        type.CreateTab(QStringLiteral("post"), QStringLiteral("Correspondentie"));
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

    bool ok = true;
    int next = dossiers;
    const auto dossier = [&](int) { return newDossier(connection, types, next++); };
    const auto bare = [&](int k) { return bareInsert(connection, k); };
    const double bareWithout = median(samples, bare, &ok);
    const double without = median(samples, dossier, &ok);
    timer.restart();
    const DbError indexed = modKeyIndexes::fncEnsureKeyIndexes(connection);
    if (indexed.isError())
        return fail(indexed.text()), 1;
    const double indexing = timer.elapsed() / 1000.0;
    const double bareWith = median(samples, [&](int k) { return bareInsert(connection, samples + kWarmUp + k); }, &ok);
    const double with = median(samples, dossier, &ok);
    if (!ok)
        return 1;

    std::printf("%s, %d dossiers (filled in %.1f s); medians of %d after %d not counted:\n",
                qPrintable(TestDatabase::engineName()), dossiers, filled, samples, kWarmUp);
    std::printf("  a new dossier with two tabs: %.2f ms without the key indexes, %.2f ms with them\n", without, with);
    std::printf("  a bare one-row insert and commit: %.2f ms without, %.2f ms with them\n", bareWithout, bareWith);
    std::printf("  ratio with the indexes: %.2f (goal: at most %.1f); making the indexes took %.1f s\n",
                with / bareWith, kGoalRatio, indexing);
    return 0;
}
