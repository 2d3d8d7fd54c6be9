// The import of another database: a file database of
// ARCHIVON_BENCH_IMPORT_DOSSIERS dossiers (100,000 unless told otherwise),
// each with a tab and its document tree, and three times as many
// documents, imported into a new database on the engine under test, once
// copying every row and once probing for rows already there. Beside it,
// in the same run, the engine's own bulk copy of the same tables inside
// the engine: INSERT … SELECT over the attached file on the file database,
// INSERT … SELECT from a database on the same server holding the same rows
// on a server. On a server also the floor of any copy from the file: the
// source's rows sent as they stand, loaded by the server from a file the
// client hands it (LOAD DATA LOCAL INFILE). ARCHIVON_BENCH_IMPORT_SAMPLES
// rounds (9 on the file database, 5 on a server, unless told otherwise) of
// them, the reference first in one
// round and last in the next, each into a new database on a server that
// has written out the work before it. Printed: the best, median and worst
// time of each, and the import's rate as a share of the bulk copy's in
// the same round, median and worst (the goal: at least half).

#include "BenchFill.h"
#include "BenchReport.h"
#include "EngineReader.h"
#include "DatabaseImport.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "modData.h"

#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <limits>

namespace {

constexpr int kDocumentsPerDossier = 3;
constexpr double kGoal = 0.5;
constexpr int kRounds = 5;
// A round on the file database takes seconds, and its copies' times, which
// the disk's writing rules, spread by half from one round to the next:
// more rounds hold its median still.
constexpr int kFileRounds = 9;

bool fail(const QString &why)
{
    return benchfill::fail("bench_import", why);
}

QString guid(int kind, int k)
{
    return QStringLiteral("{%1-0000-0000-0000-%2}")
        .arg(kind, 8, 16, QLatin1Char('0'))
        .arg(k, 12, 16, QLatin1Char('0'))
        .toUpper();
}

// The office to import: ids offset, as the stable ids of another database
// are.
bool fillSource(const DbConnection &source, int dossiers)
{
    QString why;
    const int documents = dossiers * kDocumentsPerDossier;
    const auto fill = [&](const char *table, const char *columns, int count,
                          const std::function<QString(int, QVariantList &)> &row) {
        return benchfill::fillTable(source, QLatin1String(table), QLatin1String(columns), count, row, &why);
    };
    const bool filled =
        fill("tblDossierTypes", "DossierType, DossierDescription, UseMemo, TypeId, TypeGuid", 1,
             [](int, QVariantList &v) {
                 v << QStringLiteral("KLANT") << QStringLiteral("Klanten") << 1 << 5000 << guid(1, 0);
                 return QStringLiteral("(?,?,?,?,?)");
             })
        && fill("tblDossierFields", "DossierId, intOrder, FieldDescription, FieldType, IsExternal, IsIndex, InDescription",
                3,
                [](int k, QVariantList &v) {
                    v << 5000 << k + 1 << QStringLiteral("Veld %1").arg(k + 1) << QStringLiteral("string") << (k == 0)
                      << 1 << k + 1;
                    return QStringLiteral("(?,?,?,?,?,?,?)");
                })
        && fill("tblDossierTabs", "DossierTypeId, TabDescription, TabType, intOrder, AutoCreate, TabId, TabGuid", 1,
                [](int, QVariantList &v) {
                    v << 5000 << QStringLiteral("Brieven") << QStringLiteral("Brieven") << 1 << QStringLiteral("yes")
                      << 5100 << guid(2, 0);
                    return QStringLiteral("(?,?,?,?,?,?,?)");
                })
        && fill("tblDossierReference",
                "DossierId, DossierType, Field1, Value1, Field2, Value2, Field3, Value3, Description, RefId, "
                "DossierIdText, RefGuid",
                dossiers,
                [](int k, QVariantList &v) {
                    v << k + 1 << 5000 << QStringLiteral("Nummer") << QString::number(k + 1) << QStringLiteral("Naam")
                      << QStringLiteral("Klant %1").arg(k) << QStringLiteral("Plaats") << QStringLiteral("Utrecht")
                      << QStringLiteral("%1 Klant %2").arg(k + 1).arg(k) << 1000000 + k << QString::number(k + 1)
                      << guid(3, k);
                    return QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)");
                })
        && fill("tblDossierRefTabs", "DossierReferenceId, TabDescription, TabType, intOrder, RefTabId, RefTabGuid",
                dossiers,
                [](int k, QVariantList &v) {
                    v << 1000000 + k << QStringLiteral("Brieven") << QStringLiteral("Brieven") << 1 << 2000000 + k
                      << guid(4, k);
                    return QStringLiteral("(?,?,?,?,?,?)");
                })
        && fill("tblDossierDbRelation", "dbKey, DbRelId, DbRelGuid", dossiers,
                [](int k, QVariantList &v) {
                    v << QStringLiteral("KLANT;TabId;%1").arg(2000000 + k) << 3000000 + k << guid(5, k);
                    return QStringLiteral("(?,?,?)");
                })
        && fill("tblDossierRelations", "DossierId, Type, DossierDescription, TreeId, RelId, RelGuid", dossiers,
                [](int k, QVariantList &v) {
                    v << 3000000 + k << QStringLiteral("Tree") << QStringLiteral("Documenten van %1").arg(k)
                      << 4000000 + k << 5000000 + k << guid(6, k);
                    return QStringLiteral("(?,?,?,?,?,?)");
                })
        && fill("tblTree", "Description, NewEnabled, DeleteEnabled, UpdateEnabled, TopItemId, TreeId, TreeGuid", dossiers,
                [](int k, QVariantList &v) {
                    v << QStringLiteral("Documenten van %1").arg(k) << 1 << 1 << 1 << 6000000 + k << 4000000 + k
                      << guid(7, k);
                    return QStringLiteral("(?,?,?,?,?,?,?)");
                })
        && fill("tblTreeItem", "Type, ItemId, ParentId, Description, TreeItemId, TreeItemGuid", dossiers + documents,
                [dossiers](int k, QVariantList &v) {
                    if (k < dossiers) {
                        v << QStringLiteral("Tree") << 0 << 0 << QStringLiteral("Documenten van %1").arg(k)
                          << 6000000 + k << guid(8, k);
                    } else {
                        const int d = k - dossiers;
                        v << QStringLiteral("Document") << 7000000 + d << 6000000 + d / kDocumentsPerDossier
                          << QStringLiteral("Brief %1").arg(d) << 6000000 + k << guid(8, k);
                    }
                    return QStringLiteral("(?,?,?,?,?,?)");
                })
        && fill("tblDocument", "InsertedBy, InsertDate, InsertTime, Description, ReadOnly, Type, DocId, DocGuid",
                documents, [](int k, QVariantList &v) {
                    v << QStringLiteral("jan") << 20100101 + k % 28 << 900 + k % 60 << QStringLiteral("Brief %1").arg(k)
                      << 0 << QStringLiteral("pdf") << 7000000 + k << guid(9, k);
                    return QStringLiteral("(?,?,?,?,?,?,?,?)");
                });
    return filled || fail(why);
}

