/*
 * Drives FileSettings without a window: the tests call the handlers the controls would call, then
 * compare what the logic shows with the rows it left in the database. init() gives each test its
 * database and session, and openOn() makes a loaded logic on a connection. Answers to questions
 * are queued in a ScriptedPrompts before the command that asks them, so the order of typeNext(),
 * answerNext() and the click matters. makeKlant() builds the common starting type through the same
 * commands. A second administrator is a second logic on a connection of its own, and a crash is
 * played by a forked child that kills itself.
 */
#include "AtOnce.h"
#include "CabinetOffice.h"
#include "DefaultFolderSettings.h"
#include "FileSettings.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "SettingsSession.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"
#include "modData.h"

#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using List = CoverSheetFields::List;

// The settings window's logic on a real database: which types are listed,
// what a type's save writes and a later load reads, what a copy and a
// delete do, the tab commands, and two administrators at once.
class tst_FileSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void typeListFilter_data();
    void typeListFilter();
    void listingFollowsRights();
    void saveAndLoadAType();
    void saveAndLoadAChecklist();
    void savingTheTypeKeepsChecklistEdits();
    void refusedSaveKeepsTheEdits();
    void twoConnectionsSaveOneType();
    void twoConnectionsSaveOneChecklist();
    void killedPartWayLeavesTheOldRows_data();
    void killedPartWayLeavesTheOldRows();
    void newTypeKeys_data();
    void newTypeKeys();
    void copyTakesFieldsTabsAndFolders();
    void copyFailingPartWayLeavesNothing();
    void deleteAsksAndNeedsNoDossiers();
    void aVanishedTypeIsNotLoaded();
    void colours();
    void renameTakesTheSelectedEntry();
    void tabCommands();
    void tabTypesAreUniqueAndPlain();
    void rightsGateEveryEdit();

private:
    // Needs the database that init() stores, so it can be used only between init() and cleanup().
    DbConnection connection() const { return m_db->connection(); }
    // Reads the tables directly, past the logic under test. It uses the main connection, which
    // openOn(connection(), ...) shares, so a right answer here does not prove that another program
    // sees the row; openOnAnother() is there for that.
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values);
    }
    // A settings window's logic on a connection, translated, loaded and
    // given every right.
    std::unique_ptr<FileSettings> openOn(const DbConnection &connection, PromptService &prompts);
    // The same in another program: on a connection of its own to the test
    // database; nullptr (and a failed test) when none opens.
    std::unique_ptr<FileSettings> openOnAnother(PromptService &prompts);
    // A type "Klant Type" with the fields Naam (description, search) and
    // Nummer, the tab Brieven after Dossier; loaded in the logic.
    void makeKlant(FileSettings &settings, ScriptedPrompts &prompts);
    int entryOf(const FileSettings &settings, const QString &description) const;

    // Declared before m_session, because members are destroyed in reverse order and the session is
    // built on this database's connection.
    std::unique_ptr<TestDatabase> m_db;
    // One object for all the tests, loaded again by each init(). openOn() hands out its address,
    // so it has to outlive every FileSettings made there; as a member of the fixture it does.
    clsTranslate m_translate;
    std::unique_ptr<SettingsSession> m_session;
};

// The new database stays in a local until its schema is current. A failed QVERIFY2 returns at
// once, so m_db is then still empty, and Qt Test does not run the test function after a failed
// init().
void tst_FileSettings::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_session = std::make_unique<SettingsSession>(m_db->connection(), m_translate);
    QCOMPARE(m_translate.Load(), 0);
}

// The session goes first, while the database whose connection it was given still exists.
void tst_FileSettings::cleanup()
{
    m_session.reset();
    m_db.reset();
}

// Names and context are set before Form_Load(), which reads the types through that connection. The
// rights are set last, after the load. Each test declares its prompts before the logic it opens,
// so that they are destroyed after it.
std::unique_ptr<FileSettings> tst_FileSettings::openOn(const DbConnection &connection, PromptService &prompts)
{
    auto settings = std::make_unique<FileSettings>(prompts);
    settings->setGlbRegAppl(QStringLiteral("ArchivonDesk"));
    settings->setGlbRegSection(QStringLiteral("Settings"));
    settings->setContext({.connection = connection, .translate = &m_translate});
    settings->Form_Load();
    settings->setAllowCreate(true);
    settings->setAllowDelete(true);
    settings->setAllowUpdate(true);
    return settings;
}

// qFail() records the failure but does not leave the calling test, so callers check the returned
// pointer with QVERIFY before they use it.
std::unique_ptr<FileSettings> tst_FileSettings::openOnAnother(PromptService &prompts)
{
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    if (!other.isOpen()) {
        QTest::qFail(qPrintable(why), __FILE__, __LINE__);
        return nullptr;
    }
    return openOn(other, prompts);
}

// Gives the position in the type box that cmbType_Click() expects, counted from 0. A description
// that is not listed gives -1, and of two equal descriptions the first is found.
int tst_FileSettings::entryOf(const FileSettings &settings, const QString &description) const
{
    return int(settings.typeEntryTexts().indexOf(description));
}

