#include "ChildProgram.h"
#include "CopyOffice.h"
#include "LocalCopyRun.h"
#include "PrivateRuntimeFolder.h"
#include "ProgramOptions.h"
#include "ScriptedPrompts.h"
#include "modDataBase_maintenance.h"
#include "Recordset.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "clsUserAuth.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The copy of marked dossiers to the local database: the shared database
// is the engine under test, the local one always a file. A shared file is
// copied whole by the engine; a shared server row by row, each table merged
// or replaced.
class tst_LocalCopyRun : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void copy();
    void keepsOfflineWorkAside();
    void failedReadKeepsLocalRows();
    void cancelBetweenDossiers();
    void refusedWithoutLocalDatabase_data();
    void refusedWithoutLocalDatabase();
    void killedPartWay_data();
    void killedPartWay();
    void localDatabaseMadeOnTheOptionsPage();
    void sweepTakesOnlyItsOwn_data();
    void sweepTakesOnlyItsOwn();

private:
    std::unique_ptr<LocalCopyRun> makeRun(const QList<clsDossierToCopy> &dossiers);
    // Runs every tick; the number of ticks.
    int runToEnd(LocalCopyRun &run);
    DbConnection local();

    std::unique_ptr<TestDatabase> m_shared;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_localPath;
    QString m_docPath;
    QStringList m_log;
    clsUserAuth m_rights;
};

void tst_LocalCopyRun::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(copyoffice::fillShared(db->connection(), &why), qPrintable(why));
    m_shared = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_localPath = m_dir->filePath(QStringLiteral("ArchivonLocalDb.db"));
    m_docPath = m_dir->filePath(QStringLiteral("local docs"));
    {
        const DbConnection made = DbConnection::openSqlite(m_localPath, &why, {.createIfMissing = true});
        QVERIFY2(!made.isNull(), qPrintable(why));
        QVERIFY2(copyoffice::fillLocal(made, m_docPath, &why), qPrintable(why));
    }
    m_log.clear();
}

void tst_LocalCopyRun::cleanup()
{
    m_shared.reset();
    m_dir.reset();
}

DbConnection tst_LocalCopyRun::local()
{
    return DbConnection::openSqlite(m_localPath);
}

std::unique_ptr<LocalCopyRun> tst_LocalCopyRun::makeRun(const QList<clsDossierToCopy> &dossiers)
{
    auto run = std::make_unique<LocalCopyRun>([this]() -> DossierWindow * { return new copyoffice::ExportWindow(&m_log); });
    run->setContext({.connection = m_shared->connection(), .userAuth = &m_rights});
    run->setDossiersToCopy(dossiers);
    run->setDbName(QStringLiteral("ArchivonLocalDb"));
    run->setLocalOpener(copyoffice::localFile(m_localPath));
    return run;
}

int tst_LocalCopyRun::runToEnd(LocalCopyRun &run)
{
    int ticks = 1;
    while (run.tmrProcess_Timer())
        ++ticks;
    return ticks;
}

