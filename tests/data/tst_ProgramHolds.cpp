#include "DatabaseFileLock.h"
#include "ProgramHolds.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

#include <latch>
#include <thread>

// What the data layer signs on while it holds the office, and the check
// every test runs with: a box shown meanwhile fails the test.
class tst_ProgramHolds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void heldWhileOpen_data();
    void heldWhileOpen();
    void promptInsideAUnitFailsTheTest_data();
    void promptInsideAUnitFailsTheTest();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_ProgramHolds::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    m_db = std::move(db);
}

void tst_ProgramHolds::heldWhileOpen_data()
{
    QTest::addColumn<QString>("hold");
    QTest::addColumn<bool>("held");
    QTest::newRow("a unit of work") << "unit" << true;
    QTest::newRow("a unit joined by another") << "nested" << true;
    // On the file database a read held open keeps every writer waiting; a
    // read-only snapshot of the server keeps nobody waiting.
    QTest::newRow("a consistent read") << "snapshot" << (TestDatabase::engineUnderTest() == DbEngine::Sqlite);
    QTest::newRow("the file's exclusive lock") << "exclusive" << true;
    QTest::newRow("the file's shared lock of an open database") << "shared" << false;
    QTest::newRow("a unit of another thread") << "thread" << false;
}

// Held from the moment it is taken until it has ended, and only on the
// thread that took it (that thread would wait on a box; another goes on).
void tst_ProgramHolds::heldWhileOpen()
{
    QFETCH(QString, hold);
    QFETCH(bool, held);
    DbConnection connection = m_db->connection();
    QVERIFY(ProgramHolds::held().isEmpty());
    if (hold == QLatin1String("unit") || hold == QLatin1String("nested")) {
        DbTransaction unit(connection);
        QVERIFY(unit.isActive());
        if (hold == QLatin1String("nested")) {
            DbTransaction inner(connection);
            QVERIFY(inner.commit());
            QCOMPARE(ProgramHolds::held().size(), 1);
        }
        QCOMPARE(!ProgramHolds::held().isEmpty(), held);
        QVERIFY(unit.commit());
    } else if (hold == QLatin1String("snapshot")) {
        QVERIFY(connection.beginSnapshot());
        QCOMPARE(!ProgramHolds::held().isEmpty(), held);
        connection.endSnapshot();
    } else if (hold == QLatin1String("exclusive") || hold == QLatin1String("shared")) {
        QTemporaryDir folder;
        const QString file = folder.filePath(QStringLiteral("office.db"));
        const auto lock = DatabaseFileLock::acquire(
            file, hold == QLatin1String("exclusive") ? DatabaseFileLock::Mode::Exclusive : DatabaseFileLock::Mode::Shared,
            0);
        QVERIFY(lock);
        QCOMPARE(!ProgramHolds::held().isEmpty(), held);
    } else {
        bool seenThere = false;
        std::latch open(1);
        std::latch looked(1);
        std::thread other([&] {
            const DbConnection own = m_db->openAnother();
            DbTransaction unit(own);
            seenThere = unit.isActive() && !ProgramHolds::held().isEmpty();
            open.count_down();
            looked.wait();
        });
        // The test thread looks while the other's unit is open.
        open.wait();
        const bool seenHere = !ProgramHolds::held().isEmpty();
        looked.count_down();
        other.join();
        QVERIFY(seenThere);
        QCOMPARE(seenHere, held);
    }
    QVERIFY(ProgramHolds::held().isEmpty());
}

void tst_ProgramHolds::promptInsideAUnitFailsTheTest_data()
{
    QTest::addColumn<QString>("prompt");
    QTest::newRow("a message") << "message";
    QTest::newRow("a question") << "input";
    QTest::newRow("a file dialog") << "file";
}

void tst_ProgramHolds::promptInsideAUnitFailsTheTest()
{
    QFETCH(QString, prompt);
    ScriptedPrompts prompts;
    DbTransaction unit(m_db->connection());
    QVERIFY(unit.isActive());
    QEXPECT_FAIL("", "a prompt shown inside a unit of work fails the test that showed it", Continue);
    if (prompt == QLatin1String("message"))
        (void)prompts.msgBox(QStringLiteral("Inside"), prompt::OkOnly, QString());
    else if (prompt == QLatin1String("input"))
        (void)prompts.inputBox(QStringLiteral("Inside"), QString(), QString(), nullptr);
    else
        (void)prompts.fileDialog({});
    // Had the prompt not failed the test, this would pass where a failure
    // was expected, and fail the test itself.
    QVERIFY(unit.isActive());
    unit.rollback();
    // Once the unit has ended the same prompt is fine.
    (void)prompts.msgBox(QStringLiteral("After"), prompt::OkOnly, QString());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ProgramHolds)
#include "tst_ProgramHolds.moc"
