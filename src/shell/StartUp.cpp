#include "StartUp.h"

#include "ArchivonDocs.h"
#include "ArchivonDocumentStore.h"
#include "ComDlg.h"
#include "CommandFile.h"
#include "CommandIntake.h"
#include "Companions.h"
#include "DocumentFolder.h"
#include "DatabaseLocation.h"
#include "DossierRecords.h"
#include "FileHandling.h"
#include "FolderRemoval.h"
#include "General.h"
#include "ImportRun.h"
#include "ImportSource.h"
#include "OfflineWork.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "QtTranslations.h"
#include "SingleInstance.h"
#include "UserIdentity.h"
#include "WaitingDocuments.h"
#include "clsForwardDossier.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "clsUpdateDb.h"
#include "modCreateGuid.h"
#include "modData.h"
#include "modDataBase.h"
#include "modDataBase_maintenance.h"
#include "modDocSearchIndexes.h"
#include "modKeyIndexes.h"
#include "modWorkLoadIndexes.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartUp, "archivon.startup")

namespace {

const QString kApplication = QStringLiteral("ArchivonDesk");
using SimpelFunc::kCrLf;


} // namespace

QString stepName(StartStep step)
{
    static const char *const names[] = {
        "SpeedOpen",  "Language",       "SingleInstance", "Databases",    "ExServer",     "PasswordStepDone",
        "SchemaUpgrade", "DocumentFolder", "ImportOffer", "DbIdentifier", "InitApp",    "DocumentShare", "Companions",
        "InitLanguage", "Translation",  "UserName",       "OpenDossiers", "SharedWindows", "UserPanel",
        "Caption",    "Splash",         "Rights",         "MenuRights",   "RecentDossiers", "CopyList",
        "KeptDocuments", "LocalDossiers", "Placement",   "Buttons",        "TrayOrNormal", "StoreRecovery", "CommandLine",
        "OpenFromWindow", "Captions",   "DdeTimer",
    };
    return QLatin1String(names[int(step)]);
}

namespace StartUpSequence {

const QList<StartStep> &loadOrder()
{
    static const QList<StartStep> order = {
        StartStep::SpeedOpen,     StartStep::Language,     StartStep::SingleInstance,
        StartStep::Databases,     StartStep::ExServer,     StartStep::PasswordStepDone,
        StartStep::SchemaUpgrade, StartStep::DocumentFolder, StartStep::ImportOffer,
        StartStep::DbIdentifier,  StartStep::InitApp,        StartStep::DocumentShare,
        StartStep::Companions,
    };
    return order;
}

const QList<StartStep> &initAppOrder()
{
    static const QList<StartStep> order = {
        StartStep::InitLanguage, StartStep::Translation,    StartStep::UserName,     StartStep::OpenDossiers,
        StartStep::SharedWindows, StartStep::UserPanel,     StartStep::Caption,      StartStep::Splash,
        StartStep::Rights,       StartStep::MenuRights,     StartStep::RecentDossiers, StartStep::CopyList,
        StartStep::KeptDocuments, StartStep::LocalDossiers, StartStep::Placement,     StartStep::Buttons,      StartStep::TrayOrNormal,
        StartStep::StoreRecovery, StartStep::CommandLine,   StartStep::OpenFromWindow, StartStep::Captions,
        StartStep::DdeTimer,
    };
    return order;
}

LoadOutcome Form_Load(StartUpSteps &steps, PromptService &prompts)
{
    for (const StartStep step : loadOrder()) {
        const StepResult result = steps.run(step);
        if (result.kind == StepResult::Fail) {
            showError(prompts, QStringLiteral("Form_Load of frmMain"), result.error.description, result.error.number);
            return {LoadOutcome::EndCleanly, result.exitCode};
        }
        if (result.kind == StepResult::End)
            return {result.clean ? LoadOutcome::EndCleanly : LoadOutcome::EndAtOnce, result.exitCode};
    }
    return {};
}

qint32 fncInitApp(StartUpSteps &steps, PromptService &prompts, StepResult *ended)
{
    for (const StartStep step : initAppOrder()) {
        const StepResult result = steps.run(step);
        if (result.kind == StepResult::Fail)
            showError(prompts, QStringLiteral("fncInitApp"), result.error.description, result.error.number);
        if (result.kind == StepResult::End) {
            if (ended)
                *ended = result;
            break;
        }
    }
    return 0;
}

} // namespace StartUpSequence

