/*
 * Finds the program's database at startup, opens it and records the outcome in the shared
 * MainState. fncOpenDatabases drives it: it looks up a local and a shared name through the INI
 * file, then goes either to openServer or through the files, where missing, empty, foreign and
 * unopenable ones part ways. glbDbMode carries the result between the steps: 1 for the local file
 * alone, 2 for local and shared, 3 without a local one. The helpers that return an Opened talk to
 * the user themselves, and its kind says whether the startup goes on.
 */
#include "DbLocation.h"

#include "BusyIndicator.h"
#include "DatabaseLocation.h"
#include "FileHandling.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsSettings.h"
#include "modDataBase.h"
#include "modDataBase_maintenance.h"

#include <QCoreApplication>
#include <QDate>
#include <QFileInfo>
#include <QLoggingCategory>

#include <utility>

Q_LOGGING_CATEGORY(lcDbLocation, "archivon.startup.database")

namespace {

using SimpelFunc::kCrLf;

} // namespace

// Seams the caller left out get the real function, so the other methods call them without a test.
// The lambdas that hold this are valid only while the object stays at its address; they fetch the
// date and the translator at each call, not here.
DbLocation::DbLocation(MainState &state, PromptService &prompts, Seams seams)
    : m_state(state)
    , m_prompts(prompts)
    , m_seams(std::move(seams))
{
    if (m_seams.iniPath.isEmpty())
        m_seams.iniPath = defaultIniPath();
    if (!m_seams.fixDatabase)
        m_seams.fixDatabase = [this](const QString &path) {
            return modDataBase::fncFixDatabase(m_prompts, path, QDate::currentDate(), translator());
        };
    if (!m_seams.unlockAndRepair)
        m_seams.unlockAndRepair = [this](const QString &path) {
            return modDataBase::fncUnlockAndRepair(m_prompts, path, QDate::currentDate(), translator());
        };
    if (!m_seams.createNewFromOldDb)
        m_seams.createNewFromOldDb = [this](const QString &path) {
            return modDataBase::fncCreateNewFromOldDb(m_prompts, path, QDate::currentDate(), translator());
        };
    if (!m_seams.hasBackups)
        m_seams.hasBackups = [](const QString &path) { return modDataBase::fncHasBackups(path); };
    if (!m_seams.selectDatabase)
        m_seams.selectDatabase = [](const QStringList &) { return 0; };
}

QString DbLocation::documentPathOf(const DbConnection &connection)
{
    // Uses a settings object of its own, bound to the given connection, so the path comes from
    // that database whatever glbConnection holds.
    clsSettings settings;
    settings.setDbConnection(connection);
    QString path;
    settings.GetSetting(QStringLiteral("Storage"), QStringLiteral("documentPath"), path, true);
    settings.CloseObject();
    return path;
}

QString DbLocation::defaultIniPath()
{
    return DatabaseLocation::iniPathBeside(QCoreApplication::applicationFilePath());
}

qint32 DbLocation::fncGetDbPath(const QString &prmName, QString &prmPath)
{
    DbError error;
    // As fncOpenDatabases reads the result, 0 stands for a file named in prmPath, -1 for a server
    // that is not MySQL, and other values for a MySQL server. An error is shown here, but the
    // result still goes back to the caller.
    const qint32 result = DatabaseLocation::fncGetDbPath(m_seams.iniPath, prmName, prmPath, m_seams.selectDatabase, &error);
    if (error.isError())
        showError(m_prompts, QStringLiteral("fncGetDbPath"), error.description, error.number);
    return result;
}

bool DbLocation::fncConnectDatabase(const QString &prmPath, DbConnection &prmConnection)
{
    // Emptied first, so that a connection the caller held before does not pass for a result when
    // this returns false.
    prmConnection = DbConnection();
    // Without a file there is nothing to wait for, and nothing to show.
    if (prmPath.isEmpty() || !QFileInfo(prmPath).isFile())
        return false;
    // The file that was looked at before is open already: taken as it is,
    // with nothing to wait for and no box that would only flash.
    if (!m_checked.connection.isNull() && m_checked.path == prmPath) {
        // Taken out rather than copied: the connection is handed over once, and a later call for
        // the same path opens the file anew.
        prmConnection = std::exchange(m_checked.connection, DbConnection());
        m_checked.path.clear();
        return true;
    }
    std::unique_ptr<BusyIndicator> busy = BusyIndicator::create();
    // A language the person never chose keeps the box's own texts.
    if (m_state.glbLanguage >= clsTranslate::Dutch && m_state.glbLanguage <= clsTranslate::French) {
        busy->setCaption(say(QStringLiteral("Database connectie")));
        busy->setText(say(QStringLiteral("Bezig met het leggen van de verbinding met de database")));
    }
    // Shown, and the message loop run once (showBusy does both).
    busy->showBusy();

    DbError why;
    prmConnection = DatabaseLocation::openFile(prmPath, &why);
    const bool opened = !prmConnection.isNull();
    if (!opened)
        qCWarning(lcDbLocation).noquote() << "The database" << prmPath << "did not open:" << why.description;
    busy->closeBusy();
    return opened;
}

