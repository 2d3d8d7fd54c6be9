// The time a new dossier takes in a large database: the database is filled
// with ARCHIVON_BENCH_DOSSIERS dossiers (a million unless told otherwise)
// spread over ten types, half with a number key and half with a text key;
// then ARCHIVON_BENCH_SAMPLES new dossiers (with their tabs) are made
// without the key indexes and as many with them, side by side.

#include "BenchFill.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "clsDossierType.h"
#include "modDossierFunctions.h"
#include "modKeyIndexes.h"

#include <QElapsedTimer>
#include <QStringList>

#include <cstdio>

namespace {

constexpr int kTypes = 10;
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

// Milliseconds per new dossier, keys from `from` on (alternately a number
// and a text, in a type of the filling).
double newDossiers(const DbConnection &connection, int from, int samples, bool *ok)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < samples; ++i) {
        const int k = from + i;
        const QString key = k % 2 == 0 ? QString::number(k) : QStringLiteral("T%1").arg(k);
        RecordsetPtr rs;
        DbError error;
        const qint32 made = modDossierFunctions::fncCreateDossierRecord(
            connection, QStringLiteral("Bench%1").arg(k % kTypes), key, QStringLiteral("a;b"), true, nullptr, rs,
            QString(), &error);
        if (made != 0) {
            fail(QStringLiteral("Dossier %1 was not made: %2 %3").arg(key).arg(made).arg(error.text()));
            *ok = false;
            return 0;
        }
    }
    return double(timer.nsecsElapsed()) / 1e6 / samples;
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
    for (int t = 0; t < kTypes; ++t) {
        clsDossierType type;
        type.setDbConnection(connection);
        if (type.CreateType(QStringLiteral("Bench%1").arg(t), QStringLiteral("Bench %1").arg(t)) != 0)
            return fail(type.lastError().text()), 1;
        type.CreateField(1, QStringLiteral("Naam"), 0, 1, 1);
        type.CreateField(2, QStringLiteral("Nummer"), 1, 1, 0);
        if (type.UpdateCurrentType() != 0)
            return fail(type.lastError().text()), 1;
        typeIds << type.DossierId();
    }

    QElapsedTimer timer;
    timer.start();
    if (!fill(connection, typeIds, dossiers))
        return 1;
    const double filled = timer.elapsed() / 1000.0;

    bool ok = true;
    const double without = newDossiers(connection, dossiers, samples, &ok);
    timer.restart();
    const DbError indexed = modKeyIndexes::fncEnsureKeyIndexes(connection);
    if (indexed.isError())
        return fail(indexed.text()), 1;
    const double indexing = timer.elapsed() / 1000.0;
    const double with = newDossiers(connection, dossiers + samples, samples, &ok);
    if (!ok)
        return 1;

    std::printf("%s, %d dossiers (filled in %.1f s): a new dossier takes %.2f ms without the key indexes and "
                "%.2f ms with them (%.1f times as fast); making the indexes took %.1f s. %d new dossiers each.\n",
                qPrintable(TestDatabase::engineName()), dossiers, filled, without, with, without / with, indexing,
                samples);
    return 0;
}
