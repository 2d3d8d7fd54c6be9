/*
 * Runs the window of one dossier: a tab strip with the cover sheet at position 1 and the dossier's
 * tabs from position 2 on. The CoverSheet holds the record and the tabs; fncSyncStripTabs copies
 * its tabs to the strip, each with its key as tab data. A tab the user picks passes fncSelectTab,
 * TabStrip_BeforeClick and TabStrip_Click, and fncShowTabDocuments then opens its documents in one
 * of two views. Positions count from 1, Qt's indexes from 0. m_currentTab is the tab acted on,
 * m_lastShownPosition the one last shown, and m_opening blocks a second opening while one runs the
 * message loop.
 */
#include "frmDossier.h"

#include "CalendarClient.h"
#include "DocumentRights.h"
#include "DocumentTree.h"
#include "DossierUiHelpers.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "General.h"
#include "ModUserAuth.h"
#include "PromptService.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctrlCorrespondence.h"
#include "ctrlTorMail.h"
#include "ctrlVoorblad.h"
#include "frmBusy.h"
#include "frmGetTabType.h"
#include "frmMoveTab.h"
#include "MailClient.h"
#include "modScreenFunc_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QDragMoveEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QTabBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

namespace {

// Menu actions are no widgets, so translateCaptions does not reach them; the window keeps their
// Dutch itself, under the same property name.
const char *const kDutch = "archivonDutchCaption";
const QString kCoverCaption = QStringLiteral("Voorblad");
const QString kToolTip = QStringLiteral("Open $%$ dossier");

} // namespace

frmDossier::frmDossier(QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("frmDossier"));
    // Closing only hides the window; the object lives on until Release or its parent deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(dossierui::twipsRect(0, 0, 12270, 7515).size());

    m_tabStrip = new QTabBar(this);
    m_tabStrip->setObjectName(QStringLiteral("TabStrip"));
    m_tabStrip->setFocusPolicy(Qt::NoFocus);
    m_tabStrip->setExpanding(false);
    m_tabStrip->setAcceptDrops(true);
    m_tabStrip->setMouseTracking(true);
    // The cover tab gets no tab data, so keyAt gives an empty key for it. It stays at index 0 for
    // good: fncSyncStripTabs removes and inserts only behind it.
    m_tabStrip->addTab(kCoverCaption);
    m_tabStrip->installEventFilter(this);

    m_frmFront = new QFrame(this);
    m_frmFront->setObjectName(QStringLiteral("frmFront"));
    m_frmFront->setFrameShape(QFrame::NoFrame);
    m_voorblad = new ctrlVoorblad(m_frmFront);
    m_voorblad->setObjectName(QStringLiteral("ctrlVoorblad"));

    m_frmFile = new QFrame(this);
    m_frmFile->setObjectName(QStringLiteral("frmFile"));
    m_frmFile->setFrameShape(QFrame::NoFrame);
    m_frmFile->hide();
    m_torMail = new ctrlTorMail(m_frmFile);
    m_torMail->setObjectName(QStringLiteral("ctrlTorMail"));
    m_corMove = new ctrlCorrespondence(m_frmFile);
    m_corMove->setObjectName(QStringLiteral("ctrlCorMove"));
    m_corMove->hide();
    m_torMail->DocumentObject()->setDocumentStore(&m_store);
    m_corMove->View().setDocumentStore(&m_store);
    fncConnectView(*m_torMail->DocumentObject());
    fncConnectView(m_corMove->View());
    m_hasPrinters = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };

    m_cmdOptions = new QToolButton(this);
    m_cmdOptions->setObjectName(QStringLiteral("cmdOptions"));
    m_cmdOptions->setArrowType(Qt::DownArrow);
    m_cmdOptions->setToolTip(QStringLiteral("Toon opties"));
    m_cmdOptions->setAutoRaise(true);

    m_txtRename = new QLineEdit(this);
    m_txtRename->setObjectName(QStringLiteral("txtRename"));
    m_txtRename->setFrame(false);
    m_txtRename->setMaxLength(dossierwindow::kTabNameLength);
    m_txtRename->hide();
    m_txtRename->installEventFilter(this);

    m_lblArrow = new QLabel(QStringLiteral("\u25BC"), this);
    m_lblArrow->setObjectName(QStringLiteral("lblArrow"));
    QFont arrowFont = m_lblArrow->font();
    arrowFont.setPointSize(9);
    arrowFont.setBold(true);
    m_lblArrow->setFont(arrowFont);
    m_lblArrow->setAlignment(Qt::AlignCenter);
    m_lblArrow->setGeometry(dossierui::twipsRect(0, 0, 195, 180));
    // The marker lies over the strip, close to the pointer; letting mouse events through means it
    // cannot catch a press meant for the tab under it.
    m_lblArrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_lblArrow->hide();

    // Each item keeps its Dutch caption as a property, from which fncTakeTranslate translates
    // again after a change of translator. The object name is what menuItem finds it by.
    auto item = [this](QMenu *menu, const QString &name, const QString &caption, void (frmDossier::*handler)()) {
        QAction *action = menu->addAction(caption);
        action->setObjectName(name);
        action->setProperty(kDutch, caption);
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    auto separator = [](QMenu *menu, const QString &name) { menu->addSeparator()->setObjectName(name); };
    m_mnuTabs = new QMenu(QStringLiteral("Tabs"), this);
    m_mnuTabs->setObjectName(QStringLiteral("mnuTabs"));
    item(m_mnuTabs, QStringLiteral("mnuAddTab"), QStringLiteral("Invoegen"), &frmDossier::mnuAddTab_Click);
    item(m_mnuTabs, QStringLiteral("mnuDelTab"), QStringLiteral("Verwijderen"), &frmDossier::mnuDelTab_Click);
    item(m_mnuTabs, QStringLiteral("mnuRenameTab"), QStringLiteral("Naam wijzigen"), &frmDossier::mnuRenameTab_Click);
    item(m_mnuTabs, QStringLiteral("mnuMoveTab"), QStringLiteral("Verplaatsen"), &frmDossier::mnuMoveTab_Click);
    separator(m_mnuTabs, QStringLiteral("sep1"));
    item(m_mnuTabs, QStringLiteral("mnuMailSubDossier"), QStringLiteral("Mailen dossier"), &frmDossier::mnuMailSubDossier_Click);
    item(m_mnuTabs, QStringLiteral("mnuUpload"), QStringLiteral("Doorsturen dossier"), &frmDossier::mnuUpload_Click);
    m_mnuOptions = new QMenu(QStringLiteral("Opties"), this);
    m_mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    item(m_mnuOptions, QStringLiteral("mnuCreateShortCut"), QStringLiteral("Snelkoppeling maken"),
         &frmDossier::mnuCreateShortCut_Click);
    item(m_mnuOptions, QStringLiteral("mnuCreateAgenda"), QStringLiteral("Agenda maken"), &frmDossier::mnuCreateAgenda_Click);
    item(m_mnuOptions, QStringLiteral("mnuCreateTask"), QStringLiteral("Taak aanmaken"), &frmDossier::mnuCreateTask_Click);
    item(m_mnuOptions, QStringLiteral("mnuMailDossier"), QStringLiteral("E-mail  maken"), &frmDossier::mnuMailDossier_Click);
    separator(m_mnuOptions, QStringLiteral("mnuSep0"));
    item(m_mnuOptions, QStringLiteral("mnuCopyToWindows"), QStringLiteral("Kopieer naar windows omgeving"),
         &frmDossier::mnuCopyToWindows_Click);
    separator(m_mnuOptions, QStringLiteral("mnuSep1"));
    item(m_mnuOptions, QStringLiteral("mnuExport"), QStringLiteral("Kopieer naar lokale omgeving"), &frmDossier::mnuExport_Click);
    item(m_mnuOptions, QStringLiteral("mnuDeleteDossier"), QStringLiteral("Verwijder dossier"),
         &frmDossier::mnuDeleteDossier_Click)
        ->setEnabled(false);
    menuItem(QStringLiteral("mnuExport"))->setVisible(false);
    menuItem(QStringLiteral("mnuSep1"))->setVisible(false);
    // The mail goes to the desktop's mail program, appointments and tasks
    // to its calendar program: each item is offered where the desktop has
    // the program for it.
    menuItem(QStringLiteral("mnuMailDossier"))->setEnabled(MailClient::instance().isAvailable());
    const bool calendar = CalendarClient::instance().isAvailable();
    menuItem(QStringLiteral("mnuCreateAgenda"))->setEnabled(calendar);
    menuItem(QStringLiteral("mnuCreateTask"))->setEnabled(calendar);

    connect(m_cmdOptions, &QToolButton::clicked, this, &frmDossier::cmdOptions_Click);
    connect(&m_voorblad->Sheet(), &CoverSheet::Changed, this, [this]() { fncSetCaption(false); });
    connect(&m_voorblad->Sheet(), &CoverSheet::tabsChanged, this, &frmDossier::fncSyncStripTabs);

    m_torMail->setBrowseMode(true);
    connect(m_torMail, &ctrlTorMail::EvPickEnded, this, [this]() { m_torMail->setBrowseMode(true); });
    connect(m_torMail, &ctrlTorMail::EvPickedFiles, this, &frmDossier::ctrlTorMail_EvPickedFiles);
    connect(m_torMail, &ctrlTorMail::EvDragEnded, this, &frmDossier::fncEndDragOver);
    connect(m_torMail, &ctrlTorMail::EvChanged, this, [this]() { fncDocumentsChanged(true); });
    connect(m_torMail, &ctrlTorMail::EvItemsChanged, this, [this]() { fncDocumentsChanged(false); });
    connect(m_torMail, &ctrlTorMail::EvItemChanged, this, [this]() { fncDocumentsChanged(false); });
    connect(m_torMail, &ctrlTorMail::EvOpenDossier, this, [this](const QString &prmKey, const QString &prmType) {
        if (m_events)
            m_events->glbDossierForm_EvOpenDossier(prmKey, prmType);
    });
    // A drop into the second view lands in the hovered tab: that tab
    // changed, and the drag is over.
    DocumentView &moved = m_corMove->View();
    connect(&moved, &DocumentView::EvChanged, this, [this]() { fncDocumentsChanged(false); });
    connect(&moved, &DocumentView::EvItemsChanged, this, [this]() { fncDocumentsChanged(false); });
    connect(&moved, &DocumentView::EvItemChanged, this, [this]() { fncDocumentsChanged(false); });
    // Put off until the drop's own handler has returned, because fncEndDragOver hides and closes
    // the very view that took the files.
    connect(m_corMove, &ctrlCorrespondence::filesDropped, this,
            [this]() { QTimer::singleShot(0, this, &frmDossier::fncEndDragOver); });

    fncLayout();
}

