/*
 * Reads pages of TIFF files into QImages and appends pages to TIFF files, calling libtiff through
 * function pointers that are resolved on first use. A Reader keeps one file open and decodes a
 * page when asked: plain one-bit pages row by row, the others through libtiff's conversion to
 * RGBA. Both append functions pass a page writer to withWorkingCopy, which runs it on a hidden
 * copy and puts that copy in the target's place once the pages are written and the file is closed
 * without an error. libtiff's error texts land in a Messages object that has to outlive the handle
 * it was opened with.
 */
#include "TiffFile.h"

#include "FileHandling.h"
#include "LateLibrary.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <functional>
#include <tiffio.h>
#include <unistd.h>

namespace TiffFile {

namespace {

constexpr double inchesPerMeter = 39.3700787;
// Larger pages than any scanner makes are refused before memory is taken
// (a file of a hundred bytes can claim any size): a black-and-white page
// is read at one bit a pixel, any other at four bytes.
constexpr quint32 maxSide = 32767;
// At one bit a pixel 2^28 pixels take 32 MiB; at four bytes a pixel 2^26 take 256 MiB. A page of
// maxSide by maxSide, about 2^30 pixels, exceeds both limits.
constexpr quint64 maxBilevelPixels = quint64(1) << 28;
constexpr quint64 maxColourPixels = quint64(1) << 26;

// libtiff is opened with the first TIFF file the process reads or writes:
// it brings half a dozen image libraries of its own (JPEG, WebP, JBIG,
// LERC and more), whose loading every start of the program would pay
// before its first line ran, for a scan or a page that may never come.
struct Library {
    // decltype takes just the type from tiffio.h and does not use the function, so these members
    // create no link-time need for libtiff. A new entry needs its resolve line in tiff() as well.
    decltype(&::TIFFClose) Close = nullptr;
    decltype(&::TIFFDefaultStripSize) DefaultStripSize = nullptr;
    decltype(&::TIFFGetField) GetField = nullptr;
    decltype(&::TIFFGetFieldDefaulted) GetFieldDefaulted = nullptr;
    decltype(&::TIFFIsTiled) IsTiled = nullptr;
    decltype(&::TIFFNumberOfDirectories) NumberOfDirectories = nullptr;
    decltype(&::TIFFOpenExt) OpenExt = nullptr;
    decltype(&::TIFFOpenOptionsAlloc) OpenOptionsAlloc = nullptr;
    decltype(&::TIFFOpenOptionsFree) OpenOptionsFree = nullptr;
    decltype(&::TIFFOpenOptionsSetErrorHandlerExtR) OpenOptionsSetErrorHandlerExtR = nullptr;
    decltype(&::TIFFOpenOptionsSetWarningHandlerExtR) OpenOptionsSetWarningHandlerExtR = nullptr;
    decltype(&::TIFFReadRGBAImageOriented) ReadRGBAImageOriented = nullptr;
    decltype(&::TIFFReadScanline) ReadScanline = nullptr;
    decltype(&::TIFFSetDirectory) SetDirectory = nullptr;
    decltype(&::TIFFSetField) SetField = nullptr;
    decltype(&::TIFFWriteDirectory) WriteDirectory = nullptr;
    decltype(&::TIFFWriteScanline) WriteScanline = nullptr;
    // Why it could not be opened; empty when it was.
    QString error;
};

const Library &tiff()
{
    // Runs once, on the first call, and the outcome is kept for the life of the process, a failure
    // included. The pointers are used long after the local LateLibrary is gone, so they rely on
    // the library staying loaded.
    static const Library opened = [] {
        Library library;
        LateLibrary file(QStringLiteral("tiff"), 6);
        file.resolve(library.Close, "TIFFClose");
        file.resolve(library.DefaultStripSize, "TIFFDefaultStripSize");
        file.resolve(library.GetField, "TIFFGetField");
        file.resolve(library.GetFieldDefaulted, "TIFFGetFieldDefaulted");
        file.resolve(library.IsTiled, "TIFFIsTiled");
        file.resolve(library.NumberOfDirectories, "TIFFNumberOfDirectories");
        file.resolve(library.OpenExt, "TIFFOpenExt");
        file.resolve(library.OpenOptionsAlloc, "TIFFOpenOptionsAlloc");
        file.resolve(library.OpenOptionsFree, "TIFFOpenOptionsFree");
        file.resolve(library.OpenOptionsSetErrorHandlerExtR, "TIFFOpenOptionsSetErrorHandlerExtR");
        file.resolve(library.OpenOptionsSetWarningHandlerExtR, "TIFFOpenOptionsSetWarningHandlerExtR");
        file.resolve(library.ReadRGBAImageOriented, "TIFFReadRGBAImageOriented");
        file.resolve(library.ReadScanline, "TIFFReadScanline");
        file.resolve(library.SetDirectory, "TIFFSetDirectory");
        file.resolve(library.SetField, "TIFFSetField");
        file.resolve(library.WriteDirectory, "TIFFWriteDirectory");
        file.resolve(library.WriteScanline, "TIFFWriteScanline");
        library.error = file.failure(QStringLiteral("libtiff's"));
        return library;
    }();
    return opened;
}

// libtiff's messages for one open file; the last error names the fault.
struct Messages {
    // Each error overwrites the one before it. Empty means libtiff has reported none since the
    // last reset.
    QString lastError;
};

int onError(TIFF *, void *userData, const char *module, const char *format, va_list args)
{
    char text[512];
    // Longer messages are cut to 511 bytes and the closing NUL.
    std::vsnprintf(text, sizeof text, format, args);
    auto *messages = static_cast<Messages *>(userData);
    messages->lastError = module && *module ? QStringLiteral("%1: %2").arg(QString::fromUtf8(module), QString::fromUtf8(text))
                                            : QString::fromUtf8(text);
    // Non-zero tells libtiff the message is dealt with, so its global handler does not print it as
    // well.
    return 1;
}

// Warnings (unknown tags and the like) are no faults of the file.
int onWarning(TIFF *, void *, const char *, const char *, va_list)
{
    return 1;
}

// Every TIFF handle comes from here, so the library is open wherever one
// is used.
TIFF *openTiff(const QString &path, const char *mode, Messages &messages)
{
    // The function pointers may be null when the library did not open, so this test has to come
    // before any of them is called.
    if (!tiff().error.isEmpty()) {
        messages.lastError = QStringLiteral("TIFF files cannot be read or written: %1").arg(tiff().error);
        return nullptr;
    }
    TIFFOpenOptions *options = tiff().OpenOptionsAlloc();
    // libtiff keeps the address of messages in the handle and writes to it on any later call,
    // closing included.
    tiff().OpenOptionsSetErrorHandlerExtR(options, onError, &messages);
    tiff().OpenOptionsSetWarningHandlerExtR(options, onWarning, &messages);
    TIFF *tif = tiff().OpenExt(QFile::encodeName(path).constData(), mode, options);
    // The open call has copied the handlers into the handle, so the options can go at once,
    // whether or not the file opened.
    tiff().OpenOptionsFree(options);
    return tif;
}

DbError fail(int number, const QString &text)
{
    return {number, text, {}};
}

QString describe(const QString &path, const Messages &messages, const char *fallback)
{
    return QStringLiteral("%1: %2").arg(path, messages.lastError.isEmpty() ? QString::fromUtf8(fallback)
                                                                             : messages.lastError);
}

// Sets the image's dots per metre from the page's tags: 300 per inch gives 11811, 118 per
// centimetre gives 11800. Without a unit or a positive horizontal value the image keeps the
// resolution it has.
void readResolution(TIFF *tif, QImage &image)
{
    float x = 0;
    float y = 0;
    uint16_t unit = RESUNIT_INCH;
    tiff().GetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    if (unit == RESUNIT_NONE || !tiff().GetField(tif, TIFFTAG_XRESOLUTION, &x) || x <= 0)
        return;
    // A missing vertical resolution is taken to equal the horizontal one.
    if (!tiff().GetField(tif, TIFFTAG_YRESOLUTION, &y) || y <= 0)
        y = x;
    const double perMeter = unit == RESUNIT_CENTIMETER ? 100.0 : inchesPerMeter;
    image.setDotsPerMeterX(int(std::lround(x * perMeter)));
    image.setDotsPerMeterY(int(std::lround(y * perMeter)));
}

// Black and white pages keep their one bit; the colour table says which
// bit value is dark.
bool readBilevel(TIFF *tif, quint32 width, quint32 height, uint16_t photometric, QImage &image)
{
    // Format_Mono holds the leftmost pixel in the highest bit, as libtiff delivers it, so rows are
    // decoded straight into the image.
    image = QImage(int(width), int(height), QImage::Format_Mono);
    if (image.isNull())
        return false;
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);
    image.setColorTable(photometric == PHOTOMETRIC_MINISWHITE ? QList<QRgb>{white, black} : QList<QRgb>{black, white});
    // Rows are asked for in ascending order, because compressed data decodes forward. Each goes to
    // its own scanLine, as QImage pads rows to four bytes: 10 pixels are 2 bytes from libtiff but
    // 4 in the image.
    for (quint32 row = 0; row < height; ++row) {
        if (tiff().ReadScanline(tif, image.scanLine(int(row)), row, 0) < 0)
            return false;
    }
    return true;
}

bool readColour(TIFF *tif, quint32 width, quint32 height, QImage &image)
{
    // libtiff hands every pixel as R, G, B, A bytes in that order.
    image = QImage(int(width), int(height), QImage::Format_RGBA8888);
    if (image.isNull())
        return false;
    // Four bytes a pixel leave no padding between rows, so the image's memory serves as libtiff's
    // raster. The top-left orientation is asked for because libtiff's usual raster starts at the
    // bottom row. The final 0 lets decoding go on past damaged data instead of stopping there.
    return tiff().ReadRGBAImageOriented(tif, width, height, reinterpret_cast<uint32_t *>(image.bits()),
                                     ORIENTATION_TOPLEFT, 0)
        != 0;
}

// Goes by the storage format, not the colours: an eight-bit image holding just black and white is
// written as grey.
bool isBilevel(const QImage &image)
{
    return image.format() == QImage::Format_Mono || image.format() == QImage::Format_MonoLSB;
}

// Writes one page as a directory of its own: one-bit images with CCITT Group 4, others as
// eight-bit grey or RGB with LZW. The tags are set before the first row, since libtiff fixes the
// layout when pixel data starts.
bool writeImage(TIFF *tif, const QImage &page)
{
    const quint32 width = quint32(page.width());
    const quint32 height = quint32(page.height());
    tiff().SetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
    tiff().SetField(tif, TIFFTAG_IMAGEWIDTH, width);
    tiff().SetField(tif, TIFFTAG_IMAGELENGTH, height);
    tiff().SetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    tiff().SetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    if (page.dotsPerMeterX() > 0 && page.dotsPerMeterY() > 0) {
        tiff().SetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        // Rounding to whole dots per inch undoes the rounding to whole dots per metre: 11811 /
        // 39.3700787 is 299.9994 and is stored as 300.
        tiff().SetField(tif, TIFFTAG_XRESOLUTION, float(std::round(page.dotsPerMeterX() / inchesPerMeter)));
        tiff().SetField(tif, TIFFTAG_YRESOLUTION, float(std::round(page.dotsPerMeterY() / inchesPerMeter)));
    }

    if (isBilevel(page)) {
        // Turns Format_MonoLSB into the highest-bit-first order that the fill order tag below
        // declares.
        const QImage mono = page.convertToFormat(QImage::Format_Mono);
        // Stored with 1 for black, whatever the image's own colour table.
        const bool zeroIsDark = qGray(mono.color(0)) < 128;
        tiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        tiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        tiff().SetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        tiff().SetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
        tiff().SetField(tif, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
        tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, height);
        // Whole bytes that hold the row's bits: 10 pixels need (10 + 7) / 8 = 2. QImage's padding
        // beyond them is not written.
        const qsizetype rowBytes = (qsizetype(width) + 7) / 8;
        QByteArray row(rowBytes, '\0');
        for (quint32 y = 0; y < height; ++y) {
            std::memcpy(row.data(), mono.constScanLine(int(y)), size_t(rowBytes));
            // A row byte 11110000 from an image whose 0 is black becomes 00001111, so that 1
            // stands for black. Bits past the page's width flip too, but lie outside the picture.
            if (zeroIsDark) {
                for (char &byte : row)
                    byte = char(~byte);
            }
            if (tiff().WriteScanline(tif, row.data(), y, 0) < 0)
                return false;
        }
    } else {
        // Transparent parts of a page are paper: white, not black.
        QImage opaque = page;
        if (page.hasAlphaChannel()) {
            opaque = QImage(page.size(), QImage::Format_RGB32);
            opaque.setDotsPerMeterX(page.dotsPerMeterX());
            opaque.setDotsPerMeterY(page.dotsPerMeterY());
            opaque.fill(Qt::white);
            // The painter is a temporary that ends with this statement, so opaque is complete and
            // free to be read below.
            QPainter(&opaque).drawImage(0, 0, page);
        }
        // A picture whose pixels are all grey takes one sample a pixel instead of three.
        const bool grey = opaque.isGrayscale();
        const QImage pixels = opaque.convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB888);
        tiff().SetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        tiff().SetField(tif, TIFFTAG_SAMPLESPERPIXEL, grey ? 1 : 3);
        tiff().SetField(tif, TIFFTAG_PHOTOMETRIC, grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
        tiff().SetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        // libtiff works the strip size out from the width, bits and samples, so those tags have to
        // be set before this call.
        tiff().SetField(tif, TIFFTAG_ROWSPERSTRIP, tiff().DefaultStripSize(tif, 0));
        for (quint32 y = 0; y < height; ++y) {
            if (tiff().WriteScanline(tif, const_cast<uchar *>(pixels.constScanLine(int(y))), y, 0) < 0)
                return false;
        }
    }
    // Finishes this page and leaves the handle with an empty directory, which is why the next page
    // sets all its tags again.
    return tiff().WriteDirectory(tif) != 0;
}

using PageWriter = std::function<DbError(TIFF *, Messages &)>;

// Lets write add pages to a working copy of the target beside it (a new
// file when the target is missing or empty), then puts the copy in the
// target's place.
DbError withWorkingCopy(const QString &target, const PageWriter &write)
{
    const QFileInfo info(target);
    // The working copy is held while it is written, so that a sweep of
    // its folder leaves it alone.
    const bool extend = info.isFile() && info.size() > 0;
    QString working;
    const int made = extend ? FileHandling::copyBeside(target, target, working).number
                            : FileHandling::createHiddenFile(info.absolutePath(), QString(), working).number;
    if (made != 0)
        return FileHandling::errnoError(made, target);
    // Removes the working copy and hands the given error back, so the caller learns the first
    // cause even if the removal fails.
    auto discard = [&working](DbError error) {
        // A working copy that stays is hidden and swept later.
        (void)FileHandling::fncDeleteFile(working);
        return error;
    };

    Messages messages;
    // Mode "a" adds directories behind those already in the copy; "w" starts a new file.
    TIFF *tif = openTiff(working, extend ? "a" : "w", messages);
    if (!tif)
        return discard(fail(EINVAL, describe(target, messages, "not a TIFF file")));
    DbError error = write(tif, messages);
    // Closing writes out what is still buffered and returns nothing, so a failure there shows up
    // only in messages. That is why lastError is looked at after the close, even when write
    // reported success.
    tiff().Close(tif);
    if (!error.isError() && !messages.lastError.isEmpty())
        error = fail(EIO, describe(target, messages, "could not be written"));
    if (error.isError())
        return discard(std::move(error));
    // Up to here the target has not been touched. The copy is closed first, so what takes the
    // target's place is a finished file.
    if (const int why = FileHandling::placeFile(working, target, true).number)
        return discard(FileHandling::errnoError(why, target));
    return {};
}

} // namespace

