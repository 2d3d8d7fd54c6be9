/*
 * Checks that commands handed to a CommandIntake while long work is going on stay in its queue and
 * reach the handler afterwards, in the order they came. Intake and job share one ModalJobs, which
 * is how the intake learns of the job, and the handler notes for each command what the job was
 * doing when it ran. The first test calls the intake directly with a bare ModalJob. The second
 * starts a real import and sends its command over a local socket from inside the import's progress
 * signal.
 */
#include "CommandIntake.h"
#include "ImportOffice.h"
#include "ImportRun.h"
#include "ModalJob.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "SingleInstance.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {

// Notes each command, and what the caller wants to know of the moment it ran.
class NotingHandler final : public CommandHandler {
public:
    QStringList commands;
    // Called after the command is noted. While it is empty, moments gets no entry, so the two
    // lists match by index only if it is set before the first command.
    std::function<QString()> moment;
    QStringList moments;

    qint32 fncHandleInputString(const QString &prmText) override
    {
        commands << prmText;
        if (moment)
            moments << moment();
        return 0;
    }
};

} // namespace

// A command of another start never lands in the middle of long work the
// user waits on: it waits for the job and runs after it, in its order.
class tst_CommandsDuringJobs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void commandsWaitForAJob_data();
    void commandsWaitForAJob();
    void aCommandSentDuringAnImportRunsAfterIt();
};

void tst_CommandsDuringJobs::commandsWaitForAJob_data()
{
    QTest::addColumn<bool>("startedByACommand");
    QTest::newRow("a job that runs when the commands come") << false;
    QTest::newRow("a job the first command starts holds the ones after it") << true;
}

void tst_CommandsDuringJobs::commandsWaitForAJob()
{
    QFETCH(bool, startedByACommand);
    ModalJobs jobs;
    NotingHandler handler;
    CommandIntake intake(&handler, nullptr, jobs);
    intake.enableTimer();
    // Start-up is waited out first, so that a command still queued later is held by the job and
    // not by the start.
    QTRY_VERIFY(intake.startUpEnded());

    // An optional lets the handler start the job in the middle of a command and leave it running
    // after the call returns. Declared after jobs, it is destroyed before it.
    std::optional<ModalJob> job;
    handler.moment = [&] { return jobs.isRunning() ? QStringLiteral("during") : QStringLiteral("after"); };
    QStringList expected{QStringLiteral("opendossier=Relatie;12"), QStringLiteral("createdossier=Project")};
    if (startedByACommand) {
        // The first command starts a job that goes on in the event loop.
        const auto noting = handler.moment;
        // The old function is captured by copy, since handler.moment is being replaced; by
        // reference to it, the lambda would call itself. The moment is read before the job begins,
        // so the first command says nothing about waiting and is skipped in the check of moments.
        handler.moment = [&, noting] {
            const QString moment = noting();
            if (!job)
                job.emplace(jobs);
            return moment;
        };
        expected.prepend(QStringLiteral("searchdossier=Relatie"));
        QVERIFY(intake.LinkExecute(expected.first()));
    } else {
        job.emplace(jobs);
    }
    QVERIFY(intake.LinkExecute(QStringLiteral("opendossier=Relatie;12")));
    QVERIFY(intake.LinkExecute(QStringLiteral("createdossier=Project")));
    // Turns the event loop so that a command wrongly let through would have the time to show up in
    // the handler.
    QTest::qWait(50);
    // With startedByACommand, searchdossier has run and begun the job: 1 handled, 2 queued.
    // Otherwise the job was there first: 0 handled, and the same 2 queued.
    QCOMPARE(handler.commands.size(), startedByACommand ? 1 : 0);
    QCOMPARE(intake.glbDdeQueue().size(), 2);

    job->end();
    QTRY_COMPARE(handler.commands, expected);
    for (const QString &moment : std::as_const(handler.moments).sliced(startedByACommand ? 1 : 0))
        QCOMPARE(moment, QStringLiteral("after"));
    QVERIFY(intake.glbDdeQueue().isEmpty());
}

void tst_CommandsDuringJobs::aCommandSentDuringAnImportRunsAfterIt()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    QTemporaryDir dir;
    const DbConnection from = importoffice::make(dir.filePath(QStringLiteral("source.db")), &why);
    QVERIFY2(!from.isNull(), qPrintable(why));

    // The running copy's channel, as another start reaches it.
    ModalJobs jobs;
    NotingHandler handler;
    CommandIntake intake(&handler, nullptr, jobs);
    SingleInstance running(dir.filePath(QStringLiteral("run")));
    QVERIFY2(running.claim(&why) == SingleInstance::Claim::First, qPrintable(why));
    // The lambda holds intake by reference; intake is declared before running and so outlives it.
    // The result of LinkExecute goes back to the channel, which answers the sender.
    running.setReceiver([&intake](const QString &command) { return intake.LinkExecute(command); });
    intake.enableTimer();
    QTRY_VERIFY(intake.startUpEnded());

    ScriptedPrompts prompts;
    ImportRun run(prompts, jobs);
    run.setPrepare([](DatabaseImport &import) { import.setUnitLimits(1, 60000); });
    // Read at the moment a command runs: one that slipped in after the first table would give "1
    // tables copied, running".
    handler.moment = [&run] {
        return QStringLiteral("%1 tables copied, %2").arg(run.results().size()).arg(run.isRunning() ? "running" : "ended");
    };
    // After the first table the command is sent; the tables after it give
    // the channel its turns of the event loop.
    QLocalSocket sender;
    bool takenWhileRunning = false;
    connect(&run, &ImportRun::changed, this, [&] {
        if (!run.isRunning())
            return;
        // The signal can come more than once with one table done; the test of the socket's state
        // keeps the command from being sent again while the connection is open.
        if (run.results().size() == 1 && sender.state() == QLocalSocket::UnconnectedState) {
            sender.connectToServer(running.socketPath());
            sender.write("opendossier=Relatie;12\n");
            sender.flush();
        }
        // Stays true once set, because the queue is empty again by the time the import has ended
        // and the check is made.
        takenWhileRunning = takenWhileRunning || !intake.glbDdeQueue().isEmpty();
    });
    QSignalSpy ended(&run, &ImportRun::ended);
    prompts.answerNext(prompt::Yes);
    run.tmrStartImport_Timer(from, db->connection());
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);
    QVERIFY(takenWhileRunning);
    QTRY_COMPARE(handler.commands, QStringList{QStringLiteral("opendossier=Relatie;12")});
    // The number must equal the full list of tables, which proves that the command waited for the
    // last one and not just for a pause between two.
    QCOMPARE(handler.moments,
             QStringList{QStringLiteral("%1 tables copied, ended").arg(DatabaseImport::tables().size())});
    QTRY_VERIFY(sender.canReadLine());
    QCOMPARE(sender.readLine().trimmed(), QByteArray("OK"));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_CommandsDuringJobs)
#include "tst_CommandsDuringJobs.moc"
