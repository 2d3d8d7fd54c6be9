#include "FileHandling.h"
#include "RunningProgram.h"
#include "TestMain.h"
#include "UserSettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

// The add-in in the real office suite: the extension is installed into a
// place of the test's own, a suite with a private profile loads it, a Writer
// document with unsaved text is stored through the "Archivon" button
// (pressed through the suite's dispatch), and the running main program, on
// a sample office offscreen, holds the saved copy as waiting to be stored.
// The suite runs headless with its answers scripted, or with windows that
// nobody sees (its own offscreen window system) while the test answers its
// message boxes as a person would.
class tst_OfficeHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void storesTheWriterDocument_data();
    void storesTheWriterDocument();

private:
    // Runs the UNO client; its output, or a failure.
    QString drive(const QStringList &arguments);
    // Starts the suite (a second start hands its arguments to the running
    // one and ends); the process.
    std::unique_ptr<QProcess> startOffice(const QStringList &arguments, const QProcessEnvironment &environment);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_pipe;
    std::unique_ptr<RunningProgram> m_program;
    std::unique_ptr<QProcess> m_office;
};

void tst_OfficeHost::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The suite's profile lives in the home the program's folder gives.
    const QString why = RunningProgram::prepare(m_dir->path(), QStringLiteral(ARCHIVONDESK_PATH));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    m_pipe = QStringLiteral("archivon-test-%1").arg(::getpid());
}

void tst_OfficeHost::cleanup()
{
    if (m_office && m_office->state() != QProcess::NotRunning) {
        drive({QStringLiteral("terminate")});
        if (!m_office->waitForFinished(30000))
            m_office->kill();
        m_office->waitForFinished(5000);
    }
    m_office.reset();
    m_program.reset();
}

QString tst_OfficeHost::drive(const QStringList &arguments)
{
    QProcess driver;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("URE_BOOTSTRAP"),
                       QStringLiteral("vnd.sun.star.pathname:" LIBREOFFICE_PROGRAM_PATH "/fundamentalrc"));
    driver.setProcessEnvironment(environment);
    driver.setProcessChannelMode(QProcess::SeparateChannels);
    driver.start(QStringLiteral(OFFICE_DRIVER_PATH), QStringList{m_pipe} + arguments);
    if (!driver.waitForFinished(120000)) {
        driver.kill();
        driver.waitForFinished();
        return QStringLiteral("<the driver did not finish>");
    }
    const QString err = QString::fromUtf8(driver.readAllStandardError());
    if (driver.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("<the driver crashed: %1>").arg(err);
    if (driver.exitCode() != 0)
        return QStringLiteral("<failed with %1: %2>").arg(driver.exitCode()).arg(err);
    return QString::fromUtf8(driver.readAllStandardOutput());
}

std::unique_ptr<QProcess> tst_OfficeHost::startOffice(const QStringList &arguments,
                                                     const QProcessEnvironment &environment)
{
    QString program = QStringLiteral(LIBREOFFICE_PROGRAM_PATH "/soffice.bin");
    QStringList start;
    QProcessEnvironment office = environment;
#ifdef ARCHIVON_ASAN_RUNTIME
    // Under the sanitizers the add-in is instrumented and the suite is not:
    // the runtime must come first in the suite's process. The loader
    // preloads it into that process alone (LD_PRELOAD would reach the
    // programs the suite starts, and GnuPG's hang under it), and what the
    // suite itself leaves allocated at its end is none of the test's business.
    start = QStringList{QStringLiteral("--preload"), QStringLiteral(ARCHIVON_ASAN_RUNTIME), program};
    program = QStringLiteral(ARCHIVON_DYNAMIC_LOADER);
    office.insert(QStringLiteral("ASAN_OPTIONS"),
                  office.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":detect_leaks=0"));
#endif
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(office);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->setStandardOutputFile(QProcess::nullDevice());
    process->start(program, start + arguments);
    return process;
}

