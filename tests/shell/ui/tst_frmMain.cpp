/*
 * Puts the program's main window through start-up, rights, cabinets, dossiers, the notification
 * area and shut-down, and checks what the user would see and what is saved. Tests of the start-up
 * write a file database and an INI file with fileOffice and call Form_Load. Most others take a
 * database from office and let windowOn set the connection, rights and buttons by hand, so a
 * failure there does not involve the start-up. Dossier controls and search windows come from
 * factories in the options, often fakes that write their calls to a log. Blocking dialogs are
 * answered by prompts set up beforehand or by timers queued before the call that blocks.
 */
#include "CabinetOffice.h"
#include "FakeSearchWindow.h"
#include "CabinetButton.h"
#include "ProgramOptions.h"
#include "RightsAdapter.h"
#include "TestMain.h"
#include "frmRights.h"
#include "ctrlRights.h"
#include "FakeDossierControl.h"
#include "WaitingDocuments.h"
#include "LostWindowWatch.h"
#include "FakeProcessRunner.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "DocumentListAdapter.h"
#include "SearchFormAdapter.h"
#include "frmSearchFiles.h"
#include "TestDatabase.h"
#include "Twips.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "ctrlScan.h"
#include "frmAbout.h"
#include "frmGetType.h"
#include "frmMain.h"
#include "frmScanModule.h"
#include "frmSelectDatabase.h"
#include "frmSplash.h"
#include "ManualClock.h"
#include "frmSysTrayOpen.h"
#include "Postboxes.h"
#include "ctlUsersObject.h"
#include "frmDistributionContainer.h"
#include "frmWorkLoad.h"
#include <algorithm>

#include <QTreeWidget>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScrollBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

// Qt Test runs init and cleanup around every data row, not just around each function, so rows
// share no folder and no settings. A slot ending in _data runs before init of its rows, so it
// cannot use the folder those rows will get.
class tst_frmMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensOnItsDatabaseAndCloses();
    void opensWhereItsCabinetsShow();
    void endsWhenNoTypeExistsAndTheUserEnds();
    void endsCleanlyWithoutADatabase();
    void menusFollowRights_data();
    void menusFollowRights();
    void settingsKeepTheirRightsState();
    void optionsTakeEffectAfterTheSettingsWindow();
    void rightsWindowFromItsMenus();
    void rightsWindowIsTheProgramsOwn();
    void cabinetsFollowTheLists();
    void searchFormAdapter();
    void dossiersOpenThroughTheHub();
    void workLoadAndPostboxesOpenTheirWindows();
    void closeRoadsOfTheMainWindow_data();
    void closeRoadsOfTheMainWindow();
    void endOfSessionWhileDocumentsAreOffered_data();
    void endOfSessionWhileDocumentsAreOffered();
    void scanButtonFollowsRights_data();
    void scanButtonFollowsRights();
    void selectDossierType_data();
    void selectDossierType();
    void statusNotices();
    void trayOrNormal_data();
    void trayOrNormal();
    void trayIcon();
    void dropMovesAndScrolls();
    void savedPlacementIsTheNormalWindow();
    void quickOpenBar();
    void quickOpenBarSaysWhyNot();
    void quickOpenBarStartsWhereItCoversNothing();
    void aboutWindow();
    void selectDatabase_data();
    void selectDatabase();
    void splashGoesByItself();
    void splashFollowsTheWindowsFirstPaint_data();
    void splashFollowsTheWindowsFirstPaint();
    void helpOpensTheGuide_data();
    void helpOpensTheGuide();
    void guidesShipWithTheProgram();

private:
    // A window on a database with types, the rights as given, the
    // cabinets built; no start-up.
    std::unique_ptr<frmMain> windowOn(const DbConnection &connection, frmMain::Options options = {});
    // A fresh database at the current schema holding these types, with
    // piet as the session's user; null with *why when it cannot be had.
    std::unique_ptr<TestDatabase> office(const QList<CabinetOffice::Type> &types, QString *why);
    // The file database next to the program, named by its INI file.
    bool fileOffice(const QList<CabinetOffice::Type> &types, QString *why);

    // Holds the settings, the INI file, the file database and the instance folder of the running
    // row. Assigning a new one in init removes the former folder from disk with all it holds.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here but also registered as the process-wide settings store, so the window writes to
    // the same object the tests read. Tests ask it directly for keys such as imgButton2Top to see
    // what the window saved.
    std::unique_ptr<IniUserSettingsStore> m_store;
};

// Gives the row a folder and settings of its own before a window exists. The order counts: the
// store is made on a path below the new folder, and is registered only once it is complete.
void tst_frmMain::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Both variables are redirected before any window is made, so code that consults them finds
    // the row's folder and not the runtime folder or ODBC source list of the person running the
    // tests. The odbc.ini itself is not written here.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    qputenv("ODBCINI", QFile::encodeName(m_dir->filePath(QStringLiteral("odbc.ini"))));
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
}

// Detaches the process-wide objects from what the row owned. They outlive the row, while its
// database and settings store do not.
void tst_frmMain::cleanup()
{
    UserIdentity::instance().setDbConnection(DbConnection());
    // Has to happen before the next init replaces m_store: the old store is destroyed in that
    // assignment, and a pointer still registered would refer to a dead object until the new one is
    // set.
    UserSettingsStore::setInstance(nullptr);
}

// Makes what Form_Load needs to start by itself: a SQLite file with the given types, and an INI
// file whose archivondb entry names it. The caller passes that INI file on as
// options.dbSeams.iniPath. An empty type list is allowed and gives an office without dossier
// types.
bool tst_frmMain::fileOffice(const QList<CabinetOffice::Type> &types, QString *why)
{
    const QString database = m_dir->filePath(QStringLiteral("ArchivonDb.db"));
    {
        // The connection lives in a scope of its own, so this variable is gone before the window
        // opens the same file. The schema comes before the types, which need its tables, and the
        // first step that fails ends the method.
        const DbConnection connection = DbConnection::openSqlite(database, why, {.createIfMissing = true});
        if (!bringToCurrentSchema(connection, why) || !CabinetOffice::addTypes(connection, types, why))
            return false;
    }
    QFile ini(m_dir->filePath(QStringLiteral("archivondesk.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    // There is no explicit close: the QFile flushes and closes as it goes out of scope, so the INI
    // file is complete on disk by the time the caller has its result.
    ini.write("[settings]\narchivondb=" + QFile::encodeName(database) + "\n");
    return true;
}

// Returns null at the first step that fails, which is why callers check the pointer with *why as
// the message. They keep the result in a local declared before the window, so the window is
// destroyed first and does not lose its database while still in use.
std::unique_ptr<TestDatabase> tst_frmMain::office(const QList<CabinetOffice::Type> &types, QString *why)
{
    std::unique_ptr<TestDatabase> db = TestDatabase::create(why);
    if (!db || !bringToCurrentSchema(db->connection(), why) || !CabinetOffice::addTypes(db->connection(), types, why))
        return nullptr;
    // Dossiers 12 to 15 of the first type, which the tests open: a dossier
    // that does not exist opens nothing.
    if (!types.isEmpty()) {
        // The reference rows hold the type's number, not its key, so the number is looked up by
        // the key of the first type in the list.
        const QVariant typeId = scalar(db->connection(), QStringLiteral("select TypeId from tblDossierTypes where DossierType = ?"),
                                       {types.first().key});
        for (int refId = 12; refId <= 15; ++refId) {
            // The first arg call fills both places marked %1, so RefId and DossierId are equal,
            // and the second fills %2. For refId 12 and a type numbered 1 the row reads (12, 12,
            // 1).
            if (!db->exec({QStringLiteral("insert into tblDossierReference (RefId, DossierId, DossierType) values (%1, %1, %2)")
                               .arg(refId)
                               .arg(typeId.toInt())},
                          why))
                return nullptr;
        }
    }
    // The name is the one windowOn gives to the rights object. The tests grant rights to piet and
    // put kees in the lists that shut him out, so both places have to agree.
    CabinetOffice::logOn(QStringLiteral("piet"), db->connection());
    return db;
}

// Follows one complete session: start on a database named by the INI file, placement of the
// cabinets on a first start, and a close that ends the connection.
void tst_frmMain::opensOnItsDatabaseAndCloses()
{
    QString why;
    QVERIFY2(fileOffice({{"Relatie", "Relaties", "", "", "", "Bleu"}, {"Project", "Projecten", "", "", "", "DarkGreen"}},
                        &why),
             qPrintable(why));

    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = m_dir->filePath(QStringLiteral("archivondesk.ini"));
    frmMain window(options);
    QCOMPARE(int(window.Form_Load().kind), int(LoadOutcome::Running));
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Archivon elektronische dossiers voor"));
    QCOMPARE(window.statusPanel(QStringLiteral("PanUserId"))->text(), UserIdentity::instance().logonName());
    QCOMPARE(window.state().glbDbMode, 3);
    QVERIFY(window.instance().isFirst());
    QVERIFY(prompts.shown().isEmpty());

    // One cabinet per type between the scan and the postboxes buttons.
    QCOMPARE(window.glbNumberOfTypes(), 2);
    // Buttons and captions are counted from 0: the scan button is 0, the cabinets follow from 1,
    // and the postboxes button comes last. Two types therefore give the numbers 0 to 3, with 3 the
    // postboxes button, hidden here because the office has not switched it on.
    QCOMPARE(window.lblTypeUBound(), 3);
    QCOMPARE(window.lblType(1)->text(), QStringLiteral("Relaties"));
    QCOMPARE(window.lblType(2)->text(), QStringLiteral("Projecten"));
    QVERIFY(window.imgButton(1)->isVisible() && window.imgButton(2)->isVisible());
    QVERIFY(!window.imgButton(3)->isVisible());
    // The first start placed them in a column on the right and saved it.
    QCOMPARE(window.imgButton(1)->x(), window.imgButton(2)->x());
    QVERIFY(window.imgButton(1)->x() > window.imgButton(0)->x());
    bool found = false;
    // A value is addressed by application, section and key. The found flag matters, since a key
    // that is absent would turn into 0 in toInt and could pass for a button at the top edge.
    const QString saved = m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                         QStringLiteral("imgButton2Top"), &found);
    QVERIFY(found);
    // Placements are kept in twips, 1440 to the inch, while the widget reports pixels. The
    // position is converted before comparing; at 96 dots per inch one pixel is 15 twips.
    QCOMPARE(saved.toInt(), twips::fromPixels(window.imgButton(2)->y()));
    QVERIFY(!window.glbSpeedOpen()->isVisible());

    // The spy has to stand before the close, because the signal is sent while close runs. The
    // window is a local object that survives its closing, so its state can still be read
    // afterwards.
    QSignalSpy unloaded(&window, &frmMain::unloaded);
    QVERIFY(window.close());
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!window.state().glbConnection.isOpen());
}

// Checks the size a window takes when no placement was saved for it. The second type has a much
// longer caption than its neighbours, so a size that goes by the number of cabinets alone would
// cut it off.
void tst_frmMain::opensWhereItsCabinetsShow()
{
    QString why;
    QVERIFY2(fileOffice({{"Relatie", "Relaties", "", "", "", ""},
                         {"Project", "Projecten en opdrachten van klanten", "", "", "", ""},
                         {"Archief", "Archief", "", "", "", ""}},
                        &why),
             qPrintable(why));
    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = m_dir->filePath(QStringLiteral("archivondesk.ini"));
    frmMain window(options);
    QCOMPARE(int(window.Form_Load().kind), int(LoadOutcome::Running));
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The first start has no placement of its own: the window is still
    // large enough for its caption and every cabinet with its caption.
    QFont bold = window.font();
    // Bold text is generally wider than the same text in normal weight, so measuring the title in
    // bold gives the stricter width to hold the window against.
    bold.setBold(true);
    QVERIFY(window.width() > QFontMetrics(bold).horizontalAdvance(window.windowTitle()));
    const QRect area = window.findChild<QWidget *>(QStringLiteral("frmVisible"))->rect();
    for (int index = 0; index <= window.lblTypeUBound(); ++index) {
        const QLabel *caption = window.lblType(index);
        if (!caption->isVisible())
            continue;
        // A label's own position is relative to its parent, the area that scrolls. Mapping it into
        // frmVisible puts both rectangles in the same coordinates, and contains then asks for the
        // whole label, not just an overlap.
        const QRect shown(caption->mapTo(window.findChild<QWidget *>(QStringLiteral("frmVisible")), QPoint(0, 0)),
                          caption->size());
        QVERIFY2(area.contains(shown), qPrintable(caption->text()));
    }
    QVERIFY(!window.findChild<QScrollBar *>(QStringLiteral("HScroll"))->isVisible()
            && !window.findChild<QScrollBar *>(QStringLiteral("VScroll"))->isVisible());
    window.endCleanly();
}

void tst_frmMain::endsWhenNoTypeExistsAndTheUserEnds()
{
    QString why;
    // The database is complete but holds no type, and the options name no settings window in which
    // one could be made. Form_Load then reports EndCleanly instead of Running.
    QVERIFY2(fileOffice({}, &why), qPrintable(why));
    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = m_dir->filePath(QStringLiteral("archivondesk.ini"));
    frmMain window(options);
    // The settings window is not there: the user is told once, and ends.
    const LoadOutcome outcome = window.Form_Load();
    QCOMPARE(int(outcome.kind), int(LoadOutcome::EndCleanly));
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().last().title, QStringLiteral("Aanmaken dossiertypen"));
}

