/*
 * Tests how DbLocation finds a database path in the INI file or the ODBC data source, and how it
 * then opens the local and the shared database. Files of the wanted kind are written into a fresh
 * directory, the Seams functions take the place of the choice dialog, repair, restore and backup
 * search, and ScriptedPrompts gives the answers and keeps what was shown. After the call the tests
 * compare the outcome, the fields of MainState, the messages and the files on disk. The
 * environment variables set in initTestCase and init must be there before a DbLocation reads the
 * data sources, and good databases are copies of one template made at the start.
 */
#include "BusyIndicator.h"
#include "DbLocation.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "modDataBase.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

class tst_DbLocation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void getDbPath_data();
    void getDbPath();
    void openingOrder_data();
    void openingOrder();
    void busyBoxOnlyWhileItOpens_data();
    void busyBoxOnlyWhileItOpens();
    void missingLocalIsSaid();
    void startUpTexts_data();
    void startUpTexts();
    void unreachableServerIsSaid_data();
    void unreachableServerIsSaid();

private:
    // A database of the program, at the current schema.
    QString goodDatabase(const QString &name);
    QString path(const QString &name) const { return m_dir->filePath(name); }

    // Replaced before each test; the assignment destroys the old directory object, which removes
    // the old files with it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the template, so it has to last for the whole run, unlike m_dir.
    QTemporaryDir m_home;
    QString m_template;
};

// Builds the schema once. goodDatabase copies the finished file, so a row that needs a good
// database does not go through the schema steps again.
void tst_DbLocation::initTestCase()
{
    // Only the data sources a test writes count.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    m_template = m_home.filePath(QStringLiteral("template.db"));
    QString why;
    // The file does not exist yet, hence createIfMissing. The connection is a local variable and
    // goes out of scope before the first copy is taken.
    const DbConnection connection = DbConnection::openSqlite(m_template, &why, {.createIfMissing = true});
    QVERIFY2(bringToCurrentSchema(connection, &why), qPrintable(why));
}

// Qt Test calls this before each data row too, not only before each test function, so a row never
// finds the files of the row before it.
void tst_DbLocation::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Names a file in the new directory that is not written here: a row that writes no odbc.ini
    // runs without data sources.
    qputenv("ODBCINI", QFile::encodeName(path(QStringLiteral("odbc.ini"))));
}

// Gives the full path, ready for the INI file. QFile::copy refuses to overwrite, so a file of that
// name has to go first.
QString tst_DbLocation::goodDatabase(const QString &name)
{
    const QString file = path(name);
    QFile::remove(file);
    QFile::copy(m_template, file);
    return file;
}