// Lives on the heap, so the address of messages that libtiff holds stays the same until the handle
// is closed.
struct Reader::State {
    QString path;
    TIFF *tif = nullptr;
    Messages messages;
};

Reader::Reader() : m_state(std::make_unique<State>()) {}

Reader::~Reader()
{
    if (m_state->tif)
        tiff().Close(m_state->tif);
}

DbError Reader::open(const QString &prmPath)
{
    // Everything from an earlier file is reset before the new one is tried; after a failed open
    // the page count is 0 and readPage answers ERANGE.
    if (m_state->tif)
        tiff().Close(m_state->tif);
    m_state->tif = nullptr;
    m_pageCount = 0;
    m_state->path = prmPath;
    m_state->messages = Messages();
    // Tested here so that a missing file or a folder is reported as ENOENT rather than as a file
    // that is not a TIFF.
    if (!QFileInfo(prmPath).isFile())
        return FileHandling::errnoError(ENOENT, prmPath);
    m_state->tif = openTiff(prmPath, "r", m_state->messages);
    if (!m_state->tif)
        return fail(EINVAL, describe(prmPath, m_state->messages, "not a TIFF file"));
    // Counting follows the chain of directories through the file, so it is done once and the
    // result kept.
    m_pageCount = int(tiff().NumberOfDirectories(m_state->tif));
    return {};
}

