#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "clsSettings.h"

#include <QString>

#include <functional>

class PromptService;
class clsTranslate;

// The page "Overigen" of the settings window without its widgets: the
// program's file locations (shared settings) and the user's options
// (per-user settings), shown in values() and stored by fncSave. The window
// shows values(), hands every change to edit() and calls the commands.
class ProgramOptions {
public:
    // What the page's controls show.
    struct Values {
        QString txtTemplatePath;
        QString txtDir;
        QString txtQueuePath;
        QString txtImportPath;
        // The largest document the office stores, in megabytes (shared).
        QString txtMaxDocumentMB;
        // The local database (archivonlocaldb= of the INI file); a path
        // typed here is named on save as the button names its choice.
        QString txtLocalDb;
        // optSysTray set; optNormal otherwise.
        bool optSysTray = false;
        bool chkUsers = false;
        bool chkSpeedOpen = false;
        QString txtSubject;
        QString txtBody;
        QString txtMailFolder;
        // optCountry(1) to (4); 0: none set.
        int optCountry = 0;
        // optOpenDossier(0) to (2).
        int optOpenDossier = 2;
        bool operator==(const Values &other) const = default;
    };

    explicit ProgramOptions(PromptService &prompts) : m_prompts(prompts) { }

    // The database and the translator of the messages; the page asks no
    // rights of the context (setAllowEdit says what it may do).
    void setContext(const AppContext &prmContext);
    // Where per-user settings go (the window's glbRegAppl and glbRegSection).
    void setRegistry(const QString &prmApplication, const QString &prmSection)
    {
        m_application = prmApplication;
        m_section = prmSection;
    }
    // The right to change the program's settings ("EditSettings"); without
    // it the page shows its values and changes nothing.
    void setAllowEdit(bool prmAllow) { m_allowEdit = prmAllow; }
    bool AllowEdit() const { return m_allowEdit; }
    // The right to change the types ("UpdateDossierType"), which the
    // template path also needs.
    void setAllowUpdate(bool prmAllow) { m_allowUpdate = prmAllow; }
    bool canEditTemplatePath() const { return m_allowEdit && m_allowUpdate; }
    // Called with true when the page has unsaved changes, false when not
    // (the page's save button).
    void setChanged(std::function<void(bool)> prmChanged) { m_changed = std::move(prmChanged); }

    // Reads every value again; what was typed and not saved is dropped.
    void fncLoad();
    const Values &values() const { return m_values; }
    // A change made on the page.
    void edit(const std::function<void(Values &)> &prmEdit);
    // txtDir: editable once the person confirmed the question of its
    // button, for as long as the window lives.
    bool txtDirEnabled() const { return m_dirEnabled && m_allowEdit; }

    // cmdSaveFileLocations: true when stored; false when refused or failed
    // (told), the changes then still pending.
    [[nodiscard]] bool cmdSaveFileLocations_Click();

    // The folder buttons.
    void btnSelectPath_Click(quintptr prmOwner = 0);
    void btnSelectImagePath_Click(quintptr prmOwner = 0);
    void btnSelectQueuePath_Click(quintptr prmOwner = 0);
    void btnImportPath_Click(quintptr prmOwner = 0);

    // The local database, that dossiers are copied into for working away
    // from the office: archivonlocaldb= in the INI file next to the
    // program (setIniPath names another file, for the tests).
    void setIniPath(const QString &prmPath) { m_iniPath = prmPath; }
    QString localDatabase() const;
    // cmdLocalDatabase: asks for the file and hands it to
    // fncSetLocalDatabase.
    [[nodiscard]] bool cmdLocalDatabase_Click(quintptr prmOwner = 0);
    // Names prmPath as the local database: a file that is missing or empty
    // is made a new database first (as the start makes a new shared one,
    // brought to the current version), one of the program is taken as it
    // is, anything else is refused and left alone. A local database without
    // a document folder of its own gets one as a new office does (asked,
    // with a folder beside the file as the default; never the working
    // database's folder); without one it is not named, since no dossier
    // could be copied to it. Says that the program uses it from its next
    // start. True when named.
    [[nodiscard]] bool fncSetLocalDatabase(const QString &prmPath);

    // The country code of an option (1 "NL" … 4 "FR"), and back (0 none).
    static QString countryCode(int prmOption);
    static int countryOption(const QString &prmCode);

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    QString iniPath() const;
    QString shared(const QString &section, const QString &key);
    QString perUser(const QString &key, const QString &otherwise) const;
    bool confirm(const QString &first, const QString &title);
    QString pickFolder(const QString &title, quintptr owner);
    bool folderMissing(const QString &path, const QString &stored);
    // Whether the local database at prmPath has a document folder, after
    // asking for one when it had none.
    bool hasDocumentFolder(const QString &prmPath);

    PromptService &m_prompts;
    DbConnection m_connection;
    clsSettings m_settings;
    const clsTranslate *m_translate = nullptr;
    QString m_application = QStringLiteral("ArchivonDesk");
    QString m_section = QStringLiteral("Settings");
    QString m_iniPath;
    bool m_allowEdit = true;
    bool m_allowUpdate = true;
    bool m_dirEnabled = false;
    std::function<void(bool)> m_changed;
    Values m_values;
    Values m_loaded;
};