// The steps build on each other: the menu commands act on the selected field, and the tab is added
// once the type is saved. A failed check in here returns only from this helper, and the calling
// test goes on with a half-made type.
void tst_FileSettings::makeKlant(FileSettings &settings, ScriptedPrompts &prompts)
{
    prompts.typeNext(QStringLiteral("Klant"));
    settings.cmdNewType_Click();
    // The key is made from the answer: "Klant" is the description and "Klant Type" the key.
    QCOMPARE(settings.glbCurrentType().DossierType(), QStringLiteral("Klant Type"));
    CoverSheetFields &fields = settings.fields();
    prompts.typeNext(QStringLiteral("Naam"));
    fields.mnuNewField_Click();
    fields.setSelected(List::Fields, 0);
    fields.mnuAddDesc_Click();
    // The save refuses a type without a search field, so Naam has to be one before
    // cmdSaveType_Click() can succeed.
    fields.mnuAddIndex_Click();
    prompts.typeNext(QStringLiteral("Nummer"));
    fields.mnuNewField_Click();
    QVERIFY(settings.cmdSaveType_Click());
    // Two answers, because a new tab asks first for its tab type and then for its description.
    // Here they are equal; the tab type is the part that ends up in the setting key.
    prompts.typeNext(QStringLiteral("Brieven"));
    prompts.typeNext(QStringLiteral("Brieven"));
    settings.cmdNewTab_Click();
    // Dossier was not asked for: it comes with the new type. Brieven is added after it and becomes
    // the shown tab, which is why later tests work on Brieven without choosing it.
    QCOMPARE(settings.tabEntryTexts(), (QStringList{"Dossier", "Brieven"}));
}

// The columns follow the arguments of fncTypeListed(). The names in showCabinet are separated by
// semicolons, and one match with the user or a group is enough to list the type.
void tst_FileSettings::typeListFilter_data()
{
    QTest::addColumn<QString>("rightsUse");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("groups");
    QTest::addColumn<QString>("showCabinet");
    QTest::addColumn<bool>("listed");

    QTest::newRow("rights in use, empty list admits everyone") << "1" << "piet" << "" << "" << true;
    QTest::newRow("rights in use, the user named") << "1" << "piet" << "" << "kees;piet" << true;
    QTest::newRow("rights in use, another user named") << "1" << "piet" << "" << "kees" << false;
    // Case does not count for groups: "Verkoop" is found in "INKOOP;VERKOOP" through its second
    // name.
    QTest::newRow("rights in use, a group of the user named") << "1" << "piet" << "Verkoop" << "INKOOP;VERKOOP" << true;
    QTest::newRow("rights in use, a group of another user named") << "1" << "piet" << "Verkoop" << "INKOOP" << false;
    // An empty setting counts as rights in use, so only an explicit "0" lifts the filter.
    QTest::newRow("Rights/Use absent or empty: in use") << "" << "piet" << "" << "kees" << false;
    QTest::newRow("Rights/Use 0 lists every type") << "0" << "piet" << "" << "kees" << true;
    // The exception to the first row: an empty list admits everyone who has a name, but not a user
    // without one.
    QTest::newRow("an empty user name is admitted by no list") << "1" << "" << "" << "" << false;
    QTest::newRow("an empty user name while rights are off") << "0" << "" << "" << "kees" << true;
}

void tst_FileSettings::typeListFilter()
{
    QFETCH(QString, rightsUse);
    QFETCH(QString, user);
    QFETCH(QString, groups);
    QFETCH(QString, showCabinet);
    QFETCH(bool, listed);
    QCOMPARE(FileSettings::fncTypeListed(rightsUse, user, groups, showCabinet), listed);
}

void tst_FileSettings::listingFollowsRights()
{
    QString why;
    // The third value of each row is the list of those who may see the type: empty for Alfa,
    // "kees" for Beta, "piet" for Gamma. The result below relies on the session's user being
    // admitted by the last list and not by the second.
    QVERIFY2(CabinetOffice::addTypes(connection(),
                                     {{"A", "Alfa", "", "", "", ""}, {"B", "Beta", "kees", "", "", ""},
                                      {"C", "Gamma", "piet", "", "", ""}},
                                     &why),
             qPrintable(why));
    CabinetOffice::setShared(connection(), QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("1"));
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    // The count covers all three types while the box shows two. The filter works on what is
    // listed, not on what is read.
    QCOMPARE(settings->glbTypeCount(), 3);
    QCOMPARE(settings->typeEntryTexts(), (QStringList{"Alfa", "Gamma"}));
    // The first listed type is loaded; its rows are the table's.
    QCOMPARE(settings->selectedTypeEntry(), 0);
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("A"));
    // typeEntries() turns a position in the box into a type number counted from 1, hence the minus
    // one. With Beta hidden, position 1 has to lead to C; using the position itself as an index
    // into the types would find the wrong one.
    QCOMPARE(settings->glbTypes().at(settings->typeEntries().at(1) - 1).DossierType, QStringLiteral("C"));

    CabinetOffice::setShared(connection(), QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("0"));
    // The type to select is named by its description, not by its key. Form_Load() uses it once and
    // empties it, so that a later load does not jump back to Beta.
    settings->setGlbTypeToSelect(QStringLiteral("Beta"));
    settings->Form_Load();
    QCOMPARE(settings->typeEntryTexts(), (QStringList{"Alfa", "Beta", "Gamma"}));
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("B"));
    QCOMPARE(settings->glbTypeToSelect(), QString());
    QVERIFY(prompts.shown().isEmpty());
}

