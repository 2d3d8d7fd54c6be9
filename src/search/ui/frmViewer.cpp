/*
 * Shows a stored document in a main window by handing each request to one embedded viewer control
 * and sending that control's events on as its own signals. The constructor restores the placement
 * and the menu tick from the settings, and the two menu handlers write them back, the placement
 * only when the user asks for it. The id set by the owner goes out with the signals for previous,
 * next, export and closing. Later contexts replace the connection and, for another translator, the
 * captions.
 */
#include "frmViewer.h"

#include "General.h"
#include "SearchUiHelpers.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctlViewer.h"
#include "modScreenFunc_window.h"

#include <QCloseEvent>
#include <QMenuBar>

namespace {

const QString kApplication = QStringLiteral("Karvel");
const QString kViewerSection = QStringLiteral("ViewerSetting");
const QString kViewerCaption = QStringLiteral("Viewer");
const QString kOptions = QStringLiteral("Opties");
const QString kSaveScreen = QStringLiteral("Bewaar schermpositie");
const QString kAlwaysExternal = QStringLiteral("Altijd externe viewer gebruiken");

// The leading number of a stored text, as it was always read: "4000 " and
// "4000x" are 4000, a text without digits is 0.
int leadingNumber(const QString &text)
{
    // Takes an optional sign and the digits after it: "-12px" gives -12. A sign alone, or a number
    // too large for an int, fails in toInt, which then gives 0.
    const QString trimmed = text.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(0) == QLatin1Char('-') || trimmed.at(0) == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && trimmed.at(end).isDigit())
        ++end;
    return trimmed.left(end).toInt();
}

} // namespace

frmViewer::frmViewer(QWidget *parent)
    : QMainWindow(parent)
    , m_viewer(new ctlViewer(this))
{
    setObjectName(QStringLiteral("frmViewer"));
    setWindowTitle(kViewerCaption);
    m_viewer->setObjectName(QStringLiteral("ctlViewer"));
    searchui::useDesktopServices(m_viewer);
    setCentralWidget(m_viewer);
    m_mnuOptions = menuBar()->addMenu(kOptions);
    m_mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    m_mnuSaveScreen = m_mnuOptions->addAction(kSaveScreen, this, &frmViewer::mnuSaveScreen_Click);
    m_mnuSaveScreen->setObjectName(QStringLiteral("mnuSaveScreen"));
    m_mnuAllwaysExternal = m_mnuOptions->addAction(kAlwaysExternal, this, &frmViewer::mnuAllwaysExternal_Click);
    m_mnuAllwaysExternal->setObjectName(QStringLiteral("mnuAllwaysExternal"));
    m_mnuAllwaysExternal->setCheckable(true);

    // The placement as the user saved it, read before any connection is
    // given: only the user's own settings count here.
    const auto value = [this](const QString &key, int otherwise) {
        // The default goes in as text and comes back through the same parsing, so a default and a
        // stored value take one path.
        return leadingNumber(
            General::fncGetSetting(kApplication, kViewerSection, key, QString::number(otherwise), m_connection).toString());
    };
    const int top = value(QStringLiteral("Top"), 0);
    const int left = value(QStringLiteral("Left"), 512);
    const int height = value(QStringLiteral("Height"), 4000);
    const int width = value(QStringLiteral("Width"), 2000);
    move(twips::toPixels(left), twips::toPixels(top));
    // The settings are in twips, the widget works in pixels. A stored size of 0 or less becomes
    // one pixel, so resize never gets an empty size.
    resize(qMax(1, twips::toPixels(width)), qMax(1, twips::toPixels(height)));
    // Written as "True" or "False"; a number other than 0 counts as ticked.
    const QString external =
        General::fncGetSetting(kApplication, kViewerSection, QStringLiteral("AlwaysExternal"), QStringLiteral("0"), m_connection)
            .toString()
            .trimmed();
    // "TRUE" ticks the entry by its text, "1" or "-1" by its number; "False" has no leading
    // digits, gives 0 and leaves it clear. Setting the tick here does not trigger the action, so
    // nothing is written back.
    m_mnuAllwaysExternal->setChecked(external.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                                     || leadingNumber(external) != 0);
    // Comes after move and resize, because it has to work on the restored placement.
    modScreenFunc::fncKeepFormOnScreen(this);

    connect(m_viewer, &ctlViewer::Click, this, &frmViewer::Click);
    connect(m_viewer, &ctlViewer::DblClick, this, &frmViewer::DblClick);
    connect(m_viewer, &ctlViewer::KeyDown, this, &frmViewer::KeyDown);
    connect(m_viewer, &ctlViewer::KeyPress, this, &frmViewer::KeyPress);
    connect(m_viewer, &ctlViewer::KeyUp, this, &frmViewer::KeyUp);
    connect(m_viewer, &ctlViewer::MouseDown, this, &frmViewer::MouseDown);
    connect(m_viewer, &ctlViewer::MouseMove, this, &frmViewer::MouseMove);
    connect(m_viewer, &ctlViewer::MouseUp, this, &frmViewer::MouseUp);
    // The id is read when the event arrives, not when connecting, so a later setId counts for the
    // next request.
    connect(m_viewer, &ctlViewer::EvPreviousDocumentRequest, this, [this] { Q_EMIT EvPreviousDocumentRequest(m_id); });
    connect(m_viewer, &ctlViewer::EvNextDocumentRequest, this, [this] { Q_EMIT EvNextDocumentRequest(m_id); });
    connect(m_viewer, &ctlViewer::EvExportPages, this,
            [this](const QString &image, const QString &pages) { Q_EMIT EvExportPages(image, pages, m_id); });
    connect(m_viewer, &ctlViewer::EvExternalViewerOpened, this, &frmViewer::externalViewerOpened);
    connect(m_viewer, &ctlViewer::EvOpenDossier, this, &frmViewer::EvOpenDossier);
}

