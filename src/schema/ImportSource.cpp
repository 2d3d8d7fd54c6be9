/*
 * Turns a person's answer to a few questions into a readable source connection, or into a sentence
 * saying why there is none. fncAskAndOpen drives the questions: a typed name is looked up as a
 * configured data source first and only then read as a server name, while the other answer leads
 * to a file dialog. A file from either route goes through openFile, which tests it in steps from
 * cheap to costly before handing out a connection. Failures are reported twice, with the technical
 * words in the log and a translated sentence in Opened::error. Callers tell the outcomes apart by
 * connection, error and abandoned together, so each return has to leave those three consistent.
 */
#include "ImportSource.h"

#include "FileDevices.h"
#include "FileHandling.h"
#include "PromptService.h"
#include "SqlitePrivateCopy.h"
#include "UserIdentity.h"
#include "clsTranslate.h"
#include "modDataBase.h"
#include "modDataBase_maintenance.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace ImportSource {

namespace {

using Translated = std::function<QString(const QString &, const QStringList &)>;

// The reason a file the engine could not read gives, in the person's
// words: the engine's own go to the log.
QString unreadable(const QString &file, const DbError &error, const Translated &tr)
{
    // The engine's primary code: busy, locked, damaged, no database.
    bool number = false;
    // SQLite puts extra detail above the low byte of an extended result code, so the mask brings
    // it back to the primary code: 261 & 0xff is 5, which counts as busy. When the text holds no
    // number, number stays false and the general sentence at the end is used.
    const int code = error.nativeCode.toInt(&number) & 0xff;
    if (number && (code == 5 || code == 6))
        return tr(QStringLiteral("Het bestand $%$ is in gebruik bij een ander programma; probeer het later opnieuw."),
                  {file});
    if (number && (code == 11 || code == 26))
        return tr(QStringLiteral("Het bestand $%$ is beschadigd of is geen database."), {file});
    return tr(QStringLiteral("Het bestand $%$ kan niet worden gelezen."), {file});
}

// Nothing is made or changed beside the file, whatever its journal: one
// that cannot be read where it lies is read through a private copy
// (DbConnection, SqliteOpenOptions::readOnly). What went wrong is said in
// the person's words; the engine's own words go to the log.
DbConnection openFile(const QString &file, const Translated &tr, FileDevices &devices, QString &why)
{
    // A folder fails this test as well as a missing path, and a link is judged by what it points
    // to.
    if (!QFileInfo(file).isFile()) {
        why = tr(QStringLiteral("Het bestand $%$ bestaat niet."), {file});
        return {};
    }
    QString refused;
    bool noRight = false;
    // This plain open comes before the engine's because it can tell a missing right from other
    // failures through noRight.
    const std::unique_ptr<QIODevice> head = devices.open(file, QIODevice::ReadOnly, &refused, &noRight);
    if (!head) {
        qWarning().noquote() << "The database to import could not be opened:" << file << refused;
        why = noRight ? tr(QStringLiteral("U hebt geen recht om het bestand $%$ te lezen."), {file})
                      : tr(QStringLiteral("Het bestand $%$ kan niet worden gelezen."), {file});
        return {};
    }
    // Every database file of the engine begins so.
    if (head->read(16) != QByteArrayLiteral("SQLite format 3\0")) {
        // A file shorter than 16 bytes, an empty one included, ends here too, since read() then
        // returns fewer bytes than the header has.
        why = tr(QStringLiteral("Het bestand $%$ is geen database van dit programma."), {file});
        return {};
    }
    // Closed before the engine opens the same file: on POSIX systems closing a descriptor drops
    // the record locks the process holds on that file, so a later close could take away locks the
    // engine relies on.
    head->close();
    // The import reads a copy of its own, taken while the file's own
    // programs wait a moment: read where it lies, the file would hold
    // their commits off for as long as the import runs. The copy is as
    // large as the office: it goes in the user's cache folder, on the disk
    // of the home, not in the temporary folder, which often lies in memory.
    QString engine;
    QString folder;
    // A result of 0 counts as success. The temporary folder is only asked for when the cache
    // folder fails, and when both fail the path is cleared so that no half-filled one is passed
    // on.
    if (FileHandling::fncGetDatabaseCopyPath(folder) != 0 && FileHandling::fncGetTempPath(folder) != 0)
        folder.clear();
    SqlitePrivateCopy::Failure failure = SqlitePrivateCopy::Failure::None;
    // Two channels report a failure: engine receives the words for the log, and failure the kind
    // from which the person's sentence is chosen below.
    DbConnection connection = DbConnection::openSqlite(
        file, &engine, {.readOnly = true, .privateCopyFolder = folder, .privateCopyFailure = &failure});
    if (connection.isNull()) {
        qWarning().noquote() << "The database to import did not open:" << file << engine;
        switch (failure) {
        case SqlitePrivateCopy::Failure::NoFolder:
            why = tr(QStringLiteral("Van het bestand $%$ kon geen kopie worden gemaakt om uit te lezen: in de map $%$ "
                                    "kan niet worden geschreven."),
                     {file, QDir::toNativeSeparators(QDir::cleanPath(folder))});
            break;
        case SqlitePrivateCopy::Failure::NoRoom:
            why = tr(QStringLiteral("Van het bestand $%$ kon geen kopie worden gemaakt om uit te lezen: in de map $%$ "
                                    "is er geen ruimte voor."),
                     {file, QDir::toNativeSeparators(QDir::cleanPath(folder))});
            break;
        case SqlitePrivateCopy::Failure::Busy:
            why = tr(QStringLiteral("Het bestand $%$ is in gebruik bij een ander programma; probeer het later opnieuw."),
                     {file});
            break;
        case SqlitePrivateCopy::Failure::Changing:
            why = tr(QStringLiteral("Van het bestand $%$ kon geen kopie worden gemaakt om uit te lezen: het werd steeds "
                                    "gewijzigd, of de tijdelijke map is vol. Probeer het later opnieuw."),
                     {file});
            break;
        case SqlitePrivateCopy::Failure::Damaged:
            why = tr(QStringLiteral("Het bestand $%$ is beschadigd of is geen database."), {file});
            break;
        // Takes whatever has no sentence of its own, including a failure still at None because the
        // copy was not what went wrong.
        default:
            why = tr(QStringLiteral("Het bestand $%$ kan niet worden gelezen."), {file});
        }
        return {};
    }
    QStringList tables;
    // Problems that show only when the content is read turn up here, after a successful open.
    // There is no copy failure to go by at this point, so unreadable() sorts them by the engine's
    // code.
    if (const DbError listed = modDataBase::fncListTables(connection, tables); listed.isError()) {
        qWarning().noquote() << "The database to import could not be read:" << file << listed.text();
        why = unreadable(file, listed, tr);
        return {};
    }
    // The header proves only that the file is an SQLite database. One of another program passes
    // that test and is refused here for want of tblSettings.
    if (!modDataBase::fncHasTable(tables, QStringLiteral("tblSettings"))) {
        why = tr(QStringLiteral("Het bestand $%$ is geen database van dit programma."), {file});
        return {};
    }
    return connection;
}

} // namespace