void tst_FileSettings::saveAndLoadAType()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    // The database holds no types yet, so nothing is loaded and the commands that need a loaded
    // type are off.
    QVERIFY(!settings->typeLoaded());
    QVERIFY(!settings->canRenameType() && !settings->canCopyType() && !settings->canDeleteType());
    makeKlant(*settings, prompts);
    CoverSheetFields &fields = settings->fields();
    // Row 1 is Nummer. mnuSetExternal_Click() takes the selected field, and the reader below finds
    // that name as its external id.
    fields.setSelected(List::Fields, 1);
    prompts.answerNext(prompt::Yes);
    fields.mnuSetExternal_Click();
    settings->chkUseMemo_Click(true);
    // Colours are counted from 1, with 0 for none. Choice 3 is the one stored as "Pink".
    settings->cmbCabinetColor_Click(3);
    QVERIFY(settings->saveButtons().isEnabled(SaveButtons::cmdSaveType));
    QVERIFY(settings->cmdSaveType_Click());
    QVERIFY(!settings->saveButtons().isEnabled(SaveButtons::cmdSaveType));

    // The colour is kept in the settings table, not in the type's own row: the section is the word
    // Cabinet, a blank and the type's key.
    QCOMPARE(value(QStringLiteral("select Value from tblSettings where Section = 'Cabinet Klant Type'")).toString(),
             QStringLiteral("Pink"));
    QCOMPARE(value(QStringLiteral("select UseMemo from tblDossierTypes where DossierType = 'Klant Type'")).toInt(), 1);

    // Another program reads the type as it was saved.
    ScriptedPrompts otherPrompts;
    auto reader = openOnAnother(otherPrompts);
    // The reader has a connection of its own, so it sees only what was committed. Rows left in an
    // open transaction of the first logic would be missing here.
    QVERIFY(reader);
    QCOMPARE(reader->typeEntryTexts(), QStringList{"Klant"});
    QCOMPARE(reader->fields().entries(List::Fields), (QStringList{"Naam", "Nummer"}));
    QCOMPARE(reader->fields().entries(List::Description), QStringList{"Naam"});
    QCOMPARE(reader->fields().entries(List::Index), QStringList{"Naam"});
    QCOMPARE(reader->fields().externalIdText(), QStringLiteral("Nummer"));
    QVERIFY(reader->useMemoShown());
    QCOMPARE(reader->selectedColor(), 3);
    QCOMPARE(reader->tabEntryTexts(), (QStringList{"Dossier", "Brieven"}));
    // A load shows the first tab, so the reader stands on Dossier although the writer was on
    // Brieven. The key is the type's key, a caret and the tab type.
    QCOMPARE(reader->settingKey(), QStringLiteral("Klant Type^Dossier"));
    // Filling the fields, the memo box and the colour during a load must not count as edits, or
    // each newly opened window would ask to save on closing.
    QVERIFY(!reader->saveButtons().anyEnabled());
    QVERIFY(otherPrompts.shown().isEmpty());
}

void tst_FileSettings::saveAndLoadAChecklist()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    QCOMPARE(settings->settingKey(), QStringLiteral("Klant Type^Brieven"));
    CheckListItems &items = settings->checkList();
    // Stands in for the window's description question. It answers only for the key of the shown
    // tab, so an item asked under another key would get an empty description, and the check for
    // "Offerte" further down would fail.
    items.setAskDescription([](const QString &prmKey) {
        return prmKey == QLatin1String("Klant Type^Brieven") ? QStringLiteral("Offerte") : QString();
    });
    prompts.typeNext(QStringLiteral("Contract"));
    items.mnuNewCItem_Click();
    // Acts on the item just made, without a click on it first: a new item is the selected one.
    // Contract thus gets number 2 and the description Offerte, and the second item gets neither.
    items.cmbNumberOfNeeded_Click(2);
    items.mnuCitemDescNew_Click();
    // The quote in the name would end the string early in a statement put together from plain
    // text; the name has to come back whole.
    prompts.typeNext(QStringLiteral("Brief van 't kantoor"));
    items.mnuNewCItem_Click();
    QVERIFY(settings->saveButtons().isEnabled(SaveButtons::btnSaveChecklist));
    QVERIFY(items.btnSaveChecklist_Click());
    QVERIFY(!settings->saveButtons().isEnabled(SaveButtons::btnSaveChecklist));

    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields where TabType = ?"),
                   {QStringLiteral("Klant Type^Brieven")})
                 .toInt(),
             2);
    // An item without descriptions is stored as null, not as an empty string, and so is a field
    // type that was never given. Queries on these columns have to allow for that.
    QVERIFY(value(QStringLiteral("select DescriptionsToCheck from tblCheckListFields where intOrder = 2")).isNull());
    QVERIFY(value(QStringLiteral("select FieldType from tblCheckListFields where intOrder = 1")).isNull());

    // Read back when the tab is shown again.
    auto reader = openOn(connection(), prompts);
    // The reader starts on Dossier, so Brieven has to be chosen before its items are read.
    reader->cmbTabs_Click(1);
    QCOMPARE(reader->checkList().itemEntries(), (QStringList{"Contract", "Brief van 't kantoor"}));
    reader->checkList().lstCheckListFields_Click(0);
    QCOMPARE(reader->checkList().numberShown(), 2);
    QCOMPARE(reader->checkList().descriptionEntries(), QStringList{"Offerte"});
    // Another tab shows its own (empty) checklist.
    reader->cmbTabs_Click(0);
    QVERIFY(reader->checkList().itemEntries().isEmpty());
    QVERIFY(prompts.shown().isEmpty());
}

// The type and the checklist have separate save buttons and separate pending edits. Saving one
// must not clear the mark of the other, or the checklist edits would be lost without a question on
// closing.
void tst_FileSettings::savingTheTypeKeepsChecklistEdits()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    prompts.typeNext(QStringLiteral("Contract"));
    settings->checkList().mnuNewCItem_Click();
    settings->chkUseMemo_Click(true);
    QVERIFY(settings->cmdSaveType_Click());
    QVERIFY(settings->saveButtons().isEnabled(SaveButtons::btnSaveChecklist));
    // Leaving asks about the checklist that is still pending, and saves it.
    prompts.answerNext(prompt::Yes);
    QVERIFY(settings->Form_Unload());
    QCOMPARE(value(QStringLiteral("select FieldDescription from tblCheckListFields")).toString(),
             QStringLiteral("Contract"));
}

