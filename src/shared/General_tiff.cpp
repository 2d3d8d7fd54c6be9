/*
 * Draws a text on a blank page, reduces the page to one bit per pixel and appends it to a TIFF
 * file. A given target is extended in place. For an empty one a temporary file is made, and its
 * name reaches the caller only after the page has been written. A failed write goes to the log in
 * technical terms and to the user in plain ones.
 */
#include "General.h"

#include "FileHandling.h"
#include "PromptService.h"
#include "TiffFile.h"

#include <QFontDatabase>
#include <QLoggingCategory>
#include <QPainter>

Q_LOGGING_CATEGORY(lcStamp, "archivon.tiff.stamp")

namespace General {

namespace {

// The image library's reason, in English and with the file's path, is for
// the log; the person reads what did not happen and what to do.
void reportStampFailure(PromptService &prmPrompts, const QString &prmProcedure, const DbError &prmError)
{
    qCWarning(lcStamp).noquote() << "The page could not be added:" << prmError.description;
    showError(prmPrompts, prmProcedure,
              QStringLiteral("De voorpagina kon niet aan de scan worden toegevoegd. Probeer het opnieuw; lukt het dan "
                             "nog niet, meld het dan aan uw beheerder."),
              prmError.number);
}

constexpr int stampWidth = 2100;
constexpr int stampHeight = 2970;
constexpr int stampDpi = 200;
// Half an inch clear of the edges, where printers cannot reach.
constexpr int stampMargin = 100;
// In pixels: 60 at 200 dots per inch is 0.3 inch, about 22 points.
constexpr int stampTextSize = 60;

QImage stampPage(const QString &text)
{
    QImage page(stampWidth, stampHeight, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        // The inner block ends the painter before the page is converted.
        QPainter painter(&page);
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setPixelSize(stampTextSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The margins leave 1900 x 2770 pixels, and longer lines wrap between words.
        painter.drawText(QRect(stampMargin, stampMargin, stampWidth - 2 * stampMargin, stampHeight - 2 * stampMargin),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    }
    // A plain threshold turns the grey edges of smoothed letters fully black or white; diffusing
    // them would scatter dots around the text.
    QImage mono = page.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither);
    // QImage keeps its resolution per metre: 200 / 0.0254 is 7874.02, rounded to 7874.
    const int dotsPerMeter = qRound(stampDpi / 0.0254);
    mono.setDotsPerMeterX(dotsPerMeter);
    mono.setDotsPerMeterY(dotsPerMeter);
    return mono;
}

} // namespace

qint32 fncAddPageToTiff(PromptService &prmPrompts, QString &prmTarget, const QString &prmStampText)
{
    const QString procedure = QStringLiteral("fncAddPageToTiff");
    const QImage page = stampPage(prmStampText);
    if (!prmTarget.isEmpty()) {
        if (const DbError error = TiffFile::appendImages(prmTarget, {page}); error.isError()) {
            reportStampFailure(prmPrompts, procedure, error);
            return error.number;
        }
        return 0;
    }
    QString target;
    if (const qint32 why = FileHandling::fncGetTempFile(target, QStringLiteral("tif")))
        return why;
    if (const DbError error = TiffFile::appendImages(target, {page}); error.isError()) {
        // The caller never learns this name, so a file left behind here would stay without an
        // owner.
        FileHandling::fncDeleteFileIfExists(target);
        reportStampFailure(prmPrompts, procedure, error);
        return error.number;
    }
    prmTarget = target;
    return 0;
}

} // namespace General
