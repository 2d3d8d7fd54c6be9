/*
 * Follows a logon name through to a session name, groups and rights, against one test database
 * that is filled once with a users tree. Before each test the user's own store, the scripted
 * prompts and the process-wide identity are renewed, and two shared switches are put back to off.
 * The tests then call the functions of General, modKarvelFunctions and ModUserAuth and compare
 * their answers with the tree, the shared settings and the typed names. The database itself is not
 * renewed between tests, so a test that changes the tree has to put it back.
 */
#include "ModUserAuth.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "clsSettings.h"
#include "clsTreeData.h"
#include "clsUserAuth.h"
#include "modKarvelFunctions.h"
#include "General.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// The users tree: the top item "Gebruikers" holds kees and two groups;
// BEHEER holds jan and the group Intern, which holds an; Secretariaat holds
// jan and piet.
static const QStringList kUsersTree = {
    QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values ('InternalUserRightsTree', 7)"),
    QStringLiteral("insert into tblDossierRelations (DossierId, Type, TreeId) values (7, 'InternalUserRightsTree', 5)"),
    QStringLiteral("insert into tblTree (Description, TopItemId, TreeId) values ('Gebruikers', 100, 5)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('usergroup', 0, 100, 'BEHEER', 101)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('user', 0, 101, 'jan', 111)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('usergroup', 0, 101, 'Intern', 112)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('user', 0, 112, 'an', 121)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('UserGroup', 0, 100, 'Secretariaat', 102)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('user', 0, 102, 'JAN', 131)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('user', 0, 102, 'piet', 132)"),
    QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) values ('user', 0, 100, 'kees', 103)"),
};

// The identity and the settings store are singletons that get raw pointers to m_prompts and
// m_store, so this object has to keep both alive for as long as they are installed.
class tst_UserAndRights : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase and cleanupTestCase run once around the
    // whole set, init runs before each test and again for each data row, and a slot ending in
    // _data supplies the rows for the slot named without it.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void groupsFromTheTree_data();
    void groupsFromTheTree();
    void groupsThatCannotBeRead();
    void circularTreeEnds();
    void rights_data();
    void rights();
    void alternateName_data();
    void alternateName();
    void oneNameForTheSession_data();
    void oneNameForTheSession();

private:
    void setShared(const QString &section, const QString &key, const QString &value);
    std::unique_ptr<TestDatabase> m_db;
    // One directory serves the whole run; init gives each test row its own path below it.
    QTemporaryDir m_home;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_UserAndRights::initTestCase()
{
    // The database stays in the local db until both schema and tree are in, and m_db takes it over
    // last. If a step fails, QVERIFY2 leaves the function, m_db stays null and Qt Test runs no
    // test function.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    QVERIFY2(db->exec(kUsersTree, &why), qPrintable(why));
    m_db = std::move(db);
    // Pins the account name, so that results do not depend on who runs the test. In the tree piet
    // is a member of Secretariaat and of no other group.
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("piet"); });
}

// The singletons live longer than this object's members. Their pointers and connection are
// therefore taken back before the database goes, and before m_store and m_prompts are destroyed
// with the object.
void tst_UserAndRights::cleanupTestCase()
{
    UserSettingsStore::setInstance(nullptr);
    UserIdentity::instance().setLogonSource({});
    UserIdentity::instance().setDbConnection(DbConnection());
    UserIdentity::instance().setPromptService(nullptr);
    m_db.reset();
}

void tst_UserAndRights::init()
{
    // Destroys the old prompts before the new ones are built. The assignment alone would do it the
    // other way round, and for a moment two ScriptedPrompts would exist.
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Builds a path of its own for each row from the row name and the test name: row "switch 0
    // grants all" of rights gives "switch-0-grants-allrights". A test without rows has a null tag,
    // which adds nothing. Without this, a name kept by one row of alternateName would be found by
    // the next.
    m_store = std::make_unique<IniUserSettingsStore>(m_home.path() + QStringLiteral("/") + QString::fromLatin1(QTest::currentDataTag()).toLower().replace(QLatin1Char(' '), QLatin1Char('-')) + QString::fromLatin1(QTest::currentTestFunction()));
    UserSettingsStore::setInstance(m_store.get());
    // The identity remembers its answer for the session, so the name found in the previous row has
    // to be forgotten before this one starts.
    UserIdentity::instance().reset();
    UserIdentity::instance().setDbConnection(m_db->connection());
    UserIdentity::instance().setPromptService(m_prompts.get());
    // These two switches are in the shared database, which lasts the whole run. What an earlier
    // row stored would otherwise still count here.
    setShared(QStringLiteral("Settings"), QStringLiteral("AllowUserChange"), QStringLiteral("false"));
    setShared(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("0"));
}

