#include "FileHandling.h"
#include "InstanceChannel.h"
#include "PrivateXServer.h"
#include "SampleOffice.h"
#include "SchemaFixture.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "archivoncomm.h"
#include "clsArchivonComm.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdlib>
#include <sys/types.h>

#include <xcb/xtest.h>

namespace {

const QByteArray kMail = QByteArrayLiteral("Subject: Offerte\r\n\r\nzie bijlage\r\n");

// The key code that types Return on the server; 0 when none does.
xcb_keycode_t returnKey(xcb_connection_t *c)
{
    const xcb_setup_t *setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *map =
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr);
    if (!map)
        return 0;
    const xcb_keysym_t *syms = xcb_get_keyboard_mapping_keysyms(map);
    xcb_keycode_t found = 0;
    for (int i = 0; i < count * map->keysyms_per_keycode && !found; ++i) {
        if (syms[i] == 0xff0d)
            found = xcb_keycode_t(setup->min_keycode + i / map->keysyms_per_keycode);
    }
    std::free(map);
    return found;
}

// Gives the topmost shown window the focus, as a person's click would,
// and presses Return in it: the default button of a question, the OK of
// a name asked for.
void answerTheTopmostWindow(xcb_connection_t *c, xcb_window_t root, xcb_keycode_t key)
{
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    if (!tree)
        return;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = xcb_query_tree_children_length(tree) - 1; i >= 0; --i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE
            && !attributes->override_redirect;
        std::free(attributes);
        if (!shown)
            continue;
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, children[i], XCB_CURRENT_TIME);
        break;
    }
    std::free(tree);
    xcb_test_fake_input(c, XCB_KEY_PRESS, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_test_fake_input(c, XCB_KEY_RELEASE, key, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(c);
}

} // namespace

// The automation library and the real main program: a copy of the program
// on a sample office in a folder of the test's own, reached through the
// library's sender, offscreen. The program is stopped at the end of each
// test.
class tst_ArchivonCommRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handsCommandsToTheRunningProgram();
    void startsTheProgramWhenNoneRuns();
    void refusedRequestsSayWhy_data();
    void refusedRequestsSayWhy();
    void handedOverDocumentsAreStoredOnce();
    void sessionEndLeavesWaitingDocuments_data();
    void sessionEndLeavesWaitingDocuments();
    void documentsKeptAtSessionEndWaitAgain();

private:
    // How many dossiers of the sample's type Relatie have this key.
    int dossiersWithKey(const QString &key) const;
    // The processes of the copied program, by their pid.
    QList<pid_t> programsRunning() const;
    // Starts the copied program and waits until it serves its socket; its
    // standard error is kept for the test when asked.
    void startProgram(bool keepErrors = false);
    // Starts x; the programs started from now on show their windows there.
    static void useDisplay(PrivateXServer &x);
    // Writes a mail into the private temporary folder, as the mail host
    // does, and hands it to the running program to wait for a dossier;
    // the mail's real path.
    QString handOverMail();
    // Ends the session of the one running program, as a desktop's log-out
    // does (SIGTERM), and waits until it has ended of itself.
    void endSession();

    std::unique_ptr<QTemporaryDir> m_dir;
    SampleOffice::Layout m_layout;
    QString m_program;
    std::unique_ptr<QProcess> m_started;
};

