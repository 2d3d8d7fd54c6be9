// The module that draws PDF pages through poppler (see PdfPages.h).

#include "PdfPages.h"

#include <QSizeF>

#include <cmath>
#include <memory>

#include <poppler-qt6.h>

namespace {

// A page is drawn never finer than kMostDotsPerInch, and never larger than
// kMostRenderPixels.
constexpr double kMostDotsPerInch = 300.0;
constexpr qint64 kMostRenderPixels = qint64(1) << 24;
// No paper is larger than two metres on a side: a page that says so is
// made to cost memory and time, and is refused.
constexpr double kMostPagePoints = 2000.0 / 25.4 * 72.0;

} // namespace

extern "C" Q_DECL_EXPORT int archivonPdfPageCount(const QString &file)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
    return !document || document->isLocked() ? 0 : document->numPages();
}

extern "C" Q_DECL_EXPORT QImage archivonPdfDrawPage(const QString &file, int index, int width, QString *tooLarge)
{
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(file);
    if (!document || document->isLocked())
        return {};
    const std::unique_ptr<Poppler::Page> page = document->page(index);
    if (!page)
        return {};
    const QSizeF points = page->pageSizeF();
    if (!(points.width() > 0 && points.height() > 0) || points.width() > kMostPagePoints
        || points.height() > kMostPagePoints) {
        if (tooLarge)
            *tooLarge = QStringLiteral("%1 x %2 points").arg(qRound(points.width())).arg(qRound(points.height()));
        return {};
    }
    double dpi = width * 72.0 / points.width();
    dpi = qMin(dpi, kMostDotsPerInch);
    const double pixels = points.width() * points.height() * dpi * dpi / (72.0 * 72.0);
    if (pixels > double(kMostRenderPixels))
        dpi *= std::sqrt(double(kMostRenderPixels) / pixels);
    return page->renderToImage(dpi, dpi);
}
