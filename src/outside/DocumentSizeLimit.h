#pragma once

#include "DbConnection.h"

#include <QString>

class clsTranslate;

// The largest file the office takes into its document store: the shared
// setting Storage/MaxDocumentMB, in whole megabytes (of 1,048,576 bytes).
// Every road by which a file reaches the store checks it, so that a file of
// gigabytes (a disk image, a sparse file) is refused with a word instead of
// being copied whole; a refused file stays where it is.
namespace DocumentSizeLimit {

inline const QString kSection = QStringLiteral("Storage");
inline const QString kKey = QStringLiteral("MaxDocumentMB");
// Generous: far above any scanned or office document.
inline constexpr qint64 kDefaultMegabytes = 1024;
// The most the setting may say: what a 64-bit size holds, with room.
inline constexpr qint64 kMostMegabytes = 1024LL * 1024 * 1024;

// Whether prmText is a limit the setting may hold: a whole number of
// megabytes from 1 to kMostMegabytes, blanks around it allowed.
bool fncIsValidMegabytes(const QString &prmText, qint64 *prmMegabytes = nullptr);

// The office's limit in bytes. A setting that is missing, empty or no valid
// number of megabytes (or that cannot be read) gives the default.
qint64 fncMostBytes(const DbConnection &prmDbConnection);

// A size as people read it ("340 KB", "1.2 GB"), in the writing of the
// user's locale.
QString fncSizeText(qint64 prmBytes);

// The refusal of prmFile, of prmSize bytes, over the limit prmMostBytes, in
// the user's language.
QString fncRefusal(const clsTranslate *prmTranslate, const QString &prmFile, qint64 prmSize, qint64 prmMostBytes);

} // namespace DocumentSizeLimit
