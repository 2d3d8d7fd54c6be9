#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "Recordset.h"

#include <QString>
#include <QVariantList>

// Runs an insert of one row, values bound as dbExecute binds them, and
// gives the key the engine numbered the row with (its autonumber) in
// *newKey: 0 when the engine tells none, and the caller then finds the row
// by a value of its own. An insert that may insert nothing (one that
// selects its row) tells in *rowsAffected whether it did.
DbError dbInsert(const DbConnection &connection, const QString &sql, const QVariantList &values, qint64 *newKey,
                 qint64 *rowsAffected = nullptr, Prepare prepare = Prepare::Once);
