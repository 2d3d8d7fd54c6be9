#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "FileSettings.h"

#include <QDialog>

#include <functional>
#include <memory>

class PromptService;
class ProcessRunner;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class QTextEdit;
class ApplicationLinksPage;
class clsTranslate;
class clsUserAuth;
class ctrlTree;
class frmAdvancedFields;
class torSetting;

// The settings window: the dossier types with their cover-sheet fields,
// tabs, default folders and checklists, and the pages of the program's
// options, application links, backlog and maintenance. The opener sets
// glbRegAppl and glbRegSection, DbConnection, Translate (which translates
// the window and loads the types), the three Allow rights, and shows it
// modally; closing asks about unsaved changes.
//
// Its work is Logic()'s; the window shows what that holds, hands it the
// user's choices and calls its commands. While it shows them, the
// controls' own signals are blocked: only the user's actions reach the
// handlers.
class frmFileSettings final : public QDialog {
    Q_OBJECT

public:
    explicit frmFileSettings(QWidget *parent = nullptr);
    frmFileSettings(PromptService &prompts, QWidget *parent = nullptr);
    ~frmFileSettings() override;

    // The opener's values.
    void setGlbRegAppl(const QString &prmAppl) { m_logic.setGlbRegAppl(prmAppl); }
    QString glbRegAppl() const { return m_logic.glbRegAppl(); }
    void setGlbRegSection(const QString &prmSection) { m_logic.setGlbRegSection(prmSection); }
    QString glbRegSection() const { return m_logic.glbRegSection(); }
    void setGlbWorkLocal(bool prmWorkLocal) { m_logic.setGlbWorkLocal(prmWorkLocal); }
    bool glbWorkLocal() const { return m_logic.glbWorkLocal(); }
    // The database, the translator and the user's rights object (the
    // pages of the program's settings and the users tree follow it); then
    // translates the window and loads the types.
    void setContext(const AppContext &prmContext);
    DbConnection dbConnection() const { return m_logic.dbConnection(); }
    clsTranslate *Translate() const { return m_logic.Translate(); }
    void setAllowCreate(bool prmAllow);
    bool AllowCreate() const { return m_logic.AllowCreate(); }
    void setAllowDelete(bool prmAllow);
    bool AllowDelete() const { return m_logic.AllowDelete(); }
    void setAllowUpdate(bool prmAllow);
    bool AllowUpdate() const { return m_logic.AllowUpdate(); }

    FileSettings &Logic() { return m_logic; }
    // The page "Applicaties koppelen".
    ApplicationLinksPage *linksPage() const { return m_linksPage; }
    // How the maintenance page opens the database's folder (tests give a
    // fake) and shows the import window (tests answer it themselves).
    void setProcessRunner(ProcessRunner *prmRunner) { m_runner = prmRunner; }
    void setShowImport(std::function<void(const DbConnection &, const DbConnection &)> prmShow);

    // Opens a list's context menu as a right click over it would (nothing
    // without AllowUpdate); for the keyboard's menu key too.
    void showListMenu(QListWidget *prmList, const QPoint &prmGlobalPosition);

    // The handlers of the page controls.
    void SSTabMain_Click();
    void SSTab1_Click();
    void SSTab2_KeyDown(int prmKeyCode, int prmShift);

    // The rights sub-page.
    void TabStrip1_Click();
    void cmdAdd_Click();
    void cmdDelete_Click();
    // The hidden button of the cover-sheet page: a field preview of the
    // type "test", made and filled but not shown.
    void cmdAdvanced_Click();
    frmAdvancedFields *glbAdvancedFields() const { return m_advancedFields.get(); }
    // The maintenance page.
    void cmdExecute_Click();
    void mnuCopy_Click();

    void done(int prmResult) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildTypesPage();
    QWidget *buildCoverSheetPage();
    QWidget *buildTabsPage();
    QWidget *buildCheckListPage();
    QWidget *buildRightsPage();
    QWidget *buildOptionsPage();
    QWidget *buildBacklogPage();
    QWidget *buildMaintenancePage();
    void connectPages();
    void setUpPathCompletion();
    void connectRights();
    void connectBacklog();
    void connectMaintenance();
    quintptr owner() const;
    void buildMenus();
    void connectControls();
    void translateMenus();
    // Shows what the logic holds, every control's own signals blocked.
    void render();
    void renderTypes();
    void renderFields();
    void renderTabs();
    void renderCheckList();
    void renderRights();
    void renderOptions();
    void renderBacklog();
    void renderMaintenance();
    void renderEnabled();
    void editOptions(const std::function<void(ProgramOptions::Values &)> &prmEdit);
    void prepareMenus();

    FileSettings m_logic;
    bool m_rendering = false;