void tst_DbLocation::getDbPath_data()
{
    QTest::addColumn<QString>("ini");   // null: no INI file
    // Null: no odbc.ini is written.
    QTest::addColumn<QString>("odbc");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("chosen");    // the choice dialog's answer
    // In these rows 0 goes with a file path, also an empty or an unchanged one, -1 with SQL Server
    // and FreeTDS, and -2 with MariaDB and MySQL.
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("path");  // "keep": the path given is not changed
    QTest::addColumn<QStringList>("lines"); // what the dialog showed; empty: not shown
    // True when one message must be shown.
    QTest::addColumn<bool>("error");

    const QString sqliteSource = "[ArchivonDb]\nDriver=SQLite3\nDatabase=/data/shared.db\n";
    QTest::newRow("no INI: SQLite source names its Database")
        << QString() << sqliteSource << "ArchivonDb" << 0 << 0 << "/data/shared.db" << QStringList() << false;
    QTest::newRow("no INI: other driver names its DBQ")
        << QString() << "[ArchivonDb]\nDriver=/usr/lib/libfile.so\nDBQ=/data/x.mdb\n" << "ArchivonDb" << 0 << 0
        << "/data/x.mdb" << QStringList() << false;
    // For a server the path must come back as an empty text. The test starts with "keep" in it, so
    // the row also shows that the old value was cleared.
    QTest::newRow("MariaDB source") << QString() << "[ArchivonDb]\nDriver=MariaDB Unicode\n" << "ArchivonDb" << 0
                                    << -2 << "" << QStringList() << false;
    // The driver is given as a library file here, so the kind of server can be told only from
    // "myodbc" within the file name.
    QTest::newRow("myodbc driver file") << QString() << "[ArchivonDb]\nDriver=/usr/lib/libmyodbc8w.so\n"
                                        << "ArchivonDb" << 0 << -2 << "" << QStringList() << false;
    // A plain search for "sql" in the driver's name would give -1 for this row; -2 is wanted.
    QTest::newRow("MySQL is no SQL Server though its name holds sql")
        << QString() << "[ArchivonDb]\nDriver=MySQL ODBC 8.0 Unicode Driver\n" << "ArchivonDb" << 0 << -2 << ""
        << QStringList() << false;
    QTest::newRow("SQL Server source") << QString() << "[ArchivonDb]\nDriver=ODBC Driver 18 for SQL Server\n"
                                       << "ArchivonDb" << 0 << -1 << "" << QStringList() << false;
    QTest::newRow("FreeTDS source") << QString() << "[ArchivonDb]\nDriver=FreeTDS\n" << "ArchivonDb" << 0 << -1 << ""
                                    << QStringList() << false;
    // Neither file is written. That is no error: the result is 0 and no message appears.
    QTest::newRow("no source at all: empty path") << QString() << QString() << "ArchivonDb" << 0 << 0 << ""
                                                  << QStringList() << false;
    // Both files name a database, /data/ini.db and /data/shared.db; the INI file goes before the
    // data source.
    QTest::newRow("INI without numberofDb") << "[settings]\narchivondb=/data/ini.db\n" << sqliteSource
                                            << "ArchivonDb" << 0 << 0 << "/data/ini.db" << QStringList() << false;
    QTest::newRow("keys and section without case") << "[Settings]\nNumberOfDB=0\nARCHIVONDB=/data/ini.db\n"
                                                   << QString() << "ArchivonDb" << 0 << 0 << "/data/ini.db"
                                                   << QStringList() << false;
    // The reverse of the row without numberofDb: a key that is there but empty counts as not set,
    // and the search goes on to the data source.
    QTest::newRow("empty INI key: the data source decides")
        << "[settings]\nnumberofDb=0\narchivondb=\n" << sqliteSource << "ArchivonDb" << 0 << 0 << "/data/shared.db"
        << QStringList() << false;
    // Three numbered entries and a plain key. The second has no Desc line, so its path takes the
    // place of the description in threeLines.
    const QString three = "[settings]\nnumberofDb=3\nDesc archivondb1=Kantoor\narchivondb1=/data/one.db\n"
                          "archivondb2=/data/two.db\nDesc archivondb3=Archief\narchivondb3=/data/three.db\n"
                          "archivondb=/data/plain.db\n";
    const QStringList threeLines = {"Kantoor", "/data/two.db", "Archief"};
    // The answer counts from 0 and the keys from 1: answer 1 picks archivondb2, which is
    // /data/two.db.
    QTest::newRow("choice: a missing description shows the path")
        << three << QString() << "ArchivonDb" << 1 << 0 << "/data/two.db" << threeLines << false;
    QTest::newRow("choice: third line") << three << QString() << "ArchivonDb" << 2 << 0 << "/data/three.db"
                                        << threeLines << false;
    // numberofDb is 2 but archivondb2 is absent. The dialog still shows two lines, the second
    // empty, and choosing that one gives the plain key's /data/plain.db.
    QTest::newRow("choice: empty entry falls back to the plain key")
        << "[settings]\nnumberofDb=2\narchivondb1=/data/one.db\narchivondb=/data/plain.db\n" << QString()
        << "ArchivonDb" << 1 << 0 << "/data/plain.db" << QStringList{"/data/one.db", ""} << false;
    // An answer of -1 stands for no matching line. It is no error and does not stop the search:
    // the plain key is used.
    QTest::newRow("choice: a typed text matches no line")
        << three << QString() << "ArchivonDb" << -1 << 0 << "/data/plain.db" << threeLines << false;
    // There are numbered keys and a count of 3, yet no dialog may appear for this name: the plain
    // key alone decides, and archivonlocaldb1 is passed over.
    QTest::newRow("the local database is never chosen")
        << "[settings]\nnumberofDb=3\narchivonlocaldb1=/data/x.db\narchivonlocaldb=/data/local.db\n" << QString()
        << "ArchivonLocalDb" << 0 << 0 << "/data/local.db" << QStringList() << false;
    // The plain key is not tried after the failure: the result is 0, one message is shown and the
    // caller's path stays "keep".
    QTest::newRow("numberofDb not a number: reported, path kept")
        << "[settings]\nnumberofDb=twee\narchivondb=/data/plain.db\n" << QString() << "ArchivonDb" << 0 << 0 << "keep"
        << QStringList() << true;
}

