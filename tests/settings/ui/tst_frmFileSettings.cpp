/*
 * Runs the whole settings window against a fresh database per test and follows each action from
 * the control to the stored row. The helpers form the path most tests take: open() builds the
 * window with its permissions, rightClick() and choose() work the context menus, and
 * ScriptedPrompts supplies the answers. An answer must be queued before the action that asks for
 * it, since the question is put while that action is still running. Afterwards the tests read the
 * tables, the settings store or the record of prompts shown, to tell a pending change from a saved
 * one.
 */
#include "ApplicationLinksPage.h"
#include "CabinetOffice.h"
#include "ScreenDefinitions.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "SettingsSession.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"
#include "ctrlTree.h"
#include "frmListFields.h"
#include "frmAdvancedFields.h"
#include "frmFileSettings.h"
#include "torSetting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPoint>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

// The settings window itself, offscreen, used as an administrator uses
// it: through its buttons, lists and context menus.
class tst_frmFileSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void translatesItsPages_data();
    void translatesItsPages();
    void anAdministratorSetsUpAType();
    void rightClickNeedsTheRightAndKeepsTheSelection();
    void closingAsks_data();
    void closingAsks();
    void loadingMarksNoChanges();
    void pageChangeAsksAndStays();
    void ctrlPOnTheTabPage();
    void rightsOfATypeFromTheUsersTree();
    void programSettingsNeedTheirRight_data();
    void programSettingsNeedTheirRight();
    void optionsAndBacklogAskBeforeClosing();
    void consoleThroughItsButtons();
    void hiddenPreviewOfTheFields();
    void fieldPopupLinksOnlyItsRow();

private:
    // The window as the main window opens it, on the test database.
    std::unique_ptr<frmFileSettings> open(bool allowUpdate = true, clsUserAuth *auth = nullptr);
    // Looks a control up by object name. The warning names the one that was not found, which a
    // null pointer alone would not tell.
    template <class T> T *child(const frmFileSettings &window, const char *name) const
    {
        T *found = window.findChild<T *>(QString::fromLatin1(name));
        if (!found)
            qWarning("no control %s", name);
        return found;
    }
    QStringList lines(const QListWidget *list) const;
    // The type "K" (Klanten) with these fields in this order, the first a
    // search field in its description so that the type can be saved.
    void addTypeK(const QStringList &fields);
    // A right click over a list's row, as the user gives it.
    void rightClick(QListWidget *list, int row) const;
    // Picks an entry from a menu that is already open, so it has to follow a right click that was
    // allowed to open one.
    void choose(QMenu *menu, const char *action) const;

    std::unique_ptr<TestDatabase> m_db;
    // Each window is built on a reference to these prompts. The windows are locals of the tests,
    // so they are gone before cleanup releases the prompts.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Unlike the other members this is no pointer and is not made anew per test, so a language set
    // by one test would carry over if init did not set Dutch again.
    clsTranslate m_translate;
    // Made from the connection and the translator. Its store is where a test reads back the
    // settings that the window saves outside the database.
    std::unique_ptr<SettingsSession> m_session;
};

void tst_frmFileSettings::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_translate.setLanguage(clsTranslate::Dutch);
    m_session = std::make_unique<SettingsSession>(m_db->connection(), m_translate);
    QCOMPARE(m_translate.Load(), 0);
}

void tst_frmFileSettings::cleanup()
{
    // The session is released before the database whose connection it was given.
    m_prompts.reset();
    m_session.reset();
    m_db.reset();
}

// Create and delete are always permitted, so allowUpdate is the one permission a test can vary
// here. Without an auth object the window gets a null userAuth, and the program's settings can
// then be edited, as the options and backlog test relies on.
std::unique_ptr<frmFileSettings> tst_frmFileSettings::open(bool allowUpdate, clsUserAuth *auth)
{
    auto window = std::make_unique<frmFileSettings>(*m_prompts);
    // This name and the section below are the ones under which the options test looks up
    // "ShowSpeedOpen" in the store, so they have to change together.
    window->setGlbRegAppl(QStringLiteral("ArchivonDesk"));
    window->setGlbRegSection(QStringLiteral("Settings"));
    // The context and the permissions are all set before the window is shown, so the first display
    // already has the connection and knows what is allowed.
    window->setContext({.connection = m_db->connection(), .translate = &m_translate, .userAuth = auth});
    window->setAllowCreate(true);
    window->setAllowDelete(true);
    window->setAllowUpdate(allowUpdate);
    window->show();
    return window;
}

