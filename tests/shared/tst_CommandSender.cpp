/*
 * Follows a command from its text lines to the program that carries it out. CommandSender::send
 * writes the lines to a command file, passes the file's name to a running copy and judges by the
 * answer; FakeRunningCopy plays that copy and records the names and file contents it received.
 * Where none runs, StartingRunner stands in for the start of the program and brings such a copy
 * up. The tests compare the result code, what the copy received and whether the command file is
 * still in the temporary folder.
 */
#include "CommandSender.h"
#include "FakeRunningCopy.h"
#include "FileHandling.h"
#include "PrivateRuntimeFolder.h"
#include "ProcessRunner.h"
#include "TestMain.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>
#include <mutex>

namespace {

// Starts no program: a start brings a stand-in running copy up instead,
// as the real program would bring its socket up.
class StartingRunner final : public ProcessRunner {
public:
    QString findProgram(const QString &) const override { return {}; }
    ProcessResult run(const ProcessRequest &) override { return {}; }
    // Two senders may call this from their own threads, hence the lock. Each call replaces m_copy,
    // so a second start would also throw away the commands the first copy had recorded; the tests
    // count the starts for that reason.
    bool startDetached(const QString &program, const QStringList &arguments, const QString &folder) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // The arguments are joined into one text, so a start without arguments shows up as an
        // empty middle item.
        m_started << QStringList{program, arguments.join(QLatin1Char(' ')), folder};
        m_copy = std::make_unique<FakeRunningCopy>();
        return true;
    }
    QList<QStringList> started() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_started;
    }
    // Null until something was started, and owned by the runner. It takes no lock: the tests ask
    // for it after their send() calls have returned.
    FakeRunningCopy *copy() const { return m_copy.get(); }

private:
    mutable std::mutex m_mutex;
    QList<QStringList> m_started;
    std::unique_ptr<FakeRunningCopy> m_copy;
};

// Looks at *.edf alone, so other files in the temporary folder do not disturb the counts.
QStringList commandFilesIn(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*.edf")}, QDir::Files);
}

} // namespace

class tst_CommandSender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void fileText_data();
    void fileText();
    void handsTheFileOverAndDeletesItAfterTheAnswer();
    void noAnswerIsNeverSuccess_data();
    void noAnswerIsNeverSuccess();
    void startsTheProgramWhenNoneRuns();
    void twoSendersStartOneCopy();

private:
    std::unique_ptr<PrivateRuntimeFolder> m_dir;
    QString m_temp;
};

void tst_CommandSender::init()
{
    // Assigning straight away would build the new folder while the old object still exists.
    m_dir.reset(); // the one before gives its folder back first
    m_dir = std::make_unique<PrivateRuntimeFolder>();
    QVERIFY(m_dir->isValid());
    // Asked after the private runtime folder is in place, so that m_temp is the folder the sender
    // under test will use.
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
}

void tst_CommandSender::fileText_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("written");

    QTest::newRow("lines end in CR LF") << QStringList{"Command=SearchDossier", "Type=Relatie"}
                                        << QByteArray("Command=SearchDossier\r\nType=Relatie\r\n") << true;
    // The ü becomes two bytes and the euro sign three. In the literal, \xbc ends by itself because
    // the n after it is no hex digit.
    QTest::newRow("text beyond ASCII is UTF-8") << QStringList{"Value1=Günther €"}
                                                << QByteArray("Value1=G\xc3\xbcnther \xe2\x82\xac\r\n") << true;
    // Only line breaks are a reason to refuse; a TAB or a second = inside a value goes through
    // untouched.
    QTest::newRow("empty value, TAB and = kept") << QStringList{"Status=", "Value1=a\tb=c"}
                                                 << QByteArray("Status=\r\nValue1=a\tb=c\r\n") << true;
    // Written out, this single item would read as two lines, Key=1 and Command=OpenPostboxes. The
    // item is refused, not repaired.
    QTest::newRow("LF would forge a command") << QStringList{"Key=1\nCommand=OpenPostboxes"} << QByteArray() << false;
    QTest::newRow("CR alone is a line end too") << QStringList{"Type=a\rb"} << QByteArray() << false;
    // The first line is fine, yet nothing of it may come back: one bad line refuses the whole
    // text.
    QTest::newRow("line break in a later line") << QStringList{"Command=OpenDossier", "Status=x\r\n"} << QByteArray()
                                                << false;
}

void tst_CommandSender::fileText()
{
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, text);
    QFETCH(bool, written);

    // Starts filled, so the rows that are refused prove that the output is emptied.
    QByteArray made("left over");
    QString why;
    QCOMPARE(CommandSender::fncCommandFileText(lines, made, &why), written);
    QCOMPARE(made, text);
    QCOMPARE(why.isEmpty(), written);

    // What is refused never reaches a file, let alone the main program.
    FakeRunningCopy copy;
    QVERIFY(copy.isServing());
    QCOMPARE(CommandSender().send(lines), written ? qint32(CommandSender::Sent) : qint32(CommandSender::BadLine));
    QCOMPARE(copy.files(), written ? QList<QByteArray>{text} : QList<QByteArray>{});
    // Holds for both outcomes: a file that was sent is deleted after the answer, and a refused one
    // was not left behind.
    QVERIFY(commandFilesIn(m_temp).isEmpty());
}