frmDossier::~frmDossier()
{
    // The value file that fncShowTabDocuments writes for the views goes with the window.
    if (!m_valueFile.isEmpty())
        FileHandling::fncDeleteFileIfExists(m_valueFile);
    // Let go of the database and the rights, but show no captions again:
    // the translator may already be gone with the program's main window.
    const QSignalBlocker mailQuiet(m_torMail->DocumentObject());
    const QSignalBlocker moveQuiet(&m_corMove->View());
    m_torMail->DocumentObject()->setContext({.translate = m_translate});
    m_corMove->View().setContext({.translate = m_translate});
}

// A runner that is set takes the place of exec(). The callers read the dialog's answer right after
// this returns, so a runner must have finished with the dialog by then.
void frmDossier::runDialog(QDialog &prmDialog)
{
    if (m_dialogRunner)
        m_dialogRunner(prmDialog);
    else
        prmDialog.exec();
}

// Finds an action by object name in both menus. An unknown name gives nullptr, and the callers
// here use the result without a test, so names must match those given in the constructor.
QAction *frmDossier::menuItem(const QString &prmName) const
{
    for (QMenu *menu : {m_mnuTabs, m_mnuOptions}) {
        for (QAction *action : menu->actions()) {
            if (action->objectName() == prmName)
                return action;
        }
    }
    return nullptr;
}

void frmDossier::setContext(const AppContext &prmContext)
{
    fncTakeTranslate(prmContext.translate);
    fncTakeConnection(prmContext.connection);
    fncTakeUserAuth(prmContext.userAuth);
}

void frmDossier::fncTakeTranslate(clsTranslate *prmTranslate)
{
    m_translate = prmTranslate;
    fncSetViewsContext();
    m_voorblad->setTranslate(prmTranslate);
    if (!m_translate)
        return;
    // isCoverTab compares a tab's text with this translation, so the text of the cover tab must
    // follow the translator.
    m_tabStrip->setTabText(0, translatedText(m_translate, kCoverCaption));
    m_cmdOptions->setToolTip(translatedText(m_translate, QStringLiteral("Toon opties")));
    for (QMenu *menu : {m_mnuTabs, m_mnuOptions}) {
        menu->setTitle(
            translatedText(m_translate, menu == m_mnuTabs ? QStringLiteral("Tabs") : QStringLiteral("Opties")));
        for (QAction *action : menu->actions()) {
            const QString dutch = action->property(kDutch).toString();
            // Separators carry no Dutch caption and are passed over.
            if (!dutch.isEmpty())
                action->setText(translatedText(m_translate, dutch));
        }
    }
}

