#include "DatabaseImport.h"
#include "FailDevice.h"
#include "FileHandling.h"
#include "ImportOffice.h"
#include "ImportRun.h"
#include "ImportSource.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

// The database an import reads from is someone else's: it is opened for
// reading only, nothing is made beside it, and it is checked before
// anything is written to the database the program works on; what cannot
// be imported is said in the person's language.
class tst_ImportSource : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void whatTheProgramDoesNotKnowIsNotRead();
    void aLinkedSourceIsOnlyRead();
    void nothingBesideTheSourceInAnyMode_data();
    void nothingBesideTheSourceInAnyMode();
    void refusalsSpeakThePersonsLanguage_data();
    void refusalsSpeakThePersonsLanguage();
    void aCopyThatCannotBeMadeSaysWhy();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// A folder's files, with their sizes and times, the links as what they
// name.
QStringList filesIn(const QString &folder)
{
    QStringList files;
    for (const QFileInfo &file : QDir(folder).entryInfoList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name)) {
        files << file.fileName() + QLatin1Char(' ')
                + (file.isSymLink() ? QStringLiteral("> ") + file.symLinkTarget()
                                    : QString::number(file.size()) + QLatin1Char(' ')
                                          + file.lastModified().toString(Qt::ISODateWithMs));
    }
    return files;
}

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                          : QByteArray();
}

