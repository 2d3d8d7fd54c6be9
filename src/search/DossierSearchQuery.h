#pragma once

#include "DbConnection.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

// The statements of the dossier search of one cabinet, without a window:
// the base statement (the select list of the id column and of the value
// column of every search box, on the dossiers of one type), the condition
// of the boxes, the count, and the pages the grid fetches as it shows.
//
// Everything the user typed, the type and a search string handed over by
// another program reach the engine as bound values only. In a prefix
// search "%" and "_" keep their meaning as wildcards; every other
// character is itself (on MySQL a backslash is made plain, where the
// engine would read it as an escape).
//
// The type is found by its TypeId, so dossiers marked as deleted (their
// type negated) are never listed; rows come in the order of one column
// and then of their key, Id, so that a page can go on where the one
// before it ended.
class DossierSearchQuery {
public:
    struct Statement {
        QString sql;
        QVariantList values;
    };

    // One clause of a filled box.
    struct Clause {
        int column = 0;
        QString sql;
        // What the user typed, as sql compares it (for "begins with": the
        // pattern).
        QVariant value;
        // The values of sql's "?", in order.
        QVariantList values;
        // For "begins with": the text before the first wildcard.
        QString prefix;
        bool beginsWith = false;
    };

    // The clauses of the filled boxes.
    struct Condition {
        QString sql;
        QVariantList values;
        QList<Clause> clauses;
        // The grid columns (1, 2, ...) the clauses are on.
        QSet<int> columns;
        // False when nothing is to be listed: no box filled and not all
        // records asked for.
        bool listsRows = false;
    };

    // Where a page starts, in the direction it is fetched.
    enum class Keyset {
        // At an offset from the first row.
        None,
        // After a row whose sort value is not null.
        AfterValue,
        // After a row whose sort value is null.
        AfterNull,
        // The first of the rows whose sort value is null.
        AllNulls,
        // The first of the rows whose sort value is not null.
        AllValues,
    };

    struct Page {
        // Grid column to sort on (1, 2, ...); 0 sorts on the key alone.
        int sortColumn = 0;
        // The order the rows are fetched in: the grid's order, or its
        // reverse when fetching backwards.
        bool descending = false;
        Keyset keyset = Keyset::None;
        // The row the page goes on after (its sort value and Id).
        QVariant anchorValue;
        QVariant anchorId;
        qint64 offset = 0;
        // Rows at most; -1 for every row (the file database only).
        qint64 limit = 0;
        // Walk the search index of the sort column (it must exist).
        bool useSortIndex = false;
        // Rows are found through the boxes' own indexes and sorted by the
        // engine: the anchor then only filters.
        bool filtered = false;
    };

    void setEngine(DbEngine prmEngine) { m_engine = prmEngine; }
    DbEngine engine() const { return m_engine; }

    // The TypeIds of the searched type's key (normally one).
    void setTypeIds(const QList<qint32> &prmTypeIds);
    const QList<qint32> &typeIds() const { return m_typeIds; }

    // The value column (1 to 30) of grid column k = 1, 2, ..., in order.
    void setColumns(const QList<qint32> &prmValueNumbers);
    const QList<qint32> &columns() const { return m_columns; }
    int columnCount() const { return int(m_columns.size()); }
    // The value column of the type's key field (0: none). A number key
    // typed into its box is searched in the form the key field holds it:
    // "00123" finds the key 123, shown "123".
    void setKeyValueNumber(qint32 prmValueNumber) { m_keyValueNumber = prmValueNumber; }
    qint32 keyValueNumber() const { return m_keyValueNumber; }
    // "Value" and the number of grid column k; empty when there is none.
    QString columnField(int prmColumn) const;
    qint32 columnValueNumber(int prmColumn) const;

    // The base statement as built from the type and the columns, or as
    // set; it holds one placeholder per type id (baseValues()).
    QString baseStatement() const;
    QVariantList baseValues() const;
    // Replaces the base statement. Pages of a replaced statement are
    // fetched by offset from its sorted whole, which must still list the
    // columns the grid shows.
    void setBaseStatement(const QString &prmSql);
    bool baseReplaced() const { return !m_replacedBase.isNull(); }

    // The clauses of the boxes' texts (box k at index k - 1). A box whose
    // text is blank, or that has no grid column, adds nothing; a text is
    // used untrimmed. exact compares whole values, otherwise a value must
    // begin with the text. With no box filled, showAll lists every dossier
    // of the type that has a value in the first column (every dossier
    // when there is no column).
    Condition condition(const QStringList &prmBoxTexts, bool prmExact, bool prmShowAll) const;
    // A typed text as the pattern of "begins with".
    static QString likePattern(const QString &prmTyped, DbEngine prmEngine);

    // The number of matches; with prmUpTo > 0, counted no further than
    // that, so that it costs at most that many rows.
    Statement countStatement(const Condition &prmCondition, qint64 prmUpTo = 0) const;
    Statement pageStatement(const Condition &prmCondition, const Page &prmPage) const;
    // The whole sorted result in one statement, as the engine runs it.
    // prmFewRows: a result of a few thousand rows at most, which the server
    // sorts with its values (see the definition).
    Statement fullStatement(const Condition &prmCondition, int prmSortColumn, bool prmDescending,
                            bool prmFewRows = false) const;
    // The keys (Id) of the whole result in the order of fullStatement.
    // With prmSortIndex (the sort column's search index exists) they are
    // read from the indexes alone: the sort column's index in its order,
    // each key looked up among those the boxes' indexes find.
    Statement keysStatement(const Condition &prmCondition, int prmSortColumn, bool prmDescending,
                            bool prmSortIndex = false) const;
    // The rows of the keys given, in no order. The keys are written into
    // the statement as numbers: they are keys this program read from the
    // database, never text anyone typed.
    Statement rowsStatement(const QList<qint64> &prmKeys) const;

private:
    QString typeRestriction() const;
    QString selectList() const;
    QString fromClause(bool useIndexOf, int sortColumn) const;
    QString orderBy(const QString &field, bool descending) const;
    void keysetCondition(const Condition &condition, const Page &page, QString &sql, QVariantList &values) const;

    DbEngine m_engine = DbEngine::Sqlite;
    QList<qint32> m_typeIds;
    QList<qint32> m_columns;
    qint32 m_keyValueNumber = 0;
    QString m_replacedBase;
};