MainStartUp::MainStartUp(MainState &state, MainWindowHost &host, PromptService &prompts, Services services)
    : m_state(state)
    , m_host(host)
    , m_prompts(prompts)
    , m_services(std::move(services))
    , m_location(state, prompts, [this] {
        DbLocation::Seams seams = m_services.dbSeams;
        if (!seams.selectDatabase)
            seams.selectDatabase = [this](const QStringList &lines) { return m_host.selectDatabase(lines); };
        return seams;
    }())
    , m_share(state, prompts, m_services.network ? *m_services.network : NetworkDrive::instance())
{
}

qint32 MainStartUp::languageOf(const QString &country)
{
    return clsTranslate::fncLanguageOf(country);
}

QString MainStartUp::userSetting(const QString &key, const QString &defaultValue, bool withDatabase) const
{
    return General::fncGetSetting(kApplication, QStringLiteral("Settings"), key, defaultValue,
                                  withDatabase ? m_state.glbConnection : DbConnection())
        .toString();
}

StepResult MainStartUp::run(StartStep step)
{
    MainState &s = m_state;
    switch (step) {
    case StartStep::SpeedOpen:
        // No connection exists yet: the user's own settings only.
        m_host.createSpeedOpen(qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("ShortTop"), QStringLiteral("0"), false))),
                               qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("ShortLeft"), QStringLiteral("0"), false))));
        return StepResult::go();
    case StartStep::Language:
        if (const qint32 language = languageOf(userSetting(QStringLiteral("Country"), QStringLiteral("NL"), false)))
            s.glbLanguage = language;
        // From the first question on, Qt's buttons speak the language.
        QtTranslations::install(s.glbLanguage);
        return StepResult::go();
    case StartStep::SingleInstance:
        return singleInstance();
    case StartStep::Databases:
        return databases();
    case StartStep::ExServer: {
        // The server is there for forwarding: without a way to forward,
        // the dossiers do not offer it, whether the server opens or not.
        DbConnection probe;
        s.glbExServerActive = clsForwardDossier::CanForward() && modDataBase::fncOpenExServer(probe);
        return StepResult::go();
    }
    case StartStep::PasswordStepDone:
        // The file databases here have no password, so the first-use step
        // has nothing to do; the mark that it ran is kept all the same.
        if (General::fncGetSetting(kApplication, QStringLiteral("SETTINGS"), QStringLiteral("UPW"), QStringLiteral("0"))
                .toString()
            != QLatin1String("1"))
            // A mark that cannot be kept (the setting logs it) only lets
            // this empty step run again.
            (void)General::fncSaveSetting(kApplication, QStringLiteral("SETTINGS"), QStringLiteral("UPW"),
                                          QStringLiteral("1"));
        return StepResult::go();
    case StartStep::SchemaUpgrade: {
        clsUpdateDb update(m_prompts);
        update.setDbConnection(s.glbConnection);
        // A database the upgrade did not bring to this program's version
        // is left as it is: no indexes, identifier or import on tables that
        // may lack what they need. The upgrade has said why; the next
        // start resumes where it stopped.
        if (update.fncUpdateDb() != 0)
            return StepResult::end(1, true);
        // The look-ups of a new dossier need these; made once, when missing.
        if (const DbError error = modKeyIndexes::fncEnsureKeyIndexes(s.glbConnection); error.isError())
            qCWarning(lcStartUp).noquote() << "The key indexes could not be made:" << error.text();
        if (const DbError error = modKeyIndexes::fncEnsureSearchIndexes(s.glbConnection); error.isError())
            qCWarning(lcStartUp).noquote() << "The search indexes could not be made:" << error.text();
        // The document search reaches one day's documents through these.
        if (const DbError error = modDocSearchIndexes::fncEnsureDocSearchIndexes(s.glbConnection); error.isError())
            qCWarning(lcStartUp).noquote() << "The document search indexes could not be made:" << error.text();
        if (const DbError error = modWorkLoadIndexes::fncEnsureWorkLoadIndexes(s.glbConnection); error.isError())
            qCWarning(lcStartUp).noquote() << "The workload indexes could not be made:" << error.text();
        // Dossiers made before the window wrote their key columns, and
        // before a command filled their key field, hold their key in both
        // places from now on, and every look-up by key finds them; once
        // per database.
        // Two dossiers that hold one key are named, for the administrator
        // to merge (the maintenance page lists them too); neither changes.
        QList<DossierRecords::DoubleKey> doubles;
        if (DbError error; DossierRecords(s.glbConnection).fillKeysOnce(&error, &doubles) != 0)
            qCWarning(lcStartUp).noquote() << "The dossiers' keys could not be filled:" << error.text();
        for (const DossierRecords::DoubleKey &held : std::as_const(doubles)) {
            QStringList ids;
            for (const qint32 id : held.refIds)
                ids << QString::number(id);
            qCWarning(lcStartUp).noquote()
                << QStringLiteral("The key \"%1\" of the dossier type \"%2\" is held by the dossiers %3; merge them.")
                       .arg(held.key, held.typeDescription, ids.join(QStringLiteral(", ")));
        }
        return StepResult::go();
    }
    case StartStep::DocumentFolder:
        return documentFolder();
    case StartStep::ImportOffer:
        return importOffer();
    case StartStep::DbIdentifier:
        fncEnsureDbIdentifier();
        return StepResult::go();
    case StartStep::InitApp: {
        StepResult ended;
        StartUpSequence::fncInitApp(*this, m_prompts, &ended);
        return ended;
    }
    case StartStep::DocumentShare:
        return documentShare();
    case StartStep::Companions:
        if (m_services.companions)
            m_services.companions->startAll();
        return StepResult::go();

    case StartStep::InitLanguage:
        if (const qint32 language = languageOf(userSetting(QStringLiteral("Country"), QStringLiteral("NL"), true)))
            s.glbLanguage = language;
        QtTranslations::install(s.glbLanguage);
        return StepResult::go();
    case StartStep::Translation:
        s.glbTranslate = std::make_unique<clsTranslate>();
        s.glbTranslate->setDbConnection(s.glbConnection);
        m_lastLanguage = -1;
        fncSetLanguage(s.glbLanguage);
        return StepResult::go();
    case StartStep::UserName:
        m_userName = General::fncGetUserName();
        return StepResult::go();
    case StartStep::OpenDossiers:
        s.glbDossierFormCount = 0;
        return StepResult::go();
    case StartStep::SharedWindows:
        m_host.makeSharedWindows();
        return StepResult::go();
    case StartStep::UserPanel:
        m_host.showUserName(m_userName);
        return StepResult::go();
    case StartStep::Caption: {
        QString caption =
            translatedText(m_state.glbTranslate.get(), QStringLiteral("Archivon elektronische dossiers voor"));
        if (s.glbDbMode == 1)
            caption += QLatin1Char(' ') + translatedText(m_state.glbTranslate.get(), QStringLiteral("(Lokaal)"));
        m_host.setMainCaption(caption);
        return StepResult::go();
    }
    case StartStep::Splash:
        m_host.showSplash();
        return StepResult::go();
    case StartStep::Rights:
        return rights();
    case StartStep::MenuRights:
        m_host.fncSetMenuRights();
        return StepResult::go();
    case StartStep::RecentDossiers:
        m_host.fncFillMRU();
        return StepResult::go();
    case StartStep::CopyList:
        m_host.fncLoadCopyList();
        return StepResult::go();
    case StartStep::KeptDocuments: {
        // What waited when the program last ended waits again, and is
        // offered to the next dossier that gets the focus; what is gone
        // since, what no hand-over could name and a list that cannot be
        // read are said, not passed over.
        WaitingDocuments::KeptReport report;
        (void)WaitingDocuments::fncTakeKept(s, &report); // the log names each one
        if (const QString told = WaitingDocuments::fncKeptReportText(report, m_state.glbTranslate.get());
            !told.isEmpty())
            m_prompts.msgBox(told, int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return StepResult::go();
    }
    case StartStep::LocalDossiers:
        return localDossiers();
    case StartStep::Placement:
        return placement();
    case StartStep::Buttons:
        // No dossier type, and the user chose to end the program.
        if (m_host.SetButtons() == MainWindowHost::kEndProgram)
            return StepResult::end(0, true);
        return StepResult::go();
    case StartStep::TrayOrNormal:
        m_host.showMode(qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("ShowInSysTray"), QStringLiteral("0"), true))) == 1);
        return StepResult::go();
    case StartStep::StoreRecovery:
        recoverStore();
        return StepResult::go();
    case StartStep::CommandLine:
        if (!m_services.commandLine.isEmpty() && m_services.intake)
            m_services.intake->handler().fncHandleInputString(m_services.commandLine);
        return StepResult::go();
    case StartStep::OpenFromWindow:
        m_host.fncStartOpenFromWindow();
        return StepResult::go();
    case StartStep::Captions:
        m_host.translateCaptions();
        return StepResult::go();
    case StartStep::DdeTimer:
        if (m_services.intake)
            m_services.intake->enableTimer();
        return StepResult::go();
    }
    return StepResult::go();
}