void tst_ArchivonCommRoundTrip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->filePath(QStringLiteral("runtime"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // A home per test, with the user folders in their default places: a
    // list of what waits left by the test before would name files that
    // went with its folder.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's INI file lies beside it: a copy of the program gets an
    // office of its own, and the build's own is never touched.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("bin"))));
    m_program = m_dir->filePath(QStringLiteral("bin/archivondesk"));
    QVERIFY(QFile::copy(QStringLiteral(ARCHIVONDESK_PATH), m_program));
    m_layout = SampleOffice::layoutFor(m_program);
    QString message;
    QCOMPARE(SampleOffice::prepare(m_layout, &message), SampleOffice::Outcome::Created);
    qputenv("ARCHIVON_DESK", QFile::encodeName(m_program));
}

void tst_ArchivonCommRoundTrip::cleanup()
{
    for (const pid_t pid : programsRunning())
        ::kill(pid, SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(programsRunning().isEmpty(), 20000);
    if (m_started) {
        m_started->waitForFinished(5000);
        m_started.reset();
    }
}

int tst_ArchivonCommRoundTrip::dossiersWithKey(const QString &key) const
{
    QString why;
    const DbConnection db = DbConnection::openSqlite(m_layout.databasePath, &why);
    return scalar(db,
                  QStringLiteral("select count(*) from tblDossierReference r join tblDossierTypes t "
                                 "on t.TypeId = r.DossierType where t.DossierType = 'Relatie' and r.DossierId = ?"),
                  {key.toInt()})
        .toInt();
}

QList<pid_t> tst_ArchivonCommRoundTrip::programsRunning() const
{
    // Copies of the program, with the parent of each.
    QMap<pid_t, pid_t> copies;
    const QString program = QFileInfo(m_program).canonicalFilePath();
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        bool number = false;
        const pid_t pid = pid_t(QFileInfo(entry).fileName().toInt(&number));
        if (!number || QFileInfo(entry + QStringLiteral("/exe")).symLinkTarget() != program)
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so the
        // fields are counted from its closing parenthesis.
        const QByteArray stat = contentsOf(entry + QStringLiteral("/stat"));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        copies.insert(pid, fields.size() > 1 ? pid_t(fields.at(1).toInt()) : 0);
    }
    // A copy's own child between fork and exec (a helper it starts) still
    // shows the program; it is no second program.
    QList<pid_t> pids;
    for (auto copy = copies.cbegin(); copy != copies.cend(); ++copy) {
        if (!copies.contains(copy.value()))
            pids << copy.key();
    }
    return pids;
}

void tst_ArchivonCommRoundTrip::startProgram(bool keepErrors)
{
    m_started = std::make_unique<QProcess>();
    m_started->setProcessChannelMode(keepErrors ? QProcess::SeparateChannels : QProcess::ForwardedErrorChannel);
    m_started->start(m_program, {});
    QVERIFY(m_started->waitForStarted());
    const InstanceChannel channel;
    QTRY_VERIFY_WITH_TIMEOUT(channel.isRunning() && QFileInfo::exists(channel.socketPath()), 30000);
}

void tst_ArchivonCommRoundTrip::useDisplay(PrivateXServer &x)
{
    const QString failed = x.start(QSize(1280, 1024));
    QVERIFY2(failed.isEmpty(), qPrintable(failed));
    qputenv("DISPLAY", x.display());
    qputenv("QT_QPA_PLATFORM", "xcb");
}

QString tst_ArchivonCommRoundTrip::handOverMail()
{
    QString temp;
    if (FileHandling::fncGetTempPath(temp) != 0)
        return {};
    const QString mail = QFileInfo(temp).canonicalFilePath() + QStringLiteral("/Offerte zonnepanelen.eml");
    clsArchivonComm comm;
    if (!writeFile(mail, kMail) || comm.fncStoreDocument(mail) != 0)
        return {};
    return mail;
}

void tst_ArchivonCommRoundTrip::endSession()
{
    const QList<pid_t> running = programsRunning();
    QCOMPARE(running.size(), 1);
    ::kill(running.first(), SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(programsRunning().isEmpty(), 5000);
    QVERIFY(m_started->state() == QProcess::NotRunning || m_started->waitForFinished(5000));
    QCOMPARE(m_started->exitStatus(), QProcess::NormalExit);
}

void tst_ArchivonCommRoundTrip::handsCommandsToTheRunningProgram()
{
    startProgram();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(dossiersWithKey(QStringLiteral("990001")), 0);
    clsArchivonComm comm;
    QCOMPARE(comm.fncCreateDossier(QStringLiteral("990001"), QStringLiteral("Relatie"),
                                   QStringLiteral("990001\tRondreis\tUtrecht")),
             0);
    QVERIFY2(comm.lastError().isEmpty(), qPrintable(comm.lastError()));
    QTRY_COMPARE_WITH_TIMEOUT(dossiersWithKey(QStringLiteral("990001")), 1, 30000);
    // Opened in a window of the running program; nothing new is made.
    QCOMPARE(comm.fncOpenDossier(QStringLiteral("990001"), QStringLiteral("Relatie"), QString()), 0);
    QCOMPARE(programsRunning().size(), 1);
    QCOMPARE(dossiersWithKey(QStringLiteral("990001")), 1);
    // Every command file was deleted once the program had it.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("runtime/Archivon"))).entryList({QStringLiteral("*.edf")}),
             QStringList());
}

void tst_ArchivonCommRoundTrip::startsTheProgramWhenNoneRuns()
{
    QVERIFY(programsRunning().isEmpty());
    clsArchivonComm comm;
    QCOMPARE(comm.fncOpenOrCreateDossier(QStringLiteral("990002"), QStringLiteral("Relatie"),
                                         QStringLiteral("990002\tGestart\tZwolle")),
             0);
    QVERIFY2(comm.lastError().isEmpty(), qPrintable(comm.lastError()));
    QTRY_COMPARE_WITH_TIMEOUT(dossiersWithKey(QStringLiteral("990002")), 1, 30000);
    QCOMPARE(programsRunning().size(), 1);
    // The next request goes to that copy; no second one starts.
    QCOMPARE(comm.fncCreateDossier(QStringLiteral("990003"), QStringLiteral("Relatie"), QStringLiteral("990003")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(dossiersWithKey(QStringLiteral("990003")), 1, 30000);
    QCOMPARE(programsRunning().size(), 1);
}

void tst_ArchivonCommRoundTrip::refusedRequestsSayWhy_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("why");

    QTest::newRow("a type that does not exist") << "create" << "Geentype";
    QTest::newRow("a value longer than its column") << "long" << "";
    QTest::newRow("a dossier that does not exist") << "open" << "987654";
}

// The program refuses: the caller hears it, with the program's reason,
// instead of a success. The program's message stays open, and the end of
// the session still ends the program (the cleanup).
void tst_ArchivonCommRoundTrip::refusedRequestsSayWhy()
{
    QFETCH(QString, request);
    QFETCH(QString, why);

    startProgram();
    if (QTest::currentTestFailed())
        return;

    clsArchivonComm comm;
    qint32 result = 0;
    if (request == QLatin1String("create"))
        result = comm.fncCreateDossier(QStringLiteral("990004"), QStringLiteral("Geentype"), QStringLiteral("x"));
    else if (request == QLatin1String("long"))
        result = comm.fncCreateDossier(QStringLiteral("990005"), QStringLiteral("Relatie"),
                                       QStringLiteral("990005\t") + QString(70000, QLatin1Char('x')));
    else
        result = comm.fncOpenDossier(QStringLiteral("987654"), QStringLiteral("Relatie"), QString());
    QCOMPARE(result, ARCHIVONCOMM_E_REFUSED);
    QVERIFY2(comm.lastError().contains(why), qPrintable(comm.lastError()));
    QCOMPARE(dossiersWithKey(QStringLiteral("990004")) + dossiersWithKey(QStringLiteral("990005")), 0);
    // Nothing entered the recent list.
    QDirIterator files(m_dir->filePath(QStringLiteral("config")), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QVERIFY2(!contentsOf(file).contains("987654"), qPrintable(file));
    }
}

// Two files handed over by the library, a dossier opened on a tab, the
// question answered yes on the program's own windows (on an X server of
// the test's own): each file is stored once.
void tst_ArchivonCommRoundTrip::handedOverDocumentsAreStoredOnce()
{
    PrivateXServer x;
    useDisplay(x);
    if (QTest::currentTestFailed())
        return;
    const xcb_keycode_t key = returnKey(x.connection());
    QVERIFY(key != 0);
    startProgram();
    if (QTest::currentTestFailed())
        return;

    QStringList files;
    for (const QString &name : {QStringLiteral("handover-een.txt"), QStringLiteral("handover-twee.txt")}) {
        files << m_dir->filePath(name);
        QFile file(files.last());
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("inhoud") > 0);
    }
    const auto stored = [this] {
        QString why;
        const DbConnection db = DbConnection::openSqlite(m_layout.databasePath, &why);
        return scalar(db, QStringLiteral("select count(*) from tblTreeItem where Description in "
                                         "('handover-een', 'handover-twee')"))
            .toInt();
    };
    clsArchivonComm comm;
    QCOMPARE(comm.fncStoreDocument(files.join(QLatin1Char('\t'))), 0);
    const qint32 opened = comm.fncOpenDossier(QStringLiteral("1001"), QStringLiteral("Relatie"),
                                              QStringLiteral("Correspondentie"));
    // The question may already keep the program waiting.
    QVERIFY2(opened == 0 || opened == ARCHIVONCOMM_E_WAITING, qPrintable(comm.lastError()));

    QDeadlineTimer deadline(60000);
    while (stored() < 2 && !deadline.hasExpired()) {
        answerTheTopmostWindow(x.connection(), x.screen()->root, key);
        QTest::qWait(500);
    }
    QCOMPARE(stored(), 2);
    // The focus comes back to the dossier window: nothing is asked or
    // stored again.
    QTest::qWait(1000);
    answerTheTopmostWindow(x.connection(), x.screen()->root, key);
    QTest::qWait(1000);
    QCOMPARE(stored(), 2);
    for (const QString &file : files)
        QVERIFY(QFileInfo::exists(file));

    // Ended while its X server still runs.
    for (const pid_t pid : programsRunning())
        ::kill(pid, SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(programsRunning().isEmpty(), 20000);
}

void tst_ArchivonCommRoundTrip::sessionEndLeavesWaitingDocuments_data()
{
    QTest::addColumn<bool>("questionOpen");
    QTest::newRow("nothing asked") << false;
    QTest::newRow("the offer's question open") << true;
}

// A mail handed over waits for a dossier when the desktop session ends
// (SIGTERM): the program ends within seconds, once, whether the offer's
// question is open or not, and the mail's file stays where it was, named
// in the program's log.
void tst_ArchivonCommRoundTrip::sessionEndLeavesWaitingDocuments()
{
    QFETCH(bool, questionOpen);
    PrivateXServer x;
    if (questionOpen)
        useDisplay(x);
    startProgram(true);
    if (QTest::currentTestFailed())
        return;

    const QString mail = handOverMail();
    QVERIFY(!mail.isEmpty());
    if (questionOpen) {
        clsArchivonComm comm;
        // A dossier on a tab of documents gets the focus: the offer asks.
        const qint32 opened = comm.fncOpenDossier(QStringLiteral("1001"), QStringLiteral("Relatie"),
                                                  QStringLiteral("Correspondentie"));
        QVERIFY2(opened == 0 || opened == ARCHIVONCOMM_E_WAITING, qPrintable(comm.lastError()));
        QTRY_COMPARE_WITH_TIMEOUT(x.shownWindows("Bevestigen opslaan documenten").size(), 1, 30000);
    }

    endSession();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(QFileInfo::exists(mail));
    const QString log = QString::fromUtf8(m_started->readAllStandardError());
    QVERIFY2(log.contains(mail), qPrintable(log));
}

// A mail that waited when the session ended waits again after the next
// start: the log names it, a close the person asks for asks about it, and
// a second end of the session before it is stored keeps it once more. Its
// file stays where it was throughout.
void tst_ArchivonCommRoundTrip::documentsKeptAtSessionEndWaitAgain()
{
    PrivateXServer x;
    useDisplay(x);
    startProgram(true);
    if (QTest::currentTestFailed())
        return;
    const QString mail = handOverMail();
    QVERIFY(!mail.isEmpty());

    const auto startAndFindItWaiting = [&] {
        startProgram(true);
        if (QTest::currentTestFailed())
            return;
        QString log;
        QTRY_VERIFY2_WITH_TIMEOUT((log += QString::fromUtf8(m_started->readAllStandardError()))
                                      .contains(QStringLiteral("Waiting again to be stored, as when the program last "
                                                               "ended: ")
                                                + mail),
                                  qPrintable(log), 30000);
    };

    endSession();
    QCOMPARE(contentsOf(mail), kMail);
    startAndFindItWaiting();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(contentsOf(mail), kMail);

    // Closed as a person closes it: the program asks about the mail.
    QTRY_COMPARE_WITH_TIMEOUT(x.shownWindows("Archivon elektronische dossiers voor").size(), 1, 30000);
    x.askToClose(x.shownWindows("Archivon elektronische dossiers voor").first());
    QTRY_COMPARE_WITH_TIMEOUT(x.shownWindows("Bevestigen documenten opslaan").size(), 1, 30000);

    // The session ends while the question is open.
    endSession();
    QCOMPARE(contentsOf(mail), kMail);
    startAndFindItWaiting();
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ArchivonCommRoundTrip)
#include "tst_ArchivonCommRoundTrip.moc"
