#pragma once

#include "DatabaseImport.h"
#include "DbConnection.h"

// The check of a source before anything of it is read into the target:
// whether it is another database of this program that this program can
// import. It reads only the source's catalogue, its version row and its
// tables' columns, and writes nothing anywhere.
namespace ImportCheck {

// Refuses a source that is not open, that is the target itself, one whose
// tables the import reads are not all tables (a view or a virtual table in
// their place runs what the source's maker wrote when it is read), whose
// schema is older than DatabaseImport::oldestSource() or newer than this
// program's, or that lacks a column the import reads at the version it
// claims (or holds one the program does not know). Tables, views and
// triggers that are not the program's may be there: nothing reads them.
DatabaseImport::Refusal fncCheckSource(const DbConnection &prmFrom, const DbConnection &prmTo);

} // namespace ImportCheck