void frmDossier::fncConnectView(DocumentView &prmView)
{
    fncGiveViewRights(prmView);
    connect(&prmView, &DocumentView::EvPrintDocuments, this, &frmDossier::fncPrintDocuments);
    connect(&prmView, &DocumentView::EvMailDocuments, this, &frmDossier::fncMailDocumentFiles);
}

void frmDossier::fncGiveViewRights(DocumentView &prmView)
{
    // Setting the check again makes the view offer what it now allows.
    prmView.setRightCheck([this](const QString &prmRight) {
        // Before a user's rights have been read, every right counts as held; afterwards only the
        // names in the set do. The lambda reads m_documentRights at the time of the call.
        return !m_documentRights || m_documentRights->contains(prmRight);
    });
}

void frmDossier::fncSetViewsContext()
{
    m_torMail->DocumentObject()->setContext(
        {.connection = m_connection, .translate = m_translate, .userAuth = m_userAuth});
    // The second view gets the user's rights once it is shown for a drag.
    m_corMove->View().setContext(
        {.connection = m_connection, .translate = m_translate, .userAuth = m_corMove->View().UserAuth()});
}

void frmDossier::fncTakeConnection(const DbConnection &prmConnection)
{
    m_connection = prmConnection;
    m_voorblad->Sheet().setDbConnection(prmConnection);
    if (!prmConnection.isNull()) {
        // Our document views have no log-on of their own; there is no
        // access code to hand them.
        m_torMail->DocumentObject()->fncSkipLogon(QString());
        m_corMove->View().fncSkipLogon(QString());
    }
    fncSetViewsContext();
}

// Rights are read once, here, and kept in flags and in a set, so a right that changes later shows
// only after another call. Without a user the views get the new context, but the rights read
// before stay in force.
void frmDossier::fncTakeUserAuth(clsUserAuth *prmUserAuth)
{
    m_userAuth = prmUserAuth;
    fncSetViewsContext();
    if (!prmUserAuth)
        return;
    m_createTabs = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("CreateTabs"));
    m_editDossiers = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("EditDossiers"));
    m_createShortcut = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("CreateShortcut"));
    menuItem(QStringLiteral("mnuCreateShortCut"))->setEnabled(m_createShortcut);
    // The set is built from the names fncRights lists, so a view asking for a name outside that
    // list is refused.
    QSet<QString> held;
    for (const DocumentRights::Right &right : DocumentRights::fncRights()) {
        if (ModUserAuth::fncHasRight(prmUserAuth, right.name))
            held.insert(right.name);
    }
    m_documentRights = held;
    fncGiveViewRights(*m_torMail->DocumentObject());
    fncGiveViewRights(m_corMove->View());
    m_voorblad->Sheet().setEnabled(ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("UpdateVoorblad")));
}

qint32 frmDossier::DossierId()
{
    return m_voorblad->Sheet().Id();
}

void frmDossier::setAllowCopyToLocal(bool prmNewAllowCopyToLocal)
{
    m_allowCopyToLocal = prmNewAllowCopyToLocal;
    menuItem(QStringLiteral("mnuExport"))->setVisible(prmNewAllowCopyToLocal);
    menuItem(QStringLiteral("mnuSep1"))->setVisible(prmNewAllowCopyToLocal);
}

void frmDossier::setWorkLocal(bool prmWorkLocal)
{
    m_workLocal = prmWorkLocal;
    const QString setting = prmWorkLocal ? QStringLiteral("Local") : QString();
    m_torMail->DocumentObject()->setAlternateScanSetting(setting);
    m_corMove->View().setAlternateScanSetting(setting);
}

QString frmDossier::Description()
{
    return m_voorblad->Sheet().Description();
}

// OpenDossier asks for the status behind the description; a later change of the cover sheet sets
// the caption anew without it.
void frmDossier::fncSetCaption(bool prmWithStatus)
{
    QString caption = translatedText(m_translate, QStringLiteral("Dossier van \"$%$\""), {Description()});
    if (prmWithStatus && !m_dossierStatus.isEmpty())
        caption += QStringLiteral(" (") + m_dossierStatus + QLatin1Char(')');
    setWindowTitle(caption);
}

// prmPosition counts the cover as 1, so the first tab of the dossier goes to position 2, which is
// index 1. The key stored as tab data is how the tab is found again after the strip has been
// rebuilt or reordered.
void frmDossier::fncAddStripTab(int prmPosition, const clsDossierTab &prmTab, const QString &prmToolTip)
{
    const int index = m_tabStrip->insertTab(prmPosition - 1, prmTab.TabDescription());
    m_tabStrip->setTabData(index, dossierwindow::fncTabKey(prmTab.TabId()));
    m_tabStrip->setTabToolTip(index, prmToolTip);
}

QString frmDossier::keyAt(int prmPosition) const
{
    if (prmPosition < 1 || prmPosition > m_tabStrip->count())
        return {};
    return m_tabStrip->tabData(prmPosition - 1).toString();
}

// The search starts behind the cover. A key at index 3 gives position 4; an empty or unknown key
// gives 0, which callers read as gone.
int frmDossier::positionOfKey(const QString &prmKey) const
{
    for (int i = 1; !prmKey.isEmpty() && i < m_tabStrip->count(); ++i) {
        if (m_tabStrip->tabData(i).toString() == prmKey)
            return i + 1;
    }
    return 0;
}

// Rebuilds the strip when its keys or captions differ from the sheet's tabs, and puts the
// selected, shown and current positions back by key, since the numbers may have shifted. An
// unchanged strip returns early, so callers may sync again after tabsChanged has already done it.
void frmDossier::fncSyncStripTabs()
{
    const QList<clsDossierTab> tabs = m_voorblad->Sheet().Tabs();
    bool same = m_tabStrip->count() == tabs.size() + 1;
    for (qsizetype k = 0; same && k < tabs.size(); ++k)
        same = keyAt(int(k) + 2) == dossierwindow::fncTabKey(tabs.at(k).TabId())
            && m_tabStrip->tabText(int(k) + 1) == tabs.at(k).TabDescription();
    if (same)
        return;
    // The tabs as the database holds them now, another program's changes
    // among them; the selected and the shown tab stay themselves.
    const QString selectedKey = keyAt(selectedPosition());
    const QString shownKey = keyAt(m_lastShownPosition);
    const QString currentKey = keyAt(m_currentTab);
    const int selectedBefore = selectedPosition();
    {
        // Taking tabs out and putting them back changes the strip's current index on the way; the
        // blocker keeps those passing changes from being signalled.
        const QSignalBlocker quiet(m_tabStrip);
        while (m_tabStrip->count() > 1)
            m_tabStrip->removeTab(m_tabStrip->count() - 1);
        for (qsizetype k = 0; k < tabs.size(); ++k)
            fncAddStripTab(int(k) + 2, tabs.at(k),
                           translatedText(m_translate, kToolTip, {tabs.at(k).TabDescription()}));
    }
    // A shown tab that is gone becomes 0, a position no tab has, so the next TabStrip_Click on a
    // document tab loads again.
    if (m_lastShownPosition > 1)
        m_lastShownPosition = positionOfKey(shownKey);
    if (m_currentTab > 1)
        m_currentTab = std::max(1, positionOfKey(currentKey));
    if (selectedBefore > 1) {
        int selected = positionOfKey(selectedKey);
        // The tab on show is gone: the one now at its place takes over.
        const bool gone = selected == 0;
        // With tab 4 of 5 gone, the former tab 5 now stands at 4 and is taken; with tab 5 of 5
        // gone, the count of 4 brings it to the new last tab.
        if (gone)
            selected = std::min(selectedBefore, int(m_tabStrip->count()));
        {
            const QSignalBlocker quiet(m_tabStrip);
            m_tabStrip->setCurrentIndex(selected - 1);
        }
        if (gone) {
            // The strip already stands on the replacement, so TabStrip_Click is called without the
            // check fncSelectTab makes before a change.
            m_currentTab = selected;
            TabStrip_Click();
        }
    }
}