// The checks in here return from this helper alone and not from the test that called it. That is
// why callers look at currentTestFailed() before they go on.
void tst_frmFileSettings::addTypeK(const QStringList &fields)
{
    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"K", "Klanten", "", "", "", ""}}, &why), qPrintable(why));
    clsDossierType type;
    type.setDbConnection(m_db->connection());
    QCOMPARE(type.GetType(QStringLiteral("K")), 0);
    // The list counts from 0 and the fields from 1, so {"Naam", "Plaats"} becomes field 1 and
    // field 2.
    for (int i = 0; i < fields.size(); ++i)
        type.CreateField(i + 1, fields.at(i), 0, i == 0 ? 1 : 0, i == 0 ? 1 : 0);
    QCOMPARE(type.UpdateCurrentType(), 0);
}

QStringList tst_frmFileSettings::lines(const QListWidget *list) const
{
    QStringList read;
    for (int i = 0; i < list->count(); ++i)
        read << list->item(i)->text();
    return read;
}

void tst_frmFileSettings::rightClick(QListWidget *list, int row) const
{
    // A negative row means a click beside the items: 5 pixels from the left edge and 5 above the
    // bottom, which is empty ground as long as the list is short. This is how a menu is opened on
    // a list without items.
    const QPoint at = row >= 0 ? list->visualItemRect(list->item(row)).center() : QPoint(5, list->height() - 5);
    // Sent to the viewport, because in a Qt item view that is the widget which receives the mouse
    // and whose coordinates visualItemRect uses.
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, at);
}

void tst_frmFileSettings::choose(QMenu *menu, const char *action) const
{
    // Proves that the right click opened the menu. Each check returns at once on failure, so a
    // missing or disabled entry is never triggered.
    QVERIFY(menu->isVisible());
    QAction *entry = menu->findChild<QAction *>(QString::fromLatin1(action));
    QVERIFY(entry);
    QVERIFY2(entry->isEnabled(), action);
    // Hidden before the entry is triggered, as a menu is when the user picks from it. Left open,
    // it would also make the visibility check of the next choose() pass without a new right click.
    menu->hide();
    entry->trigger();
}

void tst_frmFileSettings::translatesItsPages_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("Dutch") << int(clsTranslate::Dutch);
    QTest::newRow("English") << int(clsTranslate::English);
    QTest::newRow("German") << int(clsTranslate::German);
    QTest::newRow("French") << int(clsTranslate::French);
}

// The Dutch text serves as the key, and the expected value comes from the same translator the
// window uses. What is tested is therefore that each control was given its translation, not the
// wording of the translation itself.
void tst_frmFileSettings::translatesItsPages()
{
    QFETCH(int, language);
    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"K", "Klanten", "", "", "", ""}}, &why), qPrintable(why));
    // The language is set and its texts are loaded before the window opens, as the controls must
    // come up translated.
    m_translate.setLanguage(language);
    QCOMPARE(m_translate.Load(), 0);
    auto window = open();
    const auto tr = [this](const char *dutch) { return m_translate.GetText(QString::fromUtf8(dutch)); };
    QCOMPARE(window->windowTitle(), tr("Instellingen Archivon"));
    auto *main = child<QTabWidget>(*window, "SSTabMain");
    QCOMPARE(main->tabText(0), tr("Dossierindelingen"));
    QCOMPARE(main->tabText(4), tr("Onderhoud"));
    // The translation pass leaves the first pages current.
    QCOMPARE(main->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>(*window, "SSTab1")->currentIndex(), 0);
    QCOMPARE(child<QTabWidget>(*window, "SSTab2")->tabText(0), tr("Standaard mappen en omschrijvingen"));
    QCOMPARE(child<QTabBar>(*window, "TabStrip1")->tabText(2), tr("Aanmaken dossier"));
    QCOMPARE(child<QPushButton>(*window, "cmdNewType")->text(), tr("Nieuw type"));
    QCOMPARE(child<QLabel>(*window, "lblFieldName")->text(), tr("Velden:"));
    QCOMPARE(child<QCheckBox>(*window, "chkAutoCreate")->text(), tr("Standaard aanmaken"));
    QCOMPARE(main->tabText(2), tr("Applicaties koppelen"));
    // The pages of the program's settings.
    QCOMPARE(child<QGroupBox>(*window, "frmFileLocations")->title(), tr("Bestandslocaties"));
    QCOMPARE(child<QRadioButton>(*window, "optOpenDossier(1)")->text(), tr("Altijd alle dossiers openen"));
    QCOMPARE(child<QLabel>(*window, "lblBackLogPath")->text(), tr("Locatie conversieimages:"));
    QCOMPARE(child<QPushButton>(*window, "cmdExecute")->text(), tr("Uitvoeren"));
    QCOMPARE(child<QGroupBox>(*window, "frmDossierRights")->title(), tr("Rechten"));
    QCOMPARE(child<QTabBar>(*window, "TabStrip1")->tabToolTip(1), tr("Groepen en gebruikers die dossiers mogen openen"));
    QCOMPARE(window->findChild<QMenu *>(QStringLiteral("mnuPopupCopy"))
                 ->findChild<QAction *>(QStringLiteral("mnuCopy"))
                 ->text(),
             tr("Kopieren"));
    QCOMPARE(window->findChild<QMenu *>(QStringLiteral("mnuFields"))
                 ->findChild<QAction *>(QStringLiteral("mnuAddIndex"))
                 ->text(),
             tr("Voeg toe aan zoekvelden"));
    // A type without an external id field shows a fixed text here, and that text is translated
    // like a caption.
    QCOMPARE(child<QLineEdit>(*window, "txtExternalId")->text(), tr("(automatisch)"));
    // Data keeps its own text.
    QCOMPARE(child<QComboBox>(*window, "cmbType")->currentText(), QStringLiteral("Klanten"));
    // The colour names are shown in the user's language, although the colour itself is stored as a
    // fixed word such as "Red".
    QCOMPARE(child<QComboBox>(*window, "cmbCabinetColor")->currentText(), tr("Grijs"));
}

