/*
 * Checks the upkeep of an SQLite database on real files: the daily check with its backup and
 * pruning, the restore, the repair, and the opening of data sources. Tests work in a fresh folder
 * that init makes and fill it with copies of a template that initTestCase builds once. A marker
 * row in tblSettings tells the copies apart, so a test can see which file ended up under which
 * name. The maintenance gets its day as an argument, the fixed kToday. Busy boxes are counted
 * through a factory, and cleanup demands that none is still open.
 */
#include "BusyIndicator.h"
#include "ChildProgram.h"
#include "DatabaseLocation.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "modData.h"
#include "modDataBase_maintenance.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <functional>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The last day of a month: 30 days back is still 20240101, 31 days back is 20231231, so the longer
// rows cross a month and a year.
const QDate kToday(2024, 1, 31);

// Backups by how many days before today they were taken: "good", or the
// kind of damage they have.
using Backups = QMap<int, QString>;

// Every busy box the maintenance opens, and whether it was closed again.
struct BusyLog {
    QStringList captions;
    // Goes up when a box is made and down at its first close. Destroying a box without closing it
    // does not lower the count.
    int open = 0;
};

// Keeps only a reference to the log, so the log has to outlive the box; here it is a member of the
// test object.
class RecordingBusy final : public BusyIndicator {
public:
    explicit RecordingBusy(BusyLog &log) : m_log(log) { ++m_log.open; }
    void setCaption(const QString &caption) override { m_log.captions << caption; }
    void setText(const QString &) override { }
    void showBusy() override { }
    void refresh() override { }
    // Only the first call counts. Otherwise one box closed twice would hide another that was left
    // open.
    void closeBusy() override
    {
        if (!m_closed)
            --m_log.open;
        m_closed = true;
    }

private:
    BusyLog &m_log;
    bool m_closed = false;
};

// Answers the question to log off by running an action first (the other
// users leave) and then the scripted answer.
class ActingPrompts final : public PromptService {
public:
    // Registers itself for its whole lifetime and afterwards leaves no service registered, rather
    // than the one that was there before.
    ActingPrompts() { PromptService::setInstance(this); }
    ~ActingPrompts() override { PromptService::setInstance(nullptr); }
    // The action is taken out of beforeAnswer before it runs, so it happens at the first question
    // only. Once the scripted answers are used up, the default answer for the box's style is
    // given, so a repeated question cannot run past the list.
    int msgBox(const QString &text, int style, const QString &title) override
    {
        shown << text;
        Q_UNUSED(title)
        if (beforeAnswer)
            std::exchange(beforeAnswer, nullptr)();
        return answers.isEmpty() ? prompt::defaultAnswer(style) : answers.takeFirst();
    }
    // Behaves like a dismissed box: the default text comes back, with accepted set to false.
    QString inputBox(const QString &, const QString &, const QString &defaultText, bool *accepted)
    {
        if (accepted)
            *accepted = false;
        return defaultText;
    }
    QStringList shown;
    QList<int> answers;
    std::function<void()> beforeAnswer;
};

// Reads the row that the template got in initTestCase and that makeGood overwrote with the copy's
// own mark.
QString marker(const QString &path)
{
    QString why;
    DbConnection connection = DbConnection::openSqlite(path, &why);
    return scalar(connection, QStringLiteral("select Value from tblSettings where Section = 'Test'")).toString();
}

// The existence test comes first, so a missing file is a plain no. integrity_check answers with
// the single word ok only if it finds no fault, and it compares indexes with their tables, so a
// file with an emptied index is not good either.
bool isGood(const QString &path)
{
    if (!QFileInfo::exists(path))
        return false;
    DbConnection connection = DbConnection::openSqlite(path);
    return scalar(connection, QStringLiteral("PRAGMA integrity_check")).toString() == QLatin1String("ok");
}

// The bytes differ from run to run. The array may start uninitialized because the loop writes all
// of it.
QByteArray randomBytes(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(QRandomGenerator::global()->bounded(256));
    return bytes;
}

} // namespace

class tst_modDataBase_maintenance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fixDatabase_data();
    void fixDatabase();
    void fixDatabaseLeavesFileInUseAlone();
    void pruning_data();
    void pruning();
    void backupsGoBesideTheRealFile();
    void dailyRunKilledAnywhereIsFinished();
    void prunesWhatAStoppedRunLeft();
    void nameNeverMissingAndWorkFoldersCleared_data();
    void nameNeverMissingAndWorkFoldersCleared();
    void restore_data();
    void restore();
    void restoreWaitsForOtherUsers_data();
    void restoreWaitsForOtherUsers();
    void unlockAndRepair_data();
    void unlockAndRepair();
    void fillIdField();
    void openExServer_data();
    void openExServer();
    void refusedOpeningSaysWhy_data();
    void refusedOpeningSaysWhy();

private:
    QString db() const { return m_folder->filePath(QStringLiteral("ArchivonDb.db")); }
    QString at(const QString &name) const { return m_folder->filePath(name); }
    // dated(0) is ArchivonDb20240131.db and dated(3) is ArchivonDb20240128.db. pruning passes
    // other stems and extensions.
    QString dated(int daysBack, const QString &stem = QStringLiteral("ArchivonDb"),
                  const QString &extension = QStringLiteral(".db")) const
    {
        return at(stem + kToday.addDays(-daysBack).toString(QStringLiteral("yyyyMMdd")) + extension);
    }
    // A sound database of the current schema, told apart by its marker.
    void makeGood(const QString &path, const QString &mark);
    void makeBroken(const QString &path, const QString &kind);
    // The folder's files, less the lock files every connection leaves.
    QStringList names() const
    {
        // Folders and hidden entries are listed too, because work folders have names that start
        // with a dot and would go unnoticed otherwise.
        QStringList all =
            QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        all.removeIf([](const QString &name) { return name.endsWith(QLatin1String(".lock")); });
        return all;
    }

    // Lives as long as the test object, while m_folder is replaced before each row.
    QTemporaryDir m_template;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    BusyLog m_busy;
};

