#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QSet>
#include <QStringList>

// The indexes the program adds to tblDossierReference beside the schema's
// own, named apart from them; the schema is otherwise left as it is.
// - The key indexes let the look-up of a dossier by its type and key
//   (every new dossier makes one) find its row without reading the table.
// - The search indexes, one per value column that some dossier type
//   searches on, on (DossierType, Value<n>): they give the search of a
//   cabinet its rows in the order of a column, a page at a time, and
//   narrow a typed beginning to its range. The schema indexes only the
//   first nine value columns, and those without the type.
namespace modKeyIndexes {

// The names of the two key indexes, on (DossierType, DossierId) and
// (DossierType, DossierIdText) of tblDossierReference.
QStringList fncKeyIndexNames();

// Makes whichever of the two key indexes is missing; safe to call on every
// start and after every upgrade, also by two programs at once. The first
// error, or none.
DbError fncEnsureKeyIndexes(const DbConnection &prmDbConnection);

// The name of the search index of value column prmValueNumber (1 to 30).
QString fncSearchIndexName(qint32 prmValueNumber);

// The value columns (numbers 1 to 30) that are search fields of some
// dossier type: the place of each field marked as search field among its
// type's fields in their order. Empty, with *prmError set, when the fields
// cannot be read.
QList<qint32> fncSearchFieldNumbers(const DbConnection &prmDbConnection, DbError *prmError = nullptr);

// Makes the missing search indexes of the value columns given, or of every
// search field of every type when none are given; as safe to repeat as the
// key indexes. The first error, or none.
DbError fncEnsureSearchIndexes(const DbConnection &prmDbConnection, const QList<qint32> &prmValueNumbers = {});

// The value columns whose search index exists now.
QSet<qint32> fncExistingSearchIndexes(const DbConnection &prmDbConnection, DbError *prmError = nullptr);

} // namespace modKeyIndexes
