#pragma once

#include <QImage>
#include <QString>

// The pages of a PDF file, drawn by poppler in a module of its own that is
// opened when the first PDF file is shown: poppler brings some twenty
// libraries of its own (its cryptography among them), which every start of
// the program would otherwise load for nothing.
namespace pdfpages {

// The number of pages of a PDF file that can be read; 0 with *why when it
// is no such file, or the module cannot be opened.
int pageCount(const QString &file, QString *why);

// Page index (from 0) drawn width pixels wide, or as fine as a page
// may be drawn; a null image when it cannot be read, with *tooLarge saying
// so where the page's size is beyond any paper's.
QImage drawPage(const QString &file, int index, int width, QString *tooLarge);

// What the module exports, under these names.
using PageCountFunction = int (*)(const QString &file);
using DrawPageFunction = QImage (*)(const QString &file, int index, int width, QString *tooLarge);
inline constexpr char kPageCountName[] = "archivonPdfPageCount";
inline constexpr char kDrawPageName[] = "archivonPdfDrawPage";

} // namespace pdfpages
