#pragma once

#include "DbConnection.h"

#include <QString>

// A small sample office for a newcomer's first start: a new database made
// the way an installer makes one, filled through the program's own
// classes, with the INI file next to the program that points at it.
namespace SampleOffice {

struct Layout {
    QString iniPath;       // the INI file next to the program
    QString databasePath;  // the database file to make
    QString documentPath;  // the document folder to make
};

// The layout beside a program: <folder>/<program>.ini, and the database
// and documents in <folder>/sample.
Layout layoutFor(const QString &programPath);

// Whether the INI file names a shared database already.
bool isConfigured(const QString &iniPath);

// Fills a database at the current schema with two dossier types (cover
// sheet fields, search fields, a key field and tabs) and a few dozen
// dossiers; Storage/DocumentPath names documentPath. 0, or why not.
QString fill(const DbConnection &connection, const QString &documentPath);

enum class Outcome { Configured, Created, Pointed, Failed };

// Does what the program needs to start on a sample office, and nothing
// when the INI file names a database already. A database file that exists
// is never touched: the INI file is pointed at it as it is. A new database
// appears under its name only when it is whole. *message says what was done.
Outcome prepare(const Layout &layout, QString *message);

} // namespace SampleOffice