int frmDossier::selectedPosition() const
{
    return m_tabStrip->currentIndex() + 1;
}

QList<QPair<int, int>> frmDossier::stripTabs() const
{
    QList<QPair<int, int>> tabs;
    for (int i = 0; i < m_tabStrip->count(); ++i) {
        const QRect rect = m_tabStrip->tabRect(i);
        tabs.append({rect.left(), rect.width()});
    }
    return tabs;
}

int frmDossier::fncTabAtX(int prmX) const
{
    return dossierwindow::fncTabAtX(stripTabs(), prmX);
}

// Goes by caption, without case, and not by position: a tab that bears the cover's name counts as
// the cover too, and mnuRenameTab_Click then leaves it alone.
bool frmDossier::isCoverTab(int prmPosition) const
{
    return prmPosition >= 1 && prmPosition <= m_tabStrip->count()
        && m_tabStrip->tabText(prmPosition - 1).toLower() == translatedText(m_translate, kCoverCaption).toLower();
}

// Opens the dossier glbDossierId, or has the sheet make a new one when that number is below 1, and
// then fills the strip and restores the window. The placement is read after the tabs are in,
// because fncReadPlacement takes their count.
qint32 frmDossier::OpenDossier(const QString &prmTabToShow)
{
    CoverSheet &sheet = m_voorblad->Sheet();
    sheet.setDossierType(m_dossierType);
    QString saved;
    if (glbDossierId < 1) {
        sheet.AddNew();
        glbDossierId = sheet.Id();
    } else {
        sheet.setId(glbDossierId);
        sheet.OpenObject(saved);
    }
    fncSetCaption(true);

    // A tab asked for by name is matched without case; with two of the same name the last wins.
    // The second of the dossier's tabs (k = 1) gives position 3. It goes before the tab position
    // saved with the window.
    int toShow = 0;
    const QList<clsDossierTab> tabs = sheet.Tabs();
    for (qsizetype k = 0; k < tabs.size(); ++k) {
        const clsDossierTab &tab = tabs.at(k);
        fncAddStripTab(int(k) + 2, tab, translatedText(m_translate, kToolTip, {tab.TabDescription()}));
        if (!prmTabToShow.isEmpty() && tab.TabDescription().toLower() == prmTabToShow.toLower())
            toShow = int(k) + 2;
    }

    const dossierwindow::Placement placement = dossierwindow::fncReadPlacement(saved, m_tabStrip->count());
    if (placement.given) {
        move(twips::toPixels(placement.left), twips::toPixels(placement.top));
        resize(twips::toPixels(placement.width), twips::toPixels(placement.height));
        // A window closed minimized opens in its normal state: on a desktop
        // without a task bar a minimized window cannot be found, so the
        // dossier would seem not to open at all.
        if (placement.windowState == 2)
            setWindowState(Qt::WindowMaximized);
        if (toShow > 0)
            fncSelectTab(toShow);
        else if (placement.tabPosition > 0)
            fncSelectTab(placement.tabPosition);
    } else if (toShow > 0) {
        fncSelectTab(toShow);
    }
    modScreenFunc::fncKeepFormOnScreen(this);
    // Read from the strip, as fncSelectTab may have been refused or not called at all.
    m_currentTab = selectedPosition();
    return 0;
}