QString DbLocation::say(const MainState &state, const QString &dutch, const QStringList &parameters)
{
    clsTranslate own;
    return translatorOf(state, own)->GetText(dutch, parameters);
}

// Gives the program's translator when there is one, otherwise the caller's own, set to the current
// language. The pointer may refer to own, so it must not outlive that object.
const clsTranslate *DbLocation::translatorOf(const MainState &state, clsTranslate &own)
{
    if (state.glbTranslate)
        return state.glbTranslate.get();
    own.setLanguage(state.glbLanguage);
    return &own;
}

QString DbLocation::pathLine(const QString &path) const
{
    return say(QStringLiteral("(pad = $%$)"), {path});
}

DbConnection DbLocation::openServer(DbError &error)
{
    modDataBase::DataSourceEntry source = modDataBase::fncReadDataSource(QStringLiteral("ArchivonDb"));
    // Other programs of the system take the password from the data
    // source's own entry; without one the person is asked, once a session,
    // and it is kept nowhere else.
    if (source.kind == modDataBase::DataSourceKind::MySql && !source.hasPassword) {
        // Cancelling counts as asked: the password stays empty, the connection is tried with it,
        // and later calls do not ask again.
        if (!m_serverPasswordAsked) {
            bool accepted = false;
            m_serverPassword = m_prompts.passwordBox(
                say(QStringLiteral("Wachtwoord van $%$ voor de database $%$:"),
                    {source.server.user, source.server.database}),
                PromptService::applicationTitle(), &accepted);
            if (!accepted)
                m_serverPassword.clear();
            m_serverPasswordAsked = true;
        }
        source.server.password = m_serverPassword;
    }
    DbError why;
    DbConnection connection = modDataBase::fncOpenDataSource(source, QString(), &why);
    if (connection.isNull() || !connection.isOpen()) {
        // The error gets a text even when the layer below gave none; saidServerUnreachable
        // searches that text.
        error = {ado::adErrEngine,
                 why.description.isEmpty() ? QStringLiteral("The database ArchivonDb did not open.") : why.description,
                 {}};
        return {};
    }
    return connection;
}

