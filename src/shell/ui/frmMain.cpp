#include "frmMain.h"

#include "CabinetButton.h"
#include "CabinetLayout.h"
#include "CabinetPictures.h"
#include "DbLocation.h"
#include "DossierFormControl.h"
#include "FolderRemoval.h"
#include "General.h"
#include "General_display.h"
#include "ModUserAuth.h"
#include "OpenFromWindow.h"
#include "PromptService.h"
#include "RightsAdapter.h"
#include "Twips.h"
#include "WorkLoadAdapters.h"
#include "clsTranslate.h"
#include "ctrlScan.h"
#include "frmAbout.h"
#include "frmDossier.h"
#include "frmGetType.h"
#include "frmImport.h"
#include "frmScanModule.h"
#include "frmSelectDatabase.h"
#include "frmSplash.h"
#include "frmSysTrayOpen.h"
#include "modCaptions.h"
#include "modKarvelFunctions.h"
#include "modScreenFunc_window.h"
#include "modShellFunctions.h"
#include "modwindowOnTop.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDrag>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QWindow>

#include <cerrno>

// When the main window first stands painted on the screen: the end of the
// start-up as the user sees it, for measuring it. Off unless asked for
// (QT_LOGGING_RULES="archivon.startup.painted.info=true").
Q_LOGGING_CATEGORY(lcPainted, "archivon.startup.painted", QtWarningMsg)

Q_LOGGING_CATEGORY(lcMain, "archivon.main")