// True keeps the cover on show; only leaving position 1 is checked. What decides is the answer of
// fncSaveIfChanged: false lets the change go on, true holds it, and the description then settles
// only whether the message appears and the drag state is cleared.
bool frmDossier::TabStrip_BeforeClick(int prmSelected)
{
    if (prmSelected != 1)
        return false;
    CoverSheet &sheet = m_voorblad->Sheet();
    if (!sheet.fncSaveIfChanged())
        return false;
    if (sheet.Description().isEmpty()) {
        PromptService::instance().msgBox(
            translatedText(m_translate,
                           QStringLiteral("De basisgegevens van het dossier moeten in ieder geval gevuld zijn!")),
            int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
        m_currentTab = 1;
        m_tabDragArmed = false;
        m_coverDrag = 0;
    }
    return true;
}

// The gate for changes of tab by clicks, hovering drags and menu items. False means the strip
// stays where it was. Choosing the tab already selected skips the check but still runs
// TabStrip_Click, which loads only if that tab is not the one last shown.
bool frmDossier::fncSelectTab(int prmPosition)
{
    if (prmPosition < 1 || prmPosition > m_tabStrip->count())
        return false;
    // A tab that is opening lets the message loop run; a change of tab
    // that arrives then would open a second tab into the same view.
    if (m_opening)
        return false;
    const int before = selectedPosition();
    if (prmPosition != before) {
        if (TabStrip_BeforeClick(before)) {
            // The cover sheet stays: so does everything the press began.
            m_currentTab = before;
            m_tabDragArmed = false;
            return false;
        }
        const QSignalBlocker quiet(m_tabStrip);
        m_tabStrip->setCurrentIndex(prmPosition - 1);
    }
    m_currentTab = prmPosition;
    TabStrip_Click();
    return true;
}

void frmDossier::TabStrip_Click()
{
    if (m_opening)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_frmFront->hide();
    m_frmFile->hide();
    const int position = selectedPosition();
    if (position == 1) {
        m_frmFront->show();
    } else {
        m_shownTabOrder = position - 1;
        m_frmFile->show();
        // Documents are loaded only when the position differs from the last one shown, so setting
        // m_lastShownPosition to 0 forces a load. The cover counts as shown as well: going from
        // tab 3 to the cover and back loads tab 3 again.
        if (position != m_lastShownPosition) {
            fncSetViewsContext();
            // A tab that opens under a hovering drag goes into the second view. The first is only
            // hidden, not closed, as the drag may have begun there.
            if (m_dragOverMode) {
                m_corMove->View().setContext({.connection = m_connection, .translate = m_translate, .userAuth = m_userAuth});
                m_torMail->hide();
                m_corMove->show();
                fncShowTabDocuments(nullptr, m_corMove->View());
            } else {
                m_corMove->hide();
                m_torMail->show();
                fncShowTabDocuments(nullptr, *m_torMail->DocumentObject());
            }
        }
    }
    m_lastShownPosition = position;
    fncLayout();
    // The flag is set by fncAddFiles when no document tab was on show. It is cleared before the
    // event, since the owner may call fncAddFiles from there and set it anew.
    if (m_torMail->isVisibleTo(this) && m_filesPending) {
        // The files are not held here: their owner offers them again, so
        // that they are stored once, in the tab the user now chose.
        m_filesPending = false;
        if (m_events && !m_unloaded)
            m_events->glbDossierForm_fncGotFocus(glbDossierId, m_dossierType, Description());
    }
    QApplication::restoreOverrideCursor();
}

// Closes what prmTarget shows and opens the documents of the tab the strip stands on, in the tree
// that fncTreeKey names. Without prmTab the tab is looked up by its id; if the sheet does not have
// it, the first tab stands in, and with no tabs a default clsDossierTab. 0 also comes back when
// another opening is running and nothing is done.
qint32 frmDossier::fncShowTabDocuments(const clsDossierTab *prmTab, DocumentView &prmTarget)
{
    if (m_opening)
        return 0;
    m_opening = true;
    std::unique_ptr<frmBusy> busy;
    if (isVisible()) {
        busy = std::make_unique<frmBusy>(this);
        busy->setCaption(translatedText(m_translate, QStringLiteral("Open subdossier")));
        busy->setText(translatedText(m_translate, QStringLiteral("Bezig met het openen van subdossier")));
        busy->showBusy();
        busy->refresh();
    }
    // The view is emptied before events are processed, so that whatever runs in between does not
    // find the former tab's documents under the new tab.
    prmTarget.CloseObject();
    prmTarget.setId(0);
    QCoreApplication::processEvents();
    prmTarget.setAllowSettings(false);
    prmTarget.setShowExternalViewer(true);
    prmTarget.setNameForInsert(translatedText(m_translate, QStringLiteral("Nieuwe map")) + QLatin1Char(';')
                               + translatedText(m_translate, QStringLiteral("Nieuwe notitie")));
    prmTarget.setTypeForInsert(QStringLiteral("Tab;nnt"));
    CoverSheet &sheet = m_voorblad->Sheet();
    // A value file that could not be written is only logged; the documents open all the same.
    if (const qint32 why = dossierwindow::fncWriteValueFile(m_valueFile, sheet.DossierFields(), m_emailAddress))
        qWarning("The value file %s could not be written (%d)", qPrintable(m_valueFile), why);
    prmTarget.setValueFile(m_valueFile);
    prmTarget.setEmailAddress(m_emailAddress);

    const qint32 tabId = dossierwindow::fncTabIdOfKey(keyAt(selectedPosition()));
    clsDossierTab tab;
    if (prmTab) {
        tab = *prmTab;
    } else {
        const QList<clsDossierTab> tabs = sheet.Tabs();
        auto found = std::find_if(tabs.cbegin(), tabs.cend(), [tabId](const clsDossierTab &t) { return t.TabId() == tabId; });
        if (found != tabs.cend())
            tab = *found;
        else if (!tabs.isEmpty())
            tab = tabs.first();
    }

    QAction *upload = menuItem(QStringLiteral("mnuUpload"));
    upload->setVisible(m_exServerActive);
    menuItem(QStringLiteral("mnuCopyToWindows"))->setVisible(false);
    menuItem(QStringLiteral("mnuSep0"))->setVisible(false);
    // Read again at each opening, with "false" as the default. After trimming and lowering, only
    // "false" and "0" keep the item hidden: " FALSE " hides it, "1" or "no" shows it.
    const QString allowCopy = General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                                     QStringLiteral("AllowCopyToWindows"), QStringLiteral("false"),
                                                     m_connection)
                                  .toString()
                                  .trimmed()
                                  .toLower();
    if (allowCopy != QLatin1String("false") && allowCopy != QLatin1String("0")) {
        menuItem(QStringLiteral("mnuCopyToWindows"))->setVisible(true);
        menuItem(QStringLiteral("mnuSep0"))->setVisible(true);
    }
    upload->setEnabled(tab.Changed());

    const QString description = sheet.Description();
    const QString coverKey = sheet.ExternalId();
    // For dossier type A, tab type B and cover key 17 the third argument is "dossiertype=A^B" and
    // the fourth "A;B;17".
    prmTarget.OpenOrCreate(dossierwindow::fncTreeKey(m_dossierType, tabId),
                           translatedText(m_translate, QStringLiteral("Documenten van $%$"), {description}),
                           QStringLiteral("dossiertype=") + m_dossierType + QLatin1Char('^') + tab.TabType(),
                           m_dossierType + QLatin1Char(';') + tab.TabType() + QLatin1Char(';') + coverKey, coverKey);
    prmTarget.setDossierType(m_dossierType + QLatin1Char('^') + tab.TabType());
    prmTarget.setDossierStatus(m_dossierStatus);
    prmTarget.setDescription(description);
    prmTarget.setShowCheckList(tab.TabType() + QLatin1Char('\t') + QString::number(tab.TabId()) + QLatin1Char('\t')
                               + m_dossierType);
    prmTarget.fncCheckDocumentQueue(
        dossierwindow::fncQueueName(m_externalDossierId, coverKey, tab.TabType(), tab.TabDescription()));
    if (busy)
        busy->closeBusy();
    // Cleared after the busy window has closed, so a change of tab arriving meanwhile is still
    // refused.
    m_opening = false;
    return 0;
}

// The change is booked on m_currentTab, which during a drag is the hovered tab. EvChanged of the
// first view is the one signal that also enables the upload item, and only while m_exServerActive
// is set; the others just mark the tab.
void frmDossier::fncDocumentsChanged(bool prmEnableUpload)
{
    if (m_currentTab < 1)
        return;
    // A mark that could not be set was said by the sheet; the documents
    // themselves are stored.
    (void)m_voorblad->Sheet().fncSetTabChanged(dossierwindow::fncTabIdOfKey(keyAt(m_currentTab)), true);
    if (prmEnableUpload && m_exServerActive)
        menuItem(QStringLiteral("mnuUpload"))->setEnabled(true);
}