void tst_frmFileSettings::anAdministratorSetsUpAType()
{
    auto window = open();
    auto *lstFieldName = child<QListWidget>(*window, "lstFieldName");
    auto *lstDescription = child<QListWidget>(*window, "lstDescription");
    auto *lstIndex = child<QListWidget>(*window, "lstIndex");
    auto *cmdSaveType = child<QPushButton>(*window, "cmdSaveType");
    // Without a type there is nothing to rename or delete, so both buttons start disabled and come
    // alive once the first type exists.
    QVERIFY(!child<QPushButton>(*window, "cmdRenameType")->isEnabled());
    QVERIFY(!child<QPushButton>(*window, "cmdDelType")->isEnabled());

    m_prompts->typeNext(QStringLiteral("Klant"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdNewType"), Qt::LeftButton);
    QCOMPARE(child<QComboBox>(*window, "cmbType")->currentText(), QStringLiteral("Klant"));
    QVERIFY(child<QPushButton>(*window, "cmdDelType")->isEnabled());
    // Making a type leaves no change pending. The button wakes up through the edits that follow.
    QVERIFY(!cmdSaveType->isEnabled());

    m_prompts->typeNext(QStringLiteral("Naam"));
    // The field list is still empty, so the click goes beside the items. The second field is added
    // from a click on row 0.
    rightClick(lstFieldName, -1);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuNewField");
    m_prompts->typeNext(QStringLiteral("Woonplaats"));
    rightClick(lstFieldName, 0);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuNewField");
    QCOMPARE(lines(lstFieldName), (QStringList{"Naam", "Woonplaats"}));
    // The row is chosen explicitly each time, because a right click does not move the selection
    // and the menu works on the current row.
    lstFieldName->setCurrentRow(0);
    rightClick(lstFieldName, 0);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuAddDesc");
    rightClick(lstFieldName, 0);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuAddIndex");
    lstFieldName->setCurrentRow(1);
    rightClick(lstFieldName, 1);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuAddIndex");
    // Setting the external id field puts a question first, and this is its answer.
    m_prompts->answerNext(prompt::Yes);
    rightClick(lstFieldName, 1);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuSetExternal");
    QCOMPARE(lines(lstDescription), QStringList{"Naam"});
    // Both fields were added to the search fields but only "Naam" to the description, so the two
    // lists differ in length.
    QCOMPARE(lines(lstIndex), (QStringList{"Naam", "Woonplaats"}));
    QCOMPARE(child<QLineEdit>(*window, "txtExternalId")->text(), QStringLiteral("Woonplaats"));
    QVERIFY(cmdSaveType->isEnabled());
    child<QComboBox>(*window, "cmbCabinetColor")->setCurrentIndex(1);
    // Changing the index in code does not send activated, so the signal is emitted to stand for
    // the user's choice. Index 1 ends up in the settings table as "Red".
    Q_EMIT child<QComboBox>(*window, "cmbCabinetColor")->activated(1);
    QTest::mouseClick(child<QCheckBox>(*window, "chkUseMemo"), Qt::LeftButton);
    QTest::mouseClick(cmdSaveType, Qt::LeftButton);
    QVERIFY(!cmdSaveType->isEnabled());
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select count(*) from tblDossierFields")).toInt(), 2);
    // The section is built from the type's key, and for a type entered as "Klant" that key is
    // "Klant Type". The same key returns below in front of the ^ of each tab.
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select Value from tblSettings where Section = 'Cabinet Klant Type'"))
                 .toString(),
             QStringLiteral("Red"));

    // A tab, its default folder and its checklist.
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(1);
    // A new tab asks two questions in a row, so two answers are queued. Both are "Brieven" here.
    m_prompts->typeNext(QStringLiteral("Brieven"));
    m_prompts->typeNext(QStringLiteral("Brieven"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdNewTab"), Qt::LeftButton);
    QCOMPARE(child<QComboBox>(*window, "cmbTabs")->currentText(), QStringLiteral("Brieven"));
    auto *folders = child<torSetting>(*window, "torSetting1");
    // The folders of a tab are kept under the type's key and the tab's name joined by ^, and the
    // checklist rows use the same value as their TabType.
    QCOMPARE(folders->SettingKey(), QStringLiteral("Klant Type^Brieven"));
    m_prompts->typeNext(QStringLiteral("Inkomend"));
    QTest::mouseClick(folders->findChild<QPushButton *>(QStringLiteral("cmdNewFolder")), Qt::LeftButton);
    // The new folder hangs under the first top-level item of the tree and is not a top-level item
    // itself.
    QCOMPARE(folders->findChild<QTreeWidget *>(QStringLiteral("tvwFolders"))->topLevelItem(0)->child(0)->text(0),
             QStringLiteral("Inkomend"));

    child<QTabWidget>(*window, "SSTab2")->setCurrentIndex(1);
    auto *items = child<QListWidget>(*window, "lstCheckListFields");
    m_prompts->typeNext(QStringLiteral("Contract"));
    rightClick(items, -1);
    choose(window->findChild<QMenu *>(QStringLiteral("mnuCheckListFields")), "mnuNewCItem");
    QCOMPARE(lines(items), QStringList{"Contract"});
    // The new item becomes the current one, which is why the number box beside it is enabled at
    // once and shows 1.
    QCOMPARE(items->currentRow(), 0);
    auto *number = child<QComboBox>(*window, "cmbNumberOfNeeded");
    QVERIFY(number->isEnabled());
    QCOMPARE(number->currentText(), QStringLiteral("1"));
    number->setCurrentIndex(2);
    // The choice at index 2 is stored as the number 2, as the query further down confirms.
    Q_EMIT number->activated(2);
    auto *save = child<QPushButton>(*window, "btnSaveChecklist");
    QVERIFY(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    QVERIFY(!save->isEnabled());
    QCOMPARE(scalar(m_db->connection(),
                    QStringLiteral("select NumberToRecieve from tblCheckListFields where TabType = 'Klant Type^Brieven'"))
                 .toInt(),
             2);

    // Nothing pending: closing asks nothing.
    m_prompts->clear();
    QVERIFY(window->close());
    // The record of prompts was emptied just before closing, so an empty one now means that
    // closing itself asked nothing.
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_frmFileSettings::rightClickNeedsTheRightAndKeepsTheSelection()
{
    addTypeK({QStringLiteral("Naam"), QStringLiteral("Plaats")});
    if (QTest::currentTestFailed())
        return;

    // The same steps run once without and once with the update right, each time in a new window on
    // the same stored type.
    for (const bool allowed : {false, true}) {
        auto window = open(allowed);
        auto *list = child<QListWidget>(*window, "lstFieldName");
        QCOMPARE(lines(list), (QStringList{"Naam", "Plaats"}));
        list->setCurrentRow(0);
        rightClick(list, 1);
        QCOMPARE(window->findChild<QMenu *>(QStringLiteral("mnuFields"))->isVisible(), allowed);
        // Row 0 was current and the click fell on row 1. The selection must stay on row 0 in both
        // passes.
        QCOMPARE(list->currentRow(), 0);
        if (allowed) {
            // The menu acts on the field chosen before the click.
            QVERIFY(!window->findChild<QMenu *>(QStringLiteral("mnuFields"))
                         ->findChild<QAction *>(QStringLiteral("mnuUp"))
                         ->isEnabled());
            // Moves "Naam", the current field, below "Plaats". Had the click on row 1 changed the
            // selection, the order would not come out this way.
            choose(window->findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuDown");
            QCOMPARE(lines(list), (QStringList{"Plaats", "Naam"}));
        }
        // Without the right the box must be disabled. With the right this line holds either way.
        QVERIFY(!child<QCheckBox>(*window, "chkUseMemo")->isEnabled() || allowed);
        QCOMPARE(child<QPushButton>(*window, "cmdRenameType")->isEnabled(), allowed);
        QCOMPARE(child<QComboBox>(*window, "cmbCabinetColor")->isEnabled(), allowed);
        QCOMPARE(child<QCheckBox>(*window, "chkAutoCreate")->isEnabled(), allowed);
        QCOMPARE(child<torSetting>(*window, "torSetting1")->AllowUpdate(), allowed);
        // In the pass with the right the moved field is still unsaved, so closing asks, and No
        // drops the change. The pass without the right has altered nothing.
        m_prompts->answerNext(prompt::No);
        window->close();
    }
}

void tst_frmFileSettings::closingAsks_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("memo"); // what the database holds afterwards
    QTest::newRow("yes saves and closes") << int(prompt::Yes) << true << 1;
    QTest::newRow("no closes without saving") << int(prompt::No) << true << 0;
    // Cancel and No leave the same value in the database and differ only in whether the window is
    // still there.
    QTest::newRow("cancel keeps the window open") << int(prompt::Cancel) << false << 0;
}

void tst_frmFileSettings::closingAsks()
{
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(int, memo);
    addTypeK({QStringLiteral("Naam")});
    if (QTest::currentTestFailed())
        return;

    auto window = open();
    // The type starts with the memo off, so this one click creates the pending change, and a 1 in
    // the database can only come from saving it.
    QTest::mouseClick(child<QCheckBox>(*window, "chkUseMemo"), Qt::LeftButton);
    m_prompts->answerNext(answer);
    // close() returns false when the window refuses to close, which is what Cancel must bring
    // about.
    QCOMPARE(window->close(), closed);
    QCOMPARE(window->isVisible(), !closed);
    // One change must lead to one question, not to one per page or per control.
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Wijzigingen opslaan"));
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select UseMemo from tblDossierTypes")).toInt(), memo);
    // Escape is a way out too, and asks the same.
    if (!closed) {
        // This runs for the Cancel row alone, where the window is still open with its change
        // pending. No lets Escape close it.
        m_prompts->answerNext(prompt::No);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QVERIFY(!window->isVisible());
    }
}

void tst_frmFileSettings::loadingMarksNoChanges()
{
    QString why;
    // The colours are stored words, "Red" and "Bleu", and come up as "Rood" and "Blauw". The
    // spelling "Bleu" is the stored value, so it must not be altered here.
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(),
                                     {{"K", "Klanten", "", "", "", "Red"}, {"P", "Projecten", "", "", "", "Bleu"}}, &why),
             qPrintable(why));
    // Sets the memo for both types, so that loading has to tick the box. A tick set by loading
    // must not count as an edit, which the disabled save button shows.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("update tblDossierTypes set UseMemo = 1")).isError());
    auto window = open();
    QVERIFY(child<QCheckBox>(*window, "chkUseMemo")->isChecked());
    QCOMPARE(child<QComboBox>(*window, "cmbCabinetColor")->currentText(), QStringLiteral("Rood"));
    QVERIFY(!child<QPushButton>(*window, "cmdSaveType")->isEnabled());
    auto *types = child<QComboBox>(*window, "cmbType");
    types->setCurrentIndex(1);
    // Loads the second type as a user's choice would. Switching with nothing pending must neither
    // ask nor enable a save button.
    Q_EMIT types->activated(1);
    QCOMPARE(child<QComboBox>(*window, "cmbCabinetColor")->currentText(), QStringLiteral("Blauw"));
    QVERIFY(!child<QPushButton>(*window, "cmdSaveType")->isEnabled());
    QVERIFY(!child<QPushButton>(*window, "btnSaveChecklist")->isEnabled());
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_frmFileSettings::pageChangeAsksAndStays()
{
    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"K", "Klanten", "", "", "", ""}}, &why), qPrintable(why));
    auto window = open();
    QTest::mouseClick(child<QCheckBox>(*window, "chkUseMemo"), Qt::LeftButton);
    m_prompts->answerNext(prompt::Cancel);
    auto *main = child<QTabWidget>(*window, "SSTabMain");
    main->setCurrentIndex(1);
    QCOMPARE(m_prompts->shown().size(), 1);
    // Cancel does not hold the page back: the window is on page 1 although the question was
    // cancelled. What it does keep is the unsaved edit.
    QCOMPARE(main->currentIndex(), 1);
    QVERIFY(child<QPushButton>(*window, "cmdSaveType")->isEnabled());
    // Back on the types page the edit is still there.
    m_prompts->answerNext(prompt::No);
    main->setCurrentIndex(0);
    // The tick has survived a Cancel on the way out and the return to this page without ever being
    // saved.
    QVERIFY(child<QCheckBox>(*window, "chkUseMemo")->isChecked());
    m_prompts->answerNext(prompt::No);
    window->close();
}

