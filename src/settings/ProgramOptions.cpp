/*
 * Loads, edits and stores the program's options, which live in three places: shared settings in
 * the database (m_settings), per-user settings (General) and the path of the local database in an
 * ini file. fncLoad fills m_values and m_loaded alike; edit() then changes m_values and reports
 * through m_changed. cmdSaveFileLocations_Click compares the two copies to find what is new,
 * writes it and makes them equal again. fncSetLocalDatabase stands apart: it writes the ini file
 * at once and updates both copies itself. setContext has to come before loading, as the settings
 * are read through its connection.
 */
#include "ProgramOptions.h"
#include "ArchivonDocs.h"
#include "DocumentFolder.h"
#include "DatabaseLocation.h"
#include "DocumentSizeLimit.h"
#include "PrivateProfile.h"
#include "clsUpdateDb.h"
#include "modDataBase.h"

#include "General.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

using SimpelFunc::kCrLf;
// The per-user application of the mail texts, written as the page has
// always written it; every reader compares it without case.
const QString kMail = QStringLiteral("karvel");

// The place in this row is the option number less one, so "NL" is option 1. countryCode and
// countryOption both have the length 4 written out; a new code means changing them too.
const char *const kCountries[] = {"NL", "UK", "GE", "FR"};

} // namespace

QString ProgramOptions::text(const QString &dutch, const QStringList &parameters) const
{
    return translatedText(m_translate, dutch, parameters);
}

// The connection is kept twice, and both must be the same one: cmdSaveFileLocations_Click opens
// its transaction on m_connection and counts on the writes of m_settings falling inside it.
void ProgramOptions::setContext(const AppContext &prmContext)
{
    m_connection = prmContext.connection;
    m_settings.setDbConnection(prmContext.connection);
    m_translate = prmContext.translate;
}

// Option 2 gives "UK"; 0 and anything else outside 1 to 4 give an empty text instead of reading
// past the row.
QString ProgramOptions::countryCode(int prmOption)
{
    return prmOption >= 1 && prmOption <= 4 ? QLatin1String(kCountries[prmOption - 1]) : QString();
}

// The reverse of countryCode, without regard to case: "uk" gives 2. An unknown code gives 0, which
// stands for no choice, and saving then leaves the stored code alone.
int ProgramOptions::countryOption(const QString &prmCode)
{
    for (int option = 1; option <= 4; ++option) {
        if (prmCode.compare(QLatin1String(kCountries[option - 1]), Qt::CaseInsensitive) == 0)
            return option;
    }
    return 0;
}

// A false from GetSetting without an error is taken as a setting that is not there and passes in
// silence; a real error is shown. The caller gets an empty text in both cases, so loading goes on
// with the next option.
QString ProgramOptions::shared(const QString &section, const QString &key)
{
    QString value;
    if (m_settings.GetSetting(section, key, value, true))
        return value;
    if (m_settings.lastError().isError())
        showError(m_prompts, QStringLiteral("fncLoad"), m_settings.lastError().description,
                  m_settings.lastError().number);
    return QString();
}

QString ProgramOptions::perUser(const QString &key, const QString &otherwise) const
{
    return General::fncGetSetting(m_application, m_section, key, otherwise, m_connection).toString();
}