void tst_DbLocation::getDbPath()
{
    QFETCH(QString, ini);
    QFETCH(QString, odbc);
    QFETCH(QString, name);
    QFETCH(int, chosen);
    QFETCH(int, result);
    QFETCH(QString, path);
    QFETCH(QStringList, lines);
    QFETCH(bool, error);

    ScriptedPrompts prompts;
    // Null is tested, not empty: an empty text would still write a file, which is another case
    // than having none.
    if (!ini.isNull())
        QVERIFY(writeTestFile(this->path(QStringLiteral("archivondesk.ini")), ini.toUtf8()));
    if (!odbc.isNull())
        QVERIFY(writeTestFile(this->path(QStringLiteral("odbc.ini")), odbc.toUtf8()));
    MainState state;
    QStringList shown;
    // Kept apart from shown, so that a dialog opened with an empty list of lines would be noticed
    // too.
    bool asked = false;
    DbLocation::Seams seams;
    seams.iniPath = this->path(QStringLiteral("archivondesk.ini"));
    seams.selectDatabase = [&](const QStringList &offered) {
        asked = true;
        shown = offered;
        return chosen;
    };
    DbLocation location(state, prompts, seams);

    // A text that no path in the rows equals, to tell an untouched path from one that was set to
    // empty.
    QString found = QStringLiteral("keep");
    QCOMPARE(location.fncGetDbPath(name, found), result);
    QCOMPARE(found, path);
    QCOMPARE(asked, !lines.isEmpty());
    QCOMPARE(shown, lines);
    QCOMPARE(prompts.shown().size(), error ? 1 : 0);
    if (error) {
        // The person reads what happened; the procedure is for the log.
        QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
        QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncGetDbPath")));
    }
}

void tst_DbLocation::openingOrder_data()
{
    QTest::addColumn<bool>("localOpens");
    // Further rows use "new", "empty", "letter" and "foreign"; openingOrder turns each word into a
    // file, a path or nothing.
    QTest::addColumn<QString>("shared");     // "opens", "damaged", "missing", "unreachable"
    QTest::addColumn<bool>("repairWorks");   // the repair or the restore makes a good file
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<int>("outcome");
    // The expected glbDbMode. In these rows it is 2 with both databases open, 1 when only the
    // local one is held, and 3 when there is no local one, even if the shared one failed to open
    // and the start ends.
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("working");    // which file the connection holds: "local", "shared", ""
    QTest::addColumn<QStringList>("calls");  // repair and restore calls
    // Counts questions and plain messages alike.
    QTest::addColumn<int>("messages");

    using O = DbLocation::Opened;
    const QList<int> none;
    QTest::newRow("both open") << true << "opens" << false << none << int(O::Open) << 2 << "shared" << QStringList()
                               << 0;
    QTest::newRow("shared alone") << false << "opens" << false << none << int(O::Open) << 3 << "shared"
                                  << QStringList() << 0;
    // A repair that works is silent: no question before it and no message after it.
    QTest::newRow("damaged, repaired, opened once more")
        << true << "damaged" << true << none << int(O::Open) << 2 << "shared" << QStringList{"repair"} << 0;
    // The repair is tried first and without asking. Only when it fails is the person asked, and
    // Yes goes on with the local database alone, in mode 1.
    QTest::newRow("damaged beyond repair: work on the local database")
        << true << "damaged" << false << QList<int>{prompt::Yes} << int(O::Open) << 1 << "local"
        << QStringList{"repair"} << 1;
    // The local database was opened before the shared one was looked at, so the connection still
    // holds it although the start ends.
    QTest::newRow("damaged beyond repair: the person ends")
        << true << "damaged" << false << QList<int>{prompt::No} << int(O::EndAtOnce) << 1 << "local"
        << QStringList{"repair"} << 1;
    // With no local database to go on with there is nothing to ask: the one prompt is a message,
    // and no answer is scripted.
    QTest::newRow("damaged beyond repair without a local database: told and ended")
        << false << "damaged" << false << none << int(O::EndAtOnce) << 3 << "" << QStringList{"repair"} << 1;
    // Unlike a repair, a restore is asked about first, hence the Yes and the one prompt. The mode
    // must end as 2, as if the shared file had been there from the beginning.
    QTest::newRow("missing, restored: the mode says both are open")
        << true << "missing" << true << QList<int>{prompt::Yes} << int(O::Open) << 2 << "shared"
        << QStringList{"restore"} << 1;
    QTest::newRow("missing, restored, no local database")
        << false << "missing" << true << QList<int>{prompt::Yes} << int(O::Open) << 3 << "shared"
        << QStringList{"restore"} << 1;
    // The backup search says yes for "missing", so the question is asked. The restore then leaves
    // no file behind, and a second message tells of that: two in all.
    QTest::newRow("missing, no backup: told and ended")
        << false << "missing" << false << QList<int>{prompt::Yes} << int(O::EndAtOnce) << 3 << ""
        << QStringList{"restore"} << 2;
    // repairWorks is true but plays no part, because after No the restore is not called. The start
    // ends even though the local database is open.
    QTest::newRow("missing, restore refused") << true << "missing" << true << QList<int>{prompt::No}
                                              << int(O::EndAtOnce) << 1 << "local" << QStringList() << 1;
    // Compare the row above: a path that cannot be reached lets the program go on with the local
    // database, while a missing file with the restore refused ends it.
    QTest::newRow("unreachable with a local database: on silently")
        << true << "unreachable" << false << none << int(O::Open) << 1 << "local" << QStringList() << 0;
    QTest::newRow("unreachable alone: told and ended")
        << false << "unreachable" << false << none << int(O::EndAtOnce) << 3 << "" << QStringList() << 1;
    // A new office: a file named where none is yet, or an empty one, is
    // made a new database when the person agrees (the default answer).
    QTest::newRow("new: no file and no backups, made")
        << false << "new" << false << QList<int>{prompt::Yes} << int(O::Open) << 3 << "shared" << QStringList() << 1;
    // "new" and "missing" look the same on disk, with no shared.db at all. Only hasBackups tells
    // them apart: without backups a new database is offered, with them a restore.
    QTest::newRow("new beside a local database: both open")
        << true << "new" << false << QList<int>{prompt::Yes} << int(O::Open) << 2 << "shared" << QStringList() << 1;
    QTest::newRow("new refused: ended, nothing made")
        << false << "new" << false << QList<int>{prompt::No} << int(O::EndAtOnce) << 3 << "" << QStringList() << 1;
    QTest::newRow("empty file: made") << false << "empty" << false << QList<int>{prompt::Yes} << int(O::Open) << 3
                                      << "shared" << QStringList() << 1;
    QTest::newRow("not a database: told, ended, left alone")
        << false << "letter" << false << none << int(O::EndAtOnce) << 3 << "" << QStringList() << 1;
    // A sound SQLite file with one table that is not the program's. An open local database does
    // not help here: the start ends, so that the wrong file named in the INI does not go
    // unnoticed.
    QTest::newRow("another program's database: told, ended, left alone")
        << true << "foreign" << false << none << int(O::EndAtOnce) << 1 << "local" << QStringList() << 1;
}

