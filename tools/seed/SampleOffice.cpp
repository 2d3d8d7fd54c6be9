/*
 * Builds a sample office as a local file database or on a MariaDB server, and points the program
 * at it. prepare() makes and fills the database file, then the folders, then the INI entry;
 * prepareServer() checks the name and the INI file, creates the database, fills it when it has no
 * tables, and then writes the data source and the INI entry. Both share fill(), which sets up
 * settings, types and dossiers over an open connection. Helpers that return a QString report
 * failure by its text, and an empty one means success. The INI file comes last, so a run that
 * fails earlier leaves the program's configuration as it was.
 */
#include "SampleOffice.h"

#include "DatabaseFileLock.h"
#include "DocumentFolder.h"
#include "DossierRecords.h"
#include "FileHandling.h"
#include "PrivateProfile.h"
#include "PromptService.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modDataBase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstring>

namespace SampleOffice {

namespace {

// The sample office's document store is made as a new office's is: its
// user's alone, the stored documents and their folders taking the store
// folder's bits. A folder that is there already keeps its own.
bool makeStore(const QString &prmPath)
{
    // Only success or failure is passed on; the callers put the folder's name into a message of
    // their own.
    return !DocumentFolder::fncMake(prmPath).isError();
}

} // namespace

namespace {

// The numbers go to CreateField() as they stand. inDescription is more than a flag: the tables in
// fill() use 0, 1 and 2.
struct SampleField {
    const char *name;
    int isKey;
    int isSearch;
    int inDescription;
};

struct SampleType {
    const char *key;
    const char *description;
    QList<SampleField> fields;
    QList<std::pair<const char *, const char *>> tabs; // tab type, description
};

// The loops in fill() take their length from these arrays, so each name gives one relation
// dossier: 24 here, numbered 1001 to 1024.
const char *const kNames[] = {"De Vries", "Jansen", "Bakker", "Visser", "Smit", "Meijer", "De Boer", "Mulder",
                              "De Groot", "Bos", "Vos", "Peters", "Hendriks", "Van Leeuwen", "Dekker", "Brouwer",
                              "De Wit", "Dijkstra", "Smits", "De Graaf", "Van der Meer", "Van der Linden",
                              "Kok", "Jacobs"};
const char *const kPlaces[] = {"Amsterdam", "Utrecht", "Zwolle", "Groningen", "Arnhem", "Delft", "Leiden", "Breda"};
// The position of a project also gives the month of its start date, so this list can hold at most
// twelve entries.
const char *const kProjects[] = {"Verbouwing kantoor", "Nieuwe website", "Jaarrekening", "Verhuizing archief",
                                 "Aanbesteding schoonmaak", "Personeelsgids", "Inrichting magazijn", "Subsidieaanvraag",
                                 "Klanttevredenheid", "Energiescan", "Digitalisering", "Opleidingsplan"};

// The order of calls matters: the type is created, its fields are added and then written together
// by UpdateCurrentType(), and the tabs follow. The closing GetType() loads the finished type into
// the caller's object, which seedDossier() then works from.
QString seedType(const DbConnection &connection, const SampleType &sample, clsDossierType &type)
{
    type.setDbConnection(connection);
    if (type.CreateType(QLatin1String(sample.key), QLatin1String(sample.description)) != 0)
        return QStringLiteral("The dossier type %1 was not made: %2").arg(QLatin1String(sample.key), type.lastError().text());
    int order = 0;
    // Numbering starts at 1 and follows the list, and the value lists in fill() keep the same
    // order.
    for (const SampleField &field : sample.fields)
        type.CreateField(++order, QLatin1String(field.name), field.isKey, field.isSearch, field.inDescription);
    if (type.UpdateCurrentType() != 0)
        return QStringLiteral("The fields of %1 were not written: %2").arg(QLatin1String(sample.key), type.lastError().text());
    for (const auto &[tabType, description] : sample.tabs) {
        if (type.CreateTab(QLatin1String(tabType), QLatin1String(description)) != 0)
            return QStringLiteral("The tab %1 was not made: %2").arg(QLatin1String(description), type.lastError().text());
    }
    return type.GetType(QLatin1String(sample.key)) == 0 ? QString() : type.lastError().text();
}

// The type must have been loaded by seedType(), and values holds one text for each of its fields,
// in field order. The new dossier's refId is received but not passed on, since nothing here refers
// back to a dossier.
QString seedDossier(const DbConnection &connection, const clsDossierType &type, const QString &key,
                    const QStringList &values)
{
    const DossierRecords records(connection);
    const QList<clsDossierTab> tabs = records.firstTabs(type);
    qint32 refId = 0;
    DbError error;
    if (records.create(type, {key, values, QString(), true}, &tabs, DossierRecords::TabOrder::OwnOrder, refId, nullptr,
                       &error)
        != 0)
        return QStringLiteral("The dossier %1 was not made: %2").arg(key, error.text());
    return {};
}

} // namespace

// For /opt/app/desk.exe this gives /opt/app/desk.ini and /opt/app/sample/ArchivonDb.db. Only the
// last suffix is dropped, so desk.v2.exe becomes desk.v2.ini.
Layout layoutFor(const QString &programPath)
{
    const QFileInfo program(programPath);
    const QString folder = program.absolutePath();
    return {folder + QLatin1Char('/') + program.completeBaseName() + QStringLiteral(".ini"),
            folder + QStringLiteral("/sample/ArchivonDb.db"), folder + QStringLiteral("/sample/Documents"),
            folder + QStringLiteral("/sample/Import")};
}

bool isConfigured(const QString &iniPath)
{
    if (!QFileInfo(iniPath).isFile())
        return false;
    const PrivateProfile ini(iniPath);
    // Either key is enough. A numberofDb that is missing or not a number reads as 0 and does not
    // count, and neither does an archivondb without a value, which is what writeServerFiles()
    // leaves behind.
    return !ini.value(QStringLiteral("settings"), QStringLiteral("archivondb")).isEmpty()
        || ini.value(QStringLiteral("settings"), QStringLiteral("numberofDb"), QStringLiteral("0")).toInt() > 0;
}

// Stops at the first error and returns its text, without undoing what was written before.
// makeDatabase() therefore runs it on a temporary file that a failure throws away.
QString fill(const DbConnection &connection, const QString &documentPath, const QString &importPath)
{
    clsSettings settings;
    settings.setDbConnection(connection);
    if (!settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), documentPath))
        return settings.lastError().text();
    // The folder a document is handed over from by name, so that storing a
    // document into a dossier from outside works on the sample office.
    if (!settings.SaveSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"), importPath))
        return settings.lastError().text();
    // Each cabinet in a colour of its own, as an office would set them.
    if (!settings.SaveSetting(QStringLiteral("Cabinet Relatie"), QStringLiteral("Color"), QStringLiteral("Bleu"))
        || !settings.SaveSetting(QStringLiteral("Cabinet Project"), QStringLiteral("Color"), QStringLiteral("DarkGreen")))
        return settings.lastError().text();

    // The numbers after each field name are key, search and description, in the order of
    // SampleField. The type's key must stay the word used in "Cabinet Relatie" above, or the
    // colour no longer belongs to this cabinet.
    const SampleType relations{"Relatie",
                             "Relaties",
                             {{"Relatienummer", 1, 1, 1}, {"Naam", 0, 1, 2}, {"Woonplaats", 0, 1, 0}, {"Telefoon", 0, 0, 0}},
                             {{"Corr", "Correspondentie"}, {"Contr", "Contracten"}, {"Fact", "Facturen"}}};
    const SampleType projects{"Project",
                            "Projecten",
                            {{"Projectcode", 1, 1, 1}, {"Omschrijving", 0, 1, 2}, {"Opdrachtgever", 0, 1, 0},
                             {"Startdatum", 0, 0, 0}},
                            {{"Off", "Offertes"}, {"Tek", "Tekeningen"}, {"Versl", "Verslagen"}}};

    // The cabinet of the mail program's contacts: the add-in opens a
    // contact's dossier in it, keyed by the contact's own id, with the name
    // and the address as its values.
    const SampleType contacts{"Outlook contacts Type",
                              "Contactpersonen",
                              {{"Naam", 0, 1, 1}, {"Straat", 0, 0, 0}, {"Postcode", 0, 0, 0}, {"Woonplaats", 0, 1, 2}},
                              {{"Mail", "Mail"}, {"Corr", "Correspondentie"}}};

    // Each type has an object of its own, because it stays loaded for the dossiers made further
    // down.
    clsDossierType relationType;
    if (QString why = seedType(connection, relations, relationType); !why.isEmpty())
        return why;
    clsDossierType projectType;
    if (QString why = seedType(connection, projects, projectType); !why.isEmpty())
        return why;
    clsDossierType contactType;
    if (QString why = seedType(connection, contacts, contactType); !why.isEmpty())
        return why;

    const int nameCount = int(std::size(kNames));
    const int placeCount = int(std::size(kPlaces));
    for (int i = 0; i < nameCount; ++i) {
        const QString number = QString::number(1001 + i);
        // The first entry repeats the dossier's key, as the key field comes first. Places repeat
        // after eight names: i = 0 gives 1001, De Vries, Amsterdam, 020-5550100, and i = 23 gives
        // 1024, Jacobs, Breda, 043-5550951.
        const QStringList values = {number, QLatin1String(kNames[i]), QLatin1String(kPlaces[i % placeCount]),
                                    QStringLiteral("0%1-%2").arg(20 + i % 60).arg(5550100 + i * 37)};
        if (QString why = seedDossier(connection, relationType, number, values); !why.isEmpty())
            return why;
    }
    for (int i = 0; i < int(std::size(kProjects)); ++i) {
        // Padded to three digits, so the codes run from P-2024-001 to P-2024-012 and sort as text
        // in their own order.
        const QString code = QStringLiteral("P-2024-%1").arg(i + 1, 3, 10, QLatin1Char('0'));
        // Steps of five through the 24 names give each project a different client: i = 1 takes
        // Meijer and i = 5 wraps round to Jansen (25 % 24 = 1). The client is stored as plain
        // text. The date moves two days and one month at a time, from 01-01-2024 to 23-12-2024.
        const QStringList values = {code, QLatin1String(kProjects[i]), QLatin1String(kNames[(i * 5) % nameCount]),
                                    QStringLiteral("%1-%2-2024").arg(1 + i * 2, 2, 10, QLatin1Char('0')).arg(1 + i, 2, 10, QLatin1Char('0'))};
        if (QString why = seedDossier(connection, projectType, code, values); !why.isEmpty())
            return why;
    }
    return {};
}