void tst_OfficeHost::storesTheWriterDocument_data()
{
    QTest::addColumn<bool>("person");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("refused");
    QTest::newRow("a script answers, headless") << false << QString() << false;
    QTest::newRow("a person answers, in German") << true << QStringLiteral("GE") << false;
    QTest::newRow("the program refuses the copy: the document stays open") << false << QString() << true;
}

void tst_OfficeHost::storesTheWriterDocument()
{
    QFETCH(bool, person);
    QFETCH(QString, country);
    QFETCH(bool, refused);
    // The suite's packages without windows (its "nogui" ones) show no box
    // a person could answer; there the script's run alone is tried.
    if (person && QDir(QStringLiteral(LIBREOFFICE_PROGRAM_PATH)).entryList({QStringLiteral("libvclplug_*")}).isEmpty())
        QSKIP("This office suite has no windows to show its boxes in.");
    // The language the user chose in the main program.
    if (!country.isEmpty())
        QVERIFY(IniUserSettingsStore().setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                                QStringLiteral("Country"), country));

    // The main program, running.
    m_program = std::make_unique<RunningProgram>();
    QProcessEnvironment own;
    // A program told of another state folder than the suite's: the suite's
    // copy then lies hidden in the home for it, and is refused once the
    // program has taken the command file.
    if (refused)
        own.insert(QStringLiteral("XDG_STATE_HOME"), m_dir->filePath(QStringLiteral("elsewhere")));
    QVERIFY(m_program->start(own));

    // The extension in a private place: unopkg installs nothing for root
    // alone, so it is installed shared, into a cache of the test's own that
    // the suite is told of; the profile is the test's too.
    const QString shared = QStringLiteral("-env:UNO_SHARED_PACKAGES_CACHE=file://") + m_dir->filePath(QStringLiteral("shared"));
    QProcess unopkg;
    unopkg.setProcessChannelMode(QProcess::ForwardedChannels);
    unopkg.start(QStringLiteral(LIBREOFFICE_PROGRAM_PATH "/unopkg"),
                 {QStringLiteral("add"), QStringLiteral("--shared"), QStringLiteral("--suppress-license"), shared,
                  QStringLiteral(ARCHIVON_ADDIN_OXT_PATH)});
    QVERIFY(unopkg.waitForFinished(120000));
    QCOMPARE(unopkg.exitCode(), 0);

    QStringList officeArguments{QStringLiteral("--norestore"), QStringLiteral("--nologo"),
                                QStringLiteral("--nolockcheck"), shared};
    QProcessEnvironment office = QProcessEnvironment::systemEnvironment();
    if (person) {
        // Windows and modal boxes as on a desktop, on a window system of
        // the suite's own that shows nothing.
        office.insert(QStringLiteral("SAL_USE_VCLPLUGIN"), QStringLiteral("svp"));
    } else {
        officeArguments << QStringLiteral("--headless") << QStringLiteral("--invisible") << QStringLiteral("--nodefault");
        office.insert(QStringLiteral("ARCHIVON_ADDIN_ANSWERS"), QStringLiteral("Yes,Ok"));
    }
    // On a new profile the suite asks to be started again once it made it
    // (exit code 81), as its own launcher would.
    const QString pipeFile = QStringLiteral("/tmp/OSL_PIPE_%1_%2").arg(::getuid()).arg(m_pipe);
    for (int start = 0; start < 3; ++start) {
        m_office = startOffice(officeArguments + QStringList{QStringLiteral("--accept=pipe,name=%1;urp;").arg(m_pipe)},
                               office);
        QVERIFY(m_office->waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_office->state() == QProcess::NotRunning || QFileInfo::exists(pipeFile), 120000);
        if (m_office->state() != QProcess::NotRunning)
            break;
        QCOMPARE(m_office->exitCode(), 81);
    }
    QVERIFY(m_office->state() == QProcess::Running);

    QStringList store{QStringLiteral("store"), QStringLiteral("Brief aan de klant")};
    if (person)
        store << QStringLiteral("yes,ok");
    const QString stored = drive(store);
    // The button was put on Writer's standard toolbar at start-up, and the
    // document is closed once the main program has it.
    const QStringList lines = stored.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("button=1")), qPrintable(stored));
    QString waitingFolder;
    QCOMPARE(FileHandling::fncGetWaitingPath(waitingFolder), 0);
    waitingFolder = QDir(waitingFolder).canonicalPath();
    if (refused) {
        // The refusal came after the program's "OK" to the command file:
        // the document is still open, with its text, and its copy went.
        QVERIFY2(lines.contains(QStringLiteral("open=1")), qPrintable(stored));
        QTRY_VERIFY_WITH_TIMEOUT(m_program->log().contains(QStringLiteral("wordt niet aangenomen")), 30000);
        QVERIFY2(!m_program->log().contains(QStringLiteral("Waiting to be stored:")), qPrintable(m_program->log()));
        QCOMPARE(QDir(waitingFolder).entryList(QDir::Files), QStringList());
        return;
    }
    QVERIFY2(lines.contains(QStringLiteral("open=0")), qPrintable(stored));
    // With its last document the suite's last window went: it is hidden,
    // and runs on.
    QVERIFY2(lines.contains(QStringLiteral("windows=0")), qPrintable(stored));
    QVERIFY(m_office->state() == QProcess::Running);
    if (person) {
        // The question over the open document, then the reminder, still
        // over it: closing the document would hand the keyboard to another
        // window (a dossier window of the main program, which asks at once
        // about the waiting document) and leave the reminder under it. Both
        // in the user's language.
        const QStringList boxes = lines.filter(QRegularExpression(QStringLiteral("^box=")));
        QCOMPARE(boxes,
                 (QStringList{QStringLiteral("box=Dokument in einer Akte ablegen?\tDieses Dokument wird in einer Akte "
                                             "abgelegt und geschlossen. Möchten Sie das?\topen=1"),
                              QStringLiteral("box=Archivon\tVergessen Sie nicht, die richtige Akte auszuwählen, um das "
                                             "Dokument abzulegen!\topen=1")}));
    }

    const QRegularExpression waiting(QStringLiteral("Waiting to be stored: (\\S.*\\.odt)"));
    QRegularExpressionMatch match;
    QTRY_VERIFY_WITH_TIMEOUT((match = waiting.match(m_program->log())).hasMatch(), 30000);
    const QString saved = match.captured(1).trimmed();
    // Saved where a log-out leaves it; the command file in the runtime
    // folder.
    const QString folder = QDir(m_dir->filePath(QStringLiteral("runtime/Archivon"))).canonicalPath();
    QCOMPARE(QFileInfo(saved).canonicalPath(), waitingFolder);
    QVERIFY(QFileInfo(saved).fileName().startsWith(QStringLiteral("Untitled")));
    // Saved as it was on screen, unsaved text included.
    QCOMPARE(drive({QStringLiteral("text"), saved}).trimmed(), QStringLiteral("Brief aan de klant"));
    // The command file went once the main program had it.
    QCOMPARE(QDir(folder).entryList({QStringLiteral("*.edf")}), QStringList());

    if (person) {
        // A new start of the hidden suite, as from the desktop's menu, shows
        // it again: its Start Center.
        const std::unique_ptr<QProcess> again = startOffice({}, office);
        QVERIFY(again->waitForFinished(60000));
        QCOMPARE(again->exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(drive({QStringLiteral("windows")}) == QStringLiteral("windows=1\nstartcenter=1\n"),
                                 30000);
    }

    QVERIFY(drive({QStringLiteral("terminate")}).isEmpty());
    QVERIFY(m_office->waitForFinished(60000));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_OfficeHost)
#include "tst_OfficeHost.moc"
