#include "ctlViewer.h"

#include "DocumentView.h"
#include "PdfPages.h"
#include "PromptService.h"
#include "clsTranslate.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <functional>

namespace {

// A page is drawn at the width it is shown, never narrower than this, so
// that a page drawn while the viewer is still hidden reads well when it
// shows.
constexpr int kLeastShownWidth = 600;
// Pictures are read whole: no more pixels than the largest scan, a colour
// page far fewer than a black-and-white one.
constexpr int kMostPictureSide = 32767;
constexpr qint64 kMostColourPixels = qint64(1) << 26;
constexpr qint64 kMostBilevelPixels = qint64(1) << 28;

// The mouse buttons and shift keys as the host's events number them.
int buttonOf(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftOf(Qt::KeyboardModifiers modifiers)
{
    return (modifiers & Qt::ShiftModifier ? 1 : 0) | (modifiers & Qt::ControlModifier ? 2 : 0)
        | (modifiers & Qt::AltModifier ? 4 : 0);
}

bool isScan(const QString &type)
{
    return type == QLatin1String("tif") || type == QLatin1String("tiff");
}

// One page of a file, as drawn away from the window's thread: it touches
// nothing but the file, and opens its own copy of the document.
struct PageJob {
    QString file;
    bool pdf = false;
    int index = 0;
    int shownWidth = 0;
};

struct PageResult {
    QImage image;
    // Why the page is not shown; empty when it is, or when it could not be
    // read at all.
    QString tooLarge;
};

PageResult drawPdfPage(const PageJob &job)
{
    PageResult result;
    result.image = pdfpages::drawPage(job.file, job.index, qMax(job.shownWidth, kLeastShownWidth), &result.tooLarge);
    return result;
}

PageResult drawPicturePage(const PageJob &job)
{
    PageResult result;
    QImageReader reader(job.file);
    if (job.index > 0 && !reader.jumpToImage(job.index))
        return result;
    // The size comes from the file's header, before anything is decoded.
    const QSize size = reader.size();
    const bool bilevel = reader.imageFormat() == QImage::Format_Mono || reader.imageFormat() == QImage::Format_MonoLSB;
    const qint64 pixels = qint64(size.width()) * size.height();
    if (size.isValid()
        && (size.width() > kMostPictureSide || size.height() > kMostPictureSide
            || pixels > (bilevel ? kMostBilevelPixels : kMostColourPixels))) {
        result.tooLarge = QStringLiteral("%1 x %2 pixels").arg(size.width()).arg(size.height());
        return result;
    }
    result.image = reader.read();
    return result;
}

PageResult drawPage(const PageJob &job)
{
    return job.pdf ? drawPdfPage(job) : drawPicturePage(job);
}

} // namespace

// The pages of the shown file: a picture file read page by page through
// the image reader, or a PDF file. Its pages are drawn away from the
// window's thread (drawPage); what is kept here only counts them.
struct ctlViewer::Document {
    QString file;
    bool pdf = false;
    int pages = 0;
    QString error;

    bool open(const QString &path, bool asPdf)
    {
        file = path;
        pdf = asPdf;
        if (asPdf) {
            pages = pdfpages::pageCount(path, &error);
            return pages > 0;
        }
        QImageReader reader(path);
        if (!reader.canRead()) {
            error = QStringLiteral("%1: %2").arg(path, reader.errorString());
            return false;
        }
        // Formats that know nothing of pages answer 0.
        pages = qMax(1, reader.imageCount());
        return true;
    }