// Splits from the outside in: the database after the first slash, then the port after the last
// colon, then the host. "db1:3307/Archief" gives host db1, port 3307 and database Archief; "db1"
// alone keeps port 3306 and gets kServerDatabase, and so does "db1/".
ServerName fncParseServerName(const QString &prmTyped)
{
    ServerName name;
    QString rest = prmTyped.trimmed();
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash >= 0) {
        name.database = rest.mid(slash + 1).trimmed();
        rest = rest.left(slash).trimmed();
    }
    const qsizetype colon = rest.lastIndexOf(QLatin1Char(':'));
    if (colon > 0) {
        bool ok = false;
        const int port = rest.mid(colon + 1).toInt(&ok);
        // The colon is cut off only together with a valid port. "db1:abc" and "db1:70000" stay
        // whole as the host, with the port left at 3306.
        if (ok && port > 0 && port < 65536) {
            name.port = port;
            rest = rest.left(colon);
        }
    }
    name.host = rest;
    if (name.database.isEmpty())
        name.database = kServerDatabase;
    return name;
}

Opened fncAskAndOpen(PromptService &prmPrompts, const clsTranslate *prmTranslate, quintptr prmOwner,
                     prompt::DefaultButton prmDefault, FileDevices &prmDevices)
{
    const Translated tr = [prmTranslate](const QString &dutch, const QStringList &parameters) {
        return translatedText(prmTranslate, dutch, parameters);
    };
    const QString title = tr(QStringLiteral("Type database voor import selecteren"), {});
    Opened opened;
    const int answer = prmPrompts.msgBox(tr(QStringLiteral("Wilt u een SQL-database importeren?"), {}),
                                         int(prompt::YesNoCancel) | int(prmDefault), title);
    // Every way back before a source is named leaves the import begun.
    opened.abandoned = answer == prompt::Yes || answer == prompt::No;
    if (answer == prompt::Yes) {
        bool accepted = false;
        const QString typed = prmPrompts.inputBox(tr(QStringLiteral("Wat is de servernaam van de SQL-server?"), {}),
                                                  title, QString(), &accepted);
        // Returning here leaves connection null and error empty, so cancelled() holds, while
        // abandoned stays true from the answer above. The later returns in this branch end in the
        // same state, except that named is then filled.
        if (!accepted || typed.trimmed().isEmpty())
            return opened;
        opened.named = typed.trimmed();
        // A configured data source first: it knows its own server, user and
        // database.
        modDataBase::DataSourceEntry source = modDataBase::fncReadDataSource(opened.named);
        // Not a configured source, so the typed text is taken apart as a server name and the entry
        // is filled by hand. Clearing hasPassword makes the password question below follow.
        if (source.kind == modDataBase::DataSourceKind::None) {
            const ServerName server = fncParseServerName(opened.named);
            source.name = opened.named;
            source.kind = modDataBase::DataSourceKind::MySql;
            source.server.host = server.host;
            source.server.port = server.port;
            source.server.database = server.database;
            source.server.user = prmPrompts.inputBox(
                tr(QStringLiteral("Gebruikersnaam voor de database $%$ op $%$:"), {server.database, server.host}),
                title, UserIdentity::instance().logonName(), &accepted);
            if (!accepted || source.server.user.trimmed().isEmpty())
                return opened;
            source.server.user = source.server.user.trimmed();
            source.hasPassword = false;
        }
        // Also reached by a configured server source without a stored password. Only Cancel stops
        // here: an empty password that was confirmed is tried as it is.
        if (source.kind == modDataBase::DataSourceKind::MySql && !source.hasPassword) {
            source.server.password = prmPrompts.passwordBox(
                tr(QStringLiteral("Wachtwoord van $%$ voor de database $%$:"),
                   {source.server.user, source.server.database}),
                title, &accepted);
            if (!accepted)
                return opened;
        }
        // A configured source may itself be a file; it then passes the same tests as one picked in
        // the dialog.
        if (source.kind == modDataBase::DataSourceKind::File) {
            opened.connection = openFile(source.file, tr, prmDevices, opened.error);
        } else {
            DbError refused;
            opened.connection = modDataBase::fncOpenDataSource(source, QString(), &refused);
            if (opened.connection.isNull()) {
                qWarning().noquote() << "The database to import did not open:" << opened.named << refused.text();
                // A configured source can lack a host, in which case the sentence shows the name
                // that was typed.
                opened.error = tr(QStringLiteral("De database $%$ op $%$ kan niet worden geopend. Controleer de naam "
                                                 "van de server en van de database, de gebruikersnaam en het "
                                                 "wachtwoord."),
                                  {source.server.database, source.server.host.isEmpty() ? opened.named : source.server.host});
            }
        }
    } else if (answer == prompt::No) {
        prompt::FileDialogRequest request;
        request.open = true;
        request.title = tr(QStringLiteral("Selecteer de database van Archivon die u wilt importeren"), {});
        request.filters = {{tr(QStringLiteral("Databases van Archivon"), {}), kFilePattern},
                           {tr(QStringLiteral("Alle bestanden"), {}), QStringLiteral("*")}};
        request.flags = prompt::FileMustExist | prompt::NoChangeDir | prompt::HideReadOnly;
        request.owner = prmOwner;
        const std::optional<prompt::FileDialogAnswer> chosen = prmPrompts.fileDialog(request);
        // A closed dialog and a blank file name are treated alike: nothing chosen, import
        // abandoned.
        if (!chosen || chosen->fileName.trimmed().isEmpty())
            return opened;
        opened.named = chosen->fileName;
        opened.connection = openFile(chosen->fileName, tr, prmDevices, opened.error);
    } else {
        // Cancel on the first question: abandoned is already false, because the answer was neither
        // Yes nor No.
        return opened;
    }
    // From here on a source was named and tried, so a failure is told through error and no longer
    // counts as abandoned.
    opened.abandoned = false;
    // A connection that exists but is not open becomes a null one, so callers need to test only
    // isNull(). This has to precede the next check, which gives every null connection a reason;
    // without a reason cancelled() would take a failed open for a cancelled one.
    if (!opened.connection.isNull() && !opened.connection.isOpen())
        opened.connection = DbConnection();
    if (opened.connection.isNull() && opened.error.isEmpty())
        opened.error = tr(QStringLiteral("De database $%$ kan niet worden geopend."), {opened.named});
    return opened;
}

} // namespace ImportSource