namespace {

constexpr int kMinimumWidth = 6000;
constexpr int kMinimumHeight = 3000;
constexpr qint32 kDesktopColor = qint32(0x80000001);
constexpr qint32 kWorkspaceColor = qint32(0x8000000C);
// The captions wrap at this width, in twips.
constexpr int kCaptionWidth = 885;
const QString kApplication = QStringLiteral("ArchivonDesk");
const QString kSection = QStringLiteral("Settings");
constexpr int kMruEntries = 10;

QColor systemColor(qint32 index, const QColor &fallback)
{
    const qint32 bgr = General::fncTranslateColor(index);
    if (bgr < 0)
        return fallback;
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

void paint(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, color);
    widget->setPalette(palette);
    widget->setAutoFillBackground(true);
}

QRect toTwips(const QRect &pixels)
{
    return QRect(twips::fromPixels(pixels.x()), twips::fromPixels(pixels.y()), twips::fromPixels(pixels.width()),
                 twips::fromPixels(pixels.height()));
}

QRect toPixels(const QRect &twipsRect)
{
    return QRect(twips::toPixels(twipsRect.x()), twips::toPixels(twipsRect.y()), twips::toPixels(twipsRect.width()),
                 twips::toPixels(twipsRect.height()));
}

// The service the program installed, asked anew at every question: the
// start-up and the shut-down live as long as the window, and a service
// installed after the window was made (a test's) is the one they ask.
class InstalledPrompts final : public PromptService {
public:
    int msgBox(const QString &text, int style, const QString &title) override
    {
        return PromptService::instance().msgBox(text, style, title);
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *accepted) override
    {
        return PromptService::instance().inputBox(prompt, title, defaultText, accepted);
    }
    QString passwordBox(const QString &prompt, const QString &title, bool *accepted) override
    {
        return PromptService::instance().passwordBox(prompt, title, accepted);
    }
    std::optional<prompt::FileDialogAnswer> fileDialog(const prompt::FileDialogRequest &request) override
    {
        return PromptService::instance().fileDialog(request);
    }
    QString folderDialog(const QString &title, quintptr owner) override
    {
        return PromptService::instance().folderDialog(title, owner);
    }
    std::optional<prompt::PrintDialogAnswer> printDialog(const prompt::PrintDialogRequest &request) override
    {
        return PromptService::instance().printDialog(request);
    }
};

PromptService &installedPrompts()
{
    static InstalledPrompts prompts;
    return prompts;
}

MainStartUp::Services servicesOf(const frmMain::Options &options, SingleInstance &instance, CommandIntake &intake,
                                 Companions &companions)
{
    MainStartUp::Services services;
    services.instance = &instance;
    services.intake = &intake;
    services.companions = &companions;
    services.dbSeams = options.dbSeams;
    services.commandLine = options.commandLine;
    return services;
}

// The busy pointer while a button's action runs.
struct Hourglass {
    Hourglass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Hourglass() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frmMain::frmMain(Options options, QWidget *parent)
    : QMainWindow(parent)
    , m_options(std::move(options))
    , m_intake(nullptr, this)
    , m_instance(m_options.instanceFolder, this)
    , m_startUp(m_state, *this, installedPrompts(), servicesOf(m_options, m_instance, m_intake, m_companions))
    , m_shutDown(m_state, *this, m_startUp.share(), installedPrompts(), &m_intake, &m_companions)
    , m_hub(m_state, m_cabinets, PromptService::instance())
    , m_frmVisible(new QWidget(this))
    , m_frmScroll(new CabinetScroll(m_frmVisible))
    , m_HScroll(new QScrollBar(Qt::Horizontal, m_frmVisible))
    , m_VScroll(new QScrollBar(Qt::Vertical, m_frmVisible))
    , m_cmdFillCorner(new QPushButton(m_frmVisible))
    , m_panPicture(new QLabel(this))
    , m_panText(new QLabel(this))
    , m_panUserId(new QLabel(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Archivon"));
    // The rights window is this program's own: a caller that names none
    // gets it, so that the menu never leads nowhere.
    if (!m_options.windows.rights)
        m_options.windows.rights = [] { return std::make_unique<RightsAdapter>(); };
    setWindowIcon(QIcon(CabinetPictures::cabinet(7)));
    m_frmVisible->setObjectName(QStringLiteral("frmVisible"));
    m_frmVisible->installEventFilter(this);
    setCentralWidget(m_frmVisible);
    m_HScroll->setObjectName(QStringLiteral("HScroll"));
    m_VScroll->setObjectName(QStringLiteral("VScroll"));
    m_cmdFillCorner->setObjectName(QStringLiteral("cmdFillCorner"));
    m_cmdFillCorner->setEnabled(false);
    m_HScroll->hide();
    m_VScroll->hide();
    m_cmdFillCorner->hide();
    connect(m_HScroll, &QScrollBar::valueChanged, this, &frmMain::fncScrollArea);
    connect(m_VScroll, &QScrollBar::valueChanged, this, &frmMain::fncScrollArea);
    connect(m_frmScroll, &CabinetScroll::DragDrop, this, &frmMain::frmScroll_DragDrop);
    // Room for the status bar's panels, however small a stored placement is.
    setMinimumSize(twips::toPixels(kMinimumWidth), twips::toPixels(kMinimumHeight));

    m_panPicture->setObjectName(QStringLiteral("panPicture"));
    m_panText->setObjectName(QStringLiteral("panText"));
    m_panUserId->setObjectName(QStringLiteral("PanUserId"));
    m_panUserId->setMinimumWidth(120);
    statusBar()->addWidget(m_panPicture);
    statusBar()->addWidget(m_panText, 1);
    statusBar()->addPermanentWidget(m_panUserId);

    // The scan button and its caption are part of the design.
    m_imgButton.append(loadButton(0, CabinetPictures::scanner(), QString(), QStringLiteral("Open scanmodule")));
    m_lblType.first()->setObjectName(QStringLiteral("lblType0"));

    buildMenus();
    m_hub.setSeams(hubSeams());

    // The notices start as soon as the window exists; each tick re-arms
    // the timer at two seconds.
    m_tmrPanelChange.setInterval(1);
    connect(&m_tmrPanelChange, &QTimer::timeout, this, &frmMain::tmrPanelChange_Timer);
    m_tmrPanelChange.start();
    m_tmrRights.setSingleShot(true);
    connect(&m_tmrRights, &QTimer::timeout, this, &frmMain::tmrRights_Timer);
    // Never enabled; its tick has nothing to do.
    connect(&m_tmrSettings, &QTimer::timeout, this, [] {});

    m_interpreter = std::make_unique<CommandInterpreter>(m_state, *this, m_options.windows, m_windows,
                                                         PromptService::instance());
    m_intake.setHandler(m_interpreter.get());
    // Commands of later starts arrive here, during the start-up too.
    m_instance.setEndingReceiver([this](const QString &command, InstanceChannel::EndingReply reply) {
        return m_intake.LinkExecute(command, std::move(reply));
    });

    Form_Initialize();
}

frmMain::~frmMain()
{
    if (m_terminateDue)
        Form_Terminate();
    releaseSharedWindows();
    // The interpreter goes before the intake that points at it.
    m_intake.setHandler(nullptr);
}

void frmMain::Form_Initialize()
{
    paint(m_frmVisible, systemColor(kWorkspaceColor, palette().color(QPalette::Dark)));
    paint(m_frmScroll, systemColor(kDesktopColor, palette().color(QPalette::Mid)));
}

QString frmMain::userSetting(const QString &key, const QString &defaultValue) const
{
    return General::fncGetSetting(kApplication, kSection, key, defaultValue, m_state.glbConnection).toString();
}

bool frmMain::saveUserSetting(const QString &key, const QString &value) const
{
    return General::fncSaveSetting(kApplication, kSection, key, value, m_state.glbConnection) == 0;
}

// ---------------------------------------------------------------- menus

QAction *frmMain::addEntry(QMenu *menu, const char *name, const QString &caption, void (frmMain::*handler)())
{
    QAction *action = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    if (handler)
        connect(action, &QAction::triggered, this, handler);
    return action;
}

void frmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    QMenu *dossier = bar->addMenu(QStringLiteral("&Dossier"));
    dossier->setObjectName(QStringLiteral("mnuDossier"));
    addEntry(dossier, "mnuNew", QStringLiteral("Nieuw"), &frmMain::mnuNew_Click);
    addEntry(dossier, "mnuOpen", QStringLiteral("Open"), &frmMain::mnuOpenDossier);
    addEntry(dossier, "mnuSep1", QStringLiteral("-"));
    for (int i = 1; i <= kMruEntries; ++i) {
        QAction *mru = dossier->addAction(QString::number(i));
        mru->setObjectName(QStringLiteral("mnuMRU%1").arg(i));
        // Filled with the recent dossiers; empty entries stay out of sight.
        mru->setVisible(false);
        connect(mru, &QAction::triggered, this, [this, i] { m_hub.mnuMRU_Click(i); });
    }
    addEntry(dossier, "mnuSep1a", QStringLiteral("-"));
    addEntry(dossier, "mnuCloseProg", QStringLiteral("Afsluiten"), &frmMain::mnuCloseProg_Click);

    QAction *workLoad = bar->addAction(QStringLiteral("WorkLoad"));
    workLoad->setObjectName(QStringLiteral("mnuWorkLoad"));
    connect(workLoad, &QAction::triggered, this, &frmMain::mnuWorkLoad_Click);

    QMenu *others = bar->addMenu(QStringLiteral("&Overigen"));
    others->setObjectName(QStringLiteral("mnuOthers"));
    addEntry(others, "mnuSearch", QStringLiteral("Bestanden zoeken"), &frmMain::mnuSearch_Click);
    addEntry(others, "mnuSearchMissing", QStringLiteral("Verwijderde bestanden zoeken"),
             &frmMain::mnuSearchMissing_Click);

    QMenu *extra = bar->addMenu(QStringLiteral("&Extra"));
    extra->setObjectName(QStringLiteral("mnuExtra"));
    addEntry(extra, "mnuFilesettings", QStringLiteral("Instellingen"), &frmMain::mnuFilesettings_Click);
    addEntry(extra, "mnuScanSettings", QStringLiteral("Instellingen scanmodule"), &frmMain::mnuScanSettings_Click);
    addEntry(extra, "Sep4", QStringLiteral("-"));
    addEntry(extra, "mnuRights", QStringLiteral("Rechten"), &frmMain::mnuRights_Click);
    addEntry(extra, "Sep3", QStringLiteral("-"));
    addEntry(extra, "mnuSaveScreen", QStringLiteral("Bewaar schermpositie"), &frmMain::mnuSaveScreen_Click);

    QMenu *help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnuHelpMain"));
    QAction *helpEntry = addEntry(help, "mnuHelp", QStringLiteral("Archivon dossier &Help"), &frmMain::mnuHelp_Click);
    helpEntry->setShortcut(QKeySequence(Qt::Key_F1));
    addEntry(help, "Sep2", QStringLiteral("-"));
    addEntry(help, "mnuInfo", QStringLiteral("Info"), &frmMain::mnuInfo_Click);

    // The tray icon's popup menu; never on the menu bar.
    m_mnuSysTray = new QMenu(this);
    m_mnuSysTray->setObjectName(QStringLiteral("mnuSysTray"));
    addEntry(m_mnuSysTray, "mnuSysTrayFilesettings", QStringLiteral("Instellingen"), &frmMain::mnuFilesettings_Click);
    addEntry(m_mnuSysTray, "mnuSysTrayScanSettings", QStringLiteral("Instellingen scanmodule"),
             &frmMain::mnuScanSettings_Click);
    addEntry(m_mnuSysTray, "mnuSysTraySep1", QStringLiteral("-"));
    addEntry(m_mnuSysTray, "mnuSysTrayRights", QStringLiteral("Rechten"), &frmMain::mnuRights_Click);
    addEntry(m_mnuSysTray, "mnuSysTraySep2", QStringLiteral("-"));
    addEntry(m_mnuSysTray, "mnuSysTrayInfo", QStringLiteral("Info"), &frmMain::mnuInfo_Click);
    addEntry(m_mnuSysTray, "mnuSysTraySep3", QStringLiteral("-"));
    addEntry(m_mnuSysTray, "mnuClose", QStringLiteral("Afsluiten Archivon"), &frmMain::mnuClose_Click);
}

QAction *frmMain::menuEntry(const QString &name) const
{
    if (QAction *action = findChild<QAction *>(name))
        return action;
    if (QMenu *found = menu(name))
        return found->menuAction();
    return nullptr;
}

QMenu *frmMain::menu(const QString &name) const
{
    return findChild<QMenu *>(name);
}

void frmMain::fncSetMenuRights()
{
    m_menuRights = MenuRights::fncRead(m_state.glbUserAuth.get());
    menuEntry(QStringLiteral("mnuRights"))->setEnabled(m_menuRights.ReadEditRights);
    menuEntry(QStringLiteral("mnuSysTrayRights"))->setEnabled(m_menuRights.ReadEditRights);
    menuEntry(QStringLiteral("mnuScanSettings"))->setEnabled(m_menuRights.EditSettings);
    menuEntry(QStringLiteral("mnuSysTrayScanSettings"))->setEnabled(m_menuRights.EditSettings);
    menuEntry(QStringLiteral("mnuFilesettings"))->setEnabled(m_menuRights.ReadDossierType);
    menuEntry(QStringLiteral("mnuSysTrayFilesettings"))->setEnabled(m_menuRights.ReadDossierType);
    m_cabinets.glbReadDossiers = m_menuRights.ReadDossiers;
    m_cabinets.glbCreateDossiers = m_menuRights.CreateDossiers;
    for (int i = 1; i <= kMruEntries; ++i)
        menuEntry(QStringLiteral("mnuMRU%1").arg(i))->setEnabled(m_cabinets.glbReadDossiers);
    menuEntry(QStringLiteral("mnuOpen"))->setEnabled(m_cabinets.glbReadDossiers);
    menuEntry(QStringLiteral("mnuNew"))->setEnabled(m_cabinets.glbCreateDossiers);
    if (m_windows.glbDistributionContainer)
        m_windows.glbDistributionContainer->setContext({.connection = m_state.glbConnection,
                                                        .translate = m_state.glbTranslate.get(),
                                                        .userAuth = m_state.glbUserAuth.get()});
}

QString frmMain::fncSelectDossierType(bool prmUseOpen)
{
    frmGetType choice(this);
    choice.setUseOpen(prmUseOpen);
    choice.setContext({.connection = m_state.glbConnection, .translate = m_state.glbTranslate.get()});
    if (choice.cmbType()->count() >= 2)
        choice.exec();
    return choice.DossierType();
}

DossierHub::Seams frmMain::hubSeams()
{
    DossierHub::Seams seams;
    seams.makeControl = m_options.dossierControls ? m_options.dossierControls
                                                  : DossierFormControl::factory([]() -> DossierWindow * {
                                                        return new frmDossier;
                                                    });
    seams.showMruEntry = [this](qint32 prmIndex, bool prmVisible, const QString &prmCaption) {
        QAction *entry = menuEntry(QStringLiteral("mnuMRU%1").arg(prmIndex));
        if (!entry)
            return;
        // A description is shown as it is, never as a shortcut letter.
        QString caption = prmCaption;
        entry->setText(caption.replace(QLatin1Char('&'), QStringLiteral("&&")));
        entry->setVisible(prmVisible);
    };
    seams.busyPointer = [](bool prmBusy) {
        if (prmBusy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    seams.typeSearch = [this](const QString &prmType, const QString &prmSearchFor, bool prmShow) {
        fncOpenTypeSearch(prmType, prmSearchFor, prmShow);
    };
    seams.copyToLocal = m_options.windows.copyToLocal;
    return seams;
}

qint32 frmMain::fncOpenDossier(qint32 prmId, const QString &prmType, const QString &prmTabToOpen,
                               const QString &prmStatus)
{
    // A command's refusal is said by the command interpreter, once it has
    // told the command's sender.
    m_hub.setQuietRefusals(true);
    const qint32 result = m_hub.fncOpenDossier(prmId, prmType, prmTabToOpen, prmStatus);
    m_hub.setQuietRefusals(false);
    return result;
}

void frmMain::mnuNew_Click()
{
    const QString type = fncSelectDossierType(false);
    if (!type.isEmpty())
        m_hub.fncOpenDossier(0, type, QString(), QString());
}

void frmMain::mnuOpenDossier()
{
    const QString type = fncSelectDossierType(true);
    if (!type.isEmpty())
        fncOpenTypeSearch(type, QString(), true);
}

void frmMain::mnuSearch_Click()
{
    if (!m_windows.glbSearchFiles) {
        fncNotBuiltYet(PromptService::instance(), m_state.glbTranslate.get(),
                       QStringLiteral("Het zoeken naar bestanden"));
        return;
    }
    m_windows.glbSearchFiles->setContext({.connection = m_state.glbConnection, .translate = m_state.glbTranslate.get()});
    m_windows.glbSearchFiles->showWindow();
}

void frmMain::mnuSearchMissing_Click()
{
    if (!m_windows.glbWodFiles) {
        fncNotBuiltYet(PromptService::instance(), m_state.glbTranslate.get(),
                       QStringLiteral("Het zoeken naar verwijderde bestanden"));
        return;
    }
    m_windows.glbWodFiles->setContext({.connection = m_state.glbConnection, .translate = m_state.glbTranslate.get()});
    m_windows.glbWodFiles->showWindow();
}

void frmMain::mnuWorkLoad_Click()
{
    WorkLoadWindow *workLoad = m_windows.glbWorkLoad.get();
    // Made at start-up; only a factory that made nothing leaves it out.
    if (!workLoad)
        return;
    QString groups;
    const QString user = modKarvelFunctions::fncGetUserAndGroups(groups, m_state.glbConnection);
    workLoad->setContext({.connection = m_state.glbConnection, .translate = m_state.glbTranslate.get()});
    workLoad->setGlbRegAppl(kApplication);
    workLoad->setGlbRegSection(kSection);
    workLoad->ClearTypes();
    workLoad->RedimTypes(glbNumberOfTypes());
    Cabinets filter = m_cabinets;
    filter.setUser(user, groups, ModUserAuth::fncRightsInUse(m_state.glbUserAuth.get()));
    // The workload lists the types the user may see; opening one of its
    // dossiers asks the rights to open it as every other road does.
    const QList<DossierTypeEntry> types = filter.fncVisibleTypes();
    for (const DossierTypeEntry &entry : types)
        workLoad->AddTypes(entry.DossierType, entry.DossierDescription, entry.TypeId);
    workLoad->RedimTypes(qint32(types.size()));
    workLoad->FillForm();
    workLoad->showWindow();
}

bool frmMain::openSettingsWindow(bool allowCreate, bool allowDelete, bool allowUpdate, bool workLocal)
{
    if (!m_options.windows.fileSettings)
        return false;
    std::unique_ptr<SettingsWindow> settings = m_options.windows.fileSettings();
    if (!settings)
        return false;
    settings->setGlbRegAppl(kApplication);
    settings->setGlbRegSection(kSection);
    settings->setContext({.connection = m_state.glbConnection,
                          .translate = m_state.glbTranslate.get(),
                          .userAuth = m_state.glbUserAuth.get()});
    if (workLocal)
        settings->setGlbWorkLocal(true);
    settings->setAllowCreate(allowCreate);
    settings->setAllowDelete(allowDelete);
    settings->setAllowUpdate(allowUpdate);
    settings->showModal();
    return true;
}

void frmMain::mnuFilesettings_Click()
{
    // Both roads to the window, the menu and the tray, stay shut while it
    // is open.
    QAction *entry = menuEntry(QStringLiteral("mnuFilesettings"));
    QAction *trayEntry = menuEntry(QStringLiteral("mnuSysTrayFilesettings"));
    entry->setEnabled(false);
    trayEntry->setEnabled(false);
    const clsUserAuth *auth = m_state.glbUserAuth.get();
    const bool opened = openSettingsWindow(ModUserAuth::fncHasRight(auth, QStringLiteral("CreateDossierType")),
                                           ModUserAuth::fncHasRight(auth, QStringLiteral("DeleteDossierType")),
                                           ModUserAuth::fncHasRight(auth, QStringLiteral("UpdateDossierType")), false);
    if (opened) {
        // What was saved there decides the menus, the cabinets and the
        // window link from now on.
        fncSetMenuRights();
        if (SetButtons() == kEndProgram) {
            close();
            return;
        }
        fncStartOpenFromWindow();
    }
    // The entries keep what the rights give them.
    entry->setEnabled(m_menuRights.ReadDossierType);
    trayEntry->setEnabled(m_menuRights.ReadDossierType);
}

void frmMain::mnuScanSettings_Click()
{
    frmScanModule window(this);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.lclDbConnection = m_state.glbConnection;
    // The settings dialog speaks the user's language, as the scan window
    // the scan button opens does.
    window.setTranslate(m_state.glbTranslate.get());
    // Opening the scanning control only reads the user's settings: it
    // does not fail.
    (void)window.ScanModule()->OpenObject();
    window.ScanModule()->setAlternateScanSetting(m_state.glbDbMode == 1 ? QStringLiteral("Local") : QString());
    window.ScanModule()->ShowSettings();
}

void frmMain::mnuRights_Click()
{
    // The rights window opens once the menu has closed.
    m_tmrRights.setInterval(5);
    m_tmrRights.start();
}

void frmMain::tmrRights_Timer()
{
    m_tmrRights.stop();
    std::unique_ptr<RightsWindow> rights = m_options.windows.rights();
    if (!rights)
        return;
    rights->setContext({.connection = m_state.glbConnection,
                        .translate = m_state.glbTranslate.get(),
                        .userAuth = m_state.glbUserAuth.get()});
    rights->showModal();
    // A list that could not be read in full grants only what was read:
    // fewer rights, never more.
    if (m_state.glbUserAuth)
        (void)m_state.glbUserAuth->LoadRights();
    fncSetMenuRights();
    rights->setContext({.translate = m_state.glbTranslate.get()});
}

void frmMain::mnuHelp_Click()
{
    QString address;
    const QString ini = m_options.dbSeams.iniPath.isEmpty() ? DbLocation::defaultIniPath() : m_options.dbSeams.iniPath;
    const QString folder = m_options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath()
                                                             : m_options.programFolder;
    qint32 why = fncHelpAddress(ini, folder, m_state.glbLanguage, address);
    if (why == 0 && modShellFunctions::fncShellExecute(QStringLiteral("Open"), address, QString()) != 1)
        why = EIO;
    if (why != 0)
        showError(QStringLiteral("mnuHelp"),
                  translatedText(m_state.glbTranslate.get(),
                                 QStringLiteral("De help kon niet worden geopend ($%$). Vraag uw beheerder of de help "
                                                "is geïnstalleerd."),
                                 {address}),
                  why);
}

void frmMain::mnuInfo_Click()
{
    frmAbout about(this);
    about.setTranslate(m_state.glbTranslate.get());
    about.exec();
}

void frmMain::mnuCloseProg_Click()
{
    close();
}

void frmMain::mnuClose_Click()
{
    if (m_glbSysTrayIcon)
        m_glbSysTrayIcon->HideIcon();
    if (!close() && m_glbSysTrayIcon && m_trayMode) {
        // The program stays: without its icon nothing could reach it.
        m_glbSysTrayIcon->ShowIcon();
    }
}

void frmMain::tmrPanelChange_Timer()
{
    const PanelNotices::Notice notice =
        m_panelNotices.fncTick(m_state.glbDocumentsWaiting, hasDossiersToCopy(), m_state.glbTranslate.get());
    m_panPicture->clear();
    m_panText->clear();
    if (notice.picture == PanelNotices::Picture::Page)
        m_panPicture->setPixmap(CabinetPictures::page());
    else if (notice.picture == PanelNotices::Picture::Computer)
        m_panPicture->setPixmap(CabinetPictures::computer());
    m_panText->setText(notice.text);
    if (notice.newTooltip)
        m_panText->setToolTip(notice.tooltip);
    m_tmrPanelChange.setInterval(PanelNotices::kInterval);
}

void frmMain::fncStartOpenFromWindow()
{
    if (m_windows.glbOpenFromWindow) {
        m_windows.glbOpenFromWindow->hideWindow();
        m_windows.glbOpenFromWindow.reset();
    }
    const WindowLinkStart link =
        WindowLinkStart::fncRead(m_state.glbConnection, userSetting(QStringLiteral("OpenViaWindow"), QStringLiteral("0")));
    if (!link.start || !m_options.windows.openFromWindow)
        return;
    // Where other programs' windows cannot be seen the link stays off.
    if (!OpenFromWindow::fncCanWork(PromptService::instance(), m_state.glbTranslate.get()))
        return;
    std::unique_ptr<WindowLinkWindow> window = m_options.windows.openFromWindow();
    if (!window)
        return;
    window->setGlbRegAppl(kApplication);
    window->setGlbRegSection(kSection);
    window->setGlbDbConnection(m_state.glbConnection);
    window->setTranslate(m_state.glbTranslate.get());
    window->setUseMedicom(link.useMedicom);
    window->setUseDare(link.useDare);
    window->setOpenDossier([this](const QString &prmType, const QString &prmSearchFor) {
        m_hub.glbOpenFromWindow_OpenDossier(prmType, prmSearchFor);
    });
    // Only the types the user may open: the link opens their search. The
    // list is made as long as the types handed to it, which it keeps.
    const QList<DossierTypeEntry> types = m_cabinets.fncOpenableTypes();
    window->ClearTypes();
    window->RedimTypes(qint32(types.size()));
    for (const DossierTypeEntry &entry : types)
        window->AddTypes(entry.DossierType, entry.DossierDescription, entry.TypeId);
    window->showWindow();
    m_windows.glbOpenFromWindow = std::move(window);
}

// ------------------------------------------------------------- cabinets

QColor frmMain::captionColor() const
{
    // Dark text on a white desktop, light text on any other. The desktop
    // here is the palette's window colour, mostly a light grey, on which
    // light text cannot be read: a light desktop counts as white.
    const QColor desktop = systemColor(kDesktopColor, Qt::white);
    return desktop.lightness() >= 160 ? palette().color(QPalette::WindowText)
                                      : palette().color(QPalette::HighlightedText);
}

CabinetButton *frmMain::loadButton(qint32 index, const QPixmap &picture, const QString &tooltip,
                                   const QString &caption)
{
    auto *button = new CabinetButton(index, m_frmScroll);
    button->setPixmap(picture);
    button->setFixedSize(picture.size());
    button->setToolTip(tooltip);
    connect(button, &CabinetButton::MouseDown, this, &frmMain::imgButton_MouseDown);
    connect(button, &CabinetButton::MouseMove, this, &frmMain::imgButton_MouseMove);
    connect(button, &CabinetButton::Click, this, &frmMain::imgButton_Click);

    auto *label = new QLabel(m_frmScroll);
    label->setObjectName(QStringLiteral("lblType%1").arg(index));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, captionColor());
    label->setPalette(palette);
    label->setAutoFillBackground(false);
    // A click on a caption is a click on its button, without the pointer.
    label->installEventFilter(this);
    label->setProperty("buttonIndex", index);
    setCabinetCaption(label, caption);
    button->show();
    label->show();
    if (m_lblType.size() <= index)
        m_lblType.resize(index + 1);
    m_lblType[index] = label;
    return button;
}

CabinetButton *frmMain::imgButton(qint32 prmIndex) const
{
    return prmIndex >= 0 && prmIndex < m_imgButton.size() ? m_imgButton.at(prmIndex) : nullptr;
}

QLabel *frmMain::lblType(qint32 prmIndex) const
{
    return prmIndex >= 0 && prmIndex < m_lblType.size() ? m_lblType.at(prmIndex) : nullptr;
}

void frmMain::clearButtons()
{
    while (m_imgButton.size() > 1)
        delete m_imgButton.takeLast();
    while (m_lblType.size() > 1)
        delete m_lblType.takeLast();
}

qint32 frmMain::SetButtons()
{
    QString groups;
    const QString user = modKarvelFunctions::fncGetUserAndGroups(groups, m_state.glbConnection);
    m_cabinets.setUser(user, groups, ModUserAuth::fncRightsInUse(m_state.glbUserAuth.get()));
    Cabinets::NoTypesSeams seams;
    const bool workLocal = m_state.glbDbMode == 1;
    if (m_options.windows.fileSettings) {
        seams.openSettings = [this, workLocal](bool create, bool remove, bool update) {
            return openSettingsWindow(create, remove, update, workLocal);
        };
    }
    if (m_cabinets.fncLoadTypes(m_state.glbConnection, m_state.glbTranslate.get(), m_state.glbUserAuth.get(),
                                workLocal, seams, PromptService::instance())
        == Cabinets::Loaded::EndProgram)
        return kEndProgram;

    clearButtons();
    const QColor color = captionColor();
    QPalette captionPalette = m_lblType.first()->palette();
    captionPalette.setColor(QPalette::WindowText, color);
    m_lblType.first()->setPalette(captionPalette);
    m_imgButton.first()->setToolTip(
        translatedText(m_state.glbTranslate.get(), QStringLiteral("Klik om de scanmodule te openen")));
    if (m_glbSpeedOpen) {
        m_glbSpeedOpen->lclTypes.clear();
        m_glbSpeedOpen->lclTypeIds.clear();
    }

    const QList<Cabinets::Access> access = m_cabinets.fncApplyAccess();
    const QString cabinetTip = translatedText(m_state.glbTranslate.get(), QStringLiteral("Klik om de kast te openen"));
    for (qint32 k = 1; k <= glbNumberOfTypes(); ++k) {
        const DossierTypeEntry &entry = m_cabinets.glbTypes.at(k - 1);
        const qint32 picture =
            Cabinets::fncColorIndex(Cabinets::fncReadColor(m_state.glbConnection, entry.DossierType));
        CabinetButton *button = loadButton(k, CabinetPictures::cabinet(picture), cabinetTip, entry.DossierDescription);
        m_imgButton.append(button);
        QLabel *caption = m_lblType.at(k);
        const Cabinets::Access &allowed = access.at(k - 1);
        button->setVisible(allowed.visible);
        caption->setVisible(allowed.visible);
        button->setEnabled(allowed.enabled);
        caption->setEnabled(allowed.enabled);
    }

    if (m_glbSpeedOpen) {
        m_cabinets.fncQuickOpenLists(m_glbSpeedOpen->lclTypes, m_glbSpeedOpen->lclTypeIds);
        m_glbSpeedOpen->fncFillArray();
        if (userSetting(QStringLiteral("ShowSpeedOpen"), QStringLiteral("0")) == QLatin1String("1")) {
            m_glbSpeedOpen->fncFillCombo();
            modwindowOnTop::fncSetWindowOnTop(m_glbSpeedOpen);
            m_glbSpeedOpen->show();
            if (m_speedOpenNeedsPlace) {
                m_speedOpenNeedsPlace = false;
                // Once the main window stands where it goes: the bar goes
                // where it covers none of the program's windows.
                QMetaObject::invokeMethod(
                    this,
                    [this] {
                        if (m_glbSpeedOpen)
                            modScreenFunc::fncPlaceInFreeSpot(m_glbSpeedOpen);
                    },
                    Qt::QueuedConnection);
            }
        } else {
            m_glbSpeedOpen->hide();
        }
    }

    const qint32 postboxes = glbNumberOfTypes() + 1;
    m_imgButton.append(
        loadButton(postboxes, CabinetPictures::postboxes(),
                   translatedText(m_state.glbTranslate.get(), QStringLiteral("Klik om de postbakken te openen")),
                   translatedText(m_state.glbTranslate.get(), QStringLiteral("Postbakken"))));
    const bool showPostboxes = userSetting(QStringLiteral("ShowDistCont"), QString()) == QLatin1String("1");
    m_imgButton.last()->setVisible(showPostboxes);
    m_lblType.last()->setVisible(showPostboxes);

    // Wide enough for its caption first, so that the default column of
    // cabinets stands along the edge the window will have.
    fncFitToCabinets(false);
    bool defaultUsed = false;
    const qint32 scaleWidth = twips::fromPixels(width());
    for (qint32 index = 0; index <= postboxes; ++index) {
        CabinetButton *button = m_imgButton.at(index);
        const QString key = QStringLiteral("imgButton%1").arg(index);
        const QLabel *previous = index > 0 ? m_lblType.at(index - 1) : nullptr;
        const qint32 previousBottom = previous ? twips::fromPixels(previous->geometry().bottom() + 1) : 0;
        const CabinetLayout::ButtonPlace place = CabinetLayout::fncButtonPlace(
            index, userSetting(key + QStringLiteral("Top"), QString()),
            userSetting(key + QStringLiteral("Left"), QString()), scaleWidth, twips::fromPixels(button->width()),
            previousBottom);
        defaultUsed = defaultUsed || place.isDefault;
        button->move(twips::toPixels(place.topLeft.x()), twips::toPixels(place.topLeft.y()));
        fncPlaceLabel(button);
    }
    if (defaultUsed)
        mnuSaveScreen_Click();
    fncFitToCabinets(true);
    // The scroll area takes in the buttons as they are now, so that a
    // cabinet added since the last layout is not cut off until a resize.
    Form_Resize();
    return 0;
}

void frmMain::fncFitToCabinets(bool prmCaptionsToo)
{
    if (isMaximized() || isMinimized() || isFullScreen())
        return;
    // The window system's title bar: the caption in a bold face, its icon
    // and its three buttons. The bold face is loaded only where the window
    // may be too narrow for it (a first start): no face is half as wide
    // again in bold as in the regular weight, which is loaded already.
    const QFontMetrics regular = fontMetrics();
    int neededWidth = 0;
    if (width() < (regular.horizontalAdvance(windowTitle()) + 8 * regular.height()) * 3 / 2) {
        QFont titleFont = font();
        titleFont.setBold(true);
        const QFontMetrics title(titleFont);
        neededWidth = title.horizontalAdvance(windowTitle()) + 8 * title.height();
    }
    QSize needed(neededWidth, 0);
    if (prmCaptionsToo) {
        QList<QRect> captions;
        for (const QLabel *caption : std::as_const(m_lblType)) {
            if (caption && caption->isVisibleTo(m_frmScroll))
                captions.append(toTwips(caption->geometry()));
        }
        const QSize area = CabinetLayout::fncNeededArea(captions);
        // Around the cabinet area: the menu bar, the status bar and the
        // window's own frame.
        const int extraHeight = menuBar()->sizeHint().height() + statusBar()->sizeHint().height();
        needed = needed.expandedTo(QSize(twips::toPixels(area.width()), twips::toPixels(area.height()) + extraHeight));
    }
    const QSize grown = size().expandedTo(needed);
    if (grown == size())
        return;
    resize(grown);
    modScreenFunc::fncKeepFormOnScreen(this);
}

void frmMain::setCabinetCaption(QLabel *prmLabel, const QString &prmCaption)
{
    prmLabel->setText(prmCaption);
    // Wrapped at the design width, but never narrower than its longest
    // word, which would be cut.
    int width = twips::toPixels(kCaptionWidth);
    for (const QString &word : prmCaption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        width = qMax(width, prmLabel->fontMetrics().horizontalAdvance(word) + 4);
    prmLabel->setFixedSize(width, qMax(prmLabel->heightForWidth(width), prmLabel->fontMetrics().height()));
}

void frmMain::fncPlaceLabel(CabinetButton *prmImage)
{
    QLabel *caption = prmImage ? lblType(prmImage->index()) : nullptr;
    if (!caption)
        return;
    const QRect placed = CabinetLayout::fncPlaceLabel(toTwips(prmImage->geometry()), toTwips(caption->geometry()).size());
    caption->move(twips::toPixels(placed.x()), twips::toPixels(placed.y()));
}

bool frmMain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frmVisible && event->type() == QEvent::Resize) {
        if (!isMinimized())
            Form_Resize();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const QVariant index = watched->property("buttonIndex");
        auto *label = qobject_cast<QLabel *>(watched);
        if (index.isValid() && label && label->isEnabled()) {
            fncButtonAction(index.toInt());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Resize()
{
    const QRect visible(0, 0, twips::fromPixels(m_frmVisible->width()), twips::fromPixels(m_frmVisible->height()));
    // Any scrolling is undone.
    m_frmScroll->move(0, 0);
    QList<QRect> captions;
    for (const QLabel *caption : std::as_const(m_lblType)) {
        if (caption && caption->isVisibleTo(m_frmScroll))
            captions.append(toTwips(caption->geometry()));
    }
    const CabinetLayout::ScrollLayout layout = CabinetLayout::fncScrollLayout(
        captions, visible, twips::fromPixels(m_HScroll->sizeHint().height()),
        twips::fromPixels(m_VScroll->sizeHint().width()));
    m_frmScroll->resize(twips::toPixels(layout.area.width()), twips::toPixels(layout.area.height()));
    m_VScroll->hide();
    m_HScroll->hide();
    m_cmdFillCorner->hide();
    const auto apply = [](QScrollBar *bar, const CabinetLayout::ScrollBar &values) {
        if (!values.visible)
            return;
        const QSignalBlocker quiet(bar);
        bar->setGeometry(toPixels(values.rect));
        bar->setRange(0, values.max);
        bar->setPageStep(values.largeChange);
        bar->setSingleStep(values.smallChange);
        bar->setValue(0);
        bar->show();
        bar->raise();
    };
    apply(m_HScroll, layout.horizontal);
    apply(m_VScroll, layout.vertical);
    if (layout.cornerVisible) {
        m_cmdFillCorner->setGeometry(toPixels(layout.corner));
        m_cmdFillCorner->show();
        m_cmdFillCorner->raise();
    }
}

void frmMain::fncScrollArea()
{
    m_frmScroll->move(-twips::toPixels(m_HScroll->isVisible() ? m_HScroll->value() : 0),
                      -twips::toPixels(m_VScroll->isVisible() ? m_VScroll->value() : 0));
}

void frmMain::imgButton_MouseDown(qint32 index, const QPoint &prmTwips)
{
    Q_UNUSED(index)
    m_glbDrag = prmTwips;
}

void frmMain::imgButton_MouseMove(qint32 index, Qt::MouseButtons prmButtons, const QPoint &prmTwips)
{
    CabinetButton *button = imgButton(index);
    if (!button || prmButtons != Qt::LeftButton || !CabinetLayout::fncDragStarts(m_glbDrag, prmTwips))
        return;
    button->setDragStarted();
    auto *drag = new QDrag(button);
    auto *data = new QMimeData;
    data->setData(CabinetScroll::kMimeType, QByteArray::number(index));
    drag->setMimeData(data);
    drag->setPixmap(button->pixmap());
    drag->setHotSpot(QPoint(twips::toPixels(m_glbDrag.x()), twips::toPixels(m_glbDrag.y())));
    drag->exec(Qt::MoveAction);
}

void frmMain::imgButton_Click(qint32 index)
{
    const Hourglass busy;
    fncButtonAction(index);
}

void frmMain::frmScroll_DragDrop(qint32 prmIndex, const QPoint &prmTwips)
{
    CabinetButton *button = imgButton(prmIndex);
    if (!button)
        return;
    const QPoint corner = CabinetLayout::fncDropCorner(prmTwips, m_glbDrag);
    button->move(twips::toPixels(corner.x()), twips::toPixels(corner.y()));
    fncPlaceLabel(button);
    Form_Resize();
}

void frmMain::fncButtonAction(qint32 prmIndex)
{
    if (prmIndex == 0) {
        const clsUserAuth *auth = m_state.glbUserAuth.get();
        if (!ModUserAuth::fncHasRight(auth, QStringLiteral("StartScan")))
            return;
        auto *window = new frmScanModule(this);
        window->lclDbConnection = m_state.glbConnection;
        window->setTranslate(m_state.glbTranslate.get());
        window->glbRegAppl = kApplication;
        window->glbRegSection = kSection;
        window->PaintForm();
        ctrlScan *scan = window->ScanModule();
        scan->setAlternateScanSetting(m_state.glbDbMode == 1 ? QStringLiteral("Local") : QString());
        // Only reads the user's settings: it does not fail.
        (void)scan->OpenObject();
        scan->setFirstOption(false);
        scan->setSecondOption(true);
        scan->setAllowTransportBatches(ModUserAuth::fncHasRight(auth, QStringLiteral("TransportBatches")));
        window->show();
        return;
    }
    if (prmIndex <= glbNumberOfTypes()) {
        if (m_cabinets.glbReadDossiers)
            fncOpenTypeSearch(m_cabinets.glbTypes.at(prmIndex - 1).DossierType, QString(), true);
        return;
    }
    if (prmIndex > lblTypeUBound())
        return;
    openPostboxes();
}

void frmMain::openPostboxes()
{
    PostboxesWindow *postboxes = m_windows.glbDistributionContainer.get();
    // Made at start-up; only a factory that made nothing leaves it out.
    if (!postboxes)
        return;
    postboxes->setGlbRegAppl(kApplication);
    postboxes->setGlbRegSection(kSection);
    postboxes->setContext({.connection = m_state.glbConnection,
                           .translate = m_state.glbTranslate.get(),
                           .userAuth = m_state.glbUserAuth.get()});
    // A postbox list that cannot be read was said by the control; the
    // window shows all the same, as empty.
    (void)postboxes->OpenObject();
    postboxes->PaintForm();
    postboxes->showWindow();
}

void frmMain::fncOpenTypeSearch(const QString &prmDossierType, const QString &prmSearchString, bool prmShow)
{
    // Told already: a refusal through the prompts, an unknown type in the log.
    (void)m_cabinets.fncOpenTypeSearch(m_windows.glbSearchForm.get(), prmDossierType, prmSearchString, prmShow,
                                       menuEntry(QStringLiteral("mnuNew"))->isEnabled(), m_state.glbDbMode,
                                       m_state.glbConnection, m_state.glbTranslate.get(), PromptService::instance());
}

void frmMain::mnuSaveScreen_Click()
{
    const modScreenFunc::FormPlacement placement = modScreenFunc::fncGetFormPlacement(this);
    // The first value that cannot be stored ends the save.
    if (!saveUserSetting(QStringLiteral("MainTop"), QString::number(placement.Top))
        || !saveUserSetting(QStringLiteral("MainLeft"), QString::number(placement.Left))
        || !saveUserSetting(QStringLiteral("MainHeight"), QString::number(placement.Height))
        || !saveUserSetting(QStringLiteral("MainWidth"), QString::number(placement.Width)))
        return;
    for (const CabinetButton *button : std::as_const(m_imgButton)) {
        const QString key = QStringLiteral("imgButton%1").arg(button->index());
        if (!saveUserSetting(key + QStringLiteral("Top"), QString::number(twips::fromPixels(button->y())))
            || !saveUserSetting(key + QStringLiteral("Left"), QString::number(twips::fromPixels(button->x()))))
            return;
    }
}

// ------------------------------------------------ start-up and shut-down

LoadOutcome frmMain::Form_Load()
{
    const LoadOutcome outcome = m_startUp.Form_Load();
    if (outcome.kind == LoadOutcome::Running)
        m_terminateDue = true;
    else if (outcome.kind == LoadOutcome::EndCleanly)
        endCleanly();
    return outcome;
}

bool frmMain::Form_Unload()
{
    return m_shutDown.Form_Unload(m_sessionEnds);
}

void frmMain::Form_Terminate()
{
    m_terminateDue = false;
    m_shutDown.Form_Terminate();
    m_glbSysTrayIcon.reset();
    m_instance.release();
}

void frmMain::endCleanly()
{
    m_terminateDue = false;
    hide();
    m_shutDown.endCleanly();
    m_glbSysTrayIcon.reset();
    m_instance.release();
}

bool frmMain::fncEndSession()
{
    // A dossier window that gets the focus back as a question closes
    // would only ask again.
    m_hub.setSessionEnding(true);
    // The request arrives through whichever event loop runs: an open
    // question, or the store of the waiting documents, may lie below this
    // call, and closing the dossier windows now would pull them away from
    // the code that still works on them. The open question is closed
    // unanswered, and the session ends once it has returned.
    QWidget *modal = QApplication::activeModalWidget();
    if (modal || m_hub.fncOffering() || QThread::currentThread()->loopLevel() > 1) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else if (modal)
            modal->close();
        if (!m_endRequested) {
            m_endRequested = true;
            QTimer::singleShot(kEndSessionRetryMs, this, [this] {
                m_endRequested = false;
                fncEndSession();
            });
        }
        return false;
    }
    // Something the person keeps open keeps the program: it goes on as
    // before. Told to stop, it tries again.
    const auto stays = [this] {
        if (m_stopRequested && !m_endRequested) {
            m_endRequested = true;
            QTimer::singleShot(kStopRetryMs, this, [this] {
                m_endRequested = false;
                fncEndSession();
            });
            return false;
        }
        m_hub.setSessionEnding(false);
        return false;
    };
    if (!m_hub.fncCloseAll())
        return stays();
    const QScopedValueRollback<bool> ending(m_sessionEnds, true);
    if (!close())
        return stays();
    return true;
}

void frmMain::fncEndOnSignal(int prmSignal)
{
    qCWarning(lcMain) << "Signal" << prmSignal << "received: the program ends without asking anyone.";
    PromptService::setNobodyAnswers();
    m_stopRequested = true;
    fncEndSession();
}

bool frmMain::event(QEvent *event)
{
    if (event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        // The frame is flushed to the screen once the painting is done.
        QTimer::singleShot(0, this, [] { qCInfo(lcPainted) << "main window painted"; });
        if (m_pendingSplash)
            QTimer::singleShot(0, this, [this] { showPendingSplash(true); });
    }
    return QMainWindow::event(event);
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
    m_tmrPanelChange.stop();
    event->accept();
    Q_EMIT unloaded();
}

qint32 frmMain::fncDeleteFolderTree(const QString &prmPath)
{
    return FolderRemoval::fncDeleteFolderTree(prmPath);
}

qint32 frmMain::fncDeleteFilesInFolder(const QString &prmPath)
{
    return FolderRemoval::fncDeleteFilesInFolder(prmPath);
}

qint32 frmMain::fncConnectNetworkShare(const QString &prmPath, const QString &prmUser, const QString &prmPassword)
{
    bool end = false;
    const qint32 result = m_startUp.share().fncConnectNetworkShare(prmPath, prmUser, prmPassword, &end);
    if (end)
        endCleanly();
    return result;
}

QLabel *frmMain::statusPanel(const QString &key) const
{
    for (QLabel *panel : {m_panPicture, m_panText, m_panUserId}) {
        if (panel->objectName() == key)
            return panel;
    }
    return nullptr;
}

void frmMain::createSpeedOpen(qint32 top, qint32 left)
{
    auto *bar = new frmSysTrayOpen;
    bar->move(twips::toPixels(left), twips::toPixels(top));
    // Without a place kept from an earlier session the bar's first place
    // is a free one, found when it is first shown.
    m_speedOpenNeedsPlace = userSetting(QStringLiteral("ShortTop"), QString()).trimmed().isEmpty()
                            && userSetting(QStringLiteral("ShortLeft"), QString()).trimmed().isEmpty();
    connect(bar, &frmSysTrayOpen::Search, this, &frmMain::glbSpeedOpen_Search);
    m_glbSpeedOpen = bar;
}

void frmMain::glbSpeedOpen_Search(const QString &prmId, const QString &prmTypeId)
{
    // A type that is no cabinet (none chosen, or none the user may open)
    // has no search window to open.
    if (!m_cabinets.fncFindType(prmTypeId)) {
        PromptService::instance().msgBox(translatedText(m_state.glbTranslate.get(), QStringLiteral("Kies het gewenste type")),
                                         int(prompt::OkOnly) | int(prompt::Exclamation),
                                         PromptService::applicationTitle());
        return;
    }
    fncOpenTypeSearch(prmTypeId, prmId, true);
}

void frmMain::makeSharedWindows()
{
    const WindowFactories &make = m_options.windows;
    clsTranslate *translate = m_state.glbTranslate.get();
    if (make.search && (m_windows.glbSearchForm = make.search())) {
        m_windows.glbSearchForm->setContext({.connection = m_state.glbConnection, .translate = translate});
        m_windows.glbSearchForm->setEvents(&m_hub);
    }
    if (make.wodFiles && (m_windows.glbWodFiles = make.wodFiles()))
        m_windows.glbWodFiles->setContext({.translate = translate});
    // The workload and the postboxes are part of every program: without a
    // factory of its own the main window makes the real ones.
    const auto workLoad = make.workLoad ? make.workLoad : [] {
        return std::unique_ptr<WorkLoadWindow>(std::make_unique<WorkLoadAdapter>(PromptService::instance()));
    };
    const auto postboxes = make.distributionContainer ? make.distributionContainer : [] {
        return std::unique_ptr<PostboxesWindow>(std::make_unique<PostboxesAdapter>(PromptService::instance()));
    };
    if ((m_windows.glbWorkLoad = workLoad())) {
        m_windows.glbWorkLoad->setContext({.connection = m_state.glbConnection, .translate = translate});
        m_windows.glbWorkLoad->setOpenDossier(
            [this](const QString &prmKey, const QString &prmType, const QString &prmTab) {
                m_hub.glbWorkLoad_EvOpenDossier(prmKey, prmType, prmTab);
            });
    }
    if (make.searchFiles && (m_windows.glbSearchFiles = make.searchFiles())) {
        m_windows.glbSearchFiles->setContext({.translate = translate});
        m_windows.glbSearchFiles->setOpenDossier(
            [this](const QString &prmKey, const QString &prmType, const QString &prmTabName) {
                m_hub.glbSearchFiles_OpenDossier(prmKey, prmType, prmTabName);
            });
    }
    if ((m_windows.glbDistributionContainer = postboxes())) {
        m_windows.glbDistributionContainer->setContext(
            {.connection = m_state.glbConnection, .translate = translate, .userAuth = m_state.glbUserAuth.get()});
        m_windows.glbDistributionContainer->setOpenDossier(
            [this](const QString &prmKey, const QString &prmType, const QString &) {
                m_hub.glbDistributionContainer_EvOpenDossier(prmKey, prmType);
            });
    }
}

void frmMain::releaseSharedWindows()
{
    if (m_windows.glbSearchForm) {
        m_windows.glbSearchForm->setEvents(nullptr);
        m_windows.glbSearchForm->setContext({});
        m_windows.glbSearchForm.reset();
    }
    if (m_windows.glbWodFiles) {
        m_windows.glbWodFiles->setContext({});
        m_windows.glbWodFiles.reset();
    }
    if (m_windows.glbSearchFiles) {
        m_windows.glbSearchFiles->setContext({});
        m_windows.glbSearchFiles.reset();
    }
    if (m_windows.glbWorkLoad) {
        m_windows.glbWorkLoad->setContext({});
        m_windows.glbWorkLoad.reset();
    }
    if (m_windows.glbDistributionContainer) {
        m_windows.glbDistributionContainer->setContext({});
        m_windows.glbDistributionContainer->CloseObject();
        m_windows.glbDistributionContainer.reset();
    }
    if (m_windows.glbOpenFromWindow) {
        m_windows.glbOpenFromWindow->hideWindow();
        m_windows.glbOpenFromWindow.reset();
    }
    if (m_windows.glbViewer) {
        m_windows.glbViewer->unload();
        m_windows.glbViewer.reset();
    }
    for (const std::unique_ptr<ViewerWindow> &viewer : m_windows.glbEarlierViewers)
        viewer->unload();
    m_windows.glbEarlierViewers.clear();
    if (m_glbSpeedOpen) {
        // A bar that never showed has no place of the user's: kept, its
        // corner would become the place of the first session that shows
        // it. fncSaveSetting logs a value it could not keep; a lost
        // placement costs only the next opening its place.
        if (!m_speedOpenNeedsPlace) {
            (void)General::fncSaveSetting(kApplication, kSection, QStringLiteral("ShortTop"),
                                          QString::number(twips::fromPixels(m_glbSpeedOpen->y())));
            (void)General::fncSaveSetting(kApplication, kSection, QStringLiteral("ShortLeft"),
                                          QString::number(twips::fromPixels(m_glbSpeedOpen->x())));
        }
        delete m_glbSpeedOpen.data();
    }
}

void frmMain::showUserName(const QString &name)
{
    m_panUserId->setText(name);
}

void frmMain::showSplash()
{
    auto *splash = new frmSplash(this);
    splash->setTranslate(m_state.glbTranslate.get());
    // The window the user works in is painted first; the splash, which
    // only lies on top of it for its two seconds, follows that paint
    // instead of holding it back (a second window mapped, its faces loaded
    // and painted before the first). A window that is not going to paint,
    // hidden in the notification area or minimised, has the splash shown
    // as soon as the start has ended.
    m_pendingSplash = splash;
    if (m_painted) {
        showPendingSplash(true);
        return;
    }
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || isMinimized())
            showPendingSplash(false);
    });
}

namespace {

// Hands the keyboard back to the window that last had it when a platform
// activates a window shown without activating it, as some window managers
// and the offscreen platform do with every window they show. Once.
class KeyboardStays final : public QObject {
public:
    explicit KeyboardStays(QWidget *shown)
        : QObject(shown)
        , m_shown(shown)
        , m_working(QGuiApplication::focusWindow())
    {
        shown->installEventFilter(this);
        connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
            if (window && window != m_shown->windowHandle())
                m_working = window;
        });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowActivate && !m_handedBack) {
            m_handedBack = true;
            // Where the keyboard went meanwhile is known once the events
            // of this turn are through.
            QTimer::singleShot(0, this, [this] {
                if (m_working && m_working->isVisible())
                    m_working->requestActivate();
            });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_shown;
    QPointer<QWindow> m_working;
    bool m_handedBack = false;
};

} // namespace

