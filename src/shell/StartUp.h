#pragma once

#include "DbLocation.h"
#include "DocumentShare.h"
#include "MainState.h"
#include "MainWindowHost.h"
#include "Recordset.h"

#include <QList>
#include <QString>

class CommandIntake;
class Companions;
class NetworkDrive;
class PromptService;
class SingleInstance;

// The steps of the main window's start-up: first those of its load, then,
// inside the load, those of fncInitApp.
enum class StartStep {
    // Load
    SpeedOpen,
    Language,
    SingleInstance,
    Databases,
    ExServer,
    PasswordStepDone,
    SchemaUpgrade,
    DocumentFolder,
    ImportOffer,
    DbIdentifier,
    InitApp,
    DocumentShare,
    Companions,
    // fncInitApp
    InitLanguage,
    Translation,
    UserName,
    OpenDossiers,
    SharedWindows,
    UserPanel,
    Caption,
    Splash,
    Rights,
    MenuRights,
    RecentDossiers,
    CopyList,
    KeptDocuments,
    LocalDossiers,
    Placement,
    Buttons,
    TrayOrNormal,
    StoreRecovery,
    CommandLine,
    OpenFromWindow,
    Captions,
    DdeTimer,
};

QString stepName(StartStep step);

// How one step ended.
struct StepResult {
    enum Kind {
        Go,   // on to the next step
        Fail, // error says why; reported, then the load ends (fncInitApp goes on)
        End,  // the program ends with exitCode (the person was told why)
    };
    Kind kind = Go;
    DbError error;
    int exitCode = 0;
    // End: release what the start-up made (the window exists by now).
    bool clean = false;

    static StepResult go() { return {}; }
    static StepResult fail(const DbError &error) { return {Fail, error, 1, true}; }
    static StepResult end(int exitCode, bool clean = false) { return {End, {}, exitCode, clean}; }
};

class StartUpSteps {
public:
    virtual ~StartUpSteps() = default;
    virtual StepResult run(StartStep step) = 0;
};

// How the load ended.
struct LoadOutcome {
    enum Kind {
        Running,    // the program is idle in its message loop
        EndAtOnce,  // end now, nothing to release
        EndCleanly, // release what the start-up made, then end
    };
    Kind kind = Running;
    int exitCode = 0;
};

// The order of the start-up, over any set of steps.
namespace StartUpSequence {

const QList<StartStep> &loadOrder();
const QList<StartStep> &initAppOrder();

// The load: a step that fails is reported through prompts ("Error in
// Form_Load of frmMain") and ends the program cleanly rather than leaving a
// half-made window; a step that ends the program ends the load there.
LoadOutcome Form_Load(StartUpSteps &steps, PromptService &prompts);
// Every step runs; one that fails is reported through prompts ("Error in
// fncInitApp") and the next one runs. A step that ends the program (the
// user chose to end it) stops the sequence; its result goes to *ended.
// Always 0.
qint32 fncInitApp(StartUpSteps &steps, PromptService &prompts, StepResult *ended = nullptr);

} // namespace StartUpSequence

// The real steps, on the main window's state.
class MainStartUp final : public StartUpSteps {
public:
    struct Services {
        SingleInstance *instance = nullptr;
        CommandIntake *intake = nullptr;
        Companions *companions = nullptr;
        NetworkDrive *network = nullptr; // nullptr: the share layer in force
        DbLocation::Seams dbSeams;
        // The program's command line: one command string.
        QString commandLine;
        // How long the running copy has to answer a later start.
        int answerMs = 3000;
    };

    // Every question and message of the start-up goes through prompts.
    MainStartUp(MainState &state, MainWindowHost &host, PromptService &prompts, Services services);

    StepResult run(StartStep step) override;

    LoadOutcome Form_Load() { return StartUpSequence::Form_Load(*this, m_prompts); }
    qint32 fncInitApp() { return StartUpSequence::fncInitApp(*this, m_prompts); }

    // Gives the working database the identifier Unique/Identifier when it
    // has none; one identifier however many programs start at once.
    qint32 fncEnsureDbIdentifier();
    // Sets the translation's language and loads its texts unless they are
    // loaded for that language already.
    qint32 fncSetLanguage(qint32 prmLanguage);

    // 1 NL, 2 UK, 3 GE, 4 FR for a Country setting; 0 for anything else.
    static qint32 languageOf(const QString &country);

    struct NoAnswerText {
        QString caption;
        QString text;
    };
    // The question of a start that finds a copy that does not answer.
    static NoAnswerText noAnswerText(qint32 prmLanguage);

    DbLocation &location() { return m_location; }
    DocumentShare &share() { return m_share; }
    bool newDatabase() const { return m_newDatabase; }
    const QString &userName() const { return m_userName; }

private:
    StepResult singleInstance();
    // A second start whose command the running copy did not take says so
    // (why) and ends with code 2.
    // A command this start could not hand over; prmMissingFile names a
    // command file that is not there.
    StepResult refusedCommand(const QString &prmWhy, const QString &prmMissingFile = QString());
    StepResult databases();
    // The translator of the questions a new database brings, made before
    // its own step.
    const clsTranslate *earlyTranslator();
    StepResult documentFolder();
    StepResult importOffer();
    StepResult documentShare();
    StepResult rights();
    StepResult localDossiers();
    // Finds what was made in the local database away from the office,
    // offers to bring it home and brings it when the person agrees; true
    // while some of it is still only local.
    bool offlineWorkStays();
    // Finishes what a stopped program left in the document store: each
    // document whose row was committed gets its file in place before any
    // document is opened.
    void recoverStore();
    StepResult placement();
    QString userSetting(const QString &key, const QString &defaultValue, bool withDatabase) const;

    MainState &m_state;
    MainWindowHost &m_host;
    PromptService &m_prompts;
    Services m_services;
    DbLocation m_location;
    DocumentShare m_share;
    bool m_newDatabase = false;
    qint32 m_lastLanguage = -1;
    QString m_userName;
};