void frmViewer::setContext(const AppContext &prmContext)
{
    // Stored before the early return: a new connection with the same translator must still be
    // taken over.
    m_connection = prmContext.connection;
    if (prmContext.translate == m_translate)
        return;
    m_translate = prmContext.translate;
    if (!m_translate)
        return;
    // Each caption below is translated from its Dutch constant, not from the text now shown, so
    // another translator again gets Dutch to start from.
    m_viewer->setTranslate(m_translate);
    setWindowTitle(m_translate->GetText(kViewerCaption));
    m_mnuOptions->setTitle(m_translate->GetText(kOptions));
    m_mnuSaveScreen->setText(m_translate->GetText(kSaveScreen));
    m_mnuAllwaysExternal->setText(m_translate->GetText(kAlwaysExternal));
}

bool frmViewer::ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition,
                         int prmPageNr, bool prmFirstPage, bool prmLastPage, bool prmUseDefaultProgram,
                         const QString &prmValueFile)
{
    const bool shown = m_viewer->ShowItem(prmImage, prmType, prmDescripition, prmPageNr, prmFirstPage, prmLastPage,
                                          prmUseDefaultProgram, prmValueFile);
    // The title follows the request even when the viewer returns false; the caller learns the
    // outcome from the return value.
    setWindowTitle(QStringLiteral("Document: ") + prmDescripition);
    return shown;
}

qint32 frmViewer::DeleteSelectedThumbs(bool prmConfirm)
{
    return m_viewer->DeleteSelectedThumbs(prmConfirm);
}

bool frmViewer::AllowMultipleDocScroll() const
{
    return m_viewer->AllowMultipleDocScroll();
}

void frmViewer::setAllowMultipleDocScroll(bool prmAllow)
{
    m_viewer->setAllowMultipleDocScroll(prmAllow);
}

void frmViewer::SaveImage()
{
    // The viewer told the user why a scan was not saved.
    (void)m_viewer->SaveImage();
}

void frmViewer::CloseImage(bool prmSave)
{
    m_viewer->CloseImage(prmSave);
}

void frmViewer::SetNextPage()
{
    m_viewer->SetNextPage();
}

void frmViewer::SetPreviousPage()
{
    m_viewer->SetPreviousPage();
}

bool frmViewer::alwaysExternal() const
{
    // The tick itself is the state; there is no member beside it that could drift from the menu.
    return m_mnuAllwaysExternal->isChecked();
}

void frmViewer::mnuSaveScreen_Click()
{
    // The four values go under the keys the constructor reads, converted to the twips it expects.
    const QRect placed = geometry();
    // fncSaveSetting logs a value it could not keep; a lost placement costs
    // only the next opening its place.
    (void)General::fncSaveSetting(kApplication, kViewerSection, QStringLiteral("Top"),
                                  QString::number(twips::fromPixels(placed.top())), m_connection);
    (void)General::fncSaveSetting(kApplication, kViewerSection, QStringLiteral("Left"),
                                  QString::number(twips::fromPixels(placed.left())), m_connection);
    (void)General::fncSaveSetting(kApplication, kViewerSection, QStringLiteral("Height"),
                                  QString::number(twips::fromPixels(placed.height())), m_connection);
    (void)General::fncSaveSetting(kApplication, kViewerSection, QStringLiteral("Width"),
                                  QString::number(twips::fromPixels(placed.width())), m_connection);
}

void frmViewer::mnuAllwaysExternal_Click()
{
    // The entry ticks itself when chosen; the setting follows the tick (and
    // logs a value it could not keep: the tick holds for this session).
    (void)General::fncSaveSetting(kApplication, kViewerSection, QStringLiteral("AlwaysExternal"),
                                  m_mnuAllwaysExternal->isChecked() ? QStringLiteral("True") : QStringLiteral("False"),
                                  m_connection);
}

void frmViewer::externalViewerOpened()
{
    // close() runs closeEvent and so reports EvUnload; a hidden window reports
    // ExternalViewerOpened instead. The owner hears of it through one or the other.
    if (isVisible())
        close();
    else
        Q_EMIT ExternalViewerOpened();
}

void frmViewer::closeEvent(QCloseEvent *event)
{
    // Sent before the base class handles the event. The window hides only after this handler
    // returns, so a directly connected slot still finds it open.
    Q_EMIT EvUnload(m_id);
    QMainWindow::closeEvent(event);
}