qint64 rowsIn(const DbConnection &connection)
{
    qint64 rows = 0;
    for (const DatabaseImport::Table &table : DatabaseImport::tables())
        rows += scalar(connection, QStringLiteral("select count(*) from ") + table.name).toLongLong();
    return rows;
}

// The copied columns of a table: every one but the first, as the source
// has them.
QStringList copiedColumns(const DbConnection &source, const QString &table)
{
    QStringList columns;
    const QVector<DbConnection::ColumnInfo> all = source.columnsOf(table);
    for (int i = 1; i < all.size(); ++i)
        columns << all.at(i).name;
    return columns;
}

// The file database's own copy: INSERT … SELECT from the attached source.
bool bulkCopySqlite(const DbConnection &target, const QString &sourcePath, const DbConnection &source)
{
    if (const DbError error = dbExecute(target, QStringLiteral("ATTACH DATABASE ? AS src"), {sourcePath});
        error.isError())
        return fail(error.text());
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const QString columns = copiedColumns(source, table.name).join(QLatin1Char(','));
        DbTransaction unit(target);
        if (const DbError error = dbExecute(target, QStringLiteral("insert into main.%1 (%2) select %2 from src.%1")
                                                        .arg(table.name, columns));
            error.isError())
            return fail(error.text());
        if (!unit.commit())
            return fail(QStringLiteral("The copy of %1 was not committed.").arg(table.name));
    }
    return !dbExecute(target, QStringLiteral("DETACH DATABASE src")).isError();
}

