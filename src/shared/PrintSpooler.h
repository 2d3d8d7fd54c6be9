#pragma once

#include "DbError.h"
#include "ProcessRunner.h"

#include <QList>
#include <QString>

// Page lists and the hand-over of documents to the print system (CUPS).
namespace PrintSpooler {

// The pages of a page text, in its order, duplicates kept. Items are
// separated by ","; a number (blanks around it allowed, rounded to whole,
// halves to the even one) is one page; "from-to" is every page from to
// to, ascending (nothing when from exceeds to), where a side that does not
// begin with a number counts 0 and anything after a second "-" is
// ignored; other items are skipped. Pages outside 16 bits are left out.
QList<qint16> pageList(const QString &prmPages);

// The print system's page ranges for a page list: ascending, each page
// once, pages below 1 left out ("1-3,5"); empty for an empty list.
QString pageRanges(const QList<qint16> &prmPages);

// Whether the print system prints documents of this type (a file
// extension, in any case) itself.
bool isSpoolable(const QString &prmType);

// Whether documents of this type (a file extension, in any case) are
// office documents: texts, spreadsheets and presentations that only an
// office suite turns into pages.
bool isOfficeType(const QString &prmType);

// The office suite's program when it is installed here; empty when not.
QString officeProgram(ProcessRunner &prmRunner);

// Prints the office document prmFile through the office suite, without a
// window, on prmPrinter (the default printer when empty), prmCopies times
// (nothing below 1). The suite prints whole documents only: a page text
// that names pages is refused rather than ignored. No error when the suite
// took the document; else its errno number with the cause (ENOENT when no
// office suite is installed).
[[nodiscard]] DbError printOfficeFile(const QString &prmFile, const QString &prmPrinter, int prmCopies,
                                      const QString &prmPages, ProcessRunner &prmRunner);

// Hands prmFile to the print system with lp: on prmPrinter (the default
// printer when empty), prmCopies times, only the pages of the page text
// prmPages (all when it names none), under the job name prmTitle. No error
// when the print system took the job; else its errno number with the
// cause.
[[nodiscard]] DbError printFile(const QString &prmFile, const QString &prmPrinter, int prmCopies,
                                const QString &prmPages, const QString &prmTitle, ProcessRunner &prmRunner);

} // namespace PrintSpooler