void tst_modDataBase_maintenance::initTestCase()
{
    QString why;
    // createIfMissing has to be asked for. Without it a missing file is not made, which
    // unlockAndRepair checks.
    DbConnection connection =
        DbConnection::openSqlite(m_template.filePath(QStringLiteral("template.db")), &why, {.createIfMissing = true});
    QVERIFY2(!connection.isNull(), qPrintable(why));
    QVERIFY2(bringToCurrentSchema(connection, &why), qPrintable(why));
    // An index with rows, for damage that a repair can mend.
    QVERIFY(!dbExecute(connection, QStringLiteral("create table tblTest (x INTEGER)")).isError());
    // fixDatabase counts these 300 rows again after a repair, so rows lost together with the index
    // would be noticed.
    for (int i = 0; i < 300; ++i)
        QVERIFY(!dbExecute(connection, QStringLiteral("insert into tblTest (x) values (?)"), {i}).isError());
    QVERIFY(!dbExecute(connection, QStringLiteral("create index indTest on tblTest (x)")).isError());
    // The row must exist in the template: makeGood only updates it, and an update that matches no
    // row changes nothing and reports no error.
    QVERIFY(!dbExecute(connection, QStringLiteral("insert into tblSettings (Section, SKey, Value) "
                                                  "values ('Test', 'Marker', 'template')"))
                 .isError());
}

// Runs before each row of each test. Assigning a new folder deletes the one before it together
// with its files.
void tst_modDataBase_maintenance::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_busy = {};
    BusyIndicator::setFactory([this] { return std::make_unique<RecordingBusy>(m_busy); });
}

void tst_modDataBase_maintenance::cleanup()
{
    // The factory holds a pointer to this object, so it is taken out before the test ends.
    BusyIndicator::setFactory({});
    QCOMPARE(m_busy.open, 0); // every busy box is closed on every way out
    m_prompts.reset();
}

// The path must be free, because QFile::copy does not overwrite. A failing QVERIFY leaves only
// this helper: the test is marked as failed, but the slot that called it goes on.
void tst_modDataBase_maintenance::makeGood(const QString &path, const QString &mark)
{
    QVERIFY(QFile::copy(m_template.filePath(QStringLiteral("template.db")), path));
    // Sets known permissions, which fixDatabase later expects to find on the backup as well.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    DbConnection connection = DbConnection::openSqlite(path);
    QVERIFY(!dbExecute(connection, QStringLiteral("update tblSettings set Value = ? where Section = 'Test'"), {mark})
                 .isError());
}

// The kinds need checks of different depth. Random bytes are no database at all, an empty file
// opens but has no tables, a truncated one has lost pages, and a damaged index leaves the table's
// rows readable. Any other name ends up as a damaged index. The last two start as good copies
// whose marker is the kind's name.
void tst_modDataBase_maintenance::makeBroken(const QString &path, const QString &kind)
{
    if (kind == QLatin1String("random bytes")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(randomBytes(64 * 1024));
        return;
    }
    if (kind == QLatin1String("empty")) {
        QFile file(path);
        // Opening for writing makes a file of 0 bytes, which SQLite accepts as a database without
        // tables.
        QVERIFY(file.open(QIODevice::WriteOnly));
        return;
    }
    makeGood(path, kind);
    if (kind == QLatin1String("truncated")) {
        QFile file(path);
        // The header at the start survives, but most of the pages it speaks of are gone.
        QVERIFY(file.resize(file.size() / 3));
        return;
    }
    // "damaged index": the index's root page emptied, its rows still in the
    // table.
    qint64 root = 0;
    qint64 pageSize = 0;
    {
        // The block ends the connection before the file is changed underneath it.
        DbConnection connection = DbConnection::openSqlite(path);
        root = scalar(connection, QStringLiteral("select rootpage from sqlite_master where name = 'indTest'")).toLongLong();
        pageSize = scalar(connection, QStringLiteral("PRAGMA page_size")).toLongLong();
    }
    // Page 1 belongs to SQLite's schema table, so an index root is always above 1. A smaller value
    // means that the index was not found.
    QVERIFY(root > 1 && pageSize > 0);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QByteArray page(int(pageSize), '\0');
    page[0] = 0x0A; // an index leaf without cells
    // Bytes 5 and 6 say where the cells begin, high byte first. Without cells that is the end of
    // the page: 4096 is written as 0x10, 0x00.
    page[5] = char((pageSize >> 8) & 0xFF);
    page[6] = char(pageSize & 0xFF);
    // SQLite counts pages from 1, so page n starts at (n - 1) * pageSize.
    QVERIFY(file.seek((root - 1) * pageSize));
    QCOMPARE(file.write(page), pageSize);
}

void tst_modDataBase_maintenance::fixDatabase_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<bool>("backupKept");
    QTest::addColumn<bool>("putAside");
    QTest::newRow("sound file: checked backup, nothing else") << "good" << 0 << true << false;
    // The backup kept here holds the mended database, since fixDatabase requires it to pass the
    // integrity check; the damaged file survives under the put-aside name.
    QTest::newRow("damaged index: rebuilt, damaged file put aside") << "damaged index" << 0 << true << true;
    QTest::newRow("random bytes: no backup, file left") << "random bytes" << modDataBase::kFileError << false << false;
    QTest::newRow("truncated: no backup, file left") << "truncated" << modDataBase::kFileError << false << false;
}