MainStartUp::NoAnswerText MainStartUp::noAnswerText(qint32 prmLanguage)
{
    // Like the warning about a second copy, fixed texts by language: the
    // translations live in the database, which is not open yet.
    switch (prmLanguage) {
    case 2:
        return {QStringLiteral("Archivon does not respond"),
                QStringLiteral("Archivon is already running on this computer, but it does not respond.") + kCrLf
                    + QStringLiteral("Do you want to start Archivon anyway?")};
    case 3:
        return {QStringLiteral("Archivon reagiert nicht"),
                QStringLiteral("Archivon ist auf diesem Computer schon geöffnet, reagiert aber nicht.") + kCrLf
                    + QStringLiteral("Möchten Sie Archivon trotzdem starten?")};
    case 4:
        return {QStringLiteral("Archivon ne répond pas"),
                QStringLiteral("Archivon est déjà ouvert sur cet ordinateur, mais ne répond pas.") + kCrLf
                    + QStringLiteral("Voulez-vous quand même démarrer Archivon ?")};
    default:
        return {QStringLiteral("Archivon reageert niet"),
                QStringLiteral("Archivon is al geopend op deze computer, maar reageert niet.") + kCrLf
                    + QStringLiteral("Wilt u Archivon toch starten?")};
    }
}