// A folder no one may change while it lives, root included (the tests run
// as root, whom a folder's permissions do not stop): the file system's
// immutable flag where it has one and may be set, else the permissions.
class FrozenFolder {
public:
    explicit FrozenFolder(const QString &folder)
        : m_folder(folder)
    {
        m_immutable = setFlag(true);
        if (!m_immutable)
            QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }
    ~FrozenFolder()
    {
        if (m_immutable)
            setFlag(false);
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    FrozenFolder(const FrozenFolder &) = delete;
    FrozenFolder &operator=(const FrozenFolder &) = delete;
    // Whether nothing, root included, can make a file in it.
    bool stopsEveryone() const { return m_immutable || ::geteuid() != 0; }

private:
    bool setFlag(bool on) const
    {
        const int fd = ::open(QFile::encodeName(m_folder).constData(), O_RDONLY | O_DIRECTORY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    QString m_folder;
    bool m_immutable = false;
};

// The import as the window runs it, the question answered with Yes.
void runImport(ImportRun &run, ScriptedPrompts &prompts, const DbConnection &from, const DbConnection &to)
{
    QSignalSpy ended(&run, &ImportRun::ended);
    prompts.answerNext(prompt::Yes);
    run.tmrStartImport_Timer(from, to);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
}

} // namespace

void tst_ImportSource::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_ImportSource::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void tst_ImportSource::refusedBeforeAnythingIsWritten_data()
{
    // What is done to a source of the program's own making, and how the
    // refusal begins.
    QTest::addColumn<QStringList>("crafted");
    QTest::addColumn<QString>("told");
    QTest::newRow("a version from the future")
        << QStringList{QStringLiteral("update tblSettings set Value = '99.0.0' where Section = 'Build' and SKey = "
                                      "'DbVersion'")}
        << "De gekozen database heeft versie 99.0.0; alleen databases van versie 1.0.6 tot en met 1.1.8";
    QTest::newRow("a version that is no version")
        << QStringList{QStringLiteral("update tblSettings set Value = '1.1.8; drop' where Section = 'Build' and SKey = "
                                      "'DbVersion'")}
        << "De gekozen database heeft versie 1.1.8; drop;";
    QTest::newRow("a table replaced by a view")
        << QStringList{QStringLiteral("alter table tblDocument rename to tblDocumentKept"),
                       QStringLiteral("create view tblDocument as select * from tblDocumentKept")}
        << "De gekozen database is geen database van dit programma: tblDocument is geen tabel.";
    // Read, it would never end: the check must not read it, nor anything
    // after it.
    QTest::newRow("a view that never ends in place of a table")
        << QStringList{QStringLiteral("alter table tblSettings rename to tblSettingsKept"),
                       QStringLiteral("create view tblSettings as with recursive n(i) as (select 1 union all select i "
                                      "+ 1 from n) select s.* from tblSettingsKept s, n")}
        << "De gekozen database is geen database van dit programma: tblSettings is geen tabel.";
    // Left out of the table's own list of columns; read, its expression
    // would run at every row.
    QTest::newRow("a generated column")
        << QStringList{QStringLiteral("alter table tblDossierReference add column Zwaar integer generated always as "
                                      "(length(Description) * 2) virtual")}
        << "De gekozen database is geen database van dit programma (versie 1.1.8). Ontbreekt: -. Onbekend: "
           "tblDossierReference.Zwaar.";
}

void tst_ImportSource::refusedBeforeAnythingIsWritten()
{
    QFETCH(QStringList, crafted);
    QFETCH(QString, told);
    QString why;
    const DbConnection made = importoffice::make(m_dir->filePath(QStringLiteral("source.db")), &why);
    QVERIFY2(!made.isNull(), qPrintable(why));
    for (const QString &statement : std::as_const(crafted))
        QVERIFY(!dbExecute(made, statement).isError());
    const DbConnection to = m_db->connection();
    const QByteArray before = importoffice::stateOf(to);

    ScriptedPrompts prompts;
    ImportRun run(prompts);
    run.tmrStartImport_Timer(made, to);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY2(prompts.shown().first().text.startsWith(told), qPrintable(prompts.shown().first().text));
    QVERIFY(run.canClose());
    QVERIFY(run.lstOutput().isEmpty());
    // Nor when the import is run without the window.
    QVERIFY(DatabaseImport(made, to).fncImport(true).isEmpty());
    // Not a byte of the target's file, not a row, index or mark of the
    // server's.
    QCOMPARE(importoffice::stateOf(to), before);
    QCOMPARE(DatabaseImport::fncInterruptedImport(to), QString());
}

void tst_ImportSource::whatTheProgramDoesNotKnowIsNotRead()
{
    // Tables, views and triggers of the source's own: a view that never
    // ends is never read, a trigger never fires, and nothing of them
    // reaches the target.
    const QString path = m_dir->filePath(QStringLiteral("source.db"));
    QString why;
    {
        const DbConnection made = importoffice::make(path, &why);
        QVERIFY2(!made.isNull(), qPrintable(why));
        for (const QString &statement :
             {QStringLiteral("create table tblMine (Id integer primary key, Note text)"),
              QStringLiteral("create view vwEndless as with recursive n(i) as (select 1 union all select i + 1 from n) "
                             "select i from n"),
              QStringLiteral("create trigger trgMine after update on tblSettings begin insert into tblMine (Note) "
                             "values ('fired'); end")})
            QVERIFY(!dbExecute(made, statement).isError());
    }
    const QByteArray source = bytesOf(path);
    const QStringList files = filesIn(m_dir->path());
    ScriptedPrompts prompts;
    const DbConnection from = DbConnection::openSqlite(path, &why, {.readOnly = true});
    QVERIFY2(!from.isNull(), qPrintable(why));
    const DbConnection to = m_db->connection();
    ImportRun run(prompts);
    runImport(run, prompts, from, to);
    QCOMPARE(run.results().size(), DatabaseImport::tables().size());
    for (const DatabaseImport::TableResult &result : run.results())
        QVERIFY2(!result.failure.isError() && result.refused == 0, qPrintable(result.table));
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument")).toInt(), 2);
    QVERIFY(to.columnsOf(QStringLiteral("tblMine")).isEmpty());
    QCOMPARE(bytesOf(path), source);
    QCOMPARE(filesIn(m_dir->path()), files);
}

void tst_ImportSource::aLinkedSourceIsOnlyRead()
{
    // The file chosen is a link to a database in another folder of the
    // test's own: nothing is made beside the link or beside the file it
    // names, and the file keeps its bytes and its time, also when the
    // engine copies its tables itself (on the file database).
    const QString real = m_dir->filePath(QStringLiteral("elsewhere/office.db"));
    const QString link = m_dir->filePath(QStringLiteral("chosen/office.db"));
    QVERIFY(QDir().mkpath(QFileInfo(real).absolutePath()) && QDir().mkpath(QFileInfo(link).absolutePath()));
    QString why;
    QVERIFY2(!importoffice::make(real, &why).isNull(), qPrintable(why));
    QFile::remove(real + QStringLiteral(".lock")); // the maker's own
    QVERIFY(QFile::link(real, link));
    const QStringList linkFolder = filesIn(QFileInfo(link).absolutePath());
    const QStringList realFolder = filesIn(QFileInfo(real).absolutePath());
    const QByteArray bytes = bytesOf(real);
    // Times kept to the millisecond would not show a write within one.
    QThread::msleep(20);

    ScriptedPrompts prompts;
    prompts.answerNext(prompt::No);
    prompts.chooseFileNext(link);
    const ImportSource::Opened opened = ImportSource::fncAskAndOpen(prompts, nullptr);
    QVERIFY2(!opened.connection.isNull(), qPrintable(opened.error));
    // The chooser names what it asks for and shows every database file.
    const prompt::FileDialogRequest &asked = prompts.fileDialogs().first();
    QCOMPARE(asked.title, QStringLiteral("Selecteer de database van Archivon die u wilt importeren"));
    QCOMPARE(asked.filters.size(), 2);
    QCOMPARE(asked.filters.at(0).pattern, QStringLiteral("*.db"));
    QCOMPARE(asked.filters.at(1).pattern, QStringLiteral("*"));

    const DbConnection to = m_db->connection();
    ImportRun run(prompts);
    run.setPrepare([](DatabaseImport &import) { import.setEngineCopyFrom(0); });
    runImport(run, prompts, opened.connection, to);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument")).toInt(), 2);
    DbConnection source = opened.connection;
    source.close();

    QCOMPARE(filesIn(QFileInfo(link).absolutePath()), linkFolder);
    QCOMPARE(filesIn(QFileInfo(real).absolutePath()), realFolder);
    QCOMPARE(bytesOf(real), bytes);
}

void tst_ImportSource::nothingBesideTheSourceInAnyMode_data()
{
    // The source's journal, and whether its folder may be changed. A file
    // in the log's mode as a stopped program leaves it: transactions
    // committed into its log and not yet written back, no shared memory.
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("frozen");
    QTest::newRow("write-ahead log, with its log and no shared memory") << "wal" << false;
    QTest::newRow("write-ahead log, in a folder that cannot be written") << "wal" << true;
    QTest::newRow("rollback journal, in a folder that cannot be written") << "delete" << true;
}

void tst_ImportSource::nothingBesideTheSourceInAnyMode()
{
    QFETCH(QString, mode);
    QFETCH(bool, frozen);
    const QString made = m_dir->filePath(QStringLiteral("made/office.db"));
    const QString path = m_dir->filePath(QStringLiteral("chosen/office.db"));
    QVERIFY(QDir().mkpath(QFileInfo(made).absolutePath()) && QDir().mkpath(QFileInfo(path).absolutePath()));
    QString why;
    {
        const DbConnection office = importoffice::make(made, &why);
        QVERIFY2(!office.isNull(), qPrintable(why));
        QVERIFY(!dbExecute(office, QStringLiteral("PRAGMA journal_mode = ") + mode).isError());
        QVERIFY(!dbExecute(office, QStringLiteral("PRAGMA wal_autocheckpoint = 0")).isError());
        QVERIFY(!dbExecute(office, QStringLiteral("insert into tblDocument (Description, DocId) values ('In het logboek', "
                                                  "903)"))
                     .isError());
        // Taken while the writer still has them open: the log keeps the
        // last document, the file does not.
        for (const QString &suffix : {QString(), QStringLiteral("-wal")}) {
            if (QFileInfo::exists(made + suffix))
                QVERIFY(QFile::copy(made + suffix, path + suffix));
        }
    }
    QCOMPARE(QFileInfo::exists(path + QStringLiteral("-wal")), mode == QLatin1String("wal"));
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList files = filesIn(folder);
    const QByteArray bytes = bytesOf(path) + bytesOf(path + QStringLiteral("-wal"));
    QThread::msleep(20);
    std::optional<FrozenFolder> frozenFolder;
    if (frozen) {
        frozenFolder.emplace(folder);
        if (!frozenFolder->stopsEveryone())
            qInfo("The folder's permissions do not stop root here: only the files beside the source are compared.");
    }

    ScriptedPrompts prompts;
    const DbConnection to = m_db->connection();
    QString read;
    {
        prompts.answerNext(prompt::No);
        prompts.chooseFileNext(path);
        const ImportSource::Opened opened = ImportSource::fncAskAndOpen(prompts, nullptr);
        QVERIFY2(!opened.connection.isNull(), qPrintable(opened.error));
        read = opened.connection.databaseName();
        ImportRun run(prompts);
        runImport(run, prompts, opened.connection, to);
        DbConnection source = opened.connection;
        source.close();
    }
    // What was committed, in the log too, came over.
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument")).toInt(), 3);
    QCOMPARE(scalar(to, QStringLiteral("select Description from tblDocument where DocId = 903")).toString(),
             QStringLiteral("In het logboek"));
    // Nothing beside the source was made or changed; a copy read in its
    // place went with the connection.
    QCOMPARE(filesIn(folder), files);
    QCOMPARE(bytesOf(path) + bytesOf(path + QStringLiteral("-wal")), bytes);
    // Read through a copy of its own, in the user's cache folder (a
    // whole office does not fit a runtime folder in memory), gone with
    // the connection.
    QString copies;
    QCOMPARE(FileHandling::fncGetDatabaseCopyPath(copies), 0);
    QVERIFY2(read.startsWith(copies), qPrintable(read));
    QVERIFY(!QFileInfo::exists(read));
}

void tst_ImportSource::refusalsSpeakThePersonsLanguage_data()
{
    QTest::addColumn<QString>("chosen"); // "missing", "junk", "not ours", or a source from the future
    QTest::addColumn<QString>("english");
    QTest::newRow("a file that is not there") << "missing" << "The file %1 does not exist.";
    QTest::newRow("a file that is no database") << "junk" << "The file %1 is not a database of this program.";
    QTest::newRow("a database of another program") << "not ours" << "The file %1 is not a database of this program.";
    QTest::newRow("a damaged database") << "damaged" << "The file %1 is damaged or is not a database.";
    // The system says "Permission denied"; the person is told it is a right.
    QTest::newRow("a database the user may not read") << "no right" << "You have no right to read the file %1.";
    QTest::newRow("a database of a newer program")
        << "future" << "The chosen database has version 99.0.0; only databases from version 1.0.6 up to and including "
                       "1.1.8 can be imported.";
}

void tst_ImportSource::refusalsSpeakThePersonsLanguage()
{
    QFETCH(QString, chosen);
    QFETCH(QString, english);
    clsTranslate translate;
    translate.setDbConnection(m_db->connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);
    const QString file = m_dir->filePath(QStringLiteral("office.db"));
    QString why;
    if (chosen == QLatin1String("junk")) {
        QFile junk(file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    } else if (chosen == QLatin1String("damaged")) {
        QFile damaged(file);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArrayLiteral("SQLite format 3\0") + QByteArray(4080, 'x'));
    } else if (chosen == QLatin1String("not ours")) {
        const DbConnection other = DbConnection::openSqlite(file, &why, {.createIfMissing = true});
        QVERIFY(!dbExecute(other, QStringLiteral("create table klanten (nummer integer)")).isError());
    } else if (chosen == QLatin1String("future")) {
        const DbConnection made = importoffice::make(file, &why);
        QVERIFY2(!made.isNull(), qPrintable(why));
        QVERIFY(!dbExecute(made, QStringLiteral("update tblSettings set Value = '99.0.0' where Section = 'Build' and "
                                                "SKey = 'DbVersion'"))
                     .isError());
    }
    FailingFiles devices;
    if (chosen == QLatin1String("no right")) {
        const DbConnection made = importoffice::make(file, &why);
        QVERIFY2(!made.isNull(), qPrintable(why));
        devices.refusedOpens.insert(file);
    }
    ScriptedPrompts prompts;
    prompts.answerNext(prompt::No);
    prompts.chooseFileNext(file);
    const ImportSource::Opened opened =
        ImportSource::fncAskAndOpen(prompts, &translate, 0, prompt::DefaultButton1, devices);
    QString said = opened.error;
    if (!opened.connection.isNull()) {
        ImportRun run(prompts);
        run.setTranslate(&translate);
        run.tmrStartImport_Timer(opened.connection, m_db->connection());
        said = prompts.shown().last().text;
    }
    QCOMPARE(said, english.contains(QLatin1String("%1")) ? english.arg(file) : english);
}

void tst_ImportSource::aCopyThatCannotBeMadeSaysWhy()
{
    QString why;
    const QString file = m_dir->filePath(QStringLiteral("office.db"));
    {
        const DbConnection made = importoffice::make(file, &why);
        QVERIFY2(!made.isNull(), qPrintable(why));
    }
    // A cache folder of this test's own: frozen, the user's would stop the
    // other tests that run meanwhile.
    const QByteArray cacheWas = qgetenv("XDG_CACHE_HOME");
    const bool cacheSet = qEnvironmentVariableIsSet("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("cache"))));
    const auto restore = qScopeGuard([&] {
        if (cacheSet)
            qputenv("XDG_CACHE_HOME", cacheWas);
        else
            qunsetenv("XDG_CACHE_HOME");
    });
    QString copies;
    QCOMPARE(FileHandling::fncGetDatabaseCopyPath(copies), 0);
    copies.chop(1);
    const FrozenFolder frozen(copies);
    if (!frozen.stopsEveryone())
        QSKIP("Nothing here stops root from writing into a folder.");
    clsTranslate translate;
    translate.setDbConnection(m_db->connection());
    translate.setLanguage(clsTranslate::English);
    QCOMPARE(translate.Load(), 0);
    ScriptedPrompts prompts;
    prompts.answerNext(prompt::No);
    prompts.chooseFileNext(file);
    const ImportSource::Opened opened = ImportSource::fncAskAndOpen(prompts, &translate);
    QVERIFY(opened.connection.isNull());
    QCOMPARE(opened.error, QStringLiteral("No copy of the file %1 could be made to read from: the folder %2 cannot be "
                                          "written to.")
                               .arg(file, copies));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ImportSource)
#include "tst_ImportSource.moc"