void tst_frmFileSettings::ctrlPOnTheTabPage()
{
    auto window = open();
    m_prompts->typeNext(QStringLiteral("Klant"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdNewType"), Qt::LeftButton);
    m_prompts->typeNext(QStringLiteral("Brieven"));
    m_prompts->typeNext(QStringLiteral("Brieven"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdNewTab"), Qt::LeftButton);
    auto *folders = child<torSetting>(*window, "torSetting1");
    // Remembers the folder settings of the tab shown at this moment, "Klant Type^Brieven". The tab
    // is then changed, so that source and target differ.
    folders->CtrlCCommand();
    // A new type already has a tab "Dossier" at index 0, ahead of the one added here.
    child<QComboBox>(*window, "cmbTabs")->setCurrentIndex(0);
    Q_EMIT child<QComboBox>(*window, "cmbTabs")->activated(0);
    QCOMPARE(folders->SettingKey(), QStringLiteral("Klant Type^Dossier"));
    // Drops the prompts recorded while the type and the tab were made, so the count below covers
    // the paste question alone.
    m_prompts->clear();
    m_prompts->answerNext(prompt::No);
    // The key goes to the tab widget and not to the folder control, so the page itself has to pass
    // the command on.
    QTest::keyClick(child<QTabWidget>(*window, "SSTab2"), Qt::Key_P, Qt::ControlModifier);
    QCOMPARE(m_prompts->shown().size(), 1);
    // The question must name the tab copied from, not the one now shown. The answer No means that
    // nothing has to be pasted for this check.
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("Klant Type^Brieven")));
}

void tst_frmFileSettings::rightsOfATypeFromTheUsersTree()
{
    addTypeK({QStringLiteral("Naam")});
    if (QTest::currentTestFailed())
        return;
    auto window = open();
    auto *tree = child<ctrlTree>(*window, "ctrlTree");
    auto *lstUsers = child<QListWidget>(*window, "lstUsers");
    auto *strip = child<QTabBar>(*window, "TabStrip1");
    // The administrator makes a group with a user in it, in the tree.
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(2);
    // Asked after the page is brought to the front, as a control on a tab page that is not current
    // does not count as visible.
    QVERIFY(tree->findChild<QPushButton *>(QStringLiteral("cmdNewGroup"))->isVisible());
    m_prompts->typeNext(QStringLiteral("Verkoop"));
    QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("cmdNewGroup")), Qt::LeftButton);
    QTreeWidget *users = tree->tvwUsers();
    QCOMPARE(users->topLevelItemCount(), 1);
    // The group has to be current when the new user is made, for that is what places "Jan" inside
    // it and not at the top level.
    users->setCurrentItem(users->topLevelItem(0));
    m_prompts->typeNext(QStringLiteral("Jan"));
    QTest::mouseClick(tree->findChild<QPushButton *>(QStringLiteral("cmdNewUser")), Qt::LeftButton);
    QCOMPARE(users->topLevelItem(0)->childCount(), 1);
    QCOMPARE(users->topLevelItem(0)->text(0), QStringLiteral("Verkoop (groep)"));

    // Both ticked and added to who sees the cabinet.
    users->topLevelItem(0)->setCheckState(0, Qt::Checked);
    users->topLevelItem(0)->child(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(child<QPushButton>(*window, "cmdAdd"), Qt::LeftButton);
    // The lines just added keep the case in which they were picked and are sorted by name.
    QCOMPARE(lines(lstUsers), (QStringList{"Jan", "Verkoop (groep)"}));
    QVERIFY(child<QPushButton>(*window, "cmdSaveType")->isEnabled());
    // The other lists are empty; the first comes back on re-entering.
    strip->setCurrentIndex(1);
    QVERIFY(lines(lstUsers).isEmpty());
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(0);
    // Leaving the page and coming back makes the list reload from the type, which turns the picked
    // names into the stored form checked further down.
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(2);
    QCOMPARE(lines(lstUsers).size(), 2);

    // A double click deletes the lines chosen.
    // Shown again, the lines read as stored: the user and the group in
    // lower case.
    QCOMPARE(lines(lstUsers), (QStringList{"jan", "verkoop (groep)"}));
    const QPoint onJan = lstUsers->visualItemRect(lstUsers->item(0)).center();
    // The single click selects the line first, and the double click then deletes what is selected.
    // With the group's line not selected, only "jan" goes.
    QTest::mouseClick(lstUsers->viewport(), Qt::LeftButton, Qt::NoModifier, onJan);
    QTest::mouseDClick(lstUsers->viewport(), Qt::LeftButton, Qt::NoModifier, onJan);
    QCOMPARE(lines(lstUsers), QStringList{"verkoop (groep)"});
    QTest::mouseClick(child<QPushButton>(*window, "cmdSaveType"), Qt::LeftButton);
    // The group is stored in upper case and without its suffix. The deleted user leaves no
    // separator behind.
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select ShowCabinet from tblDossierTypes where DossierType = 'K'"))
                 .toString(),
             QStringLiteral("VERKOOP"));
}