// The source's rows onto the server as the fastest plain copy from a file
// sends them (enginereader::sendTable), in place of the database's own rows
// of those tables; once to give the server the rows it copies within
// itself, and as the floor of any copy from the file. False after saying
// why.
bool sendSource(const DbConnection &target, const DbConnection &source, const QString &folder)
{
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        if (const DbError error = dbExecute(target, QStringLiteral("delete from ") + table.name); error.isError())
            return fail(error.text());
        QString why;
        if (enginereader::sendTable(source, table.name, copiedColumns(source, table.name), target, folder, &why) < 0)
            return fail(table.name + QStringLiteral(": ") + why);
    }
    return true;
}

// The server's own copy: INSERT … SELECT from the database that holds the
// source's rows, one statement and one unit of work to a table.
bool bulkCopyServer(const DbConnection &target, const DbConnection &serverSource)
{
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const QString columns = copiedColumns(serverSource, table.name).join(QLatin1Char(','));
        DbTransaction unit(target);
        if (const DbError error = dbExecute(target, QStringLiteral("insert into %1 (%2) select %2 from %3.%1")
                                                        .arg(table.name.toLower(), columns,
                                                             serverSource.databaseName()));
            error.isError())
            return fail(error.text());
        if (!unit.commit())
            return fail(QStringLiteral("The copy of %1 was not committed.").arg(table.name));
    }
    return true;
}

struct Measured {
    qint64 rows = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? rows / seconds : 0; }
};

void print(const char *what, const QList<Measured> &samples)
{
    QList<double> seconds;
    for (const Measured &measured : samples)
        seconds << measured.seconds;
    const double middle = benchreport::median(seconds);
    std::printf("  %-42s %8lld rows: best %7.2f s, median %7.2f s, worst %7.2f s (median %8.0f rows/s)\n", what,
                samples.isEmpty() ? 0LL : samples.first().rows, *std::min_element(seconds.cbegin(), seconds.cend()),
                middle, *std::max_element(seconds.cbegin(), seconds.cend()),
                middle > 0 ? samples.first().rows / middle : 0);
}

// The first's rate as a share of the second's in the same round.
QList<double> sharesOf(const QList<Measured> &first, const QList<Measured> &second)
{
    QList<double> shares;
    for (qsizetype k = 0; k < first.size() && k < second.size(); ++k)
        shares << (second.at(k).rate() > 0 ? first.at(k).rate() / second.at(k).rate() : 0);
    return shares;
}

// The import's rate as a share of the bulk copy's, the median of the
// rounds, against the goal; on a server the floor is the rate of the rows
// sent as they stand.
void reportShare(const char *what, const QList<Measured> &import, const QList<Measured> &bulk,
                 const QList<Measured> &sent, qint64 ranFrom, qint64 ranUntil)
{
    const auto rates = [](const QList<Measured> &samples) {
        QList<double> each;
        for (const Measured &measured : samples)
            each << measured.rate();
        return each;
    };
    benchreport::report({.engine = TestDatabase::engineName(),
                         .benchmark = QStringLiteral("import"),
                         .what = QStringLiteral("%1 / the engine's bulk copy, rates").arg(QLatin1String(what)),
                         .unit = QStringLiteral("rows/s"),
                         .figure = benchreport::median(rates(import)),
                         .reference = benchreport::median(rates(bulk)),
                         .ratio = benchreport::median(sharesOf(import, bulk)),
                         .direction = benchreport::Goal::AtLeast,
                         .goal = kGoal,
                         .floor = sent.isEmpty() ? qQNaN() : benchreport::median(rates(sent)),
                         .ranFrom = ranFrom,
                         .ranUntil = ranUntil});
}

