/*
 * Lets the user pick a printer and prints one stored document on it. One QPrinter, made on first
 * use, is shared: fncShowPrinter pre-fills the dialog from it, writes the answer back into it and
 * hands out its address, which the caller then passes to fncPrintDocument. A TIFF document is
 * painted here page by page on the printer passed in. Other types go to PrintSpooler with the
 * printer's name, not the QPrinter.
 */
#include "PrintDlg.h"

#include "PrintSpooler.h"
#include "PromptService.h"
#include "TiffFile.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cerrno>

Q_LOGGING_CATEGORY(lcPrintDlg, "archivon.print.dialog")

namespace PrintDlg {

namespace {

const QString procedure = QStringLiteral("fncPrintDocument");

int orientationOf(const QPrinter &printer)
{
    return printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
}

// Codes of the print dialog request: 1 one-sided, 2 long side, 3 short side. DuplexAuto has no
// code of its own and reads as 1.
int duplexOf(const QPrinter &printer)
{
    switch (printer.duplex()) {
    case QPrinter::DuplexLongSide: return 2;
    case QPrinter::DuplexShortSide: return 3;
    default: return 1;
    }
}

// Writes the answer into the shared printer, where it stays for later prints and pre-fills the
// next dialog. The codes must match those of orientationOf and duplexOf.
void applyChoice(QPrinter &printer, const prompt::PrintDialogAnswer &answer)
{
    printer.setColorMode(answer.colorMode == 1 ? QPrinter::GrayScale : QPrinter::Color);
    printer.setCopyCount(qMax(1, answer.copies));
    printer.setDuplex(answer.duplex == 2   ? QPrinter::DuplexLongSide
                      : answer.duplex == 3 ? QPrinter::DuplexShortSide
                                           : QPrinter::DuplexNone);
    printer.setPageOrientation(answer.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// One TIFF page scaled onto the printable area, keeping its proportions.
void drawPage(QPainter &painter, const QImage &image)
{
    const QRect area = painter.viewport();
    // The largest size that fits, then centred: an image of 1000 x 2000 on an area of 4000 x 6000
    // becomes 3000 x 6000 and starts 500 dots from the left edge.
    const QSize size = image.size().scaled(area.size(), Qt::KeepAspectRatio);
    const QRect box(area.left() + (area.width() - size.width()) / 2, area.top() + (area.height() - size.height()) / 2,
                    size.width(), size.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Smooth scaling needs grey tones between black and white, which a 1-bit image cannot hold.
    painter.drawImage(box, image.depth() == 1 ? image.convertToFormat(QImage::Format_Grayscale8) : image);
}

// Shows a failure and gives its number back, so that a caller can report and return in one
// statement. The number must not be 0, which printTiff reads as no failure.
int reported(int number, const QString &description)
{
    showError(procedure, description, number);
    return number;
}

int printTiff(const QString &file, const QString &docName, int copies, const QString &pages, QPrinter &printer)
{
    TiffFile::Reader reader;
    if (const DbError error = reader.open(file); error.isError())
        return reported(error.number, error.description);

    // An empty list stands for the whole document, so it is filled with each page from 1 up.
    QList<qint16> list = PrintSpooler::pageList(pages);
    if (list.isEmpty()) {
        for (int page = 1; page <= reader.pageCount(); ++page)
            list.append(qint16(page));
    }
    // With 5 pages in the file, a list of 4, 5, 6 prints 4 and 5. A list with nothing left is an
    // error, not an empty job.
    list.removeIf([&reader](qint16 page) { return page < 1 || page > reader.pageCount(); });
    if (list.isEmpty())
        return reported(ERANGE, QStringLiteral("%1: no page of the document lies in %2").arg(file, pages));
    // Comes after the checks above, so that an unreadable file or a wrong page choice is reported
    // even when no copy is wanted.
    if (copies < 1)
        return PrintedTiff;

    // Each copy is a job of its own, so the printer must not multiply it.
    const int printerCopies = printer.copyCount();
    printer.setCopyCount(1);
    printer.setDocName(docName);
    int why = 0;
    for (int copy = 0; copy < copies && why == 0; ++copy) {
        // Lives for one round of the loop: begin() opens the job of this copy and end() closes it.
        QPainter painter;
        if (!painter.begin(&printer)) {
            why = reported(EIO, QStringLiteral("%1: the printer %2 did not take the job").arg(file, printer.printerName()));
            break;
        }
        // begin() has already opened the first page, so newPage() is called from the second on. A
        // page is read before newPage(), so an unreadable one does not leave an empty sheet
        // behind.
        for (qsizetype i = 0; i < list.size() && why == 0; ++i) {
            QImage image;
            if (const DbError error = reader.readPage(list.at(i), image); error.isError())
                why = reported(error.number, error.description);
            else if (i > 0 && !printer.newPage())
                why = reported(EIO, QStringLiteral("%1: the printer refused a page").arg(file));
            else
                drawPage(painter, image);
        }
        // The job is ended after a failed page too, but a further failure is not reported then:
        // the user sees one message and the first number is returned.
        if (!painter.end() && why == 0)
            why = reported(EIO, QStringLiteral("%1: the print job could not be finished").arg(file));
        if (why == 0 && printer.printerState() == QPrinter::Error)
            why = reported(EIO, QStringLiteral("%1: the printer reported an error").arg(file));
    }
    // Reached after a failure as well, since the loop is left without a return. Otherwise the next
    // dialog would start from 1 copy.
    printer.setCopyCount(printerCopies);
    return why == 0 ? PrintedTiff : why;
}

} // namespace

QPrinter &currentPrinter()
{
    // Made on first use and gone with the application object, while the
    // print system's plugin is still there to close it.
    static QPrinter *printer = nullptr;
    if (!printer) {
        printer = new QPrinter(QPrinterInfo::defaultPrinter(), QPrinter::HighResolution);
        // Runs when the application object is destroyed. Pointers handed out through prmHdc are
        // invalid from then on.
        qAddPostRoutine([] {
            delete printer;
            printer = nullptr;
        });
    }
    return *printer;
}

qint32 fncShowPrinter(qint16 prmMaxPage, qint16 &prmFromPage, qint16 &prmToPage, qint16 &prmCopies,
                      bool prmAllowSelection, QString &prmPrinterName, QString &prmDriver, QString &prmPort,
                      QPrinter *&prmHdc)
{
    QPrinter &printer = currentPrinter();
    prompt::PrintDialogRequest request;
    request.printerName = printer.printerName();
    request.maxPage = prmMaxPage;
    request.allowSelection = prmAllowSelection;
    request.copies = printer.copyCount();
    request.orientation = orientationOf(printer);
    request.duplex = duplexOf(printer);
    request.colorMode = printer.colorMode() == QPrinter::GrayScale ? 1 : 2;
    const std::optional<prompt::PrintDialogAnswer> answer = PromptService::instance().printDialog(request);
    if (!answer)
        return 0;

    // The printer chosen is the one printed on. One the print system does
    // not know (any more) is refused rather than replaced by another.
    if (answer->printerName != printer.printerName()) {
        const QString before = printer.printerName();
        // setPrinterName gives no result, so reading the name back shows whether the printer was
        // accepted.
        printer.setPrinterName(answer->printerName);
        if (printer.printerName() != answer->printerName) {
            printer.setPrinterName(before);
            qCWarning(lcPrintDlg).noquote() << "The printer" << answer->printerName << "cannot be reached";
            showError(QStringLiteral("fncShowPrinter"),
                      QStringLiteral("De gekozen printer is niet bereikbaar. Kies een andere printer of vraag uw "
                                     "beheerder om hulp."),
                      ENODEV);
            return 0;
        }
    }
    // Handles waiting events, such as repaints of windows the dialog covered. Other handlers of
    // the program can run here, before the answer is applied.
    QCoreApplication::processEvents();

    prmCopies = qint16(answer->copies);
    if (answer->selection) {
        prmFromPage = -1;
        prmToPage = -1;
    } else if (answer->fromPage == 0) {
        // All pages: the whole range offered, or the one page.
        prmFromPage = 1;
        prmToPage = prmMaxPage != 1 ? prmMaxPage : qint16(1);
    } else {
        prmFromPage = qint16(answer->fromPage);
        prmToPage = qint16(answer->toPage);
    }
    prmPrinterName = printer.printerName();
    prmDriver = QPrinterInfo::printerInfo(prmPrinterName).makeAndModel();
    prmPort.clear();
    prmHdc = &printer;
    // Follows the change of printer name, so that the settings land on the printer chosen.
    applyChoice(printer, *answer);
    return 1;
}

qint32 fncChoosePrinter(qint16 &prmCopies, QString &prmPrinterName, QPrinter *&prmHdc)
{
    qint16 from = 0;
    qint16 to = 0;
    QString driver;
    QString port;
    // Set beforehand, so a cancelled dialog leaves 1 copy, while the printer name and prmHdc keep
    // what the caller had in them.
    prmCopies = 1;
    return fncShowPrinter(1, from, to, prmCopies, false, prmPrinterName, driver, port, prmHdc);
}

qint32 fncPrintDocument(const QString &prmFile, const QString &prmType, const QString &prmDocName, qint16 prmCopies,
                        const QString &prmPages, QPrinter *prmHdc, const QString &prmPrinterName,
                        ProcessRunner &prmRunner)
{
    const QString type = prmType.trimmed().toLower();
    // A missing printer is told by the result alone, without a message.
    if (type == QLatin1String("tif"))
        return prmHdc ? printTiff(prmFile, prmDocName, prmCopies, prmPages, *prmHdc) : NoTiffPrinter;

    // Office documents go to the office suite's own print, where it is
    // installed; without it they are refused like any type nobody here
    // can print.
    const bool office = PrintSpooler::isOfficeType(type) && !PrintSpooler::officeProgram(prmRunner).isEmpty();
    // An office type without the office program is still accepted if isSpoolable takes it.
    if (!office && !PrintSpooler::isSpoolable(type))
        return reported(EOPNOTSUPP, QStringLiteral("Documents of type %1 cannot be printed from here; open the "
                                                   "document and print it from its own program")
                                        .arg(prmType));
    // Stands after the type check, so an unprintable type is reported even for 0 copies.
    if (prmCopies < 1)
        return HandedToSpooler;
    // The office route takes no job name, so prmDocName is used by printFile alone.
    const DbError error = office
        ? PrintSpooler::printOfficeFile(prmFile, prmPrinterName, prmCopies, prmPages, prmRunner)
        : PrintSpooler::printFile(prmFile, prmPrinterName, prmCopies, prmPages, prmDocName, prmRunner);
    if (error.isError())
        return reported(error.number, error.description);
    return HandedToSpooler;
}

} // namespace PrintDlg