namespace {

QString makeDatabase(const Layout &layout)
{
    const QString folder = QFileInfo(layout.databasePath).absolutePath();
    if (!QDir().mkpath(folder))
        return QStringLiteral("The folder %1 could not be made.").arg(folder);
    // Made under a temporary name and given its own only when whole, so a
    // failed run leaves no half-filled database behind.
    QTemporaryFile work(folder + QStringLiteral("/.ArchivonDb-XXXXXX"));
    // Opening is what creates the file and settles its unique name. It lies in the target's own
    // folder, so putting it in place does not cross file systems.
    if (!work.open())
        return work.errorString();
    // Closing keeps the file and its name, and lets SQLite open it by that name.
    work.close();
    {
        // The block ends the connection and the updater that uses it before the file is moved.
        // Inside, the order is fixed: base tables, then the schema updates, then the contents,
        // which need the current schema.
        QString why;
        const DbConnection connection = DbConnection::openSqlite(work.fileName(), &why);
        if (connection.isNull())
            return why;
        if (const DbError made = modDataBase::fncCreateFileDatabase(connection); made.isError())
            return made.text();
        clsUpdateDb update(PromptService::instance());
        update.setDbConnection(connection);
        if (update.fncUpdateDb() != 0)
            return update.lastError().text();
        if (QString why = fill(connection, layout.documentPath, layout.importPath); !why.isEmpty())
            return why;
    }
    // The lock file is named after the temporary database, and QTemporaryFile removes only its own
    // file, so this one would stay behind.
    QFile::remove(DatabaseFileLock::lockPathFor(work.fileName()));
    if (const DbError placed = FileHandling::placeFile(work.fileName(), layout.databasePath, false); placed.isError())
        return QStringLiteral("The database could not be put in place: %1").arg(placed.description);
    // Reached only once the database is in place. On every earlier return the destructor still
    // deletes the temporary file.
    work.setAutoRemove(false);
    return {};
}

// Sets the one key of the INI that is the sample's own; every other line a
// person put there stays.
QString writeIni(const QString &iniPath, const QString &databasePath)
{
    // A missing file is started with its section header through QSaveFile, so a failed write
    // leaves no partial INI. An existing file goes straight to writeValue(). An empty databasePath
    // is allowed and blanks the entry.
    if (!QFileInfo::exists(iniPath)) {
        QSaveFile ini(iniPath);
        if (!ini.open(QIODevice::WriteOnly | QIODevice::Text))
            return ini.errorString();
        ini.write("; The databases of the program next to this file.\n[settings]\n");
        if (!ini.commit())
            return ini.errorString();
    }
    QString why;
    return PrivateProfile::writeValue(iniPath, QStringLiteral("settings"), QStringLiteral("archivondb"), databasePath,
                                      &why)
        ? QString()
        : why;
}

} // namespace

