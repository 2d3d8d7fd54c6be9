#pragma once

#include "DbConnection.h"
#include "Recordset.h"

#include <QString>
#include <QVariantList>

namespace modData {

// The one way the program runs a statement: the set comes back always,
// open when the statement produced rows, closed otherwise; a refused
// statement leaves its error on the set (and in the log), no dialog.
// On MySQL every backslash of the statement text is doubled first, because
// the server reads a backslash in a literal as an escape.
RecordsetPtr fncOpenRecordset(const QString &prmSql, qint32 prmCommandType,
                              const DbConnection &prmDbConnection);
// The same with values bound to the statement's "?" placeholders: the form
// for every value that comes from outside the program's own code. Bound
// values reach the engine as they are, without doubling.
// Prepare::Kept keeps the statement prepared on the connection for its next
// runs (see Prepare).
RecordsetPtr fncOpenRecordset(const QString &prmSql, qint32 prmCommandType,
                              const DbConnection &prmDbConnection, const QVariantList &prmValues,
                              Prepare prmPrepare = Prepare::Once);

bool fncIsMySql(const DbConnection &prmDbConnection);

// A text as SQL value: single quotes doubled, quoted when prmQuote; the
// empty text is the word null either way. Safe in a statement run through
// fncOpenRecordset or dbExecute on every engine: on MySQL both double the
// statement's backslashes.
QString fncSqlString(const QString &prmText, bool prmQuote);
QString fncZeroIfEmpty(const QString &prmText);
// The value of a field on its set's current row as SQL value text, by the
// field's type; used when rows are copied from one database into another.
QString fncFieldToSql(const Field &prmField);

} // namespace modData