// The INI file named here is never written, so no database can be found. The outcome is EndAtOnce
// with exit code 1, unlike the EndCleanly of an office that has a database but no types.
void tst_frmMain::endsCleanlyWithoutADatabase()
{
    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = m_dir->filePath(QStringLiteral("none.ini"));
    frmMain window(options);
    const LoadOutcome outcome = window.Form_Load();
    QCOMPARE(int(outcome.kind), int(LoadOutcome::EndAtOnce));
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("Databasepad is niet benaderbaar.")));
}

void tst_frmMain::selectDatabase_data()
{
    QTest::addColumn<int>("line");    // chosen from the list; -1: typed instead
    QTest::addColumn<bool>("ok");     // OK, or the window closed otherwise
    QTest::addColumn<int>("selected");

    QTest::newRow("first line") << 0 << true << 0;
    QTest::newRow("third line") << 2 << true << 2;
    QTest::newRow("typed text matching no line") << -1 << true << -1;
    QTest::newRow("closed without OK") << 2 << false << 0;
}

void tst_frmMain::selectDatabase()
{
    QFETCH(int, line);
    QFETCH(bool, ok);
    QFETCH(int, selected);

    frmSelectDatabase dialog;
    dialog.setLines({QStringLiteral("Kantoor"), QStringLiteral("/data/two.db"), QStringLiteral("Archief")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Selecteer database"));
    // Typing goes to the line edit of the combo box, which a QComboBox has only while it is
    // editable. The typed path equals none of the three lines, so OK has to report -1 and not the
    // line that was current before.
    if (line >= 0)
        dialog.findChild<QComboBox *>(QStringLiteral("cmbDatabase"))->setCurrentIndex(line);
    else
        dialog.findChild<QComboBox *>(QStringLiteral("cmbDatabase"))->lineEdit()->setText(QStringLiteral("/elders/db"));
    if (ok)
        dialog.findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
    else
        dialog.reject();
    QCOMPARE(dialog.glbSelectedItem, selected);
}

void tst_frmMain::splashGoesByItself()
{
    // New Year's Eve, a second before midnight: the notice says the year
    // of the clock, not of the machine.
    ManualClock clock(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)));
    // A QPointer turns null when its object is deleted. That lets the test watch a splash that
    // deletes itself without touching freed memory. Time passes only when the test advances the
    // clock, so nothing here waits for real.
    QPointer<frmSplash> splash = new frmSplash(nullptr, clock);
    splash->setTranslate(nullptr);
    splash->show();
    QVERIFY(splash->findChild<QLabel *>(QStringLiteral("lblVersion"))->text().startsWith(QStringLiteral("Version ")));
    QCOMPARE(splash->findChild<QLabel *>(QStringLiteral("lblCopyright"))->text(),
             QStringLiteral("Alle rechten voorbehouden, 2031"));
    // Tests the boundary from both sides: one step short of the interval the splash still stands,
    // and the last step takes it down.
    clock.advance(frmSplash::tmrUnloadInterval - 1);
    QVERIFY(splash && splash->isVisible());
    clock.advance(1);
    // At this point the splash may be hidden with its deletion queued, or deleted already; both
    // count as gone. The call that follows carries out queued deletions at once, without a turn of
    // the event loop, so the pointer must be null after it.
    QVERIFY(!splash || !splash->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(splash.isNull());

    // A key closes it at once, long before its time.
    QPointer<frmSplash> pressed = new frmSplash(nullptr, clock);
    pressed->setTranslate(nullptr);
    pressed->show();
    QTest::keyClick(pressed, Qt::Key_Space);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(pressed.isNull());
    // Its time comes and goes without it.
    clock.advance(frmSplash::tmrUnloadInterval);
    QCOMPARE(clock.waiting(), 0);
}

void tst_frmMain::splashFollowsTheWindowsFirstPaint_data()
{
    QTest::addColumn<int>("shown"); // 0 hidden (the notification area), 1 normal, 2 minimised
    QTest::newRow("a window that shows: after its first paint") << 1;
    QTest::newRow("hidden in the notification area: once the start has ended") << 0;
    QTest::newRow("minimised: once the start has ended") << 2;
}

// A window that shows has a first paint to wait for; a hidden or minimised one does not. The
// splash must therefore find another moment in those two cases, and the rows make sure it appears
// in all three.
void tst_frmMain::splashFollowsTheWindowsFirstPaint()
{
    QFETCH(int, shown);
    frmMain window;
    if (shown == 1)
        window.show();
    else if (shown == 2)
        window.showMinimized();
    window.showSplash();
    const QPointer<frmSplash> splash = window.findChild<frmSplash *>();
    QVERIFY(splash);
    // Loaded at its step of the start, its two seconds running.
    QVERIFY(splash->findChild<QLabel *>(QStringLiteral("lblVersion"))->text().startsWith(QStringLiteral("Version ")));
    // Being loaded and being shown are separate steps. Right after showSplash the object exists
    // with its texts set, but it may not be visible before control has gone back to the event
    // loop.
    QVERIFY(!splash->isVisible());
    if (shown == 1) {
        // The main window's paint comes first, then the splash on top.
        QCoreApplication::processEvents();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // Runs the event loop until the splash appears or the wait times out. The null check comes
    // first because the splash can close and delete itself while the loop runs.
    QTRY_VERIFY(splash && splash->isVisible());
    // The window that was there keeps the keyboard.
    if (shown == 1)
        QTRY_COMPARE(QApplication::activeWindow(), &window);
    splash->close();
}

void tst_frmMain::helpOpensTheGuide_data()
{
    QTest::addColumn<QString>("iniLine");   // in [settings] of the machine's INI file
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("guideThere");
    QTest::addColumn<QString>("opened");    // <dir> for the program's folder; empty: nothing opened

    QTest::newRow("the Dutch guide beside the program") << "" << 1 << true << "<dir>/help/guide-nl.html";
    QTest::newRow("English screens, English guide") << "" << 2 << true << "<dir>/help/guide-en.html";
    // Language numbers run 1 Dutch, 2 English, 3 German. There are two guides, so a language
    // without one of its own gets the Dutch page.
    QTest::newRow("German screens show Dutch texts") << "" << 3 << true << "<dir>/help/guide-nl.html";
    // No guide lies in the folder in this row, which shows that a named address is used without
    // needing the local page. The next row holds the reverse: a value of blanks counts as no
    // address, and the local page opens.
    QTest::newRow("an address the machine names")
        << "HelpAddress=https://intranet.example/archivon" << 1 << false << "https://intranet.example/archivon";
    QTest::newRow("an empty address is none") << "HelpAddress=  " << 2 << true << "<dir>/help/guide-en.html";
    QTest::newRow("guide missing: said, not silent") << "" << 1 << false << "";
}

// Form_Load is not called: the help entry needs the INI file, the program folder and the language,
// which are all given directly. The INI file therefore names no database.
void tst_frmMain::helpOpensTheGuide()
{
    QFETCH(QString, iniLine);
    QFETCH(int, language);
    QFETCH(bool, guideThere);
    QFETCH(QString, opened);

    const QString folder = m_dir->path();
    if (guideThere) {
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/help")));
        for (const char *page : {"guide-nl.html", "guide-en.html"}) {
            QFile file(folder + QStringLiteral("/help/") + QLatin1String(page));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
    }
    QFile ini(m_dir->filePath(QStringLiteral("archivondesk.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[settings]\n" + iniLine.toUtf8() + "\n");
    ini.close();

    FakeProcessRunner runner;
    // xdg-open is the usual Linux command that hands a page to the user's browser. The fake runner
    // knows it as an installed program and records the start, so no browser opens.
    runner.addProgram(QStringLiteral("xdg-open"));
    ProcessRunner::setInstance(&runner);
    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = ini.fileName();
    options.programFolder = folder;
    frmMain window(options);
    window.state().glbLanguage = language;
    window.menuEntry(QStringLiteral("mnuHelp"))->trigger();
    // Taken back before the first check that could fail. A failing QVERIFY or QCOMPARE returns
    // from the method at once, and the process-wide pointer would be left on the local runner
    // after its end.
    ProcessRunner::setInstance(nullptr);

    if (opened.isEmpty()) {
        QVERIFY(runner.started().isEmpty());
        QCOMPARE(prompts.shown().size(), 1);
        // The person reads what happened; the procedure is for the log.
        QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
        QVERIFY(!prompts.shown().first().text.contains(QLatin1String("mnuHelp")));
        return;
    }
    QVERIFY(prompts.shown().isEmpty());
    QCOMPARE(runner.started().size(), 1);
    // The rows write <dir> because they are made before init creates the folder; the mark is
    // replaced here by the real path. Comparing with a list of one also checks that the command
    // got no further argument.
    QCOMPARE(runner.started().first().arguments, QStringList{opened.replace(QStringLiteral("<dir>"), folder)});
}

// Both guides lie beside the built program, as pages of their own: they
// name no page or address outside themselves.
void tst_frmMain::guidesShipWithTheProgram()
{
    for (const char *page : {"guide-nl.html", "guide-en.html"}) {
        // PROGRAM_FOLDER is a string macro joined to the path at compile time, so this reads the
        // folder of the built program and not the row's temporary one.
        QFile file(QStringLiteral(PROGRAM_FOLDER "/help/") + QLatin1String(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.startsWith(QStringLiteral("<!DOCTYPE html>")));
        QVERIFY(text.contains(QStringLiteral("Archivon")));
        // The search is for the bare attribute names, so it also rejects a link to a place within
        // the same page. A guide that gains a table of contents with anchors would fail here.
        QVERIFY2(!text.contains(QStringLiteral("href=")) && !text.contains(QStringLiteral("src=")), page);
    }
}

namespace {

// Takes all that the main window hands over and keeps none of it. Its showModal returns as soon as
// onShow has run, so whatever onShow changes in the database is there when the main window goes on
// after its settings window.
class FakeSettingsWindow final : public SettingsWindow {
public:
    std::function<void()> onShow;
    void setGlbRegAppl(const QString &) override { }
    void setGlbRegSection(const QString &) override { }
    void setContext(const AppContext &) override { }
    void setGlbWorkLocal(bool) override { }
    void setAllowCreate(bool) override { }
    void setAllowDelete(bool) override { }
    void setAllowUpdate(bool) override { }
    void showModal() override
    {
        if (onShow)
            onShow();
    }
};

bool entryEnabled(const frmMain &window, const char *name)
{
    return window.menuEntry(QLatin1String(name))->isEnabled();
}

} // namespace

// Does by hand the part of the start-up that these tests need. The rights are loaded before the
// menus and buttons are set from them, and the quick-open bar and the shared windows exist before
// SetButtons runs. A window that could not build its cabinets comes back as null, so callers check
// the pointer. The window is not shown here.
std::unique_ptr<frmMain> tst_frmMain::windowOn(const DbConnection &connection, frmMain::Options options)
{
    // The options are a copy, so the caller's own stay as they were. The instance folder lies in
    // the row's folder, which keeps these windows apart from a copy of the program running on the
    // same desktop.
    options.instanceFolder = m_dir->filePath(QStringLiteral("instance"));
    auto window = std::make_unique<frmMain>(options);
    window->state().glbConnection = connection;
    auto auth = std::make_unique<clsUserAuth>();
    auth->setDbConnection(connection);
    auth->setUserName(QStringLiteral("piet"));
    // The rights are the test's to check: one that could not load them
    // finds fewer rights and fails there.
    (void)auth->LoadRights();
    window->state().glbUserAuth = std::move(auth);
    window->createSpeedOpen(0, 0);
    window->makeSharedWindows();
    window->resize(800, 600);
    window->fncSetMenuRights();
    if (window->SetButtons() != 0)
        return nullptr;
    return window;
}

void tst_frmMain::menusFollowRights_data()
{
    QTest::addColumn<bool>("use");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QList<bool>>("enabled"); // Rechten, scan settings, Instellingen, Open, recent, Nieuw

    // Taken together the rows tie rights to entries: ReadEditRights opens Rechten, EditSettings
    // the scan settings, ReadDossierType Instellingen, ReadDossiers both Open and the recent
    // dossiers, and CreateDossiers Nieuw. The clerk holds the second, fourth and fifth of these,
    // which gives false, true, false, true, true, true.
    const QList<bool> all{true, true, true, true, true, true};
    QTest::newRow("rights not in use") << false << QStringList{} << all;
    QTest::newRow("nothing held") << true << QStringList{} << QList<bool>{false, false, false, false, false, false};
    QTest::newRow("reader") << true << QStringList{"ReadDossiers"} << QList<bool>{false, false, false, true, true, false};
    QTest::newRow("clerk") << true << QStringList{"ReadDossiers", "CreateDossiers", "EditSettings"}
                           << QList<bool>{false, true, false, true, true, true};
    QTest::newRow("administrator")
        << true << QStringList{"ReadEditRights", "EditSettings", "ReadDossierType", "ReadDossiers", "CreateDossiers"}
        << all;
}

void tst_frmMain::menusFollowRights()
{
    QFETCH(bool, use);
    QFETCH(QStringList, held);
    QFETCH(QList<bool>, enabled);

    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    if (use) {
        QMap<QString, QString> holders;
        for (const QString &right : held)
            holders.insert(right, QStringLiteral("piet"));
        // Has to come before windowOn, which loads the rights once while building the window.
        // Without this call the office does not use rights at all, and the first row expects
        // everything to be enabled.
        CabinetOffice::useRights(db->connection(), holders);
    }
    ScriptedPrompts prompts;
    auto window = windowOn(db->connection());
    QVERIFY(window);
    // The recent-dossier entries show once they hold dossiers.
    window->menuEntry(QStringLiteral("mnuMRU10"))->setVisible(true);
    // The extra parentheses keep the commas of the braced list together. Without them the
    // preprocessor would take each comma for the start of another argument to QCOMPARE.
    QCOMPARE((QList<bool>{entryEnabled(*window, "mnuRights"), entryEnabled(*window, "mnuScanSettings"),
                          entryEnabled(*window, "mnuFilesettings"), entryEnabled(*window, "mnuOpen"),
                          entryEnabled(*window, "mnuMRU10"), entryEnabled(*window, "mnuNew")}),
             enabled);
    // The tray menu follows the menu bar.
    QCOMPARE(entryEnabled(*window, "mnuSysTrayRights"), enabled.at(0));
    QCOMPARE(entryEnabled(*window, "mnuSysTrayScanSettings"), enabled.at(1));
    QCOMPARE(entryEnabled(*window, "mnuSysTrayFilesettings"), enabled.at(2));
    QCOMPARE(window->cabinets().glbReadDossiers, enabled.at(3));
    QCOMPARE(window->cabinets().glbCreateDossiers, enabled.at(5));
    QVERIFY(prompts.shown().isEmpty());
}

void tst_frmMain::settingsKeepTheirRightsState()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    ScriptedPrompts prompts;

    // Without a settings window nothing opens, nothing is said to be
    // missing, and the entries stay.
    auto bare = windowOn(db->connection());
    QVERIFY(bare);
    bare->menuEntry(QStringLiteral("mnuFilesettings"))->trigger();
    QVERIFY(prompts.shown().isEmpty());
    QVERIFY(entryEnabled(*bare, "mnuFilesettings"));
    QVERIFY(entryEnabled(*bare, "mnuSysTrayFilesettings"));

    // The settings window switches rights on without this user's right to
    // read dossier types: the entry follows the rights, not the old state.
    frmMain::Options options;
    int shown = 0;
    const DbConnection connection = db->connection();
    // The factory and its onShow hold a reference to the counter, so the counter is declared
    // before the window that keeps them. The connection is captured by value and does not depend
    // on this scope.
    options.windows.fileSettings = [&shown, connection] {
        auto settings = std::make_unique<FakeSettingsWindow>();
        settings->onShow = [&shown, connection] {
            ++shown;
            // Until now the office used no rights, so all entries were open. From here on piet
            // holds ReadDossiers alone, and the settings entry, which needs ReadDossierType, has
            // to close when the window returns.
            CabinetOffice::useRights(connection, {{QStringLiteral("ReadDossiers"), QStringLiteral("piet")}});
        };
        return settings;
    };
    auto window = windowOn(connection, options);
    QVERIFY(window);
    QVERIFY(entryEnabled(*window, "mnuFilesettings"));
    window->menuEntry(QStringLiteral("mnuSysTrayFilesettings"))->trigger();
    QCOMPARE(shown, 1);
    QVERIFY(!entryEnabled(*window, "mnuFilesettings"));
    QVERIFY(!entryEnabled(*window, "mnuSysTrayFilesettings"));
    // The cabinets were built again.
    QCOMPARE(window->glbNumberOfTypes(), 1);
}

void tst_frmMain::optionsTakeEffectAfterTheSettingsWindow()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    ScriptedPrompts prompts;
    const DbConnection connection = db->connection();
    frmMain::Options options;
    // The page "Overigen" as an administrator uses it in the window.
    options.windows.fileSettings = [connection, &prompts] {
        auto settings = std::make_unique<FakeSettingsWindow>();
        settings->onShow = [connection, &prompts] {
            ProgramOptions page(prompts);
            page.setContext({.connection = connection});
            page.fncLoad();
            page.edit([](ProgramOptions::Values &v) {
                v.chkUsers = true;
                v.chkSpeedOpen = true;
            });
            // A QVERIFY inside a lambda leaves the lambda and not the test. The failure is still
            // recorded, but the checks after the trigger run as well and may report more.
            QVERIFY(page.cmdSaveFileLocations_Click());
        };
        return settings;
    };
    auto window = windowOn(connection, options);
    QVERIFY(window);
    // The postboxes button follows the last cabinet: with one type it is number 2. The checks use
    // isVisibleTo because windowOn does not show the window, and a plain isVisible would be false
    // for every button in it.
    const qint32 postboxes = window->glbNumberOfTypes() + 1;
    QVERIFY(
        !window->imgButton(postboxes)->isVisibleTo(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))));
    QVERIFY(!window->glbSpeedOpen()->isVisible());
    window->menuEntry(QStringLiteral("mnuFilesettings"))->trigger();
    // The postboxes button and the quick-open bar, without a new start.
    QVERIFY(window->imgButton(postboxes)->isVisibleTo(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))));
    QVERIFY(window->glbSpeedOpen()->isVisible());
    window->glbSpeedOpen()->hide();
}

