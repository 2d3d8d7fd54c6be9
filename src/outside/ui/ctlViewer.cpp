#include "ctlViewer.h"

#include "PromptService.h"
#include "clsTranslate.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <functional>

#include <poppler-qt6.h>

namespace {

// Pages of a PDF file are drawn at this resolution; the view scales them.
constexpr double kPdfDotsPerInch = 110.0;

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

} // namespace

// The pages of the shown file: a picture file read page by page through
// the image reader, or a PDF file.
struct ctlViewer::Document {
    QString file;
    std::unique_ptr<Poppler::Document> pdf;
    int pages = 0;
    QString error;

    bool open(const QString &path, bool asPdf)
    {
        file = path;
        if (asPdf) {
            pdf = Poppler::Document::load(path);
            if (!pdf || pdf->isLocked()) {
                error = QStringLiteral("%1 is no PDF file that can be read").arg(path);
                pdf.reset();
                return false;
            }
            pages = pdf->numPages();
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

    QImage page(int index)
    {
        if (pdf) {
            const std::unique_ptr<Poppler::Page> page = pdf->page(index);
            return page ? page->renderToImage(kPdfDotsPerInch, kPdfDotsPerInch) : QImage();
        }
        QImageReader reader(file);
        if (index > 0 && !reader.jumpToImage(index))
            return {};
        return reader.read();
    }
};

ctlViewer::ctlViewer(QWidget *parent)
    : QWidget(parent)
    , m_previous(new QToolButton(this))
    , m_next(new QToolButton(this))
    , m_pageText(new QLabel(this))
    , m_pages(new QListWidget(this))
    , m_scroll(new QScrollArea(this))
    , m_page(new QLabel)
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
    translateTexts();
    clear();
}

ctlViewer::~ctlViewer() = default;

QString ctlViewer::tr(const QString &prmText, const QStringList &prmParameters) const
{
    return m_translate ? m_translate->GetText(prmText, prmParameters)
                       : clsTranslate::fillParameters(prmText, prmParameters);
}

void ctlViewer::setTranslate(const clsTranslate *prmTranslate)
{
    m_translate = prmTranslate;
    translateTexts();
}

void ctlViewer::translateTexts()
{
    m_previous->setToolTip(tr(QStringLiteral("Toon vorige pagina")));
    m_next->setToolTip(tr(QStringLiteral("Toon volgende pagina")));
    for (int row = 0; row < m_pages->count(); ++row)
        m_pages->item(row)->setText(tr(QStringLiteral("Pagina $%$"), {QString::number(m_pageMap.value(row) + 1)}));
    if (m_current >= 0)
        m_pageText->setText(
            tr(QStringLiteral("Pagina $%$ van $%$ pagina's"), {QString::number(m_current + 1), QString::number(pageCount())}));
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
            tr(QStringLiteral("Het bestand van document \"$%$\" is niet gevonden."), {prmDescripition}),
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
    clear();
    if (m_opener && m_opener(file)) {
        Q_EMIT EvExternalViewerOpened();
        return true;
    }
    PromptService::instance().msgBox(
        tr(QStringLiteral("Er is geen programma gevonden om \"$%$\" te openen."), {QFileInfo(file).fileName()}),
        int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
    return false;
}

void ctlViewer::fillPageList()
{
    const QSignalBlocker blocker(m_pages);
    m_pages->clear();
    for (const int page : std::as_const(m_pageMap))
        m_pages->addItem(tr(QStringLiteral("Pagina $%$"), {QString::number(page + 1)}));
}

void ctlViewer::showPage(int prmIndex)
{
    if (!m_document || prmIndex < 0 || prmIndex >= pageCount())
        return;
    m_current = prmIndex;
    m_image = m_document->page(m_pageMap.at(prmIndex));
    {
        const QSignalBlocker blocker(m_pages);
        m_pages->setCurrentRow(prmIndex, QItemSelectionModel::NoUpdate);
    }
    m_pageText->setText(
        tr(QStringLiteral("Pagina $%$ van $%$ pagina's"), {QString::number(prmIndex + 1), QString::number(pageCount())}));
    m_previous->setEnabled(prmIndex > 0 || m_allowMultipleDocScroll);
    m_next->setEnabled(prmIndex + 1 < pageCount() || m_allowMultipleDocScroll);
    scaleImage();
}

void ctlViewer::scaleImage()
{
    if (m_image.isNull()) {
        m_page->clear();
        return;
    }
    // The page fills the width the view has, never more than its own size.
    const int width = qMax(1, m_scroll->viewport()->width() - 4);
    const QImage shown = m_image.width() > width ? m_image.scaledToWidth(width, Qt::SmoothTransformation) : m_image;
    m_page->setPixmap(QPixmap::fromImage(shown));
}

void ctlViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    scaleImage();
}

void ctlViewer::clear()
{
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
    if (prmSave && m_changed)
        SaveImage();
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
            showError(QStringLiteral("SaveImage"), QStringLiteral("%1: page %2 could not be read").arg(m_file).arg(page + 1),
                      EIO);
            return EIO;
        }
        pages << image;
    }
    QString error;
    const qint32 why = m_writer ? m_writer(m_file, pages, &error) : qint32(ENOSYS);
    if (why != 0) {
        showError(QStringLiteral("SaveImage"),
                  error.isEmpty() ? QStringLiteral("%1 could not be saved").arg(m_file) : error, why);
        return why;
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
            tr(QStringLiteral("Weet u zeker dat u door wilt gaan?")),
            int(prompt::YesNo) | prompt::Question | prompt::DefaultButton2, tr(QStringLiteral("Verwijderen van geselecteerde pagina's")));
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