// Builds the whole set in a local Values and puts it in both copies at the end. Loading therefore
// drops edits not yet saved, and m_changed(false) tells the page that nothing is waiting.
void ProgramOptions::fncLoad()
{
    Values v;
    v.txtTemplatePath = shared(QStringLiteral("Template"), QStringLiteral("Path"));
    // The switches are stored as numbers in text form: any value but zero is on, and a switch
    // never stored is off.
    v.optSysTray = SimpelFunc::fncVal(perUser(QStringLiteral("ShowInSysTray"), QStringLiteral("0"))) != 0;
    v.chkUsers = SimpelFunc::fncVal(perUser(QStringLiteral("ShowDistCont"), QStringLiteral("0"))) != 0;
    v.chkSpeedOpen = SimpelFunc::fncVal(perUser(QStringLiteral("ShowSpeedOpen"), QStringLiteral("0"))) != 0;
    v.txtDir = shared(QStringLiteral("Storage"), QStringLiteral("DocumentPath"));
    v.txtImportPath = shared(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"));
    // The limit the office works with: the default while none is set.
    qint64 megabytes = DocumentSizeLimit::kDefaultMegabytes;
    if (!DocumentSizeLimit::fncIsValidMegabytes(shared(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey), &megabytes))
        megabytes = DocumentSizeLimit::kDefaultMegabytes;
    // Goes into m_loaded as well, so a default shown for lack of a stored limit counts as
    // unchanged and is not written by a save that leaves the box alone.
    v.txtMaxDocumentMB = QString::number(megabytes);
    v.txtBody = General::fncGetSetting(kMail, QStringLiteral("Mail"), QStringLiteral("Body"), QString(), m_connection)
                    .toString();
    v.txtSubject =
        General::fncGetSetting(kMail, QStringLiteral("Mail"), QStringLiteral("Subject"), QString(), m_connection)
            .toString();
    v.txtMailFolder =
        General::fncGetSetting(kMail, QStringLiteral("Mail"), QStringLiteral("Folder"), QString(), m_connection)
            .toString();
    v.txtQueuePath = shared(QStringLiteral("DossierSettings"), QStringLiteral("ScanQueue"));
    v.txtLocalDb = localDatabase();
    // A stored value that names none of the three choices shows the one
    // the program follows without a value.
    const QString doubles = perUser(QStringLiteral("OpenDoubles"), QStringLiteral("2")).trimmed();
    // toInt gives 0 for text that is no number, and 0 is one of the choices, so the flag is needed
    // to tell them apart: "1" gives 1, while "7" and "abc" both give 2.
    bool isNumber = false;
    const int number = doubles.toInt(&isNumber);
    v.optOpenDossier = isNumber && number >= 0 && number <= 2 ? number : 2;
    // Without a stored country "NL" is assumed, which is option 1. A stored code that is not in
    // the row gives 0, so no country is chosen.
    v.optCountry = countryOption(perUser(QStringLiteral("Country"), QStringLiteral("NL")).trimmed());
    m_values = v;
    m_loaded = v;
    if (m_changed)
        m_changed(false);
}

// The change is made on a copy, so that it can be corrected and compared before it counts. Without
// m_allowEdit the function passed in is not called at all.
void ProgramOptions::edit(const std::function<void(Values &)> &prmEdit)
{
    if (!m_allowEdit)
        return;
    Values edited = m_values;
    prmEdit(edited);
    // Only who may change the types sets where the templates are.
    if (!m_allowUpdate)
        edited.txtTemplatePath = m_values.txtTemplatePath;
    // Compared after the template path has been put back, so an edit that touched nothing but that
    // path, without the right to it, does not mark the page as changed.
    if (edited == m_values)
        return;
    m_values = edited;
    if (m_changed)
        m_changed(true);
}

// True means the save must stop. An empty path passes because it is never stored, and an unchanged
// one passes so that a folder that is offline for a while is not asked about at every save. For
// the rest the person decides, and any answer but Yes stops the save.
bool ProgramOptions::folderMissing(const QString &path, const QString &stored)
{
    if (path.isEmpty() || path == stored || QFileInfo(path).isDir())
        return false;
    return m_prompts.msgBox(text(QStringLiteral("De map $%$ bestaat niet."), {path}) + kCrLf
                                + text(QStringLiteral("Wilt u dit pad toch opslaan?")),
                            int(prompt::YesNo) | int(prompt::Exclamation) | int(prompt::DefaultButton2),
                            PromptService::applicationTitle())
        != prompt::Yes;
}

// Goes from checks to writes: the right, the folders and the size limit come first, then the local
// database, the shared settings in one transaction and the per-user settings. A local database
// accepted on the way stays set when a later step fails. On false the rest of m_loaded is not
// brought up to date, so the other edits still count as unsaved.
bool ProgramOptions::cmdSaveFileLocations_Click()
{
    if (!m_allowEdit) {
        m_prompts.msgBox(text(QStringLiteral("U heeft geen recht om de instellingen te wijzigen.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    }
    // A reference and not a copy: when fncSetLocalDatabase below replaces the typed path by the
    // absolute one, v shows it too.
    const Values &v = m_values;
    // A folder that is not there is said before it is stored: documents
    // would be looked for, or taken in, where there are none.
    if (folderMissing(v.txtDir, m_loaded.txtDir) || folderMissing(v.txtImportPath, m_loaded.txtImportPath))
        return false;
    if (!DocumentSizeLimit::fncIsValidMegabytes(v.txtMaxDocumentMB)) {
        m_prompts.msgBox(text(QStringLiteral("De grootte van een document moet een heel getal van 1 tot $%$ MB zijn."),
                              {QString::number(DocumentSizeLimit::kMostMegabytes)}),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    }
    // A local database typed into its box is named as the button names
    // one; refused, it is said and nothing else is saved.
    if (const QString local = v.txtLocalDb.trimmed(); !local.isEmpty() && local != m_loaded.txtLocalDb
        && !fncSetLocalDatabase(local))
        return false;
    const auto fail = [this](const DbError &error) {
        showError(m_prompts, QStringLiteral("cmdSaveFileLocations_Click"), error.description, error.number);
        return false;
    };
    {
        // The shared paths together: all of them or none.
        DbTransaction unit(m_connection);
        if (!unit.isActive())
            return fail(unit.error());
        // The unit ends before the person is told.
        const auto failInUnit = [&unit, &fail](const DbError &error) {
            unit.rollback();
            return fail(error);
        };
        // Ties each box to its shared setting. The value members refer to fields of m_values,
        // which outlives this table. A row that is not allowed is passed over without a message.
        const struct {
            const QString &value;
            const char *section;
            const char *key;
            bool allowed;
        } paths[] = {
            {v.txtTemplatePath, "Template", "Path", m_allowUpdate},
            {v.txtDir, "Storage", "DocumentPath", true},
            {v.txtQueuePath, "DossierSettings", "ScanQueue", true},
            {v.txtImportPath, "DossierSettings", "ImportDocumentsPath", true},
        };
        for (const auto &path : paths) {
            // An empty box never clears a stored path.
            if (path.value.isEmpty() || !path.allowed)
                continue;
            if (!m_settings.SaveSetting(QLatin1String(path.section), QLatin1String(path.key), path.value))
                return failInUnit(m_settings.lastError());
        }
        // Trimmed before comparing, so " 25 " against a loaded "25" is no change and writes
        // nothing.
        if (v.txtMaxDocumentMB.trimmed() != m_loaded.txtMaxDocumentMB
            && !m_settings.SaveSetting(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey,
                                       v.txtMaxDocumentMB.trimmed()))
            return failInUnit(m_settings.lastError());
        if (!unit.commit())
            return fail({ado::adErrEngine, QStringLiteral("The file locations could not be committed."), {}});
    }
    // Runs after the commit, so a per-user setting that fails here does not undo the shared paths.
    const auto save = [this](const QString &application, const QString &section, const QString &key,
                             const QString &value) {
        const qint32 result = General::fncSaveSetting(application, section, key, value, m_connection);
        if (result != 0)
            showError(m_prompts, QStringLiteral("cmdSaveFileLocations_Click"),
                      QStringLiteral("The setting %1 could not be stored.").arg(key), result);
        return result == 0;
    };
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    // Each && stops the row at the first failure, so the person sees one message and the settings
    // after it are not tried. Those stored before it stay stored.
    bool saved = save(m_application, m_section, QStringLiteral("ShowInSysTray"), v.optSysTray ? one : zero)
        && save(m_application, m_section, QStringLiteral("ShowDistCont"), v.chkUsers ? one : zero)
        && save(m_application, m_section, QStringLiteral("ShowSpeedOpen"), v.chkSpeedOpen ? one : zero)
        && save(m_application, m_section, QStringLiteral("OpenDoubles"), QString::number(v.optOpenDossier));
    // With no country chosen the stored code is left as it is, rather than overwritten by the
    // empty text countryCode gives for 0.
    if (saved && v.optCountry != 0)
        saved = save(m_application, m_section, QStringLiteral("Country"), countryCode(v.optCountry));
    saved = saved && save(kMail, QStringLiteral("Mail"), QStringLiteral("Body"), v.txtBody)
        && save(kMail, QStringLiteral("Mail"), QStringLiteral("Subject"), v.txtSubject)
        && save(kMail, QStringLiteral("Mail"), QStringLiteral("Folder"), v.txtMailFolder);
    if (!saved)
        return false;
    // The program reads its language when it starts.
    const bool newLanguage = v.optCountry != 0 && v.optCountry != m_loaded.optCountry;
    // newLanguage has to be worked out before this line; afterwards both copies hold the same
    // country and no change could be seen.
    m_loaded = m_values;
    if (m_changed)
        m_changed(false);
    if (newLanguage)
        m_prompts.msgBox(text(QStringLiteral("De gekozen taal wordt gebruikt zodra Archivon opnieuw is gestart.")),
                         int(prompt::OkOnly) | int(prompt::Information), PromptService::applicationTitle());
    return true;
}

// Takes the Dutch texts and translates them itself, as pickFolder does, so callers pass them
// untranslated.
bool ProgramOptions::confirm(const QString &first, const QString &title)
{
    return m_prompts.msgBox(text(first) + kCrLf + text(QStringLiteral("Weet u zeker dat u dit pad wilt aanpassen?")),
                            int(prompt::YesNo) | int(prompt::Question), text(title))
        == prompt::Yes;
}

QString ProgramOptions::pickFolder(const QString &title, quintptr owner)
{
    return m_prompts.folderDialog(text(title), owner);
}

// The right is asked before the dialog opens: without m_allowUpdate, edit() would put the old path
// back and the folder chosen would be lost without a word.
void ProgramOptions::btnSelectPath_Click(quintptr prmOwner)
{
    if (!canEditTemplatePath())
        return;
    const QString folder = pickFolder(QStringLiteral("Selecteer de map waaronder de templates aanwezig zijn"), prmOwner);
    if (!folder.isEmpty())
        edit([&folder](Values &v) { v.txtTemplatePath = folder; });
}

void ProgramOptions::btnSelectImagePath_Click(quintptr prmOwner)
{
    if (!m_allowEdit)
        return;
    if (!confirm(QStringLiteral("Indien u dit pad wijzigt kunnen oude documenten verloren gaan."),
                 QStringLiteral("Bevestigen wijzigen pad voor images")))
        return;
    // Set as soon as the person agrees, so it stays on when the folder dialog is then cancelled.
    m_dirEnabled = true;
    const QString folder =
        pickFolder(QStringLiteral("Selecteer de map waarin de mappen met images zich bevinden"), prmOwner);
    if (!folder.isEmpty())
        edit([&folder](Values &v) { v.txtDir = folder; });
}

// Asks no confirmation, unlike the image path and the import path. As with the other folder
// buttons, the choice goes into m_values through edit() and is stored when
// cmdSaveFileLocations_Click runs.
void ProgramOptions::btnSelectQueuePath_Click(quintptr prmOwner)
{
    if (!m_allowEdit)
        return;
    const QString folder =
        pickFolder(QStringLiteral("Selecteer de map waarin de klantmappen met gescande images zich bevinden"), prmOwner);
    if (!folder.isEmpty())
        edit([&folder](Values &v) { v.txtQueuePath = folder; });
}

void ProgramOptions::btnImportPath_Click(quintptr prmOwner)
{
    if (!m_allowEdit)
        return;
    if (!confirm(QStringLiteral("Indien u dit pad wijzigt kunnen koppelingen met externe applicaties fout lopen."),
                 QStringLiteral("Bevestigen wijzigen importpad")))
        return;
    const QString folder = pickFolder(QStringLiteral("Selecteer de import directory"), prmOwner);
    if (!folder.isEmpty())
        edit([&folder](Values &v) { v.txtImportPath = folder; });
}

// Reading and writing the local database's path both come here, so they use the same file:
// m_iniPath when it is set, otherwise the one beside the program.
QString ProgramOptions::iniPath() const
{
    return m_iniPath.isEmpty() ? DatabaseLocation::iniPathBeside(QCoreApplication::applicationFilePath()) : m_iniPath;
}

QString ProgramOptions::localDatabase() const
{
    return PrivateProfile(iniPath()).value(QStringLiteral("settings"), QStringLiteral("archivonlocaldb"));
}

// Unlike the folder buttons this one does not wait for a save: the file chosen goes straight to
// fncSetLocalDatabase. False covers a missing right, a cancelled dialog and a refused file.
bool ProgramOptions::cmdLocalDatabase_Click(quintptr prmOwner)
{
    if (!m_allowEdit)
        return false;
    prompt::FileDialogRequest request;
    // Asked as a file to save, so that a name that does not exist yet can be given;
    // fncSetLocalDatabase then makes the database.
    request.open = false;
    request.title = text(QStringLiteral("Lokale database"));
    request.fileName = localDatabase();
    request.defaultExtension = QStringLiteral("db");
    request.filters = {{text(QStringLiteral("Database")), QStringLiteral("*.db")}};
    request.owner = prmOwner;
    const std::optional<prompt::FileDialogAnswer> chosen = m_prompts.fileDialog(request);
    if (!chosen || chosen->fileName.isEmpty())
        return false;
    return fncSetLocalDatabase(chosen->fileName);
}

// The ini file is written last, after every check has passed, so a refused path leaves the former
// local database in force. Each refusal after the first test is told to the person here or in the
// steps it calls, so callers just pass the result on.
bool ProgramOptions::fncSetLocalDatabase(const QString &prmPath)
{
    if (!m_allowEdit || prmPath.trimmed().isEmpty())
        return false;
    const QString title = text(QStringLiteral("Lokale database"));
    const auto tell = [&](const QString &dutch, const QStringList &parameters, int icon) {
        m_prompts.msgBox(text(dutch, parameters), int(prompt::OkOnly) | icon, title);
    };
    // Made absolute so that a relative name is recognised as the database in use, and so that the
    // stored path does not depend on the folder the program is started from.
    const QString path = QFileInfo(prmPath).absoluteFilePath();
    if (m_connection.engine() == DbEngine::Sqlite
        && QFileInfo(m_connection.databaseName()).absoluteFilePath() == path) {
        tell(QStringLiteral("De lokale database kan niet de gedeelde database zijn: $%$"), {path}, prompt::Exclamation);
        return false;
    }
    // A foreign file is turned down before anything is written to it, a missing or empty one is
    // built up, and an existing database is taken as it stands.
    switch (modDataBase::fncFileState(path)) {
    case modDataBase::FileState::Foreign:
        tell(QStringLiteral("Het bestand is geen database van Archivon en wordt niet gebruikt of gewijzigd: $%$"), {path},
             prompt::Exclamation);
        return false;
    case modDataBase::FileState::Missing:
    case modDataBase::FileState::Empty: {
        // The same road as a new shared database: the base tables, then
        // the version loop.
        QString why;
        // why collects the reason from either step, making the file or bringing it up to date;
        // still empty afterwards means both went well.
        DbConnection made = modDataBase::fncNewFileDatabase(path, &why);
        clsUpdateDb update(m_prompts);
        if (!made.isNull()) {
            update.setDbConnection(made);
            if (update.fncUpdateDb() != 0)
                why = update.lastError().text();
        }
        // Closed whether or not the update worked, before hasDocumentFolder opens the same file on
        // a connection of its own.
        made.close();
        if (!why.isEmpty()) {
            tell(QStringLiteral("De lokale database kan niet worden gemaakt: $%$"), {why}, prompt::Critical);
            return false;
        }
        break;
    }
    case modDataBase::FileState::Database:
        break;
    }
    if (!hasDocumentFolder(path)) {
        tell(QStringLiteral("De lokale database $%$ heeft geen map voor documenten en is daarom niet ingesteld."), {path},
             prompt::Exclamation);
        return false;
    }
    const QString ini = iniPath();
    QString why;
    if (!PrivateProfile::writeValue(ini, QStringLiteral("settings"), QStringLiteral("archivonlocaldb"), path, &why)) {
        tell(QStringLiteral("De lokale database kan niet in $%$ worden vastgelegd: $%$"), {ini, why}, prompt::Critical);
        return false;
    }
    tell(QStringLiteral("De lokale database is nu $%$. Het programma gebruikt deze vanaf de volgende start."), {path},
         prompt::Information);
    // Put in both copies, so the path does not count as an unsaved edit and the next save does not
    // set it again. Other edits keep their difference.
    m_values.txtLocalDb = path;
    m_loaded.txtLocalDb = path;
    return true;
}

// Opens the file on its own connection and is content with a document path already recorded in it.
// Without one the person is asked, starting from a proposal, and an empty answer gives false,
// which keeps the database from being set. A file that cannot be opened gives false as well.
bool ProgramOptions::hasDocumentFolder(const QString &prmPath)
{
    DbConnection local = DatabaseLocation::openFile(prmPath, nullptr);
    if (local.isNull())
        return false;
    // Receives the errors of both look-ups but is not examined: what counts is whether a path came
    // back.
    DbError none;
    bool has = !ArchivonDocs::fncGetDocumentPath(local, &none).isEmpty();
    if (!has) {
        // Its documents must not mix with those of the database the
        // program works on: the copy fills the one from the other.
        const QString shared = ArchivonDocs::fncGetDocumentPath(m_connection, &none);
        has = !DocumentFolder::fncAskAndRecord(m_prompts, m_translate, local,
                                               DocumentFolder::fncProposal(local, shared), shared)
                   .isEmpty();
    }
    local.close();
    return has;
}