void tst_frmMain::rightsWindowFromItsMenus()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    CabinetOffice::useRights(db->connection(), {{QStringLiteral("ReadEditRights"), QStringLiteral("piet")}});
    ScriptedPrompts prompts;
    frmMain::Options options;
    int opened = 0;
    // The real window, given the one rights object; the administrator
    // gives himself the right to read dossiers there and closes it.
    options.windows.rights = [&opened] {
        auto adapter = std::make_unique<RightsAdapter>();
        frmRights *form = adapter->form();
        // The timer fires once an event loop runs, which is the one the rights window starts while
        // the main window waits on it. The form is the timer's context, so the callback is dropped
        // if the form is destroyed first.
        QTimer::singleShot(0, form, [form, &opened] {
            ++opened;
            QVERIFY(form->UserAuth());
            QVERIFY(!form->dbConnection().isNull());
            auto *holders = form->findChild<ctrlRights *>(QStringLiteral("ctrlRights"))
                                ->findChild<QListWidget *>(QStringLiteral("lstHolders"));
            auto *rights = form->findChild<ctrlRights *>(QStringLiteral("ctrlRights"))
                               ->findChild<QListWidget *>(QStringLiteral("lstRights"));
            QCOMPARE(holders->item(0)->text(), QStringLiteral("piet"));
            rights->item(6)->setCheckState(Qt::Checked); // ReadDossiers
            QTest::mouseClick(form->findChild<ctrlRights *>(QStringLiteral("ctrlRights"))
                                  ->findChild<QPushButton *>(QStringLiteral("cmdSave")),
                              Qt::LeftButton);
            form->accept();
        });
        return adapter;
    };
    auto window = windowOn(db->connection(), options);
    QVERIFY(window);
    QVERIFY(entryEnabled(*window, "mnuRights"));
    // At the start piet holds ReadEditRights alone, so he can reach the rights window but no
    // dossier. That makes the later change of this entry proof that the saved right was loaded
    // again.
    QVERIFY(!entryEnabled(*window, "mnuOpen"));
    window->menuEntry(QStringLiteral("mnuSysTrayRights"))->trigger();
    QTRY_COMPARE(opened, 1);
    // Reloaded and applied at once: the menu of the right given opens.
    QTRY_VERIFY(entryEnabled(*window, "mnuOpen"));
    QVERIFY(prompts.shown().isEmpty());
}