// Tells a server that cannot be reached from other failures. True means the user has been told and
// the startup can end; false means nothing was shown and the error is still the caller's to
// report.
bool DbLocation::saidServerUnreachable(const DbError &error)
{
    const modDataBase::DataSourceEntry source = modDataBase::fncReadDataSource(QStringLiteral("ArchivonDb"));
    if (source.kind != modDataBase::DataSourceKind::MySql)
        return false;
    const MySqlParams &server = source.server;
    // The client's own words for a server it did not reach (2002, 2003,
    // 2005, 2013), or a socket that is not there.
    static const char *const unreached[] = {"Can't connect", "Unknown server host", "Unknown MySQL server host",
                                            "Lost connection"};
    // A named socket that does not exist settles it, whatever the error says; otherwise one of the
    // phrases must occur in the description, in upper or lower case.
    bool away = !server.socket.isEmpty() && !QFileInfo::exists(server.socket);
    for (const char *words : unreached)
        away = away || error.description.contains(QLatin1String(words), Qt::CaseInsensitive);
    if (!away)
        return false;
    // Without a socket, host db1 and port 3306 give "db1:3306"; with one, its path is shown
    // instead.
    const QString where = server.socket.isEmpty() ? QStringLiteral("%1:%2").arg(server.host).arg(server.port)
                                                  : server.socket;
    const QString text = say(QStringLiteral("De databaseserver is niet bereikbaar. De database $%$ is gezocht op $%$. "
                                            "Controleer of de server draait."),
                             {server.database, where});
    m_prompts.msgBox(text + kCrLf + kCrLf + error.description,
                     int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
    return true;
}

// Changes the state only after the open has succeeded. On false, glbDbMode is as before, and
// sharedStillFails relies on that: it must still find 1 there when the local file is open.
bool DbLocation::openSharedFile(const QString &path, bool localOpen)
{
    DbConnection shared;
    if (!fncConnectDatabase(path, shared))
        return false;
    // The mode says which connections the program holds.
    m_state.glbDbMode = localOpen ? 2 : 3;
    m_state.glbConnection = shared;
    return true;
}

// The last step when a repair or restore did not help. Mode 1 means the local database is open, so
// the user may go on with it; in mode 3, or when the user declines, the program ends. An Opened
// with its kind left at the default means go on.
DbLocation::Opened DbLocation::sharedStillFails(const QString &path, DbConnection &local)
{
    PromptService &prompts = m_prompts;
    const QString where = kCrLf + pathLine(path);
    Opened result;
    if (m_state.glbDbMode == 1) {
        const int answer = prompts.msgBox(say(QStringLiteral("De gedeelde database kan niet worden geopend, ook niet "
                                                             "na herstel."))
                                              + where + kCrLf
                                              + say(QStringLiteral("Wilt u met de lokale database werken?")),
                                          int(prompt::YesNo) | int(prompt::Question),
                                          PromptService::applicationTitle());
        if (answer == prompt::Yes) {
            m_state.glbConnection = local;
            return result;
        }
    } else {
        prompts.msgBox(say(QStringLiteral("De database kan niet worden geopend, ook niet na herstel. Neem contact op "
                                          "met uw beheerder. Het programma wordt afgesloten."))
                           + where,
                       int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
    }
    result.kind = Opened::EndAtOnce;
    return result;
}

// The missing flag changes only the wording of the question. The state is touched after the file
// has been made, so a refusal or a failure leaves mode and connection alone and ends the program.
DbLocation::Opened DbLocation::offerNewFile(const QString &path, bool missing)
{
    PromptService &prompts = m_prompts;
    const QString where = kCrLf + pathLine(path);
    Opened result;
    const int answer = prompts.msgBox(
        say(missing ? QStringLiteral("De database bestaat nog niet.") : QStringLiteral("De database is leeg.")) + where
            + kCrLf + say(QStringLiteral("Wilt u hier een nieuwe database maken?")),
        int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton1), PromptService::applicationTitle());
    if (answer != prompt::Yes) {
        result.kind = Opened::EndAtOnce;
        return result;
    }
    QString why;
    const DbConnection made = modDataBase::fncNewFileDatabase(path, &why);
    if (made.isNull()) {
        prompts.msgBox(say(QStringLiteral("De nieuwe database kan niet worden gemaakt: $%$"), {why}) + where,
                       int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
        result.kind = Opened::EndAtOnce;
        return result;
    }
    // With a local database open the mode goes from 1 to 2, as the new file becomes the shared
    // one; otherwise it is 3.
    m_state.glbDbMode = m_state.glbDbMode == 1 ? 2 : 3;
    m_state.glbConnection = made;
    result.newDatabase = true;
    return result;
}

DbLocation::Opened DbLocation::refuseForeignFile(const QString &path)
{
    m_prompts.msgBox(
        say(QStringLiteral("Het bestand is geen database van Archivon en wordt niet gebruikt of gewijzigd. Geef in het "
                           "INI-bestand een database van Archivon op, of een nieuw bestand."))
            + kCrLf + pathLine(path),
        int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
    Opened result;
    result.kind = Opened::EndAtOnce;
    return result;
}

// The order matters: the local name comes first, then the choice for a server, then the shared
// file, because later steps read the glbIsServerDb and glbDbMode that earlier ones set.
DbLocation::Opened DbLocation::fncOpenDatabases()
{
    Opened result;
    MainState &s = m_state;

    QString localPath;
    qint32 found = fncGetDbPath(QStringLiteral("ArchivonLocalDb"), localPath);
    if (found != 0) {
        s.glbIsServerDb = true;
        s.glbIsMySql = found != -1;
    } else if (!localPath.isEmpty() && FileHandling::fncFileExists(localPath)) {
        m_seams.fixDatabase(localPath);
    } else if (!localPath.isEmpty()) {
        // Named but not there: said, so that nobody copies dossiers to a
        // database the program does not use.
        m_prompts.msgBox(
            say(QStringLiteral("De lokale database is niet gevonden; het programma werkt zonder lokale database. Stel "
                               "deze opnieuw in op de pagina Overigen van de instellingen."))
                + kCrLf + pathLine(localPath),
            int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
    }
    QString sharedPath;
    found = fncGetDbPath(QStringLiteral("ArchivonDb"), sharedPath);
    // Either name can turn the program to a server; when both do, this second lookup decides
    // whether it is MySQL.
    if (found != 0) {
        s.glbIsServerDb = true;
        s.glbIsMySql = found != -1;
    }

    DbConnection local;
    if (s.glbIsServerDb) {
        s.glbDbMode = 3;
    } else if (fncConnectDatabase(localPath, local)) {
        s.glbDbMode = 1;
        // Provisional: openSharedFile or offerNewFile replaces this connection once a shared file
        // is open. The local paths are stored separately, so they stay known after that.
        s.glbConnection = local;
        s.glbLocalDocumentPath = documentPathOf(local);
        s.glbLocalDatabasePath = localPath;
    } else {
        s.glbDbMode = 3;
    }

    if (s.glbIsServerDb) {
        DbConnection server = openServer(result.error);
        if (server.isNull()) {
            // EndAtOnce when the user has already been told why; Failed leaves result.error for
            // the caller to report.
            result.kind = saidServerUnreachable(result.error) ? Opened::EndAtOnce : Opened::Failed;
            return result;
        }
        s.glbConnection = server;
        clsSettings settings;
        settings.setDbConnection(server);
        result.newDatabase = modDataBase::fncCheckDatabase(m_prompts, server, settings, s.glbIsMySql ? 1 : 0,
                                                         translator())
            == 1;
        return result;
    }

    // What is there decides before anything opens it: an empty file is
    // room for a new database, and a file of another kind is never
    // repaired, restored over or made into one.
    // The look opens a database file; that connection is the one the
    // program goes on with, so that the file is read in once.
    const modDataBase::FileState state = sharedPath.isEmpty()
        ? modDataBase::FileState::Missing
        : modDataBase::fncFileState(sharedPath, &m_checked.connection);
    // The path is kept with the connection, because fncConnectDatabase hands it out only for
    // exactly the same string.
    m_checked.path = sharedPath;
    if (state == modDataBase::FileState::Foreign)
        return refuseForeignFile(sharedPath);
    if (state == modDataBase::FileState::Empty)
        return offerNewFile(sharedPath, false);

    // A missing file comes this way too: the open returns false without showing a box, and the
    // cases below sort out what to do.
    const bool opened = openSharedFile(sharedPath, s.glbDbMode == 1);
    // Drops what the look left behind, so that a connection from before a repair or restore is not
    // taken for the file as it is afterwards.
    m_checked = {};
    if (opened)
        return result;

    if (FileHandling::fncFileExists(sharedPath)) {
        // The file is there but does not open: repaired, then tried once
        // more.
        m_seams.unlockAndRepair(sharedPath);
        if (openSharedFile(sharedPath, s.glbDbMode == 1))
            return result;
        return sharedStillFails(sharedPath, local);
    }

    bool hasFolder = false;
    const QString folder = FileHandling::fncGetParentFolder(sharedPath, &hasFolder);
    PromptService &prompts = m_prompts;
    const QString where = kCrLf + pathLine(sharedPath);
    // A new office: a file named in a folder that is there and may be
    // written, without backups to restore.
    if (!sharedPath.isEmpty() && hasFolder && FileHandling::fncFolderExists(folder)
        && QFileInfo(folder).isWritable() && !m_seams.hasBackups(sharedPath))
        return offerNewFile(sharedPath, true);
    // Reached when there are backups or the folder cannot be written: the user is offered a
    // restore here instead of a new file.
    if (!sharedPath.isEmpty() && hasFolder && FileHandling::fncFolderExists(folder)) {
        const int answer = prompts.msgBox(
            say(QStringLiteral("Database bestaat niet of is niet benaderbaar. Databasepad is wel correct en "
                               "benaderbaar. Neem contact op met uw beheerder."))
                + where + kCrLf
                + say(QStringLiteral("Wilt u proberen om een backup te herstellen zodat Archivon weer kan starten?")),
            int(prompt::YesNo) | int(prompt::Critical), PromptService::applicationTitle());
        if (answer != prompt::Yes) {
            result.kind = Opened::EndAtOnce;
            return result;
        }
        m_seams.createNewFromOldDb(sharedPath);
        if (openSharedFile(sharedPath, s.glbDbMode == 1))
            return result;
        return sharedStillFails(sharedPath, local);
    }

    // The shared folder cannot be reached, but the local database is open and already in
    // glbConnection, so the program goes on with it and shows no message.
    if (s.glbDbMode == 1)
        return result;
    prompts.msgBox(say(QStringLiteral("Databasepad is niet benaderbaar. Neem contact op met uw beheerder. Het programma "
                                  "wordt afgesloten.")) + where,
                   int(prompt::OkOnly) | int(prompt::Critical), PromptService::applicationTitle());
    result.kind = Opened::EndAtOnce;
    return result;
}
