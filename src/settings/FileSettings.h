#pragma once

#include "AppContext.h"
#include "BacklogSettings.h"
#include "CheckListItems.h"
#include "CoverSheetFields.h"
#include "DbConnection.h"
#include "Maintenance.h"
#include "ProgramOptions.h"
#include "SaveButtons.h"
#include "TypeRights.h"
#include "clsCheckListType.h"
#include "clsDossierTab.h"
#include "clsDossierType.h"
#include "clsSettings.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class PromptService;
class clsTranslate;
class clsUserAuth;

// The settings window without its widgets: the frame (the table of every
// dossier type, the list of types the user may see, the cabinet colours,
// the four save buttons that are the window's record of unsaved changes)
// and the pages of the dossier types: the type bar with the type's own
// settings, its cover-sheet fields (fields()), its tabs and the checklist
// of the shown tab (checkList()).
//
// The window shows what this holds, hands it the user's choices and calls
// its commands; it reports through the signals below. Nothing here waits
// for a person: questions and messages go through the prompt service it
// is given, the description dialog through a function the window sets.
//
// Creating, copying and deleting a type and every tab command are written
// at once; the type's own settings and its fields wait for cmdSaveType,
// the checklist for btnSaveChecklist.
class FileSettings final : public QObject {
    Q_OBJECT

public:
    // The pages of the page control and of the type's sub-page controls.
    enum MainPage { PageTypes = 0, PageOptions, PageLinks, PageBacklog, PageMaintenance, MainPageCount };
    enum TypePage { PageCoverSheet = 0, PageTabs, PageRights };
    enum TabPage { PageFolders = 0, PageCheckList };

    // One row of tblDossierTypes as the last load read it.
    struct TypeRow {
        QString DossierType;
        QString DossierDescription;
        qint32 TypeId = 0;
    };
    // One cabinet colour: the Dutch caption and the value stored.
    struct Color {
        QString caption;
        QString value;
    };

    explicit FileSettings(PromptService &prompts, QObject *parent = nullptr);
    ~FileSettings() override;

    // Set by the opener.
    void setGlbRegAppl(const QString &prmAppl) { m_regAppl = prmAppl; }
    QString glbRegAppl() const { return m_regAppl; }
    void setGlbRegSection(const QString &prmSection) { m_regSection = prmSection; }
    QString glbRegSection() const { return m_regSection; }
    void setGlbWorkLocal(bool prmWorkLocal) { m_workLocal = prmWorkLocal; }
    bool glbWorkLocal() const { return m_workLocal; }

    // The database; the translator, which is kept (the window translates
    // itself and then runs Form_Load); and the rights object of the user:
    // the pages of the program's settings (options, backlog, maintenance)
    // need "EditSettings", changing the users tree "ReadEditRights".
    // Without one, as while rights are not in use, both are granted.
    void setContext(const AppContext &prmContext);
    DbConnection dbConnection() const { return m_connection; }
    clsTranslate *Translate() const { return m_translate; }
    void setAllowCreate(bool prmAllow);
    bool AllowCreate() const { return m_allowCreate; }
    void setAllowDelete(bool prmAllow);
    bool AllowDelete() const { return m_allowDelete; }
    void setAllowUpdate(bool prmAllow);
    bool AllowUpdate() const { return m_allowUpdate; }
    bool AllowEditSettings() const { return m_allowEditSettings; }
    bool AllowEditRights() const { return m_allowEditRights; }

    // While set, the page loader does nothing (the window is translating).
    void setGlbTranslating(bool prmTranslating) { m_translating = prmTranslating; }
    bool glbTranslating() const { return m_translating; }

    // Whether a type with the right ShowCabinet list is listed: every type
    // when Rights/Use is "0", else those whose list admits the user (an
    // empty list admits everyone, an empty user name no list).
    static bool fncTypeListed(const QString &prmRightsUse, const QString &prmUser, const QString &prmGroups,
                              const QString &prmShowCabinet);

    // The frame.
    // Rebuilds the type table and lists and selects the type described by
    // glbTypeToSelect, else the first listed type.
    void Form_Load();
    // The page loader: asks about pending changes, then loads the page.
    void SSTabMain_Click(int prmPage);
    // Closing: false when the window must stay open.
    [[nodiscard]] bool Form_Unload();
    void fncAskSaveChanges(bool &prmCancel);

    // The type bar.
    void cmbType_Click(int prmEntry);
    [[nodiscard]] qint32 fncLoadType(const QString &prmDossierType);
    bool fncDossierTypeExists(const QString &prmText);
    void cmdNewType_Click();
    void cmdCopyType_Click();
    void cmdRenameType_Click();
    void cmdDelType_Click();
    [[nodiscard]] bool cmdSaveType_Click();
    void chkUseMemo_Click(bool prmChecked);
    void cmbCabinetColor_Click(int prmRow);

    // The tabs of the type.
    void fncLoadTabs(const QString &prmTabType);
    void cmbTabs_Click(int prmEntry);
    void chkAutoCreate_Click(bool prmChecked);
    void cmdNewTab_Click();
    void cmdRenameTab_Click();
    void cmdDelTab_Click();

