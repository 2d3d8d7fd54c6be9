/*
 * Reads the size limit from the settings as bytes and words sizes and refusals for the user. The
 * same check decides about a text a caller passes in and about the stored value.
 */
#include "DocumentSizeLimit.h"

#include "clsSettings.h"
#include "clsTranslate.h"

#include <QLocale>

namespace DocumentSizeLimit {

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

} // namespace

bool fncIsValidMegabytes(const QString &prmText, qint64 *prmMegabytes)
{
    bool isNumber = false;
    const qint64 megabytes = prmText.trimmed().toLongLong(&isNumber);
    if (!isNumber || megabytes < 1 || megabytes > kMostMegabytes)
        return false;
    if (prmMegabytes)
        *prmMegabytes = megabytes;
    return true;
}

qint64 fncMostBytes(const DbConnection &prmDbConnection)
{
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    QString value;
    qint64 megabytes = kDefaultMegabytes;
    if (settings.GetSetting(kSection, kKey, value, true) && !fncIsValidMegabytes(value, &megabytes))
        megabytes = kDefaultMegabytes;
    // The check caps the number at 2^30 megabytes, so the product is at most 2^50 and fits a
    // 64-bit integer. A setting of "5" gives 5242880 bytes.
    return megabytes * kMegabyte;
}

QString fncSizeText(qint64 prmBytes)
{
    return QLocale::system().formattedDataSize(prmBytes, 1, QLocale::DataSizeTraditionalFormat);
}

QString fncRefusal(const clsTranslate *prmTranslate, const QString &prmFile, qint64 prmSize, qint64 prmMostBytes)
{
    return translatedText(prmTranslate,
                          QStringLiteral("$%$ ($%$) is groter dan de toegestane $%$ en wordt niet opgeslagen."),
                          {prmFile, fncSizeText(prmSize), fncSizeText(prmMostBytes)});
}

} // namespace DocumentSizeLimit