    QTabWidget *m_SSTabMain = nullptr;
    QTabWidget *m_SSTab1 = nullptr;
    QTabWidget *m_SSTab2 = nullptr;
    QTabBar *m_TabStrip1 = nullptr;
    QGroupBox *m_frmDossierType = nullptr;
    QComboBox *m_cmbType = nullptr;
    QLabel *m_lblCabinetColor = nullptr;
    QComboBox *m_cmbCabinetColor = nullptr;
    QPushButton *m_cmdNewType = nullptr;
    QPushButton *m_cmdRenameType = nullptr;
    QPushButton *m_cmdDelType = nullptr;
    QPushButton *m_cmdCopyType = nullptr;
    torSetting *m_torSettingToCopy = nullptr;

    QListWidget *m_lstFieldName = nullptr;
    QListWidget *m_lstDescription = nullptr;
    QListWidget *m_lstIndex = nullptr;
    QLineEdit *m_txtExternalId = nullptr;
    QCheckBox *m_chkUseMemo = nullptr;
    QPushButton *m_cmdSaveType = nullptr;
    QPushButton *m_cmdAdvanced = nullptr;
    std::unique_ptr<frmAdvancedFields> m_advancedFields;

    QComboBox *m_cmbTabs = nullptr;
    QPushButton *m_cmdNewTab = nullptr;
    QPushButton *m_cmdRenameTab = nullptr;
    QPushButton *m_cmdDelTab = nullptr;
    QCheckBox *m_chkAutoCreate = nullptr;
    torSetting *m_torSetting1 = nullptr;

    QListWidget *m_lstCheckListFields = nullptr;
    QListWidget *m_lstDescriptionsToCheck = nullptr;
    QComboBox *m_cmbNumberOfNeeded = nullptr;
    QPushButton *m_btnSaveChecklist = nullptr;

    QMenu *m_mnuFields = nullptr;
    QMenu *m_mnuDesc = nullptr;
    QMenu *m_mnuIndex = nullptr;
    QMenu *m_mnuCheckListFields = nullptr;
    QMenu *m_mnuCheckListDescriptions = nullptr;

    ApplicationLinksPage *m_linksPage = nullptr;
    // The rights sub-page.
    ctrlTree *m_ctrlTree = nullptr;
    QListWidget *m_lstUsers = nullptr;
    QPushButton *m_cmdAdd = nullptr;
    QPushButton *m_cmdDelete = nullptr;

    // "Overigen".
    QLineEdit *m_txtTemplatePath = nullptr;
    QLineEdit *m_txtDir = nullptr;
    QLineEdit *m_txtQueuePath = nullptr;
    QLineEdit *m_txtImportPath = nullptr;
    QLineEdit *m_txtMaxDocumentMB = nullptr;
    QPushButton *m_btnSelectPath = nullptr;
    QPushButton *m_btnSelectImagePath = nullptr;
    QPushButton *m_btnSelectQueuePath = nullptr;
    QPushButton *m_btnImportPath = nullptr;
    QLineEdit *m_txtLocalDb = nullptr;
    QPushButton *m_btnLocalDb = nullptr;
    QRadioButton *m_optNormal = nullptr;
    QRadioButton *m_optSysTray = nullptr;
    QCheckBox *m_chkUsers = nullptr;
    QCheckBox *m_chkSpeedOpen = nullptr;
    QLineEdit *m_txtSubject = nullptr;
    QPlainTextEdit *m_txtBody = nullptr;
    QLineEdit *m_txtMailFolder = nullptr;
    QList<QRadioButton *> m_optCountry;
    QList<QRadioButton *> m_optOpenDossier;
    QPushButton *m_cmdSaveFileLocations = nullptr;
    QWidget *m_optionsPage = nullptr;

    // "Backlog instellingen".
    QLineEdit *m_txtBackLogPath = nullptr;
    QPushButton *m_cmdBrowseBackLogPath = nullptr;
    QComboBox *m_cmbNumberOfTabs = nullptr;
    QList<QLineEdit *> m_txtFolder;
    QList<QLineEdit *> m_txtName;
    QPushButton *m_cmdSaveBacklog = nullptr;
    QWidget *m_backlogPage = nullptr;

    // "Onderhoud".
    QPlainTextEdit *m_txtQuery = nullptr;
    QLabel *m_lblDb = nullptr;
    QPushButton *m_cmdOpenDb = nullptr;
    QPushButton *m_cmdExecute = nullptr;
    QPushButton *m_cmdClear = nullptr;
    QListWidget *m_lstResult = nullptr;
    QPushButton *m_cmdExport = nullptr;
    QPushButton *m_cmdImport = nullptr;
    QMenu *m_mnuPopupCopy = nullptr;
    QWidget *m_maintenancePage = nullptr;
    ProcessRunner *m_runner = nullptr;
};