void tst_LocalCopyRun::copy()
{
    const QList<clsDossierToCopy> dossiers{{750, 750, QStringLiteral("KLANT"), QString()},
                                           {751, 751, QStringLiteral("KLANT"), QStringLiteral("13 De Vries")}};
    const auto run = makeRun(dossiers);
    QStringList labels;
    run->setChanged([&] { labels << run->lblText(); });
    QCOMPARE(run->fncCopyDossiers(), 0);
    QCOMPARE(run->DocPath(), m_docPath);
    QCOMPARE(run->prgMaximum(), 2);
    // One dossier per tick; the database with the last.
    QCOMPARE(runToEnd(*run), 2);
    QVERIFY2(run->end() == LocalCopyRun::End::Done, qPrintable(run->failures().join(QLatin1Char('\n'))));
    QVERIFY(run->fncSummary().isEmpty());
    // The hidden control had the connection and the rights before its
    // first dossier opened.
    QCOMPARE(m_log, (QStringList{"open KLANT 750 connection=1 rights=1", "open KLANT 751 connection=1 rights=1"}));
    QVERIFY(QFile::exists(m_docPath + QStringLiteral("/750.txt")));
    QVERIFY(QFile::exists(m_docPath + QStringLiteral("/751.txt")));
    // The line shows what the opened dossier calls itself.
    QVERIFY(labels.contains(QStringLiteral("Bezig met verwerken van dossier \"Dossier 750\"")));
    QVERIFY(labels.contains(QStringLiteral("Bezig met kopieren van de database")));

    const DbConnection copied = local();
    const QMap<QString, QStringList> shared = importoffice::snapshot(m_shared->connection());
    const QMap<QString, QStringList> now = importoffice::snapshot(copied);
    // The local document path stays the local one, whatever was copied.
    QCOMPARE(scalar(copied, QStringLiteral("select Value from tblSettings where Section = 'Storage' and SKey = 'DocumentPath'")).toString(),
             m_docPath);
    if (m_shared->engine() == DbEngine::Sqlite) {
        // A shared file is copied whole: the local rows of every table go.
        QCOMPARE(now.value(QStringLiteral("tblDossierTypes")), shared.value(QStringLiteral("tblDossierTypes")));
        QCOMPARE(scalar(copied, QStringLiteral("select count(*) from tblSettings where Section = 'Lokaal'")).toInt(), 0);
        // The shared file stays open: the engine copies a file in use.
        QVERIFY(m_shared->connection().isOpen());
    } else {
        for (const LocalCopyRun::Table &table : LocalCopyRun::tables()) {
            if (table.mode == DatabaseImport::Mode::Replace)
                QCOMPARE(now.value(table.table.name), shared.value(table.table.name));
        }
        // Merged: a local row whose key the shared one has stays as it is.
        QCOMPARE(scalar(copied, QStringLiteral("select DossierDescription from tblDossierTypes where TypeId = 700")).toString(),
                 QStringLiteral("Klanten (lokaal)"));
        QCOMPARE(scalar(copied, QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);
        QCOMPARE(scalar(copied, QStringLiteral("select Value from tblSettings where Section = 'Lokaal'")).toString(),
                 QStringLiteral("ja"));
        QCOMPARE(scalar(copied, QStringLiteral("select Value from tblSettings where Section = 'Cabinet KLANT'")).toString(),
                 QStringLiteral("Red"));
        QCOMPARE(now.value(QStringLiteral("tblScreens")), shared.value(QStringLiteral("tblScreens")));
    }
}

// A local database that holds a dossier made away from the office, not
// yet brought home: the copy keeps it whole under a dated name beside the
// local file before replacing it, and says where.
void tst_LocalCopyRun::keepsOfflineWorkAside()
{
    const QString guid = importoffice::guid();
    {
        QString why;
        QVERIFY2(importoffice::insert(local(),
                                      {"tblDossierReference",
                                       {QStringLiteral("DossierId"), QStringLiteral("DossierType"),
                                        QStringLiteral("Description"), QStringLiteral("RefId"), QStringLiteral("RefGuid")},
                                       {14, 700, "14 Bakker", 760, guid}},
                                      &why),
                 qPrintable(why));
    }
    const auto run = makeRun({{750, 750, QStringLiteral("KLANT"), QString()}});
    QCOMPARE(run->fncCopyDossiers(), 0);
    runToEnd(*run);
    QVERIFY2(run->end() == LocalCopyRun::End::Done, qPrintable(run->failures().join(QLatin1Char('\n'))));

    const QString aside = run->keptAside();
    QVERIFY(!aside.isEmpty());
    QCOMPARE(QFileInfo(aside).absolutePath(), QFileInfo(m_localPath).absolutePath());
    QVERIFY2(QFileInfo(aside).fileName().startsWith(QLatin1String("ArchivonLocalDb-")), qPrintable(aside));
    QVERIFY2(run->fncSummary().contains(aside), qPrintable(run->fncSummary()));
    QVERIFY2(run->fncSummary().contains(QLatin1String("14 Bakker")), qPrintable(run->fncSummary()));
    const DbConnection kept = DbConnection::openSqlite(aside);
    QCOMPARE(scalar(kept, QStringLiteral("select Description from tblDossierReference where RefGuid = ?"), {guid}).toString(),
             QStringLiteral("14 Bakker"));
    // The local database is the new copy all the same.
    QCOMPARE(scalar(local(), QStringLiteral("select count(*) from tblDossierReference where RefId = 750")).toInt(), 1);
}

void tst_LocalCopyRun::failedReadKeepsLocalRows()
{
    if (m_shared->engine() == DbEngine::Sqlite)
        QSKIP("A shared file is copied whole, not table by table.");
    const DbConnection before = local();
    const QStringList localTrees = importoffice::rowsOf(before, QStringLiteral("tblTree"));
    QVERIFY(!localTrees.isEmpty());
    // A shared table that cannot be read.
    QVERIFY(!dbExecute(m_shared->connection(), QStringLiteral("drop table tblTree")).isError());

    const auto run = makeRun({{750, 750, QStringLiteral("KLANT"), QString()}});
    QCOMPARE(run->fncCopyDossiers(), 0);
    runToEnd(*run);
    QVERIFY(run->end() == LocalCopyRun::End::Failed);
    // Told once, for its table; the others are copied.
    QCOMPARE(run->failures().size(), 1);
    QVERIFY2(run->failures().first().contains(QLatin1String("tblTree")), qPrintable(run->failures().first()));
    QVERIFY(run->fncSummary().contains(QLatin1String("tblTree")));
    const DbConnection after = local();
    QCOMPARE(importoffice::rowsOf(after, QStringLiteral("tblTree")), localTrees);
    QCOMPARE(importoffice::rowsOf(after, QStringLiteral("tblDocument")),
             importoffice::rowsOf(m_shared->connection(), QStringLiteral("tblDocument")));
}

void tst_LocalCopyRun::cancelBetweenDossiers()
{
    const QMap<QString, QStringList> before = importoffice::snapshot(local());
    const auto run = makeRun({{750, 750, QStringLiteral("KLANT"), QString()},
                              {751, 751, QStringLiteral("KLANT"), QString()},
                              {752, 752, QStringLiteral("KLANT"), QString()}});
    QCOMPARE(run->fncCopyDossiers(), 0);
    QVERIFY(run->tmrProcess_Timer());
    run->fncCancel();
    QVERIFY(!run->tmrProcess_Timer());
    QVERIFY(run->end() == LocalCopyRun::End::Cancelled);
    QCOMPARE(m_log.size(), 1);
    QVERIFY(QFile::exists(m_docPath + QStringLiteral("/750.txt")));
    QVERIFY(!QFile::exists(m_docPath + QStringLiteral("/751.txt")));
    // The database step did not run.
    IMPORTOFFICE_COMPARE(importoffice::snapshot(local()), before);
    QVERIFY(run->fncSummary().isEmpty());
}

void tst_LocalCopyRun::refusedWithoutLocalDatabase_data()
{
    // What is wrong with the local database, and the failure told.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("no such data source") << QStringLiteral("source")
                                         << QStringLiteral("niet worden geopend: No database is named for NoSuchSource");
    QTest::newRow("opener gives no connection and no reason")
        << QStringLiteral("silent") << QStringLiteral("niet worden geopend: The database ArchivonLocalDb did not open");
    QTest::newRow("settings unreadable, not a missing path")
        << QStringLiteral("DROP TABLE tblSettings") << QStringLiteral("documentpad van de lokale database kan niet");
    QTest::newRow("no document path") << QStringLiteral("DELETE FROM tblSettings WHERE SKey = 'DocumentPath'")
                                      << QStringLiteral("geen documentpad. Kies de lokale database opnieuw op de "
                                                        "pagina Overigen");
}

void tst_LocalCopyRun::refusedWithoutLocalDatabase()
{
    QFETCH(QString, fault);
    QFETCH(QString, told);
    const auto run = makeRun({{750, 750, QStringLiteral("KLANT"), QString()}});
    if (fault == QLatin1String("source")) {
        run->setDbName(QStringLiteral("NoSuchSource"));
    } else if (fault == QLatin1String("silent")) {
        run->setLocalOpener([](const QString &, DbConnection &) { return DbError(); });
    } else {
        const DbConnection broken = local();
        QVERIFY(!dbExecute(broken, fault).isError());
    }
    QCOMPARE(run->fncCopyDossiers(), -1);
    QVERIFY(run->end() == LocalCopyRun::End::Refused);
    QVERIFY(!run->tmrProcess_Timer());
    QVERIFY(m_log.isEmpty());
    QCOMPARE(run->failures().size(), 1);
    QVERIFY2(run->failures().constFirst().contains(told), qPrintable(run->failures().constFirst()));
    QVERIFY(!run->fncSummary().isEmpty());
}

void tst_LocalCopyRun::killedPartWay_data()
{
    // Where in the run, by the share of its statements done.
    QTest::addColumn<int>("percent");
    QTest::newRow("early") << 10;
    QTest::newRow("half-way") << 50;
    QTest::newRow("late") << 90;
    // The copy of the shared file runs through the engine: stopped there,
    // after the work copy was made.
    QTest::newRow("inside the copy of the file") << -1;
}

void tst_LocalCopyRun::killedPartWay()
{
    QFETCH(int, percent);
    const QMap<QString, QStringList> before = importoffice::snapshot(local());
    const QString config = m_dir->filePath(QStringLiteral("config"));
    const QStringList args{m_shared->connection().databaseName(), m_localPath, config};

    // A whole run first, on a copy, to count its statements.
    const QString spare = m_dir->filePath(QStringLiteral("spare.db"));
    QVERIFY(QFile::copy(m_localPath, spare));
    const ChildRun whole = runChild(QStringLiteral(LOCAL_COPY_CHILD),
                                    {args.at(0), spare, m_dir->filePath(QStringLiteral("spare config"))});
    QVERIFY(whole.finished && !whole.killed);
    QCOMPARE(whole.result, QStringLiteral("done"));
    QVERIFY(whole.statements > 0);
    const QMap<QString, QStringList> after = importoffice::snapshot(DbConnection::openSqlite(spare));

    const bool inFile = percent < 0;
    if (inFile && m_shared->engine() != DbEngine::Sqlite)
        QSKIP("A server database is copied table by table.");
    const qint64 killBefore = qMax<qint64>(1, whole.statements * percent / 100);
    const ChildRun killed = runChild(
        QStringLiteral(LOCAL_COPY_CHILD),
        args
            + (inFile ? QStringList{QStringLiteral("--kill-at"),
                                    QStringLiteral("-- copy: the local document path into the work file")}
                      : QStringList{QStringLiteral("--kill-before"), QString::number(killBefore)}));
    QVERIFY(killed.killed);
    const auto leftovers = [this] {
        const QFileInfo file(m_localPath);
        return QDir(file.absolutePath())
            .entryList({QLatin1Char('.') + file.fileName() + QStringLiteral("-copy-*")}, QDir::Dirs | QDir::Hidden);
    };
    if (inFile)
        QCOMPARE(leftovers().size(), 1);

    // The local database is as it was, or as a whole copy leaves it.
    const QMap<QString, QStringList> now = importoffice::snapshot(local());
    QVERIFY2(now == before || now == after, "the local database holds part of a copy");
    // The marked dossiers wait for the next start.
    IniUserSettingsStore store(config);
    bool found = false;
    QCOMPARE(store.value(QStringLiteral("ArchivonDesk"), QStringLiteral("DTCList"), QStringLiteral("Counter"), &found),
             QStringLiteral("2"));
    QCOMPARE(store.value(QStringLiteral("ArchivonDesk"), QStringLiteral("DTCList"), QStringLiteral("DTC2"), &found),
             QStringLiteral("751\t751\tKLANT\t"));

    // The next copy finishes, and clears what the stopped one left.
    const ChildRun again = runChild(QStringLiteral(LOCAL_COPY_CHILD), args);
    QVERIFY(again.finished && !again.killed);
    QCOMPARE(again.result, QStringLiteral("done"));
    QCOMPARE(importoffice::snapshot(local()), after);
    QCOMPARE(leftovers(), QStringList());
}

// A local database made on the options page, with Enter at the question
// for its document folder, is copied to at once: no hand edit. Beside the
// shared database's own folder, it gets a folder of its own.
void tst_LocalCopyRun::localDatabaseMadeOnTheOptionsPage()
{
    const QString sharedDocuments = m_dir->filePath(QStringLiteral("Documenten"));
    QVERIFY(QDir().mkpath(sharedDocuments));
    clsSettings settings;
    settings.setDbConnection(m_shared->connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), sharedDocuments));
    const QString path = m_dir->filePath(QStringLiteral("Lokaal.db"));
    {
        ScriptedPrompts prompts;
        ProgramOptions page(prompts);
        page.setContext({.connection = m_shared->connection()});
        page.setIniPath(m_dir->filePath(QStringLiteral("archivondesk.ini")));
        QVERIFY(page.fncSetLocalDatabase(path));
        QCOMPARE(prompts.asked().size(), 1);
    }
    const QString documents = m_dir->filePath(QStringLiteral("Documenten Lokaal"));

    auto run = std::make_unique<LocalCopyRun>([this]() -> DossierWindow * { return new copyoffice::ExportWindow(&m_log); });
    run->setContext({.connection = m_shared->connection(), .userAuth = &m_rights});
    run->setDossiersToCopy({{750, 750, QStringLiteral("KLANT"), QString()}});
    run->setDbName(QStringLiteral("ArchivonLocalDb"));
    run->setLocalOpener(copyoffice::localFile(path));
    QCOMPARE(run->fncCopyDossiers(), 0);
    QCOMPARE(run->DocPath(), documents);
    runToEnd(*run);
    QVERIFY2(run->end() == LocalCopyRun::End::Done, qPrintable(run->failures().join(QLatin1Char('\n'))));
    QVERIFY(QFile::exists(documents + QStringLiteral("/750.txt")));
    QVERIFY(!QFile::exists(sharedDocuments + QStringLiteral("/750.txt")));
    const DbConnection copied = DbConnection::openSqlite(path);
    QCOMPARE(scalar(copied, QStringLiteral("select Value from tblSettings where Section = 'Storage' and SKey = 'DocumentPath'"))
                 .toString(),
             documents);
    QCOMPARE(importoffice::rowsOf(copied, QStringLiteral("tblDocument")),
             importoffice::rowsOf(m_shared->connection(), QStringLiteral("tblDocument")));
}

