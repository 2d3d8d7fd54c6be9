#pragma once

#include "DbConnection.h"

#include <QString>
#include <QStringList>

#include <functional>

// Where the main program's databases are, read the one way the main
// program reads it, for the main program and for the programs that work on
// its database beside it (the automation library). The INI file next to the
// main program, section [settings], names the files and may offer several
// shared databases to choose from; without a name there, the unixODBC data
// source of that name decides.
namespace DatabaseLocation {

// Shows the lines of a choice of databases and gives the index chosen
// (0 for the first; -1 for none of them).
using Chooser = std::function<qint32(const QStringList &)>;

// <folder of the program>/<program file name without its extension>.ini
QString iniPathBeside(const QString &prmProgramPath);

// Locates the database of data source prmName: 0 with the file in prmPath
// (which may be empty), -1 for a SQL Server source, -2 for a MySQL source
// (the path then empty). Only the shared database may be one of several;
// prmChoose picks it, and without a chooser the first is taken. An
// unreadable count of databases in the INI file is an error: the result is
// then 0, prmPath is left as it was and *prmError says why.
[[nodiscard]] qint32 fncGetDbPath(const QString &prmIniPath, const QString &prmName, QString &prmPath,
                                  const Chooser &prmChoose = {}, DbError *prmError = nullptr);

// Opens a located database file. A missing file is never made (that is the
// restore's work, and only on purpose), and a file that is no database
// does not count as open. A null connection when it did not open, and then
// in *prmError ENOENT for a missing file, else the engine's number; its
// description is the whole message to show.
[[nodiscard]] DbConnection openFile(const QString &prmPath, DbError *prmError = nullptr);

} // namespace DatabaseLocation