// Writes a shared setting straight to the database, without passing through the user's own store.
void tst_UserAndRights::setShared(const QString &section, const QString &key, const QString &value)
{
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    // Null and empty differ here: a null value deletes the row, so that the switch is absent,
    // while an empty one is stored as an empty value.
    if (value.isNull())
        QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblSettings where Section = ? and SKey = ?"),
                           {section, key})
                     .isError());
    else
        QVERIFY(settings.SaveSetting(section, key, value));
}

// The expected text joins the group names with a semicolon, and the case of names and item types
// does not matter. Jan is stored as jan under a 'usergroup' and as JAN under a 'UserGroup', and
// both groups are found.
void tst_UserAndRights::groupsFromTheTree_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("groups");
    QTest::newRow("member of two groups, any case") << QStringLiteral("Jan") << QStringLiteral("BEHEER;Secretariaat");
    // Intern lies inside BEHEER, yet BEHEER is not expected: membership does not climb to the
    // groups above.
    QTest::newRow("only the group that holds the user directly") << QStringLiteral("an") << QStringLiteral("Intern");
    // Item 100 has no row of its own in tblTreeItem, so this name has to come from the Description
    // in tblTree.
    QTest::newRow("user under the top item") << QStringLiteral("kees") << QStringLiteral("Gebruikers");
    QTest::newRow("unknown user") << QStringLiteral("nobody") << QString();
}

void tst_UserAndRights::groupsFromTheTree()
{
    QFETCH(QString, user);
    QFETCH(QString, groups);
    // Starts with a leftover value to show that the result replaces it, also when the user is
    // unknown and the result is empty.
    QString found = QStringLiteral("old");
    QCOMPARE(modKarvelFunctions::fncGetUserGroups(user, found, m_db->connection()), 0);
    QCOMPARE(found, groups);
    // The value notpresent is special: a caller that passes it in gets it back unchanged with
    // return value 0, even for a user who does have groups.
    QString untouched = QStringLiteral("notpresent");
    QCOMPARE(modKarvelFunctions::fncGetUserGroups(user, untouched, m_db->connection()), 0);
    QCOMPARE(untouched, QStringLiteral("notpresent"));
}

void tst_UserAndRights::groupsThatCannotBeRead()
{
    // A read that fails leaves the user without groups (fewer rights,
    // never more) and says so in the log, where it used to pass as 0.
    DbConnection lost = m_db->openAnother();
    QVERIFY(!lost.isNull());
    lost.close();
    // Starts with a real group name, because a name left standing after a failed read would give
    // the user that group's rights.
    QString groups = QStringLiteral("BEHEER");
    // Has to be set before the call that logs. Qt Test also fails the test if the announced
    // message does not come, so this line is the check on the log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("groups of jan could not be read")));
    QVERIFY(modKarvelFunctions::fncGetUserGroups(QStringLiteral("jan"), groups, lost) != 0);
    QCOMPARE(groups, QString());
    // A users tree that is not there is no failure: no groups.
    QVERIFY(m_db->exec({QStringLiteral("update tblDossierDbRelation set dbKey = 'Weg' where dbKey = '%1'")
                            .arg(clsTreeData::kUsersTree)}));
    groups = QStringLiteral("BEHEER");
    // The result is kept and compared after the tree has its name back. A failing QCOMPARE leaves
    // the function at once, and the later tests would then find no users tree.
    const qint32 absent = modKarvelFunctions::fncGetUserGroups(QStringLiteral("jan"), groups, m_db->connection());
    QVERIFY(m_db->exec({QStringLiteral("update tblDossierDbRelation set dbKey = '%1' where dbKey = 'Weg'")
                            .arg(clsTreeData::kUsersTree)}));
    QCOMPARE(absent, 0);
    QCOMPARE(groups, QString());
}

// The rows make a ring: item 201 hangs under the top item 200, and item 200 hangs under 201. They
// have relation 8 and tree 6 to themselves, so the users tree is not affected and they can stay in
// the database.
void tst_UserAndRights::circularTreeEnds()
{
    // An item that names its own descendant as parent must not make the
    // loader run forever.
    QVERIFY(m_db->exec({QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values ('Loop', 8)"),
                        QStringLiteral("insert into tblDossierRelations (DossierId, TreeId) values (8, 6)"),
                        QStringLiteral("insert into tblTree (Description, TopItemId, TreeId) values ('Loop', 200, 6)"),
                        QStringLiteral("insert into tblTreeItem (Type, ParentId, Description, TreeItemId) values ('usergroup', 200, 'A', 201)"),
                        QStringLiteral("insert into tblTreeItem (Type, ParentId, Description, TreeItemId) values ('usergroup', 201, 'B', 200)")}));
    clsTreeData tree;
    tree.setDbConnection(m_db->connection());
    tree.setTreeName(QStringLiteral("Loop"));
    QCOMPARE(tree.Load(), 0);
    QCOMPARE(tree.Tree()->TreeId(), qint16(6));
    // The top item gets A as its single child; B, which carries the top item's own number, hangs
    // under A and must not appear here.
    QCOMPARE(tree.Tree()->TopItem()->ChildCollection()->size(), 1);
    clsTreeData missing;
    missing.setDbConnection(m_db->connection());
    missing.setTreeName(QStringLiteral("NoSuchTree"));
    // Load reports a name that does not exist as a failure, whereas fncGetUserGroups answers 0 for
    // an absent users tree. After the failure Tree and its top item can still be used, but the
    // child collection is null and not an empty list.
    QVERIFY(missing.Load() != 0);
    QVERIFY(!missing.Tree()->TopItem()->ChildCollection());
}

