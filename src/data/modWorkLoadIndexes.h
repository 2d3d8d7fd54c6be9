#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QStringList>

// The indexes the workload needs to list the dossier tabs that miss
// documents without reading every checklist row, and to keep the tabs'
// checklist rows in line with the checklists without reading every tab:
// checklist rows by the number needed and present (with their tab), and by
// their tab and text; a type's dossiers by their key and by their first
// value (the grid's first order); a dossier's tabs by tab type. The
// program's own, named apart from the schema's indexes.
namespace modWorkLoadIndexes {

QStringList fncWorkLoadIndexNames();

// Makes whichever of the indexes is missing; safe to call on every start,
// also by two programs at once. An index that cannot be made does not keep
// the others from being made. The first error, or none.
DbError fncEnsureWorkLoadIndexes(const DbConnection &prmDbConnection);

} // namespace modWorkLoadIndexes
