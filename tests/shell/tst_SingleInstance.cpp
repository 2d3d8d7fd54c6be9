/*
 * Checks how one copy of the desktop program takes commands from later starts over a local socket,
 * where a command line is answered with "OK", "REFUSED" or a closed connection. The usual path is:
 * claim the lock, set a receiver, then send through a raw socket, a CommandSender or the real
 * program run as a process; the receiver's return value decides the answer. An instance made in a
 * test is served by that test's own event loop, so waiting has to keep that loop turning. The
 * intake tests look behind the receiver, at the start-up queue, the copies of command files and
 * the list of waiting documents.
 */
#include "CommandFile.h"
#include "CommandIntake.h"
#include "CommandSender.h"
#include "CopyOnAThread.h"
#include "FileHandling.h"
#include "RecordingHost.h"
#include "ScriptedPrompts.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "WaitingDocuments.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Carries out nothing; notes each command and what its file held then.
class RecordingHandler final : public CommandHandler {
public:
    // Entry n here and entry n of contents belong to the same command, because both lists grow
    // once per call.
    QStringList commands;
    QStringList contents;

    qint32 fncHandleInputString(const QString &prmText) override
    {
        commands << prmText;
        // Takes all that follows the first '=', so "open=/tmp/a=b.edf" gives "/tmp/a=b.edf". For
        // "opendossier=Relatie;12" it gives "Relatie;12", which normally names no file.
        QFile file(prmText.section(QLatin1Char('='), 1));
        // The file is read during the call, so a filled entry proves it still existed when the
        // command ran. A file that does not open adds an empty string, which keeps the two lists
        // equally long.
        contents << (file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
        return 0;
    }
};

// Takes every command, noting it.
SingleInstance::Receiver takeInto(QStringList &taken)
{
    // The lambda keeps a reference, so the list has to live as long as commands can still arrive.
    return [&taken](const QString &command) {
        taken << command;
        return true;
    };
}

} // namespace

// Qt Test runs the private slots in the order declared here, with init and cleanup around each
// test and each data row. A slot ending in _data fills the rows for the test of the same name.
class tst_SingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void oneCopyHoldsTheLock();
    void secondStartHandsItsCommandOver();
    void noAnswerIsNoSuccess();
    void aCopyThatHangsBlocksNoStart();
    void theSenderHearsHowItEnded_data();
    void theSenderHearsHowItEnded();
    void aRefusedSenderHearsWhy_data();
    void aRefusedSenderHearsWhy();
    void commandsOfTheStartUpWaitInOrder();
    void storedDocumentsAreListedBeforeTheAnswer();
    void intakeTakesOnlyCommandFiles_data();
    void intakeTakesOnlyCommandFiles();
    void secondStartNamesItsFileByFullPath();
    void secondStartSaysWhenItsFileIsMissing();
    void connectionsAreBounded();
    void longLinesDropTheirSender();
    void listensAgainAfterRunningOutOfDescriptors();
    void worksInAFolderOfItsOwnWhenTheNameIsTaken();

private:
    // Saved by init and restored by cleanup, because some tests change the current folder of the
    // whole process.
    QString m_startFolder;
    // The answer to one line sent over a new connection.
    QByteArray answerTo(const SingleInstance &instance, const QByteArray &line) const;
    // Replaced by each init, which deletes the former folder with all it holds, so no lock, socket
    // or list passes from one test to the next.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SingleInstance::init()
{
    // The program's runtime folder, private to this test.
    m_startFolder = QDir::currentPath();
    m_dir = std::make_unique<QTemporaryDir>();
    // Set before a test makes its first SingleInstance. Processes started with QProcess inherit
    // the environment, so the real program looks for the running copy in this same folder.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    // And a home of its own, with the user folders in their default places.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("home"))));
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
}

void tst_SingleInstance::cleanup()
{
    // Leaves the temporary folder before the next init deletes it; otherwise the process would
    // stand in a folder that is gone.
    QDir::setCurrent(m_startFolder);
}

