#pragma once

#include "CommandIntake.h"
#include "Companions.h"
#include "MainState.h"
#include "MainWindowHost.h"
#include "ShutDown.h"
#include "SingleInstance.h"
#include "StartUp.h"

#include <QMainWindow>

class QLabel;
class QScrollArea;

// The main window: its state, its load (the whole start-up) and its
// unload and terminate (the shut-down). The cabinet buttons, menus, tray
// icon and quick-open bar are laid over this window by the Parts that own
// them; until then it is a plain window with its status bar.
class frmMain final : public QMainWindow, public MainWindowHost {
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
    // The command interpreter; takes no ownership.
    void setCommandHandler(CommandHandler *handler) { m_intake.setHandler(handler); }
    QLabel *statusPanel(const QString &key) const;

    // MainWindowHost
    void createSpeedOpen(qint32 top, qint32 left) override;
    void makeSharedWindows() override { }
    void showUserName(const QString &name) override;
    void setMainCaption(const QString &caption) override { setWindowTitle(caption); }
    void showSplash() override;
    void fncSetMenuRights() override { }
    void fncFillMRU() override { }
    void fncLoadCopyList() override { }
    void placeWindow(const Placement &placement) override;
    void SetButtons() override { }
    void showMode(bool tray) override;
    void fncStartOpenFromWindow() override { }
    void translateCaptions() override;
    qint32 selectDatabase(const QStringList &lines) override;
    bool showImport(clsTranslate *translate, const DbConnection &from, const DbConnection &to) override;
    qint32 openDossierCount() const override { return 0; }
    bool hasDossiersToCopy() const override { return false; }
    void fncSaveCopyList() override { }
    void releaseCopyList() override { }
    void fncCopyDossiersToLocal() override { }
    void releaseSharedWindows() override { }

Q_SIGNALS:
    // The unload went through: the program may end.
    void unloaded();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Initialize();

    MainState m_state;
    CommandIntake m_intake;
    SingleInstance m_instance;
    Companions m_companions;
    MainStartUp m_startUp;
    ShutDown m_shutDown;
    bool m_terminateDue = false;

    QScrollArea *m_frmVisible;
    QWidget *m_frmScroll;
    QLabel *m_panPicture;
    QLabel *m_panText;
    QLabel *m_panUserId;
};