// Null and empty text mean different things in these rows. A null use removes the switch and a
// null holders saves no right at all, while "" saves a right with an empty list.
void tst_UserAndRights::rights_data()
{
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("holders");
    QTest::addColumn<QString>("connection"); // of the rights object when asked: open, none or broken
    QTest::addColumn<bool>("granted");
    QTest::addColumn<bool>("inUse");
    QTest::newRow("switch absent grants all") << QString() << "piet" << "" << "open" << true << false;
    QTest::newRow("switch 0 grants all") << "0" << "piet" << "nobody" << "open" << true << false;
    // The switch is not trimmed before it is compared, so a 1 with a blank in front does not turn
    // the rights on.
    QTest::newRow("switch with a blank grants all") << " 1" << "piet" << "nobody" << "open" << true << false;
    QTest::newRow("user holds the right") << "1" << "piet" << "jan;piet" << "open" << true << true;
    // jan is not named in the list but is a member of Secretariaat; the group name is matched
    // without regard to case.
    QTest::newRow("group holds the right") << "1" << "jan" << "SECRETARIAAT" << "open" << true << true;
    QTest::newRow("someone else holds it") << "1" << "kees" << "jan;BEHEER" << "open" << false << true;
    QTest::newRow("nobody holds it") << "1" << "piet" << QString() << "open" << false << true;
    QTest::newRow("empty holder list: nobody holds it") << "1" << "piet" << "" << "open" << false << true;
    // Having no connection at all is not the same as having a broken one: here the rights count as
    // not in use and all is granted, although the stored switch is 1.
    QTest::newRow("rights object without connection") << "1" << "piet" << "nobody" << "none" << true << false;
    // A switch that cannot be read must not switch every right on.
    QTest::newRow("switch cannot be read: refused") << "1" << "piet" << "piet" << "broken" << false << true;
    // With a working connection the 0 would grant everything. The refusal shows that the switch is
    // read when the right is asked for, and is not remembered from LoadRights.
    QTest::newRow("switch off but unreadable: refused") << "0" << "piet" << "piet" << "broken" << false << true;
}

void tst_UserAndRights::rights()
{
    QFETCH(QString, use);
    QFETCH(QString, user);
    QFETCH(QString, holders);
    QFETCH(QString, connection);
    QFETCH(bool, granted);
    QFETCH(bool, inUse);
    setShared(QStringLiteral("Rights"), QStringLiteral("Use"), use);
    // Rights saved by an earlier row are still in the database; the row with null holders would
    // otherwise find them.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblSettings where Section = 'UserRights'"))
                 .isError());
    clsUserAuth auth;
    auth.setUserName(user);
    auth.setDbConnection(m_db->connection());
    if (!holders.isNull())
        QVERIFY(auth.SaveRight(QStringLiteral("EditSettings"), holders));
    QCOMPARE(auth.LoadRights(), 0);
    // Declared outside the branches, so that the closed connection still exists when the checks
    // below use the rights object.
    DbConnection lost;
    if (connection == QLatin1String("none")) {
        // The connection is exchanged after LoadRights has succeeded, so these rows test the
        // asking and not the loading.
        auth.setDbConnection(DbConnection());
    } else if (connection == QLatin1String("broken")) {
        // The database went away after the rights were loaded.
        lost = m_db->openAnother();
        QVERIFY(!lost.isNull());
        lost.close();
        auth.setDbConnection(lost);
    }
    QCOMPARE(ModUserAuth::fncHasRight(&auth, QStringLiteral("EditSettings")), granted);
    QCOMPARE(ModUserAuth::fncRightsInUse(&auth), inUse);
    // Without a rights object there is nothing to check against: every row expects the right to be
    // granted and the rights not to be in use.
    QVERIFY(ModUserAuth::fncHasRight(nullptr, QStringLiteral("EditSettings")));
    QVERIFY(!ModUserAuth::fncRightsInUse(nullptr));
}