void tst_frmMain::rightsWindowIsTheProgramsOwn()
{
    // A caller that names no rights window still gets the real one, never
    // a message that there is none.
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    ScriptedPrompts prompts;
    auto window = windowOn(db->connection());
    QVERIFY(window);
    QString shown;
    // The trigger below blocks inside the dialog, so something has to act from within its event
    // loop. A repeating timer looks for a modal dialog every 10 ms, notes its name and rejects it,
    // which lets the trigger return.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&shown] {
        if (auto *modal = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            shown = modal->objectName();
            modal->reject();
        }
    });
    watch.start(10);
    window->menuEntry(QStringLiteral("mnuRights"))->trigger();
    QTRY_COMPARE(shown, QStringLiteral("frmRights"));
    QVERIFY(prompts.shown().isEmpty());
}

void tst_frmMain::cabinetsFollowTheLists()
{
    QString why;
    // Each type shuts piet out at a different step by naming kees alone: the third value decides
    // who sees the cabinet, the fourth who opens it, the fifth who creates dossiers in it. An
    // empty list shuts nobody out.
    const std::unique_ptr<TestDatabase> db = office(
        {{"A", "Alfa", "kees", "", "", "Red"}, {"B", "Beta", "", "kees", "", ""}, {"C", "Gamma", "", "", "kees", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    CabinetOffice::useRights(db->connection(), {{QStringLiteral("ReadDossiers"), QStringLiteral("piet")},
                                                {QStringLiteral("CreateDossiers"), QStringLiteral("piet")}});
    FakeSearchWindow *search = nullptr;
    frmMain::Options options;
    // The factory runs while windowOn builds the shared windows and stores a plain pointer to what
    // it made. The main window owns the object, so the pointer is good as long as that window
    // lives.
    options.windows.search = [&search] {
        auto window = std::make_unique<FakeSearchWindow>();
        search = window.get();
        return window;
    };
    ScriptedPrompts prompts;
    auto window = windowOn(db->connection(), options);
    QVERIFY(window && search);

    // A: hidden but still placed and saved; B: seen, greyed; C: open.
    QVERIFY(!window->imgButton(1)->isVisibleTo(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))));
    QVERIFY(!window->lblType(1)->isVisibleTo(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))));
    QVERIFY(window->imgButton(2)->isVisibleTo(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))));
    QVERIFY(!window->imgButton(2)->isEnabled());
    QVERIFY(window->imgButton(3)->isEnabled());
    bool found = false;
    m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("imgButton1Top"), &found);
    QVERIFY(found);
    // The bar goes by the right to open and not by what is visible: A is offered although its
    // cabinet is hidden, while B is left out although its cabinet can be seen. Both strings list
    // the types in the same order.
    QCOMPARE(window->glbSpeedOpen()->lclTypeIds, QStringLiteral("A;C"));
    QCOMPARE(window->glbSpeedOpen()->lclTypes, QStringLiteral("Alfa;Gamma"));
    // The list of types is counted from 0 while the buttons are counted from 1, so entry 2 here is
    // type C, the cabinet behind button 3.
    QVERIFY(!window->glbTypes().at(2).CanCreate);

    window->fncButtonAction(3);
    QCOMPARE(search->dossierType, QStringLiteral("C"));
    QVERIFY(search->shown);
    QVERIFY(!search->allowNew);
    // The quick-open bar passes the same check as a cabinet click.
    search->dossierType.clear();
    window->fncOpenTypeSearch(QStringLiteral("B"), QStringLiteral("12"), true);
    QVERIFY(search->dossierType.isEmpty());
    QCOMPARE(prompts.shown().size(), 1);
}

namespace {

// A window with the search window's members, as the adapter expects them.
class SearchLikeForm final : public QWidget {
public:
    // SearchFormAdapter is a template that reaches its form by member names, with no common base
    // class, so a name it uses and this class lacks stops the build. This form has no signals
    // while ReportingSearchForm has them, and the adapter has to accept both.
    QString glbRegAppl;
    QString glbRegSection;
    QString type;
    QString search;
    bool allowNew = false;
    int searches = 0;
    void setContext(const AppContext &) { }
    void setAllowCopyToLocal(bool) { }
    void setIdField(const QString &) { }
    void setDossierType(const QString &value) { type = value; }
    void setDossierDescription(const QString &) { }
    void setFields(const QList<clsField> &) { }
    void setAllowNew(bool value) { allowNew = value; }
    bool AllowNew() const { return allowNew; }
    void PaintForm() { }
    void setSearchString(const QString &value) { search = value; }
    qint32 fncStartSearch()
    {
        ++searches;
        return 0;
    }
};

} // namespace