void frmDossier::TabStrip_OLEDragOver(int prmX)
{
    if (m_coverDrag != 0)
        return;
    const int position = fncTabAtX(prmX);
    // The cover and the tab already current do not react to a hovering drag. m_dragOverMode is set
    // before the change of tab because TabStrip_Click picks the view by it, and m_currentTab is
    // read back from the strip in case the change was refused.
    if (position > 1 && m_currentTab > 0 && position != m_currentTab) {
        m_dragOverMode = true;
        fncSelectTab(position);
        m_currentTab = selectedPosition();
    }
}

void frmDossier::TabStrip_OLEDragDrop()
{
    fncEndDragOver();
}

// Brings the selected tab from the second view back to the first. The documents are opened
// directly, because TabStrip_Click would see the position it last showed and load nothing.
void frmDossier::fncEndDragOver()
{
    m_dragOverMode = false;
    QCoreApplication::processEvents();
    fncSetViewsContext();
    if (m_corMove->isVisibleTo(this)) {
        m_corMove->hide();
        m_corMove->View().CloseObject();
        fncShowTabDocuments(nullptr, *m_torMail->DocumentObject());
    }
    m_torMail->show();
}

bool frmDossier::fncShowsDocumentTab()
{
    // While a tab opens, its view is closed and the busy window moves the
    // focus: the tab takes documents once it is open.
    return !m_opening && m_frmFile->isVisibleTo(this) && m_torMail->isVisibleTo(this) && selectedPosition() > 1
        && m_torMail->DocumentObject()->isOpen();
}

qint32 frmDossier::fncAddFiles(const QStringList &Data, const QString &IntoDescription, bool prmRenameDocs,
                               QStringList *prmNotStored)
{
    // All of Data counts as not stored then. Once the user has chosen a tab, TabStrip_Click finds
    // m_filesPending and raises the focus event, after which the owner can offer the files again.
    if (!fncShowsDocumentTab()) {
        if (prmNotStored)
            *prmNotStored = Data;
        // Set first: the message lets the user click a tab.
        m_filesPending = true;
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Selecteer een tabblad om de document op te bergen")),
            prompt::OkOnly, PromptService::applicationTitle());
        return kNoDocumentTab;
    }
    m_filesPending = false;
    return m_torMail->DocumentObject()->AddFiles(Data, IntoDescription, QVariant(), prmRenameDocs, prmNotStored);
}

qint32 frmDossier::CopyTolocal(const QString &prmDocumentPath)
{
    // Every tab is exported; the first failure is the answer, so that a
    // later tab that went well cannot hide it.
    qint32 result = 0;
    // ExportFiles works on the first view, so the tabs are brought into it in turn before their
    // files are written. With answers 0, 5 and 7 the result is 5.
    for (int position = 2; position <= m_tabStrip->count(); ++position) {
        if (keyAt(position).isEmpty())
            continue;
        if (!fncSelectTab(position) || m_lastShownPosition != position)
            fncShowTabDocuments(nullptr, *m_torMail->DocumentObject());
        const qint32 why = m_torMail->DocumentObject()->ExportFiles(prmDocumentPath);
        if (result == 0)
            result = why;
    }
    return result;
}

qint32 frmDossier::fncRestoreWhenMinimized()
{
    if (isMinimized())
        showNormal();
    return 0;
}

void frmDossier::Show()
{
    // Opened from another program (the window link) or a command, the
    // dossier is what the person asked for: it comes to the front and takes
    // the keyboard, not under the window that had it.
    SetFocus();
}

void frmDossier::SetFocus()
{
    // A window the desktop no longer shows, or one minimized, comes back,
    // so that bringing an open dossier forward never ends in nothing to
    // see.
    fncRestoreWhenMinimized();
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

bool frmDossier::Unload()
{
    if (m_unloaded)
        return true;
    return fncQueryUnload();
}

// The owner's interface is let go first, so no event reaches it any more. The deletion waits for
// the event loop, as this may be called from one of the window's own handlers.
void frmDossier::Release()
{
    m_released = true;
    m_events = nullptr;
    deleteLater();
}

// Closes in a fixed order: the placement is read while the window is as the user left it (state 1
// minimized, 2 maximized, 0 otherwise), then the views close, then the sheet, which is handed the
// tab and the placement and may refuse. True means the window now counts as unloaded.
bool frmDossier::fncQueryUnload()
{
    const int tabIndex = m_currentTab > 0 ? m_currentTab : selectedPosition();
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    m_position = dossierwindow::fncPlacementText(isVisible(), state, twips::fromPixels(y()), twips::fromPixels(x()),
                                                 twips::fromPixels(height()), twips::fromPixels(width()));
    m_torMail->DocumentObject()->CloseObject();
    m_corMove->View().CloseObject();
    if (!m_voorblad->Sheet().CloseObject(tabIndex, m_position)) {
        // The dossier stays open: so does the tab it showed.
        m_lastShownPosition = 0;
        // The views were closed above; with the last shown position at 0 this opens the tab's
        // documents again.
        TabStrip_Click();
        return false;
    }
    // Set before hiding and before the event, so the focus handlers stay silent and an Unload
    // called from the event returns at once.
    m_unloaded = true;
    hide();
    if (m_events)
        m_events->glbDossierForm_Unload();
    return true;
}

void frmDossier::closeEvent(QCloseEvent *event)
{
    // Closed while a tab opens (its pass of the message loop): the closing
    // waits until the opening is done, so that it does not reopen a view
    // the closing has closed.
    if (m_opening && !m_unloaded) {
        event->ignore();
        // If the tab is still opening at the next pass, the close lands here again and is put off
        // once more.
        QTimer::singleShot(0, this, [this]() { close(); });
        return;
    }
    if (m_unloaded || fncQueryUnload())
        event->accept();
    else
        event->ignore();
}

void frmDossier::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the window as its close button does; a key that a
    // control of the window uses never gets here.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmDossier::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_events && !m_unloaded)
        m_events->glbDossierForm_fncGotFocus(glbDossierId, m_dossierType, Description());
}

void frmDossier::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (m_events && !m_unloaded)
        m_events->glbDossierForm_fncGotFocus(glbDossierId, m_dossierType, Description());
}

void frmDossier::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fncLayout();
}

void frmDossier::fncLayout()
{
    const int barHeight = m_tabStrip->sizeHint().height();
    const int button = barHeight;
    m_tabStrip->setGeometry(0, 0, qMax(0, width() - button), barHeight);
    const QRect client(0, barHeight, width(), qMax(0, height() - barHeight));
    if (m_shownTabOrder > 0) {
        m_frmFile->setGeometry(client);
        m_torMail->setGeometry(0, 0, client.width(), client.height());
        m_corMove->setGeometry(0, 0, client.width(), client.height());
    }
    m_frmFront->setGeometry(client);
    // Going through height 0 makes the next resize a real change of size even when the client area
    // is the same, so a visible sheet gets its resize event and lays itself out again.
    m_voorblad->setGeometry(0, 0, client.width(), 0);
    m_voorblad->resize(client.width(), client.height());
    m_cmdOptions->setGeometry(width() - button, 0, button, barHeight);
}