StepResult MainStartUp::refusedCommand(const QString &prmWhy, const QString &prmMissingFile)
{
    // The channel's reason is English and technical: it goes to the log.
    // The person reads what happened and what to do, in the language of
    // the settings (the translations live in the database, which is not
    // open yet).
    qCWarning(lcStartUp).noquote() << "The running copy did not take the command:" << prmWhy;
    QString text;
    switch (m_state.glbLanguage) {
    case 2:
        text = prmMissingFile.isEmpty()
            ? QStringLiteral("Archivon is already running, but did not take the command. Try again in a few moments.")
            : QStringLiteral("The command file %1 does not exist; nothing was done.");
        break;
    case 3:
        text = prmMissingFile.isEmpty()
            ? QStringLiteral("Archivon ist schon geöffnet, hat den Befehl aber nicht angenommen. Versuchen Sie es in "
                             "einigen Augenblicken erneut.")
            : QStringLiteral("Die Befehlsdatei %1 existiert nicht; es wurde nichts getan.");
        break;
    case 4:
        text = prmMissingFile.isEmpty()
            ? QStringLiteral("Archivon est déjà ouvert, mais n'a pas accepté la commande. Réessayez dans quelques "
                             "instants.")
            : QStringLiteral("Le fichier de commande %1 n'existe pas ; rien n'a été fait.");
        break;
    default:
        text = prmMissingFile.isEmpty()
            ? QStringLiteral("Archivon is al geopend, maar heeft de opdracht niet aangenomen. Probeer het over enkele "
                             "ogenblikken opnieuw.")
            : QStringLiteral("Het opdrachtbestand %1 bestaat niet; er is niets gedaan.");
        break;
    }
    if (!prmMissingFile.isEmpty())
        text = text.arg(prmMissingFile);
    m_prompts.msgBox(text, int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
    return StepResult::end(2);
}

StepResult MainStartUp::singleInstance()
{
    if (!m_services.instance)
        return StepResult::go();
    QString why;
    switch (m_services.instance->claim(&why)) {
    case SingleInstance::Claim::First:
        return StepResult::go();
    case SingleInstance::Claim::Failed:
        qCWarning(lcStartUp).noquote() << "Working without the single-instance check:" << why;
        return StepResult::go();
    case SingleInstance::Claim::Running:
        break;
    }
    // The running copy works in a folder of its own: a command file named
    // from this start's folder goes over by its full path, and one that is
    // not there is said here, whether or not the running copy answers.
    QString file;
    const QString command = m_services.commandLine.isEmpty()
        ? QString()
        : CommandFile::fncWithFullPath(m_services.commandLine, QDir::currentPath(), &file);
    if (!file.isEmpty() && !QFileInfo::exists(file))
        return refusedCommand(QStringLiteral("%1: the command file does not exist.").arg(file), file);
    // A copy that holds the lock but does not answer (it hangs, or is
    // stopped) would swallow every later start: this start says so and
    // offers to go on in its place.
    if (!m_services.instance->answers(m_services.answerMs)) {
        const NoAnswerText words = noAnswerText(m_state.glbLanguage);
        if (m_prompts.msgBox(words.text, int(prompt::YesNo) | int(prompt::Exclamation), words.caption)
            != prompt::Yes)
            return StepResult::end(1);
        if (!m_services.instance->takeOver(&why))
            qCWarning(lcStartUp).noquote() << "Later starts cannot reach this copy:" << why;
        return StepResult::go();
    }
    // A second start with a command hands it over and ends without a word.
    if (!m_services.commandLine.isEmpty()) {
        if (m_services.instance->forward(command, 10000, &why))
            return StepResult::end(0);
        return refusedCommand(why);
    }
    QString caption, text;
    switch (m_state.glbLanguage) {
    case 1:
    case 4:
        caption = QStringLiteral("Archivon voor de tweede keer open");
        text = QStringLiteral("Archivon is reeds geopend op deze computer.");
        break;
    case 2:
        caption = QStringLiteral("Archivon startup warning");
        text = QStringLiteral("Archivon is allready opened on this computer.");
        break;
    case 3:
        caption = QStringLiteral("Archivon warnung");
        text = QStringLiteral("Archivon ist schon geöffnet.");
        break;
    default:
        break;
    }
    if (!text.isEmpty())
        m_prompts.msgBox(text, int(prompt::OkOnly) | int(prompt::Exclamation), caption);
    return StepResult::end(1);
}

StepResult MainStartUp::databases()
{
    const DbLocation::Opened opened = m_location.fncOpenDatabases();
    if (opened.kind == DbLocation::Opened::Failed)
        return StepResult::fail(opened.error);
    if (opened.kind == DbLocation::Opened::EndAtOnce)
        return StepResult::end(1);
    m_newDatabase = opened.newDatabase;
    // The one place the working connection is handed on: whoever asks for
    // the user or a right from here on asks this database.
    UserIdentity::instance().openSession(m_state.glbConnection, m_prompts);
    return StepResult::go();
}

const clsTranslate *MainStartUp::earlyTranslator()
{
    if (!m_state.glbTranslate) {
        // The questions speak the user's language; the translator's own
        // step makes it again from the same setting.
        const qint32 language = languageOf(userSetting(QStringLiteral("Country"), QStringLiteral("NL"), true));
        m_state.glbLanguage = language ? language : 1;
        m_state.glbTranslate = std::make_unique<clsTranslate>();
        m_state.glbTranslate->setDbConnection(m_state.glbConnection);
        m_lastLanguage = -1;
        fncSetLanguage(m_state.glbLanguage);
    }
    return m_state.glbTranslate.get();
}

StepResult MainStartUp::documentFolder()
{
    // A new office can store its first document at once: its folder is
    // asked for now, and one beside a new database file is what Enter
    // takes. A person who gives none is told where to set it when a
    // document is first stored.
    if (!m_newDatabase)
        return StepResult::go();
    DbError none;
    if (!ArchivonDocs::fncGetDocumentPath(m_state.glbConnection, &none).isEmpty())
        return StepResult::go();
    (void)DocumentFolder::fncAskAndRecord(m_prompts, earlyTranslator(), m_state.glbConnection,
                                          DocumentFolder::fncProposal(m_state.glbConnection));
    return StepResult::go();
}

StepResult MainStartUp::importOffer()
{
    PromptService &prompts = m_prompts;
    // An import that was stopped left the office incomplete: said at
    // every start until it is finished.
    if (const QString stopped =
            ImportRun::fncInterruptedNotice(DatabaseImport::fncInterruptedImport(m_state.glbConnection), nullptr);
        !stopped.isEmpty())
        prompts.msgBox(stopped, int(prompt::OkOnly) | int(prompt::Exclamation), QStringLiteral("Importeren"));
    // Offered only where it can be done: right after a new database (on a
    // server, or a new file) was made, and with a window to import in.
    if (!m_newDatabase || !m_host.canImport())
        return StepResult::go();
    const clsTranslate *translate = earlyTranslator();
    // A newcomer who presses Enter starts with the new office as it is,
    // not inside an import: No still opens the chooser of a database file
    // to import, so only Cancel imports nothing.
    const ImportSource::Opened opened = ImportSource::fncAskAndOpen(prompts, translate, 0, prompt::DefaultButton3);
    if (opened.abandoned) {
        prompts.msgBox(translatedText(translate, QStringLiteral("Er is niets geïmporteerd; de nieuwe database blijft "
                                                                "leeg. Importeren kan later via Extra, Instellingen, "
                                                                "pagina Onderhoud.")),
                       int(prompt::OkOnly) | int(prompt::Information),
                       translatedText(translate, QStringLiteral("Type database voor import selecteren")));
        return StepResult::go();
    }
    if (opened.cancelled())
        return StepResult::go();
    // A source that does not open is reported; the start-up goes on with
    // the new, empty database.
    if (opened.connection.isNull()) {
        prompts.msgBox(translatedText(translate, QStringLiteral("De database $%$ kan niet worden geopend: $%$"),
                                      {opened.named, opened.error}),
                       int(prompt::OkOnly) | int(prompt::Critical),
                       translatedText(translate, QStringLiteral("Type database voor import selecteren")));
        return StepResult::go();
    }
    DbConnection source = opened.connection;
    m_host.showImport(m_state.glbTranslate.get(), source, m_state.glbConnection);
    source.close();
    // The key fill at this start ran before the import brought dossiers
    // that may hold their key in the key field only.
    if (DbError error; DossierRecords(m_state.glbConnection).fillKeys(nullptr, &error) != 0)
        qCWarning(lcStartUp).noquote() << "The imported dossiers' keys could not be filled:" << error.text();
    return StepResult::go();
}

StepResult MainStartUp::documentShare()
{
    clsSettings settings;
    settings.setDbConnection(m_state.glbConnection);
    auto read = [&settings](const char *key) {
        QString value;
        if (!settings.GetSetting(QStringLiteral("Storage"), QLatin1String(key), value, true))
            value.clear();
        return value;
    };
    m_state.glbUseConnection = read("useconnection").toLower() == QLatin1String("true");
    if (!m_state.glbUseConnection)
        return StepResult::go();
    bool end = false;
    m_share.fncConnectNetworkShare(read("documentPath"), read("userid"), read("password"), &end);
    if (end)
        return StepResult::end(1, true);
    // The store may lie on the share, which was not there at the first
    // recovery; the commands that wait run only after this.
    recoverStore();
    return StepResult::go();
}

void MainStartUp::recoverStore()
{
    // An office without a store has nothing to recover; it hears so when
    // it stores.
    DbError why;
    const QString root = ArchivonDocs::fncGetDocumentPath(m_state.glbConnection, &why);
    if (root.isEmpty() || !QFileInfo(root).isDir())
        return;
    ArchivonDocumentStore store;
    if (const qint32 left = store.recoverStore(root, m_state.glbConnection))
        qCWarning(lcStartUp).noquote() << "The document store" << root
                                       << "was put in order in part; what is left is tried again at the next store:"
                                       << left;
}

StepResult MainStartUp::rights()
{
    auto auth = std::make_unique<clsUserAuth>();
    auth->setDbConnection(m_state.glbConnection);
    auth->setUserName(m_userName);
    const qint32 loaded = auth->LoadRights();
    m_state.glbUserAuth = std::move(auth);
    if (loaded != 0)
        return StepResult::fail({loaded, QStringLiteral("The rights of %1 could not be read.").arg(m_userName), {}});
    return StepResult::go();
}

bool MainStartUp::offlineWorkStays()
{
    const QString path = m_state.glbLocalDatabasePath;
    if (path.isEmpty())
        return false;
    DbError why;
    DbConnection local = DatabaseLocation::openFile(path, &why);
    if (local.isNull()) {
        // Its files are still kept: only copies of the office's ever go.
        qCWarning(lcStartUp).noquote() << "The local database" << path << "could not be opened:" << why.text();
        return false;
    }
    const clsTranslate *t = m_state.glbTranslate.get();
    const QString title = translatedText(t, QStringLiteral("Werk van buiten kantoor"));
    const OfflineWork::Found found = OfflineWork::fncFind(local, m_state.glbConnection);
    if (found.isEmpty())
        return false;
    if (found.error.isError()) {
        local.close();
        m_prompts.msgBox(found.lines(t).join(kCrLf) + kCrLf
                             + translatedText(t, QStringLiteral("Er wordt niets lokaal verwijderd.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), title);
        return true;
    }
    // A dossier that differs between the two comes home by no import (the
    // office's row stays): said, and kept, until a new copy to the local
    // database keeps the old one aside.
    if (found.dossiers.isEmpty() && found.tabsIn.isEmpty() && found.documents.isEmpty()) {
        local.close();
        m_prompts.msgBox(found.lines(t).join(kCrLf) + kCrLf
                             + translatedText(t, QStringLiteral("Deze dossiers zijn op kantoor anders dan in de lokale "
                                                                "database $%$. Er wordt niets lokaal verwijderd."),
                                              {path}),
                         int(prompt::OkOnly) | int(prompt::Information), title);
        return true;
    }
    // Asked with nothing open: the answer may take as long as it likes.
    const int answer = m_prompts.msgBox(
        translatedText(t, QStringLiteral("Buiten kantoor is gewerkt in de lokale database $%$. Dit staat nog niet in de "
                                         "gedeelde database:"),
                       {path})
            + kCrLf + found.lines(t).join(kCrLf) + kCrLf + kCrLf
            + translatedText(t, QStringLiteral("Wilt u dit nu naar de gedeelde database overbrengen? Bij Nee blijft "
                                               "alles lokaal staan en wordt het bij de volgende start opnieuw "
                                               "gevraagd.")),
        int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton1), title);
    if (answer != prompt::Yes) {
        local.close();
        return true;
    }
    const OfflineWork::Brought brought = OfflineWork::fncBringHome(local, m_state.glbConnection, t);
    local.close();
    // The key fill of this start ran before these dossiers came.
    if (DbError error; DossierRecords(m_state.glbConnection).fillKeys(nullptr, &error) != 0)
        qCWarning(lcStartUp).noquote() << "The keys of the dossiers brought home could not be filled:" << error.text();
    // Told once the import has ended: nothing of it is open now.
    QString report = brought.complete
        ? translatedText(t, QStringLiteral("Het werk van buiten kantoor staat nu in de gedeelde database."))
        : translatedText(t, QStringLiteral("Niet alles is overgebracht; wat niet is overgebracht blijft in de lokale "
                                           "database staan en wordt bij de volgende start opnieuw aangeboden:"))
            + kCrLf + brought.notHome.join(kCrLf);
    if (!brought.lines.isEmpty())
        report += kCrLf + kCrLf + brought.lines.join(kCrLf);
    m_prompts.msgBox(report, int(prompt::OkOnly) | int(brought.complete ? prompt::Information : prompt::Exclamation),
                     title);
    return !brought.complete;
}

StepResult MainStartUp::localDossiers()
{
    if (m_state.glbDbMode != 2)
        return StepResult::go();
    // What was made away from the office is offered to come home first,
    // and while any of it is only local, nothing local is offered for
    // deletion.
    if (offlineWorkStays())
        return StepResult::go();
    const QString local = m_state.glbLocalDocumentPath;
    if (m_host.hasDossiersToCopy() || !FileHandling::fncFolderExists(local))
        return StepResult::go();
    // A local store that holds nothing (a local database made, nothing
    // copied to it yet) leaves nothing to ask about.
    if (QDir(local).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
        return StepResult::go();
    const QString shared = DbLocation::documentPathOf(m_state.glbConnection);
    const QString localCanonical = QFileInfo(local).canonicalFilePath();
    if (!localCanonical.isEmpty() && localCanonical == QFileInfo(shared).canonicalFilePath())
        return StepResult::go();
    const QString refusal = FolderRemoval::localFolderRefusal(local, shared);
    if (!refusal.isEmpty()) {
        qCWarning(lcStartUp).noquote() << "The local document folder" << local << "is not offered for deletion:"
                                       << refusal;
        return StepResult::go();
    }
    // Only what the office holds too goes; the question names what stays.
    const clsTranslate *t = m_state.glbTranslate.get();
    const QStringList stays = FolderRemoval::fncNotCopies(local, shared);
    QString text = translatedText(t, QStringLiteral("Er staan nog dossiers lokaal. Wilt u deze verwijderen?")) + kCrLf
        + local + kCrLf;
    if (stays.isEmpty()) {
        text += translatedText(t, QStringLiteral("Het zijn kopieën van documenten op kantoor; er gaat niets verloren."));
    } else {
        text += translatedText(t, QStringLiteral("Alleen de kopieën van documenten op kantoor worden verwijderd. Deze "
                                                 "bestanden staan niet op kantoor en blijven staan:"));
        for (qsizetype i = 0; i < stays.size() && i < 10; ++i)
            text += kCrLf + stays.at(i);
        if (stays.size() > 10)
            text += kCrLf + translatedText(t, QStringLiteral("en nog $%$ andere."), {QString::number(stays.size() - 10)});
    }
    const int answer = m_prompts.msgBox(text, int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
                                        translatedText(t, QStringLiteral("Bevestigen verwijderen lokale dossiers")));
    if (answer == prompt::Yes) {
        const QStringList kept = FolderRemoval::fncDeleteCopies(local, shared);
        if (kept.size() > stays.size())
            qCWarning(lcStartUp).noquote() << "Not every copy in" << local << "could be deleted.";
    }
    return StepResult::go();
}

StepResult MainStartUp::placement()
{
    MainWindowHost::Placement placement;
    placement.top = qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("MainTop"), QStringLiteral("500"), true)));
    placement.left = qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("MainLeft"), QStringLiteral("500"), true)));
    placement.height = qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("MainHeight"), QStringLiteral("2000"), true)));
    placement.width = qint32(SimpelFunc::fncVal(userSetting(QStringLiteral("MainWidth"), QStringLiteral("500"), true)));
    m_host.placeWindow(placement);
    return StepResult::go();
}