void tst_CommandSender::handsTheFileOverAndDeletesItAfterTheAnswer()
{
    FakeRunningCopy copy;
    QVERIFY(copy.isServing());
    QString why;
    QCOMPARE(CommandSender().send({QStringLiteral("Command=OpenPostboxes")}, &why), qint32(CommandSender::Sent));
    QVERIFY2(why.isEmpty(), qPrintable(why));

    QCOMPARE(copy.commands().size(), 1);
    // Skips the five characters of open=, whose presence the next line checks.
    const QString path = copy.commands().first().mid(5);
    QVERIFY(copy.commands().first().startsWith(QLatin1String("open=")));
    // In the private temporary folder, as a command file, whole when the
    // main program read it, and gone once it had answered.
    QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'), m_temp);
    QVERIFY(path.endsWith(QLatin1String(".edf")));
    QCOMPARE(copy.files().first(), QByteArray("Command=OpenPostboxes\r\n"));
    QVERIFY(!QFile::exists(path));
}

void tst_CommandSender::noAnswerIsNeverSuccess_data()
{
    QTest::addColumn<int>("mode"); // -1: nobody runs
    QTest::addColumn<qint32>("result");
    QTest::addColumn<bool>("fileKept");

    // A running copy that had the name and did not answer may still read
    // the file; one that refused, or none at all, will not. A refusal is
    // told as one, not as silence.
    QTest::newRow("silent running copy") << int(FakeRunningCopy::Mode::Silent) << qint32(CommandSender::NoAnswer) << true;
    QTest::newRow("refusing running copy") << int(FakeRunningCopy::Mode::Refuse) << qint32(CommandSender::Refused)
                                           << false;
    QTest::newRow("nobody runs, nothing to start") << -1 << qint32(CommandSender::NotReached) << false;
}

// Every row must give a reason in why, and the command file may remain only where a copy might
// still be reading it.
void tst_CommandSender::noAnswerIsNeverSuccess()
{
    QFETCH(int, mode);
    QFETCH(qint32, result);
    QFETCH(bool, fileKept);

    std::unique_ptr<FakeRunningCopy> copy;
    // With mode -1 the pointer stays null, and the options name neither a program nor a runner, so
    // there is nobody to reach and nothing to start.
    if (mode >= 0)
        copy = std::make_unique<FakeRunningCopy>(FakeRunningCopy::Mode(mode));
    CommandSender::Options options;
    // The silent row has to wait this time out in full, so it is kept short.
    options.answerTimeoutMs = 300;
    QString why;
    QCOMPARE(CommandSender(options).send({QStringLiteral("Command=OpenPostboxes")}, &why), result);
    QVERIFY(!why.isEmpty());
    QCOMPARE(commandFilesIn(m_temp).size(), fileKept ? 1 : 0);
}

void tst_CommandSender::startsTheProgramWhenNoneRuns()
{
    StartingRunner runner;
    CommandSender::Options options;
    // The test's own executable serves as a program file that exists. It is not run, since
    // StartingRunner only notes the start.
    options.program = QCoreApplication::applicationFilePath();
    options.runner = &runner;
    QString why;
    QCOMPARE(CommandSender(options).send({QStringLiteral("Command=SearchDossier"), QStringLiteral("Type=Relatie")}, &why),
             qint32(CommandSender::Sent));
    // Started once, without a command (it takes the command over its
    // socket like any other), in its own folder.
    const QFileInfo program(options.program);
    QCOMPARE(runner.started(),
             (QList<QStringList>{{program.absoluteFilePath(), QString(), program.absolutePath()}}));
    QCOMPARE(runner.copy()->files(), QList<QByteArray>{"Command=SearchDossier\r\nType=Relatie\r\n"});

    // Running now: the next command goes to it, and nothing starts again.
    QCOMPARE(CommandSender(options).send({QStringLiteral("Command=OpenPostboxes")}), qint32(CommandSender::Sent));
    QCOMPARE(runner.started().size(), 1);
    QCOMPARE(runner.copy()->commands().size(), 2);

    // A program that is not there starts nothing and reaches nobody.
    options.program = m_dir->filePath(QStringLiteral("no-such-program"));
    // The copy from the steps above is still alive, so the instance folder changes too, to keep
    // this command from simply reaching it.
    options.instanceFolder = m_dir->filePath(QStringLiteral("elsewhere"));
    QCOMPARE(CommandSender(options).send({QStringLiteral("Command=OpenPostboxes")}), qint32(CommandSender::NotReached));
    QCOMPARE(runner.started().size(), 1);
}

// Both threads share one const sender and may find no running copy at the same moment. One of them
// must start it and the other must use that same copy, so one start and two received commands are
// expected.
void tst_CommandSender::twoSendersStartOneCopy()
{
    StartingRunner runner;
    CommandSender::Options options;
    options.program = QCoreApplication::applicationFilePath();
    options.runner = &runner;
    const CommandSender sender(options);
    auto send = [&sender](const QString &type) {
        return sender.send({QStringLiteral("Command=SearchDossier"), QStringLiteral("Type=") + type});
    };
    // std::launch::async forces real threads; the default policy could put off both calls until
    // get() and run them one after the other. If a comparison below returns early, the futures
    // still wait in their destructors, before sender goes out of scope.
    std::future<qint32> first = std::async(std::launch::async, send, QStringLiteral("Relatie"));
    std::future<qint32> second = std::async(std::launch::async, send, QStringLiteral("Project"));
    QCOMPARE(first.get(), qint32(CommandSender::Sent));
    QCOMPARE(second.get(), qint32(CommandSender::Sent));
    QCOMPARE(runner.started().size(), 1);
    QCOMPARE(runner.copy()->commands().size(), 2);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_CommandSender)
#include "tst_CommandSender.moc"
