#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QStringList>

// The indexes that let the look-up of a dossier by its type and key (every
// new dossier makes one) find its row without reading the whole table.
// They are the program's own, next to the schema's, and named apart from
// its indexes; the schema is otherwise left as it is.
namespace modKeyIndexes {

// The names of the two indexes, on (DossierType, DossierId) and
// (DossierType, DossierIdText) of tblDossierReference.
QStringList fncKeyIndexNames();

// Makes whichever of the two indexes is missing; safe to call on every
// start and after every upgrade, also by two programs at once. The first
// error, or none.
DbError fncEnsureKeyIndexes(const DbConnection &prmDbConnection);

} // namespace modKeyIndexes