void tst_SingleInstance::oneCopyHoldsTheLock()
{
    {
        // The inner block ends both objects, and with them the lock, before the leftover socket is
        // imitated below.
        SingleInstance first;
        QCOMPARE(first.claim(), SingleInstance::Claim::First);
        SingleInstance second;
        // Both objects live in this one process, so the lock has to hold between objects and not
        // just between processes.
        QCOMPARE(second.claim(), SingleInstance::Claim::Running);
        // The path ends in the effective user id: for user 1000 it is
        // "/instance/ArchivonDesk-1000".
        QVERIFY(first.socketPath().endsWith(QStringLiteral("/instance/ArchivonDesk-%1").arg(::geteuid())));
        // The mask keeps three permission bits, and none may be set. A folder with mode 0700
        // leaves nothing, while 0755 would leave all three and fail.
        QCOMPARE(QFile::permissions(first.folder()) & (QFile::ReadGroup | QFile::ReadOther | QFile::ExeOther),
                 QFileDevice::Permissions());
    }
    // A copy that ended without cleaning up leaves its socket behind; the
    // next first copy serves in its place.
    QVERIFY(writeTestFile(SingleInstance().socketPath()));
    // A plain file now occupies the socket's path. It belongs to no live copy, so the claim must
    // still succeed and the path must become a working socket.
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
    // Two commands in one write: the receiver must get them split at the line ends and in order.
    client.write("createdossier=Relatie\nopen=/tmp/x.edf\n");
    QTRY_COMPARE(taken, (QStringList{"createdossier=Relatie", "open=/tmp/x.edf"}));
    // An answer "OK\n" has three bytes, so two answers make six. Waiting for six keeps readAll
    // from catching the first answer alone.
    QTRY_VERIFY(client.bytesAvailable() >= 6);
    QCOMPARE(client.readAll(), QByteArray("OK\nOK\n"));
}

void tst_SingleInstance::secondStartHandsItsCommandOver()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QStringList taken;
    running.setReceiver(takeInto(taken));

    // The real program, started a second time with a command.
    QProcess second;
    // The end is awaited through a spy and QTRY, which turn the event loop. A blocking
    // waitForFinished would keep this thread from answering the very process it waits for.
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
    // This instance claims nothing and no other copy runs, so forward has nobody to reach. It must
    // give up and fill in a reason, not report success.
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
    // Only the exact line "OK\n" counts as success, so a refusal must be a line of its own that
    // differs from it.
    QVERIFY(client.readLine() != QByteArray("OK\n"));
}

void tst_SingleInstance::theSenderHearsHowItEnded_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QString>("why");

    const QStringList made{"Command=CreateDossier", "Type=Relatie", "Key=990003"};
    // The same command as above but for a type that does not exist, so the command is taken and
    // then fails while being carried out.
    const QStringList refused{"Command=CreateDossier", "Type=Geentype", "Key=990003"};
    const QStringList asking{"Command=SearchDossier", "Type=Relatie"};
    QTest::newRow("made") << made << true << qint32(CommandSender::Sent) << QString();
    QTest::newRow("refused, with the program's reason")
        << refused << true << qint32(CommandSender::Refused)
        << QStringLiteral("The dossier type \"Geentype\" does not exist. (3021)");
    // The command was taken but its ending is still open when send returns, so the result is
    // neither Sent nor Refused.
    QTest::newRow("a question keeps it waiting")
        << asking << true << qint32(CommandSender::Waiting)
        << QStringLiteral("The main program took the command and carries it out as soon as it is free; "
                          "it tells its user how it ended.");
    // The add-in and the dossier shortcuts hand over as they always did.
    QTest::newRow("a sender that does not wait hears it was taken") << refused << false << qint32(CommandSender::Sent)
                                                                     << QString();
}

void tst_SingleInstance::theSenderHearsHowItEnded()
{
    QFETCH(QStringList, lines);
    QFETCH(bool, waits);
    QFETCH(qint32, result);
    QFETCH(QString, why);

    // The running copy has its own thread, so it can answer while send occupies this one.
    const CopyOnAThread running(CopyOnAThread::Kind::TellsEndings);
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    CommandSender::Options options;
    // With this off, the lines that fail above give Sent and an empty text: the sender learns that
    // the command was taken, not how it ended.
    options.waitForEnding = waits;
    options.endingTimeoutMs = 1000;
    QString error;
    QCOMPARE(CommandSender(options).send(lines, &error), result);
    QCOMPARE(error, why);
    // Waiting for the ending must not hand the command over a second time.
    QCOMPARE(running.taken().size(), 1);
    // The command file is gone once the program had it.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("Archivon"))).entryList({QStringLiteral("*.edf")}), QStringList());
}