void tst_DbLocation::openingOrder()
{
    QFETCH(bool, localOpens);
    QFETCH(QString, shared);
    QFETCH(bool, repairWorks);
    QFETCH(QList<int>, answers);
    QFETCH(int, outcome);
    QFETCH(int, mode);
    QFETCH(QString, working);
    QFETCH(QStringList, calls);
    QFETCH(int, messages);

    ScriptedPrompts prompts;
    // The answers are queued in the order the questions will come, before anything can ask.
    for (int answer : answers)
        prompts.answerNext(answer);
    QByteArray ini = "[settings]\n";
    // Without a local database the INI file gets no key for it. The path is then used only to
    // check afterwards that no such file has appeared.
    const QString localPath = localOpens ? goodDatabase(QStringLiteral("local.db")) : path(QStringLiteral("nolocal.db"));
    if (localOpens)
        ini += "archivonlocaldb=" + QFile::encodeName(localPath) + "\n";
    QString sharedPath = path(QStringLiteral("shared.db"));
    // "missing" and "new" match no branch, so no file is written for them. The damaged file is
    // 4096 bytes: the 16 bytes every SQLite file starts with, the closing zero byte included, and
    // then 4080 times x, so it looks like a database until it is read further.
    if (shared == QLatin1String("opens"))
        goodDatabase(QStringLiteral("shared.db"));
    else if (shared == QLatin1String("damaged"))
        QVERIFY(writeTestFile(sharedPath, QByteArray("SQLite format 3", 16) + QByteArray(4080, 'x')));
    else if (shared == QLatin1String("empty"))
        QVERIFY(writeTestFile(sharedPath, QByteArray()));
    else if (shared == QLatin1String("letter"))
        QVERIFY(writeTestFile(sharedPath, QByteArray("Beste klant,\n")));
    else if (shared == QLatin1String("foreign"))
        QVERIFY(!dbExecute(DbConnection::openSqlite(sharedPath, nullptr, {.createIfMissing = true}),
                           QStringLiteral("create table Klanten (Id integer primary key)"))
                     .isError());
    else if (shared == QLatin1String("unreachable"))
        sharedPath = path(QStringLiteral("gone/away/shared.db"));
    // Written after the branches, because "unreachable" puts another path in sharedPath, one whose
    // folders do not exist.
    ini += "archivondb=" + QFile::encodeName(sharedPath) + "\n";
    QVERIFY(writeTestFile(path(QStringLiteral("archivondesk.ini")), ini));

    QStringList called;
    DbLocation::Seams seams;
    seams.iniPath = path(QStringLiteral("archivondesk.ini"));
    // Leaves the file as it is, so that a damaged one can be mended only by unlockAndRepair and
    // the repair shows up in called.
    seams.fixDatabase = [](const QString &) { return 0; };
    // Makes the function for one seam. The name is captured by copy, since the parameter is gone
    // once mend returns; the rest is captured by reference and lives as long as the test. It
    // returns 0 whether or not it made a good file, so success can be seen only from the file
    // itself.
    auto mend = [&](const QString &what) {
        return [&, what](const QString &file) {
            called << what;
            if (repairWorks) {
                QFile::remove(file);
                QFile::copy(m_template, file);
            }
            return 0;
        };
    };
    seams.unlockAndRepair = mend(QStringLiteral("repair"));
    seams.createNewFromOldDb = mend(QStringLiteral("restore"));
    seams.hasBackups = [&shared](const QString &) { return shared == QLatin1String("missing"); };
    // A file that is absent or cannot be opened gives an empty array.
    const auto bytes = [&sharedPath] {
        QFile file(sharedPath);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Must be read before the opening, to compare with afterwards.
    const QByteArray before = bytes();
    MainState state;
    state.glbLanguage = 1;
    DbLocation location(state, prompts, seams);

    const DbLocation::Opened opened = location.fncOpenDatabases();
    QCOMPARE(int(opened.kind), outcome);
    QCOMPARE(state.glbDbMode, mode);
    QCOMPARE(called, calls);
    QCOMPARE(prompts.shown().size(), messages);
    // Only a file made in this start counts as new: a restored or repaired one does not, and
    // neither does a refused offer.
    const bool made = (shared == QLatin1String("new") || shared == QLatin1String("empty")) && outcome == int(DbLocation::Opened::Open);
    QCOMPARE(opened.newDatabase, made);
    if (made) {
        // The base of a new database: the version loop does the rest.
        QCOMPARE(int(modDataBase::fncFileState(sharedPath)), int(modDataBase::FileState::Database));
        QStringList tables;
        QVERIFY(!modDataBase::fncListTables(state.glbConnection, tables).isError());
        QVERIFY(modDataBase::fncHasTable(tables, QStringLiteral("tblSettings")));
    }
    // The whole content is compared, so even a small change made while finding out what the file
    // is would fail here.
    if (shared == QLatin1String("letter") || shared == QLatin1String("foreign"))
        QCOMPARE(bytes(), before);
    if (shared == QLatin1String("new") && !made)
        QVERIFY(!QFile::exists(sharedPath));
    // The INI file names a file in each row, so the connection is never one to a server.
    QVERIFY(!state.glbIsServerDb);
    // A null connection is turned into an empty name, which is what the rows with "" in working
    // expect.
    const QString holds = state.glbConnection.isNull() ? QString() : state.glbConnection.databaseName();
    QCOMPARE(holds, working == QLatin1String("local") ? localPath : working == QLatin1String("shared") ? sharedPath : QString());
    // A missing file is never made by opening it.
    QVERIFY(localOpens || !QFile::exists(localPath));
    // Refusing the restore must leave the place empty: no new database may be made where a backup
    // could still be put back.
    if (shared == QLatin1String("missing") && !called.contains(QStringLiteral("restore")))
        QVERIFY(!QFile::exists(sharedPath));
}

// The shared file is opened once, when the start looks at what it is; the
// connection is then taken as it is, without a box that would only flash.
// A file that still has to be opened (the local one, or the shared one
// after a repair) is opened under the box.
void tst_DbLocation::busyBoxOnlyWhileItOpens_data()
{
    QTest::addColumn<bool>("local");
    QTest::addColumn<bool>("damaged");
    // How often a box is shown, over all the files opened in one start.
    QTest::addColumn<int>("boxes");
    QTest::newRow("shared alone") << false << false << 0;
    // The one box belongs to the local database; the shared one adds none.
    QTest::newRow("local and shared") << true << false << 1;
    // The first box comes with the attempt on the damaged file and the second with the opening
    // after the repair.
    QTest::newRow("shared damaged: tried, repaired, opened") << false << true << 2;
}

void tst_DbLocation::busyBoxOnlyWhileItOpens()
{
    QFETCH(bool, local);
    QFETCH(bool, damaged);
    QFETCH(int, boxes);

    // Counts showBusy and ignores the rest. The number is kept in the test, since the box itself
    // belongs to the code that asked the factory for it.
    class CountedBox final : public BusyIndicator {
    public:
        explicit CountedBox(int &shown)
            : m_shown(shown)
        {
        }
        void setCaption(const QString &) override {}
        void setText(const QString &) override {}
        void showBusy() override { ++m_shown; }
        void refresh() override {}
        void closeBusy() override {}

    private:
        int &m_shown;
    };
    int shown = 0;
    BusyIndicator::setFactory([&shown] { return std::make_unique<CountedBox>(shown); });
    // A failing check returns from the function at once. The guard resets the factory then too;
    // otherwise later tests would call a lambda that refers to a local variable that is gone.
    const auto restore = qScopeGuard([] { BusyIndicator::setFactory(nullptr); });

    QByteArray ini = "[settings]\n";
    if (local)
        ini += "archivonlocaldb=" + QFile::encodeName(goodDatabase(QStringLiteral("local.db"))) + "\n";
    const QString sharedPath = path(QStringLiteral("shared.db"));
    if (damaged)
        QVERIFY(writeTestFile(sharedPath, QByteArray("SQLite format 3", 16) + QByteArray(4080, 'x')));
    else
        goodDatabase(QStringLiteral("shared.db"));
    ini += "archivondb=" + QFile::encodeName(sharedPath) + "\n";
    QVERIFY(writeTestFile(path(QStringLiteral("archivondesk.ini")), ini));

    ScriptedPrompts prompts;
    DbLocation::Seams seams;
    seams.iniPath = path(QStringLiteral("archivondesk.ini"));
    seams.fixDatabase = [](const QString &) { return 0; };
    // This repair always gives a good file, so the damaged row reaches its second opening.
    seams.unlockAndRepair = [this](const QString &file) {
        QFile::remove(file);
        QFile::copy(m_template, file);
        return 0;
    };
    MainState state;
    state.glbLanguage = 1;
    DbLocation location(state, prompts, seams);
    // Checked before the number of boxes, which means something only if the start went through to
    // the shared database.
    QCOMPARE(int(location.fncOpenDatabases().kind), int(DbLocation::Opened::Open));
    QCOMPARE(state.glbConnection.databaseName(), sharedPath);
    QCOMPARE(shown, boxes);
}

// A local database the INI names that is not there is said at the start,
// and the program goes on with the shared one; nothing is made.
void tst_DbLocation::missingLocalIsSaid()
{
    ScriptedPrompts prompts;
    // The folder is missing as well as the file, so neither may be made on the way.
    const QString localPath = path(QStringLiteral("weg/lokaal.db"));
    const QString sharedPath = goodDatabase(QStringLiteral("shared.db"));
    QVERIFY(writeTestFile(path(QStringLiteral("archivondesk.ini")),
                          "[settings]\narchivonlocaldb=" + QFile::encodeName(localPath) + "\narchivondb="
                              + QFile::encodeName(sharedPath) + "\n"));
    DbLocation::Seams seams;
    seams.iniPath = path(QStringLiteral("archivondesk.ini"));
    MainState state;
    DbLocation location(state, prompts, seams);
    QCOMPARE(int(location.fncOpenDatabases().kind), int(DbLocation::Opened::Open));
    // The same mode as when the INI file names no local database at all.
    QCOMPARE(state.glbDbMode, 3);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().first().text.contains(localPath));
    QVERIFY(!QFile::exists(localPath));
}