void tst_frmMain::searchFormAdapter()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    SearchLikeForm *form = nullptr;
    frmMain::Options options;
    options.windows.search = [&form] {
        auto adapter = std::make_unique<SearchFormAdapter<SearchLikeForm>>();
        form = adapter->form();
        return adapter;
    };
    auto window = windowOn(db->connection(), options);
    QVERIFY(window && form);
    // With false as the last argument the search runs but the form stays hidden: the type arrives,
    // one search is counted, nothing is shown. A click on cabinet 1 then shows the same form.
    window->fncOpenTypeSearch(QStringLiteral("A"), QStringLiteral("42"), false);
    QCOMPARE(form->type, QStringLiteral("A"));
    QCOMPARE(form->glbRegAppl, QStringLiteral("ArchivonDesk"));
    QCOMPARE(form->searches, 1);
    QVERIFY(!form->isVisible());
    window->fncButtonAction(1);
    QVERIFY(form->isVisible());
    QVERIFY(form->AllowNew());
}

namespace {

// A search window that reports as the real one does.
class ReportingSearchForm final : public QWidget {
    Q_OBJECT

public:
    ReportingSearchForm() { ++made; }
    // Counts the forms built in the whole process, so a test sets it to 0 before it starts
    // counting.
    static inline int made = 0;
    QString glbRegAppl;
    QString glbRegSection;
    void setContext(const AppContext &) { }
    void setAllowCopyToLocal(bool) { }
    void setIdField(const QString &) { }
    void setDossierType(const QString &) { }
    void setDossierDescription(const QString &) { }
    void setFields(const QList<clsField> &) { }
    void setAllowNew(bool) { }
    bool AllowNew() const { return true; }
    void PaintForm() { }
    void setSearchString(const QString &) { }
    qint32 fncStartSearch() { return 0; }

Q_SIGNALS:
    void RecordSelected(const QString &prmId, const QString &prmType);
    void MarkForCopy(const QString &prmId, const QString &prmType);
    void NewRequest(const QString &prmType);
};

} // namespace

void tst_frmMain::dossiersOpenThroughTheHub()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    QStringList log;
    SearchFormAdapter<ReportingSearchForm> *search = nullptr;
    frmMain::Options options;
    // Every dossier opened gets a fake control that writes its calls to the log, led by its
    // number. An entry such as 1:longId=12 says that control 1 was given dossier 12.
    options.dossierControls = [&log](qint32 index) {
        FakeDossierControl::Script script;
        script.description = QStringLiteral("Jansen & Zn");
        return std::make_unique<FakeDossierControl>(index, script, &log);
    };
    options.windows.search = [&search] {
        auto adapter = std::make_unique<SearchFormAdapter<ReportingSearchForm>>();
        search = adapter.get();
        return adapter;
    };
    DocumentListAdapter<frmSearchFiles> *documents = nullptr;
    options.windows.searchFiles = [&documents] {
        auto adapter = std::make_unique<DocumentListAdapter<frmSearchFiles>>();
        documents = adapter.get();
        return adapter;
    };
    // Reset before the window is built, so the checks below can tell that the start-up made no
    // search form and that asking the adapter for its form made exactly one.
    ReportingSearchForm::made = 0;
    auto window = windowOn(db->connection(), options);
    QVERIFY(window && search && documents);
    // The start-up makes the shared windows' owners, not the windows: what
    // it handed them waits until a window is first needed.
    QCOMPARE(ReportingSearchForm::made, 0);
    const QList<QWidget *> widgets = QApplication::allWidgets();
    QVERIFY(std::none_of(widgets.begin(), widgets.end(),
                         [](QWidget *widget) { return qobject_cast<frmSearchFiles *>(widget); }));
    ReportingSearchForm *form = search->form();
    frmSearchFiles *files = documents->form();
    QCOMPARE(ReportingSearchForm::made, 1);

    // The search window's choices reach the one open routine.
    Q_EMIT form->RecordSelected(QStringLiteral("12"), QStringLiteral("A"));
    Q_EMIT form->NewRequest(QStringLiteral("A"));
    Q_EMIT form->MarkForCopy(QStringLiteral("13"), QStringLiteral("A"));
    // Two of the three choices open something: the selected record becomes dossier window 1 with
    // id 12, and the new request window 2 with id 0, as it has no number yet. Marking 13 for
    // copying opens nothing and shows up in hasDossiersToCopy.
    QCOMPARE(window->hub().glbOpenDossiers(), (QList<qint32>{1, 2}));
    QVERIFY(log.contains(QStringLiteral("1:longId=12")) && log.contains(QStringLiteral("2:longId=0")));
    QVERIFY(window->hasDossiersToCopy());

    // The opened dossier is the first recent one, its text shown as it is.
    QAction *first = window->menuEntry(QStringLiteral("mnuMRU1"));
    QVERIFY(first->isVisible());
    // In the text of a menu entry a single ampersand marks the access key and is not drawn. It has
    // to be doubled for the user to read "Jansen & Zn".
    QCOMPARE(first->text(), QStringLiteral("Jansen && Zn"));
    QVERIFY(!window->menuEntry(QStringLiteral("mnuMRU2"))->isVisible());
    log.clear();
    first->trigger();
    // The dossier is still open, so choosing it again brings its window forward. The log holding
    // this one entry shows that no second control was made for it.
    QCOMPARE(log, QStringList{QStringLiteral("1:SetFocus")});

    // A command that reaches the window ends in the same routine.
    log.clear();
    QCOMPARE(window->intake().handler().fncHandleInputString(QStringLiteral("OPENDOSSIER=A;14")), 0);
    QVERIFY2(log.contains(QStringLiteral("3:longId=14")), qPrintable(log.join(QLatin1Char('|'))));

    // So does a dossier the document search asks for, on the tab named.
    log.clear();
    Q_EMIT files->OpenDossier(QStringLiteral("15"), QStringLiteral("A"), QStringLiteral("Brieven"));
    QVERIFY2(log.contains(QStringLiteral("4:longId=15")) && log.contains(QStringLiteral("4:OpenDossier(Brieven)")),
             qPrintable(log.join(QLatin1Char('|'))));

    // The program does not close while dossiers are open.
    ScriptedPrompts prompts;
    QVERIFY(!window->Form_Unload());
    // The fakes do not announce their own closing here, so the test reports it for them: the
    // window's number, then the id it was opened with, which is 0 for the new dossier.
    window->hub().EvUnload(1, 12);
    window->hub().EvUnload(2, 0);
    window->hub().EvUnload(3, 14);
    window->hub().EvUnload(4, 15);
    QCOMPARE(window->openDossierCount(), 0);
}

namespace {

template <class Window>
Window *shownWindow(const char *name)
{
    // Goes by visibility as well as by name, since a closed window can still exist under the same
    // object name. The result is null when nothing matches, and also when the match is of another
    // class.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QLatin1String(name) && widget->isVisible())
            return qobject_cast<Window *>(widget);
    }
    return nullptr;
}

} // namespace

void tst_frmMain::workLoadAndPostboxesOpenTheirWindows()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    const DbConnection connection = db->connection();
    const QVariant typeId = scalar(connection, QStringLiteral("select TypeId from tblDossierTypes where DossierType = 'A'"));
    // Dossier 41 with a tab that misses a document, and in postbox Intake.
    QVERIFY2(db->exec({QStringLiteral("insert into tblDossierReference (RefId, DossierId, DossierType, Field1, Value1) "
                                     "values (41, 41, %1, 'Naam', 'Jansen')").arg(typeId.toInt()),
                      QStringLiteral("insert into tblDossierRefTabs (RefTabId, DossierReferenceId, TabDescription, TabType) "
                                     "values (410, 41, 'Brieven', 'Post')"),
                      QStringLiteral("insert into tblCheckListFields (TabType, intOrder, FieldDescription, "
                                     "NumberToRecieve) values ('A^Post', 1, 'Brief', 2)"),
                      QStringLiteral("insert into tblCheckListRefFields (TabRefId, FieldDescription, IsNeeded, IsPresent) "
                                     "values (410, 'Brief', 2, 1)")},
                     &why),
             qPrintable(why));
    Postboxes store;
    store.setDbConnection(connection);
    QCOMPARE(store.fncPut(QStringLiteral("Intake"), 41, QStringLiteral("A"), QStringLiteral("Jansen"), QString()).number, 0);

    ScriptedPrompts prompts;
    QStringList log;
    frmMain::Options options;
    options.dossierControls = [&log](qint32 index) {
        return std::make_unique<FakeDossierControl>(index, FakeDossierControl::Script(), &log);
    };
    auto window = windowOn(connection, options);
    QVERIFY(window);

    // The workload menu shows the real window, filled; a row opens its
    // dossier on its tab through the one open routine.
    window->menuEntry(QStringLiteral("mnuWorkLoad"))->trigger();
    frmWorkLoad *workLoad = shownWindow<frmWorkLoad>("frmWorkLoad");
    QVERIFY(workLoad);
    // Its refresh button has its icon (looked up when first drawn).
    QVERIFY(!workLoad->findChild<QToolButton *>(QStringLiteral("cmdrefresh"))->icon().isNull());
    // The answer follows from the rows put in above: the checklist of tab 410 needs 2 of "Brief"
    // and 1 is present, which leaves dossier 41 unfinished.
    QCOMPARE(workLoad->Logic().fncUnfinishedDossiersPresent(), 1);
    workLoad->Logic().fncOpenDossier(0);
    QVERIFY2(log.contains(QStringLiteral("1:longId=41")) && log.contains(QStringLiteral("1:OpenDossier(Brieven)")),
             qPrintable(log.join(QLatin1Char('|'))));
    workLoad->close();

    // The postbox button, the command and the command file show the
    // postboxes window.
    window->fncButtonAction(window->lblTypeUBound());
    frmDistributionContainer *postboxes = shownWindow<frmDistributionContainer>("frmDistributionContainer");
    QVERIFY(postboxes);
    postboxes->close();
    QCOMPARE(window->intake().handler().fncHandleInputString(QStringLiteral("openpostboxes=")), 0);
    QVERIFY(shownWindow<frmDistributionContainer>("frmDistributionContainer"));
    // The pointer from the first showing is used again for the later ones. That holds as long as
    // closing merely hides the postboxes window and the next request shows the same object.
    postboxes->close();
    const QString file = m_dir->filePath(QStringLiteral("postbakken.edf"));
    QFile command(file);
    QVERIFY(command.open(QIODevice::WriteOnly));
    command.write("Command=OpenPostboxes\n");
    // Closed before the command is handed over, so that the text has left the buffer and the
    // reader finds the whole line.
    command.close();
    QCOMPARE(window->intake().handler().fncHandleInputString(QStringLiteral("open=") + file), 0);
    QVERIFY(shownWindow<frmDistributionContainer>("frmDistributionContainer"));

    // The dossier in the postbox opens through the same routine, on no
    // particular tab.
    ctlUsersObject *control = postboxes->findChild<ctlUsersObject *>(QStringLiteral("ctlUsersObject"));
    QCOMPARE(control->currentPostbox(), QStringLiteral("Intake"));
    QCOMPARE(control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItemCount(), 1);
    control->findChild<QTreeWidget *>(QStringLiteral("lvwDossiers"))->topLevelItem(0)->setSelected(true);
    // Dossier 41 is still open in window 1 from the workload. Unless the hub hears that it closed,
    // the postbox would bring that window forward instead of opening window 2, which the log is
    // checked for.
    window->hub().EvUnload(1, 41);
    log.clear();
    control->cmdOpen_Click();
    QVERIFY2(log.contains(QStringLiteral("2:longId=41")) && log.contains(QStringLiteral("2:OpenDossier()")),
             qPrintable(log.join(QLatin1Char('|'))));

    // Other messages are let through; what may not appear is a notice that one of these windows is
    // unavailable.
    for (const ScriptedPrompts::Shown &shown : prompts.shown())
        QVERIFY2(!shown.text.contains(QStringLiteral("niet beschikbaar")), qPrintable(shown.text));
    window->hub().EvUnload(2, 41);
}

