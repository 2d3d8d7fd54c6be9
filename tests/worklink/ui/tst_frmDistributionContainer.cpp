/*
 * Runs the postboxes window against a real test database, with settings in a temporary directory
 * and the answers to its prompts queued beforehand. Each test builds its window through one
 * helper, drives it by calling its slots or emitting its widgets' signals, and reads the outcome
 * from child widgets found by object name or from the stored settings. Database, settings store
 * and prompts are set up before each test and must outlive the window, which is local to the test
 * function.
 */
#include "CabinetOffice.h"
#include "General.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "Twips.h"
#include "UserSettingsStore.h"
#include "ctlUsersObject.h"
#include "frmDistributionContainer.h"
#include "modScreenFunc_window.h"
#include "torSetting.h"

#include <QAction>
#include <QCoreApplication>
#include <QListWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

// The postboxes window: its settings menu by right, its kept place and
// size, the settings view and back, and the dossiers its control asks
// for.
class tst_frmDistributionContainer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, and before each data row too, so the rows of the settings
    // menu test do not share a database.
    void init();
    void cleanup();
    // Qt Test pairs this with the test of the same name by the _data ending and runs that test
    // once per row.
    void settingsMenuFollowsTheRight_data();
    void settingsMenuFollowsTheRight();
    void placeAndSizeAreKept();
    void settingsViewKeepsTheUsersSize();
    void aDossierPutInOpensFromThePostbox();

private:
    // Makes a window that is wired up but neither painted nor shown; the test decides on that. The
    // caller owns it, while auth stays the caller's and may be left out.
    std::unique_ptr<frmDistributionContainer> window(clsUserAuth *auth = nullptr);
    // Reads a kept number straight from the settings, bypassing the window. A key that was never
    // written gives -1, which cannot be mistaken for a kept size.
    qint32 stored(const char *key) const
    {
        return General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QLatin1String(key),
                                      QStringLiteral("-1"))
            .toInt();
    }

    // The window gets a connection from m_db and a reference to m_prompts, and the settings store
    // is registered by bare pointer. These members keep the objects alive meanwhile.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_frmDistributionContainer::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // From here on db is empty, so the connection has to be reached through m_db.
    m_db = std::move(db);
    // A new directory for each test means no place or size kept by an earlier test is found; the
    // default placement can be checked only then.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    // Only the pointer is handed over; m_store remains the owner, and cleanup() takes the pointer
    // back out.
    UserSettingsStore::setInstance(m_store.get());
    m_prompts = std::make_unique<ScriptedPrompts>();
    CabinetOffice::logOn(QStringLiteral("piet"), m_db->connection());
}

void tst_frmDistributionContainer::cleanup()
{
    m_prompts.reset();
    // The identity object outlives the test, so it has to let go of its connection before m_db is
    // destroyed below.
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
    m_db.reset();
}

std::unique_ptr<frmDistributionContainer> tst_frmDistributionContainer::window(clsUserAuth *auth)
{
    auto made = std::make_unique<frmDistributionContainer>(*m_prompts);
    // Without auth the context holds a null user, as in the tests that are not about rights.
    made->setContext({.connection = m_db->connection(), .userAuth = auth});
    // Application and section must match those in stored(), or the tests would look for the kept
    // sizes in another place than the window writes them.
    made->glbRegAppl = QStringLiteral("ArchivonDesk");
    made->glbRegSection = QStringLiteral("Settings");
    return made;
}

void tst_frmDistributionContainer::settingsMenuFollowsTheRight_data()
{
    QTest::addColumn<bool>("rightsInUse");
    QTest::addColumn<QString>("holders");
    QTest::addColumn<bool>("shown");
    // As long as rights are not in use the menu shows for everyone, so an empty list of holders
    // does not hide it.
    QTest::newRow("rights not in use") << false << "" << true;
    QTest::newRow("piet holds EditSettings") << true << "piet" << true;
    QTest::newRow("only kees holds it") << true << "kees" << false;
}