void frmMain::showPendingSplash(bool prmOverTheWindow)
{
    QWidget *splash = m_pendingSplash;
    m_pendingSplash = nullptr;
    if (!splash)
        return;
    // Over the window the user works in, which keeps the keyboard, as it
    // had it when the splash came first and the window after.
    if (prmOverTheWindow) {
        splash->setAttribute(Qt::WA_ShowWithoutActivating);
        new KeyboardStays(splash);
    }
    splash->show();
}

void frmMain::placeWindow(const Placement &placement)
{
    modScreenFunc::fncSetFormPlacement(this, {placement.top, placement.left, placement.height, placement.width});
    modScreenFunc::fncKeepFormOnScreen(this);
}

void frmMain::normalMode()
{
    m_trayMode = false;
    m_glbSysTrayIcon.reset();
    menu(QStringLiteral("mnuExtra"))->menuAction()->setVisible(true);
    menuEntry(QStringLiteral("mnuHelp"))->setVisible(true);
    menu(QStringLiteral("mnuDossier"))->menuAction()->setVisible(true);
    show();
}

void frmMain::showMode(bool tray)
{
    if (!tray) {
        normalMode();
        return;
    }
    hide();
    menu(QStringLiteral("mnuExtra"))->menuAction()->setVisible(false);
    menu(QStringLiteral("mnuDossier"))->menuAction()->setVisible(false);
    menuEntry(QStringLiteral("mnuHelp"))->setVisible(false);
    m_trayMode = true;
    m_glbSysTrayIcon = std::make_unique<clsSystrayIcon>(nullptr, m_options.trayAvailable);
    m_glbSysTrayIcon->glbPopUpMessage = translatedText(m_state.glbTranslate.get(), QStringLiteral("Archivon Dossiers"));
    m_glbSysTrayIcon->Initialize(this, windowIcon(), m_glbSysTrayIcon->glbPopUpMessage, 512);
    connect(m_glbSysTrayIcon.get(), &clsSystrayIcon::MouseEvent, this, [this](Qt::MouseButton button) {
        if (button == Qt::RightButton)
            fncShowSysTrayPopup(QCursor::pos());
    });
    if (!m_glbSysTrayIcon->ShowIcon()) {
        // No notification area: a program without an icon or a window
        // could not be reached, so it shows as a normal window.
        qCInfo(lcMain) << "The desktop has no notification area; the program shows its window instead.";
        normalMode();
    }
}