void tst_modDataBase_maintenance::fixDatabase()
{
    QFETCH(QString, kind);
    QFETCH(qint32, result);
    QFETCH(bool, backupKept);
    QFETCH(bool, putAside);
    if (kind == QLatin1String("good"))
        makeGood(db(), QStringLiteral("live"));
    else
        makeBroken(db(), kind);
    // The bytes before the run, for the rows in which the file must come out unchanged.
    const QByteArray before = [this] {
        QFile file(db());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();

    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, db(), kToday), result);
    QCOMPARE(QFileInfo::exists(dated(0)), backupKept);
    if (backupKept) {
        QVERIFY(isGood(dated(0)));
        // The backup holds the same data as the database, so it must not be open to more people
        // than the database is.
        QCOMPARE(QFile::permissions(dated(0)), QFile::permissions(db()));
    }
    const QString aside = at(QStringLiteral("ArchivonDbCorrupt20240131.db"));
    QCOMPARE(QFileInfo::exists(aside), putAside);
    if (result == 0) {
        QVERIFY(isGood(db()));
        // All 300 rows must still be there after a rebuild: the damage was in the index, not in
        // the table.
        QCOMPARE(scalar(DbConnection::openSqlite(db()), QStringLiteral("select count(*) from tblTest")).toInt(), 300);
    } else {
        QFile file(db());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY2(file.readAll() == before, "a file that cannot be repaired is left as it was");
    }
    // No work files are left behind, whatever happened.
    for (const QString &name : names())
        QVERIFY2(!name.startsWith(QLatin1Char('.')), qPrintable(name));
    QVERIFY(m_prompts->shown().isEmpty());

    // Today's backup exists by now, so a second run on the same day has nothing to do.
    if (result == 0)
        QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, db(), kToday), modDataBase::kNothingDone);
}

void tst_modDataBase_maintenance::fixDatabaseLeavesFileInUseAlone()
{
    makeGood(db(), QStringLiteral("live"));
    {
        // An open connection is enough to count as use, even without a statement running. The run
        // then makes no backup, so a later one that day can still do the work.
        DbConnection user = DbConnection::openSqlite(db());
        QVERIFY(!user.isNull());
        QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, db(), kToday), modDataBase::kNothingDone);
        QVERIFY(!QFileInfo::exists(dated(0)));
    }
    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, db(), kToday), 0);
    QVERIFY(QFileInfo::exists(dated(0)));
    // Neither an empty path nor a missing file is an error: both give 0, and no backup is made for
    // the missing one.
    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, QString(), kToday), 0);
    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, at(QStringLiteral("missing.db")), kToday), 0);
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("missing20240131.db"))));
}

void tst_modDataBase_maintenance::pruning_data()
{
    QTest::addColumn<QString>("file");          // the database's name
    QTest::addColumn<QList<int>>("good");      // days back of the good backups already there
    QTest::addColumn<QList<int>>("damaged");   // days back of damaged ones
    QTest::addColumn<QString>("damage");       // the kind of damage they have
    QTest::addColumn<QList<int>>("left");      // days back of the backups left, today's included
    const QList<int> none;
    // Eight older backups and today's make nine. Seven stay, so days 7 and 8 go.
    QTest::newRow("nine backups: the two oldest go")
        << "ArchivonDb.db" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8} << none << "" << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // A damaged backup is put aside: it neither counts nor is restored.
    QTest::newRow("truncated backups are put aside, seven good ones stay")
        << "ArchivonDb.db" << QList<int>{2, 4, 6, 8, 10, 12, 14} << QList<int>{1, 3, 30} << "truncated"
        << QList<int>{0, 2, 4, 6, 8, 10, 12};
    // Counted as backups, the six damaged ones and today's would fill all seven places and push
    // out day 9, the only good older one.
    QTest::newRow("six damaged that look whole do not push out the good one")
        << "ArchivonDb.db" << QList<int>{9} << QList<int>{1, 2, 3, 4, 5, 6} << "damaged index" << QList<int>{0, 9};
    // Forty and today's make 41, so 34 have to go in a single run.
    QTest::newRow("no cap: forty backups pruned to seven")
        << "ArchivonDb.db" << [] { QList<int> all; for (int d = 1; d <= 40; ++d) all << d; return all; }()
        << none << "" << QList<int>{0, 1, 2, 3, 4, 5, 6};
    QTest::newRow("any database name is pruned")
        << "Local.sqlite" << QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 9} << none << "" << QList<int>{0, 1, 2, 3, 4, 5, 6};
    // Without a suffix the date ends the name, as in karvel20240130.
    QTest::newRow("a name without extension")
        << "karvel" << QList<int>{1, 2, 3, 4, 5, 6, 7} << none << "" << QList<int>{0, 1, 2, 3, 4, 5, 6};
}

