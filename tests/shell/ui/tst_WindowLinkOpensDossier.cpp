/*
 * Starts the main window on a temporary SQLite database and checks which dossier it opens by
 * reading a log that fake dossier controls write. The X server and, where available, the session
 * bus are started once; the folder, settings, database and customers are made anew for each test.
 * Both tests show the other program's window first, then start the main window, double-click the
 * link and call its timer handler by hand. The control test also needs the pointer on the window
 * and a recorded screen that ties a control to a field; the title test needs a shared setting
 * instead.
 */
#include "CabinetOffice.h"
#include "CoverSheet.h"
#include "FakeDossierControl.h"
#include "General.h"
#include "AtspiControlReader.h"
#include "MouseInput.h"
#include "PrivateSessionBus.h"
#include "PrivateXServer.h"
#include "SchemaFixture.h"
#include "ScreenDefinitions.h"
#include "ScriptedPrompts.h"
#include "SearchFormAdapter.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "WindowLinkAdapter.h"
#include "XcbWindowSystem.h"
#include "frmMain.h"
#include "frmOpenFromWindow.h"
#include "frmSearch.h"
#include "modGetWindowTexts.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// The whole road of the window link: the program starts with the link
// switched on, a window of another program shows a dossier's key in its
// title or in one of its controls, the pointer rests on it, and the
// program opens that dossier. The other program is a small Qt window on a
// private X server; its controls are read over the accessibility bus of a
// session bus of the test's own.
class tst_WindowLinkOpensDossier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void aKeyInAControlOpensItsDossier();
    void aKeyInTheTitleOpensItsDossier();

private:
    // Starts a window of the other program; its id, or 0.
    WindowSystem::WindowId showWindow(QProcess &process, const QString &title, const QString &key);
    // Starts the program with the link on; the link's icon comes back.
    std::unique_ptr<frmMain> startProgram(frmOpenFromWindow *&link);
    void restPointerOn(WindowSystem::WindowId window);

    PrivateXServer m_x;
    PrivateSessionBus m_bus;
    // Empty while the session bus can be used, otherwise the reason why not. It decides whether
    // the control test is skipped and which environment the other program gets.
    QString m_busMissing;
    std::unique_ptr<XcbWindowSystem> m_windows;
    std::unique_ptr<AtspiControlReader> m_reader;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QString m_database;
    DbConnection m_connection;
    qint32 m_typeId = 0;
    qint32 m_jansen = 0;
    qint32 m_deVries = 0;
    // The fake controls hold a pointer to this list and add to it while the program runs. An entry
    // looks like "1:longId=" followed by the dossier's id.
    QStringList m_log;
};

// The X server comes first because the bus is started with its display. A missing bus is no
// failure here: only the test that reads controls depends on it.
void tst_WindowLinkOpensDossier::initTestCase()
{
    const QString error = m_x.start(QSize(1024, 768));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    if (PrivateSessionBus::available(&m_busMissing)) {
        const QString started = m_bus.start(m_x.display());
        QVERIFY2(started.isEmpty(), qPrintable(started));
    }
    m_windows = std::make_unique<XcbWindowSystem>(m_x.display());
    m_reader = std::make_unique<AtspiControlReader>();
}

void tst_WindowLinkOpensDossier::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    // Keeps ODBC away from the user's own data sources by naming a file inside the test's folder.
    qputenv("ODBCINI", QFile::encodeName(m_dir->filePath(QStringLiteral("odbc.ini"))));
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_log.clear();

    // An office with one type, Klant: its key Nummer and its name are
    // search fields, and two customers.
    m_database = m_dir->filePath(QStringLiteral("ArchivonDb.db"));
    QString why;
    m_connection = DbConnection::openSqlite(m_database, &why, {.createIfMissing = true});
    QVERIFY2(bringToCurrentSchema(m_connection, &why), qPrintable(why));
    CabinetOffice::logOn(QStringLiteral("piet"), m_connection);
    QVERIFY2(CabinetOffice::addTypes(m_connection, {{QStringLiteral("Klant"), QStringLiteral("Klanten"), {}, {}, {}, {}}}, &why),
             qPrintable(why));
    clsDossierType type;
    type.setDbConnection(m_connection);
    QCOMPARE(type.GetType(QStringLiteral("Klant")), 0);
    // The field numbers 1 and 2 come back below as the positions for setValue, and 1 again when
    // the control test links a control to Nummer.
    type.CreateField(1, QStringLiteral("Nummer"), 1, 1, 0);
    type.CreateField(2, QStringLiteral("Naam"), 0, 1, 1);
    QCOMPARE(type.UpdateCurrentType(), 0);
    m_typeId = type.DossierId();
    // Each tuple carries the address of the member that receives the new dossier's id: 4711 fills
    // m_jansen and 4712 fills m_deVries. The id is read after the save.
    for (const auto &[number, name, id] : {std::tuple{"4711", "Jansen", &m_jansen},
                                           std::tuple{"4712", "de Vries", &m_deVries}}) {
        CoverSheet sheet(*m_prompts);
        sheet.setDbConnection(m_connection);
        sheet.setDossierType(QStringLiteral("Klant"));
        QVERIFY(sheet.AddNew());
        sheet.setValue(1, QString::fromUtf8(number));
        sheet.setValue(2, QString::fromUtf8(name));
        QVERIFY(sheet.fncSave());
        *id = sheet.Id();
    }
    // Leads the program to the database filled above; startProgram passes this path as its ini
    // file.
    QFile ini(m_dir->filePath(QStringLiteral("archivondesk.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[settings]\narchivondb=" + QFile::encodeName(m_database) + "\n");
    ini.close();
    // The link is on for this user.
    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                     QStringLiteral("OpenViaWindow"), QStringLiteral("1")),
             0);
}