// Handles the rename box and the tab strip. True means the control itself does not see the event:
// presses, releases, the wheel and keys are kept from the strip, because its own handling would
// change tabs without the check in fncSelectTab.
bool frmDossier::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtRename) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                fncEndRename();
                return true;
            }
            if (key == Qt::Key_Escape) {
                fncCancelRename();
                return true;
            }
        } else if (event->type() == QEvent::FocusOut && m_txtRename->isVisible()) {
            fncEndRename();
        }
        return false;
    }
    if (watched != m_tabStrip)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const int x = int(mouse->position().x());
        // Goes before the selection, as it records which tab was selected at the moment of the
        // press.
        TabStrip_MouseDown(mouse->button(), mouse->modifiers(), x);
        if (mouse->button() == Qt::LeftButton) {
            const int position = fncTabAtX(x);
            if (position > 0 && position != selectedPosition())
                fncSelectTab(position);
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        TabStrip_MouseMove(mouse->buttons(), int(mouse->position().x()));
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        TabStrip_MouseUp(mouse->button(), mouse->modifiers(), int(mouse->position().x()));
        return true;
    }
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::ContextMenu:
        // The strip changes tabs only through fncSelectTab.
        return true;
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        // Only drags that carry URLs are taken, and not while the window's own cover drag runs.
        if (m_coverDrag == 0 && drag->mimeData()->hasUrls()) {
            drag->acceptProposedAction();
            return true;
        }
        return false;
    }
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        TabStrip_OLEDragOver(int(drag->position().x()));
        // The strip shows where documents would go; it takes none itself.
        drag->setDropAction(Qt::IgnoreAction);
        drag->accept();
        return true;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        TabStrip_OLEDragDrop();
        return true;
    }
    default:
        return false;
    }
}

// Notes where a press began: m_pressedTab is the tab selected until then, m_currentTab the tab
// under the pointer, or 0 beside the tabs. A press on a dossier tab arms moving it; one on the
// cover sets m_coverDrag to 1, ready to start.
void frmDossier::TabStrip_MouseDown(Qt::MouseButton prmButton, Qt::KeyboardModifiers prmShift, int prmX)
{
    Q_UNUSED(prmButton)
    Q_UNUSED(prmShift)
    m_pressedTab = selectedPosition();
    m_currentTab = fncTabAtX(prmX);
    if (m_pressedTab == 0)
        m_pressedTab = m_currentTab;
    if (m_currentTab == 0)
        return;
    if (m_currentTab > 1)
        m_tabDragArmed = true;
    else
        m_coverDrag = 1;
}

void frmDossier::TabStrip_MouseMove(Qt::MouseButtons prmButtons, int prmX)
{
    if (!(prmButtons & Qt::LeftButton))
        return;
    if (m_tabDragArmed && m_createTabs && m_editDossiers) {
        const int markerWidth = m_lblArrow->width();
        const dossierwindow::DropTarget target =
            dossierwindow::fncDropTarget(stripTabs(), m_currentTab, prmX, markerWidth);
        // Overwritten at each move, so the release goes by the last place pointed at.
        m_dropAfterTab = target.dropAfter;
        if (!target.shown) {
            m_lblArrow->hide();
            return;
        }
        const QPoint at = m_tabStrip->mapTo(this, QPoint(target.markerX, 0));
        m_lblArrow->move(at.x(), at.y());
        m_lblArrow->raise();
        m_lblArrow->show();
    } else if (m_coverDrag == 1) {
        // From 1 to 2, so that one press starts one drag. The press has already selected the
        // cover; the tab selected before it is put back before the drag begins.
        m_coverDrag = 2;
        fncSelectTab(m_pressedTab);
        fncStartCoverDrag();
    }
}

void frmDossier::TabStrip_MouseUp(Qt::MouseButton prmButton, Qt::KeyboardModifiers prmShift, int prmX)
{
    Q_UNUSED(prmX)
    if (m_tabDragArmed) {
        // Dropping a tab behind the one directly in front of it changes nothing: tab 4 dropped
        // after tab 3 stays put.
        if (m_dropAfterTab > 0 && m_dropAfterTab != m_currentTab - 1)
            fncMoveTabBefore(m_dropAfterTab);
        m_lblArrow->hide();
    }
    m_dropAfterTab = 0;
    m_tabDragArmed = false;
    m_coverDrag = 0;
    // The strip takes no focus, so a click on it does not end a rename by itself.
    if (m_txtRename->isVisible())
        fncEndRename();
    // The menu opens at the release, with the tab under the press selected first. m_pressedTab is
    // set to that tab because fncPrepareTabMenu tests it for being the cover.
    if (prmButton == Qt::RightButton) {
        if (m_currentTab == 0)
            return;
        m_pressedTab = m_currentTab;
        fncSelectTab(m_currentTab);
        fncPrepareTabMenu();
        m_mnuTabs->popup(QCursor::pos());
        return;
    }
    if (prmButton == Qt::LeftButton && prmShift == Qt::ShiftModifier) {
        const int selected = selectedPosition();
        const QString info = selected > 1
            ? QStringLiteral("TabId = %1\r\nTreeId = %2")
                  .arg(dossierwindow::fncTabIdOfKey(keyAt(selected)))
                  .arg(m_torMail->DocumentObject()->Id())
            : QStringLiteral("DossierRefId = %1").arg(m_voorblad->Sheet().Id());
        PromptService::instance().msgBox(info, prompt::OkOnly, QStringLiteral("Display extra info"));
    }
}

void frmDossier::fncPrepareTabMenu()
{
    // The present state of the upload item goes in as well, so that fncTabMenu can take account of
    // what fncShowTabDocuments or fncDocumentsChanged set.
    const dossierwindow::TabMenu state = dossierwindow::fncTabMenu(
        isCoverTab(m_pressedTab), m_createTabs, m_editDossiers, menuItem(QStringLiteral("mnuUpload"))->isEnabled());
    menuItem(QStringLiteral("mnuAddTab"))->setEnabled(state.add);
    menuItem(QStringLiteral("mnuDelTab"))->setEnabled(state.del);
    menuItem(QStringLiteral("mnuRenameTab"))->setEnabled(state.rename);
    menuItem(QStringLiteral("mnuMoveTab"))->setEnabled(state.move);
    menuItem(QStringLiteral("mnuMailSubDossier"))->setEnabled(state.mail);
    menuItem(QStringLiteral("mnuUpload"))->setEnabled(state.upload);
}

