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
