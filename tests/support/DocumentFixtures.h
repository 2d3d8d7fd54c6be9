#pragma once

#include <QImage>
#include <QString>

// Generated scans and a page count for PDF files, written straight with
// libtiff and read straight from the file, so that the code under test
// checks against something it did not make itself.
namespace DocumentFixtures {

// A TIFF file of prmPages pages of 200 x 300 pixels at 200 dots per inch.
// Page n carries a dark band over rows 10n to 10n + 9, so that a page read
// back tells which one it is. Black and white (group 4) unless prmColour.
bool writeTiff(const QString &prmPath, int prmPages, bool prmColour = false);

// The number of the band an image carries (see writeTiff); 0 for none.
int bandOf(const QImage &prmImage);

// The number of pages of a PDF file as its page objects count them; -1
// when the file is no PDF file.
int pdfPageCount(const QString &prmPath);

// A file of a hundred bytes or so that claims one page of any size: a
// TIFF page of prmWidth x prmHeight pixels of prmBits bits (1: black and
// white, 8: grey) whose picture data is a single byte, as a file crafted to
// cost memory and time would be.
bool writeCraftedTiff(const QString &prmPath, quint32 prmWidth, quint32 prmHeight, int prmBits);

// A PDF file of one empty page of prmWidth x prmHeight points.
bool writePdfPage(const QString &prmPath, double prmWidth, double prmHeight);

} // namespace DocumentFixtures
