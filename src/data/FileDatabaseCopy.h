#pragma once

#include "DbConnection.h"
#include "DbError.h"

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
