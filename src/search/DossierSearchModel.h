#pragma once

#include "DbConnection.h"
#include "DbError.h"
#include "DossierSearchQuery.h"
#include "RowPage.h"
#include "RowReader.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <memory>

// The result of a dossier search as the grid shows it: column 0 the id
// column, column k the value column of search box k. The model holds no
// more than a few pages of rows, the ones on screen and one beside them;
// it fetches a page when the grid asks for a row of it, with a bound
// statement that goes on after the row where the page before ended
// (or, after a jump, from an offset). The number of rows comes from a
// count of its own, asked for after the first rows are on screen.
//
// How a page is found depends on the result. When the boxes filled are
// on the sort column alone, the sort column's search index gives the rows
// in order from the first on. Otherwise a count that goes no further than
// the walk's threshold decides how the first page is found: many matches
// are met soon enough by walking the sort column's index; few (then
// counted whole) are found through the index of the box and sorted by the
// engine. The pages after it come from the keys of every match,
// read once in the grid's order when the grid first goes beyond the first
// page (the engine finds them through the box's index and sorts them
// once), each page then its rows by their keys: neither walking the whole
// type to test the boxes nor sorting every match again for each page.
// Reading the keys before the first page would make the first rows wait
// for the whole result's sort.
//
// On the file database the keys are read in one pass over the whole
// sorted result, forward, as far as the grid asks: a grid walked from its
// first row to its last gets every page from that pass, reading each row
// once as the engine does. Where the engine sorts the matches, the first
// page is the start of that pass (it costs the sort either way); walking
// the sort column's index, the pass goes on after the first page's last
// row, as its pages would. The pass holds the file's read lock, so it
// ends with the turn of the event loop (reading the rest of the keys
// only, once the grid went beyond its first page); the pages after that
// are read by their keys.
//
// The server hands a result over whole, so a pass there holds every row
// of the result in the client at once: it is taken for a result of up to
// kServerPassUpTo rows, and holds no lock there, so it stays open as long
// as the result. For a larger one the keys are read apart, from the
// indexes alone where the sort column has its search index, so that only
// the pages read rows, or the pages walk the sort column's index. A
// result of a few first pages, or one the held pages take, found through
// the boxes' index, has its sorted rows read whole with its first page,
// in one statement, which costs the server no more than its keys would,
// and holds the pages the grid shows first.
class DossierSearchModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    // The first page holds what a screen shows, so that it comes at once;
    // the pages after it are larger, each statement costing its own
    // start-up.
    static constexpr int kDefaultFirstPage = 100;
    static constexpr int kDefaultPageSize = 2000;
    // Pages held at once: the rows on screen and a page beside them.
    static constexpr int kPagesHeld = 3;
    // From this many matches on, a page walks the sort column's index.
    static constexpr qint64 kDefaultWalkFrom = 10000;
    // Keys in one statement that reads rows by their keys.
    static constexpr int kKeysPerStatement = 500;
    // On the server, up to this many first pages of matches filtered on
    // other columns than the sort's, or as many as the held pages take,
    // are read whole, in one statement, from the start.
    static constexpr qint64 kKeysFirstPages = 10;
    // On a server, a result of up to this many rows is read after its
    // first page in one pass as the grid goes on, the client holding it
    // whole (some ten megabytes at most); a larger one page by page.
    static constexpr qint64 kServerPassUpTo = 100000;
    // Prepared statements kept at most.
    static constexpr int kStatementsKept = 32;

    explicit DossierSearchModel(QObject *parent = nullptr);
    ~DossierSearchModel() override;

    void setDbConnection(const DbConnection &prmDbConnection);
    DbConnection dbConnection() const { return m_connection; }

    // Searches the dossiers of the type of that key, grid column k showing
    // value column prmValueNumbers[k - 1]; unbinds, finds the type's
    // TypeId and learns which search indexes exist now. The captions go
    // back to the column names and the order to none.
    void setSearchColumns(const QString &prmDossierType, const QList<qint32> &prmValueNumbers);
    // Replaces the base statement (see DossierSearchQuery); unbinds.
    void setBaseStatement(const QString &prmSql);
    const DossierSearchQuery &query() const { return m_query; }

    void setPageSize(int prmFirstRows, int prmRows);
    int firstPageSize() const { return m_firstPage; }
    int pageSize() const { return m_pageSize; }
    // The most matches read whole in one statement (see kKeysFirstPages).
    qint64 wholeReadUpTo() const;
    void setWalkFrom(qint64 prmRows) { m_walkFrom = prmRows; }
    void setServerPassUpTo(qint64 prmRows) { m_serverPassUpTo = prmRows; }

    // Lists what the condition selects, in the order set; a condition
    // that lists nothing leaves the model unbound.
    void search(const DossierSearchQuery::Condition &prmCondition);
    // No result: the columns stay, without rows.
    void unbind();
    bool isBound() const { return m_bound; }

    // The order of the rows: grid column (0 = none) and direction. A bound
    // result is listed again in the new order, or, when a search follows at
    // once, dropped if the order changes and else left to that search.
    void setSortOrder(int prmColumn, bool prmDescending, bool prmListAgain = true);
    int sortColumn() const { return m_sortColumn; }
    bool sortDescending() const { return m_descending; }

    // The number of rows, once counted; -1 before.
    qint64 resultCount() const { return m_count; }
    bool countKnown() const { return m_count >= 0; }
    // Counts now instead of after the first rows are shown.
    void fetchCountNow();

    // A value of a row by the result column's name (without case); null
    // when there is no such row or column.
    QVariant value(int prmRow, const QString &prmColumn) const;
    // The names of the result's columns, once rows were read.
    const QStringList &resultColumns() const { return m_columnNames; }

    int pagesHeld() const { return int(m_pages.size()); }
    // The statements run since the last search (for the tests and the
    // benchmark).
    int statementsRun() const { return m_statementsRun; }
    // The first error of the current result, if any.
    const DbError &lastError() const { return m_error; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value,
                       int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

Q_SIGNALS:
    // The count has come (or a search without rows beyond its first page).
    void counted(qint64 count);

private:
    enum class Strategy { Walk, Filter, Offset };
    struct PageRows {
        RowPage rows;
        quint64 usedAt = 0;
    };

    void refreshIndexes();
    void clearResult();
    void dropStatements() const;
    void listFirstPage();
    Strategy chooseStrategy();
    qint64 runCount(qint64 prmUpTo = 0);
    void scheduleCount();
    // The page that holds the row, and where in it; null when there is
    // no such row.
    const RowPage *row(int prmRow, qsizetype *at) const;
    const PageRows &page(qint64 prmPage) const;
    qint64 pageOf(qint64 row) const;
    qint64 pageStart(qint64 page) const;
    qint64 pageRows(qint64 page) const;
    RowPage fetchPage(qint64 prmPage) const;
    // The rows after (or before) the row anchor of the page.
    RowPage fetchAfter(const RowPage &rows, qsizetype anchor, bool backwards, qint64 limit) const;
    RowPage fetchAt(qint64 offset, qint64 limit, bool backwards) const;
    RowPage run(const DossierSearchQuery::Page &request, qint64 limit) const;
    bool pagesByKeys() const;
    bool readKeys() const;
    RowPage fetchByPass(qint64 start, qint64 limit, bool *read) const;
    // The pass's statement run anew: the one kept from the last pass when
    // its text is the same, else one of its own.
    std::unique_ptr<RowReader> passExecuted(const QString &sql, const QVariantList &values) const;
    // The pass ended, its statement kept for the next.
    void keepPass() const;
    void endPass() const;
    // The whole sorted result in one statement: its first limit rows, the
    // pages held beside them kept, and every key; *read false when it
    // failed.
    RowPage fetchWhole(qint64 limit, bool *read) const;
    RowPage fetchByKeys(qint64 start, qint64 limit) const;
    // The rows of the query, to its end; *whole, when given, false when a
    // row could not be fetched.
    RowPage read(RowReader &query, qint64 expected, bool *whole = nullptr) const;
    // The statement, prepared once per connection; null when it cannot
    // be (the error kept), or, with dropped given, when the server
    // dropped the connection (*dropped set and nothing kept: the caller
    // runs it once more, on a new one).
    // Streamed, a server's answer is read as the server sends it: the
    // caller reads it to its end before any other statement runs.
    RowReader *prepared(const QString &sql, bool *dropped = nullptr,
                        RowReader::Answer answer = RowReader::Answer::Held) const;
    // The statement prepared, bound and run: the query to read, or null
    // (the error kept).
    RowReader *executed(const QString &sql, const QVariantList &values,
                        RowReader::Answer answer = RowReader::Answer::Held) const;
    // A statement of its own, not kept: prepared, bound and run, once more
    // on a connection made again; null when it cannot be (the error kept).
    // Gathered, a server's answer is read whole as the server sends it
    // before the reader hands out its first row.
    std::unique_ptr<RowReader> executedApart(const QString &sql, const QVariantList &values,
                                             bool gathered = false) const;
    void keep(const DbError &error) const;
    int sortValueColumn() const;

    DbConnection m_connection;
    DossierSearchQuery m_query;
    QSet<qint32> m_indexed;
    int m_firstPage = kDefaultFirstPage;
    int m_pageSize = kDefaultPageSize;
    qint64 m_walkFrom = kDefaultWalkFrom;
    qint64 m_serverPassUpTo = kServerPassUpTo;
    QStringList m_captions;

    bool m_bound = false;
    DossierSearchQuery::Condition m_condition;
    Strategy m_strategy = Strategy::Walk;
    int m_sortColumn = 0;
    bool m_descending = false;
    qint64 m_count = -1;
    // Rows shown before the count has come: those of the first page.
    qint64 m_firstRows = 0;
    quint64 m_generation = 0;

    mutable QHash<qint64, PageRows> m_pages;
    // The keys of every match in the grid's order, once read (or those
    // the pass has gone by).
    mutable QList<qint64> m_keys;
    mutable bool m_keysRead = false;
    // The whole sorted result, read forward as the grid walks it, and the
    // number of rows it has gone by. Not one of m_statements: a page may
    // run the same statement while the pass is open.
    mutable std::unique_ptr<RowReader> m_pass;
    mutable QString m_passSql;
    mutable quint64 m_passOn = 0;
    mutable qint64 m_passAt = 0;
    // The statement of the last pass, ended, and its text: a letter more in
    // a box passes over the same statement with other values.
    mutable std::unique_ptr<RowReader> m_passKept;
    mutable QString m_passKeptSql;
    mutable quint64 m_passKeptOn = 0;
    mutable quint64 m_clock = 0;
    mutable QStringList m_columnNames;
    mutable DbError m_error;
    mutable int m_statementsRun = 0;
    // Prepared statements by their text, kept from one search to the next
    // on the same columns: a letter more in a box runs the same statements
    // with other values, which then need not be prepared again. They go
    // before the connection does.
    mutable QHash<QString, RowReader *> m_statements;
    // The connection's generation the statements were prepared on.
    mutable quint64 m_preparedOn = 0;
};