void tst_frmFileSettings::programSettingsNeedTheirRight_data()
{
    QTest::addColumn<QString>("holders"); // of EditSettings and ReadEditRights; rights are on
    QTest::addColumn<bool>("allowed");
    QTest::newRow("held") << "piet" << true;
    QTest::newRow("not held") << "kees" << false;
}

void tst_frmFileSettings::programSettingsNeedTheirRight()
{
    QFETCH(QString, holders);
    QFETCH(bool, allowed);
    // Both rights get the same holder. The logged-on user below is always "piet", so "kees" as
    // holder means that the user has neither.
    CabinetOffice::useRights(m_db->connection(),
                             {{QStringLiteral("EditSettings"), holders}, {QStringLiteral("ReadEditRights"), holders}});
    // Declared before the window, which is given its address, so it is also destroyed after it.
    // The rights are loaded before the window opens.
    clsUserAuth auth;
    auth.setDbConnection(m_db->connection());
    auth.setUserName(QStringLiteral("piet"));
    QCOMPARE(auth.LoadRights(), 0);
    // The update permission on types is given in both rows, so any difference in the controls
    // comes from the two rights.
    auto window = open(true, &auth);
    auto *main = child<QTabWidget>(*window, "SSTabMain");
    main->setCurrentIndex(1);
    QCOMPARE(child<QCheckBox>(*window, "chkUsers")->isEnabled(), allowed);
    QCOMPARE(child<QRadioButton>(*window, "optCountry(1)")->isEnabled(), allowed);
    main->setCurrentIndex(3);
    QCOMPARE(child<QLineEdit>(*window, "txtFolder(0)")->isEnabled(), allowed);
    main->setCurrentIndex(4);
    QCOMPARE(child<QPushButton>(*window, "cmdExecute")->isEnabled(), allowed);
    QCOMPARE(child<QPushButton>(*window, "cmdImport")->isEnabled(), allowed);
    main->setCurrentIndex(0);
    // The button on this page is tested for visibility, not for being enabled, so its page must be
    // in front in both rows.
    child<QTabWidget>(*window, "SSTab1")->setCurrentIndex(2);
    QCOMPARE(child<ctrlTree>(*window, "ctrlTree")->findChild<QPushButton *>(QStringLiteral("cmdNewGroup"))->isVisible(),
             allowed);
}

