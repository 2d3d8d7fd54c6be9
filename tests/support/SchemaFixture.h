#pragma once

#include "DbConnection.h"

#include <QString>
#include <QMap>
#include <QStringList>
#include <QVector>

// Brings a fresh test database to the current schema. The schema is built
// once per test run the way the program builds it and kept as a template
// (in ARCHIVON_TEST_TEMPLATES, which the test script sets); every database
// after that starts as a copy of the template. Without that folder each
// call builds the schema itself.
bool bringToCurrentSchema(const DbConnection &connection, QString *why);
// Builds the schema the way the program does: a file database starts from
// the ten base tables at version "0", a server database from the server
// schema creation; then the upgrade.
bool buildCurrentSchema(const DbConnection &connection, QString *why);
// Only the first half of that: a file database at version "0", or a server
// database as the server creation makes it (version 1.0.8).
bool createStartingSchema(const DbConnection &connection, QString *why);

// A table's columns as the engine reports them, in order.
struct ActualColumn {
    QString name;
    QString type;
};
QVector<ActualColumn> actualColumns(const DbConnection &connection, const QString &table);
// Index name → "table:column,column" (lower case), from the engine's own
// catalogue; the keys' own indexes left out.
QMap<QString, QString> actualIndexes(const DbConnection &connection);
// The schema version the database records, or a null text.
QString schemaVersion(const DbConnection &connection);

// The one-value answer of a query ("select count(*) ..."), or a null value.
QVariant scalar(const DbConnection &connection, const QString &sql, const QVariantList &values = {});

// Makes the database refuse to write a row of table (event "INSERT",
// "UPDATE" or "DELETE") when condition holds (written with NEW.column or
// OLD.column), so that a test can fail a unit of work part-way. The
// trigger is named trgRefuse<table>.
bool refuseRowsWhen(const DbConnection &connection, const QString &table, const QString &event,
                    const QString &condition, QString *why);