void frmMain::fncShowSysTrayPopup(const QPoint &prmAt)
{
    if (!m_glbSysTrayIcon)
        return;
    m_glbSysTrayIcon->fncSetWindowsHook();
    m_mnuSysTray->exec(prmAt);
    if (clsSystrayIcon::Hook() != 0) {
        m_glbSysTrayIcon->fncUnhookWindowsHook();
        clsSystrayIcon::setHook(0);
    }
}

void frmMain::translateCaptions()
{
    modCaptions::fncTranslateCaptions(this, m_state.glbTranslate.get());
    if (m_glbSpeedOpen)
        m_glbSpeedOpen->setTranslate(m_state.glbTranslate.get());
    // The scan button's caption is the program's text; the cabinets' are
    // their types' descriptions.
    if (!m_lblType.isEmpty() && m_state.glbTranslate) {
        setCabinetCaption(m_lblType.first(), m_state.glbTranslate->GetText(QStringLiteral("Open scanmodule")));
        fncPlaceLabel(m_imgButton.first());
    }
}

qint32 frmMain::selectDatabase(const QStringList &lines)
{
    return frmSelectDatabase::choose(
        lines, [this](const QString &dutch) { return DbLocation::say(m_state, dutch); }, this);
}

bool frmMain::showImport(clsTranslate *translate, const DbConnection &from, const DbConnection &to)
{
    frmImport window(this);
    window.setTranslate(translate);
    window.setConnections(from, to);
    window.exec();
    return true;
}

frmSysTrayOpen *frmMain::glbSpeedOpen() const
{
    return m_glbSpeedOpen;
}
