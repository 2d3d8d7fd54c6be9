#include "DocumentFixtures.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>

#include <tiffio.h>

namespace DocumentFixtures {

namespace {

constexpr int width = 200;
constexpr int height = 300;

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
    if (prmImage.height() != height)
        return 0;
    for (int y = 0; y < prmImage.height(); ++y) {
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
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?![A-Za-z])"));
    int count = 0;
    for (auto it = page.globalMatch(QString::fromLatin1(bytes)); it.hasNext(); it.next())
        ++count;
    return count;
}

} // namespace DocumentFixtures
