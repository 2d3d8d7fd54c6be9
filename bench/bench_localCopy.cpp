// The copy of marked dossiers to the local database: 100 dossiers of 30
// documents each (ARCHIVON_BENCH_LOCAL_DOSSIERS, ARCHIVON_BENCH_LOCAL_DOCUMENTS)
// in a shared database on the engine under test, all of them marked, copied
// into a local file database as the copy window does it (the dossier
// windows' export of the document files left out: a window that opens and
// exports nothing stands in, so that the figure is the database's). Beside
// it, in the same run, the engine's own bulk copy of the same rows into a
// fresh local file: INSERT ... SELECT over the attached shared file, or
// the shared server's rows read through its client library and inserted
// through the file database's, one prepared statement a table, in one
// unit. Printed: rows per second of each, side by side, the median of
// kSamples samples taken in turn with their least and worst; only the rows
// a copy adds count. No goal is set for it: the table shows it for
// comparison.

#include "BenchFill.h"
#include "BenchReport.h"
#include "EngineReader.h"
#include "DatabaseImport.h"
#include "DossierWindow.h"
#include "LocalCopyRun.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>

namespace {

// Fills a shared database once, then in each round copies it twice into separate new local files,
// once by the plain bulk copy and once by the copy run. Each copy yields a row count and a time in
// a Measured; a sorted copy of those gives the printed medians and extremes, while the unsorted
// lists keep each round's two figures side by side for the reported ratio. Set-up and row counting
// stay outside the clock. A failure travels back as false with its reason, and main then ends with
// 1, so no figures come from a broken round.
bool fail(const QString &why)
{
    return benchfill::fail("bench_localCopy", why);
}

// A dossier window that opens and exports nothing.
class IdleWindow final : public DossierWindow {
public:
    void setEvents(DossierWindowEvents *) override { }
    void setContext(const AppContext &) override { }
    // The one setter that keeps its value, because DossierId and Description both answer from it.
    void setDossierId(qint32 id) override { m_id = id; }
    qint32 DossierId() override { return m_id; }
    void setDossierType(const QString &) override { }
    void setAllowCopyToLocal(bool) override { }
    void setWorkLocal(bool) override { }
    void setDossierStatus(const QString &) override { }
    void setExternalDossierId(qint32) override { }
    void setExServerActive(bool) override { }
    qint32 OpenDossier(const QString &) override { return 0; }
    QString Description() override { return QString::number(m_id); }
    qint32 fncAddFiles(const QStringList &, const QString &, bool, QStringList *) override { return 0; }
    bool fncShowsDocumentTab() override { return false; }
    qint32 CopyTolocal(const QString &) override { return 0; }
    qint32 fncRestoreWhenMinimized() override { return 0; }
    void Show() override { }
    void SetFocus() override { }
    bool Unload() override { return true; }
    // The window deletes itself here, so it has to be made with new, as the factory handed to the
    // copy run does, and must not be touched afterwards.
    void Release() override { delete this; }

private:
    qint32 m_id = 0;
};

// The tables are tied together by number ranges, one per kind of row. Dossier k = 3 gets reference
// 10003 and tab 20003; the key "KLANT;TabId;20003" leads to relation 30003, that to tree 40003,
// and the tree to its top item 60003. Changing one offset means changing it in every table that
// refers to it. With 100 dossiers of 30 documents the fill adds 1 + 5 * 100 + 3100 + 3000 = 6601
// rows.
bool fillShared(const DbConnection &shared, int dossiers, int perDossier)
{
    QString why;
    const int documents = dossiers * perDossier;
    // Every call shares the one reason text; the calls are joined with &&, so the first table that
    // fails ends the filling and its reason is the one reported.
    const auto fill = [&](const char *table, const char *columns, int count,
                          const std::function<QString(int, QVariantList &)> &row) {
        return benchfill::fillTable(shared, QLatin1String(table), QLatin1String(columns), count, row, &why);
    };
    const bool filled =
        fill("tblDossierTypes", "DossierType, DossierDescription, TypeId", 1,
             [](int, QVariantList &v) {
                 // The type number 5000 is what the dossier rows below store in their DossierType
                 // column.
                 v << QStringLiteral("KLANT") << QStringLiteral("Klanten") << 5000;
                 return QStringLiteral("(?,?,?)");
             })
        && fill("tblDossierReference", "DossierId, DossierType, Value1, Description, RefId", dossiers,
                [](int k, QVariantList &v) {
                    v << k + 1 << 5000 << QString::number(k + 1) << QStringLiteral("Klant %1").arg(k) << 10000 + k;
                    return QStringLiteral("(?,?,?,?,?)");
                })
        && fill("tblDossierRefTabs", "DossierReferenceId, TabDescription, TabType, intOrder, RefTabId", dossiers,
                [](int k, QVariantList &v) {
                    v << 10000 + k << QStringLiteral("Brieven") << QStringLiteral("Brieven") << 1 << 20000 + k;
                    return QStringLiteral("(?,?,?,?,?)");
                })
        && fill("tblDossierDbRelation", "dbKey, DbRelId", dossiers,
                [](int k, QVariantList &v) {
                    v << QStringLiteral("KLANT;TabId;%1").arg(20000 + k) << 30000 + k;
                    return QStringLiteral("(?,?)");
                })
        && fill("tblDossierRelations", "DossierId, Type, TreeId, RelId", dossiers,
                [](int k, QVariantList &v) {
                    v << 30000 + k << QStringLiteral("Tree") << 40000 + k << 50000 + k;
                    return QStringLiteral("(?,?,?,?)");
                })
        && fill("tblTree", "Description, TopItemId, TreeId", dossiers,
                [](int k, QVariantList &v) {
                    v << QStringLiteral("Documenten van %1").arg(k) << 60000 + k << 40000 + k;
                    return QStringLiteral("(?,?,?)");
                })
        && fill("tblTreeItem", "Type, ItemId, ParentId, Description, TreeItemId", dossiers + documents,
                [dossiers, perDossier](int k, QVariantList &v) {
                    // The first rows, one for each dossier, are the top items of the trees; the
                    // documents follow. Top items are numbered from 60000 + k and documents from
                    // 100000 + k with a higher k, so the two never share a TreeItemId.
                    if (k < dossiers) {
                        v << QStringLiteral("Tree") << 0 << 0 << QStringLiteral("Documenten") << 60000 + k;
                    } else {
                        const int d = k - dossiers;
                        // Whole-number division hands each dossier its run of documents: with 100
                        // dossiers of 30, k = 165 is document d = 65, which hangs under top item
                        // 60000 + 65 / 30 = 60002 and points at DocId 700065 in tblDocument.
                        v << QStringLiteral("Document") << 700000 + d << 60000 + d / perDossier
                          << QStringLiteral("Brief %1").arg(d) << 100000 + k;
                    }
                    return QStringLiteral("(?,?,?,?,?)");
                })
        && fill("tblDocument", "InsertedBy, InsertDate, Description, Type, DocId", documents, [](int k, QVariantList &v) {
               // The remainder keeps the last two digits between 01 and 28, so the number always
               // reads as a day of one month.
               v << QStringLiteral("jan") << 20100101 + k % 28 << QStringLiteral("Brief %1").arg(k)
                 << QStringLiteral("pdf") << 700000 + k;
               return QStringLiteral("(?,?,?,?,?)");
           });
    return filled || fail(why);
}

// Counts over the same table list that the bulk copy walks, so both ways of copying are measured
// by the same rows.
qint64 rowsIn(const DbConnection &connection)
{
    qint64 rows = 0;
    for (const DatabaseImport::Table &table : DatabaseImport::tables())
        rows += scalar(connection, QStringLiteral("select count(*) from ") + table.name).toLongLong();
    return rows;
}

// Leaves out the first column of the table, so that the insert does not name it and the local file
// gives it a value of its own. The same list serves the insert and the select, which keeps values
// and columns matched even if the two databases order their columns differently.
QStringList copiedColumns(const DbConnection &source, const QString &table)
{
    QStringList columns;
    const QVector<DbConnection::ColumnInfo> all = source.columnsOf(table);
    for (int i = 1; i < all.size(); ++i)
        columns << all.at(i).name;
    return columns;
}

// The engine's own copy of the sixteen tables into an empty local file,
// in one unit, the fastest plain way it has.
bool bulkCopy(const DbConnection &local, const DbConnection &shared)
{
    DbTransaction unit(local);
    if (shared.engine() == DbEngine::Sqlite) {
        // SQLite takes the file name as a bound value here, so a path with quotes or spaces needs
        // no escaping.
        if (const DbError error = dbExecute(local, QStringLiteral("ATTACH DATABASE ? AS src"), {shared.databaseName()});
            error.isError())
            return fail(error.text());
    }
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const QStringList columns = copiedColumns(shared, table.name);
        if (shared.engine() == DbEngine::Sqlite) {
            // Both files hold tables of the same names, so the prefixes main and src are needed to
            // tell target from source. The column list is put in twice, once for each side.
            if (const DbError error = dbExecute(local, QStringLiteral("insert into main.%1 (%2) select %2 from src.%1")
                                                           .arg(table.name, columns.join(QLatin1Char(','))));
                error.isError())
                return fail(error.text());
            continue;
        }
        QString why;
        // Only a negative result is a failure; a table without rows gives 0 and the copy goes on.
        if (enginereader::copyTable(shared, table.name, columns, local, &why) < 0)
            return fail(table.name + QStringLiteral(": ") + why);
    }
    if (!unit.commit())
        return fail(QStringLiteral("The bulk copy was not committed."));
    // This comes after the commit because SQLite refuses to detach a file that the open
    // transaction is still reading.
    if (shared.engine() == DbEngine::Sqlite)
        (void)dbExecute(local, QStringLiteral("DETACH DATABASE src")); // the copy is made either way
    return true;
}