// Both the user identity and the fixture let go of the connection before the next init opens a new
// database. The settings instance is cleared here too, because init replaces m_store and would
// otherwise leave it pointing at a deleted object.
void tst_WindowLinkOpensDossier::cleanup()
{
    UserIdentity::instance().setDbConnection(DbConnection());
    m_connection = DbConnection();
    m_prompts.reset();
    UserSettingsStore::setInstance(nullptr);
}

// Starts the helper program with the title and key as arguments, waits until it prints "ready",
// then looks the window up by title. A failed start, a timeout or a different first line gives 0.
WindowSystem::WindowId tst_WindowLinkOpensDossier::showWindow(QProcess &process, const QString &title,
                                                              const QString &key)
{
    QProcessEnvironment environment = m_busMissing.isEmpty() ? m_bus.environment()
                                                             : QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Without a private bus the helper inherits the system environment. This address keeps it from
    // joining the user's own session bus.
    if (!m_busMissing.isEmpty())
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LINKWINDOW_PATH), {title, key});
    if (!process.waitForStarted())
        return 0;
    // Waits in slices of 200 ms, up to 30 seconds, for a complete line. After a timeout the text
    // read is not "ready", so the check below returns 0.
    QDeadlineTimer deadline(30000);
    while (!process.canReadLine() && !deadline.hasExpired())
        process.waitForReadyRead(200);
    if (process.readLine().trimmed() != "ready")
        return 0;
    QString found;
    return General::fncFindWindowByTitle(title, found, *m_windows);
}

// The factory writes the link's form into the caller's pointer, captured by reference, when the
// program makes that window. The pointer must therefore outlive the program, which is why both
// tests declare it first. A load that ends in any state but Running gives null.
std::unique_ptr<frmMain> tst_WindowLinkOpensDossier::startProgram(frmOpenFromWindow *&link)
{
    frmMain::Options options;
    options.dbSeams.iniPath = m_dir->filePath(QStringLiteral("archivondesk.ini"));
    options.instanceFolder = m_dir->filePath(QStringLiteral("instance"));
    // Fake controls stand in for the dossier windows, so opening a dossier shows up only as lines
    // in m_log.
    options.dossierControls = [this](qint32 index) {
        return std::make_unique<FakeDossierControl>(index, FakeDossierControl::Script(), &m_log);
    };
    options.windows.search = [] { return std::make_unique<SearchFormAdapter<frmSearch>>(); };
    options.windows.openFromWindow = [this, &link] {
        auto adapter = std::make_unique<WindowLinkAdapter>(*m_windows, *m_reader);
        link = adapter->form();
        return adapter;
    };
    auto program = std::make_unique<frmMain>(options);
    if (program->Form_Load().kind != LoadOutcome::Running)
        return nullptr;
    return program;
}

void tst_WindowLinkOpensDossier::restPointerOn(WindowSystem::WindowId window)
{
    const std::optional<WindowSystem::Geometry> geometry = m_windows->windowGeometry(window);
    QVERIFY(geometry);
    XTestMouseInput mouse(m_x.display());
    const QSize screen = mouse.screenSize();
    const QPoint centre = geometry->client.center();
    // Absolute positions run from 0 to 65535 across the screen, whatever its size. On 1024 by 768
    // a centre of (512, 384) becomes 512 * 65535 / 1023 = 32800 and 384 * 65535 / 767 = 32810.
    // Dividing by the size minus one makes the last pixel exactly 65535.
    QVERIFY(mouse.send(MouseInput::Move | MouseInput::Absolute, qRound(centre.x() * 65535.0 / (screen.width() - 1)),
                       qRound(centre.y() * 65535.0 / (screen.height() - 1)), 0));
}

