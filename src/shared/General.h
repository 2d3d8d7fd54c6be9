#pragma once

#include "DbConnection.h"

namespace General {

// Yes when the connection reaches the file database (the SQLite file that
// stands where the embedded file database stands).
bool fncIsMsAccess(const DbConnection &prmDbConnection);

} // namespace General
