#pragma once

#include "DbConnection.h"

struct sqlite3;

// The engine's own handle of an open file database's connection, for the
// few jobs Qt's driver has no form for; null for any other connection.
sqlite3 *sqliteHandle(const DbConnection &connection);