void tst_SingleInstance::aRefusedSenderHearsWhy_data()
{
    // The kind of copy travels as an int and is cast back in the test, so the enum needs no
    // registration as a meta type.
    QTest::addColumn<int>("copy");
    QTest::addColumn<bool>("waits");
    QTest::addColumn<QString>("reason"); // empty: the program gave none

    // %L stands for the path of the list. Qt Test calls this function before init makes the folder
    // for a row, so the test itself puts the path in.
    const QString unreadable = QStringLiteral("De lijst met documenten die wachten om te worden opgeslagen kan niet "
                                              "worden gelezen. Zolang dat zo is, neemt Archivon geen documenten aan "
                                              "om op te slaan. De lijst staat hier: %L");
    QTest::newRow("a store command while the waiting list is a folder: its sender hears why")
        << int(CopyOnAThread::Kind::Intake) << true << unreadable;
    QTest::newRow("a sender that does not wait hears the refusal alone")
        << int(CopyOnAThread::Kind::Intake) << false << QString();
    QTest::newRow("a refusal without a reason: the sender does not wait for one")
        << int(CopyOnAThread::Kind::Refuses) << true << QString();
}

// A command the running copy will not take is refused at once; a sender
// that waits for the ending hears the reason in the user's words, as it
// hears why a command it took failed, and keeps what it handed over.
void tst_SingleInstance::aRefusedSenderHearsWhy()
{
    QFETCH(int, copy);
    QFETCH(bool, waits);
    QFETCH(QString, reason);

    QString waiting;
    QCOMPARE(FileHandling::fncGetWaitingPath(waiting), 0);
    // The list lies beside the folder named by waiting. The canonical form has no trailing slash,
    // so path() yields the parent: "/h/w/" becomes "/h/w", then "/h". It is empty for a path that
    // does not exist, so that folder must be there by now.
    const QString list = QFileInfo(QFileInfo(waiting).canonicalFilePath()).path() + QStringLiteral("/waiting-documents");
    // A folder in the list's place cannot be read as a file, not even by root, whereas taking away
    // permissions would not stop root.
    QVERIFY(QDir().mkpath(list));
    reason.replace(QLatin1String("%L"), list);
    const QString brief = m_dir->filePath(QStringLiteral("brief.odt"));
    QVERIFY(writeTestFile(brief));

    const CopyOnAThread running{CopyOnAThread::Kind(copy)};
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    CommandSender::Options options;
    options.waitForEnding = waits;
    options.endingTimeoutMs = 1000;
    QString error;
    QString told;
    QCOMPARE(CommandSender(options).send({QStringLiteral("Command=StoreDocument"), QStringLiteral("Document1=") + brief},
                                         &error, &told),
             qint32(CommandSender::Refused));
    // told carries the bare reason for the user; error carries the same text with the code in
    // brackets, or a fixed sentence when there is no reason.
    QCOMPARE(told, reason);
    QCOMPARE(error, reason.isEmpty() ? QStringLiteral("The main program refused the command: it could not take the "
                                                      "command file it was handed (its log says why).")
                                     : reason + QStringLiteral(" (%1)").arg(CommandIntake::kErrNotListed));
    QVERIFY(QFile::exists(brief));
    // The unreadable list stays as it was and is not replaced by a fresh one.
    QVERIFY(QFileInfo(list).isDir());
    // The command file is gone: the program will never read it.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("Archivon"))).entryList({QStringLiteral("*.edf")}), QStringList());
}

void tst_SingleInstance::aCopyThatHangsBlocksNoStart()
{
    const CopyOnAThread hanging(CopyOnAThread::Kind::Hangs);
    QCOMPARE(hanging.claim(), SingleInstance::Claim::First);
    // Its lock is taken and its socket there, but nothing answers.
    SingleInstance next;
    // A copy that hangs still holds its lock, so claim alone cannot tell it from a healthy one.
    // Only answers, with its limit of 300 ms, shows the difference.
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
    // The command must reach one copy only; the hanging one gets nothing although it still exists.
    QVERIFY(hanging.taken().isEmpty());
}

