/*
 * Runs the backlog settings page against a real test database with scripted prompts. Before each
 * test a fresh schema is seeded with a path and one row each for tab numbers 1 and 2. A test then
 * hands a page the connection, loads it, picks a number, types into rows and saves. What reached
 * the database is read back through a separate settings object, so the page's own memory cannot
 * hide a missing write.
 */
#include "BacklogSettings.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"

#include <QTest>

// The backlog settings: their keys, which rows may be edited for a number
// of tabs, what a save writes, and the control's locked choice.
class tst_BacklogSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void keys_data();
    void keys();
    void rowsFollowTheNumber_data();
    void rowsFollowTheNumber();
    void saveWritesTheNumberShown();
    void aNewNumberDropsTypedRows();
    void theControlKeepsItsChoice();
    void needsTheRight();

private:
    QString stored(const QString &key) const;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_BacklogSettings::init()
{
    // The old prompts and database go before the new ones are made, so nothing one test stored can
    // be read by the next.
    m_prompts.reset();
    m_db.reset();
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QVERIFY(settings.SaveSetting(BacklogSettings::kSection, QStringLiteral("Path"), QStringLiteral("/srv/backlog")));
    // The seeds sit under different numbers on purpose: folder "Post" shows up with 1 tab and name
    // "Brieven" with 2, which tells whether a page read the rows of the right number.
    QVERIFY(settings.SaveSetting(BacklogSettings::kSection, QStringLiteral("1 Doc00"), QStringLiteral("Post")));
    QVERIFY(settings.SaveSetting(BacklogSettings::kSection, QStringLiteral("2 NameDoc01"), QStringLiteral("Brieven")));
}

// Returns "<absent>" for a key that has no row, so a test can tell a key that was never written
// from one saved with an empty value.
QString tst_BacklogSettings::stored(const QString &key) const
{
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QString value;
    return settings.GetSetting(BacklogSettings::kSection, key, value, true) ? value : QStringLiteral("<absent>");
}

void tst_BacklogSettings::keys_data()
{
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("name");
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("key");
    QTest::newRow("row 5 of 3 tabs, name") << 3 << true << 5 << "3 NameDoc05";
    QTest::newRow("row 0 of 1 tab") << 1 << false << 0 << "1 Doc00";
    QTest::newRow("row 19 of 19 tabs") << 19 << false << 19 << "19 Doc19";
}

void tst_BacklogSettings::keys()
{
    QFETCH(int, tabs);
    QFETCH(bool, name);
    QFETCH(int, row);
    QFETCH(QString, key);
    // The key is the number of tabs, a blank, "Name" for a name row, then "Doc" and the row in two
    // digits: 3, true and 5 give "3 NameDoc05".
    QCOMPARE(BacklogSettings::keyOf(tabs, name, row), key);
}

void tst_BacklogSettings::rowsFollowTheNumber_data()
{
    QTest::addColumn<int>("tabs"); // 0: just loaded
    QTest::addColumn<int>("editable");
    QTest::newRow("just loaded: only Doc00") << 0 << 1;
    // Rows count from 0 up to and including the number of tabs, so n tabs open n + 1 rows: 3 gives
    // rows 0 to 3, and 19 gives all 20.
    QTest::newRow("3 tabs: Doc00 to Doc03") << 3 << 4;
    QTest::newRow("19 tabs: every row") << 19 << 20;
}

void tst_BacklogSettings::rowsFollowTheNumber()
{
    QFETCH(int, tabs);
    QFETCH(int, editable);
    BacklogSettings page(*m_prompts);
    page.setContext({.connection = m_db->connection()});
    page.fncLoad();
    QCOMPARE(page.numberOfTabs(), 1);
    QCOMPARE(page.txtBackLogPath(), QStringLiteral("/srv/backlog"));
    QCOMPARE(page.row(0).folder, QStringLiteral("Post"));
    // With 0 no number is clicked, so the loop below checks the state that loading alone leaves
    // behind.
    if (tabs)
        page.cmbNumberOfTabs_Click(tabs);
    for (int row = 0; row < BacklogSettings::kRowCount; ++row)
        QCOMPARE(page.row(row).enabled, row < editable);
}