void tst_FileSettings::refusedSaveKeepsTheEdits()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    // Naam is the only search field. Without it the type can no longer be saved, which gives the
    // refusal this test needs.
    settings->fields().setSelected(List::Index, 0);
    settings->fields().mnuDelIndex_Click();
    // Forgets what was shown so far, so that the count below covers only the closing: the question
    // whether to save, then the message that refuses it.
    prompts.clear();
    // Closing with Yes: the save refuses, and the window stays open with
    // the edits.
    prompts.answerNext(prompt::Yes);
    QVERIFY(!settings->Form_Unload());
    QCOMPARE(prompts.shown().size(), 2);
    QCOMPARE(prompts.shown().last().text, QStringLiteral("Kies minstens één veld als zoekveld"));
    QVERIFY(settings->saveButtons().isEnabled(SaveButtons::cmdSaveType));
    // The search mark of Naam is still in the table, so the refused save wrote nothing, while the
    // logic keeps the list without it.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where IsIndex = 1")).toInt(), 1);

    // Choosing another type after the same refusal stays on this one.
    prompts.typeNext(QStringLiteral("Project"));
    prompts.answerNext(prompt::Yes); // the question the load of the new type asks
    settings->cmdNewType_Click();
    // Loading Project first tries to save the old type, and that is refused. The logic and the
    // type box must both return to Klant, otherwise the box would name one type while the edits
    // belong to another.
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("Klant Type"));
    QCOMPARE(settings->typeEntryTexts().at(settings->selectedTypeEntry()), QStringLiteral("Klant"));
    QVERIFY(settings->fields().entries(List::Index).isEmpty());
}

void tst_FileSettings::twoConnectionsSaveOneType()
{
    ScriptedPrompts prompts;
    auto first = openOn(connection(), prompts);
    makeKlant(*first, prompts);
    ScriptedPrompts otherPrompts;
    // Opened before the first logic saves again, so it holds the type as it was with the field
    // Nummer. That old picture makes its own save come too late.
    auto second = openOnAnother(otherPrompts);
    QVERIFY(second);
    QCOMPARE(second->glbCurrentType().DossierType(), QStringLiteral("Klant Type"));

    first->fields().setSelected(List::Fields, 1);
    prompts.typeNext(QStringLiteral("Klantnummer"));
    // Row 1, Nummer, becomes Klantnummer. The second logic changes only the memo box, so the clash
    // is found for the type as a whole and not just for edits to the same value.
    first->fields().mnuRenameField_Click();
    QVERIFY(first->cmdSaveType_Click());

    // The later save is told, and writes nothing.
    second->chkUseMemo_Click(true);
    QVERIFY(!second->cmdSaveType_Click());
    QCOMPARE(otherPrompts.shown().size(), 1);
    QVERIFY(otherPrompts.shown().first().text.contains(QStringLiteral("door een andere gebruiker gewijzigd")));
    // The refused edit stays pending, so the user still has it after reading the message.
    QVERIFY(second->saveButtons().isEnabled(SaveButtons::cmdSaveType));
    QCOMPARE(value(QStringLiteral("select UseMemo from tblDossierTypes")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where FieldDescription = 'Klantnummer'")).toInt(),
             1);
    // The first keeps saving its own later edits.
    first->chkUseMemo_Click(true);
    // The first logic's own save must renew the state it compares with. If it kept the state from
    // its load, it would take its own rename for a change by someone else and refuse here.
    QVERIFY(first->cmdSaveType_Click());
    QCOMPARE(value(QStringLiteral("select UseMemo from tblDossierTypes")).toInt(), 1);
}

void tst_FileSettings::twoConnectionsSaveOneChecklist()
{
    ScriptedPrompts prompts;
    auto first = openOn(connection(), prompts);
    makeKlant(*first, prompts);
    ScriptedPrompts otherPrompts;
    auto second = openOnAnother(otherPrompts);
    QVERIFY(second);
    // The second logic starts on Dossier and reads Brieven here, while that checklist is still
    // empty. An empty checklist is a state to compare with too: one row added by the other is
    // enough to refuse.
    second->cmbTabs_Click(1);

    prompts.typeNext(QStringLiteral("Contract"));
    first->checkList().mnuNewCItem_Click();
    QVERIFY(first->checkList().btnSaveChecklist_Click());
    otherPrompts.typeNext(QStringLiteral("Offerte"));
    second->checkList().mnuNewCItem_Click();
    QVERIFY(!second->checkList().btnSaveChecklist_Click());
    QVERIFY(otherPrompts.shown().last().text.contains(QStringLiteral("door een andere gebruiker gewijzigd")));
    QCOMPARE(value(QStringLiteral("select FieldDescription from tblCheckListFields")).toString(),
             QStringLiteral("Contract"));
    // Offerte neither replaces Contract nor comes beside it.
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields")).toInt(), 1);
}

void tst_FileSettings::killedPartWayLeavesTheOldRows_data()
{
    // Chooses the branch the child takes: "type" saves the fields, any other value the checklist.
    QTest::addColumn<QString>("save");
    QTest::newRow("the type's fields") << "type";
    QTest::newRow("the checklist") << "checklist";
}

namespace {

// Text that marks the statements to count; null turns the hook off. Only the forked child sets it,
// in its own copy of the memory, so in the test program it stays null and the next data row starts
// from null again.
const char *g_killAt = nullptr;
// Matching statements seen so far. The test below tests it last, so other statements do not raise
// it, and each child starts from 0.
int g_seen = 0;

// Kills the program at the second statement that holds g_killAt, as a
// power cut would: no clean-up of any kind.
void killAtSecond(const QString &sql)
{
    // By the second match the first row's insert has been issued and the save is not finished.
    // SIGKILL cannot be caught, so no destructor or rollback in the program runs.
    if (g_killAt && sql.contains(QLatin1String(g_killAt), Qt::CaseInsensitive) && ++g_seen == 2)
        ::kill(::getpid(), SIGKILL);
}

} // namespace

void tst_FileSettings::killedPartWayLeavesTheOldRows()
{
    QFETCH(QString, save);
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    // Gives two fields, and the items below make a checklist of two. Extra is added as number 3 in
    // the child, so each save has more than one row to insert and the hook reaches its second
    // match.
    makeKlant(*settings, prompts);
    prompts.typeNext(QStringLiteral("Contract"));
    settings->checkList().mnuNewCItem_Click();
    prompts.typeNext(QStringLiteral("Offerte"));
    settings->checkList().mnuNewCItem_Click();
    QVERIFY(settings->checkList().btnSaveChecklist_Click());
    const int fieldsBefore = value(QStringLiteral("select count(*) from tblDossierFields")).toInt();

    // The child gets copies of all the objects here, open connections included. It opens its own
    // and leaves with _exit(), because a normal exit could run clean-up on the connection and
    // database the parent still uses.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        // Another program, on a connection of its own, saves the same type
        // or checklist anew and is killed part-way through.
        const DbConnection own = m_db->openAnother();
        // The exit codes tell where a child that was not killed stopped: 3 without a connection, 4
        // when the type or checklist could not be read, 5 when the save returned an error and 0
        // when it ran to its end.
        if (!own.isOpen())
            ::_exit(3);
        qint32 result = 0;
        if (save == QLatin1String("type")) {
            clsDossierType type;
            type.setDbConnection(own);
            if (type.GetType(QStringLiteral("Klant Type")) != 0)
                ::_exit(4);
            type.CreateField(3, QStringLiteral("Extra"), 0, 0, 0);
            g_killAt = "insert into tblDossierFields";
            // Set after the reading, so that only the statements of the save itself are counted.
            setStatementHook(killAtSecond);
            result = type.UpdateCurrentType();
        } else {
            clsCheckListType checkList;
            checkList.setDbConnection(own);
            if (checkList.GetType(QStringLiteral("Brieven"), QStringLiteral("Klant Type")) != 0)
                ::_exit(4);
            checkList.CreateField(3, QStringLiteral("Extra"), 1, QString());
            g_killAt = "Insert into tblChecklistFields";
            setStatementHook(killAtSecond);
            result = checkList.UpdateCurrentType();
        }
        ::_exit(result == 0 ? 0 : 5);
    }
    int status = 0;
    // The tables are compared only once the child is gone, so the checks do not race with its
    // save.
    QCOMPARE(::waitpid(child, &status, 0), child);
    // Any normal exit fails the test, because then the save was not cut off. The number shown is
    // the raw wait status: on Linux exit code 4 appears as 1024.
    QVERIFY2(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL,
             qPrintable(QStringLiteral("the child ended with %1").arg(status)));

    // These counts hold only if the save removes and writes its rows in one transaction. Otherwise
    // the old rows would be partly gone, or a new one would already be there.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), fieldsBefore);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where FieldDescription = 'Extra'")).toInt(), 0);
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields")).toInt(), 2);
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields where FieldDescription = 'Extra'")).toInt(),
             0);
    // And this program saves on as before.
    settings->chkUseMemo_Click(true);
    // Also shows that the dead child leaves no lock that would hold up or refuse this save.
    QVERIFY(settings->cmdSaveType_Click());
}