void tst_frmDistributionContainer::settingsMenuFollowsTheRight()
{
    QFETCH(bool, rightsInUse);
    QFETCH(QString, holders);
    QFETCH(bool, shown);
    // The rights have to be in the database before LoadRights() below, which would otherwise load
    // a state without them.
    if (rightsInUse)
        CabinetOffice::useRights(m_db->connection(), {{QStringLiteral("EditSettings"), holders}});
    // Declared before the window, so it is destroyed after it; the window is given its address.
    clsUserAuth auth;
    auth.setDbConnection(m_db->connection());
    auth.setUserName(QStringLiteral("piet"));
    (void)auth.LoadRights();
    const auto postboxes = window(&auth);
    QCOMPARE(postboxes->findChild<QAction *>(QStringLiteral("mnuSettings"))->isVisible(), shown);
}

void tst_frmDistributionContainer::placeAndSizeAreKept()
{
    {
        // No place kept: 500, 500, 5000 by 8000.
        const auto postboxes = window();
        postboxes->PaintForm();
        postboxes->show();
        const modScreenFunc::FormPlacement first = modScreenFunc::fncGetFormPlacement(postboxes.get());
        // Whole pixels of 15 twips each.
        const auto pixels = [](qint32 value) { return twips::fromPixels(twips::toPixels(value)); };
        // 500 twips are 33 whole pixels, which give 495 back; likewise 5000 becomes 4995 and 8000
        // becomes 7995. Comparing with the plain numbers would fail.
        QCOMPARE(first, (modScreenFunc::FormPlacement{pixels(500), pixels(500), pixels(5000), pixels(8000)}));
        // 600 by 400 pixels at 15 twips each are the 9000 by 6000 expected next. The size is kept
        // on resizing, not first on closing.
        postboxes->resize(600, 400);
        QCOMPARE(stored("DistContModuleWidth"), 9000);
        QCOMPARE(stored("DistContModuleHeight"), 6000);
        // Maximised, nothing is kept.
        postboxes->showMaximized();
        // Lets pending window events arrive first; a size kept by mistake might otherwise be
        // written only after the check.
        QCoreApplication::processEvents();
        QCOMPARE(stored("DistContModuleWidth"), 9000);
        postboxes->close();
    }
    // A second window knows the first one's size only through the settings, so this proves the
    // reading as well as the writing.
    const auto again = window();
    again->PaintForm();
    again->show();
    const modScreenFunc::FormPlacement kept = modScreenFunc::fncGetFormPlacement(again.get());
    QCOMPARE(kept.Height, 6000);
    QCOMPARE(kept.Width, 9000);
    // The control has to fill the whole central area at the restored size too, not just at the
    // size it was built with.
    QCOMPARE(again->findChild<ctlUsersObject *>(QStringLiteral("ctlUsersObject"))->geometry(),
             again->centralWidget()->rect());
}

