#pragma once

#include "Cabinets.h"
#include "CommandIntake.h"
#include "CommandInterpreter.h"
#include "CommandTarget.h"
#include "Companions.h"
#include "DossierHub.h"
#include "MainMenus.h"
#include "MainState.h"
#include "MainWindowHost.h"
#include "SharedWindows.h"
#include "ShutDown.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "clsSystrayIcon.h"

#include <QMainWindow>
#include <QPointer>
#include <QTimer>

class CabinetButton;
class CabinetScroll;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollBar;
class frmSysTrayOpen;

// The main window: its state, its load (the whole start-up) and its
// unload and terminate (the shut-down); its client area is the cabinet
// window, one button per dossier type, with the menus that follow the
// user's rights, the status bar's notices, the tray icon and the
// quick-open bar; and the dossier hub every road that opens a dossier
// ends in.
class frmMain final : public QMainWindow, public MainWindowHost, public CommandTarget {
    Q_OBJECT

public:
    struct Options {
        // The program's command line: one command string.
        QString commandLine;
        // Where the single-instance lock and socket live; empty: the
        // user's private runtime folder.
        QString instanceFolder;
        // Seams of the database opening (tests); empty: the real ones.
        DbLocation::Seams dbSeams;
        // The windows of the other parts of the program that exist.
        WindowFactories windows;
        // Makes the control of an open dossier; empty: the dossier control
        // over the dossier window.
        DossierControlFactory dossierControls;
        // Whether the desktop has a notification area; empty: ask Qt.
        clsSystrayIcon::Availability trayAvailable;
        // The folder the program and its help lie in; empty: the
        // program's own.
        QString programFolder;
    };

    explicit frmMain(Options options = Options(), QWidget *parent = nullptr);
    ~frmMain() override;

    // The Load event.
    LoadOutcome Form_Load();
    // The Unload event: false when the window stays.
    bool Form_Unload();
    // The Terminate event (also run when the window goes).
    void Form_Terminate();
    // Ends a start-up that did not finish, releasing what it made.
    void endCleanly();
    // The session ends (or the program is asked to stop): every dossier
    // window closes through its own closing, then the window unloads as
    // "Afsluiten" does, but without its questions: the documents that wait
    // stay where they are (the log names them). False when something stayed
    // open. Asked while a question or a store is open, it closes the
    // question unanswered and ends the session once that has returned
    // (false until then).
    bool fncEndSession();
    // The program is told to stop (a signal: a log-out, a shut-down, an
    // administrator). Nobody is there to answer from now on: every question
    // is closed or left unasked, changes to a cover sheet are not saved
    // (the log names the dossier), and the session ends as above, tried
    // again until nothing stays open.
    void fncEndOnSignal(int prmSignal);

    qint32 fncInitApp() { return m_startUp.fncInitApp(); }
    qint32 fncSetLanguage(qint32 prmLanguage) { return m_startUp.fncSetLanguage(prmLanguage); }
    qint32 fncEnsureDbIdentifier() { return m_startUp.fncEnsureDbIdentifier(); }
    qint32 fncDeleteFolderTree(const QString &prmPath);
    qint32 fncDeleteFilesInFolder(const QString &prmPath);
    qint32 fncGetDbPath(QString &prmName, QString &prmPath) { return m_startUp.location().fncGetDbPath(prmName, prmPath); }
    bool fncConnectDatabase(QString &prmPath, DbConnection &prmConnection)
    {
        return m_startUp.location().fncConnectDatabase(prmPath, prmConnection);
    }
    qint32 fncConnectNetworkShare(const QString &prmPath, const QString &prmUser, const QString &prmPassword);
    qint32 fncDisconnectNetworkShare() { return m_startUp.share().fncDisconnectNetworkShare(); }