void tst_FileSettings::newTypeKeys_data()
{
    QTest::addColumn<QString>("existing"); // a key there before
    QTest::addColumn<QString>("command");  // "new" or "copy"
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("made");     // the key made; empty: none
    QTest::addColumn<QString>("told");

    const QString exists = QStringLiteral("Er bestaat al een dossiertype met deze omschrijving.");
    const QString copyExists = QStringLiteral("Er bestaat al een dossiertyper met deze omschrijving.");
    const QString plain = QStringLiteral("Een omschrijving mag de tekens ^ en ; niet bevatten.");
    // A new type gets the answer plus " Type" as its key, a copy the answer plus "type". From
    // "Klanten" they make "Klanten Type" and "Klantentype", so one does not stand in the way of
    // the other, and each is refused only by its own form.
    QTest::newRow("new Klanten beside a copy Klantentype") << "Klantentype" << "new" << "Klanten" << "Klanten Type" << "";
    QTest::newRow("new Klanten when Klanten Type exists") << "Klanten Type" << "new" << "Klanten" << "" << exists;
    QTest::newRow("copy Klanten beside Klanten Type") << "Klanten Type" << "copy" << "Klanten" << "Klantentype" << "";
    QTest::newRow("copy Klanten when Klantentype exists") << "Klantentype" << "copy" << "Klanten" << "" << copyExists;
    QTest::newRow("blanks around the answer are not kept") << "" << "new" << "  Klanten " << "Klanten Type" << "";
    // The caret joins a type's key to a tab type in the setting keys, so a name that holds one
    // would make those keys ambiguous.
    QTest::newRow("a caret is refused") << "" << "new" << "Klant^en" << "" << plain;
    QTest::newRow("a semicolon is refused") << "" << "copy" << "Klant;en" << "" << plain;
    // Once trimmed nothing is left, and that is treated as a cancel: no type is made and no
    // message is shown.
    QTest::newRow("blanks only are no answer") << "" << "new" << "   " << "" << "";
}