void tst_modDataBase_maintenance::pruning()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, good);
    QFETCH(QList<int>, damaged);
    QFETCH(QString, damage);
    QFETCH(QList<int>, left);
    const QFileInfo info(at(file));
    const QString stem = info.completeBaseName();
    // The dot belongs to the extension and is left out when there is none; otherwise the expected
    // names would end in a dot.
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    makeGood(info.filePath(), QStringLiteral("live"));
    for (int day : good)
        makeGood(dated(day, stem, extension), QStringLiteral("backup"));
    for (int day : damaged)
        makeBroken(dated(day, stem, extension), damage);
    // Files that only look a little like backups are none.
    const QStringList others{stem + QStringLiteral("Corrupt20231201") + extension,
                             stem + QStringLiteral("20231399") + extension,
                             stem + QStringLiteral("2023120") + extension, QStringLiteral("Other20231201.db")};
    // These are sound databases, so only their names can keep them out: one has Corrupt before the
    // date, one a month 13, one only seven digits and one another stem.
    for (const QString &other : others)
        makeGood(at(other), QStringLiteral("other"));

    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, info.filePath(), kToday), 0);
    QStringList expected{file};
    for (int day : left)
        expected << QFileInfo(dated(day, stem, extension)).fileName();
    // A damaged backup keeps its own date and gets Corrupt after it, as in
    // ArchivonDb20240130Corrupt.db. A damaged live file is named the other way round, with Corrupt
    // before today's date.
    for (int day : damaged)
        expected << QFileInfo(dated(day, stem, QStringLiteral("Corrupt") + extension)).fileName();
    expected << others;
    // names() lists by name, while the expected names were added group by group.
    expected.sort();
    QCOMPARE(names(), expected);
}

void tst_modDataBase_maintenance::backupsGoBesideTheRealFile()
{
    QTemporaryDir elsewhere;
    makeGood(db(), QStringLiteral("live"));
    const QString link = elsewhere.filePath(QStringLiteral("Shortcut.db"));
    // Makes a symbolic link called Shortcut.db in another folder that points to the database.
    QVERIFY(QFile::link(db(), link));
    // The path passed in is the link's, yet the backup has to take its name and folder from the
    // file behind it.
    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, link, kToday), 0);
    QVERIFY(isGood(dated(0)));
    QVERIFY(!QFileInfo::exists(elsewhere.filePath(QStringLiteral("Shortcut20240131.db"))));
}

// Lets a child program do the daily run once to the end and list its statement numbers, then
// repeats the run for each number and kills the child just before that statement. After each kill
// an ordinary run in this process has to arrive at the same set of files.
void tst_modDataBase_maintenance::dailyRunKilledAnywhereIsFinished()
{
    const QString today = kToday.toString(QStringLiteral("yyyyMMdd"));
    // Seven older backups are one too many once today's is added, so a complete run also has to
    // prune day 7.
    auto lay = [this] {
        makeGood(db(), QStringLiteral("live"));
        for (int day = 1; day <= 7; ++day)
            makeGood(dated(day), QStringLiteral("backup"));
    };
    QStringList expected{QStringLiteral("ArchivonDb.db")};
    for (int day = 0; day <= 6; ++day)
        expected << QFileInfo(dated(day)).fileName();
    expected.sort();

    lay();
    QTemporaryDir elsewhere;
    const QString listing = elsewhere.filePath(QStringLiteral("listing"));
    const ChildRun counted = runChild(QStringLiteral(MAINTENANCE_CHILD), {db(), today, QStringLiteral("--list"), listing});
    QCOMPARE(counted.result, QStringLiteral("0"));
    QCOMPARE(names(), expected);
    const QList<qint64> points = statementNumbers(listing);
    // Without a minimum, an empty listing would let the loop below pass without testing anything.
    QVERIFY(points.size() >= 8);

    for (const qint64 point : points) {
        // A new folder for each point, so that nothing the killed child left behind reaches the
        // next one.
        m_folder = std::make_unique<QTemporaryDir>();
        lay();
        const ChildRun stopped =
            runChild(QStringLiteral(MAINTENANCE_CHILD), {db(), today, QStringLiteral("--kill-before"), QString::number(point)});
        const QString where = QStringLiteral("killed before statement %1").arg(point);
        // A child that ended by itself would prove nothing about this point.
        QVERIFY2(stopped.killed, qPrintable(where));
        // The next start runs the day's maintenance to its end: today's
        // backup and the six newest, checked, nothing else.
        const qint32 result = modDataBase::fncFixDatabase(*m_prompts, db(), kToday);
        // Both answers are right: 0 when the backup was still to be made, kNothingDone when it was
        // already in place before the kill.
        QVERIFY2(result == 0 || result == modDataBase::kNothingDone, qPrintable(where));
        QVERIFY2(names() == expected, qPrintable(where + QStringLiteral(": ") + names().join(QLatin1Char(' '))));
        QVERIFY(isGood(dated(0)) && isGood(db()));
        // The live marker shows that no backup has taken the database's place.
        QCOMPARE(marker(db()), QStringLiteral("live"));
    }
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_modDataBase_maintenance::prunesWhatAStoppedRunLeft()
{
    // Today's backup in place, the pruning not done: as a run stopped
    // between the two leaves it.
    makeGood(db(), QStringLiteral("live"));
    // Days 0 to 8 are nine backups, so 7 and 8 are too many.
    for (int day = 0; day <= 8; ++day)
        makeGood(dated(day), QStringLiteral("backup"));
    // kNothingDone speaks of the backup only: the run still prunes, as the list of names below
    // shows.
    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, db(), kToday), modDataBase::kNothingDone);
    QStringList expected{QStringLiteral("ArchivonDb.db")};
    for (int day = 0; day <= 6; ++day)
        expected << QFileInfo(dated(day)).fileName();
    expected.sort();
    QCOMPARE(names(), expected);
    // Done, a later run that day touches nothing.
    QCOMPARE(modDataBase::fncFixDatabase(*m_prompts, db(), kToday), modDataBase::kNothingDone);
    QCOMPARE(names(), expected);
}

void tst_modDataBase_maintenance::nameNeverMissingAndWorkFoldersCleared_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("daily repair") << "fix";
    QTest::newRow("repair of a file that does not open") << "repair";
    QTest::newRow("restore") << "restore";
}

