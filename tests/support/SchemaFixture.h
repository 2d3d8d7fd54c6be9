#pragma once

#include "DbConnection.h"

#include <QString>
#include <QStringList>

// Brings a fresh test database to the current schema the way the program
// does: a file database starts from the ten base tables at version "0", a
// server database from the server schema creation.
bool bringToCurrentSchema(const DbConnection &connection, QString *why);
// Only the first half of that: a file database at version "0", or a server
// database as the server creation makes it (version 1.0.8).
bool createStartingSchema(const DbConnection &connection, QString *why);

// The one-value answer of a query ("select count(*) ..."), or a null value.
QVariant scalar(const DbConnection &connection, const QString &sql, const QVariantList &values = {});

// Makes the database refuse to write a row of table (event "INSERT",
// "UPDATE" or "DELETE") when condition holds (written with NEW.column or
// OLD.column), so that a test can fail a unit of work part-way. The
// trigger is named trgRefuse<table>.
bool refuseRowsWhen(const DbConnection &connection, const QString &table, const QString &event,
                    const QString &condition, QString *why);