    MainState &state() { return m_state; }
    CommandIntake &intake() { return m_intake; }
    SingleInstance &instance() { return m_instance; }
    // Puts another command interpreter in place of the window's own;
    // takes no ownership.
    void setCommandHandler(CommandHandler *handler) { m_intake.setHandler(handler); }
    QLabel *statusPanel(const QString &key) const;

    // The cabinet window.
    Cabinets &cabinets() { return m_cabinets; }
    const QList<DossierTypeEntry> &glbTypes() const { return m_cabinets.glbTypes; }
    qint32 glbNumberOfTypes() const { return m_cabinets.glbNumberOfTypes(); }
    void fncButtonAction(qint32 prmIndex);
    void fncOpenTypeSearch(const QString &prmDossierType, const QString &prmSearchString, bool prmShow) override;
    void fncPlaceLabel(CabinetButton *prmImage);
    void fncScrollArea();
    // The Resize event's layout of the scroll area and bars.
    void Form_Resize();
    // A button dropped on the scroll area at a point in its own twips.
    void frmScroll_DragDrop(qint32 prmIndex, const QPoint &prmTwips);
    // The save of window and button positions.
    void mnuSaveScreen_Click();
    CabinetButton *imgButton(qint32 prmIndex) const;
    QLabel *lblType(qint32 prmIndex) const;
    qint32 lblTypeUBound() const { return qint32(m_lblType.size()) - 1; }

    // Menus, rights and timers.
    QString fncSelectDossierType(bool prmUseOpen);
    QAction *menuEntry(const QString &name) const;
    QMenu *menu(const QString &name) const;
    void tmrPanelChange_Timer();
    void tmrRights_Timer();
    const QTimer &tmrPanelChange() const { return m_tmrPanelChange; }
    const QTimer &tmrRights() const { return m_tmrRights; }
    const QTimer &tmrSettings() const { return m_tmrSettings; }
    const PanelNotices &panelNotices() const { return m_panelNotices; }
    SharedWindowSet &sharedWindows() { return m_windows; }

    // The dossier hub.
    qint32 fncOpenDossier(qint32 prmId, const QString &prmType, const QString &prmTabToOpen,
                          const QString &prmStatus) override;
    QString fncWhyNotOpened() const override { return m_hub.fncWhyNotOpened(); }
    DossierHub &hub() { return m_hub; }
    // The postbox button's click.
    void openPostboxes() override;
    // The Dossier menu's "Open": a type the user may open, then its search.
    void mnuOpenDossier() override;

    // The tray icon and the quick-open bar.
    clsSystrayIcon *glbSysTrayIcon() const { return m_glbSysTrayIcon.get(); }
    frmSysTrayOpen *glbSpeedOpen() const;
    bool inTrayMode() const { return m_trayMode; }
    // The tray icon's popup menu, in the popup order.
    void fncShowSysTrayPopup(const QPoint &prmAt);