    // A page drawn here and now, for writing a scan back.
    QImage page(int index) const { return drawPage({file, pdf, index, 0}).image; }
};

ctlViewer::ctlViewer(QWidget *parent)
    : QWidget(parent)
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_pageText(new QLabel(this))
    , m_pages(new QListWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_page(new QLabel)
    , m_redraw(new QTimer(this))
{
    m_previous->setObjectName(QStringLiteral("cmdPrevious"));
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setObjectName(QStringLiteral("cmdNext"));
    m_next->setArrowType(Qt::RightArrow);
    m_pages->setObjectName(QStringLiteral("lstPages"));
    m_pages->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pages->setMaximumWidth(120);
    m_page->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_page->setFocusPolicy(Qt::StrongFocus);
    m_page->setMouseTracking(true);
    m_page->installEventFilter(this);
    m_scroll->setWidget(m_page);
    m_scroll->setWidgetResizable(true);
    m_scroll->setAlignment(Qt::AlignHCenter);

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_previous);
    bar->addWidget(m_pageText, 1);
    bar->addWidget(m_next);
    auto *split = new QSplitter(this);
    split->addWidget(m_pages);
    split->addWidget(m_scroll);
    split->setStretchFactor(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(split, 1);

    connect(m_previous, &QToolButton::clicked, this, &ctlViewer::SetPreviousPage);
    connect(m_next, &QToolButton::clicked, this, &ctlViewer::SetNextPage);
    connect(m_pages, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && row != m_current)
            showPage(row);
    });
    m_redraw->setSingleShot(true);
    m_redraw->setInterval(150);
    connect(m_redraw, &QTimer::timeout, this, [this] {
        if (m_document && m_current >= 0)
            drawCurrentPage();
    });
    translateTexts();
    clear();
}

ctlViewer::~ctlViewer() = default;

void ctlViewer::setTranslate(const clsTranslate *prmTranslate)
{
    m_translate = prmTranslate;
    translateTexts();
}

void ctlViewer::translateTexts()
{
    m_previous->setToolTip(translatedText(m_translate, QStringLiteral("Toon vorige pagina")));
    m_next->setToolTip(translatedText(m_translate, QStringLiteral("Toon volgende pagina")));
    for (int row = 0; row < m_pages->count(); ++row)
        m_pages->item(row)->setText(
            translatedText(m_translate, QStringLiteral("Pagina $%$"), {QString::number(m_pageMap.value(row) + 1)}));
    if (m_current >= 0)
        m_pageText->setText(translatedText(m_translate, QStringLiteral("Pagina $%$ van $%$ pagina's"),
                                           {QString::number(m_current + 1), QString::number(pageCount())}));
}

int ctlViewer::pageCount() const
{
    return int(m_pageMap.size());
}

bool ctlViewer::ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition,
                         int prmPageNr, bool prmFirstPage, bool prmLastPage, bool prmUseDefaultProgram,
                         const QString &prmValueFile)
{
    Q_UNUSED(prmFirstPage)
    CloseImage(true);
    m_file = prmImage;
    m_type = prmType.trimmed().toLower();
    m_description = prmDescripition;
    m_valueFile = prmValueFile;

    // A document whose file is gone is said to be missing; nothing else
    // is tried with it.
    if (prmImage.isEmpty() || !QFileInfo(prmImage).isFile()) {
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Het bestand van document \"$%$\" is niet gevonden."),
                           {prmDescripition}),
            int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
        clear();
        return false;
    }
    const bool asPdf = m_type == QLatin1String("pdf");
    const bool viewable = asPdf || !QImageReader::imageFormat(prmImage).isEmpty();
    if (!viewable || (prmUseDefaultProgram && !isScan(m_type)))
        return openExternally();

    auto document = std::make_unique<Document>();
    if (!document->open(prmImage, asPdf)) {
        // What cannot be shown here may still open in its own program.
        return openExternally();
    }
    m_document = std::move(document);
    for (int page = 0; page < m_document->pages; ++page)
        m_pageMap << page;
    fillPageList();
    int index = 0;
    if (prmPageNr > 0)
        index = qMin(prmPageNr, pageCount()) - 1;
    else if (prmLastPage)
        index = pageCount() - 1;
    showPage(index);
    return true;
}