void tst_FileSettings::newTypeKeys()
{
    QFETCH(QString, existing);
    QFETCH(QString, command);
    QFETCH(QString, answer);
    QFETCH(QString, made);
    QFETCH(QString, told);
    QString why;
    // Bron is the source for the copy rows. The existing type is described as "Er al", not as the
    // answer, so the refusal in those rows comes from the equal key.
    QVERIFY2(CabinetOffice::addTypes(connection(), {{"Bron", "Bron", "", "", "", ""}}, &why), qPrintable(why));
    if (!existing.isEmpty())
        QVERIFY2(CabinetOffice::addTypes(connection(), {{existing, "Er al", "", "", "", ""}}, &why), qPrintable(why));
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    // A load takes the first listed type, which may be the existing one, so Bron is chosen by its
    // description.
    settings->cmbType_Click(entryOf(*settings, QStringLiteral("Bron")));
    const int before = value(QStringLiteral("select count(*) from tblDossierTypes")).toInt();
    prompts.typeNext(answer);
    if (command == QLatin1String("new"))
        settings->cmdNewType_Click();
    else
        settings->cmdCopyType_Click();
    if (made.isEmpty()) {
        QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), before);
    } else {
        QCOMPARE(value(QStringLiteral("select DossierDescription from tblDossierTypes where DossierType = ?"), {made})
                     .toString(),
                 answer.trimmed());
        // The load chose the new type.
        QCOMPARE(settings->glbCurrentType().DossierType(), made);
    }
    // shown() holds the message boxes, not the questions for a typed answer. Without a box the
    // comparison is with an empty text, so a successful command must also stay silent.
    QCOMPARE(prompts.shown().isEmpty() ? QString() : prompts.shown().last().text, told);
}

void tst_FileSettings::copyTakesFieldsTabsAndFolders()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    // Turns the box off for Brieven, the shown tab, so that the check on the copy's tabs can tell
    // a fresh "yes" from a copied value.
    settings->chkAutoCreate_Click(false);
    DefaultFolderSettings folders;
    folders.setDbConnection(connection());
    // Default folders hang on the key of type and tab, so a copy has to write them again under its
    // own key.
    QCOMPARE(folders.load(QStringLiteral("Klant Type^Brieven")).number, 0);
    QCOMPARE(folders.addFolder(QString(), QStringLiteral("Inkomend")).number, 0);
    QCOMPARE(folders.setDescriptions(QStringLiteral("Inkomend"), {QStringLiteral("Brief")}).number,
             0);
    prompts.typeNext(QStringLiteral("Plaats"));
    settings->fields().mnuNewField_Click(); // not saved
    prompts.typeNext(QStringLiteral("Brief"));
    settings->checkList().mnuNewCItem_Click();
    // Saved, so that there is a stored checklist that a copy could have taken along, and so that
    // no checklist edit is pending when the copy is chosen.
    QVERIFY(settings->checkList().btnSaveChecklist_Click());

    prompts.typeNext(QStringLiteral("Klanten"));
    prompts.answerNext(prompt::No); // the question about the source's edits, when the copy is chosen
    settings->cmdCopyType_Click();
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("Klantentype"));
    // Plaats was never saved in the source, yet the copy has it: the fields come from the edited
    // type in memory, not from its rows.
    QCOMPARE(settings->fields().entries(List::Fields), (QStringList{"Naam", "Nummer", "Plaats"}));
    QCOMPARE(settings->fields().entries(List::Index), QStringList{"Naam"});
    QCOMPARE(settings->tabEntryTexts(), (QStringList{"Dossier", "Brieven"}));
    for (const clsDossierTab &tab : settings->glbTabs())
        QVERIFY(tab.AutoCreate());
    QVERIFY(!folders.load(QStringLiteral("Klantentype^Brieven")).isError());
    QCOMPARE(folders.folders(), QStringList{"Inkomend"});
    QCOMPARE(folders.descriptions(QStringLiteral("Inkomend")), QStringList{"Brief"});
    // Not copied: the checklist and the rights lists.
    QCOMPARE(value(QStringLiteral("select count(*) from tblCheckListFields where TabType = 'Klantentype^Brieven'"))
                 .toInt(),
             0);
    QVERIFY(value(QStringLiteral("select ShowCabinet from tblDossierTypes where DossierType = 'Klantentype'")).isNull());
    // The source's edits were not saved.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields where DossierId = "
                                  "(select TypeId from tblDossierTypes where DossierType = 'Klant Type')"))
                 .toInt(),
             2);
}

void tst_FileSettings::copyFailingPartWayLeavesNothing()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    QString why;
    // A tab row is made first and given its values after: the second tab
    // of the copy is refused there.
    QVERIFY2(refuseRowsWhen(connection(), QStringLiteral("tblDossierTabs"), QStringLiteral("UPDATE"),
                            QStringLiteral("NEW.TabType = 'Brieven'"), &why),
             qPrintable(why));
    // Clears what makeKlant() left, so that the single message counted below is the one about the
    // failed copy.
    prompts.clear();
    prompts.typeNext(QStringLiteral("Klanten"));
    settings->cmdCopyType_Click();
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);
    // Both tabs and both fields are the source's own. Type, fields and first tab of the copy were
    // to be undone with the refused second tab, which takes one transaction around the whole copy.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTabs")).toInt(), 2);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierFields")).toInt(), 2);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("Klant Type"));
}

void tst_FileSettings::deleteAsksAndNeedsNoDossiers()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    // Kept for the whole test, as dossiers refer to a type by this number and not by its key.
    const qint32 typeId = settings->glbCurrentType().DossierId();

    prompts.answerNext(prompt::No);
    settings->cmdDelType_Click();
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);

    QVERIFY(!dbExecute(connection(), QStringLiteral("insert into tblDossierReference (RefId, DossierType) values (1, ?)"),
                       {typeId})
                 .isError());
    // While the refusal is shown another program writes at once: the
    // delete's unit has ended before the box.
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    bool written = false;
    // Runs while the box is open. If the delete still held its transaction and locks at that
    // moment, this insert on the other connection would be held up for as long as the user left
    // the box standing.
    prompts.whileShown = [&](const ScriptedPrompts::Shown &shown) {
        if (shown.text.startsWith(QStringLiteral("Er zijn nog dossiers")))
            written = !dbExecute(other, QStringLiteral("insert into tblDossierReference (RefId, DossierType) values (2, ?)"),
                                 {typeId})
                           .isError();
    };
    prompts.answerNext(prompt::Yes);
    settings->cmdDelType_Click();
    // The callback refers to locals of this test, and later boxes must not insert another dossier.
    prompts.whileShown = nullptr;
    QCOMPARE(prompts.shown().last().text,
             QStringLiteral("Er zijn nog dossiers van dit type aanwezig. Verwijderen is niet mogelijk"));
    QVERIFY(written);
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 1);

    // A dossier marked deleted does not keep the type.
    QVERIFY(!dbExecute(connection(), QStringLiteral("update tblDossierReference set DossierType = ?"), {-typeId})
                 .isError());
    prompts.answerNext(prompt::Yes);
    settings->cmdDelType_Click();
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 0);
    // The tabs go with the type. With no other type to show, the logic ends without a loaded type
    // and its commands are off.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTabs")).toInt(), 0);
    QVERIFY(!settings->typeLoaded());
    QVERIFY(settings->typeEntries().isEmpty());
    QVERIFY(!settings->canDeleteType() && !settings->canRenameType() && !settings->canCopyType());
}