// message may be null; the outcome is returned either way. Configured comes back before anything
// on disk is touched.
Outcome prepare(const Layout &layout, QString *message)
{
    auto say = [message](const QString &text) {
        if (message)
            *message = text;
    };
    if (isConfigured(layout.iniPath)) {
        say(QStringLiteral("%1 names a database already; nothing was changed.").arg(layout.iniPath));
        return Outcome::Configured;
    }
    // Remembered before makeDatabase() runs, because afterwards the file exists in both cases and
    // Created could not be told from Pointed.
    const bool exists = QFileInfo::exists(layout.databasePath);
    if (!exists) {
        if (QString why = makeDatabase(layout); !why.isEmpty()) {
            say(why);
            return Outcome::Failed;
        }
    }
    // Done for an existing database too, whose folders may be missing.
    for (const QString &folder : {layout.documentPath, layout.importPath}) {
        if (!makeStore(folder)) {
            say(QStringLiteral("The folder %1 could not be made.").arg(folder));
            return Outcome::Failed;
        }
    }
    // Until this succeeds isConfigured() stays false. A run that fails here can be repeated: it
    // finds the finished database and ends as Pointed.
    if (QString why = writeIni(layout.iniPath, layout.databasePath); !why.isEmpty()) {
        say(why);
        return Outcome::Failed;
    }
    if (exists) {
        say(QStringLiteral("%1 now names the database %2, which was left as it was.").arg(layout.iniPath, layout.databasePath));
        return Outcome::Pointed;
    }
    say(QStringLiteral("A sample office was made in %1, and %2 names it.").arg(layout.databasePath, layout.iniPath));
    return Outcome::Created;
}