// Whatever the maintenance puts in the database's place arrives in one
// rename over it: the name is never gone, so a program that stops in
// between leaves the database where it was. And the work folders a killed
// run left behind go with the next run on that database, those of other
// databases stay.
void tst_modDataBase_maintenance::nameNeverMissingAndWorkFoldersCleared()
{
    QFETCH(QString, operation);
    // Gives all three operations something to replace.
    makeBroken(db(), QStringLiteral("damaged index"));
    // The mark 1 shows up in the database after a restore only; the two repairs must keep the live
    // file's own marker.
    makeGood(dated(1), QStringLiteral("1"));
    // The database's file name stands between the leading dot and -work-, which ties a folder to
    // its database.
    const QString own = at(QStringLiteral(".ArchivonDb.db-work-Ab12Cd"));
    const QString other = at(QStringLiteral(".Other.db-work-Ab12Cd"));
    // As a killed run leaves them: with the run's mark, no longer held.
    for (const QString &folder : {own, other}) {
        // The folder inside makes the clearing deal with more than plain files.
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));
        QFile file(folder + QStringLiteral("/copy"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64 * 1024, 'x'));
        QFile mark(folder + QLatin1Char('/') + modDataBase::WorkFolder::markName());
        QVERIFY(mark.open(QIODevice::WriteOnly));
    }

    // Non-blocking, so that the reading loop below ends once the events are used up instead of
    // waiting for more.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    QVERIFY(watch >= 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    // A name reports IN_MOVED_FROM when it is renamed away and IN_DELETE when it is removed. A
    // file that is renamed over reports neither for its name, so the database's name among these
    // events means that it was missing for a while. The watch has to be in place before the
    // maintenance runs.
    QVERIFY(::inotify_add_watch(watch, QFile::encodeName(m_folder->path()).constData(), IN_MOVED_FROM | IN_DELETE) >= 0);
    PromptService &prompts = *m_prompts;
    const qint32 result = operation == QLatin1String("fix")      ? modDataBase::fncFixDatabase(prompts, db(), kToday)
        : operation == QLatin1String("repair")                   ? modDataBase::fncUnlockAndRepair(prompts, db(), kToday)
                                                                 : modDataBase::fncCreateNewFromOldDb(prompts, db(), kToday);
    QCOMPARE(result, 0);
    QVERIFY(isGood(db()));
    QCOMPARE(marker(db()), operation == QLatin1String("restore") ? QStringLiteral("1") : QStringLiteral("damaged index"));
    QStringList gone;
    // read fills this with several events in a row; the alignment is needed to look at them as
    // inotify_event.
    alignas(inotify_event) char buffer[64 * 1024];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
        for (char *p = buffer; p < buffer + got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(p);
            if (event->len > 0)
                gone << QFile::decodeName(event->name);
            // len is the space the name takes, padding included, so the next event starts right
            // behind it. Events differ in length and cannot be walked as an array.
            p += sizeof(inotify_event) + event->len;
        }
    }
    QVERIFY2(!gone.contains(QStringLiteral("ArchivonDb.db")), qPrintable(gone.join(QLatin1Char(' '))));
    // All three operations keep the damaged file under the put-aside name.
    QVERIFY(QFileInfo::exists(at(QStringLiteral("ArchivonDbCorrupt20240131.db"))));
    QVERIFY(!QFileInfo::exists(own));
    QVERIFY(QFileInfo::exists(other + QStringLiteral("/copy")));
}

void tst_modDataBase_maintenance::restore_data()
{
    QTest::addColumn<QString>("live");            // the database file: "missing", "random bytes", …
    QTest::addColumn<Backups>("backups"); // days back → "good" or a kind of damage
    QTest::addColumn<bool>("asideTaken");         // a file of today's put-aside name exists already
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QString>("restored");        // marker of the backup restored, or empty
    // Today's backup is the newest but truncated, so the search goes on to day 3 and stops there,
    // before day 6.
    QTest::newRow("newest good backup, the damaged one of today skipped")
        << "random bytes" << Backups{{0, "truncated"}, {3, "good"}, {6, "good"}} << false << 0 << "3";
    // The empty file of day 1 opens without complaint as a database without tables, so opening
    // alone is not enough to accept it.
    QTest::newRow("a backup that merely opens is no backup")
        << "random bytes" << Backups{{1, "empty"}, {5, "good"}} << false << 0 << "5";
    // Day 20 is still within reach; the next row shows that day 21 is not.
    QTest::newRow("missing file restored, nothing put aside")
        << "missing" << Backups{{20, "good"}} << false << 0 << "20";
    QTest::newRow("older than twenty days: nothing to restore")
        << "random bytes" << Backups{{21, "good"}} << false << modDataBase::kNoBackup << "";
    QTest::newRow("second put-aside on one day gets its own name")
        << "random bytes" << Backups{{2, "good"}} << true << 0 << "2";
}