    // MainWindowHost
    void createSpeedOpen(qint32 top, qint32 left) override;
    void makeSharedWindows() override;
    void showUserName(const QString &name) override;
    void setMainCaption(const QString &caption) override { setWindowTitle(caption); }
    void showSplash() override;
    void fncSetMenuRights() override;
    void fncFillMRU() override { m_hub.fncFillMRU(); }
    void fncLoadCopyList() override { m_hub.fncLoadCopyList(); }
    void placeWindow(const Placement &placement) override;
    qint32 SetButtons() override;
    void showMode(bool tray) override;
    void fncStartOpenFromWindow() override;
    void translateCaptions() override;
    qint32 selectDatabase(const QStringList &lines) override;
    bool canImport() const override { return true; }
    bool showImport(clsTranslate *translate, const DbConnection &from, const DbConnection &to) override;
    qint32 openDossierCount() const override { return m_hub.openDossierCount(); }
    bool hasDossiersToCopy() const override { return !m_hub.glbDossiersToCopy().isEmpty(); }
    void fncSaveCopyList() override { m_hub.fncSaveCopyList(); }
    void releaseCopyList() override { m_hub.releaseCopyList(); }
    void fncCopyDossiersToLocal() override { m_hub.fncCopyDossiersToLocal(); }
    void releaseSharedWindows() override;

Q_SIGNALS:
    // The unload went through: the program may end.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_painted = false;
    // The splash of the start, loaded, until the window has painted.
    QPointer<QWidget> m_pendingSplash;
    // prmOverTheWindow: shown over the painted window, leaving it the
    // keyboard.
    void showPendingSplash(bool prmOverTheWindow);
    // An end of the session waits for an open question to return.
    bool m_endRequested = false;
    // The close under way is the session's end.
    bool m_sessionEnds = false;
    static constexpr int kEndSessionRetryMs = 50;
    // A stop signal came: the end is tried again, every so often, until it
    // succeeds.
    bool m_stopRequested = false;
    static constexpr int kStopRetryMs = 250;
    void Form_Initialize();
    void buildMenus();
    QAction *addEntry(QMenu *menu, const char *name, const QString &caption, void (frmMain::*handler)() = nullptr);
    QString userSetting(const QString &key, const QString &defaultValue) const;
    bool saveUserSetting(const QString &key, const QString &value) const;
    void normalMode();
    // Grows the window (never shrinks it) so that its caption and every
    // visible cabinet with its caption show; prmCaptions only: the width
    // the window's caption needs.
    void fncFitToCabinets(bool prmCaptionsToo);
    QColor captionColor() const;
    void clearButtons();
    CabinetButton *loadButton(qint32 index, const QPixmap &picture, const QString &tooltip, const QString &caption);
    void setCabinetCaption(QLabel *prmLabel, const QString &prmCaption);
    void imgButton_MouseDown(qint32 index, const QPoint &prmTwips);
    void imgButton_MouseMove(qint32 index, Qt::MouseButtons prmButtons, const QPoint &prmTwips);
    void imgButton_Click(qint32 index);
    bool openSettingsWindow(bool allowCreate, bool allowDelete, bool allowUpdate, bool workLocal);
    DossierHub::Seams hubSeams();

    // Menu handlers.
    void mnuNew_Click();
    void mnuSearch_Click();
    void mnuSearchMissing_Click();
    void mnuWorkLoad_Click();
    void mnuFilesettings_Click();
    void mnuScanSettings_Click();
    void mnuRights_Click();
    void mnuHelp_Click();
    void mnuInfo_Click();
    void mnuCloseProg_Click();
    void mnuClose_Click();
    void glbSpeedOpen_Search(const QString &prmId, const QString &prmTypeId);

    Options m_options;
    MainState m_state;
    CommandIntake m_intake;
    SingleInstance m_instance;
    Companions m_companions;
    MainStartUp m_startUp;
    ShutDown m_shutDown;
    bool m_terminateDue = false;

    Cabinets m_cabinets;
    SharedWindowSet m_windows;
    DossierHub m_hub;
    // Carries out the commands that reach the intake.
    std::unique_ptr<CommandInterpreter> m_interpreter;
    MenuRights m_menuRights;
    PanelNotices m_panelNotices;
    QPoint m_glbDrag; // where a button was pressed, twips inside it
    bool m_trayMode = false;
    std::unique_ptr<clsSystrayIcon> m_glbSysTrayIcon;
    QPointer<frmSysTrayOpen> m_glbSpeedOpen;
    bool m_speedOpenNeedsPlace = false;

    QWidget *m_frmVisible;
    CabinetScroll *m_frmScroll;
    QScrollBar *m_HScroll;
    QScrollBar *m_VScroll;
    QPushButton *m_cmdFillCorner;
    QList<CabinetButton *> m_imgButton;
    QList<QLabel *> m_lblType;
    QLabel *m_panPicture;
    QLabel *m_panText;
    QLabel *m_panUserId;
    QMenu *m_mnuSysTray = nullptr;

    QTimer m_tmrPanelChange;
    QTimer m_tmrRights;
    QTimer m_tmrSettings;
};