void tst_frmDistributionContainer::settingsViewKeepsTheUsersSize()
{
    const auto postboxes = window();
    postboxes->PaintForm();
    postboxes->show();
    const modScreenFunc::FormPlacement before = modScreenFunc::fncGetFormPlacement(postboxes.get());

    // The same menu item switches both ways, and its text names the view it leads to: "Postbakken"
    // from the settings, "Instellingen" from the postboxes.
    postboxes->mnuSettings_Click();
    QVERIFY(postboxes->findChild<torSetting *>(QStringLiteral("torSetting"))->isVisible());
    QCOMPARE(postboxes->findChild<torSetting *>(QStringLiteral("torSetting"))->SettingKey(),
             QStringLiteral("ALLPOSTBOXES"));
    QCOMPARE(postboxes->findChild<QAction *>(QStringLiteral("mnuSettings"))->text(), QStringLiteral("Postbakken"));
    const modScreenFunc::FormPlacement larger = modScreenFunc::fncGetFormPlacement(postboxes.get());
    // The settings view brings its own size: 6090 by 8700 twips are 406 by 580 pixels.
    QCOMPARE(larger.Height, 6090);
    QCOMPARE(larger.Width, 8700);
    // The larger size, and one the user gives it meanwhile, are not the
    // user's postbox size: what is kept stays.
    postboxes->resize(700, 500);
    // 700 by 500 pixels would be 10500 by 7500 twips, and neither may turn up here. The size from
    // before was already kept when the window was first brought up, or -1 would be read.
    QCOMPARE(stored("DistContModuleHeight"), before.Height);
    QCOMPARE(stored("DistContModuleWidth"), before.Width);

    postboxes->mnuSettings_Click();
    QVERIFY(!postboxes->findChild<torSetting *>(QStringLiteral("torSetting"))->isVisible());
    QCOMPARE(postboxes->findChild<QAction *>(QStringLiteral("mnuSettings"))->text(), QStringLiteral("Instellingen"));
    const modScreenFunc::FormPlacement back = modScreenFunc::fncGetFormPlacement(postboxes.get());
    // Going back restores the size from before the settings view, not the 700 by 500 given in
    // between.
    QCOMPARE(back.Height, before.Height);
    QCOMPARE(back.Width, before.Width);
    QCOMPARE(stored("DistContModuleHeight"), before.Height);
}

