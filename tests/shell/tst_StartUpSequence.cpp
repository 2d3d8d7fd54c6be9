/*
 * Checks the order of the start-up steps and what a start does when another copy already holds the
 * folder. The sequence tests put RecordingSteps in place of the real steps, so they see only which
 * steps are asked for, how a step's answer turns into an outcome and what is prompted. The
 * second-copy tests run the real MainStartUp for its single-instance step alone, against a copy on
 * another thread that either answers or hangs. In both, ScriptedPrompts supplies the answers and
 * keeps what was shown for the checks.
 */
#include "RecordingHost.h"
#include "CopyOnAThread.h"
#include "ScriptedPrompts.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "TestMain.h"

#include <QLocalSocket>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Steps that record the order they are asked in and answer as set.
class RecordingSteps final : public StartUpSteps {
public:
    QStringList ran;
    // Keyed by the text stepName gives; a step without an entry answers go, so a test sets only
    // the steps that must differ.
    QMap<QString, StepResult> results;

    StepResult run(StartStep step) override
    {
        // Recorded before the answer is looked up, so the step that fails or ends the start is
        // itself in the list: a failure in Databases leaves four names, not three.
        ran << stepName(step);
        return results.value(stepName(step), StepResult::go());
    }
};

// Compared whole or as a prefix, so a step added, dropped or moved in the load must be changed
// here too. InitApp counts as one step, since the recording steps answer it without running the
// sequence below.
const QStringList kLoadOrder = {
    "SpeedOpen",      "Language",    "SingleInstance", "Databases", "ExServer",      "PasswordStepDone",
    "SchemaUpgrade",  "DocumentFolder", "ImportOffer", "DbIdentifier", "InitApp",    "DocumentShare",
    "Companions",
};

const QStringList kInitAppOrder = {
    "InitLanguage",  "Translation", "UserName",       "OpenDossiers", "SharedWindows", "UserPanel", "Caption",
    "Splash",        "Rights",      "MenuRights",     "RecentDossiers", "CopyList",    "KeptDocuments", "LocalDossiers",
    "Placement",     "Buttons",     "TrayOrNormal",   "StoreRecovery", "CommandLine", "OpenFromWindow", "Captions",
    "DdeTimer",
};

const DbError kRefused{-2147217900, QStringLiteral("refused"), {}};

} // namespace

// The data table stores its columns by metatype, which addColumn<StepResult> and QFETCH rely on.
// The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(StepResult)

class tst_StartUpSequence : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadOrder_data();
    void loadOrder();
    void initAppGoesOnAfterFailures();
    void secondCopyWarning_data();
    void secondCopyWarning();
    void copyThatDoesNotAnswer_data();
    void copyThatDoesNotAnswer();
};

void tst_StartUpSequence::loadOrder_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<StepResult>("result");
    QTest::addColumn<QStringList>("ran");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    QTest::newRow("every step goes") << QString() << StepResult::go() << kLoadOrder << int(LoadOutcome::Running) << 0
                                     << QString();
    // The first three names, up to and including SingleInstance; the exit code 0 given to end
    // comes back unchanged.
    QTest::newRow("second copy ends before the databases")
        << "SingleInstance" << StepResult::end(0) << kLoadOrder.mid(0, 3) << int(LoadOutcome::EndAtOnce) << 0
        << QString();
    // A failure differs from an end: it is prompted under the application title, and the exit code
    // becomes 1 although the step named none.
    QTest::newRow("server does not open: reported, ended cleanly, no half-made window")
        << "Databases" << StepResult::fail(kRefused) << kLoadOrder.mid(0, 4) << int(LoadOutcome::EndCleanly) << 1
        << PromptService::applicationTitle();
    QTest::newRow("restore refused ends at once")
        << "Databases" << StepResult::end(1) << kLoadOrder.mid(0, 4) << int(LoadOutcome::EndAtOnce) << 1 << QString();
    // The second argument of end asks for the clean ending; without it, as in the row above, the
    // outcome is EndAtOnce. DocumentShare is at index 11, so twelve steps run and only Companions
    // is left out.
    QTest::newRow("share given up: ended cleanly, no companions")
        << "DocumentShare" << StepResult::end(1, true) << kLoadOrder.mid(0, kLoadOrder.indexOf("DocumentShare") + 1)
        << int(LoadOutcome::EndCleanly) << 1 << QString();
}

void tst_StartUpSequence::loadOrder()
{
    QFETCH(QString, step);
    QFETCH(StepResult, result);
    QFETCH(QStringList, ran);
    QFETCH(int, outcome);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    ScriptedPrompts prompts;
    RecordingSteps steps;
    if (!step.isEmpty())
        steps.results.insert(step, result);
    const LoadOutcome loaded = StartUpSequence::Form_Load(steps, prompts);
    QCOMPARE(steps.ran, ran);
    QCOMPARE(int(loaded.kind), outcome);
    QCOMPARE(loaded.exitCode, exitCode);
    QStringList titles;
    for (const auto &shown : prompts.shown())
        titles << shown.title;
    // Compares the whole list, so an empty message demands that nothing was prompted, and a title
    // that it was prompted exactly once.
    QCOMPARE(titles, message.isEmpty() ? QStringList() : QStringList{message});
}