void tst_frmFileSettings::optionsAndBacklogAskBeforeClosing()
{
    auto window = open();
    auto *main = child<QTabWidget>(*window, "SSTabMain");
    main->setCurrentIndex(1);
    auto *save = child<QPushButton>(*window, "cmdSaveFileLocations");
    QVERIFY(!save->isEnabled());
    QTest::mouseClick(child<QCheckBox>(*window, "chkSpeedOpen"), Qt::LeftButton);
    QVERIFY(save->isEnabled());
    // Leaving the options page asks about them; No keeps them pending.
    m_prompts->clear();
    m_prompts->answerNext(prompt::No);
    main->setCurrentIndex(3);
    // Leaving the page asks one question about the changed option. The save button still being
    // enabled shows that No did not discard the change.
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(save->isEnabled());
    auto *row = child<QLineEdit>(*window, "txtFolder(0)");
    QVERIFY(row->isEnabled());
    // With nothing stored there is one row to edit, so the second is closed to typing.
    QVERIFY(!child<QLineEdit>(*window, "txtFolder(1)")->isEnabled());
    QTest::keyClicks(row, QStringLiteral("Post"));
    QVERIFY(child<QPushButton>(*window, "cmdSaveBacklog")->isEnabled());
    m_prompts->clear();
    // Closing asks about both pages, in the order of their buttons.
    m_prompts->answerNext(prompt::Yes);
    // Two pages have changes pending, so closing needs two answers. With one missing, the second
    // question would have no scripted Yes.
    m_prompts->answerNext(prompt::Yes);
    window->close();
    QCOMPARE(m_prompts->shown().size(), 2);
    QVERIFY(!window->isVisible());
    bool found = false;
    // The option goes to the user's settings store and the backlog row to the database, so each is
    // read back from its own place. The ticked box is stored as "1".
    QCOMPARE(m_session->store().value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("ShowSpeedOpen"),
                            &found),
             QStringLiteral("1"));
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QString value;
    QVERIFY(settings.GetSetting(QStringLiteral("BackLogSettings"), QStringLiteral("1 Doc00"), value, true));
    QCOMPARE(value, QStringLiteral("Post"));
}