DbError Reader::readPage(int prmPage, QImage &prmImage)
{
    TIFF *tif = m_state->tif;
    const QString &path = m_state->path;
    if (!tif || prmPage < 1 || prmPage > m_pageCount)
        return fail(ERANGE, QStringLiteral("%1: there is no page %2").arg(path).arg(prmPage));
    // Otherwise a message left by an earlier page could be given as the cause for this one.
    m_state->messages.lastError.clear();
    // Pages count from 1 and directories from 0: page 1 is directory 0.
    if (!tiff().SetDirectory(tif, tdir_t(prmPage - 1)))
        return fail(EIO, describe(path, m_state->messages, "the page cannot be read"));

    // These starting values stand when a tag is absent; a size left at 0 is refused below.
    quint32 width = 0;
    quint32 height = 0;
    uint16_t bits = 1;
    uint16_t samples = 1;
    uint16_t photometric = PHOTOMETRIC_MINISWHITE;
    tiff().GetField(tif, TIFFTAG_IMAGEWIDTH, &width);
    tiff().GetField(tif, TIFFTAG_IMAGELENGTH, &height);
    tiff().GetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    tiff().GetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    tiff().GetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Scanline reading does not work on tiled files, and one-bit pages with a palette need their
    // colours looked up, so both take the RGBA route.
    const bool bilevel = bits == 1 && samples == 1 && !tiff().IsTiled(tif)
        && (photometric == PHOTOMETRIC_MINISWHITE || photometric == PHOTOMETRIC_MINISBLACK);
    if (width == 0 || height == 0)
        return fail(EFBIG, QStringLiteral("%1: page %2 has no size that can be shown").arg(path).arg(prmPage));
    // Checked before an image is allocated. A page of 10000 x 10000 pixels passes in black and
    // white but is refused in colour, where the limit is 67108864.
    if (width > maxSide || height > maxSide
        || quint64(width) * height > (bilevel ? maxBilevelPixels : maxColourPixels))
        return fail(EFBIG, QStringLiteral("%1: page %2 is too large to be read (%3 x %4 pixels)")
                               .arg(path)
                               .arg(prmPage)
                               .arg(width)
                               .arg(height));

    const bool ok = bilevel ? readBilevel(tif, width, height, photometric, prmImage)
                            : readColour(tif, width, height, prmImage);
    if (!ok || prmImage.isNull()) {
        // Drops a partly decoded page, so the caller does not get half a picture along with the
        // error.
        prmImage = QImage();
        return fail(EIO, describe(path, m_state->messages, "the page cannot be read"));
    }
    // Comes after decoding because both read functions assign a new image, which would lose a
    // resolution set earlier.
    readResolution(tif, prmImage);
    return {};
}