void tst_FileSettings::aVanishedTypeIsNotLoaded()
{
    QString why;
    QVERIFY2(CabinetOffice::addTypes(connection(), {{"A", "Alfa", "", "", "", ""}, {"B", "Beta", "", "", "", ""}}, &why),
             qPrintable(why));
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    // Deletes Beta behind the back of the logic, whose list was read before and still shows it.
    clsDossierType gone;
    gone.setDbConnection(connection());
    QCOMPARE(gone.GetType(QStringLiteral("B")), 0);
    QCOMPARE(gone.DeleteCurrentType(), 0);

    settings->cmbType_Click(entryOf(*settings, QStringLiteral("Beta")));
    QVERIFY(prompts.shown().last().text.contains(QStringLiteral("bestaat niet meer")));
    QVERIFY(!settings->typeLoaded());
    QVERIFY(!settings->canDeleteType());
    // Nothing else is deleted by a delete given now.
    prompts.answerNext(prompt::Yes);
    // The Yes is queued so that a question, if one came, would be confirmed. Alfa then survives
    // because nothing is loaded, not because of a No.
    settings->cmdDelType_Click();
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTypes where DossierType = 'A'")).toInt(), 1);
}

void tst_FileSettings::colours()
{
    QString why;
    // The last value of each row is the colour. "grey" differs from the known "Grey" only in case,
    // Beta has none and "Darkred" is written as the colour list has it.
    QVERIFY2(CabinetOffice::addTypes(connection(),
                                     {{"A", "Alfa", "", "", "", "grey"}, {"B", "Beta", "", "", "", ""},
                                      {"C", "Gamma", "", "", "", "Darkred"}},
                                     &why),
             qPrintable(why));
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    // A value in another case matches no colour: the box shows none and a
    // save keeps the value.
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("A"));
    QCOMPARE(settings->selectedColor(), 0);
    settings->fields().mnuNewField_Click(); // no name typed: nothing
    prompts.typeNext(QStringLiteral("Naam"));
    settings->fields().mnuNewField_Click();
    settings->fields().setSelected(List::Fields, 0);
    // The type came without fields, and a search field is needed before the save can go through
    // and show that it leaves "grey" alone.
    settings->fields().mnuAddDesc_Click();
    settings->fields().mnuAddIndex_Click();
    QVERIFY(settings->cmdSaveType_Click());
    QCOMPARE(value(QStringLiteral("select Value from tblSettings where Section = 'Cabinet A'")).toString(),
             QStringLiteral("grey"));
    // No colour at all: grey, written at once.
    settings->cmbType_Click(entryOf(*settings, QStringLiteral("Beta")));
    QCOMPARE(settings->selectedColor(), 1);
    QCOMPARE(value(QStringLiteral("select Value from tblSettings where Section = 'Cabinet B'")).toString(),
             QStringLiteral("Grey"));
    settings->cmbType_Click(entryOf(*settings, QStringLiteral("Gamma")));
    // The selected colour counts from 1 and the lists from 0. Values and captions run in the same
    // order, so one position gives the stored "Darkred" and the shown "Donkerrood".
    QCOMPARE(settings->glbColors().at(settings->selectedColor() - 1).value, QStringLiteral("Darkred"));
    QCOMPARE(settings->colorCaptions().at(settings->selectedColor() - 1), QStringLiteral("Donkerrood"));
}

void tst_FileSettings::renameTakesTheSelectedEntry()
{
    QString why;
    // Two types with the same description, so that a rename which looked its entry up by text
    // would find A, the first, instead of the chosen B.
    QVERIFY2(CabinetOffice::addTypes(connection(), {{"A", "Zelfde", "", "", "", ""}, {"B", "Zelfde", "", "", "", ""}},
                                     &why),
             qPrintable(why));
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    settings->cmbType_Click(1);
    QCOMPARE(settings->glbCurrentType().DossierType(), QStringLiteral("B"));
    prompts.typeNext(QStringLiteral("Anders"));
    settings->cmdRenameType_Click();
    QCOMPARE(settings->typeEntryTexts(), (QStringList{"Zelfde", "Anders"}));
    QCOMPARE(settings->selectedTypeEntry(), 1);
    QVERIFY(settings->saveButtons().isEnabled(SaveButtons::cmdSaveType));
    // Cancel leaves everything as it was.
    prompts.typeNext(QString());
    // An empty answer stands for Cancel.
    settings->cmdRenameType_Click();
    QCOMPARE(settings->glbCurrentType().DossierDescription(), QStringLiteral("Anders"));
}