void tst_frmFileSettings::consoleThroughItsButtons()
{
    auto window = open();
    child<QTabWidget>(*window, "SSTabMain")->setCurrentIndex(4);
    // The tests can run on either engine, so the expected label is taken from the database in use.
    const QString kind = m_db->engine() == DbEngine::Sqlite ? QStringLiteral("SQLite") : QStringLiteral("MySQL");
    QCOMPARE(child<QLabel>(*window, "lblDb")->text(), QStringLiteral("Databasetype: ") + kind);
    auto *query = child<QPlainTextEdit>(*window, "txtQuery");
    // Relies on the schema setup having left one row in tblSettings with the section "Build",
    // which makes the result predictable on a new database.
    query->setPlainText(QStringLiteral("select Section from tblSettings where Section = 'Build'"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdExecute"), Qt::LeftButton);
    auto *result = child<QListWidget>(*window, "lstResult");
    // The first record stands at index 2, with a space in front of its value, and the count of
    // records follows at index 4.
    QCOMPARE(result->item(2)->text(), QStringLiteral(" Build"));
    QCOMPARE(result->item(4)->text(), QStringLiteral("1 records gevonden"));
    // Copying the chosen lines.
    result->item(2)->setSelected(true);
    window->mnuCopy_Click();
    // Every copied line ends in a carriage return and line feed, even a single one, and keeps its
    // leading space.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" Build\r\n"));
    QTest::mouseClick(child<QPushButton>(*window, "cmdClear"), Qt::LeftButton);
    QCOMPARE(result->count(), 0);
    QVERIFY(query->toPlainText().isEmpty());
}

void tst_frmFileSettings::hiddenPreviewOfTheFields()
{
    auto window = open();
    auto *advanced = child<QPushButton>(*window, "cmdAdvanced");
    // The button exists but is not shown, so the test calls its handler directly instead of
    // clicking.
    QVERIFY(advanced && !advanced->isVisible());
    window->cmdAdvanced_Click();
    // The handler must create the preview window yet leave it hidden.
    QVERIFY(window->glbAdvancedFields());
    QVERIFY(!window->glbAdvancedFields()->isVisible());
}

// A field popup closed with Escape and opened on another row links that
// row alone, and asks its word choice once.
void tst_frmFileSettings::fieldPopupLinksOnlyItsRow()
{
    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{"Klant", "Klanten", "", "", "", ""}}, &why),
             qPrintable(why));
    clsDossierType klant;
    klant.setDbConnection(m_db->connection());
    QCOMPARE(klant.GetType(QStringLiteral("Klant")), 0);
    klant.CreateField(1, QStringLiteral("Naam"), 0, 1, 0);
    klant.CreateField(2, QStringLiteral("Nummer"), 0, 1, 0);
    QCOMPARE(klant.UpdateCurrentType(), 0);
    QList<clsScreenSetting> recorded;
    // Two recorded edit controls give the popup two rows to choose between, and the texts tell
    // them apart.
    for (const char *text : {"Jansen", "4711"}) {
        clsScreenSetting element;
        element.setClass(QStringLiteral("Edit"));
        element.setWindowText(QString::fromUtf8(text));
        recorded << element;
    }
    qint32 screen = 0;
    QVERIFY(!ScreenDefinitions::fncAddScreen(m_db->connection(), klant.DossierId(), QStringLiteral("Medicom"),
                                             QStringLiteral("Kaart"), recorded, screen)
                 .isError());

    auto window = open();
    ApplicationLinksPage *page = window->linksPage();
    int asked = 0;
    // Replaces the question about the word with a counter. The answer returned is an empty string
    // inside a filled optional, which is not the same as returning no value.
    page->Logic().setWordChoice([&asked](const QString &) {
        ++asked;
        return std::optional<QString>(QString());
    });
    // The type is chosen first and the application after it. Once both are set, the rows of the
    // recorded screen are loaded, one per element.
    page->Logic().cmbTypeForAtt_Click(0);
    page->Logic().cmbApplications_Click(0);
    QCOMPARE(page->Logic().screenEntryRows().size(), 2);

    // Queued before the click because the call that follows stays inside the popup until it
    // closes, and the timer fires within that time. Escape then closes the popup without a choice.
    QTimer::singleShot(0, page, [page] { QTest::keyClick(page->glbFieldForm(), Qt::Key_Escape); });
    page->grdScreenEntries_ButtonClick(0, 3);
    QTimer::singleShot(0, page, [page] {
        auto *list = page->glbFieldForm()->findChild<QListWidget *>(QStringLiteral("lstFields"));
        const QList<QListWidgetItem *> found = list->findItems(QStringLiteral("Nummer"), Qt::MatchExactly);
        // A failed comparison in here leaves this lambda only, not the test.
        QCOMPARE(found.size(), 1);
        // Stands for the user's click on "Nummer", which is what links the field to the row.
        Q_EMIT list->itemClicked(found.first());
    });
    // Opens the popup on the second row. If the first opening had left its link behind, row 0
    // would be filled as well or the word question would come twice.
    page->grdScreenEntries_ButtonClick(1, 3);

    const QList<clsScreenSetting> &rows = page->Logic().screenEntryRows();
    QCOMPARE(rows.size(), 2);
    // Row 0 was left with Escape, so it must still have no field.
    QCOMPARE(rows.at(0).FieldDescription(), QString());
    QCOMPARE(rows.at(1).FieldDescription(), QStringLiteral("Nummer"));
    QCOMPARE(asked, 1);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmFileSettings)
#include "tst_frmFileSettings.moc"