bool ctlViewer::openExternally()
{
    const QString file = m_file;
    // Said when the desktop finds no program for the type; the viewer, its
    // window closed by then, needs not be there.
    const QString notOpened = DocumentView::notOpenedText(m_translate, m_description, file);
    clear();
    auto tell = [notOpened] {
        PromptService::instance().msgBox(notOpened, int(prompt::OkOnly) | prompt::Exclamation,
                                         PromptService::applicationTitle());
    };
    if (m_opener && m_opener(file, tell)) {
        Q_EMIT EvExternalViewerOpened();
        return true;
    }
    PromptService::instance().msgBox(
        translatedText(m_translate, QStringLiteral("Er is geen programma gevonden om \"$%$\" te openen."),
                       {QFileInfo(file).fileName()}),
        int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
    return false;
}

void ctlViewer::fillPageList()
{
    const QSignalBlocker blocker(m_pages);
    m_pages->clear();
    for (const int page : std::as_const(m_pageMap))
        m_pages->addItem(translatedText(m_translate, QStringLiteral("Pagina $%$"), {QString::number(page + 1)}));
}

void ctlViewer::showPage(int prmIndex)
{
    if (!m_document || prmIndex < 0 || prmIndex >= pageCount())
        return;
    m_current = prmIndex;
    m_image = QImage();
    m_page->clear();
    {
        const QSignalBlocker blocker(m_pages);
        m_pages->setCurrentRow(prmIndex, QItemSelectionModel::NoUpdate);
    }
    m_pageText->setText(translatedText(m_translate, QStringLiteral("Pagina $%$ van $%$ pagina's"),
                                       {QString::number(prmIndex + 1), QString::number(pageCount())}));
    m_previous->setEnabled(prmIndex > 0 || m_allowMultipleDocScroll);
    m_next->setEnabled(prmIndex + 1 < pageCount() || m_allowMultipleDocScroll);
    drawCurrentPage();
}

int ctlViewer::shownWidth() const
{
    return qMax(1, m_scroll->viewport()->width() - 4);
}

void ctlViewer::drawCurrentPage()
{
    // A crafted file can make a page cost seconds and much memory: it is
    // drawn away from the window, which stays usable meanwhile. A page
    // asked for later makes the answer for this one moot.
    const quint64 generation = ++m_generation;
    const int page = m_current;
    const PageJob job{m_document->file, m_document->pdf, m_pageMap.at(page), shownWidth()};
    m_drawnWidth = job.shownWidth;
    m_drawing = true;
    auto *watcher = new QFutureWatcher<PageResult>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation, page] {
        watcher->deleteLater();
        if (generation != m_generation)
            return;
        m_drawing = false;
        const PageResult result = watcher->result();
        m_image = result.image;
        if (!result.tooLarge.isEmpty())
            PromptService::instance().msgBox(
                translatedText(m_translate, QStringLiteral("Pagina $%$ van \"$%$\" is te groot om te tonen."),
                               {QString::number(m_pageMap.value(page) + 1), m_description})
                    + QStringLiteral(" (") + result.tooLarge + QLatin1Char(')'),
                int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
        scaleImage();
        Q_EMIT PageDrawn(page + 1);
    });
    watcher->setFuture(QtConcurrent::run(drawPage, job));
}

void ctlViewer::scaleImage()
{
    if (m_image.isNull()) {
        m_page->clear();
        return;
    }
    // The page fills the width the view has, never more than its own size.
    const int width = shownWidth();
    const QImage shown = m_image.width() > width ? m_image.scaledToWidth(width, Qt::SmoothTransformation) : m_image;
    m_page->setPixmap(QPixmap::fromImage(shown));
}

void ctlViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scaleImage();
    // A PDF page is drawn for the width it is shown at: once the view is
    // clearly wider than that, it is drawn again, when the resizing rests.
    if (m_document && m_document->pdf && m_current >= 0 && shownWidth() > m_drawnWidth * 11 / 10
        && shownWidth() > kLeastShownWidth)
        m_redraw->start();
}

void ctlViewer::clear()
{
    // A page still being drawn belongs to what is gone.
    ++m_generation;
    m_drawing = false;
    m_redraw->stop();
    m_document.reset();
    m_pageMap.clear();
    m_current = -1;
    m_image = QImage();
    m_changed = false;
    {
        const QSignalBlocker blocker(m_pages);
        m_pages->clear();
    }
    m_page->clear();
    m_pageText->clear();
    m_previous->setEnabled(false);
    m_next->setEnabled(false);
}

void ctlViewer::CloseImage(bool prmSave)
{
    // A scan that could not be saved was told with its reason; the
    // document is let go all the same.
    if (prmSave && m_changed)
        (void)SaveImage();
    clear();
    m_file.clear();
    m_type.clear();
    m_description.clear();
    m_valueFile.clear();
}