void tst_FileSettings::tabCommands()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    const qint32 typeId = settings->glbCurrentType().DossierId();
    // Reads the tab rows from the table as "order:description:auto create", for example
    // "2:Brieven:yes", so that one comparison checks numbering, names and the check box together.
    const auto rows = [this, typeId] {
        QStringList read;
        RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select intOrder, TabDescription, AutoCreate from tblDossierTabs where DossierTypeId = ? "
                           "order by intOrder"),
            ado::adCmdText, connection(), {typeId});
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
            read << QStringLiteral("%1:%2:%3").arg(rs->Fields(0).Value().toInt()).arg(rs->Fields(1).Value().toString(),
                                                                                        rs->Fields(2).Value().toString());
        return read;
    };
    // A new tab is last, "yes", and shown at once.
    QCOMPARE(rows(), (QStringList{"1:Dossier:yes", "2:Brieven:yes"}));
    // Positions in the tab box count from 0 and intOrder from 1: Brieven is entry 1 and row 2.
    QCOMPARE(settings->selectedTabEntry(), 1);
    prompts.typeNext(QStringLiteral("Facturen"));
    prompts.typeNext(QStringLiteral("Facturen"));
    settings->cmdNewTab_Click();
    QCOMPARE(settings->selectedTabEntry(), 2);
    QCOMPARE(settings->settingKey(), QStringLiteral("Klant Type^Facturen"));

    // Rename, then the check box: the new description stays.
    prompts.typeNext(QStringLiteral("Rekeningen"));
    settings->cmdRenameTab_Click();
    QCOMPARE(prompts.asked().last(), QStringLiteral("Geef de nieuwe naam van deze tab"));
    // Both commands write the same row. If the check box wrote from a copy of the tab made before
    // the rename, "Facturen" would return.
    settings->chkAutoCreate_Click(false);
    QCOMPARE(rows(), (QStringList{"1:Dossier:yes", "2:Brieven:yes", "3:Rekeningen:no"}));

    // Delete asks; the second of three goes and the rest close up.
    settings->cmbTabs_Click(1);
    prompts.answerNext(prompt::No);
    settings->cmdDelTab_Click();
    QCOMPARE(rows().size(), 3);
    prompts.answerNext(prompt::Yes);
    settings->cmdDelTab_Click();
    // Brieven was number 2, so Rekeningen moves from 3 to 2 and keeps its "no". The first tab is
    // shown afterwards.
    QCOMPARE(rows(), (QStringList{"1:Dossier:yes", "2:Rekeningen:no"}));
    QCOMPARE(settings->tabEntryTexts(), (QStringList{"Dossier", "Rekeningen"}));
    QCOMPARE(settings->selectedTabEntry(), 0);
    prompts.typeNext(QStringLiteral("Offertes"));
    prompts.typeNext(QStringLiteral("Offertes"));
    settings->cmdNewTab_Click();
    // Gets number 3 because the numbers closed up after the delete; a gap or a double number would
    // upset the order of the tabs.
    QCOMPARE(rows().last(), QStringLiteral("3:Offertes:yes"));
    QCOMPARE(settings->tabEntryTexts(), (QStringList{"Dossier", "Rekeningen", "Offertes"}));

    // Deleting every tab leaves the type's own key shown.
    for (int left = 3; left > 0; --left) {
        prompts.answerNext(prompt::Yes);
        settings->cmdDelTab_Click();
    }
    QVERIFY(settings->tabEntryTexts().isEmpty());
    // Without a tab the key has no caret part.
    QCOMPARE(settings->settingKey(), QStringLiteral("Klant Type"));
    QVERIFY(!settings->canEditTab());
}

void tst_FileSettings::tabTypesAreUniqueAndPlain()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    for (const QString &tabType : {QStringLiteral("brieven"), QStringLiteral("Post^In"), QStringLiteral("Post;In")}) {
        // Each round starts with empty records and a single answer. One question and one box then
        // mean that the tab type was refused before the description was asked for. "brieven" is
        // refused beside Brieven, so case does not make a tab type different.
        prompts.clear();
        prompts.typeNext(tabType);
        settings->cmdNewTab_Click();
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.asked().size(), 1);
    }
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTabs")).toInt(), 2);
}

void tst_FileSettings::rightsGateEveryEdit()
{
    ScriptedPrompts prompts;
    auto settings = openOn(connection(), prompts);
    makeKlant(*settings, prompts);
    // Withdrawn only now, because makeKlant() needs the rights to create and save.
    settings->setAllowCreate(false);
    settings->setAllowDelete(false);
    settings->setAllowUpdate(false);
    QVERIFY(!settings->canNewType() && !settings->canCopyType() && !settings->canRenameType());
    QVERIFY(!settings->canDeleteType() && !settings->canEditType() && !settings->canNewTab());
    QVERIFY(!settings->canEditTab());
    prompts.clear();
    // Two answers wait, so a command that wrongly asked would get one and carry on to make a type
    // or tab. None may be used: the rights are checked before the question.
    prompts.typeNext(QStringLiteral("X"));
    prompts.typeNext(QStringLiteral("X"));
    settings->cmdNewType_Click();
    settings->cmdNewTab_Click();
    settings->cmdRenameTab_Click();
    settings->chkAutoCreate_Click(false);
    settings->chkUseMemo_Click(true);
    settings->cmbCabinetColor_Click(2);
    settings->fields().setSelected(List::Fields, 0);
    settings->fields().mnuAddIndex_Click();
    settings->checkList().lstCheckListFields_Click(0);
    settings->checkList().cmbNumberOfNeeded_Click(4);
    QVERIFY(prompts.asked().isEmpty());
    QVERIFY(!settings->saveButtons().anyEnabled());
    // Checked in memory and in the table, since the check box writes at once and does not wait for
    // a save.
    QVERIFY(settings->glbTabs().last().AutoCreate());
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierTabs where AutoCreate = 'no'")).toInt(), 0);
}

// The class with Q_OBJECT is declared in a source file, not in a header, so the code moc makes for
// it has to be included after the class.
ARCHIVON_TEST_GUI_MAIN(tst_FileSettings)
#include "tst_FileSettings.moc"
