#pragma once

#include <QString>

// Small text helpers the whole system shares: separator lists, cutting at
// NUL, the two date forms and safe file names.
//
// A separator list is split at each occurrence of the separator, searching
// from the left without overlap; k occurrences give k + 1 items, numbered
// from 1. Items may be empty. Comparison is exact (case-sensitive).
namespace SimpelFunc {

// The line break of the program's messages and of the texts it stores, as
// the office's earlier data has them.
inline const QString kCrLf = QStringLiteral("\r\n");

// Number of items, at least 1. An empty separator never splits: the whole
// text is one item.
qint32 fncCountItems(const QString &prmText, const QString &prmSeparator);

// Item prmIndex; the empty text past the last item, the whole text for an
// index of 0 or below.
QString fncGetItem(const QString &prmText, qint32 prmIndex, const QString &prmSeparator);

// Puts prmValue at prmIndex, padding with empty items when the list is
// shorter. The new list is returned and also written back into prmText.
QString fncReplaceItem(QString &prmText, const QString &prmValue, qint32 prmIndex,
                       const QString &prmSeparator);

// Removes item prmIndex. The new list is returned and also written back
// into prmText.
QString fncDeleteItem(QString &prmText, qint32 prmIndex, const QString &prmSeparator);

// Cuts prmText at its first NUL character, if any.
void fncCutAtNull(QString &prmText);

// Stored yyyymmdd becomes shown dd-mm-yyyy; a typed day, month and year
// with non-digit separators becomes yyyymmdd (or yymmdd for a two-digit
// year). Anything else comes back unchanged.
QString fncFormatDate(const QString &prmDate);

// Replaces the nine characters a Windows file name cannot hold by _0_ .. _8_.
QString fncSafeFileName(const QString &prmName);

// Whether a text reads as a whole number: an optional sign and ASCII
// digits, nothing else (no blanks, no separators of any locale), within 32
// bits; the number goes to *prmValue. Every place that tells a numeric
// dossier key from a text key asks this, so that a key is stored, looked up
// and searched in the same column everywhere.
bool isWholeNumber(const QString &prmText, qint32 *prmValue = nullptr);

// The number a stored text starts with, as stored positions and switches
// have always been read: blanks before it allowed, anything after it
// ignored, 0 when the text starts with no number.
double fncVal(const QString &prmText);

// The text without leading and trailing spaces; tabs, line breaks and other
// blanks stay, as in texts whose items are split at spaces or tabs.
QString fncTrimSpaces(const QString &prmText);

// Whether a user may pass a ";"-list of users and groups: an item with a
// capital letter names a group (matched against the user's ";"-separated
// groups), an item without one names a user; both compare without case.
// An empty list admits every user whose name is not empty.
bool fncUserInList(const QString &prmUserName, const QString &prmUserGroups, const QString &prmList);

} // namespace SimpelFunc
