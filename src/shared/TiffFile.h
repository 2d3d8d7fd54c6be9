#pragma once

#include "DbError.h"

#include <QImage>
#include <QList>
#include <QString>

#include <memory>

// Multi-page TIFF files: the scanned documents of the store, and the
// cover pages made for mail. Pages are counted from 1.
//
// Every function answers no error, or its errno number with the file and
// the cause.
namespace TiffFile {

// Reads the pages of one file, one at a time, so that a long scan never
// has to fit in memory at once.
class Reader {
public:
    Reader();
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    // EINVAL when the file is no TIFF file.
    [[nodiscard]] DbError open(const QString &prmPath);
    [[nodiscard]] int pageCount() const { return m_pageCount; }
    // A black-and-white page comes back as a one-bit image, any other as
    // colour; the page's resolution comes with it.
    [[nodiscard]] DbError readPage(int prmPage, QImage &prmImage);

private:
    struct State;
    std::unique_ptr<State> m_state;
    int m_pageCount = 0;
};

[[nodiscard]] DbError pageCount(const QString &prmPath, int &prmCount);

// Appends the images as new pages at the end of prmTarget, which is made
// when it does not exist. The pages are written into a copy beside the
// target that then takes its place, so a failure leaves the target as it
// was. A one-bit image is stored black and white (CCITT group 4), any
// other losslessly.
[[nodiscard]] DbError appendImages(const QString &prmTarget, const QList<QImage> &prmPages);

// Appends prmCount pages of prmSource, from prmFirstPage on, to prmTarget,
// as appendImages does.
[[nodiscard]] DbError appendPages(const QString &prmTarget, const QString &prmSource, int prmFirstPage,
                                  int prmCount);

} // namespace TiffFile