void tst_SingleInstance::commandsOfTheStartUpWaitInOrder()
{
    RecordingHandler handler;
    CommandIntake intake(&handler);
    const QString commandFile = m_dir->filePath(QStringLiteral("request.edf"));
    QVERIFY(writeTestFile(commandFile, "Command=OpenPostboxes\n"));

    // LinkExecute returning true means "taken", not "done": the command goes into the queue, and
    // the handler is not called until the start-up lets the queue run.
    QVERIFY(intake.LinkExecute(QStringLiteral("opendossier=Relatie;12")));
    QVERIFY(intake.LinkExecute(QStringLiteral("open=") + commandFile));
    QVERIFY(intake.LinkExecute(QStringLiteral("createdossier=Project")));
    // The sender deletes its file as soon as the command was taken.
    QVERIFY(QFile::remove(commandFile));
    QVERIFY(handler.commands.isEmpty());
    QCOMPARE(intake.glbDdeQueue().size(), 3);
    // Entry 1 is the "open" command. Its tempCopy is the intake's own copy of the file, and that
    // path replaces the sender's when the command runs.
    const QString copy = intake.glbDdeQueue().at(1).tempCopy;
    QString temp;
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    QVERIFY(copy.startsWith(temp));

    // Lets the queue start, but on a timer: the start-up does not count as ended when this call
    // returns, only after the queue has had its turn.
    intake.enableTimer();
    QVERIFY(!intake.startUpEnded());
    QCOMPARE(intake.tmrOpenViaDDE().interval(), 1000);
    QTRY_VERIFY(intake.startUpEnded());
    QCOMPARE(handler.commands, (QStringList{"opendossier=Relatie;12", "open=" + copy, "createdossier=Project"}));
    // The sender's file was removed long before this command ran, so its text can only have come
    // from the copy.
    QCOMPARE(handler.contents.at(1), QStringLiteral("Command=OpenPostboxes\n"));
    QVERIFY(!QFile::exists(copy));
    QVERIFY(intake.glbDdeQueue().isEmpty());

    // From now on a command runs at once, once its sender has the answer;
    // the file of an "open" is copied before that answer too.
    QVERIFY(writeTestFile(commandFile, "Command=SearchDossier\n"));
    QVERIFY(intake.LinkExecute(QStringLiteral("open=") + commandFile));
    QVERIFY(QFile::remove(commandFile));
    // The handler is still at three calls when LinkExecute returns, which leaves time to answer
    // the sender first. The fourth call comes once the event loop turns.
    QCOMPARE(handler.commands.size(), 3);
    QTRY_COMPARE(handler.commands.size(), 4);
    QCOMPARE(handler.contents.last(), QStringLiteral("Command=SearchDossier\n"));
    // The timer served the queue of the start-up; the command above ran without it.
    QVERIFY(!intake.tmrOpenViaDDE().isActive());
}

// The documents of a store command are listed on the disk before its
// sender hears "OK": a program that ends before the command's turn (the
// queue of the start-up never ran) leaves them listed for the next start.
// A command file that names no documents lists nothing.
void tst_SingleInstance::storedDocumentsAreListedBeforeTheAnswer()
{
    const QString brief = m_dir->filePath(QStringLiteral("brief.odt"));
    const QString mail = m_dir->filePath(QStringLiteral("mail.eml"));
    const QString commandFile = m_dir->filePath(QStringLiteral("store.edf"));
    QVERIFY(writeTestFile(brief) && writeTestFile(mail));
    QVERIFY(writeTestFile(commandFile, ("Command=StoreDocument\r\nDocument1=" + brief + "\r\nDocument2=" + mail
                                        + "\r\n").toUtf8()));
    {
        RecordingHandler handler;
        CommandIntake intake(&handler);
        // init gave this test a new home and runtime folder, so the list must start empty.
        QVERIFY(WaitingDocuments::fncRecorded().isEmpty());
        QVERIFY(intake.LinkExecute(QStringLiteral("open=") + commandFile));
        QCOMPARE(WaitingDocuments::fncRecorded(), (QStringList{brief, mail}));
        // The same path now holds a command without documents. Taking it must neither add to the
        // list nor clear the two entries already there.
        QVERIFY(writeTestFile(commandFile, "Command=OpenPostboxes\n"));
        QVERIFY(intake.LinkExecute(QStringLiteral("open=") + commandFile));
        QVERIFY(handler.commands.isEmpty());
        // Drops the queued commands without running them. The list must outlast both this call and
        // the intake itself.
        intake.discardQueue(); // the program ends during its start-up
    }
    QCOMPARE(WaitingDocuments::fncRecorded(), (QStringList{brief, mail}));
}