void tst_WindowLinkOpensDossier::aKeyInAControlOpensItsDossier()
{
    if (!m_busMissing.isEmpty())
        QSKIP(qPrintable(m_busMissing));
    QProcess other;
    const WindowSystem::WindowId window = showWindow(other, QStringLiteral("Klantenkaart"), QStringLiteral("4711"));
    QVERIFY(window != 0);
    // Done before the texts are read, since fncGetWindowTexts is handed no window id.
    restPointerOn(window);

    // The administrator recorded this screen: the edit box with the key
    // feeds Nummer. The program describes its controls once it has joined
    // the accessibility bus.
    QList<clsScreenSetting> recorded;
    QDeadlineTimer deadline(30000);
    qsizetype keyAt = -1;
    // Reads the window again and again, because its controls may not be on the bus yet. The list
    // is emptied on each pass so that keyAt indexes the latest reading; if several texts match,
    // the last one counts.
    while (keyAt < 0 && !deadline.hasExpired()) {
        recorded.clear();
        modGetWindowTexts::fncGetWindowTexts(recorded, *m_windows, *m_reader);
        for (qsizetype i = 0; i < recorded.size(); ++i) {
            if (recorded.at(i).WindowText().trimmed() == QLatin1String("4711"))
                keyAt = i;
        }
    }
    // Greater than zero, not just found: the key has to sit in a row after the first, whose class
    // is checked next. A value of -1 means the time ran out.
    QVERIFY(keyAt > 0);
    QCOMPARE(recorded.first().Class(), QStringLiteral("LinkTest"));
    qint32 screen = 0;
    QVERIFY(!ScreenDefinitions::fncAddScreen(m_connection, m_typeId, QStringLiteral("LinkTest"),
                                             QStringLiteral("Kaart"), recorded, screen)
                 .isError());
    // Read back for the Ids that linking needs. keyAt was found in the recorded list, so this
    // relies on the rows coming back in the same order.
    QList<clsScreenSetting> rows;
    QVERIFY(!ScreenDefinitions::fncScreenRows(m_connection, m_typeId, screen, rows).isError());
    QVERIFY(!ScreenDefinitions::fncLinkElement(m_connection, rows.at(keyAt).Id(), 1, QString()).isError());

    frmOpenFromWindow *link = nullptr;
    std::unique_ptr<frmMain> program = startProgram(link);
    QVERIFY(program);
    QVERIFY(link);
    QVERIFY(link->isVisible());
    QCOMPARE(link->Logic().currentType(), QStringLiteral("Klant"));

    // Double-clicked, then the pointer rests on the other program.
    link->PicOpen_DblClick();
    QVERIFY(link->Logic().waiting());
    // Calls the handler directly instead of waiting for real timer ticks. After kRestSteps + 1
    // calls with the pointer still, the wait must be over.
    for (int step = 0; step < OpenFromWindow::kRestSteps + 1; ++step)
        link->Logic().tmrWaitForOpen_Timer();
    QVERIFY(!link->Logic().waiting());
    // Runs the event loop until the entry appears, as the opening need not be finished when the
    // timer handler returns. On failure the whole log is printed.
    QTRY_VERIFY2(m_log.contains(QStringLiteral("1:longId=%1").arg(m_jansen)), qPrintable(m_log.join(QLatin1Char('|'))));
    // Searches the joined log without the leading index, so the other customer may not turn up in
    // any control.
    QVERIFY(!m_log.join(QLatin1Char('|')).contains(QStringLiteral("longId=%1").arg(m_deVries)));

    other.terminate();
    other.waitForFinished();
}

void tst_WindowLinkOpensDossier::aKeyInTheTitleOpensItsDossier()
{
    // Stored before the program starts; UseDare below confirms that the link picked it up.
    CabinetOffice::setShared(m_connection, QStringLiteral("Connect"), QStringLiteral("DARE"), QStringLiteral("1"));
    QProcess other;
    // The key stands in brackets in the title. The control holds only "x", so it cannot be the
    // source of 4712.
    QVERIFY(showWindow(other, QStringLiteral("TOEGANG RELATIES (4712)"), QStringLiteral("x")) != 0);
    frmOpenFromWindow *link = nullptr;
    std::unique_ptr<frmMain> program = startProgram(link);
    QVERIFY(program);
    QVERIFY(link);
    QVERIFY(link->Logic().UseDare());
    link->PicOpen_DblClick();
    // One call is enough here, where the control test needs kRestSteps + 1, and the test never
    // moves the pointer.
    link->Logic().tmrWaitForOpen_Timer();
    QVERIFY(!link->Logic().waiting());
    QTRY_VERIFY2(m_log.contains(QStringLiteral("1:longId=%1").arg(m_deVries)), qPrintable(m_log.join(QLatin1Char('|'))));
    // No message said that the link is missing from this version.
    for (const ScriptedPrompts::Shown &shown : m_prompts->shown())
        QVERIFY2(!shown.text.contains(QStringLiteral("niet beschikbaar")), qPrintable(shown.text));

    other.terminate();
    other.waitForFinished();
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_WindowLinkOpensDossier)
#include "tst_WindowLinkOpensDossier.moc"
