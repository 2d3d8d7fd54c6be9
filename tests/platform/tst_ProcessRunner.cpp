/*
 * Runs small real programs through SystemProcessRunner and checks what comes back: whether they
 * started, ran out of time, their exit code and their output. The rows of run() cover programs
 * that are waited for; the last test covers a detached one, which has to report through a file
 * because the caller holds no channel to it.
 */
#include "ProcessRunner.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_ProcessRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void run_data();
    void run();
    void detachedKeepsNoStandardChannel();
};

void tst_ProcessRunner::run_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("expectStarted");
    QTest::addColumn<bool>("expectTimedOut");
    QTest::addColumn<int>("expectedExitCode");
    QTest::addColumn<QByteArray>("expectedOutput");

    QTest::newRow("input reaches standard input")
        << "cat" << QStringList() << QByteArray("jan\nWORKGROUP\ns3cret\n") << QStringList() << 10000 << true
        << false << 0 << QByteArray("jan\nWORKGROUP\ns3cret\n");
    // cat ends only when its input ends, so an input left open would show here as a run past its
    // time.
    QTest::newRow("standard input is closed when there is no input")
        << "cat" << QStringList() << QByteArray() << QStringList() << 10000 << true << false << 0 << QByteArray();
    // printf repeats its format for every argument, giving "$(id)|a b|". A shell in between would
    // have run id and split the last argument at its space.
    QTest::newRow("arguments are not read by a shell")
        << "printf" << QStringList{"%s|", "$(id)", "a b"} << QByteArray() << QStringList() << 10000 << true << false
        << 0 << QByteArray("$(id)|a b|");
    QTest::newRow("exit code is reported")
        << "sh" << QStringList{"-c", "exit 3"} << QByteArray() << QStringList() << 10000 << true << false << 3
        << QByteArray();
    QTest::newRow("environment entries are added")
        << "sh" << QStringList{"-c", "printf %s \"$LC_ALL\""} << QByteArray() << QStringList{"LC_ALL=C"} << 10000
        << true << false << 0 << QByteArray("C");
    // An exit code of -1 stands for a program that gave none, here because it never started and in
    // the next row because it was stopped.
    QTest::newRow("missing program does not start")
        << "/nonexistent/archivon-no-such-program" << QStringList() << QByteArray() << QStringList() << 10000
        << false << false << -1 << QByteArray();
    QTest::newRow("program past its time is stopped")
        << "sleep" << QStringList{"30"} << QByteArray() << QStringList() << 200 << true << true << -1 << QByteArray();
}

void tst_ProcessRunner::run()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QStringList, environment);
    QFETCH(int, timeoutMs);
    QFETCH(bool, expectStarted);
    QFETCH(bool, expectTimedOut);
    QFETCH(int, expectedExitCode);
    QFETCH(QByteArray, expectedOutput);

    SystemProcessRunner runner;
    ProcessRequest request;
    // A bare name is looked up first, while an absolute path goes in unchanged, so that the
    // missing program reaches run() and fails there.
    request.program = program.startsWith(QLatin1Char('/')) ? program : runner.findProgram(program);
    if (!program.startsWith(QLatin1Char('/')))
        QVERIFY2(!request.program.isEmpty(), qPrintable(program + QStringLiteral(" not found")));
    request.arguments = arguments;
    request.input = input;
    request.environment = environment;
    request.timeoutMs = timeoutMs;

    const ProcessResult result = runner.run(request);
    QCOMPARE(result.started, expectStarted);
    QCOMPARE(result.timedOut, expectTimedOut);
    QCOMPARE(result.exitCode, expectedExitCode);
    QCOMPARE(result.standardOutput, expectedOutput);
}

void tst_ProcessRunner::detachedKeepsNoStandardChannel()
{
    // A script reading the caller's output would otherwise wait for the
    // started program to end.
    QTemporaryDir folder;
    const QString report = folder.filePath(QStringLiteral("channels"));
    SystemProcessRunner runner;
    // The script reads the links of $$, the shell itself, since /proc/self would be readlink,
    // whose output is a pipe. It collects them before its own redirection can change channel 1.
    // The text goes to a .part file that is then renamed, so the report appears only when
    // complete. "sh" fills $0 and the report's path becomes $1.
    QVERIFY(runner.startDetached(QStringLiteral("/bin/sh"),
                                 {QStringLiteral("-c"),
                                  QStringLiteral("c=\"$(readlink /proc/$$/fd/0) $(readlink /proc/$$/fd/1) "
                                                 "$(readlink /proc/$$/fd/2)\"; printf '%s\\n' \"$c\" > \"$1.part\"; "
                                                 "mv \"$1.part\" \"$1\""),
                                  QStringLiteral("sh"), report},
                                 folder.path()));
    // A detached program cannot be waited for, so the test polls for the renamed file.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(report), 20000);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("/dev/null /dev/null /dev/null\n"));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ProcessRunner)
#include "tst_ProcessRunner.moc"