void tst_modDataBase_maintenance::restore()
{
    QFETCH(QString, live);
    QFETCH(Backups, backups);
    QFETCH(bool, asideTaken);
    QFETCH(qint32, result);
    QFETCH(QString, restored);
    if (live != QLatin1String("missing"))
        makeBroken(db(), live);
    for (auto it = backups.cbegin(); it != backups.cend(); ++it) {
        // The marker is the number of days back, so it tells afterwards which backup was restored.
        if (it.value() == QLatin1String("good"))
            makeGood(dated(it.key()), QString::number(it.key()));
        else
            makeBroken(dated(it.key()), it.value());
    }
    const QString aside = at(QStringLiteral("ArchivonDbCorrupt20240131.db"));
    if (asideTaken)
        makeGood(aside, QStringLiteral("earlier"));

    QCOMPARE(modDataBase::fncCreateNewFromOldDb(*m_prompts, db(), kToday), result);
    // One box with this caption, also when no backup is found.
    QCOMPARE(m_busy.captions, QStringList{QStringLiteral("Database restore")});
    if (restored.isEmpty()) {
        // Without a usable backup the database's name ends up free: the damaged file was put aside
        // all the same, which the end of this test checks.
        QVERIFY(!QFileInfo::exists(db()));
        QCOMPARE(m_prompts->shown().size(), 1);
        QVERIFY(m_prompts->shown().first().text.startsWith(QStringLiteral("Fout bij het openen")));
        // Only the bits under 0xF0 are compared, so the rest of the style is left open.
        QCOMPARE(m_prompts->shown().first().style & 0xF0, int(prompt::Critical));
    } else {
        QVERIFY(isGood(db()));
        QCOMPARE(marker(db()), restored);
        QVERIFY(m_prompts->shown().isEmpty());
    }
    if (live == QLatin1String("missing")) {
        QVERIFY(!QFileInfo::exists(aside));
    } else if (asideTaken) {
        // The file put aside earlier must not be overwritten; the new one gets -2 after the date.
        QCOMPARE(marker(aside), QStringLiteral("earlier"));
        QVERIFY(QFileInfo::exists(at(QStringLiteral("ArchivonDbCorrupt20240131-2.db"))));
    } else {
        QVERIFY(QFileInfo::exists(aside));
    }
    // The backups stay as they were.
    for (auto it = backups.cbegin(); it != backups.cend(); ++it)
        QVERIFY(QFileInfo::exists(dated(it.key())));
}

void tst_modDataBase_maintenance::restoreWaitsForOtherUsers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<qint32>("result");
    QTest::newRow("restore: cancel is no success") << "restore" << QList<int>{prompt::Cancel} << modDataBase::kCancelled;
    QTest::newRow("restore: OK once the others left") << "restore" << QList<int>{prompt::Ok} << 0;
    QTest::newRow("repair: cancel is no success") << "repair" << QList<int>{prompt::Cancel} << modDataBase::kCancelled;
    QTest::newRow("repair: OK once the others left") << "repair" << QList<int>{prompt::Ok} << 0;
}

// While another program holds the file, nothing is put aside or replaced:
// the person is asked to have the others log off, and OK tries again.
void tst_modDataBase_maintenance::restoreWaitsForOtherUsers()
{
    QFETCH(QString, operation);
    QFETCH(QList<int>, answers);
    QFETCH(qint32, result);
    const bool restoring = operation == QLatin1String("restore");
    // The restore gets a file worth replacing, the repair a sound one, so that nothing but the
    // other user stands in the way.
    if (restoring)
        makeBroken(db(), QStringLiteral("random bytes"));
    else
        makeGood(db(), QStringLiteral("live"));
    makeGood(dated(1), QStringLiteral("1"));
    // Lets go of the scripted service before ActingPrompts registers itself, so that the two do
    // not overlap.
    m_prompts.reset();
    ActingPrompts prompts;
    prompts.answers = answers;
    // Stands for the other user. Opening must give a connection even on random bytes, which the
    // next line makes sure of.
    auto other = std::make_unique<DbConnection>(DbConnection::openSqlite(db()));
    QVERIFY(!other->isNull());
    // Runs while the question is on the screen, so the new attempt after OK finds the file free.
    // In the cancel rows the other user leaves as well, and the run must still end as cancelled.
    prompts.beforeAnswer = [&other] { other.reset(); };

    const qint32 got = restoring ? modDataBase::fncCreateNewFromOldDb(prompts, db(), kToday)
                                 : modDataBase::fncUnlockAndRepair(prompts, db(), kToday);
    QCOMPARE(got, result);
    // Exactly one question: after OK the attempt succeeds and does not ask again.
    QCOMPARE(prompts.shown,
             QStringList{QStringLiteral("Er zijn nog gebruikers ingelogd. Laat iedereen afloggen en klik dan op OK")});
    // The repair works on a sound file and has nothing to put aside, and a cancelled restore must
    // not have touched the file.
    QCOMPARE(QFileInfo::exists(at(QStringLiteral("ArchivonDbCorrupt20240131.db"))), restoring && result == 0);
    if (restoring && result == 0)
        QCOMPARE(marker(db()), QStringLiteral("1"));
}

void tst_modDataBase_maintenance::unlockAndRepair_data()
{
    QTest::addColumn<QString>("live");
    QTest::addColumn<qint32>("result");
    QTest::newRow("sound file: stable ids refilled") << "good" << 0;
    QTest::newRow("damaged index: repaired and refilled") << "damaged index" << 0;
    QTest::newRow("missing file: restored from the backup") << "missing" << 0;
    // -1 only stands for a result other than 0; the test does not compare the number itself.
    QTest::newRow("random bytes: reported, the error number returned") << "random bytes" << -1;
}