// What the opening says, in the language of the user's setting, before
// any database with translations is open. <path> stands for the file a
// message is about; the pages are named by their captions.
void tst_DbLocation::startUpTexts_data()
{
    QTest::addColumn<QString>("shared");  // "new", "missing" (backups lie beside it), "letter", "unreachable"
    QTest::addColumn<QString>("local"); // "good", "missing" or "none"
    // In these rows 1 is Dutch, 2 English and 3 German.
    QTest::addColumn<int>("language");
    // The texts in the order they are shown, each compared in full.
    QTest::addColumn<QStringList>("told");
    // Empty means that the box is not checked, not that none came: the rows with a good local
    // database may show one too.
    QTest::addColumn<QStringList>("busy"); // caption and text of the box over the local database's opening

    QTest::newRow("a new database, English")
        << "new" << "good" << 2
        << QStringList{"The database does not exist yet.\r\n(path = <path>)\r\nDo you want to make a new database here?"}
        << QStringList();
    QTest::newRow("a new database, German")
        << "new" << "good" << 3
        << QStringList{"Die Datenbank existiert noch nicht.\r\n(Pfad = <path>)\r\nMöchten Sie hier eine neue "
                       "Datenbank anlegen?"}
        << QStringList();
    QTest::newRow("a new database, Dutch")
        << "new" << "good" << 1
        << QStringList{"De database bestaat nog niet.\r\n(pad = <path>)\r\nWilt u hier een nieuwe database maken?"}
        << QStringList();
    QTest::newRow("a restore offered, English")
        << "missing" << "good" << 2
        << QStringList{"The database does not exist or cannot be reached. The database path is correct and can be "
                       "reached. Please contact your administrator.\r\n(path = <path>)\r\nDo you want to try to restore a "
                       "backup so that Archivon can start again?"}
        << QStringList();
    QTest::newRow("a restore offered, German")
        << "missing" << "good" << 3
        << QStringList{"Die Datenbank existiert nicht oder ist nicht erreichbar. Der Datenbankpfad ist korrekt und "
                       "erreichbar. Bitte wenden Sie sich an Ihren Administrator.\r\n(Pfad = <path>)\r\nMöchten Sie versuchen, "
                       "eine Sicherung wiederherzustellen, damit Archivon wieder starten kann?"}
        << QStringList();
    QTest::newRow("another kind of file, German")
        << "letter" << "good" << 3
        << QStringList{"Die Datei ist keine Datenbank von Archivon und wird weder verwendet noch geändert. Geben Sie "
                       "in der INI-Datei eine Datenbank von Archivon an oder eine neue Datei.\r\n(Pfad = <path>)"}
        << QStringList();
    // There is no local database here on purpose: with one, an unreachable path is passed over in
    // silence and there would be no text to compare.
    QTest::newRow("no folder, English")
        << "unreachable" << "none" << 2
        << QStringList{"The database path cannot be reached. Please contact your administrator. The program will close.\r\n(path = <path>)"}
        << QStringList();
    QTest::newRow("no folder, German")
        << "unreachable" << "none" << 3
        << QStringList{"Der Datenbankpfad ist nicht erreichbar. Bitte wenden Sie sich an Ihren Administrator. Das Programm wird "
                       "beendet.\r\n(Pfad = <path>)"}
        << QStringList();
    // Two messages, and their order counts: the local database is tried first, so its message
    // comes before that of the shared one.
    QTest::newRow("the local database is missing, English")
        << "unreachable" << "missing" << 2
        << QStringList{"The local database was not found; the program works without a local database. Set it again "
                       "on the page Other of the settings.\r\n(path = <local>)",
                       "The database path cannot be reached. Please contact your administrator. The program will close.\r\n(path = <path>)"}
        << QStringList();
    QTest::newRow("the local database is missing, German")
        << "unreachable" << "missing" << 3
        << QStringList{"Die lokale Datenbank wurde nicht gefunden; das Programm arbeitet ohne lokale Datenbank. "
                       "Stellen Sie sie auf der Seite Sonstiges der Einstellungen neu ein.\r\n(Pfad = <local>)",
                       "Der Datenbankpfad ist nicht erreichbar. Bitte wenden Sie sich an Ihren Administrator. Das Programm wird "
                       "beendet.\r\n(Pfad = <path>)"}
        << QStringList();
    // Nothing is told when both open. The list holds one caption and one text, so a second box,
    // for the shared database, would fail the row.
    QTest::newRow("the local database opens, English")
        << "opens" << "good" << 2 << QStringList()
        << QStringList{"Database connection", "Establishing connection to the database"};
    QTest::newRow("the local database opens, German")
        << "opens" << "good" << 3 << QStringList()
        << QStringList{"Datenbankverbindung", "Verbindung mit der Datenbank wird hergestellt"};
}

