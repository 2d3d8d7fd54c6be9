#pragma once

#include "PdfWriter.h"

#include <QString>

// PDF files made from scanned TIFF documents and from plain text, for
// mail. Every function answers 0, or an error number, which *prmError
// repeats with its description when one is given; a file it could not
// finish is removed.
namespace modCreatePdf {

// Text pages: rows 20 units apart from 5 units below the top, 39 rows a
// page; a line of up to 80 characters fills one row.
constexpr int RowHeight = 20;
constexpr int RowTop = 5;
constexpr int RowLeft = 5;
constexpr int RowWidth = 593;
constexpr int RowsPerPage = 39;
constexpr int LineLength = 80;

// A new PDF file in the temporary folder with one page per TIFF page,
// each scaled to the whole page; prmPdfFile receives its path, and is left
// empty when the file could not be converted.
[[nodiscard]] qint32 fncTiffToPdf(const QString &prmTiffFile, QString &prmPdfFile, DbError *prmError = nullptr);

// Writes prmText (lines separated by CR LF) as the pages of a new PDF file
// at prmPdfFile, replacing an existing one.
[[nodiscard]] qint32 fncTextToPdf(const QString &prmPdfFile, const QString &prmText, DbError *prmError = nullptr);

// A new PDF file of one blank page in the temporary folder; prmPdfFile
// receives its path.
[[nodiscard]] qint32 fncCreateEmptyPdf(QString &prmPdfFile, DbError *prmError = nullptr);

// Lays prmText out in rows on the pages of prmPages, from a first page it
// adds itself. The first line is followed by an empty row. A longer line
// than 80 characters is wrapped at its blanks into rows of fewer than 80,
// with "(" and ")" written as "[" and "]"; a word too long for a row of
// its own is broken into pieces that fit.
void layoutText(PdfPageSink &prmPages, const QString &prmText);

} // namespace modCreatePdf
