/*
 * Builds small TIFF and PDF files for tests and reads back just enough to check them. writeTiff
 * and bandOf share the page height and one rule: a page's number sets the rows of its dark band,
 * and the place of the band gives the number back. The crafted TIFF and the PDF page are put
 * together in memory, with offsets that depend on the bytes before them, and then written in one
 * go.
 */
#include "DocumentFixtures.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <tiffio.h>

namespace DocumentFixtures {

namespace {

constexpr int width = 200;
constexpr int height = 300;

// Pages count from 1, so rows 0 to 9 stay light and band 0 can mean none. Page 29 darkens rows 290
// to 299; from page 30 on the band falls below the last row and bandOf answers 0.
bool isDarkRow(int page, int row)
{
    return row >= 10 * page && row < 10 * page + 10;
}

} // namespace

bool writeTiff(const QString &prmPath, int prmPages, bool prmColour)
{
    TIFF *tif = TIFFOpen(QFile::encodeName(prmPath).constData(), "w");
    if (!tif)
        return false;
    bool ok = true;
    for (int page = 1; page <= prmPages && ok; ++page) {
        // The tags are set anew for each page, because TIFFWriteDirectory ends the current
        // directory and starts an empty one.
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 200.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 200.0f);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        if (prmColour) {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        } else {
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        }
        QByteArray row(prmColour ? width * 3 : (width + 7) / 8, '\0');
        for (int y = 0; y < height && ok; ++y) {
            const bool dark = isDarkRow(page, y);
            if (prmColour) {
                for (int x = 0; x < width; ++x) {
                    row[3 * x] = dark ? char(200) : char(255);
                    row[3 * x + 1] = dark ? char(0) : char(255);
                    row[3 * x + 2] = dark ? char(0) : char(255);
                }
            } else {
                // With MINISWHITE a set bit is black, so 0xFF makes eight dark pixels.
                row.fill(dark ? char(0xFF) : char(0));
            }
            ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
        }
        ok = ok && TIFFWriteDirectory(tif);
    }
    TIFFClose(tif);
    return ok;
}

int bandOf(const QImage &prmImage)
{
    // At another height the rows no longer map to page numbers, so such an image counts as having
    // no band.
    if (prmImage.height() != height)
        return 0;
    for (int y = 0; y < prmImage.height(); ++y) {
        // The first dark row from the top decides: row 30 gives band 3. The red of a colour page
        // (200, 0, 0) has a grey value of 68, so it counts as dark too.
        if (qGray(prmImage.pixel(prmImage.width() / 2, y)) < 128)
            return y / 10;
    }
    return 0;
}

int pdfPageCount(const QString &prmPath)
{
    QFile file(prmPath);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    if (!bytes.startsWith("%PDF-"))
        return -1;
    // The lookahead leaves out /Pages, the node of the page tree, which would otherwise count as a
    // page.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++count;
    return count;
}

bool writeCraftedTiff(const QString &prmPath, quint32 prmWidth, quint32 prmHeight, int prmBits)
{
    // Little-endian TIFF: the header, one directory of nine entries right
    // after it, and the one byte of picture data after that.
    QByteArray data("II*\0", 4);
    auto put16 = [&data](quint16 value) {
        data.append(char(value & 0xff)).append(char(value >> 8));
    };
    auto put32 = [&data](quint32 value) {
        for (int shift = 0; shift < 32; shift += 8)
            data.append(char((value >> shift) & 0xff));
    };
    put32(8);
    struct Entry {
        quint16 tag;
        quint16 type; // 3 short, 4 long
        quint32 value;
    };
    // Header 8, entry count 2, nine entries of 12 and the closing offset 4 put the picture byte at
    // 122, the last of 123 bytes. Another entry changes both this sum and the count written below.
    const quint32 pictureAt = 8 + 2 + 9 * 12 + 4;
    const Entry entries[] = {
        {256, 4, prmWidth},           {257, 4, prmHeight}, {258, 3, quint32(prmBits)},
        {259, 3, 1},                  {262, 3, prmBits == 1 ? 0u : 1u}, {273, 4, pictureAt},
        {277, 3, 1},                  {278, 4, prmHeight}, {279, 4, 1},
    };
    put16(9);
    for (const Entry &entry : entries) {
        put16(entry.tag);
        put16(entry.type);
        put32(1);
        if (entry.type == 3) {
            // A short takes the first two bytes of the four-byte value field; the padding keeps
            // the entry at 12 bytes.
            put16(quint16(entry.value));
            put16(0);
        } else {
            put32(entry.value);
        }
    }
    put32(0);
    data.append('\0');
    QFile file(prmPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool writePdfPage(const QString &prmPath, double prmWidth, double prmHeight)
{
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + QByteArray::number(prmWidth) + ' '
            + QByteArray::number(prmHeight) + "] >>",
    };
    QByteArray data("%PDF-1.4\n");
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        offsets << data.size();
        data += QByteArray::number(i + 1) + " 0 obj\n" + objects.at(i) + "\nendobj\n";
    }
    const qsizetype xref = data.size();
    data += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    // Each entry must be exactly 20 bytes, the space before the line end included. The first
    // object follows the nine bytes of the header line, so its offset reads 0000000009.
    for (const qsizetype offset : std::as_const(offsets))
        data += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    data += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
        + QByteArray::number(xref) + "\n%%EOF\n";
    QFile file(prmPath);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace DocumentFixtures
