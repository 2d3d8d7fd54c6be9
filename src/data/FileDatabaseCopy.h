#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QString>
#include <QVector>

// The whole of one file database into another, by the engine, page by
// page: the source is read as it stood at one moment, and the target is
// written in one unit of work (a copy stopped half-way leaves it whole). A
// target another program is writing is waited for a while. Both must be
// open file databases and the target must have no unit of work open; the
// target's idea of its tables is forgotten after the copy.
[[nodiscard]] DbError copyFileDatabase(const DbConnection &prmFrom, const DbConnection &prmTo);

// Functions a statement on a file database's connection can convert values
// with as a value is copied from another database of the program (the
// import's copiedValue()): axcopiedtext(x), a text without its outer blanks
// (those QString::trimmed takes off) and null when empty; axcopiednumber(x),
// a whole number for a column of whole numbers, also from a text that
// reads as one without its outer blanks or a fraction without a fraction's
// part, 0 for an empty text; axcopiedyesno(x), 1 or 0 as QVariant::toBool
// reads it; axwholeid(x), a whole number or null as it is. Null stays
// null. A value they cannot convert so (binary data, a NUL in a text, a
// fraction where a text, a whole number or an id is meant, a text that is
// no whole number where one is meant) fails the statement, so that the
// caller copies its rows another way. Registered anew on every call.
[[nodiscard]] DbError addCopiedValueFunctions(const DbConnection &prmConnection);

// What a column of a copy's target takes, as a test of the source's rows
// sees it: any value but binary data; a whole number from least to most; a
// text of at most characters characters and bytes UTF-8 bytes (0: no
// limit).
struct CopiedColumnLimit {
    enum class Kind { Any, Text, WholeNumber };
    Kind kind = Kind::Any;
    qint64 least = 0;
    qint64 most = 0;
    qint64 characters = 0;
    qint64 bytes = 0;
};

// Registers prmName(first, v1, …, vn) on a file database's connection: 1
// when a value may not fit its column, vi being described by
// prmLimits[first + i - 1]; else 0. Binary data, a fraction, a text where a
// whole number goes or a whole number outside its range, and a text (or a
// whole number written as one) that holds a NUL, is no clean UTF-8 or may
// be longer than its column takes, all say 1. It may say 1 of a value that
// fits once converted, never 0 of one that does not: the copy only judges
// for itself the rows it names. A statement names at most 100 values a call.
[[nodiscard]] DbError addMayMisfitFunction(const DbConnection &prmConnection, const QString &prmName,
                                           const QVector<CopiedColumnLimit> &prmLimits);
