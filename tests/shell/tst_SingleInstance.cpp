#include "CommandIntake.h"
#include "CopyOnAThread.h"
#include "FileHandling.h"
#include "SingleInstance.h"
#include "TestFiles.h"

#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

// Carries out nothing; notes each command and what its file held then.
class RecordingHandler final : public CommandHandler {
public:
    QStringList commands;
    QStringList contents;

    qint32 fncHandleInputString(const QString &prmText) override
    {
        commands << prmText;
        QFile file(prmText.section(QLatin1Char('='), 1));
        contents << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
        return 0;
    }
};

} // namespace

class tst_SingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void oneCopyHoldsTheLock();
    void secondStartHandsItsCommandOver();
    void noAnswerIsNoSuccess();
    void aCopyThatHangsBlocksNoStart();
    void commandsOfTheStartUpWaitInOrder();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SingleInstance::init()
{
    // The program's runtime folder, private to this test.
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
}

void tst_SingleInstance::oneCopyHoldsTheLock()
{
    {
        SingleInstance first;
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        SingleInstance second;
        QCOMPARE(second.claim(), SingleInstance::Claim::Running);
        QVERIFY(first.socketPath().endsWith(QStringLiteral("/instance/ArchivonDesk-%1").arg(::geteuid())));
        QCOMPARE(QFile::permissions(first.folder()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFileDevice::Permissions());
    }
    // A copy that ended without cleaning up leaves its socket behind; the
    // next first copy serves in its place.
    QVERIFY(writeTestFile(SingleInstance().socketPath()));
    SingleInstance next;
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
    QStringList taken;
    next.setReceiver([&](const QString &command) {
        taken << command;
        return true;
    });
    QLocalSocket client;
    client.connectToServer(next.socketPath());
    QVERIFY(client.waitForConnected(2000));
    client.write("createdossier=Relatie\nopen=/tmp/x.edf\n");
    QTRY_COMPARE(taken, (QStringList{"createdossier=Relatie", "open=/tmp/x.edf"}));
    QTRY_VERIFY(client.bytesAvailable() >= 6);
    QCOMPARE(client.readAll(), QByteArray("OK\nOK\n"));
}

void tst_SingleInstance::secondStartHandsItsCommandOver()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QStringList taken;
    running.setReceiver([&](const QString &command) {
        taken << command;
        return true;
    });

    // The real program, started a second time with a command.
    QProcess second;
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(ARCHIVONDESK_PATH), {QStringLiteral("opendossier=Relatie;12")});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(taken, QStringList{"opendossier=Relatie;12"});
}

void tst_SingleInstance::noAnswerIsNoSuccess()
{
    SingleInstance nobody;
    QString why;
    QVERIFY(!nobody.forward(QStringLiteral("openpostboxes=x"), 300, &why));
    QVERIFY(!why.isEmpty());

    SingleInstance refusing;
    QCOMPARE(refusing.claim(), SingleInstance::Claim::First);
    refusing.setReceiver([](const QString &) { return false; });
    QLocalSocket client;
    client.connectToServer(refusing.socketPath());
    QVERIFY(client.waitForConnected(2000));
    client.write("open=/nowhere.edf\n");
    QTRY_VERIFY(client.canReadLine());
    QVERIFY(client.readLine() != QByteArray("OK\n"));
}

void tst_SingleInstance::aCopyThatHangsBlocksNoStart()
{
    const CopyOnAThread hanging(CopyOnAThread::Kind::Hangs);
    QCOMPARE(hanging.claim(), SingleInstance::Claim::First);
    // Its lock is taken and its socket there, but nothing answers.
    SingleInstance next;
    QCOMPARE(next.claim(), SingleInstance::Claim::Running);
    QVERIFY(!next.answers(300));

    // A copy that goes on in its place serves the later starts: the real
    // program, started with a command, hands it to this one.
    QVERIFY(next.takeOver());
    QStringList taken;
    next.setReceiver([&](const QString &command) {
        taken << command;
        return true;
    });
    QProcess later;
    QSignalSpy finished(&later, &QProcess::finished);
    later.start(QStringLiteral(ARCHIVONDESK_PATH), {QStringLiteral("opendossier=Relatie;12")});
    QVERIFY(later.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(later.exitCode(), 0);
    QCOMPARE(taken, QStringList{"opendossier=Relatie;12"});
    QVERIFY(hanging.taken().isEmpty());
}

void tst_SingleInstance::commandsOfTheStartUpWaitInOrder()
{
    RecordingHandler handler;
    CommandIntake intake(&handler);
    const QString commandFile = m_dir->filePath(QStringLiteral("request.edf"));
    QVERIFY(writeTestFile(commandFile, "Command=OpenPostboxes\n"));

    QVERIFY(intake.LinkExecute(QStringLiteral("opendossier=Relatie;12")));
    QVERIFY(intake.LinkExecute(QStringLiteral("open=") + commandFile));
    QVERIFY(intake.LinkExecute(QStringLiteral("createdossier=Project")));
    // The sender deletes its file as soon as the command was taken.
    QVERIFY(QFile::remove(commandFile));
    QVERIFY(handler.commands.isEmpty());
    QCOMPARE(intake.glbDdeQueue().size(), 3);
    const QString copy = intake.glbDdeQueue().at(1).tempCopy;
    QString temp;
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    QVERIFY(copy.startsWith(temp));

    intake.enableTimer();
    QVERIFY(!intake.startUpEnded());
    QCOMPARE(intake.tmrOpenViaDDE().interval(), 1000);
    QTRY_VERIFY(intake.startUpEnded());
    QCOMPARE(handler.commands, (QStringList{"opendossier=Relatie;12", "open=" + copy, "createdossier=Project"}));
    QCOMPARE(handler.contents.at(1), QStringLiteral("Command=OpenPostboxes\n"));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(intake.glbDdeQueue().isEmpty());

    // From now on a command runs at once, once its sender has the answer;
    // the file of an "open" is copied before that answer too.
    QVERIFY(writeTestFile(commandFile, "Command=SearchDossier\n"));
    QVERIFY(intake.LinkExecute(QStringLiteral("open=") + commandFile));
    QVERIFY(QFile::remove(commandFile));
    QCOMPARE(handler.commands.size(), 3);
    QTRY_COMPARE(handler.commands.size(), 4);
    QCOMPARE(handler.contents.last(), QStringLiteral("Command=SearchDossier\n"));
    QVERIFY(!intake.tmrOpenViaDDE().isActive());
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