    // What the window shows.
    const QList<TypeRow> &glbTypes() const { return m_types; }
    qint32 glbTypeCount() const { return qint32(m_types.size()); }
    // The type the next load selects (its description), once.
    void setGlbTypeToSelect(const QString &prmDescription) { m_typeToSelect = prmDescription; }
    QString glbTypeToSelect() const { return m_typeToSelect; }
    // The rows (from 1) of the listed types, in list order: cmbType and
    // the application-link page's type list.
    const QList<int> &typeEntries() const { return m_typeEntries; }
    QStringList typeEntryTexts() const;
    int selectedTypeEntry() const { return m_selectedType; }
    const QList<Color> &glbColors() const { return m_colors; }
    qint32 glbColorCount() const { return qint32(m_colors.size()); }
    QStringList colorCaptions() const;
    // The colour row shown (from 1); 0 when the box shows none.
    int selectedColor() const { return m_selectedColor; }
    bool useMemoShown() const { return m_useMemo; }
    // The key torSetting1 shows: the type's key, or a tab key.
    QString settingKey() const { return m_settingKey; }
    // The tabs of the loaded type as the tab list holds them.
    const QList<clsDossierTab> &glbTabs() const { return m_tabs; }
    qint32 glbTabCount() const { return qint32(m_tabs.size()); }
    QStringList tabEntryTexts() const;
    int selectedTabEntry() const { return m_selectedTab; }
    bool autoCreateShown() const { return m_autoCreate; }
    bool glbLoadingTabs() const { return m_loadingTabs; }

    // Whether a type is loaded (rename, copy, delete and save need one).
    bool typeLoaded() const;
    bool tabShown() const;
    // Which commands the user may give now.
    bool canNewType() const { return m_allowCreate; }
    bool canCopyType() const { return m_allowCreate && typeLoaded(); }
    bool canRenameType() const { return m_allowUpdate && typeLoaded(); }
    bool canDeleteType() const { return m_allowDelete && typeLoaded(); }
    bool canEditType() const { return m_allowUpdate && typeLoaded(); }
    bool canNewTab() const { return m_allowUpdate && typeLoaded(); }
    bool canEditTab() const { return m_allowUpdate && tabShown(); }

    clsDossierType &glbCurrentType() { return m_currentType; }
    clsCheckListType &glbCheckListType() { return m_checkListType; }
    // The settings store on the window's connection.
    clsSettings &glbSettings() { return m_settings; }
    // Where the window's questions and messages go.
    PromptService &prompts() const { return m_prompts; }
    CoverSheetFields &fields() { return m_fields; }
    CheckListItems &checkList() { return m_checkList; }
    SaveButtons &saveButtons() { return m_saveButtons; }
    // The rights sub-page of the type and the pages of the program's
    // settings.
    TypeRights &rights() { return m_typeRights; }
    ProgramOptions &options() { return m_options; }
    BacklogSettings &backlog() { return m_backlog; }
    Maintenance &maintenance() { return m_maintenance; }
    // The caption of lblDb, as the maintenance page was last loaded.
    QString lblDb() const { return m_lblDb; }

    // Gives a new tab key the default folders and descriptions of an
    // existing one (the hidden settings control of the window); what went
    // wrong, said by the caller once its unit has ended. Without it the
    // store is copied directly.
    void setCopySettings(std::function<DbError(const QString &, const QString &)> prmCopy)
    {
        m_copySettings = std::move(prmCopy);
    }

Q_SIGNALS:
    // The type lists were built again.
    void typesChanged();
    // The loaded type, its own settings or its fields changed.
    void typeChanged();
    // The tab list or the shown tab changed.
    void tabsChanged();
    void settingKeyChanged(const QString &prmKey);
    void checkListChanged();
    void saveButtonsChanged();
    // The rights or what is loaded changed which commands may be given.
    void enabledChanged();
    // A type was loaded into the pages (the rights page shows its lists).
    void typeLoadedIntoPages();
    // The page loader loaded a page (its values are read again).
    void pageLoading(int prmPage);
    // The load has built both type lists and chosen the type of cmbType;
    // glbTypeToSelect still names the type asked for.
    void typeListsLoaded();

private:
    void fncApplyRights(const clsUserAuth *prmUserAuth);
    QString ask(const QString &prompt, const QString &title, const QString &defaultText) const;
    void message(const QString &dutch, int icon, const QStringList &parameters = {}) const;
    void reportError(const QString &procedure, const DbError &error) const;
    bool refusedKey(const QString &answer) const;
    void selectLoadedTypeEntry();
    void setSettingKey(const QString &key);
    void clearTypePages();
    void fillColors();
    void showTypeColor(const QString &dossierType);
    [[nodiscard]] qint32 copyType(const QString &key, const QString &description, DbError &error);
    [[nodiscard]] bool rowsOfType(qint32 typeId, bool &found, DbError &error);

    PromptService &m_prompts;
    DbConnection m_connection;
    clsTranslate *m_translate = nullptr;
    QString m_regAppl;
    QString m_regSection;
    bool m_workLocal = false;
    bool m_translating = false;
    QString m_typeToSelect;
    bool m_allowCreate = false;
    bool m_allowDelete = false;
    bool m_allowUpdate = false;
    bool m_allowEditSettings = true;
    bool m_allowEditRights = true;

    clsDossierType m_currentType;
    clsSettings m_settings;
    clsCheckListType m_checkListType;
    CoverSheetFields m_fields;
    CheckListItems m_checkList;
    SaveButtons m_saveButtons;
    TypeRights m_typeRights;
    ProgramOptions m_options;
    BacklogSettings m_backlog;
    Maintenance m_maintenance;
    QString m_lblDb;
    std::function<DbError(const QString &, const QString &)> m_copySettings;

    QList<TypeRow> m_types;
    QList<int> m_typeEntries;
    int m_selectedType = -1;
    QList<Color> m_colors;
    int m_selectedColor = 0;
    bool m_useMemo = false;
    QString m_settingKey;
    QList<clsDossierTab> m_tabs;
    int m_selectedTab = -1;
    // The entry of the tab whose settings and checklist are shown.
    int m_shownTab = -1;
    bool m_autoCreate = false;
    bool m_loadingTabs = false;
};