void tst_frmDistributionContainer::aDossierPutInOpensFromThePostbox()
{
    QString why;
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(),
                                     {{"Klant", "Klanten", "", "", "", ""}, {"Proj", "Projecten", "", "", "", ""}}, &why),
             qPrintable(why));
    // The database hands out the type ids, so they are looked up by code rather than assumed.
    const auto typeIdOf = [this](const char *code) {
        return scalar(m_db->connection(),
                      QStringLiteral("select TypeId from tblDossierTypes where DossierType = '%1'").arg(QLatin1String(code)))
            .toInt();
    };
    const qint32 customers = typeIdOf("Klant");
    const qint32 projects = typeIdOf("Proj");
    // The number a clerk sees (DossierId) is not the record's id (RefId).
    const auto add = [this](qint32 refId, qint32 number, qint32 typeId, const char *name) {
        return !dbExecute(m_db->connection(),
                          QStringLiteral("insert into tblDossierReference (RefId, DossierId, DossierType, Field1, Value1, "
                                         "Description) values (?, ?, ?, 'Naam', ?, '1')"),
                          {refId, number, typeId, QString::fromLatin1(name)})
                    .isError();
    };
    QVERIFY(add(41, 1001, customers, "Jansen"));
    // Deleted: its type negated.
    QVERIFY(add(42, 1002, -customers, "Weg"));
    // The same number in two types.
    QVERIFY(add(43, 1003, customers, "Pietersen"));
    QVERIFY(add(44, 1003, projects, "Nieuwbouw"));
    // The counter says how many numbered entries follow: 1 goes with Folder1 and gives the single
    // postbox "Intake".
    CabinetOffice::setShared(m_db->connection(), QStringLiteral("ALLPOSTBOXES\\Folders"), QStringLiteral("Counter"),
                             QStringLiteral("1"));
    CabinetOffice::setShared(m_db->connection(), QStringLiteral("ALLPOSTBOXES\\Folders"), QStringLiteral("Folder1"),
                             QStringLiteral("Intake"));

    const auto postboxes = window();
    // The spy has to exist before the double-clicks, since it records only signals sent after its
    // creation.
    QSignalSpy asked(postboxes.get(), &frmDistributionContainer::EvOpenDossier);
    QCOMPARE(postboxes->OpenObject(), 0);
    // The window keeps this same control while the views change, so the pointer serves to the end
    // of the test.
    ctlUsersObject *control = postboxes->findChild<ctlUsersObject *>(QStringLiteral("ctlUsersObject"));
    QCOMPARE(control->findChild<QListWidget *>(QStringLiteral("lstPostboxes"))->count(), 1);
    QCOMPARE(control->currentPostbox(), QStringLiteral("Intake"));

    // A deleted dossier cannot be put in; a number that is none neither,
    // nor the record's id.
    for (const char *number : {"1002", "x", "41"}) {
        // Answers are queued before the click, because the prompts are met while cmdAdd_Click()
        // runs.
        m_prompts->typeNext(QString::fromLatin1(number));
        control->cmdAdd_Click();
        QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItemCount(), 0);
    }
    QCOMPARE(m_prompts->shown().size(), 3);
    m_prompts->clear();
    // Answers are used in the order queued: first the number, then the remark, which appears in
    // column 4.
    m_prompts->typeNext(QStringLiteral("1001"));
    m_prompts->typeNext(QStringLiteral("Graag bellen"));
    control->cmdAdd_Click();
    QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItemCount(), 1);
    QTreeWidgetItem *row = control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItem(0);
    QCOMPARE(row->text(0), QStringLiteral("Jansen"));
    // The type as the clerk knows it.
    QCOMPARE(row->text(1), QStringLiteral("Klanten"));
    QCOMPARE(row->text(4), QStringLiteral("Graag bellen"));

    // A number of two types asks which; cancelling puts nothing in.
    m_prompts->typeNext(QStringLiteral("1003"));
    // A null string stands for a cancelled prompt. The count stays at 1, so no type was picked on
    // the clerk's behalf.
    m_prompts->typeNext(QString());
    control->cmdAdd_Click();
    QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItemCount(), 1);
    m_prompts->typeNext(QStringLiteral("1003"));
    // The answer is the plural name in lower case, so the match must ignore case. It decides
    // between two dossiers numbered 1003: "Nieuwbouw", not "Pietersen".
    m_prompts->typeNext(QStringLiteral("projecten"));
    m_prompts->typeNext(QStringLiteral(""));
    control->cmdAdd_Click();
    QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItemCount(), 2);
    QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItem(1)->text(0),
             QStringLiteral("Nieuwbouw"));
    QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItem(1)->text(1),
             QStringLiteral("Projecten"));

    // A double-click asks the host for the dossier by its record id and type.
    row = control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItem(0);
    // The handler goes by the selected row, not by the item passed with the signal; emitting it by
    // hand selects nothing, unlike a real double-click.
    Q_EMIT control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->itemDoubleClicked(row, 0);
    QCOMPARE(asked.count(), 0); // nothing chosen yet
    row->setSelected(true);
    Q_EMIT control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->itemDoubleClicked(row, 0);
    QCOMPARE(asked.count(), 1);
    // Record id 41, not the number 1001, and the type's code "Klant", not the "Klanten" shown in
    // the row.
    QCOMPARE(asked.first(), (QVariantList{"41", "Klant"}));

    // A postbox made in the settings view is in the list at once.
    postboxes->mnuSettings_Click();
    m_prompts->typeNext(QStringLiteral("Archief"));
    postboxes->findChild<torSetting *>(QStringLiteral("torSetting"))->cmdNewFolder_Click();
    // The list is read while the settings view is still open, so the new postbox cannot have come
    // from switching back. The chosen postbox must also survive the refill.
    QCOMPARE(control->findChild<QListWidget *>(QStringLiteral("lstPostboxes"))->count(), 2);
    QCOMPARE(control->currentPostbox(), QStringLiteral("Intake"));

    // Closed at shut-down: nothing shows any more.
    QCOMPARE(postboxes->CloseObject(), 0);
    QCOMPARE(control->findChild<QListWidget *>(QStringLiteral("lstPostboxes"))->count(), 0);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmDistributionContainer)
#include "tst_frmDistributionContainer.moc"
