/*
 * Draws the pages of a PDF document with one QPainter that paints on a QPdfWriter, which in turn
 * writes into a QSaveFile. open sets up the file and the writer; the painter starts with the first
 * addPage and stays active over the later pages, so scale and font are set once. close ends the
 * painter, drops the writer and commits the file, in that order, and it is the commit that puts
 * the document at its path.
 */
#include "PdfWriter.h"

#include <QFontDatabase>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <cerrno>

namespace {

// Fine enough for text and for scans of 300 dots per inch.
constexpr int writerResolution = 600;
// A fixed font whose 80 characters fill a row of 593 units.
constexpr int fontSize = 12;

} // namespace

// Members are destroyed from the last to the first, so the painter goes before the writer it
// paints on, and the writer before its file.
struct PdfWriter::State {
    QString path;
    std::unique_ptr<QSaveFile> file;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    int pages = 0;
};

PdfWriter::PdfWriter() : m_state(std::make_unique<State>()) {}

PdfWriter::~PdfWriter()
{
    if (m_state->painter.isActive())
        m_state->painter.end();
}

DbError PdfWriter::open(const QString &prmPath)
{
    State &s = *m_state;
    s.path = prmPath;
    s.pages = 0;
    s.file = std::make_unique<QSaveFile>(prmPath);
    if (!s.file->open(QIODevice::WriteOnly)) {
        DbError error{EACCES, QStringLiteral("%1: %2").arg(prmPath, s.file->errorString()), {}};
        s.file.reset();
        return error;
    }
    s.writer = std::make_unique<QPdfWriter>(s.file.get());
    s.writer->setResolution(writerResolution);
    s.writer->setPageSize(QPageSize(QPageSize::A4));
    s.writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    s.writer->setCreator(QStringLiteral("Archivon"));
    return {};
}

void PdfWriter::addPage()
{
    State &s = *m_state;
    if (!s.writer)
        return;
    // The writer has its first page as soon as painting begins, so newPage is needed from the
    // second page on.
    if (s.pages++ > 0) {
        s.writer->newPage();
        return;
    }
    s.painter.begin(s.writer.get());
    const QRect device = s.painter.viewport();
    // At 600 dots per inch A4 is about 4960 by 7016 dots, so a page unit becomes about 8.3 dots
    // both ways.
    s.painter.scale(qreal(device.width()) / PageWidth, qreal(device.height()) / PageHeight);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(fontSize);
    s.painter.setFont(font);
    s.painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void PdfWriter::writeText(int prmTop, int prmLeft, int prmHeight, int prmWidth, const QString &prmText)
{
    if (!m_state->painter.isActive() || prmText.isEmpty())
        return;
    m_state->painter.drawText(QRect(prmLeft, prmTop, prmWidth, prmHeight),
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, prmText);
}

void PdfWriter::drawImage(int prmTop, int prmLeft, int prmHeight, int prmWidth, const QImage &prmImage)
{
    if (!m_state->painter.isActive() || prmImage.isNull())
        return;
    // A 1000 x 500 image in a 200 x 200 box becomes 200 x 100 and starts 50 units below prmTop.
    QSizeF size = QSizeF(prmImage.size()).scaled(QSizeF(prmWidth, prmHeight), Qt::KeepAspectRatio);
    const QRectF box(prmLeft + (prmWidth - size.width()) / 2, prmTop + (prmHeight - size.height()) / 2,
                     size.width(), size.height());
    // One-bit images would go into the file as masks painted in the pen's
    // colour; as grey they keep their white.
    const bool bilevel = prmImage.depth() == 1;
    m_state->painter.drawImage(box, bilevel ? prmImage.convertToFormat(QImage::Format_Grayscale8) : prmImage);
}

DbError PdfWriter::close()
{
    State &s = *m_state;
    if (!s.writer)
        return {EBADF, QStringLiteral("%1: the document was never opened").arg(s.path), {}};
    // Without a page the painter was never begun, and end would report failure.
    if (s.pages == 0)
        addPage();
    const bool painted = s.painter.end();
    s.writer.reset();
    if (!painted || !s.file->commit()) {
        DbError error{EIO,
                      QStringLiteral("%1: %2").arg(s.path, painted ? s.file->errorString()
                                                                   : QStringLiteral("the document could not be written")),
                      {}};
        s.file.reset();
        return error;
    }
    s.file.reset();
    return {};
}
