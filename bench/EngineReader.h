#pragma once

#include "DbConnection.h"

#include <QString>
#include <QVariantList>

// The engine's own reading of a statement, as a program written against the
// engine's client library would read it: the statement run on the
// connection's own handle, every value of every row fetched, without a
// query class between. The reference a benchmark compares the program's
// reading with.
namespace enginereader {

// The number of rows, or -1 with *why set. The values fill the statement's
// "?" in order (on the server as literals, as its text protocol takes them).
qint64 readAll(const DbConnection &connection, const QString &sql, const QVariantList &values, QString *why);

} // namespace enginereader