void tst_modDataBase_maintenance::unlockAndRepair()
{
    QFETCH(QString, live);
    QFETCH(qint32, result);
    // A good backup is there in each row. The row with random bytes expects an error all the same,
    // so the repair does not quietly fall back on the backup when the file exists.
    makeGood(dated(1), QStringLiteral("backup"));
    if (live == QLatin1String("missing")) {
        // The start's attempt to open it leaves no empty file in its place,
        // which would never be restored.
        QString why;
        QVERIFY(DbConnection::openSqlite(db(), &why).isNull());
        QVERIFY(!QFileInfo::exists(db()));
    }
    if (live == QLatin1String("good"))
        makeGood(db(), QStringLiteral("live"));
    else if (live != QLatin1String("missing"))
        makeBroken(db(), live);
    if (QFileInfo::exists(db())) {
        DbConnection connection = DbConnection::openSqlite(db());
        if (live != QLatin1String("random bytes")) {
            // Puts zeros and nulls into the stable ids of three tables, which the repair has to
            // fill from Id. The file of random bytes can take no rows, and a missing file gets its
            // content from the backup.
            for (const QString &sql :
                 {QStringLiteral("insert into tblDossierTypes (DossierType, TypeId) values ('zero', 0)"),
                  QStringLiteral("insert into tblDossierTypes (DossierType, TypeId) values ('null', null)"),
                  QStringLiteral("insert into tblTreeItem (Description, TreeItemId) values ('null', null)"),
                  QStringLiteral("insert into tblDocument (Description, DocId) values ('zero', 0)")})
                QVERIFY(!dbExecute(connection, sql).isError());
        }
    }

    const qint32 got = modDataBase::fncUnlockAndRepair(*m_prompts, db(), kToday);
    if (result != 0) {
        QVERIFY(got != 0);
        QCOMPARE(m_prompts->shown().size(), 1);
        // In the person's words: no procedure, no engine number.
        const ScriptedPrompts::Shown &told = m_prompts->shown().first();
        QCOMPARE(told.title, PromptService::applicationTitle());
        QVERIFY2(!told.text.contains(QLatin1String("fncUnlockAndRepair")), qPrintable(told.text));
        return;
    }
    QCOMPARE(got, 0);
    QVERIFY(m_prompts->shown().isEmpty());
    QVERIFY(isGood(db()));
    DbConnection connection = DbConnection::openSqlite(db());
    // The marker shows where the data came from: the backup for a missing file, otherwise the live
    // file itself. makeBroken uses the kind as the marker, so a damaged index is expected under
    // its own name.
    QCOMPARE(marker(db()), live == QLatin1String("missing") ? QStringLiteral("backup") : live == QLatin1String("good") ? QStringLiteral("live") : live);
    // Null is asked for separately, because null <> Id is null and not true in SQL, so such rows
    // would not be counted.
    for (const QString &sql : {QStringLiteral("select count(*) from tblDossierTypes where TypeId is null or TypeId <> Id"),
                               QStringLiteral("select count(*) from tblTreeItem where TreeItemId is null or TreeItemId <> Id"),
                               QStringLiteral("select count(*) from tblDocument where DocId is null or DocId <> Id")})
        QCOMPARE(scalar(connection, sql).toInt(), 0);
}

void tst_modDataBase_maintenance::fillIdField()
{
    makeGood(db(), QStringLiteral("live"));
    DbConnection connection = DbConnection::openSqlite(db());
    // The row with 77 has an id already; filling must not replace it with the value of Id.
    for (const QString &sql : {QStringLiteral("insert into tblDossierTabs (TabDescription, TabId) values ('zero', 0)"),
                               QStringLiteral("insert into tblDossierTabs (TabDescription, TabId) values ('null', null)"),
                               QStringLiteral("insert into tblDossierTabs (TabDescription, TabId) values ('kept', 77)")})
        QVERIFY(!dbExecute(connection, sql).isError());

    // Zeros and nulls alike: a null stable id breaks every join on it.
    QCOMPARE(modDataBase::fncFillIdField(QStringLiteral("tblDossierTabs"), QStringLiteral("Id"), QStringLiteral("TabId"),
                                         connection),
             0);
    // The rows that had zero and null now carry their own Id.
    QCOMPARE(scalar(connection, QStringLiteral("select count(*) from tblDossierTabs where TabId = Id")).toInt(), 2);
    QCOMPARE(scalar(connection, QStringLiteral("select TabId from tblDossierTabs where TabDescription = 'kept'")).toInt(), 77);

    DbError error;
    // A table name cannot be bound as a parameter and becomes part of the SQL text, so a name with
    // more in it has to be refused. The count on tblSettings at the end shows that the drop did
    // not run.
    QVERIFY(modDataBase::fncFillIdField(QStringLiteral("tblDossierTabs; drop table tblSettings"), QStringLiteral("Id"),
                                        QStringLiteral("TabId"), connection, &error)
            != 0);
    QVERIFY(error.isError());
    // Without an error object the return value alone has to report the missing table.
    QVERIFY(modDataBase::fncFillIdField(QStringLiteral("tblNothing"), QStringLiteral("Id"), QStringLiteral("X"),
                                        connection)
            != 0);
    QVERIFY(scalar(connection, QStringLiteral("select count(*) from tblSettings")).toInt() > 0);
}

void tst_modDataBase_maintenance::openExServer_data()
{
    QTest::addColumn<QString>("source"); // the lines of the data source's section, "" for no section
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("engine");
    QTest::newRow("no such data source") << "" << false << int(DbEngine::None);
    QTest::newRow("data source without driver") << "Description=nothing" << false << int(DbEngine::None);
    // The @ is replaced by the test's folder, where openExServer puts ex.db.
    QTest::newRow("file database") << "Driver=SQLite3\nDatabase=@/ex.db" << true << int(DbEngine::Sqlite);
    QTest::newRow("file database that is not there is not made")
        << "Driver=SQLite3\nDatabase=@/missing.db" << false << int(DbEngine::None);
    // The $ words are filled from environment variables; this is the only row that needs a server.
    QTest::newRow("MariaDB server with the source's own account")
        << "Driver=MariaDB Unicode\nServer=$HOST\nPort=$PORT\nUser=$USER\nPassword=$PASSWORD" << true
        << int(DbEngine::MySql);
    // Refused as a driver that is not opened; connection and engine must come back as for an
    // undefined source.
    QTest::newRow("SQL Server source through ODBC") << "Driver=FreeTDS\nServer=nowhere.invalid" << false
                                                    << int(DbEngine::None);
}

