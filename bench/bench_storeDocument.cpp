// Storing documents in a dossier tab, as a drop or the automation library
// stores them, in a database that already holds
// ARCHIVON_BENCH_STORE_DOCUMENTS documents (100,000 unless told otherwise):
// one file at a time (ARCHIVON_BENCH_SAMPLES samples, 100 unless told
// otherwise) and a hundred files at once (a tenth as many samples), each
// file 64 KB. Beside each, in the same run and taking turns with it, the
// fastest durable plain form of the same result through the engine's
// client library, its statements kept: for one file its copy on the disk
// (the store's copies are) and its row inserted in autocommit; for a
// hundred the hundred copies on the disk and their rows inserted in one
// unit. The program stores each document in a unit of its own, so that a
// kill leaves whole documents: the hundred are held against the one unit
// all the same. Medians and worst, after a few samples not counted, and
// the median of the ratios of the runs side by side.

#include "ArchivonDocumentStore.h"
#include "BenchFill.h"
#include "BenchReport.h"
#include "EngineReader.h"
#include "DocumentView.h"
#include "PromptService.h"
#include "clsSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

constexpr int kWarmUp = 3;
constexpr int kHundred = 100;
constexpr qsizetype kFileSize = 64 * 1024;
// Storing makes two rows (the document and its place in the tab) where
// the bare work makes one; the server pays a round trip for each step.
constexpr double kGoalRatioFile = 1.5;
constexpr double kGoalRatioServer = 3.0;

bool fail(const QString &why)
{
    return benchfill::fail("bench_storeDocument", why);
}

// A file copied and on the disk.
bool copySynced(const QString &source, const QString &target)
{
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return fail(QStringLiteral("%1 could not be copied.").arg(source));
    QFile copied(target);
    return (copied.open(QIODevice::ReadWrite) && ::fsync(copied.handle()) == 0)
        || fail(QStringLiteral("%1 could not be written to the disk.").arg(target));
}

// A document's row as the bare work inserts it.
QVariantList bareRow()
{
    return {QStringLiteral("bench"), 20260101, 120000, QStringLiteral("Brief"), QUuid::createUuid().toString()};
}

// The bare work for one file: the file copied and on the disk, its row
// inserted in autocommit through the engine's client library.
bool bareStore(enginereader::CommittedWriter &insert, const QString &source, const QString &target)
{
    QString why;
    return copySynced(source, target) && (insert.run(bareRow(), &why) || fail(why));
}

