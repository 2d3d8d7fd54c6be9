#pragma once

#include <QString>

// What the file system takes as the name of one file.
namespace FileNames {

// Bytes in one name (not a path) on the file systems here.
constexpr qsizetype kMostNameBytes = 255;

// prmName cut to at most prmMostBytes bytes as the file system stores it:
// the part before the extension is shortened, at a character boundary, so
// that the extension stays; a name that fits comes back as it is.
QString fncFit(const QString &prmName, qsizetype prmMostBytes = kMostNameBytes);

} // namespace FileNames
