// The real program with documents handed over as the add-in hands them (a
// copy in the user's folder of waiting documents, and a file from
// elsewhere) and not yet stored: killed with SIGKILL, stopped by SIGTERM
// while it asks about them, and its runtime folder emptied as a log-out
// or a reboot empties it. Every start after offers both again.
//
// It runs on an X server of its own, as the end-to-end test does.

#include "CommandSender.h"
#include "FileHandling.h"
#include "PrivateXServer.h"
#include "SampleProgram.h"
#include "TestMain.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

namespace {

const char *const kWaitingMainTitle = "Archivon elektronische dossiers voor";
const char *const kWaitingOfferTitle = "Bevestigen opslaan documenten";
const QString kWaitingTakenAgain = QStringLiteral("Waiting again to be stored, as when the program last ended: ");

} // namespace

class tst_WaitingAcrossEnds : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aHandOverOutlivesEveryEnd();

private:
    QProcessEnvironment environment() const;
    // Starts the program and waits for its main window.
    bool start(QProcess &prmProgram);
    // A later start of the program with a command; its exit code.
    int secondStart(const QString &command);
    // Stops the program with SIGTERM: whether it ended within 15 seconds.
    static bool endsOnSigterm(QProcess &prmProgram);

    PrivateXServer m_x;
    QTemporaryDir m_dir;
    QString m_program;
};

void tst_WaitingAcrossEnds::initTestCase()
{
    const QString started = m_x.start(QSize(1280, 1024));
    QVERIFY2(started.isEmpty(), qPrintable(started));
    const QString placed = sampleprogram::place(m_dir, m_program);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("elsewhere"))));
    // The add-in's side of the hand-over runs in this process.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))));
    qputenv("HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
}

QProcessEnvironment tst_WaitingAcrossEnds::environment() const
{
    QProcessEnvironment env = sampleprogram::environment(m_dir, m_x.display());
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("archivon.*.info=true"));
    return env;
}

bool tst_WaitingAcrossEnds::start(QProcess &prmProgram)
{
    prmProgram.setProcessEnvironment(environment());
    prmProgram.setProcessChannelMode(QProcess::SeparateChannels);
    prmProgram.start(m_program, {});
    if (!prmProgram.waitForStarted())
        return false;
    QDeadlineTimer deadline(60000);
    while (!deadline.hasExpired() && m_x.shownWindows(kWaitingMainTitle).size() != 1)
        QTest::qWait(100);
    return m_x.shownWindows(kWaitingMainTitle).size() == 1;
}

int tst_WaitingAcrossEnds::secondStart(const QString &command)
{
    return sampleprogram::secondStart(m_program, environment(), command);
}

bool tst_WaitingAcrossEnds::endsOnSigterm(QProcess &prmProgram)
{
    prmProgram.terminate();
    return prmProgram.waitForFinished(15000);
}

void tst_WaitingAcrossEnds::aHandOverOutlivesEveryEnd()
{
    // Handed over as the add-in hands a document over: saved into the
    // folder of waiting documents, named in a command file, and let go of
    // once the program has answered.
    QProcess first;
    QVERIFY(start(first));
    QString folder;
    QCOMPARE(FileHandling::fncGetWaitingPath(folder), 0);
    const QString copy = folder + QStringLiteral("Brief.odt");
    const QString theirs = m_dir.filePath(QStringLiteral("elsewhere/scan.pdf"));
    for (const QString &file : {copy, theirs}) {
        QFile document(file);
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.write("the only copy of its text\n");
    }
    QString why;
    QCOMPARE(CommandSender().send({QStringLiteral("Command=StoreDocument"), QStringLiteral("Document1=") + copy,
                                   QStringLiteral("Document2=") + theirs},
                                  &why),
             CommandSender::Sent);

    // Killed: nothing of its ending runs.
    first.kill();
    QVERIFY(first.waitForFinished(15000));
    QProcess second;
    QVERIFY(start(second));
    QString log;
    QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromLocal8Bit(second.readAllStandardError())).contains(theirs), 30000);
    QVERIFY2(log.contains(kWaitingTakenAgain + copy) && log.contains(kWaitingTakenAgain + theirs), qPrintable(log));

    // Offered to a dossier that opens; SIGTERM with the question open ends
    // the program, and both still wait.
    QCOMPARE(secondStart(QStringLiteral("opendossier=Relatie;3")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.shownWindows(kWaitingOfferTitle).size(), 1, 30000);
    QVERIFY(endsOnSigterm(second));
    QVERIFY(QFile::exists(copy) && QFile::exists(theirs));

    // A log-out or a reboot takes the runtime folder with it.
    QVERIFY(QDir(m_dir.filePath(QStringLiteral("runtime/Archivon"))).removeRecursively());
    QProcess third;
    QVERIFY(start(third));
    log.clear();
    QTRY_VERIFY_WITH_TIMEOUT((log += QString::fromLocal8Bit(third.readAllStandardError())).contains(theirs), 30000);
    QVERIFY2(log.contains(kWaitingTakenAgain + copy) && log.contains(kWaitingTakenAgain + theirs), qPrintable(log));
    QVERIFY(endsOnSigterm(third));
    QCOMPARE(third.exitStatus(), QProcess::NormalExit);
    QVERIFY(QFile::exists(copy) && QFile::exists(theirs));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_WaitingAcrossEnds)
#include "tst_WaitingAcrossEnds.moc"
