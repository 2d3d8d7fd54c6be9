/*
 * Gives the program page counts and page images of PDF files without linking to the PDF library
 * itself. The first call to either public function opens the module and looks up its two exports;
 * the outcome, good or bad, is kept for the rest of the run. Both functions test the stored error
 * before they use a function pointer.
 */
#include "PdfPages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>

namespace pdfpages {

namespace {

struct Module {
    PageCountFunction pageCount = nullptr;
    DrawPageFunction drawPage = nullptr;
    // Why it could not be opened; empty when it was.
    QString error;
};

const Module &module()
{
    // A local static is initialised once, even with several threads calling, so a failed opening
    // is not tried again until the program restarts.
    static const Module opened = [] {
        Module module;
        // Beside the program, as a copy of its folder carries it; else
        // where the build made it.
        const QString built = QStringLiteral(ARCHIVON_PDF_MODULE);
        const QStringList places{QCoreApplication::applicationDirPath() + QLatin1Char('/') + QFileInfo(built).fileName(),
                                 built};
        for (const QString &place : places) {
            if (!QFileInfo::exists(place))
                continue;
            QLibrary file(place);
            if (!file.load()) {
                module.error = file.errorString();
                continue;
            }
            // The pointers stay valid after the QLibrary object is gone, because its destructor
            // does not unload the library. The casts are unchecked: the exports must keep exactly
            // the signatures declared in the header.
            module.pageCount = reinterpret_cast<PageCountFunction>(file.resolve(kPageCountName));
            module.drawPage = reinterpret_cast<DrawPageFunction>(file.resolve(kDrawPageName));
            module.error = module.pageCount && module.drawPage
                ? QString()
                : QStringLiteral("%1 does not draw PDF pages").arg(place);
            return module;
        }
        // Still empty here only when neither place had the file; a load error from either one is
        // kept as the more useful message.
        if (module.error.isEmpty())
            module.error = QStringLiteral("%1 is missing").arg(QFileInfo(built).fileName());
        return module;
    }();
    return opened;
}

} // namespace

int pageCount(const QString &file, QString *why)
{
    const Module &pdf = module();
    if (!pdf.error.isEmpty()) {
        if (why)
            *why = QStringLiteral("PDF files cannot be shown: %1").arg(pdf.error);
        return 0;
    }
    const int pages = pdf.pageCount(file);
    if (pages <= 0 && why)
        *why = QStringLiteral("%1 is no PDF file that can be read").arg(file);
    return qMax(pages, 0);
}

QImage drawPage(const QString &file, int index, int width, QString *tooLarge)
{
    const Module &pdf = module();
    return pdf.error.isEmpty() ? pdf.drawPage(file, index, width, tooLarge) : QImage();
}

} // namespace pdfpages
