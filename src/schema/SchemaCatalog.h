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
    int fileSize = 0;      // the most characters a file-database text holds; 0: no limit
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

// The file database's declared type for a column made in the file form,
// from its type in the words of the original statement ("TEXT(50)",
// "CHAR(255)", "MEMO", "LONG" …); *size receives a text's size (0 for no
// limit). Texts compare without case on the file database, as they do on
// the servers; a sized text is a VARCHAR, which keeps text affinity.
QString fileTypeFor(const QString &serverType, int *size = nullptr);
inline const QString kFileText = QStringLiteral("TEXT COLLATE NOCASE");
inline const QString kFileKey = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

// The file database's definition of one column of the catalogue, as a
// CREATE TABLE or ADD COLUMN writes it: a text of a given size refuses
// longer text, as the servers do ("TabType VARCHAR(50) COLLATE NOCASE
// CHECK (length(TabType) <= 50)"). The former names "Key" and "Order" give
// the definition of SKey and intOrder under that name.
QString fileColumn(const QString &table, const QString &column);
// A file-form CREATE TABLE: the table's key, then the columns named.
QString fileCreateTable(const QString &table, const QStringList &columns);

// Statements that make an empty file database at version "0": the ten base
// tables with their base columns ("Key" and "Order" in place of the later
// "SKey" and "intOrder"); a table that is there already is left alone.
QStringList fileBaseStatements();

// The sixteen tables of a new server database at version 1.0.8, in the
// order they are created.
QStringList serverTableStatements(DbEngine engine);
// The nine stored procedures of a SQL Server database.
QStringList sqlServerProcedures();
// The indexes a new server database is created with.
QStringList serverIndexStatements();

} // namespace SchemaCatalog