// The database name becomes part of the folder names, so two server databases beside one program
// do not share documents: "office" gets Documents-office and Import-office. The name is not
// checked here; prepareServer() does that before it makes the folders.
ServerLayout serverLayoutFor(const QString &programPath, const QString &database)
{
    const Layout file = layoutFor(programPath);
    const QString sample = QFileInfo(file.databasePath).absolutePath();
    return {file.iniPath, sample + QStringLiteral("/odbc.ini"), file.databasePath,
            sample + QStringLiteral("/Documents-") + database, sample + QStringLiteral("/Import-") + database};
}

// The name goes into a quoted SQL identifier and into folder names, so a backtick or a slash must
// not pass. "office_1" is accepted; "my-office" and an empty name are not.
bool isDatabaseName(const QString &name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_]{1,64}$"));
    return allowed.match(name).hasMatch();
}

namespace {

// The INI file names nothing, or only the sample's own file database.
bool iniIsTheSamples(const ServerLayout &layout)
{
    if (!QFileInfo(layout.iniPath).isFile())
        return true;
    const PrivateProfile ini(layout.iniPath);
    const QString named = ini.value(QStringLiteral("settings"), QStringLiteral("archivondb"));
    // A positive count refuses the file even when archivondb names the sample's own database.
    if (ini.value(QStringLiteral("settings"), QStringLiteral("numberofDb"), QStringLiteral("0")).toInt() > 0)
        return false;
    // Compared as absolute paths, so a different spelling of the same path, such as one with "..",
    // still matches. The match lets someone go from the file sample to the server one, and the
    // empty case lets a server run be repeated.
    return named.isEmpty() || QFileInfo(named).absoluteFilePath() == QFileInfo(layout.sampleDatabase).absoluteFilePath();
}

// Writes the data source first and blanks archivondb last, so the INI file is not changed when the
// data source could not be written.
QString writeServerFiles(const ServerLayout &layout, const MySqlParams &server)
{
    QByteArray source = "; The sample office's server database, for the program that make run starts.\n"
                        "[ArchivonDb]\nDriver=MariaDB\nDatabase="
                        + server.database.toUtf8() + "\nUser=" + server.user.toUtf8() + "\n";
    // The source has either a socket or a host with a port, never both; a socket that is set wins.
    if (server.socket.isEmpty())
        source += "Server=" + server.host.toUtf8() + "\nPort=" + QByteArray::number(server.port) + "\n";
    else
        source += "Socket=" + QFile::encodeName(server.socket) + "\n";
    // A password is kept nowhere: without one in the source the program
    // asks for it once a session. An empty one is no secret.
    if (server.password.isEmpty())
        source += "Password=\n";
    QSaveFile odbc(layout.odbcIniPath);
    if (!odbc.open(QIODevice::WriteOnly | QIODevice::Text))
        return odbc.errorString();
    // Set on the open file before its content is written, so the data source is already limited to
    // its owner when commit() gives it its name.
    odbc.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    odbc.write(source);
    if (!odbc.commit())
        return odbc.errorString();

    // Without archivondb the program takes the data source ArchivonDb.
    return writeIni(layout.iniPath, QString());
}

} // namespace