void tst_BacklogSettings::saveWritesTheNumberShown()
{
    BacklogSettings page(*m_prompts);
    bool pending = false;
    page.setChanged([&pending](bool changed) { pending = changed; });
    page.setContext({.connection = m_db->connection()});
    page.fncLoad();
    // The callback was set before loading, so this also shows that filling the page does not leave
    // a change pending.
    QVERIFY(!pending);
    page.cmbNumberOfTabs_Click(2);
    QCOMPARE(page.row(1).name, QStringLiteral("Brieven"));
    page.setFolder(0, QStringLiteral("Inkomend"));
    page.setPath(QString());
    QVERIFY(pending);
    QVERIFY(page.cmdSaveBacklog_Click());
    QVERIFY(!pending);
    // Every key of 2, those of rows that could not be edited too, and the
    // path also when it is empty.
    QCOMPARE(stored(QStringLiteral("2 Doc00")), QStringLiteral("Inkomend"));
    QCOMPARE(stored(QStringLiteral("2 NameDoc01")), QStringLiteral("Brieven"));
    // An empty string here means the key exists with an empty value; had the save skipped row 19,
    // stored() would return "<absent>" and the comparison would fail.
    QCOMPARE(stored(QStringLiteral("2 Doc19")), QString());
    QCOMPARE(stored(QStringLiteral("2 NameDoc19")), QString());
    QCOMPARE(stored(QStringLiteral("Path")), QString());
    // Another number's keys are untouched.
    QCOMPARE(stored(QStringLiteral("1 Doc00")), QStringLiteral("Post"));
    QCOMPARE(stored(QStringLiteral("3 Doc00")), QStringLiteral("<absent>"));
}

void tst_BacklogSettings::aNewNumberDropsTypedRows()
{
    BacklogSettings page(*m_prompts);
    page.setContext({.connection = m_db->connection()});
    page.fncLoad();
    page.cmbNumberOfTabs_Click(2);
    page.setName(1, QStringLiteral("getypt"));
    // Each choice of a number reads its rows from the database again, so going to 5 and back to 2
    // brings "Brieven" in place of the unsaved "getypt".
    page.cmbNumberOfTabs_Click(5);
    page.cmbNumberOfTabs_Click(2);
    QCOMPARE(page.row(1).name, QStringLiteral("Brieven"));
    // A row that cannot be edited takes nothing.
    page.setFolder(10, QStringLiteral("x"));
    // With 2 tabs rows 0 to 2 are open, so the text for row 10 is dropped.
    QCOMPARE(page.row(10).folder, QString());
}

void tst_BacklogSettings::theControlKeepsItsChoice()
{
    BacklogSettings control(*m_prompts);
    control.setLockNumberAfterChoice(true);
    control.setContext({.connection = m_db->connection()});
    control.fncLoad();
    QVERIFY(control.numberEnabled());
    control.cmbNumberOfTabs_Click(3);
    // Choosing a number locks the box until a save succeeds, which opens it again.
    QVERIFY(!control.numberEnabled());
    QVERIFY(control.cmdSaveBacklog_Click());
    QVERIFY(control.numberEnabled());
}

void tst_BacklogSettings::needsTheRight()
{
    BacklogSettings page(*m_prompts);
    page.setContext({.connection = m_db->connection()});
    page.setAllowEdit(false);
    page.fncLoad();
    page.setPath(QStringLiteral("/elders"));
    QCOMPARE(page.txtBackLogPath(), QStringLiteral("/srv/backlog"));
    QVERIFY(!page.cmdSaveBacklog_Click());
    QVERIFY(!page.numberEnabled());
    page.cmdBrowseBackLogPath_Click();
    // Without the right to edit, browsing must stop before the folder dialog opens, not merely
    // ignore the folder chosen in it.
    QVERIFY(m_prompts->folderDialogs().isEmpty());
}

ARCHIVON_TEST_APPLESS_MAIN(tst_BacklogSettings)
#include "tst_BacklogSettings.moc"