// Returns the answer with its line end, or a word in angle brackets when none came. Those words
// have no line end, so they cannot be mistaken for an answer.
QByteArray tst_SingleInstance::answerTo(const SingleInstance &instance, const QByteArray &line) const
{
    QLocalSocket client;
    client.connectToServer(instance.socketPath());
    // Works although the instance shares this thread: the system completes the connection before
    // the server accepts it.
    if (!client.waitForConnected(2000))
        return "<no connection>";
    client.write(line);
    QDeadlineTimer deadline(10000);
    // Ends on a whole line, a closed connection or ten seconds. qWait turns the event loop,
    // without which the instance could not read the line or answer it.
    while (!client.canReadLine() && client.state() == QLocalSocket::ConnectedState && !deadline.hasExpired())
        QTest::qWait(10);
    // Looked at before the connection's state, so an answer sent just before the server closed
    // still counts as an answer.
    if (client.canReadLine())
        return client.readLine();
    return client.state() == QLocalSocket::ConnectedState ? QByteArray("<no answer>") : QByteArray("<dropped>");
}

void tst_SingleInstance::intakeTakesOnlyCommandFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("taken");
    QTest::newRow("a command file by its full path") << "file" << true;
    QTest::newRow("a pipe, which would hold the window until written") << "fifo" << false;
    QTest::newRow("a device") << "device" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("a sparse file of 3 GB") << "huge" << false;
    QTest::newRow("one byte more than a command file may have") << "large" << false;
    QTest::newRow("a relative name") << "relative" << false;
    QTest::newRow("a relative name that starts with a colon") << "colon" << false;
    QTest::newRow("a name that is not there") << "missing" << false;
    QTest::newRow("a NUL in the name") << "nul" << false;
}

void tst_SingleInstance::intakeTakesOnlyCommandFiles()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    RecordingHandler handler;
    CommandIntake intake(&handler);
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    // LinkExecute's own return value becomes the answer, so the rows test the intake's judgement
    // as a sender would hear it.
    running.setReceiver([&intake](const QString &command) { return intake.LinkExecute(command); });

    QString path = m_dir->filePath(QStringLiteral("request.edf"));
    QByteArray name;
    if (kind == QLatin1String("file")) {
        QVERIFY(writeTestFile(path, "Command=OpenPostboxes\n"));
    } else if (kind == QLatin1String("fifo")) {
        // Nobody opens this pipe for writing, so an intake that simply opened it for reading would
        // block here and hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("huge") || kind == QLatin1String("large")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Resizing writes no data, so the 3 GB (3 << 30, or 3221225472 bytes) take hardly any disk
        // space. The cast to qint64 comes first because that number does not fit an int. The other
        // case is a single byte over the limit.
        QVERIFY(file.resize(kind == QLatin1String("huge") ? qint64(3) << 30 : CommandFile::kMostFileBytes + 1));
    } else if (kind == QLatin1String("relative")) {
        // The file does exist from this process's current folder, so a refusal can only be due to
        // the relative name.
        QVERIFY(writeTestFile(path, "Command=OpenPostboxes\n"));
        QVERIFY(QDir::setCurrent(m_dir->path()));
        path = QStringLiteral("request.edf");
    } else if (kind == QLatin1String("colon")) {
        // Qt treats a path with a leading colon as a resource path and calls it absolute, so a
        // test for absolute paths alone would let this name through.
        QVERIFY(writeTestFile(m_dir->path() + QStringLiteral("/:request.edf"), "Command=OpenPostboxes\n"));
        QVERIFY(QDir::setCurrent(m_dir->path()));
        path = QStringLiteral(":request.edf");
    } else if (kind == QLatin1String("nul")) {
        QVERIFY(writeTestFile(path, "Command=OpenPostboxes\n"));
        // The length 5 counts the NUL and ".pdf"; without it the array would end at the NUL and
        // add nothing. The part before the NUL names a real command file, so a name cut short
        // there would wrongly be taken.
        name = QFile::encodeName(path) + QByteArray("\0.pdf", 5);
    }
    if (name.isEmpty())
        name = QFile::encodeName(path);

    QCOMPARE(answerTo(running, "open=" + name + "\n"), taken ? QByteArray("OK\n") : QByteArray("REFUSED\n"));
    // Nothing waits for a file that was not taken, and nothing was copied.
    QCOMPARE(intake.glbDdeQueue().size(), taken ? 1 : 0);
    // enableTimer is not called in this test, so a taken command stays in the queue and its copy
    // stays in the temporary folder: one of each for "file", none for the other kinds.
    QString temp;
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    QCOMPARE(QDir(temp).entryList(QDir::Files).size(), taken ? 1 : 0);
    // The intake goes on taking commands.
    QCOMPARE(answerTo(running, "openpostboxes=\n"), QByteArray("OK\n"));
}