// The other name is asked for when the shared switch says true, in any case. With rights in use
// the typed name also has to be a user in the tree, or the account name piet is kept. The last
// column counts the prompts.
void tst_UserAndRights::alternateName_data()
{
    QTest::addColumn<QString>("sharedAllow");
    QTest::addColumn<QString>("ownAllow");
    QTest::addColumn<QString>("rightsUse");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("questions");
    QTest::newRow("not allowed: the account name") << "false" << "" << "0" << "jan" << "piet" << 0;
    // The shared switch is stored empty and the user's own store says true; no question may
    // follow, or users could give themselves permission.
    QTest::newRow("the user's own switch is not enough") << "" << "true" << "0" << "jan" << "piet" << 0;
    QTest::newRow("yes is not true") << "yes" << "" << "0" << "jan" << "piet" << 0;
    QTest::newRow("allowed in capitals, asked once") << "TRUE" << "" << "0" << "jan" << "jan" << 1;
    QTest::newRow("rights in use: a known user") << "true" << "" << "1" << "kees" << "kees" << 1;
    QTest::newRow("rights in use: an unknown name is refused") << "true" << "" << "1" << "boss" << "piet" << 1;
    QTest::newRow("rights in use: a group is no user") << "true" << "" << "1" << "BEHEER" << "piet" << 1;
    // A null typed text stands for a cancelled prompt. The session then has an empty name and does
    // not fall back on piet.
    QTest::newRow("cancelled without rights: no name") << "true" << "" << "0" << QString() << "" << 1;
}

void tst_UserAndRights::alternateName()
{
    QFETCH(QString, sharedAllow);
    QFETCH(QString, ownAllow);
    QFETCH(QString, rightsUse);
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    QFETCH(int, questions);
    setShared(QStringLiteral("Settings"), QStringLiteral("AllowUserChange"), sharedAllow);
    setShared(QStringLiteral("Rights"), QStringLiteral("Use"), rightsUse);
    if (!ownAllow.isEmpty())
        QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("AllowUserChange"), ownAllow), 0);
    // Two answers are queued although one question at most is expected. A second prompt would take
    // "second answer" and show up both in the name and in the count.
    m_prompts->typeNext(typed);
    m_prompts->typeNext(QStringLiteral("second answer"));

    QCOMPARE(General::fncGetUserName(), expected);
    QString groups;
    // Every road gives the one answer of the session.
    QCOMPARE(modKarvelFunctions::fncGetUserAndGroups(groups, m_db->connection()), expected);
    QCOMPARE(m_prompts->asked().size(), questions);
    if (questions) {
        QCOMPARE(m_prompts->asked().first(), QStringLiteral("AlternateName"));
        // What was typed is kept for the next session.
        bool found = false;
        // The typed text is kept even when it was refused: for boss the session name is piet, but
        // the store holds boss. After a cancelled prompt the value is empty, and found tells that
        // it was written all the same.
        QCOMPARE(m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("settings"), QStringLiteral("userchange"), &found),
                 typed.isNull() ? QString() : typed);
        QVERIFY(found);
    }
}

void tst_UserAndRights::oneNameForTheSession_data()
{
    QTest::addColumn<bool>("askedBeforeTheDatabase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("database opened first: the other name everywhere") << false << "jan";
    QTest::newRow("asked before the database: the account name everywhere") << true << "piet";
}

// Rights are loaded with the name of General::fncGetUserName and the
// cabinets' lists checked with that of fncGetUserAndGroups: whatever the
// order of the questions, the session has one name.
void tst_UserAndRights::oneNameForTheSession()
{
    QFETCH(bool, askedBeforeTheDatabase);
    QFETCH(QString, expected);
    setShared(QStringLiteral("Settings"), QStringLiteral("AllowUserChange"), QStringLiteral("true"));
    m_prompts->typeNext(QStringLiteral("jan"));
    UserIdentity &identity = UserIdentity::instance();
    // Takes away the connection that init had set, so that the session starts before the database
    // is there; openSession supplies it later.
    identity.setDbConnection(DbConnection());

    QString first;
    // Without a connection the shared switch cannot be consulted, so this first question gets
    // piet. That answer has to stand after openSession too, although the switch would by then
    // allow jan.
    if (askedBeforeTheDatabase)
        first = General::fncGetUserName();
    identity.openSession(m_db->connection(), *m_prompts);
    if (!askedBeforeTheDatabase)
        first = General::fncGetUserName();
    QString groups;
    QCOMPARE(first, expected);
    QCOMPARE(modKarvelFunctions::fncGetUserAndGroups(groups, m_db->connection()), expected);
    QCOMPARE(General::fncGetUserName(), expected);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_UserAndRights)
#include "tst_UserAndRights.moc"
