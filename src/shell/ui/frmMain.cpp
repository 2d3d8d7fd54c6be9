#include "frmMain.h"

#include "FolderRemoval.h"
#include "General_display.h"
#include "Twips.h"
#include "frmSplash.h"
#include "frmSelectDatabase.h"
#include "modCaptions.h"
#include "modScreenFunc_window.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QStatusBar>

namespace {

constexpr int kMinimumWidth = 6000;
constexpr int kMinimumHeight = 3000;
constexpr qint32 kDesktopColor = qint32(0x80000001);
constexpr qint32 kWorkspaceColor = qint32(0x8000000C);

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

} // namespace

frmMain::frmMain(Options options, QWidget *parent)
    : QMainWindow(parent)
    , m_intake(nullptr, this)
    , m_instance(options.instanceFolder, this)
    , m_startUp(m_state, *this, servicesOf(options, m_instance, m_intake, m_companions))
    , m_shutDown(m_state, *this, m_startUp.share(), &m_intake, &m_companions)
    , m_frmVisible(new QScrollArea(this))
    , m_frmScroll(new QWidget)
    , m_panPicture(new QLabel(this))
    , m_panText(new QLabel(this))
    , m_panUserId(new QLabel(this))
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Archivon"));
    m_frmVisible->setObjectName(QStringLiteral("frmVisible"));
    m_frmVisible->setFrameShape(QFrame::NoFrame);
    m_frmScroll->setObjectName(QStringLiteral("frmScroll"));
    m_frmVisible->setWidget(m_frmScroll);
    m_frmVisible->setWidgetResizable(true);
    setCentralWidget(m_frmVisible);
    // Room for the status bar's panels, however small a stored placement is.
    setMinimumSize(twips::toPixels(kMinimumWidth), twips::toPixels(kMinimumHeight));

    m_panPicture->setObjectName(QStringLiteral("panPicture"));
    m_panText->setObjectName(QStringLiteral("panText"));
    m_panUserId->setObjectName(QStringLiteral("PanUserId"));
    m_panUserId->setMinimumWidth(120);
    statusBar()->addWidget(m_panPicture);
    statusBar()->addWidget(m_panText, 1);
    statusBar()->addPermanentWidget(m_panUserId);

    // Commands of later starts arrive here, during the start-up too.
    m_instance.setReceiver([this](const QString &command) { return m_intake.LinkExecute(command); });

    Form_Initialize();
}

frmMain::~frmMain()
{
    if (m_terminateDue)
        Form_Terminate();
}

void frmMain::Form_Initialize()
{
    paint(m_frmVisible, systemColor(kWorkspaceColor, palette().color(QPalette::Dark)));
    paint(m_frmScroll, systemColor(kDesktopColor, palette().color(QPalette::Mid)));
}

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
    return m_shutDown.Form_Unload();
}

void frmMain::Form_Terminate()
{
    m_terminateDue = false;
    m_shutDown.Form_Terminate();
    m_instance.release();
}

void frmMain::endCleanly()
{
    m_terminateDue = false;
    hide();
    m_shutDown.endCleanly();
    m_instance.release();
}

void frmMain::closeEvent(QCloseEvent *event)
{
    if (!Form_Unload()) {
        event->ignore();
        return;
    }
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
    // The quick-open bar comes with the cabinet window.
    Q_UNUSED(top)
    Q_UNUSED(left)
}

void frmMain::showUserName(const QString &name)
{
    m_panUserId->setText(name);
}

void frmMain::showSplash()
{
    auto *splash = new frmSplash(this);
    splash->setTranslate(m_state.glbTranslate.get());
    splash->show();
}

void frmMain::placeWindow(const Placement &placement)
{
    resize(twips::toPixels(placement.width), twips::toPixels(placement.height));
    move(twips::toPixels(placement.left), twips::toPixels(placement.top));
    modScreenFunc::fncKeepFormOnScreen(this);
}

void frmMain::showMode(bool tray)
{
    // The tray icon comes with the cabinet window; until then the window
    // shows in either mode, so that it can be reached.
    Q_UNUSED(tray)
    show();
}

void frmMain::translateCaptions()
{
    modCaptions::fncTranslateCaptions(this, m_state.glbTranslate.get());
}

qint32 frmMain::selectDatabase(const QStringList &lines)
{
    return frmSelectDatabase::choose(lines, this);
}

bool frmMain::showImport(clsTranslate *, const DbConnection &, const DbConnection &)
{
    // The import window is not part of this version.
    return false;
}