qint32 MainStartUp::fncEnsureDbIdentifier()
{
    const DbConnection &connection = m_state.glbConnection;
    if (connection.isNull() || !connection.isOpen())
        return 0;
    // Two programs that start together on a new database must not each
    // write an identifier of their own: the read and the write are one
    // unit, and on a server one program at a time runs it.
    const bool mySql = connection.engine() == DbEngine::MySql;
    const QString lockName = QStringLiteral("LEFT(CONCAT('archivon-identifier-', DATABASE()), 64)");
    if (mySql) {
        RecordsetPtr lock = modData::fncOpenRecordset(QStringLiteral("SELECT GET_LOCK(%1, 30)").arg(lockName),
                                                      ado::adCmdText, connection);
        if (!lock->isOpen() || lock->Fields(0).Value().toInt() != 1) {
            qCWarning(lcStartUp) << "The database identifier is being written by another program.";
            return 0;
        }
    }
    {
        DbTransaction unit(connection);
        clsSettings settings;
        settings.setDbConnection(connection);
        QString identifier;
        if (!settings.GetSetting(QStringLiteral("Unique"), QStringLiteral("Identifier"), identifier, true)
            && !settings.lastError().isError()) {
            QString guid;
            if (modCreateGuid::fncCreateGuid(guid) == 0
                && settings.SaveSetting(QStringLiteral("Unique"), QStringLiteral("Identifier"), guid))
                unit.commit();
            else
                qCWarning(lcStartUp).noquote() << "The database identifier could not be written:"
                                               << settings.lastError().text();
        }
    }
    // A lock that cannot be released now goes with the connection; the
    // refusal is in the log.
    if (mySql)
        (void)dbExecute(connection, QStringLiteral("SELECT RELEASE_LOCK(%1)").arg(lockName));
    return 0;
}

qint32 MainStartUp::fncSetLanguage(qint32 prmLanguage)
{
    clsTranslate *translate = m_state.glbTranslate.get();
    const bool unchanged = translate && translate->Loaded() && prmLanguage == m_lastLanguage;
    if (translate && !m_state.glbConnection.isNull() && !unchanged) {
        translate->setLanguage(prmLanguage);
        // Texts that cannot be read come back in Dutch, their keys; the
        // program stays usable and the log says why.
        if (const qint32 failed = translate->Load())
            qCWarning(lcStartUp).noquote() << "The texts of language" << prmLanguage << "could not be read:" << failed;
    }
    m_lastLanguage = prmLanguage;
    return 0;
}