// The bare work for many files: each copied and on the disk, then their
// rows inserted in one unit.
bool bareStoreAll(enginereader::CommittedWriter &insert, const QStringList &sources, const QString &folder)
{
    QList<QVariantList> rows;
    for (qsizetype k = 0; k < sources.size(); ++k) {
        if (!copySynced(sources.at(k), folder + QStringLiteral("/%1.pdf").arg(k)))
            return false;
        rows << bareRow();
    }
    QString why;
    return insert.runInOneUnit(rows, &why) || fail(why);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int documents = benchfill::setting("ARCHIVON_BENCH_STORE_DOCUMENTS", 100000);
    const int samples = benchfill::setting("ARCHIVON_BENCH_SAMPLES", 100);
    const int hundreds = qMax(3, samples / 10);
    const std::unique_ptr<TestDatabase> db = benchfill::schemaDatabase("bench_storeDocument");
    if (!db)
        return 1;
    const DbConnection connection = db->connection();

    QTemporaryDir folder;
    const QString store = folder.filePath(QStringLiteral("store"));
    const QString bare = folder.filePath(QStringLiteral("bare"));
    const QString in = folder.filePath(QStringLiteral("in"));
    if (!folder.isValid() || !QDir().mkpath(store) || !QDir().mkpath(bare) || !QDir().mkpath(in))
        return fail(QStringLiteral("No folders for the files.")), 1;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder.filePath(QStringLiteral("runtime"))));
    QDir().mkpath(folder.filePath(QStringLiteral("runtime")));
    clsSettings settings;
    settings.setDbConnection(connection);
    if (!settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), store))
        return fail(QStringLiteral("The document store could not be named.")), 1;

    QStringList files;
    const QByteArray content(kFileSize, 'x');
    for (int k = 0; k < kHundred; ++k) {
        files << in + QStringLiteral("/brief%1.pdf").arg(k);
        QFile file(files.last());
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            return fail(QStringLiteral("%1 could not be written.").arg(files.last())), 1;
    }

    QElapsedTimer timer;
    timer.start();
    QString why;
    if (!benchfill::fillTable(connection, QStringLiteral("tblDocument"),
                              QStringLiteral("DocId, InsertedBy, InsertDate, InsertTime, Description, ReadOnly, Type"),
                              documents,
                              [](int k, QVariantList &) {
                                  return QStringLiteral("(%1, 'vuller', %2, 90000, 'Stuk %1', 0, 'pdf')")
                                      .arg(k + 1)
                                      .arg(20200101 + k % 28);
                              },
                              &why))
        return fail(why), 1;
    std::printf("%s, %d documents (filled in %.1f s), files of %lld KB\n", qPrintable(TestDatabase::engineName()),
                documents, timer.elapsed() / 1000.0, qlonglong(kFileSize / 1024));

    ArchivonDocumentStore documentStore;
    const auto openTab = [&](int k) {
        auto view = std::make_unique<DocumentView>(PromptService::instance());
        view->setDocumentStore(&documentStore);
        view->setContext({.connection = connection});
        if (view->OpenOrCreate(QStringLiteral("Klant;TabId;%1").arg(k), QStringLiteral("Documenten %1").arg(k),
                               QString(), QString(), QString())
            != 0)
            return fail(QStringLiteral("Tab %1 could not be opened.").arg(k)), std::unique_ptr<DocumentView>();
        return view;
    };
    std::unique_ptr<DocumentView> single = openTab(1);
    if (!single)
        return 1;
    enginereader::CommittedWriter insert(connection,
                                         QStringLiteral("insert into tblDocument (InsertedBy, InsertDate, InsertTime, "
                                                        "Description, ReadOnly, Type, DocGuid) values (?, ?, ?, ?, 0, "
                                                        "'pdf', ?)"));
    bool ok = true;
    const qint64 oneFrom = benchreport::loadMark();
    const QList<QList<double>> one = benchreport::timesOf(
        samples, kWarmUp,
        {[&](int k) {
             return single->AddFiles({files.at(k % kHundred)}) == 0
                 || fail(QStringLiteral("A document was not stored: %1").arg(single->lastError().text()));
         },
         [&](int k) {
             return bareStore(insert, files.at(k % kHundred), bare + QStringLiteral("/%1.pdf").arg(k % kHundred));
         }},
        &ok);
    const qint64 oneUntil = benchreport::loadMark();
    if (!ok)
        return 1;
    // On the server, the round trips and commits of each, on a connection
    // the work does not use.
    const DbConnection watcher = benchfill::watcher(*db, &why);
    if (!why.isEmpty())
        return fail(why), 1;
    constexpr int kCounted = 10;
    int counted = samples + kWarmUp;
    const benchfill::Trips tripsStored = benchfill::roundTrips(
        watcher, kCounted, [&](int) { return single->AddFiles({files.at(counted++ % kHundred)}) == 0; }, &ok);
    const benchfill::Trips tripsBare = benchfill::roundTrips(
        watcher, kCounted,
        [&](int k) { return bareStore(insert, files.at(k % kHundred), bare + QStringLiteral("/%1.pdf").arg(k)); }, &ok);
    if (!ok)
        return 1;
    // A hundred at once, each time into a tab of its own (opened before the
    // clock starts).
    std::unique_ptr<DocumentView> next = openTab(2);
    int tabs = 2;
    const qint64 hundredFrom = benchreport::loadMark();
    const QList<QList<double>> hundred = benchreport::timesOf(
        hundreds, kWarmUp,
        {[&](int) {
             if (!next)
                 return false;
             const bool stored = next->AddFiles(files) == 0
                 || fail(QStringLiteral("The documents were not stored: %1").arg(next->lastError().text()));
             next = openTab(++tabs);
             return stored;
         },
         [&](int) { return bareStoreAll(insert, files, bare); }},
        &ok);
    if (!ok)
        return 1;

    const double goal = connection.engine() == DbEngine::Sqlite ? kGoalRatioFile : kGoalRatioServer;
    std::printf("medians (worst) of %d samples for one file and %d for a hundred, after %d not counted, taking turns "
                "with the bare work (each file copied to the disk; one row inserted in autocommit, a hundred in one "
                "unit, through the engine's client library); ratio: the median of the ratios of the runs side by "
                "side:\n",
                samples, hundreds, kWarmUp);
    const auto print = [&](const QString &what, const QList<QList<double>> &times, qint64 ranFrom,
                           qint64 ranUntil) {
        using namespace benchreport;
        const QList<double> each = ratios(times.at(0), times.at(1));
        std::printf("  %-20s stored %8.2f ms (worst %8.2f); bare %8.2f ms (worst %8.2f); ratio %.2f, least %.2f, "
                    "worst %.2f\n",
                    qPrintable(what.section(QStringLiteral(" stored"), 0, 0)), median(times.at(0)),
                    highest(times.at(0)), median(times.at(1)), highest(times.at(1)),
                    median(each), lowest(each), highest(each));
        report({.engine = TestDatabase::engineName(),
                .benchmark = QStringLiteral("storeDocument"),
                .what = what,
                .unit = QStringLiteral("ms"),
                .figure = median(times.at(0)),
                .reference = median(times.at(1)),
                .ratio = median(each),
                .goal = goal,
                .ranFrom = ranFrom,
                .ranUntil = ranUntil});
    };
    if (tripsBare.roundTrips >= 0)
        std::printf("  round trips (commits asked for): %.1f (%.1f) for one document stored, %.1f (%.1f) for the bare "
                    "work, whose statement commits itself\n",
                    tripsStored.roundTrips, tripsStored.commits, tripsBare.roundTrips, tripsBare.commits);
    print(QStringLiteral("one document stored / bare work (file synced, row in autocommit)"), one, oneFrom, oneUntil);
    print(QStringLiteral("a hundred documents stored / bare work (files synced, rows in one unit; the program keeps a "
                         "unit per document, so that a kill leaves whole documents)"),
          hundred, hundredFrom, -1);
    return 0;
}