void tst_LocalCopyRun::sweepTakesOnlyItsOwn_data()
{
    // A folder beside the local database, what it is, and whether the
    // sweep before a copy takes it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");
    const QString own = QStringLiteral(".ArchivonLocalDb.db-copy-Ab12Cd");
    QTest::newRow("what a stopped copy left") << own << "marked" << true;
    QTest::newRow("a folder of like name without the mark") << ".ArchivonLocalDb.db-copy-photos" << "plain" << false;
    QTest::newRow("the name in another case") << ".ARCHIVONLOCALDB.DB-COPY-abcdef" << "marked" << false;
    QTest::newRow("a name one character longer") << own + QLatin1Char('7') << "marked" << false;
    QTest::newRow("a link of that name") << own << "link" << false;
    QTest::newRow("another user's folder") << own << "other user" << false;
    QTest::newRow("the folder of a copy that runs") << QString() << "running" << false;
}

// The sweep of the copy's leftover work folders removes only what a copy
// made and no copy still works in; everything else beside the local
// database stays with what it holds.
void tst_LocalCopyRun::sweepTakesOnlyItsOwn()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    if (kind == QLatin1String("other user") && ::geteuid() != 0)
        QSKIP("Only root can make a folder that is another user's.");
    const auto fill = [](const QString &folder, bool mark) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
        QFile photo(folder + QStringLiteral("/inner/foto.jpg"));
        QVERIFY(photo.open(QIODevice::WriteOnly) && photo.write("\xff\xd8 a photo") > 0);
        if (mark) {
            QFile marked(folder + QLatin1Char('/') + modDataBase::WorkFolder::markName());
            QVERIFY(marked.open(QIODevice::WriteOnly));
        }
    };
    std::unique_ptr<modDataBase::WorkFolder> running;
    QString folder = m_dir->filePath(name);
    QString kept = folder; // where the contents must still be afterwards
    if (kind == QLatin1String("running")) {
        running = std::make_unique<modDataBase::WorkFolder>(m_dir->path(), LocalCopyRun::workPrefix(m_localPath));
        QVERIFY(running->isValid());
        folder = kept = running->path();
        fill(folder, false);
    } else if (kind == QLatin1String("link")) {
        kept = m_dir->filePath(QStringLiteral("elsewhere"));
        fill(kept, true);
        QVERIFY(QFile::link(kept, folder));
    } else {
        fill(folder, kind != QLatin1String("plain"));
        if (kind == QLatin1String("other user")) {
            for (const QString &entry : {folder, folder + QLatin1Char('/') + modDataBase::WorkFolder::markName()})
                QCOMPARE(::chown(QFile::encodeName(entry).constData(), 65534, 65534), 0);
        }
    }
    const QFileInfo local(m_localPath);
    QVERIFY(QFileInfo(folder).absolutePath() == local.absolutePath());

    LocalCopyRun::fncSweepWorkFolders(m_localPath);
    QCOMPARE(!QFileInfo::exists(folder) && !QFileInfo(folder).isSymLink(), removed);
    if (!removed) {
        QVERIFY(QFile::exists(kept + QStringLiteral("/inner/foto.jpg")));
        if (kind == QLatin1String("link"))
            QVERIFY(QFileInfo(folder).isSymLink());
    }
    // The database beside them is untouched.
    QVERIFY(local.isFile());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_LocalCopyRun)
#include "tst_LocalCopyRun.moc"