void printFloorShare(const char *what, const QList<Measured> &first, const QList<Measured> &second)
{
    const QList<double> shares = sharesOf(first, second);
    std::printf("    %-40s median %.2f, worst %.2f\n", what, benchreport::median(shares),
                shares.isEmpty() ? 0 : *std::min_element(shares.cbegin(), shares.cend()));
}

} // namespace

int main()
{
    const int dossiers = benchfill::setting("ARCHIVON_BENCH_IMPORT_DOSSIERS", 100000);
    QTemporaryDir folder;
    const QString sourcePath = folder.filePath(QStringLiteral("source.db"));
    QString why;
    DbConnection source = DbConnection::openSqlite(sourcePath, &why, {.createIfMissing = true});
    if (source.isNull() || !bringToCurrentSchema(source, &why)) {
        fail(why);
        return 1;
    }
    std::printf("bench_import on %s: %d dossiers, %d documents\n", qPrintable(TestDatabase::engineName()), dossiers,
                dossiers * kDocumentsPerDossier);
    std::fflush(stdout);
    if (!fillSource(source, dossiers))
        return 1;
    const qint64 offered = rowsIn(source);

    const bool onFile = TestDatabase::engineUnderTest() == DbEngine::Sqlite;
    std::unique_ptr<TestDatabase> serverSource;
    if (!onFile) {
        serverSource = benchfill::schemaDatabase("bench_import");
        if (!serverSource || !sendSource(serverSource->connection(), source, folder.path()))
            return 1;
    }
    const int samples = benchfill::setting("ARCHIVON_BENCH_IMPORT_SAMPLES", onFile ? kFileRounds : kRounds);

    // Each copy into a database of its own, made the same way.
    const auto timed = [&](const std::function<bool(const DbConnection &)> &copy, QList<Measured> &samples) {
        std::unique_ptr<TestDatabase> target = benchfill::schemaDatabase("bench_import");
        if (!target)
            return false;
        const qint64 before = rowsIn(target->connection());
        // Every copy starts on a server that has written out what ran
        // before it.
        if (!benchfill::settle(target->connection()))
            std::fprintf(stderr, "bench_import: the server had not settled before a copy\n");
        QElapsedTimer clock;
        clock.start();
        if (!copy(target->connection()))
            return false;
        Measured measured;
        measured.seconds = clock.nsecsElapsed() / 1e9;
        measured.rows = rowsIn(target->connection()) - before;
        samples << measured;
        return true;
    };

    QList<Measured> bulk;
    // On a server, what no import from the file can go below: the source's
    // rows read and sent as they stand, as the server's source is loaded
    // (nothing converted, matched or probed).
    QList<Measured> sent;
    QList<Measured> plain;
    QList<Measured> probed;
    // What the import cannot go below: reading the source's rows through
    // the same client as the import reads them, writing nothing.
    QList<Measured> read;
    const auto readSource = [&] {
        Measured measured;
        QElapsedTimer clock;
        clock.start();
        for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
            const qint64 rows = benchfill::readAll("bench_import", source, QStringLiteral("select * from ") + table.name, {});
            if (rows < 0)
                return false;
            measured.rows += rows;
        }
        measured.seconds = clock.nsecsElapsed() / 1e9;
        read << measured;
        return true;
    };
    int ticks = 0;
    // Where an import's time goes, summed over the rounds: the matching of
    // keys and indexes before the first table, then each table.
    QMap<QString, double> spent[2];
    const QString before = QStringLiteral("(keys matched, indexes made)");
    const auto importWith = [&](bool check) {
        return [&, check](const DbConnection &target) {
            DatabaseImport import(source, target);
            // ARCHIVON_BENCH_IMPORT_ROW_BY_ROW=1 keeps the engine out of
            // the file database's copy: the rows go one at a time.
            if (qEnvironmentVariableIntValue("ARCHIVON_BENCH_IMPORT_ROW_BY_ROW") == 1)
                import.setEngineCopyFrom(std::numeric_limits<qint64>::max());
            QElapsedTimer clock;
            clock.start();
            QString current = before;
            double since = 0;
            // The window's share of the work: told between every two units.
            import.setProgress([&](const DatabaseImport::Progress &progress) {
                ++ticks;
                const double now = clock.nsecsElapsed() / 1e9;
                spent[check][current] += now - since;
                since = now;
                current = progress.table;
            });
            for (const DatabaseImport::TableResult &result : import.fncImport(check)) {
                if (result.failure.isError() || result.refused)
                    return fail(result.table + QStringLiteral(": ") + result.failure.text() + result.refusal.text());
            }
            spent[check][current] += clock.nsecsElapsed() / 1e9 - since;
            return true;
        };
    };
    const auto reference = [&](const DbConnection &target) {
        return onFile ? bulkCopySqlite(target, sourcePath, source) : bulkCopyServer(target, serverSource->connection());
    };
    const qint64 ranFrom = benchreport::loadMark();
    for (int round = 0; round < samples; ++round) {
        QList<std::function<bool()>> runs{[&] { return timed(reference, bulk); },
                                          [&] { return timed(importWith(false), plain); },
                                          [&] { return timed(importWith(true), probed); }};
        if (!onFile) {
            runs.insert(1, [&] {
                return timed([&](const DbConnection &target) { return sendSource(target, source, folder.path()); },
                             sent);
            });
        }
        // Neither side always meets the caches as the other left them.
        if (round % 2 == 1)
            std::reverse(runs.begin(), runs.end());
        for (const std::function<bool()> &run : std::as_const(runs)) {
            if (!run())
                return 1;
        }
        if (!readSource())
            return 1;
    }
    const qint64 ranUntil = benchreport::loadMark();

    print(onFile ? "bulk copy (INSERT ... SELECT, attached)" : "bulk copy (INSERT ... SELECT, same server)", bulk);
    if (!onFile)
        print("source rows sent as they stand (loaded)", sent);
    print("import, every row copied", plain);
    print("import, rows already there probed", probed);
    print("reading the source alone, as the import", read);
    std::printf("  source rows %lld; %d rounds; progress told %d times a round\n", offered, samples,
                ticks / qMax(1, 2 * samples));
    for (const bool check : {false, true}) {
        QStringList parts;
        for (auto it = spent[check].cbegin(); it != spent[check].cend(); ++it) {
            if (it.value() / samples >= 0.05)
                parts << QStringLiteral("%1 %2").arg(it.key()).arg(it.value() / samples, 0, 'f', 2);
        }
        std::printf("  seconds a round, %s: %s\n", check ? "probed" : "every row copied",
                    qPrintable(parts.join(QStringLiteral(", "))));
    }
    if (!onFile) {
        // The import reads a file the server cannot reach, so every row
        // crosses the connection: its floor is the rows sent as they stand.
        std::printf("  the floor of a copy from the file onto the server, the rows sent as they stand "
                    "(LOAD DATA LOCAL INFILE):\n");
        printFloorShare("rows sent / bulk copy:", sent, bulk);
        printFloorShare("import, every row copied / rows sent:", plain, sent);
        printFloorShare("import, probed / rows sent:", probed, sent);
    }
    reportShare("import, every row copied", plain, bulk, sent, ranFrom, ranUntil);
    reportShare("import, rows already there probed", probed, bulk, sent, ranFrom, ranUntil);
    return 0;
}