// On an error prmCount keeps the value the caller gave it.
DbError pageCount(const QString &prmPath, int &prmCount)
{
    Reader reader;
    if (DbError error = reader.open(prmPath); error.isError())
        return error;
    prmCount = reader.pageCount();
    return {};
}

DbError appendImages(const QString &prmTarget, const QList<QImage> &prmPages)
{
    return withWorkingCopy(prmTarget, [&](TIFF *tif, Messages &messages) -> DbError {
        for (const QImage &page : prmPages) {
            // One null or unwritable page gives up the whole call: the working copy is dropped and
            // the target keeps its old pages.
            if (page.isNull() || !writeImage(tif, page))
                return fail(EIO, describe(prmTarget, messages, "the page could not be written"));
        }
        return {};
    });
}

DbError appendPages(const QString &prmTarget, const QString &prmSource, int prmFirstPage, int prmCount)
{
    // The source is opened and its range checked before a working copy is made. It may be the
    // target itself, as pages are read from the old file while the copy grows.
    Reader reader;
    if (DbError error = reader.open(prmSource); error.isError())
        return error;
    // With 4 pages, first page 3 and count 2 end at 3 + 2 - 1 = 4 and pass; count 3 ends at 5 and
    // is refused. A count of 0 adds no pages.
    if (prmCount < 0 || prmFirstPage < 1 || prmFirstPage + prmCount - 1 > reader.pageCount())
        return fail(ERANGE, QStringLiteral("%1 has no pages %2 to %3")
                                .arg(prmSource)
                                .arg(prmFirstPage)
                                .arg(prmFirstPage + prmCount - 1));
    return withWorkingCopy(prmTarget, [&](TIFF *tif, Messages &messages) -> DbError {
        for (int page = prmFirstPage; page < prmFirstPage + prmCount; ++page) {
            QImage image;
            // Each page is decoded and encoded anew, one in memory at a time, so it takes the
            // compression writeImage chooses, not the one it had in the source: a JPEG page is
            // stored with LZW.
            if (DbError error = reader.readPage(page, image); error.isError())
                return error;
            if (!writeImage(tif, image))
                return fail(EIO, describe(prmTarget, messages, "the page could not be written"));
        }
        return {};
    });
}

} // namespace TiffFile
