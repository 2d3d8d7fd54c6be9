/*
 * Checks RightsTable against a test database brought to the current schema. init() gives each test
 * its own database and prompt script, usersTree() fills the tree by answering scripted prompts,
 * and table() hands that tree to a freshly loaded table. The tests mostly address holders by row
 * number, so they lean on the order pinned in the first one: 0 BEHEER, 1 INTERN, 2 an, 3 jan, 4
 * kees. Stored changes are read back through clsUserAuth or a newly loaded table.
 */
#include "RightsTable.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UsersTree.h"
#include "clsSettings.h"
#include "clsUserAuth.h"

#include <QMap>
#include <QTest>

// The rights window's table: who is listed, what a tick stores where the
// rights object reads it, exact entries, two administrators at once, and
// no change without the right to edit rights.
class tst_RightsTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void holdersFromTheTreeAndTheLists();
    void tickingStoresWhereTheRightsAreRead();
    void aGroupAndAUserOfOneName();
    void theLaterOfTwoAdministratorsIsTold();
    void needsTheRightToEditRights();

private:
    QList<DocumentTreeNode> usersTree();
    std::unique_ptr<RightsTable> table(clsUserAuth *auth = nullptr);
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_RightsTable::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_RightsTable::cleanup()
{
    m_prompts.reset();
    m_db.reset();
}

// Beheer holds jan and the group Intern, which holds an; kees stands alone.
QList<DocumentTreeNode> tst_RightsTable::usersTree()
{
    UsersTree tree(*m_prompts);
    tree.setContext({.connection = m_db->connection()});
    tree.setAllowEdit(true);
    const auto add = [&](qint32 parent, bool group, const char *name) {
        // The name is queued before fncNewItem() runs, because that call asks for it through the
        // shared prompts.
        m_prompts->typeNext(QLatin1String(name));
        tree.fncNewItem(parent, group);
        // The new id is found by description, exact in case and at most two levels deep. That is
        // enough for Beheer and for Intern beneath it, the only two ids used; the results for the
        // other items are dropped.
        for (const DocumentTreeNode &item : tree.items()) {
            if (item.description == QLatin1String(name))
                return item.treeItemId;
            for (const DocumentTreeNode &child : item.children) {
                if (child.description == QLatin1String(name))
                    return child.treeItemId;
            }
        }
        return 0;
    };
    const qint32 beheer = add(0, true, "Beheer");
    add(beheer, false, "Jan");
    const qint32 intern = add(beheer, true, "Intern");
    add(intern, false, "an");
    add(0, false, "kees");
    // A second jan, differing from Jan only in case and placed in another group: the table must
    // still list him once, shown as Jan.
    add(intern, false, "jan");
    return tree.items();
}

std::unique_ptr<RightsTable> tst_RightsTable::table(clsUserAuth *auth)
{
    auto made = std::make_unique<RightsTable>(*m_prompts);
    made->setContext({.connection = m_db->connection(), .userAuth = auth});
    // QVERIFY contains a bare return and cannot be used in a function that returns a value, so the
    // failure is recorded with qFail(). The table is still returned and the test runs on.
    if (made->fncLoad(usersTree()) != 0)
        QTest::qFail("the rights could not be read", __FILE__, __LINE__);
    return made;
}

void tst_RightsTable::holdersFromTheTreeAndTheLists()
{
    clsUserAuth writer;
    writer.setDbConnection(m_db->connection());
    // Neither name is in the tree. The semicolon separates holders, and capitals mark a group:
    // piet is listed as a user, SCANNERS as "scanners (groep)".
    QVERIFY(writer.SaveRight(QStringLiteral("StartScan"), QStringLiteral("piet;SCANNERS")));
    const auto rights = table();
    QStringList entries;
    QStringList shown;
    for (const RightsTable::Holder &holder : rights->holders()) {
        entries << holder.entry;
        shown << holder.text;
    }
    // Groups, then users, each once; then who a right names outside the tree.
    QCOMPARE(entries, (QStringList{"BEHEER", "INTERN", "an", "jan", "kees", "piet", "SCANNERS"}));
    QCOMPARE(shown, (QStringList{"Beheer (groep)", "Intern (groep)", "an", "Jan", "kees", "piet", "scanners (groep)"}));
    QCOMPARE(RightsTable::rights().size(), 14);
    QVERIFY(rights->holds(5, QStringLiteral("StartScan")));
    QVERIFY(!rights->holds(0, QStringLiteral("StartScan")));
    QVERIFY(!rights->isChanged());
}