void tst_frmMain::closeRoadsOfTheMainWindow_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("close button") << "close";
    QTest::newRow("Afsluiten") << "menu";
    QTest::newRow("the window system took it away") << "lost";
    QTest::newRow("the end of the session") << "session";
}

// Takes the same steps for four ways of closing. Three of them are refused while a dossier is open
// and succeed on a second attempt; the end of the session closes the open dossier itself and
// succeeds at once.
void tst_frmMain::closeRoadsOfTheMainWindow()
{
    QFETCH(QString, road);
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    QStringList log;
    frmMain::Options options;
    options.dossierControls = [&log](qint32 index) {
        return std::make_unique<FakeDossierControl>(index, FakeDossierControl::Script(), &log);
    };
    auto window = windowOn(db->connection(), options);
    QVERIFY(window);
    window->show();
    QSignalSpy unloaded(window.get(), &frmMain::unloaded);
    const auto closeBy = [&] {
        if (road == QLatin1String("close"))
            window->close();
        else if (road == QLatin1String("menu"))
            window->menuEntry(QStringLiteral("mnuCloseProg"))->trigger();
        else if (road == QLatin1String("lost"))
            LostWindowWatch::fncWindowLost(window.get());
        else
            window->fncEndSession();
    };

    QCOMPARE(window->fncOpenDossier(12, QStringLiteral("A"), QString(), QString()), 0);
    ScriptedPrompts prompts;
    closeBy();
    if (road == QLatin1String("session")) {
        // The end of the session closes the dossier windows through their
        // own closing first.
        QVERIFY(log.contains(QStringLiteral("1:Hide")));
    } else {
        // Refused while a dossier is open, with the reason; the window
        // stays where it can be seen.
        QCOMPARE(prompts.shown().size(), 1);
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Er zijn nog dossiers geopend. Sluit eerst alle dossiers!"));
        QVERIFY(window->isVisible());
        QCOMPARE(unloaded.size(), 0);
        window->hub().EvUnload(1, 12);
        closeBy();
    }
    // Every road runs the one shut-down, which lets the program end.
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->state().glbConnection.isOpen());
}

namespace {

// The offer's question as a real modal dialog, so that the end of the
// session arrives while its event loop runs; a question at shut-down
// about the documents still waiting would be answered no.
class ModalOfferPrompts final : public PromptService {
public:
    // Runs from inside the dialog's event loop, through a timer of no delay. It therefore has an
    // effect only while modal is true.
    std::function<void()> whileAsked;
    // After the question closed, from the event loop: the focus a window
    // manager hands back to the dossier window.
    std::function<void()> afterAsked;
    // False answers the offer with yes at once, so that storing begins; true keeps the question
    // open in a real dialog until something closes it.
    bool modal = false;
    QStringList shown;

    // Registers itself for the whole process and puts null back at the end, not the service that
    // was there before. Two such objects may therefore not overlap.
    ModalOfferPrompts() { PromptService::setInstance(this); }
    ~ModalOfferPrompts() override { PromptService::setInstance(nullptr); }

    int msgBox(const QString &text, int style, const QString &) override
    {
        // Keeps the first line of each message, in the order asked. The test counts and compares
        // these lines, so what follows in a longer text does not matter.
        shown << text.section(QLatin1Char('\n'), 0, 0);
        if (text.startsWith(QLatin1String("Er zijn nog documenten")))
            return prompt::No;
        if (!text.startsWith(QLatin1String("Wilt u de op te bergen")))
            return prompt::defaultAnswer(style);
        if (!modal)
            return prompt::Yes;
        QDialog dialog;
        dialog.setModal(true);
        if (whileAsked)
            QTimer::singleShot(0, &dialog, whileAsked);
        // A dialog closed from outside does not return Accepted, so the end of the session comes
        // back to the hub as a cancelled question and nothing is stored.
        const int answer = dialog.exec() == QDialog::Accepted ? prompt::Yes : prompt::Cancel;
        // The returning focus can bring the same question up again, which would queue the focus
        // once more. The limit of 20 breaks that circle, so a program that keeps asking fails the
        // count at the end instead of hanging the test.
        if (afterAsked && shown.size() < 20)
            QTimer::singleShot(0, afterAsked);
        return answer;
    }
    QString inputBox(const QString &, const QString &, const QString &defaultText, bool *accepted) override
    {
        if (accepted)
            *accepted = true;
        return defaultText;
    }
};

} // namespace

void tst_frmMain::endOfSessionWhileDocumentsAreOffered_data()
{
    QTest::addColumn<bool>("duringQuestion");
    QTest::newRow("the question is open") << true;
    QTest::newRow("the store runs") << false;
}

// The desktop's log-out (SIGTERM) arrives while the offer of handed-over
// documents is open: nothing under the open question or store is taken
// away; the question closes unanswered and is not asked again when the
// focus comes back, and once it has returned the program ends as its menu
// ends it, without asking about what waits.
void tst_frmMain::endOfSessionWhileDocumentsAreOffered()
{
    QFETCH(bool, duringQuestion);
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    QStringList log;
    // Declared empty before the lambda because the lambda refers to it and goes into the script,
    // which the window's options need before the window can be made.
    std::unique_ptr<frmMain> window;
    bool endRefused = false;
    const auto endSession = [&] {
        endRefused = !window->fncEndSession();
        log << QStringLiteral("end asked");
    };
    FakeDossierControl::Script script;
    if (!duringQuestion)
        script.whileStoring = endSession;
    frmMain::Options options;
    // The script is captured as a copy, so whileStoring has to be set before this line; a later
    // change would not reach the controls.
    options.dossierControls = [&log, script](qint32 index) {
        return std::make_unique<FakeDossierControl>(index, script, &log);
    };
    window = windowOn(db->connection(), options);
    QVERIFY(window);
    window->show();
    QSignalSpy unloaded(window.get(), &frmMain::unloaded);
    QCOMPARE(window->fncOpenDossier(12, QStringLiteral("A"), QString(), QString()), 0);
    WaitingDocuments::fncAdd(window->state(), {m_dir->filePath(QStringLiteral("brief.odt"))});
    ModalOfferPrompts prompts;
    prompts.modal = duringQuestion;
    prompts.whileAsked = endSession;
    prompts.afterAsked = [&window] { window->hub().EvfncGotFocus(1, 12, 12, QStringLiteral("A"), QStringLiteral("Jansen")); };
    window->hub().setPromptService(prompts);

    // The focus reaching a dossier while a document waits brings up the offer, and the call
    // returns once the question or the store is over. The request to end the session falls inside
    // this call, which is why it has already been refused when the call returns.
    window->hub().EvfncGotFocus(1, 12, 12, QStringLiteral("A"), QStringLiteral("Jansen"));
    QVERIFY(endRefused);
    // Nothing was closed under the question or the store.
    QVERIFY2(!log.contains(QStringLiteral("1:Hide")), qPrintable(log.join(QLatin1Char('|'))));
    // With the question open nothing may be stored and the document goes on waiting. With the
    // store running, that one store completes and nothing waits any more.
    QCOMPARE(log.filter(QStringLiteral("Store(")).size(), duringQuestion ? 0 : 1);
    QCOMPARE(window->state().glbDocumentsWaiting, duringQuestion);
    // The refused end is taken up later, from the event loop, so the check has to keep that loop
    // running until the one shut-down has come.
    QTRY_COMPARE(unloaded.size(), 1);
    QVERIFY(log.contains(QStringLiteral("1:Hide")));
    QVERIFY(!window->isVisible());
    QVERIFY(!window->state().glbConnection.isOpen());
    // Nobody is asked about what still waits when the session ends: it
    // stays where it is.
    QVERIFY2(!prompts.shown.contains(QStringLiteral("Er zijn nog documenten die moeten worden opgeslagen!")),
             qPrintable(prompts.shown.join(QLatin1Char('|'))));
    // The focus that came back as the question closed asked nothing again.
    QCOMPARE(prompts.shown.filter(QStringLiteral("Wilt u de op te bergen")).size(), 1);
    QCOMPARE(window->state().glbWaitingFiles.isEmpty(), !duringQuestion);
}

