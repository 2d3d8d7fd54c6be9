#pragma once

#include "DatabaseImport.h"
#include "DbConnection.h"
#include "DbError.h"
#include "PreparedStatement.h"
#include "Recordset.h"

#include <QByteArray>
#include <QList>
#include <QSqlDriver>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>
#include <limits>

class ImportPlan;

// What every road of the import shares: the two databases and how the work
// is cut up, the names and values as they cross from the source to the
// target, and what a column of the target takes.
namespace ImportValues {

// The most values one statement binds; every engine takes this many.
constexpr int kMostValuesPerStatement = 999;

// What the copy of a table works with: the databases, the plan of the whole
// import (null when none was made: the ids are copied as they are), the
// progress and the size of the units of work.
struct Context {
    DbConnection from;
    DbConnection to;
    const ImportPlan *plan = nullptr;
    std::function<void(const DatabaseImport::Progress &)> progress;
    qint64 unitRows = 200000;
    int unitMilliseconds = 100;
    qint64 mostKnownKeys = 2000000;
    qint64 engineCopyFrom = 1000;
};

QString quoted(const DbConnection &connection, const QString &name, QSqlDriver::IdentifierType type);

// Whether a value reads, without its blanks and case, as the text.
bool sameText(const QVariant &value, const char *text);

// A key the way the engines compare texts at most loosely: without case,
// accents or trailing blanks. Two keys the target may take for equal are
// equal here; the target itself decides.
QString looseKey(const QVariantList &values);

// A key of whole numbers (or nulls) as one byte string; false when a value
// is anything else, whose comparison only the target can make.
bool wholeNumberKey(const QVariantList &values, QByteArray &key);

// A value as it goes into the target, as the program has always written
// copied values: null stays null, a yes/no value is 1 or 0, a text loses
// its outer blanks and an empty one becomes null, an empty number 0.
QVariant copiedValue(const QVariant &value, ado::DataType type);

// Every row of a statement, each as its values.
[[nodiscard]] DbError readRows(const DbConnection &connection, const QString &sql, QList<QVariantList> &rows);

// A setting of a database, trimmed; empty when it has none.
QString settingOf(const DbConnection &connection, const QString &section, const QString &key);

// The most a stable id, or a reference to one, may be, and negated the
// least: far from the ends of 64-bit numbers, so that an id negated (a
// deleted dossier's type), or the ids given past the highest, stay numbers.
constexpr qint64 kMostId = std::numeric_limits<qint64>::max() / 2;
// What an id read beyond them stands for: an id no row has.
constexpr qint64 kNoSuchId = -kMostId - 1;

// A stable id as read, or 0 when there is none; kNoSuchId beyond kMostId.
qint64 idOf(const QVariant &value);
qint64 boundedId(qint64 id);

// Adds a row to the rows an import line names, as long as there are few.
void nameRow(QStringList &named, const QString &row);

// A column of the target as its declared type limits what it takes.
struct TargetColumn {
    enum class Kind { Other, Text, WholeNumber, YesNo };
    QString name;
    Kind kind = Kind::Other;
    // Whole numbers: the least and the most.
    qint64 least = 0;
    qint64 most = 0;
    // Texts: the most characters, or UTF-8 bytes; 0 for no limit.
    qint64 characters = 0;
    qint64 bytes = 0;
};
TargetColumn targetColumn(const QString &name, const QString &declaredType);
// The same for a column of a table of the import: one that holds a stable
// id or refers to one takes no whole number beyond kMostId.
TargetColumn targetColumn(const QString &table, const QString &name, const QString &declaredType);

// Why a value, as it goes into the target (copiedValue), does not fit the
// target's column: a text for the translator; empty when it fits.
DatabaseImport::Refusal misfit(const QVariant &copied, const TargetColumn &column);

// The columns a table's copy writes: every column of the source's rows but
// the first, typed as the target takes them.
struct CopiedColumns {
    QStringList names;
    // As copiedValue converts them: yes/no where the target's column is one.
    QVector<ado::DataType> types;
    QVector<TargetColumn> target;
    int size() const { return int(names.size()); }
    // The place of a column among them, without case; -1 when none.
    int indexOf(const QString &name) const;
    // A row of the source, its values by their place there (the first
    // column is the source's key), as it goes in: the values, and why they
    // do not fit the target's columns (the first reason, naming its
    // column), or nothing when they do.
    [[nodiscard]] DatabaseImport::Refusal convert(const std::function<QVariant(int)> &sourceValue,
                                                  QVariantList &values) const;
};
CopiedColumns copiedColumns(const PreparedStatement &sourceRows, const DbConnection &to, const QString &table);

} // namespace ImportValues