void tst_modDataBase_maintenance::openExServer()
{
    QFETCH(QString, source);
    QFETCH(bool, opened);
    QFETCH(int, engine);
    if (source.contains(QLatin1String("$HOST"))) {
        if (qEnvironmentVariableIsEmpty("ARCHIVON_TEST_MYSQL_HOST")) {
            // With CI set, a missing server is a failure, so the row cannot drop out there
            // unnoticed. Elsewhere it is skipped.
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("No MariaDB server for the tests.");
            QSKIP("No MariaDB server for the tests.");
        }
        // Turns $HOST into the value of ARCHIVON_TEST_MYSQL_HOST, and likewise for the other
        // three.
        for (const char *name : {"HOST", "PORT", "USER", "PASSWORD"})
            source.replace(QLatin1Char('$') + QLatin1String(name),
                           qEnvironmentVariable(QByteArray("ARCHIVON_TEST_MYSQL_") + name));
    }
    makeGood(at(QStringLiteral("ex.db")), QStringLiteral("ex"));
    const QString ini = at(QStringLiteral("odbc.ini"));
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A section of another name is always there, pointing to a file that does not exist.
        // Without a section ArchivonExS the opening has to fail rather than take this one.
        file.write("[ArchivonDb]\nDriver=SQLite3\nDatabase=/nowhere.db\n");
        if (!source.isEmpty())
            file.write(QStringLiteral("[ArchivonExS]\n%1\n").arg(source.replace(QLatin1Char('@'), m_folder->path())).toUtf8());
    }
    const QByteArray saved = qgetenv("ODBCINI");
    // Points the lookup of data sources to the file just written. It was closed at the end of the
    // block, so its content is on disk.
    qputenv("ODBCINI", QFile::encodeName(ini));
    DbConnection connection;
    const bool got = modDataBase::fncOpenExServer(connection);
    // Put back before the first comparison, because a failing QCOMPARE leaves the slot at once and
    // later tests would see the changed variable.
    qputenv("ODBCINI", saved);
    QCOMPARE(got, opened);
    QCOMPARE(int(connection.engine()), engine);
    QCOMPARE(connection.isOpen(), opened);
    // Opening a source must not create the file it names.
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("missing.db"))));
}

void tst_modDataBase_maintenance::refusedOpeningSaysWhy_data()
{
    QTest::addColumn<bool>("asSource"); // through a file data source; else the located file
    QTest::addColumn<QString>("file");  // "@" stands for the test's folder
    QTest::addColumn<int>("expectedNumber"); // -1: the engine's, whichever it is
    QTest::addColumn<QString>("expectedDescription"); // empty: any

    QTest::newRow("database opens") << false << "@/good.db" << 0 << "";
    QTest::newRow("missing file is not made") << false << "@/missing.db" << int(ENOENT)
                                              << "The database file @/missing.db does not exist.";
    // The two blanks in a row are right: the empty file name stands between them.
    QTest::newRow("no file named") << false << "" << int(ENOENT) << "The database file  does not exist.";
    // Only that there is an error is checked here, because the number and the text are the
    // engine's own.
    QTest::newRow("file that is no database") << false << "@/letter.db" << -1 << "";
    QTest::newRow("source's database opens") << true << "@/good.db" << 0 << "";
    QTest::newRow("source's missing file is not made")
        << true << "@/missing.db" << int(ENOENT) << "The database file @/missing.db does not exist.";
    QTest::newRow("source not defined") << true << "" << int(ENOENT) << "The data source Nowhere is not defined.";
}

void tst_modDataBase_maintenance::refusedOpeningSaysWhy()
{
    QFETCH(bool, asSource);
    QFETCH(QString, file);
    QFETCH(int, expectedNumber);
    QFETCH(QString, expectedDescription);
    file.replace(QLatin1Char('@'), m_folder->path());
    // The same folder goes into the expected text, since the message gives the full path.
    expectedDescription.replace(QLatin1Char('@'), m_folder->path());
    makeGood(at(QStringLiteral("good.db")), QStringLiteral("good"));
    {
        QFile letter(at(QStringLiteral("letter.db")));
        QVERIFY(letter.open(QIODevice::WriteOnly));
        // 2000 bytes of plain text, longer than SQLite's header of 100 bytes, so the file is
        // refused for its content and not for being short.
        letter.write(QByteArray("Dear sir,\n").repeated(200));
    }

    DbError error;
    DbConnection connection;
    if (asSource) {
        modDataBase::DataSourceEntry source;
        source.name = QStringLiteral("Nowhere");
        // An empty file name makes the source an undefined one; its name, Nowhere, is what the
        // message then gives.
        source.kind = file.isEmpty() ? modDataBase::DataSourceKind::None : modDataBase::DataSourceKind::File;
        source.file = file;
        connection = modDataBase::fncOpenDataSource(source, QString(), &error);
    } else {
        connection = DatabaseLocation::openFile(file, &error);
    }
    // The connection and the error must agree: exactly one of them is set.
    QCOMPARE(connection.isNull(), expectedNumber != 0);
    QCOMPARE(error.isError(), expectedNumber != 0);
    if (expectedNumber > 0)
        QCOMPARE(error.number, expectedNumber);
    // Where the table gives no text, the description must be empty on success and filled on an
    // error.
    if (expectedDescription.isEmpty())
        QCOMPARE(error.description.isEmpty(), expectedNumber == 0);
    else
        QCOMPARE(error.description, expectedDescription);
    QVERIFY(!QFileInfo::exists(at(QStringLiteral("missing.db"))));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_modDataBase_maintenance)
#include "tst_modDataBase_maintenance.moc"
