#pragma once

#include "ProcessRunner.h"

#include <QString>

class QPrinter;

// The print dialog and the printing of one stored document.
namespace PrintDlg {

// Results of fncPrintDocument besides an error number.
constexpr qint32 PrintedTiff = 0;
constexpr qint32 NoTiffPrinter = 255;
constexpr qint32 HandedToSpooler = 254;

// The program's current printer: the desktop's default printer until the
// user chooses another in fncShowPrinter.
QPrinter &currentPrinter();

// Shows the print dialog, pre-filled from the current printer, and makes
// the printer chosen there the current one, with the copies, duplex,
// orientation and colour chosen. prmMaxPage 1 offers no page range;
// prmAllowSelection offers the selection. 1 when the user confirmed:
// prmFromPage and prmToPage are the pages chosen (-1 and -1 for the
// selection, 1 and prmMaxPage for all pages, 1 and 1 when no range was
// offered), prmCopies the copies, prmPrinterName the printer's name,
// prmDriver its make and model, prmPort empty (the print system reaches a
// printer by its name), prmHdc the current printer. Otherwise 0, and
// nothing has changed: the user cancelled, or the printer chosen cannot be
// reached (which is shown).
qint32 fncShowPrinter(qint16 prmMaxPage, qint16 &prmFromPage, qint16 &prmToPage, qint16 &prmCopies,
                      bool prmAllowSelection, QString &prmPrinterName, QString &prmDriver, QString &prmPort,
                      QPrinter *&prmHdc);

// The print dialog for documents that are printed whole, without a page
// range or a selection: 1 when the user chose a printer, with the copies,
// the printer's name and the current printer as fncShowPrinter gives them;
// otherwise 0.
qint32 fncChoosePrinter(qint16 &prmCopies, QString &prmPrinterName, QPrinter *&prmHdc);

// Prints the stored document prmFile of type prmType as print job
// prmDocName, prmCopies times (nothing when below 1), only the pages of
// the page text prmPages (see PrintSpooler::pageList; "" for all).
// - A TIFF document ("tif" in any case) is drawn page by page on prmHdc,
//   each page scaled to the printer's page, each copy a job of its own;
//   pages the document does not have are skipped. PrintedTiff, or
//   NoTiffPrinter without a printer.
// - A type the print system prints itself goes to it for prmPrinterName
//   (the default printer when empty), with the copies and pages:
//   HandedToSpooler.
// A failure (an unreadable document, a job the printer refused, a type
// nobody here can print) is shown and its error number returned.
qint32 fncPrintDocument(const QString &prmFile, const QString &prmType, const QString &prmDocName, qint16 prmCopies,
                        const QString &prmPages, QPrinter *prmHdc, const QString &prmPrinterName,
                        ProcessRunner &prmRunner = ProcessRunner::instance());

} // namespace PrintDlg