void tst_frmMain::scanButtonFollowsRights_data()
{
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<bool>("batches");

    // TransportBatches alone does not open the scan window. It adds the batches to a window that
    // StartScan has opened.
    QTest::newRow("without StartScan nothing happens") << QStringList{"TransportBatches"} << false << false;
    QTest::newRow("scanning") << QStringList{"StartScan"} << true << false;
    QTest::newRow("scanning with batches") << QStringList{"StartScan", "TransportBatches"} << true << true;
}

void tst_frmMain::scanButtonFollowsRights()
{
    QFETCH(QStringList, held);
    QFETCH(bool, opens);
    QFETCH(bool, batches);

    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    QMap<QString, QString> holders;
    for (const QString &right : held)
        holders.insert(right, QStringLiteral("piet"));
    CabinetOffice::useRights(db->connection(), holders);
    auto window = windowOn(db->connection());
    QVERIFY(window);
    window->fncButtonAction(0);
    window->fncButtonAction(0);
    // The scan windows are found as children of the main window. Two clicks giving two of them
    // shows that a second scan does not take over the first one's window.
    const QList<frmScanModule *> scans = window->findChildren<frmScanModule *>();
    // Each click makes a window of its own.
    QCOMPARE(scans.size(), opens ? 2 : 0);
    for (frmScanModule *scan : scans) {
        QVERIFY(scan->isVisible());
        QVERIFY(scan->ScanModule()->isEnabled());
        QVERIFY(!scan->ScanModule()->FirstOption());
        QVERIFY(scan->ScanModule()->SecondOption());
        QCOMPARE(scan->ScanModule()->AllowTransportBatches(), batches);
        QCOMPARE(scan->ScanModule()->AlternateScanSetting(), QString());
    }
}

void tst_frmMain::selectDossierType_data()
{
    QTest::addColumn<QStringList>("creators"); // Createdossier list of types A and B
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<QString>("chosen");

    QTest::newRow("no type: nothing") << QStringList{"kees", "kees"} << false << QString();
    QTest::newRow("one type: taken without asking") << QStringList{"kees", "piet"} << false << QStringLiteral("B");
    QTest::newRow("two types: asked") << QStringList{"piet", "piet"} << true << QStringLiteral("A");
}

void tst_frmMain::selectDossierType()
{
    QFETCH(QStringList, creators);
    QFETCH(bool, dialog);
    QFETCH(QString, chosen);

    QString why;
    const std::unique_ptr<TestDatabase> db =
        office({{"A", "Alfa", "", "", creators.at(0), ""}, {"B", "Beta", "", "", creators.at(1), ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    ScriptedPrompts prompts;
    auto window = windowOn(db->connection());
    QVERIFY(window);
    bool asked = false;
    if (dialog) {
        // Queued before the call that follows, because that call blocks inside the dialog.
        // Confirming without choosing must give A, so the first type is selected from the start.
        // If no such dialog is open the flag stays false and the last check fails.
        QTimer::singleShot(0, this, [&asked] {
            auto *choice = qobject_cast<frmGetType *>(QApplication::activeModalWidget());
            if (!choice)
                return;
            asked = true;
            QCOMPARE(choice->cmbType()->count(), 2);
            choice->findChild<QPushButton *>(QStringLiteral("cmdOk"))->click();
        });
    }
    QCOMPARE(window->fncSelectDossierType(false), chosen);
    QCOMPARE(asked, dialog);
}

void tst_frmMain::statusNotices()
{
    frmMain window;
    // The first interval is 1 ms, so a notice appears almost at once; from then on the steps are
    // 2000 ms apart. No event loop runs in this test, so each direct call below is exactly one
    // step.
    QCOMPARE(window.tmrPanelChange().interval(), 1);
    QVERIFY(window.tmrPanelChange().isActive());
    QVERIFY(!window.tmrRights().isActive());
    QVERIFY(!window.tmrSettings().isActive());
    window.state().glbDocumentsWaiting = true;
    QLabel *text = window.statusPanel(QStringLiteral("panText"));
    QLabel *picture = window.statusPanel(QStringLiteral("panPicture"));
    window.tmrPanelChange_Timer();
    QCOMPARE(text->text(), QStringLiteral("Er zijn nog documenten om op te bergen"));
    QCOMPARE(text->toolTip(), QStringLiteral("Open een dossier om de documenten op te bergen"));
    QVERIFY(!picture->pixmap().isNull());
    QCOMPARE(window.tmrPanelChange().interval(), 2000);
    // The second step clears the text and the picture, which makes the notice blink, but the tip
    // stays so that a user who points at the empty panel can still read it.
    window.tmrPanelChange_Timer();
    QVERIFY(text->text().isEmpty());
    QVERIFY(picture->pixmap().isNull());
    QCOMPARE(text->toolTip(), QStringLiteral("Open een dossier om de documenten op te bergen"));
}

void tst_frmMain::trayOrNormal_data()
{
    QTest::addColumn<bool>("available");
    QTest::newRow("notification area") << true;
    QTest::newRow("none: the window shows instead") << false;
}

void tst_frmMain::trayOrNormal()
{
    QFETCH(bool, available);
    frmMain::Options options;
    // Answers in place of the desktop whether there is a notification area, so both cases run on
    // any machine.
    options.trayAvailable = [available] { return available; };
    frmMain window(options);
    // Asking for the notification area is a wish: where there is none the window shows normally
    // with its menus. Where there is one, the window and those menus are hidden and the icon takes
    // their place.
    window.showMode(true);
    QCOMPARE(window.isVisible(), !available);
    QCOMPARE(window.inTrayMode(), available);
    QCOMPARE(window.menu(QStringLiteral("mnuExtra"))->menuAction()->isVisible(), !available);
    QCOMPARE(window.menu(QStringLiteral("mnuDossier"))->menuAction()->isVisible(), !available);
    QCOMPARE(window.menuEntry(QStringLiteral("mnuHelp"))->isVisible(), !available);
    QCOMPARE(window.glbSysTrayIcon() != nullptr, available);
    if (available) {
        QVERIFY(window.glbSysTrayIcon()->Visible());
        QCOMPARE(window.glbSysTrayIcon()->TipText(), QStringLiteral("Archivon Dossiers"));
        QCOMPARE(window.glbSysTrayIcon()->CallbackMessage(), 512);
    }
    window.showMode(false);
    QVERIFY(window.isVisible());
    QVERIFY(window.menu(QStringLiteral("mnuExtra"))->menuAction()->isVisible());
}

void tst_frmMain::trayIcon()
{
    clsSystrayIcon icon(nullptr, [] { return true; });
    // The text is longer than the icon allows: of 70 characters 63 are kept.
    icon.Initialize(nullptr, QIcon(), QString(70, QLatin1Char('x')), 512);
    QCOMPARE(icon.TipText().size(), 63);
    QVERIFY(!icon.Visible());
    QVERIFY(icon.HideIcon()); // hidden already
    // Nothing asks the desktop for its notification area before the icon
    // is to show: Qt's icon does as it is made.
    QVERIFY(!icon.findChild<QSystemTrayIcon *>());
    QVERIFY(icon.ShowIcon());
    // Showing an icon that is already shown succeeds, just as hiding a hidden one does above.
    // Callers need not ask for its state first.
    QVERIFY(icon.ShowIcon());
    QVERIFY(icon.Visible());
    QCOMPARE(icon.shownTip().size(), 63);
    // With updating on change switched off, a new text is stored but the desktop goes on showing
    // the old one. The shown length therefore stays 63 until Update passes on the five characters
    // of "Wacht".
    icon.setUpdateOnChange(false);
    icon.setTipText(QStringLiteral("Wacht"));
    QCOMPARE(icon.shownTip().size(), 63);
    QVERIFY(icon.Update());
    QCOMPARE(icon.shownTip(), QStringLiteral("Wacht"));
    QCOMPARE(icon.fncSetWindowsHook(), 0);
    QCOMPARE(clsSystrayIcon::Hook(), 0);

    // Without a notification area ShowIcon returns false, reports it once through the signal and
    // leaves the icon marked as not visible.
    clsSystrayIcon none(nullptr, [] { return false; });
    QSignalSpy failed(&none, &clsSystrayIcon::NotificationIconError);
    QVERIFY(!none.ShowIcon());
    QCOMPARE(failed.size(), 1);
    QVERIFY(!none.Visible());
}

void tst_frmMain::dropMovesAndScrolls()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    auto window = windowOn(db->connection());
    QVERIFY(window);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QVERIFY(!window->findChild<QScrollBar *>(QStringLiteral("HScroll"))->isVisible());

    // Dropped far to the right: the area grows and scrolls.
    window->frmScroll_DragDrop(1, QPoint(30000, 300));
    QCOMPARE(twips::fromPixels(window->imgButton(1)->x()), 30000);
    // The bottom of a QRect is its last row of pixels and not the row after it, hence the 1: the
    // caption begins directly under the picture.
    QCOMPARE(window->lblType(1)->geometry().top(), window->imgButton(1)->geometry().bottom() + 1);
    QVERIFY(window->findChild<QScrollBar *>(QStringLiteral("HScroll"))->isVisible());
    QVERIFY(!window->findChild<QScrollBar *>(QStringLiteral("VScroll"))->isVisible());
    // The area ends 500 twips past the right edge of the last caption. The margin is added in
    // twips before going back to pixels, the same order of rounding the window has to use.
    QCOMPARE(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))->width(),
             twips::toPixels(twips::fromPixels(window->lblType(1)->geometry().right() + 1) + 500));
    // The scroll bar counts in twips too. A value of 1500 moves the area to the left by 100 pixels
    // at 96 dots per inch, which is why its x is negative.
    window->findChild<QScrollBar *>(QStringLiteral("HScroll"))->setValue(1500);
    QCOMPARE(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))->x(), -twips::toPixels(1500));

    // And down: both bars, the corner covered.
    window->frmScroll_DragDrop(1, QPoint(30000, 30000));
    QVERIFY(window->findChild<QScrollBar *>(QStringLiteral("HScroll"))->isVisible()
            && window->findChild<QScrollBar *>(QStringLiteral("VScroll"))->isVisible());
    QVERIFY(window->findChild<QPushButton *>(QStringLiteral("cmdFillCorner"))->isVisible());
    // The second drop puts the scrolled area back at its origin, although the bar stood at 1500
    // just before.
    QCOMPARE(window->findChild<CabinetScroll *>(QStringLiteral("frmScroll"))->pos(), QPoint(0, 0));

    window->mnuSaveScreen_Click();
    bool found = false;
    QCOMPARE(m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("imgButton1Left"),
                            &found),
             QStringLiteral("30000"));
}