void tst_RightsTable::tickingStoresWhereTheRightsAreRead()
{
    const auto rights = table();
    rights->setHolds(0, QStringLiteral("EditSettings"), true); // BEHEER
    rights->setHolds(4, QStringLiteral("ReadDossiers"), true); // kees
    QVERIFY(rights->isChanged());
    QVERIFY(rights->fncSave());
    QVERIFY(!rights->isChanged());

    // The rights object reads them: jan through his group, kees himself.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("insert into tblSettings (Section, SKey, Value) values "
                                                          "('Rights', 'Use', '1')"))
                 .isError());
    clsUserAuth jan;
    jan.setDbConnection(m_db->connection());
    jan.setUserName(QStringLiteral("jan"));
    QCOMPARE(jan.LoadRights(), 0);
    QCOMPARE(jan.HasRight(QStringLiteral("EditSettings")), QStringLiteral("true"));
    QCOMPARE(jan.HasRight(QStringLiteral("ReadDossiers")), QStringLiteral("false"));
    clsUserAuth kees;
    kees.setDbConnection(m_db->connection());
    kees.setUserName(QStringLiteral("kees"));
    QCOMPARE(kees.LoadRights(), 0);
    QCOMPARE(kees.HasRight(QStringLiteral("ReadDossiers")), QStringLiteral("true"));

    // Withdrawn again.
    const auto again = table();
    QVERIFY(again->holds(4, QStringLiteral("ReadDossiers")));
    again->setHolds(4, QStringLiteral("ReadDossiers"), false);
    QVERIFY(again->fncSave());
    // The same object is loaded again, since the withdrawal was saved through the table; the
    // earlier "true" must not survive the reload.
    QCOMPARE(kees.LoadRights(), 0);
    QCOMPARE(kees.HasRight(QStringLiteral("ReadDossiers")), QStringLiteral("false"));
}

void tst_RightsTable::aGroupAndAUserOfOneName()
{
    clsUserAuth writer;
    writer.setDbConnection(m_db->connection());
    // The two entries differ only in case: INTERN is the group from the tree, intern a user known
    // only from this right. Matching without regard to case would confuse the two when the group
    // is unticked.
    QVERIFY(writer.SaveRight(QStringLiteral("CreateTabs"), QStringLiteral("INTERN;intern")));
    const auto rights = table();
    int group = -1;
    int user = -1;
    for (int i = 0; i < rights->holders().size(); ++i) {
        if (rights->holders().at(i).entry == QLatin1String("INTERN"))
            group = i;
        if (rights->holders().at(i).entry == QLatin1String("intern"))
            user = i;
    }
    QVERIFY(group >= 0 && user >= 0);
    rights->setHolds(group, QStringLiteral("CreateTabs"), false);
    QVERIFY(rights->fncSave());
    QMap<QString, QString> stored;
    QVERIFY(!clsUserAuth::ReadHolders(m_db->connection(), stored).isError());
    // ReadHolders() keys by the lower-case right name, so CreateTabs is found under createtabs.
    QCOMPARE(stored.value(QStringLiteral("createtabs")), QStringLiteral("intern"));
}

void tst_RightsTable::theLaterOfTwoAdministratorsIsTold()
{
    const auto mine = table();
    const auto theirs = table();
    // Both tables were loaded before this tick, so mine still works from a state in which nobody
    // holds CreateDossiers.
    theirs->setHolds(2, QStringLiteral("CreateDossiers"), true);
    QVERIFY(theirs->fncSave());
    mine->setHolds(4, QStringLiteral("CreateDossiers"), true);
    QVERIFY(!mine->fncSave());
    QVERIFY(m_prompts->shown().last().text.startsWith(
        QStringLiteral("De rechten zijn intussen door een andere gebruiker gewijzigd.")));
    // Nothing of mine was written; what the other stored is shown now.
    QMap<QString, QString> stored;
    QVERIFY(!clsUserAuth::ReadHolders(m_db->connection(), stored).isError());
    QCOMPARE(stored.value(QStringLiteral("createdossiers")), QStringLiteral("an"));
    // The refused save also refreshes mine: the tick for an appears and the pending one for kees
    // is gone. The save further down therefore starts from current data.
    QVERIFY(mine->holds(2, QStringLiteral("CreateDossiers")));
    QVERIFY(!mine->holds(4, QStringLiteral("CreateDossiers")));
    // A right nobody else touched is stored as usual.
    mine->setHolds(4, QStringLiteral("StartScan"), true);
    QVERIFY(mine->fncSave());
}

void tst_RightsTable::needsTheRightToEditRights()
{
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("insert into tblSettings (Section, SKey, Value) values "
                                                          "('Rights', 'Use', '1')"))
                 .isError());
    clsUserAuth kees;
    kees.setDbConnection(m_db->connection());
    kees.setUserName(QStringLiteral("kees"));
    QCOMPARE(kees.LoadRights(), 0);
    // kees is declared before the table that gets his address, so he outlives it. No holder of
    // ReadEditRights is stored, so the table must open without editing.
    const auto rights = table(&kees);
    QVERIFY(!rights->canEdit());
    // Without the edit right setHolds() has no effect: no change becomes pending.
    rights->setHolds(4, QStringLiteral("ReadEditRights"), true);
    QVERIFY(!rights->isChanged());
    QMap<QString, QString> stored;
    QVERIFY(!clsUserAuth::ReadHolders(m_db->connection(), stored).isError());
    // The Use row inserted above shares the Rights section, yet ReadHolders() must not report it
    // as a right.
    QVERIFY(stored.isEmpty());
}

ARCHIVON_TEST_APPLESS_MAIN(tst_RightsTable)
#include "tst_RightsTable.moc"
