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
    QString importPath;    // the folder documents are handed over from, beside the store
};

// The layout beside a program: <folder>/<program>.ini, and the database,
// the documents and the import folder in <folder>/sample.
Layout layoutFor(const QString &programPath);

// Whether the INI file names a shared database already.
bool isConfigured(const QString &iniPath);

// Fills a database at the current schema with three dossier types (cover
// sheet fields, search fields, a key field and tabs; the third, for the
// mail program's contacts, without dossiers) and a few dozen dossiers;
// Storage/DocumentPath names documentPath and DossierSettings/ImportDocumentsPath
// names importPath. Empty, or why not.
QString fill(const DbConnection &connection, const QString &documentPath, const QString &importPath);

enum class Outcome { Configured, Created, Pointed, Failed };

// Does what the program needs to start on a sample office, and nothing
// when the INI file names a database already. A database file that exists
// is never touched: the INI file is pointed at it as it is. A new database
// appears under its name only when it is whole. *message says what was done.
Outcome prepare(const Layout &layout, QString *message);

// The sample office on a MariaDB/MySQL server: the program finds a server
// database through the data source ArchivonDb, so the INI file next to it
// names no file database, and the data source is written into a file of
// its own that the program is given as ODBCINI.
struct ServerLayout {
    QString iniPath;        // the INI file next to the program
    QString odbcIniPath;    // the data sources the program is given
    QString sampleDatabase; // the sample's own file database, which the INI may name
    QString documentPath;   // the document folder of the server's sample
    QString importPath;     // the import folder of the server's sample
};

// The layout beside a program for a server database of that name:
// <folder>/<program>.ini, <folder>/sample/odbc.ini, the documents in
// <folder>/sample/Documents-<name> and the import folder <folder>/sample/Import-<name>.
ServerLayout serverLayoutFor(const QString &programPath, const QString &database);

// A name a database may have here: letters, digits and underscores, at
// most 64 characters.
bool isDatabaseName(const QString &name);

// Makes the database on the server when it is missing and fills it as the
// file sample is filled only when it holds no table; a database that holds
// tables is left as it is. Then the data source names it and the INI file
// names no file database. An INI file that names another database than
// the sample's own is never changed (Failed). *message says what was done.
Outcome prepareServer(const ServerLayout &layout, const MySqlParams &server, QString *message);

} // namespace SampleOffice