void tst_SingleInstance::secondStartNamesItsFileByFullPath()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QStringList taken;
    running.setReceiver(takeInto(taken));
    const QString folder = m_dir->filePath(QStringLiteral("senders folder"));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(writeTestFile(folder + QStringLiteral("/request.edf"), "Command=OpenPostboxes\n"));

    // The real program, started a second time in another folder with a
    // file named from there.
    QProcess second;
    // The running copy works in another folder, where "request.edf" would mean something else. The
    // second start therefore has to complete the name before sending it.
    second.setWorkingDirectory(folder);
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(ARCHIVONDESK_PATH), {QStringLiteral("open=request.edf")});
    QVERIFY(second.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(taken, QStringList{QStringLiteral("open=") + folder + QStringLiteral("/request.edf")});
}

void tst_SingleInstance::secondStartSaysWhenItsFileIsMissing()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QStringList taken;
    running.setReceiver(takeInto(taken));
    // Makes "gone.edf" resolve inside the test's folder, which is the full path the message is
    // searched for below.
    QVERIFY(QDir::setCurrent(m_dir->path()));

    ScriptedPrompts prompts;
    SingleInstance second;
    MainState state;
    RecordingHost host;
    MainStartUp::Services services;
    services.instance = &second;
    services.commandLine = QStringLiteral("open=gone.edf");
    MainStartUp startUp(state, host, prompts, services);
    // Runs just this one step of the start-up inside the test process, with scripted prompts in
    // place of windows, so the message can be read back.
    const StepResult result = startUp.run(StartStep::SingleInstance);
    QCOMPARE(int(result.kind), int(StepResult::End));
    QVERIFY(result.exitCode != 0);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY2(prompts.shown().first().text.contains(m_dir->filePath(QStringLiteral("gone.edf"))),
             qPrintable(prompts.shown().first().text));
    // Gives a command that was sent after all the chance to arrive; without it the empty list
    // would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(taken.isEmpty());
}

void tst_SingleInstance::connectionsAreBounded()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    // Short, so the silent connections below run out within the time that QTRY waits.
    running.setLineTimeout(300);
    running.setReceiver([](const QString &) { return true; });

    // Connections that say nothing: the first ones are served, more are
    // closed at once, and the served ones go when they bring no line.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    for (int i = 0; i < SingleInstance::kMostConnections + 4; ++i) {
        idle.push_back(std::make_unique<QLocalSocket>());
        idle.back()->connectToServer(running.socketPath());
        // Succeeds for the four surplus connections too, because connecting does not wait for the
        // server to accept. They are closed afterwards, once the event loop turns.
        QVERIFY(idle.back()->waitForConnected(2000));
    }
    QTRY_VERIFY(running.connectionCount() == SingleInstance::kMostConnections);
    // The test still holds all its sockets, so the count can reach zero only because the server
    // lets them go.
    QTRY_COMPARE(running.connectionCount(), 0);
    for (const auto &socket : idle)
        QTRY_COMPARE(socket->state(), QLocalSocket::UnconnectedState);

    // A sender that answers in time is served, again and again.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(answerTo(running, "openpostboxes=\n"), QByteArray("OK\n"));
}

void tst_SingleInstance::longLinesDropTheirSender()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    QStringList taken;
    running.setReceiver(takeInto(taken));
    // "open=/" has six characters, so the whole line is exactly kMostLineBytes long without its
    // line end. That passes; one more 'a' below goes over the limit.
    const QByteArray longest = "open=/" + QByteArray(SingleInstance::kMostLineBytes - 6, 'a');
    QCOMPARE(answerTo(running, longest + "\n"), QByteArray("OK\n"));
    QCOMPARE(answerTo(running, longest + "a\n"), QByteArray("<dropped>"));

    // Without an end of line at all: dropped once the limit is passed,
    // whatever more the sender has.
    QLocalSocket flood;
    flood.connectToServer(running.socketPath());
    QVERIFY(flood.waitForConnected(2000));
    const QByteArray block(1024 * 1024, 'x');
    // At most eight blocks of 1 MiB, so the loop ends even if nobody drops the sender. Each wait
    // is capped because this thread also serves the instance, which cannot read meanwhile, and a
    // full socket buffer would stall the write.
    for (int i = 0; i < 8 && flood.state() == QLocalSocket::ConnectedState; ++i) {
        flood.write(block);
        flood.waitForBytesWritten(100);
    }
    QTRY_COMPARE(flood.state(), QLocalSocket::UnconnectedState);
    // Only the line of the permitted length reached the receiver; no part of the longer line or
    // the flood was passed on as a command.
    QCOMPARE(taken.size(), 1);
    QCOMPARE(answerTo(running, "openpostboxes=\n"), QByteArray("OK\n"));
}