qint32 ctlViewer::SaveImage()
{
    if (!m_changed || !m_document)
        return 0;
    QList<QImage> pages;
    for (const int page : std::as_const(m_pageMap)) {
        const QImage image = m_document->page(page);
        if (image.isNull()) {
            showError(QStringLiteral("SaveImage"),
                      translatedText(m_translate,
                                     QStringLiteral("Pagina $%$ van '$%$' kon niet worden gelezen. Uw wijzigingen zijn "
                                                    "niet opgeslagen; sluit het document en open het opnieuw."),
                                     {QString::number(page + 1), m_file}),
                      EIO);
            return EIO;
        }
        pages << image;
    }
    const DbError error = m_writer ? m_writer(m_file, pages) : DbError{ENOSYS, {}, {}};
    if (error.isError()) {
        showError(QStringLiteral("SaveImage"),
                  error.description.isEmpty()
                      ? translatedText(m_translate,
                                       QStringLiteral("'$%$' kon niet worden opgeslagen. Uw wijzigingen zijn niet "
                                                      "bewaard; controleer of het bestand bereikbaar is en probeer het "
                                                      "opnieuw."),
                                       {m_file})
                      : error.description,
                  error.number);
        return error.number;
    }
    // The file now holds exactly the pages shown.
    const QString file = m_file;
    const int current = m_current;
    m_document = std::make_unique<Document>();
    m_document->open(file, false);
    m_pageMap.clear();
    for (int page = 0; page < m_document->pages; ++page)
        m_pageMap << page;
    m_changed = false;
    fillPageList();
    showPage(qMin(current, pageCount() - 1));
    return 0;
}

void ctlViewer::SetNextPage()
{
    if (m_current + 1 < pageCount())
        showPage(m_current + 1);
    else if (m_allowMultipleDocScroll)
        Q_EMIT EvNextDocumentRequest();
}

void ctlViewer::SetPreviousPage()
{
    if (m_current > 0)
        showPage(m_current - 1);
    else if (m_allowMultipleDocScroll)
        Q_EMIT EvPreviousDocumentRequest();
}

qint32 ctlViewer::DeleteSelectedThumbs(bool prmConfirm, bool *prmCancelled)
{
    if (prmCancelled)
        *prmCancelled = false;
    if (!m_document || m_document->pdf)
        return 0;
    QList<int> rows;
    for (const QListWidgetItem *item : m_pages->selectedItems())
        rows << m_pages->row(item);
    if (rows.isEmpty() || rows.size() >= pageCount())
        return 0;
    if (prmConfirm) {
        const int answer = PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Weet u zeker dat u door wilt gaan?")),
            int(prompt::YesNo) | prompt::Question | prompt::DefaultButton2,
            translatedText(m_translate, QStringLiteral("Verwijderen van geselecteerde pagina's")));
        if (answer != prompt::Yes) {
            if (prmCancelled)
                *prmCancelled = true;
            return 0;
        }
    }
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (const int row : std::as_const(rows))
        m_pageMap.removeAt(row);
    m_changed = true;
    fillPageList();
    showPage(qMin(m_current, pageCount() - 1));
    return qint32(rows.size());
}

bool ctlViewer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_page)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const int button = buttonOf(event->type() == QEvent::MouseButtonRelease ? mouse->button() : mouse->buttons());
        const int shift = shiftOf(mouse->modifiers());
        const QPointF at = mouse->position();
        if (event->type() == QEvent::MouseButtonPress) {
            Q_EMIT MouseDown(button, shift, at.x(), at.y());
        } else if (event->type() == QEvent::MouseMove) {
            Q_EMIT MouseMove(button, shift, at.x(), at.y());
        } else {
            Q_EMIT MouseUp(button, shift, at.x(), at.y());
            Q_EMIT Click();
        }
        break;
    }
    case QEvent::MouseButtonDblClick:
        Q_EMIT DblClick();
        break;
    case QEvent::KeyPress: {
        const auto *key = static_cast<QKeyEvent *>(event);
        Q_EMIT KeyDown(key->key(), shiftOf(key->modifiers()));
        if (!key->text().isEmpty())
            Q_EMIT KeyPress(key->text().at(0).unicode());
        if (key->key() == Qt::Key_PageDown) {
            SetNextPage();
            return true;
        }
        if (key->key() == Qt::Key_PageUp) {
            SetPreviousPage();
            return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        const auto *key = static_cast<QKeyEvent *>(event);
        Q_EMIT KeyUp(key->key(), shiftOf(key->modifiers()));
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