void tst_DbLocation::startUpTexts()
{
    QFETCH(QString, shared);
    QFETCH(QString, local);
    QFETCH(int, language);
    QFETCH(QStringList, told);
    QFETCH(QStringList, busy);

    // Puts captions and texts into one list in the order they are set, so a box must set its
    // caption first to match the rows.
    class TextBox final : public BusyIndicator {
    public:
        explicit TextBox(QStringList &texts)
            : m_texts(texts)
        {
        }
        void setCaption(const QString &caption) override { m_texts << caption; }
        void setText(const QString &text) override { m_texts << text; }
        void showBusy() override {}
        void refresh() override {}
        void closeBusy() override {}

    private:
        QStringList &m_texts;
    };
    QStringList boxTexts;
    BusyIndicator::setFactory([&boxTexts] { return std::make_unique<TextBox>(boxTexts); });
    const auto restore = qScopeGuard([] { BusyIndicator::setFactory(nullptr); });

    QString sharedPath = path(QStringLiteral("shared.db"));
    // For "none" the path is empty and the INI file gets the key with nothing after it, which must
    // count as no local database and not as a missing one.
    const QString localPath = local == QLatin1String("good") ? goodDatabase(QStringLiteral("lokaal.db"))
        : local == QLatin1String("missing")                ? path(QStringLiteral("weg/lokaal.db"))
                                                           : QString();
    if (shared == QLatin1String("letter"))
        QVERIFY(writeTestFile(sharedPath, QByteArray("Beste klant,\n")));
    else if (shared == QLatin1String("unreachable"))
        sharedPath = path(QStringLiteral("gone/away/shared.db"));
    else if (shared == QLatin1String("opens"))
        goodDatabase(QStringLiteral("shared.db"));
    QVERIFY(writeTestFile(path(QStringLiteral("archivondesk.ini")),
                          "[settings]\narchivonlocaldb=" + QFile::encodeName(localPath)
                              + "\narchivondb=" + QFile::encodeName(sharedPath) + "\n"));
    ScriptedPrompts prompts;
    // Every question is answered No: nothing is made or restored.
    for (int i = 0; i < 3; ++i)
        prompts.answerNext(prompt::No);
    // The seams for repair and restore are not set: no row has a damaged file, and an offered
    // restore is refused.
    DbLocation::Seams seams;
    seams.iniPath = path(QStringLiteral("archivondesk.ini"));
    seams.fixDatabase = [](const QString &) { return 0; };
    seams.hasBackups = [&shared](const QString &) { return shared == QLatin1String("missing"); };
    MainState state;
    state.glbLanguage = language;
    // The outcome is dropped below, since openingOrder checks it; here only the words matter.
    DbLocation location(state, prompts, seams);
    (void)location.fncOpenDatabases();

    QStringList shown;
    for (const ScriptedPrompts::Shown &message : prompts.shown())
        shown << message.text;
    QStringList expected;
    // Each text is copied, because replace changes it in place and told is constant. A row may
    // hold <path>, <local> or, over its two messages, both.
    for (QString text : std::as_const(told))
        expected << text.replace(QStringLiteral("<path>"), sharedPath).replace(QStringLiteral("<local>"), localPath);
    QCOMPARE(shown, expected);
    if (!busy.isEmpty())
        QCOMPARE(boxTexts, busy);
}