void tst_StartUpSequence::initAppGoesOnAfterFailures()
{
    ScriptedPrompts prompts;
    RecordingSteps steps;
    steps.results.insert("Rights", StepResult::fail(kRefused));
    steps.results.insert("Placement", StepResult::fail(kRefused));
    // Returns 0 although two steps fail: within this sequence a failure is prompted and the next
    // step still runs, where in Form_Load it ends the start.
    QCOMPARE(StartUpSequence::fncInitApp(steps, prompts), 0);
    QCOMPARE(steps.ran, kInitAppOrder);
    QCOMPARE(prompts.shown().size(), 2);
    for (const auto &shown : prompts.shown()) {
        QCOMPARE(shown.title, PromptService::applicationTitle());
        QCOMPARE(shown.text, QStringLiteral("refused"));
        QCOMPARE(prompt::iconOf(shown.style), int(prompt::Critical));
    }
}

void tst_StartUpSequence::secondCopyWarning_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");

    QTest::newRow("NL") << 1 << "Archivon voor de tweede keer open" << "Archivon is reeds geopend op deze computer.";
    QTest::newRow("UK") << 2 << "Archivon startup warning" << "Archivon is allready opened on this computer.";
    QTest::newRow("GE") << 3 << "Archivon warnung" << "Archivon ist schon geöffnet.";
    QTest::newRow("FR shows the Dutch text") << 4 << "Archivon voor de tweede keer open"
                                             << "Archivon is reeds geopend op deze computer.";
    QTest::newRow("unknown language: no message") << 0 << QString() << QString();
}

void tst_StartUpSequence::secondCopyWarning()
{
    QFETCH(int, language);
    QFETCH(QString, caption);
    QFETCH(QString, text);

    QTemporaryDir folder;
    const CopyOnAThread running(CopyOnAThread::Kind::Answers, folder.path());
    // The other copy must hold the folder before the second one tries; otherwise the step would
    // find no copy and the test would prove nothing.
    QCOMPARE(running.claim(), SingleInstance::Claim::First);

    ScriptedPrompts prompts;
    MainState state;
    state.glbLanguage = language;
    RecordingHost host;
    SingleInstance second(folder.path());
    MainStartUp::Services services;
    // Only a pointer is handed over, so second is declared before startUp and outlives it.
    services.instance = &second;
    MainStartUp startUp(state, host, prompts, services);

    const StepResult result = startUp.run(StartStep::SingleInstance);
    QCOMPARE(int(result.kind), int(StepResult::End));
    QCOMPARE(result.exitCode, 1);
    QVERIFY(!result.clean);
    // An unknown language still ends with code 1, only without a word. Returning here keeps
    // first() from being called on an empty list.
    if (text.isEmpty()) {
        QVERIFY(prompts.shown().isEmpty());
        return;
    }
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().title, caption);
    QCOMPARE(prompts.shown().first().text, text);
    QCOMPARE(prompts.shown().first().style, int(prompt::OkOnly) | int(prompt::Exclamation));
}

void tst_StartUpSequence::copyThatDoesNotAnswer_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("caption");

    QTest::newRow("NL, start anyway") << 1 << "" << int(prompt::Yes) << "Archivon reageert niet";
    QTest::newRow("UK, end") << 2 << "" << int(prompt::No) << "Archivon does not respond";
    QTest::newRow("GE, with a command, start anyway") << 3 << "opendossier=Relatie;12" << int(prompt::Yes)
                                                       << "Archivon reagiert nicht";
    QTest::newRow("FR, with a command, end") << 4 << "opendossier=Relatie;12" << int(prompt::No)
                                             << "Archivon ne répond pas";
    // Language 0 is silent in secondCopyWarning, but here a question has to be put, so it falls
    // back to Dutch.
    QTest::newRow("unknown language asks in Dutch") << 0 << "" << int(prompt::No) << "Archivon reageert niet";
}

void tst_StartUpSequence::copyThatDoesNotAnswer()
{
    QFETCH(int, language);
    QFETCH(QString, command);
    QFETCH(int, answer);
    QFETCH(QString, caption);

    QTemporaryDir folder;
    const CopyOnAThread hanging(CopyOnAThread::Kind::Hangs, folder.path());
    QCOMPARE(hanging.claim(), SingleInstance::Claim::First);

    ScriptedPrompts prompts;
    // Queued before the step runs, because run does not return until the question has been
    // answered.
    prompts.answerNext(answer);
    MainState state;
    state.glbLanguage = language;
    RecordingHost host;
    SingleInstance second(folder.path());
    MainStartUp::Services services;
    services.instance = &second;
    services.commandLine = command;
    // Keeps each row short, as the hanging copy never replies and the wait runs its full length.
    services.answerMs = 300;
    MainStartUp startUp(state, host, prompts, services);

    // Neither a silent end nor a wait without end: the start says so.
    const StepResult result = startUp.run(StartStep::SingleInstance);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().title, caption);
    QCOMPARE(prompt::buttonsOf(prompts.shown().first().style), int(prompt::YesNo));
    // The hanging copy got nothing, also in the rows that start with a command.
    QVERIFY(hanging.taken().isEmpty());
    if (answer == prompt::Yes) {
        // It goes on in the hanging copy's place, serving later starts.
        QCOMPARE(int(result.kind), int(StepResult::Go));
        QLocalSocket later;
        later.connectToServer(second.socketPath());
        QVERIFY(later.waitForConnected(2000));
        later.write("\n");
        // Waits by running the event loop, which second needs to take the line and reply, as it
        // lives on this same thread. A plain blocking read would stall both ends.
        QTRY_VERIFY(later.canReadLine());
    } else {
        QCOMPARE(int(result.kind), int(StepResult::End));
        QCOMPARE(result.exitCode, 1);
    }
}

ARCHIVON_TEST_GUILESS_MAIN(tst_StartUpSequence)
#include "tst_StartUpSequence.moc"