// Asks for a type and a name, has the sheet make the tab, and then selects it and opens the rename
// box on it. An empty type means nothing was chosen; a TabId of 0 means no tab was made.
void frmDossier::mnuAddTab_Click()
{
    if (!(m_createTabs && m_editDossiers))
        return;
    frmGetTabType dialog(this);
    dialog.setContext({.connection = m_connection, .translate = m_translate});
    dialog.setDossierTypeId(m_voorblad->Sheet().DossierTypeId());
    runDialog(dialog);
    const QString type = dialog.DossierType();
    const QString name = dialog.DossierDescription();
    if (type.isEmpty())
        return;
    const int current = m_currentTab > 0 ? m_currentTab : 1;
    // The strip follows the tabs as the sheet read them back (tabsChanged).
    const clsDossierTab made = m_voorblad->Sheet().CreateTab(name, type, current);
    if (made.TabId() == 0)
        return;
    fncSyncStripTabs();
    const int position = positionOfKey(dossierwindow::fncTabKey(made.TabId()));
    if (position < 2)
        return;
    m_currentTab = position;
    // A mark that could not be set was said by the sheet; the tab is made.
    (void)m_voorblad->Sheet().fncSetTabChanged(made.TabId(), true);
    fncSelectTab(m_currentTab);
    // Works on m_currentTab, so it comes after the new tab has been selected.
    mnuRenameTab_Click();
}

void frmDossier::mnuDelTab_Click()
{
    const int position = m_currentTab;
    if (!(m_createTabs && m_editDossiers) || position < 2)
        return;
    const qint32 tabId = dossierwindow::fncTabIdOfKey(keyAt(position));
    // Asked of the tab that is to go, as the database holds it: the view
    // may show another tab, or none.
    const qint32 documents = DocumentTree::fncCountDocuments(m_connection, dossierwindow::fncTreeKey(m_dossierType, tabId));
    // Any answer but 0 leads to the question, a negative one included.
    if (documents != 0) {
        const int answer = PromptService::instance().msgBox(
            translatedText(
                m_translate,
                QStringLiteral("Dit dossier bevat nog documenten. Weet u zeker dat u dit dossier wilt verwijderen?")),
            int(prompt::YesNo) | prompt::Question,
            translatedText(m_translate, QStringLiteral("Bevestigen verwijderen")));
        if (answer != prompt::Yes)
            return;
    }
    // The tabs in front of the deleted one, nearest first: the nearest that
    // is still there (another program may have deleted tabs too) is
    // selected after it, else the cover.
    QStringList inFront;
    // For position 4 this notes the keys at 3 and 2. Keys and not positions, as the positions
    // shift when the tabs are read back.
    for (int p = position - 1; p >= 2; --p)
        inFront << keyAt(p);
    if (m_voorblad->Sheet().DeleteTab(tabId) != 0)
        return;
    if (m_lastShownPosition == position)
        m_lastShownPosition = 0;
    {
        // The cover first, so that the strip follows the tabs as the sheet
        // read them back without opening any tab on the way.
        const QSignalBlocker quiet(m_tabStrip);
        m_tabStrip->setCurrentIndex(0);
    }
    m_currentTab = 1;
    fncSyncStripTabs();
    for (const QString &key : std::as_const(inFront)) {
        if (const int found = positionOfKey(key)) {
            m_currentTab = found;
            break;
        }
    }
    {
        const QSignalBlocker quiet(m_tabStrip);
        m_tabStrip->setCurrentIndex(m_currentTab - 1);
    }
    // The strip has been moved without signals, so the chosen tab is shown from here, past the
    // cover check of fncSelectTab.
    TabStrip_Click();
}

void frmDossier::mnuRenameTab_Click()
{
    const int position = m_currentTab;
    if (!(m_createTabs && m_editDossiers) || position < 2 || isCoverTab(position))
        return;
    const QRect tab = m_tabStrip->tabRect(position - 1);
    const QPoint at = m_tabStrip->mapTo(this, tab.topLeft());
    m_txtRename->setGeometry(at.x() + twips::toPixels(5), at.y() + twips::toPixels(10),
                             tab.width() - twips::toPixels(10), tab.height() - twips::toPixels(10));
    m_txtRename->setText(m_tabStrip->tabText(position - 1));
    m_txtRename->selectAll();
    // Kept apart from m_currentTab, which a press on another tab changes before the release ends
    // the rename.
    m_renameTab = position;
    m_txtRename->raise();
    m_txtRename->show();
    m_txtRename->setFocus();
}

// With m_renameTab at 0, the loss of focus that hiding the box brings finds no tab to rename.
void frmDossier::fncCancelRename()
{
    m_renameTab = 0;
    m_txtRename->hide();
}

qint32 frmDossier::fncEndRename()
{
    const int position = m_renameTab;
    const QString name = dossierwindow::fncTabName(m_txtRename->text());
    // Cleared first: hiding the box takes its focus, which ends a rename.
    m_renameTab = 0;
    m_txtRename->hide();
    if (position < 2 || position > m_tabStrip->count() || name.isEmpty())
        return 0;
    if (name == m_tabStrip->tabText(position - 1))
        return 0;
    // The sheet counts its tabs without the cover: position 3 on the strip is tab 2 there. A
    // refusal returns the sheet's error number.
    if (const qint32 why = m_voorblad->Sheet().RenameTab(name, position - 1))
        return why;
    fncSyncStripTabs();
    return 0;
}

void frmDossier::mnuMoveTab_Click()
{
    if (!m_createTabs || m_currentTab < 2)
        return;
    frmMoveTab dialog(this);
    dialog.setTranslate(m_translate);
    dialog.setTabs(m_voorblad->Sheet().Tabs());
    dialog.fncInitialize();
    runDialog(dialog);
    // 0 or less means no place was chosen.
    const qint32 before = dialog.BeforeIndex();
    if (before > 0)
        fncMoveTabBefore(before);
}

// Moves the current tab through the sheet and then finds it again on the strip. Its key is noted
// before the move, since its position no longer holds afterwards; a tab that has vanished
// meanwhile ends the work with 0.
qint32 frmDossier::fncMoveTabBefore(qint32 prmBefore)
{
    const int position = m_currentTab;
    if (position < 2)
        return 0;
    const dossierwindow::TabMove move = dossierwindow::fncMoveBefore(position, prmBefore);
    const QString movedKey = keyAt(position);
    const qint32 why = m_voorblad->Sheet().MoveTab(move.currentOrder, move.newOrder);
    // The strip follows the tabs as the sheet read them back, also when
    // the move was refused because another program changed them; the
    // shown and the selected tab move with their strip tabs.
    fncSyncStripTabs();
    if (why != 0)
        return why;
    const int moved = positionOfKey(movedKey);
    if (moved < 2)
        return 0;
    m_currentTab = moved;
    // fncSyncStripTabs has moved the selection and the last shown position along, so a tab that
    // was on show is not loaded again.
    fncSelectTab(m_currentTab);
    return 0;
}