Outcome prepareServer(const ServerLayout &layout, const MySqlParams &server, QString *message)
{
    // Sets the message and yields Failed in one step, so that each check below can leave with a
    // single return.
    auto fail = [message](const QString &text) {
        if (message)
            *message = text;
        return Outcome::Failed;
    };
    // Comes first because the name is later put into the SQL text and the folder paths.
    if (!isDatabaseName(server.database))
        return fail(QStringLiteral("\"%1\" is no database name here: letters, digits and underscores only.")
                        .arg(server.database));
    // The program reaches the server only through an INI file that names
    // no database; one the person pointed elsewhere is theirs to change.
    if (!iniIsTheSamples(layout))
        return fail(QStringLiteral("%1 names a database of your own (archivondb= or numberofDb=); nothing was "
                                   "changed. The program uses the MariaDB database only when that file names none: "
                                   "take those keys out, or run without MARIADB.")
                        .arg(layout.iniPath));

    QString why;
    {
        // Connects without a database name, since the database may not exist yet. This connection
        // closes with the block, and the next one opens the database by name.
        MySqlParams bare = server;
        bare.database.clear();
        const DbConnection connection = DbConnection::openMySql(bare, &why);
        if (connection.isNull())
            return fail(QStringLiteral("The MariaDB server did not open: %1").arg(why));
        // The name was checked above: it goes into the statement as it is.
        const DbError made = dbExecute(connection, QStringLiteral("CREATE DATABASE IF NOT EXISTS `%1` CHARACTER SET "
                                                                  "utf8mb4 COLLATE utf8mb4_general_ci")
                                                       .arg(server.database));
        if (made.isError())
            return fail(QStringLiteral("The database %1 was not made: %2").arg(server.database, made.text()));
    }
    const DbConnection connection = DbConnection::openMySql(server, &why);
    if (connection.isNull())
        return fail(QStringLiteral("The database %1 did not open: %2").arg(server.database, why));
    QStringList tables;
    if (const DbError listed = modDataBase::fncListTables(connection, tables); listed.isError())
        return fail(listed.text());
    // Taken once, before the schema is made. Afterwards there are tables in either case, and this
    // value still has to choose the message and the outcome.
    const bool empty = tables.isEmpty();
    if (empty) {
        clsSettings settings;
        settings.setDbConnection(connection);
        if (modDataBase::fncCheckDatabase(PromptService::instance(), connection, settings, 1) != 1)
            return fail(QStringLiteral("The schema of %1 was not made.").arg(server.database));
        clsUpdateDb update(PromptService::instance());
        update.setDbConnection(connection);
        if (update.fncUpdateDb() != 0)
            return fail(update.lastError().text());
        if (QString failed = fill(connection, layout.documentPath, layout.importPath); !failed.isEmpty())
            return fail(failed);
    }
    // Runs for a database that was left as it was too, so the folders are there whenever the
    // program is pointed at it.
    for (const QString &folder : {layout.documentPath, layout.importPath}) {
        if (!makeStore(folder))
            return fail(QStringLiteral("The folder %1 could not be made.").arg(folder));
    }
    if (QString failed = writeServerFiles(layout, server); !failed.isEmpty())
        return fail(failed);
    if (message)
        *message = empty ? QStringLiteral("A sample office was made in the database %1; %2 names it.")
                               .arg(server.database, layout.odbcIniPath)
                         : QStringLiteral("The database %1 holds tables already and was left as it was; %2 names it.")
                               .arg(server.database, layout.odbcIniPath);
    return empty ? Outcome::Created : Outcome::Pointed;
}

} // namespace SampleOffice