void tst_frmMain::savedPlacementIsTheNormalWindow()
{
    frmMain window;
    window.show();
    window.resize(700, 500);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.showMaximized();
    // The window system carries out the maximising in its own time, so the test waits for it.
    // Saving earlier could record the normal size simply because nothing had changed yet.
    QTRY_VERIFY(window.isMaximized());
    window.mnuSaveScreen_Click();
    bool found = false;
    // The size kept must be the 700 by 500 pixels from before, in twips 10500 by 7500 at 96 dots
    // per inch. With the maximised size saved, a later start would have no normal size to go back
    // to.
    QCOMPARE(m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("MainWidth"), &found),
             QString::number(twips::fromPixels(700)));
    QCOMPARE(m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("MainHeight"),
                            &found),
             QString::number(twips::fromPixels(500)));
}

void tst_frmMain::quickOpenBar()
{
    frmSysTrayOpen bar;
    QSignalSpy search(&bar, &frmSysTrayOpen::Search);
    // The user may open no type: one empty line, and OK searches with an
    // empty type key (the main window says why nothing opens).
    bar.fncFillArray();
    bar.fncFillCombo();
    QCOMPARE(bar.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->count(), 1);
    bar.findChild<QLineEdit *>(QStringLiteral("entDossier"))->setText(QStringLiteral("12"));
    bar.findChild<QPushButton *>(QStringLiteral("cmdOK"))->click();
    QCOMPARE(search.size(), 1);
    // takeFirst also removes the signal from the spy, so the next check can again expect a count
    // of one.
    QCOMPARE(search.takeFirst(), (QVariantList{QStringLiteral("12"), QString()}));

    bar.lclTypes = QStringLiteral("Relaties;Projecten");
    bar.lclTypeIds = QStringLiteral("Relatie;Project");
    // The two steps belong together and in this order: fncFillArray reads the strings and leaves
    // the box empty, and fncFillCombo then puts in one line per type.
    bar.fncFillArray();
    QCOMPARE(bar.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->count(), 0);
    bar.fncFillCombo();
    QCOMPARE(bar.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->count(), 2);
    QCOMPARE(bar.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->currentIndex(), 0);
    bar.findChild<QComboBox *>(QStringLiteral("cmbTypes"))->setCurrentIndex(1);
    bar.findChild<QLineEdit *>(QStringLiteral("entDossier"))->setText(QStringLiteral("2024-17"));
    QTest::keyClick(bar.findChild<QLineEdit *>(QStringLiteral("entDossier")), Qt::Key_Return);
    QCOMPARE(search.size(), 1);
    QCOMPARE(search.first(), (QVariantList{QStringLiteral("2024-17"), QStringLiteral("Project")}));

    // Double clicks on the icon: wide, folded, wide again.
    QCOMPARE(bar.widthTwips(), frmSysTrayOpen::kDesignWidth);
    for (const int width : {frmSysTrayOpen::kWideWidth, frmSysTrayOpen::kFoldedWidth, frmSysTrayOpen::kWideWidth}) {
        QTest::mouseDClick(bar.findChild<QLabel *>(QStringLiteral("picIco")), Qt::LeftButton);
        QCOMPARE(bar.widthTwips(), width);
        QVERIFY(bar.skipNextMove());
    }
}

void tst_frmMain::quickOpenBarStartsWhereItCoversNothing()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    // Tells whether a key exists at all, whatever its value. A stored position of 0 still counts
    // as a place that was kept.
    const auto kept = [this](const char *key) {
        bool found = false;
        m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QLatin1String(key), &found);
        return found;
    };
    // A session that never showed the bar keeps no place for it: its corner
    // would pass for a place the user chose once the bar is switched on.
    {
        auto hidden = windowOn(db->connection());
        QVERIFY(hidden && !hidden->glbSpeedOpen()->isVisible());
        // Releasing the shared windows is the step at which the bar's place is kept. It is called
        // here to prove that a hidden bar leaves no entry behind.
        hidden->releaseSharedWindows();
    }
    QVERIFY(!kept("ShortTop") && !kept("ShortLeft"));
    QVERIFY(m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("ShowSpeedOpen"),
                              QStringLiteral("1")));
    // No place kept: the bar would stand at 0, 0, over the main window's
    // caption and menus.
    auto window = windowOn(db->connection());
    QVERIFY(window);
    // Puts the main window in the corner where a bar without a place would stand, so that the two
    // overlap unless the bar is moved away. Frame geometry is compared because it includes the
    // caption.
    window->setGeometry(0, 0, 400, 300);
    window->show();
    QApplication::processEvents();
    frmSysTrayOpen *bar = window->glbSpeedOpen();
    QVERIFY(bar->isVisible());
    QVERIFY(!window->frameGeometry().intersects(bar->frameGeometry()));
    QVERIFY(bar->screen()->availableGeometry().contains(bar->frameGeometry()));

    // A place the user gave it is kept.
    bar->move(10, 20);
    window->SetButtons();
    QApplication::processEvents();
    QCOMPARE(bar->pos(), QPoint(10, 20));
    window->releaseSharedWindows();
    QVERIFY(kept("ShortTop") && kept("ShortLeft"));
}

void tst_frmMain::quickOpenBarSaysWhyNot()
{
    QString why;
    const std::unique_ptr<TestDatabase> db = office({{"A", "Alfa", "", "", "", ""}}, &why);
    QVERIFY2(db, qPrintable(why));
    auto window = windowOn(db->connection());
    QVERIFY(window);
    frmSysTrayOpen *bar = window->glbSpeedOpen();
    QVERIFY(bar);
    // No type to search in: a key and Enter say so instead of nothing.
    bar->lclTypes.clear();
    bar->lclTypeIds.clear();
    bar->fncFillArray();
    bar->fncFillCombo();
    bar->findChild<QLineEdit *>(QStringLiteral("entDossier"))->setText(QStringLiteral("12"));
    ScriptedPrompts prompts;
    QTest::keyClick(bar->findChild<QLineEdit *>(QStringLiteral("entDossier")), Qt::Key_Return);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().text, QStringLiteral("Kies het gewenste type"));
}

void tst_frmMain::aboutWindow()
{
    QTemporaryFile machine;
    QVERIFY(machine.open());
    machine.write("[SOFTWARE\\Test]\nNumber=dword:00000100\nText=abc\n");
    machine.close();
    qputenv("ARCHIVON_MACHINE_INI", QFile::encodeName(machine.fileName()));
    QString value = QStringLiteral("old");
    // The INI file stands in for the machine's registry. Number is written as a hexadecimal dword,
    // and 100 in base 16 comes back as the decimal text 256.
    QVERIFY(frmAbout::GetKeyValue(0x80000002LL, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Number"), value));
    QCOMPARE(value, QStringLiteral("256"));
    QVERIFY(frmAbout::GetKeyValue(0x80000002LL, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("Text"), value));
    QCOMPARE(value, QStringLiteral("abc"));
    // A name that is not there gives false and also empties the value, so the "abc" of the call
    // before cannot be taken for an answer.
    QVERIFY(!frmAbout::GetKeyValue(0x80000002LL, QStringLiteral("SOFTWARE\\Test"), QStringLiteral("None"), value));
    QVERIFY(value.isEmpty());

    frmAbout about;
    about.setTranslate(nullptr);
    QVERIFY(about.findChild<QLabel *>(QStringLiteral("lblVersion"))->text().startsWith(QStringLiteral("Version ")));
    QVERIFY(about.windowTitle().startsWith(QStringLiteral("Informatie over ")));
    QVERIFY(about.findChild<QLabel *>(QStringLiteral("lblDescription"))
                ->text()
                .startsWith(QStringLiteral("Archivon is het computerprogramma")));
    ScriptedPrompts prompts;
    about.findChild<QPushButton *>(QStringLiteral("cmdSysInfo"))->click();
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().first().text.contains(QSysInfo::kernelType()));
    // The environment belongs to the whole process, and the file named here is removed when the
    // test ends. Later tests would otherwise be pointed at a file that is gone.
    qunsetenv("ARCHIVON_MACHINE_INI");
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