void tst_SingleInstance::listensAgainAfterRunningOutOfDescriptors()
{
    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    running.setReceiver([](const QString &) { return true; });
    QVERIFY(running.isListening());

    // A connection waits to be taken, and the process has no descriptor
    // left for it: the accept fails, and the socket closes rather than
    // wake the intake again and again.
    rlimit saved {};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const qsizetype open = QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size();
    rlimit low = saved;
    // Leaves room for about 64 more descriptors, so using them up takes few steps. Only the soft
    // limit changes; the hard one stays, which lets the process raise it again without special
    // rights.
    low.rlim_cur = rlim_t(open + 64);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const QByteArray name = QFile::encodeName(running.socketPath());
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    // Made before the descriptors run out, since it needs one itself. The connection then waits in
    // the socket's queue, as no event loop has turned to accept it.
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    QVERIFY(client >= 0);
    QCOMPARE(::connect(client, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
    std::vector<int> held;
    // Duplicates the descriptor until the system refuses, which leaves none for the accept.
    for (int fd = ::dup(client); fd >= 0; fd = ::dup(client))
        held.push_back(fd);
    for (int i = 0; i < 20 && running.isListening(); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Only noted here. A failing check would leave the test at once, with the limit still low and
    // the descriptors still held, and so spoil the tests after it.
    const bool closed = !running.isListening();
    // With descriptors free again the server has to recover by itself: nothing here calls claim a
    // second time.
    for (const int fd : held)
        ::close(fd);
    ::close(client);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY2(closed, "the server did not run out of descriptors");

    // It listens again, and later starts are heard.
    QTRY_COMPARE_WITH_TIMEOUT(answerTo(running, "openpostboxes=\n"), QByteArray("OK\n"), 10000);
}

void tst_SingleInstance::worksInAFolderOfItsOwnWhenTheNameIsTaken()
{
    if (::geteuid() != 0)
        QSKIP("Only root can give a folder to another user.");
    // Another user made the program's temporary folder first.
    const QString squatted = m_dir->filePath(QStringLiteral("Archivon"));
    // "Archivon" is the folder in which other tests look for command files, so it is the one the
    // program would normally use. It must exist before the first claim.
    QVERIFY(QDir().mkpath(squatted));
    QCOMPARE(::chmod(QFile::encodeName(squatted).constData(), 0777), 0);
    // The owner is now neither root nor the user of this test. Root can write here all the same,
    // so a failed write would not reveal the problem; the folder's owner has to be looked at.
    QCOMPARE(::chown(QFile::encodeName(squatted).constData(), 54321, 54321), 0);

    SingleInstance running;
    QCOMPARE(running.claim(), SingleInstance::Claim::First);
    // The added slash limits the test to paths inside the folder; a neighbour such as "Archivon-x"
    // may begin with the same letters.
    QVERIFY(!running.socketPath().startsWith(squatted + QLatin1Char('/')));
    QVERIFY(QDir(squatted).isEmpty());
    QStringList taken;
    running.setReceiver(takeInto(taken));
    // A later start finds the running copy all the same.
    SingleInstance second;
    QCOMPARE(second.claim(), SingleInstance::Claim::Running);
    // Both copies must arrive at the same replacement folder independently. If they differed, the
    // second would find no lock and run as another first copy.
    QCOMPARE(second.socketPath(), running.socketPath());
    QCOMPARE(answerTo(running, "openpostboxes=\n"), QByteArray("OK\n"));
    QCOMPARE(taken, QStringList{"openpostboxes="});
}

// The moc file included below has to follow the class, because a Q_OBJECT class defined in a
// source file gets its meta-object code that way.
ARCHIVON_TEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_SingleInstance.moc"