void tst_DbLocation::unreachableServerIsSaid_data()
{
    // Lines added at the end of the data source's section, each with its own line end.
    QTest::addColumn<QByteArray>("where");
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("told");
    QTest::newRow("a socket that is not there, in Dutch")
        << QByteArray("Socket=/nergens/mysqld.sock\n") << 1
        << "De databaseserver is niet bereikbaar. De database archivon is gezocht op /nergens/mysqld.sock.";
    QTest::newRow("a port where no server listens, in English")
        << QByteArray("Server=127.0.0.1\nPort=1\n") << 2
        << "The database server cannot be reached. The database archivon was looked for at 127.0.0.1:1.";
    QTest::newRow("a port where no server listens, in German")
        << QByteArray("Server=127.0.0.1\nPort=1\n") << 3
        << "Der Datenbankserver ist nicht erreichbar. Die Datenbank archivon wurde auf 127.0.0.1:1 gesucht.";
}

// A server that does not answer (stopped, not there) is said in the
// person's language, with where it was looked for; the start then ends.
void tst_DbLocation::unreachableServerIsSaid()
{
    QFETCH(QByteArray, where);
    QFETCH(int, language);
    QFETCH(QString, told);
    // where goes last so that its lines fall within the ArchivonDb section. The MariaDB driver
    // makes this a server and not a file, the case for which fncGetDbPath gives -2.
    QVERIFY(writeTestFile(path(QStringLiteral("odbc.ini")),
                          "[ArchivonDb]\nDriver=MariaDB\nDatabase=archivon\nUser=jan\nPassword=\n" + where));
    // The INI file has its section but no key for a database, so the search goes on to the data
    // source.
    QVERIFY(writeTestFile(path(QStringLiteral("archivondesk.ini")), "[settings]\n"));
    ScriptedPrompts prompts;
    DbLocation::Seams seams;
    seams.iniPath = path(QStringLiteral("archivondesk.ini"));
    MainState state;
    state.glbLanguage = language;
    DbLocation location(state, prompts, seams);
    // No local database is named either, so there is nothing to go on with.
    QCOMPARE(int(location.fncOpenDatabases().kind), int(DbLocation::Opened::EndAtOnce));
    QCOMPARE(prompts.shown().size(), 1);
    // Only the beginning is compared, which leaves room for more text after it; on a failure the
    // whole message is printed.
    QVERIFY2(prompts.shown().first().text.startsWith(told), qPrintable(prompts.shown().first().text));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_DbLocation)
#include "tst_DbLocation.moc"
