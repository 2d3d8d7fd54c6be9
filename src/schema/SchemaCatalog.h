#pragma once

#include "DbConnection.h"

#include <QString>
#include <QStringList>
#include <QVector>

// The tables, columns and indexes of the current schema, as data the code
// and the tests share. Types are kept per engine in the words of the
// statements that make them; the file database (SQLite) takes the file
// form.
struct ColumnDef {
    QString name;
    QString fileType;      // the file database's declared type
    QString sqlServerType;
    QString mySqlType;
    QString added;         // "base" or the version whose step adds it
};

struct TableDef {
    QString name;
    QString pkName;        // SQL Server constraint name of the key
    QVector<ColumnDef> columns; // the key first
    bool isBase = false;   // one of the ten tables a file database starts with

    const ColumnDef &key() const { return columns.first(); }
    const ColumnDef *column(const QString &name) const;
};

struct IndexDef {
    QString name;
    QString table;
    QStringList columns;
};

namespace SchemaCatalog {

inline const QString kCurrentVersion = QStringLiteral("1.1.8");

// The 26 tables at the current version.
const QVector<TableDef> &tables();
const TableDef *table(const QString &name);
// The 53 indexes at the current version.
const QVector<IndexDef> &indexes();

// The file database's declared type for a column made in the file form.
QString fileTypeFor(const QString &serverType);
// Texts, whatever their declared size, compare without case on the file
// database, as they do on the servers.
inline const QString kFileText = QStringLiteral("TEXT COLLATE NOCASE");
inline const QString kFileKey = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

// Statements that make an empty file database at version "0": the ten base
// tables with their base columns ("Key" and "Order" in place of the later
// "SKey" and "intOrder").
QStringList fileBaseStatements();

// The sixteen tables of a new server database at version 1.0.8, in the
// order they are created.
QStringList serverTableStatements(DbEngine engine);
// The nine stored procedures of a SQL Server database.
QStringList sqlServerProcedures();
// The indexes a new server database is created with.
QStringList serverIndexStatements();

} // namespace SchemaCatalog