// One copy's outcome: the rows it added and the time it took. The rate is 0 when no time was
// recorded, which avoids a division by zero; 6000 rows in 1.5 s give 4000.
struct Measured {
    qint64 rows = 0;
    double seconds = 0;
    double rate() const { return seconds > 0 ? rows / seconds : 0; }
};

void print(const char *what, const Measured &measured)
{
    // The label is padded to 44 characters; a longer one is printed whole and pushes its figures
    // to the right.
    std::printf("  %-44s %8lld rows in %7.2f s: %10.0f rows/s\n", what, measured.rows, measured.seconds,
                measured.rate());
}

} // namespace

// An odd number, so that index kSamples / 2 = 4 is the true middle of the sorted samples. The bulk
// copy goes first in five rounds and the program's copy in four.
constexpr int kSamples = 9;

int main()
{
    const int dossiers = benchfill::setting("ARCHIVON_BENCH_LOCAL_DOSSIERS", 100);
    const int perDossier = benchfill::setting("ARCHIVON_BENCH_LOCAL_DOCUMENTS", 30);
    std::unique_ptr<TestDatabase> shared = benchfill::schemaDatabase("bench_localCopy");
    if (!shared || !fillShared(shared->connection(), dossiers, perDossier))
        return 1;
    std::printf("bench_localCopy from %s: %d marked dossiers of %d documents\n",
                qPrintable(TestDatabase::engineName()), dossiers, perDossier);
    // Shows the heading before the long silence of the samples, also when the output is buffered.
    std::fflush(stdout);

    // Holds all the local files and removes them with itself when main ends.
    QTemporaryDir folder;
    int made = 0;
    // A fresh local file database with its own document path.
    const auto freshLocal = [&](QString *path) -> DbConnection {
        *path = folder.filePath(QStringLiteral("local%1.db").arg(++made));
        QString why;
        DbConnection local = DbConnection::openSqlite(*path, &why, {.createIfMissing = true});
        // The steps depend on each other: the settings row can only go in once the file is open
        // and has its tables. Callers recognise a failure by the null connection handed back.
        if (local.isNull() || !bringToCurrentSchema(local, &why)
            || dbExecute(local, QStringLiteral("insert into tblSettings (Section, SKey, Value) values (?, ?, ?)"),
                         {QStringLiteral("Storage"), QStringLiteral("DocumentPath"), folder.filePath(QStringLiteral("docs"))})
                   .isError()) {
            fail(why);
            return {};
        }
        return local;
    };

    // Each sample copies into a fresh local file; the engine's copy and the
    // program's take turns at going first, so that neither always finds
    // the shared database's pages in the cache.
    const auto bulkSample = [&](Measured &measured) {
        QString path;
        const DbConnection local = freshLocal(&path);
        if (local.isNull())
            return false;
        // Taken before the clock starts, since a new file already holds rows from its set-up that
        // must not count as copied.
        const qint64 before = rowsIn(local);
        QElapsedTimer clock;
        clock.start();
        if (!bulkCopy(local, shared->connection()))
            return false;
        measured.seconds = clock.nsecsElapsed() / 1e9;
        measured.rows = rowsIn(local) - before;
        return true;
    };
    const auto copySample = [&](Measured &measured) {
        QString path;
        qint64 before = 0;
        {
            // The inner block lets go of this connection before the run opens the same file
            // through its own opener.
            const DbConnection local = freshLocal(&path);
            if (local.isNull())
                return false;
            // Only the rows the copy adds count, not those a new local
            // database starts with.
            before = rowsIn(local);
        }
        QList<clsDossierToCopy> marked;
        // Both numbers are the RefId that fillShared gave dossier k, and KLANT is the type it
        // made, so every dossier in the shared database is marked.
        for (int k = 0; k < dossiers; ++k)
            marked << clsDossierToCopy{10000 + k, 10000 + k, QStringLiteral("KLANT"), QString()};
        LocalCopyRun run([]() -> DossierWindow * { return new IdleWindow; });
        run.setContext({.connection = shared->connection()});
        run.setDossiersToCopy(marked);
        run.setDbName(QStringLiteral("ArchivonLocalDb"));
        // The opener ignores the name it is given and opens this sample's file. The path is
        // captured by value, and the file is not created if missing, since freshLocal has already
        // made it.
        run.setLocalOpener([path](const QString &, DbConnection &local) {
            QString why;
            local = DbConnection::openSqlite(path, &why);
            return local.isNull() ? DbError{ado::adErrEngine, why, {}} : DbError();
        });
        QElapsedTimer clock;
        clock.start();
        if (run.fncCopyDossiers() != 0)
            return fail(run.failures().join(QLatin1Char('\n')));
        // The copy is done in steps, normally driven by a timer; calling the step in a plain loop
        // until it returns false leaves no waiting between steps in the measured time.
        while (run.tmrProcess_Timer()) {
        }
        measured.seconds = clock.nsecsElapsed() / 1e9;
        // The loop also stops when the run ends badly, so only the end state tells whether the
        // figures may be used.
        if (run.end() != LocalCopyRun::End::Done)
            return fail(run.failures().join(QLatin1Char('\n')));
        measured.rows = rowsIn(DbConnection::openSqlite(path)) - before;
        return true;
    };
    QList<Measured> bulks;
    QList<Measured> copies;
    const qint64 ranFrom = benchreport::loadMark();
    for (int sample = 0; sample < kSamples; ++sample) {
        Measured bulk;
        Measured copied;
        // The && skips the second copy when the first one fails, whichever of the two goes first.
        const bool done = sample % 2 == 0 ? bulkSample(bulk) && copySample(copied)
                                          : copySample(copied) && bulkSample(bulk);
        if (!done)
            return 1;
        bulks << bulk;
        copies << copied;
    }
    const qint64 ranUntil = benchreport::loadMark();
    // Takes its list by value, so the originals stay in the order of the rounds, which the paired
    // ratios further down rely on.
    const auto bySeconds = [](QList<Measured> all) {
        std::sort(all.begin(), all.end(), [](const Measured &a, const Measured &b) { return a.seconds < b.seconds; });
        return all;
    };
    const QList<Measured> bulkSorted = bySeconds(bulks);
    const QList<Measured> copySorted = bySeconds(copies);
    const bool onFile = TestDatabase::engineUnderTest() == DbEngine::Sqlite;
    std::printf("  %d samples, the two taking turns at going first; median (least, worst):\n", kSamples);
    print(onFile ? "engine's bulk copy (INSERT ... SELECT, attached)" : "engine's bulk copy (multi-row INSERT)",
          bulkSorted.at(kSamples / 2));
    std::printf("  %-44s least %.2f s, worst %.2f s\n", "", bulkSorted.first().seconds, bulkSorted.last().seconds);
    print(onFile ? "local copy (whole file by the engine)" : "local copy (table copier, merge/replace)",
          copySorted.at(kSamples / 2));
    std::printf("  %-44s least %.2f s, worst %.2f s\n", "", copySorted.first().seconds, copySorted.last().seconds);
    // This divides one median rate by the other, whereas the report below takes the median of the
    // ratios per round, so the two figures can differ slightly.
    const double median = bulkSorted.at(kSamples / 2).rate() > 0
        ? copySorted.at(kSamples / 2).rate() / bulkSorted.at(kSamples / 2).rate()
        : 0.0;
    // Sorted by seconds, the last copy is the slowest and the first bulk copy the fastest: 4000
    // against 10000 rows/s prints 0.40.
    const double worst = bulkSorted.first().rate() > 0 ? copySorted.last().rate() / bulkSorted.first().rate() : 0.0;
    std::printf("  local copy / bulk copy: median %.2f, worst %.2f (the slowest copy against the fastest bulk copy)\n",
                median, worst);
    QList<double> bulkRates;
    QList<double> copyRates;
    // Both lists are filled in the order of the rounds, so that each ratio compares two copies
    // made one right after the other.
    for (int sample = 0; sample < kSamples; ++sample) {
        bulkRates << bulks.at(sample).rate();
        copyRates << copies.at(sample).rate();
    }
    // The figures are rates, where more is better, hence the direction AtLeast.
    benchreport::report({.engine = TestDatabase::engineName(),
                         .benchmark = QStringLiteral("localCopy"),
                         .what = QStringLiteral("local copy / the engine's bulk copy, rates"),
                         .unit = QStringLiteral("rows/s"),
                         .figure = benchreport::median(copyRates),
                         .reference = benchreport::median(bulkRates),
                         .ratio = benchreport::median(benchreport::ratios(copyRates, bulkRates)),
                         .direction = benchreport::Goal::AtLeast,
                         .ranFrom = ranFrom,
                         .ranUntil = ranUntil});
    return 0;
}
