#include "DossierSearchModel.h"

#include "Recordset.h"
#include "modKeyIndexes.h"

#include <QLoggingCategory>
#include <QSqlError>
#include <QTimer>

#include <algorithm>

Q_LOGGING_CATEGORY(lcSearch, "archivon.search")

namespace {

// A server's answer held whole in the client, as a pass needs it, but read
// as the server sends it into rows of the client's own: the client's work
// on a row overlaps the server's on the next, where an answer the client
// library keeps is only taken apart once the server has sent its last row.
// The rows are handed out from there; the connection is free again as
// soon as the statement has run.
class GatheredReader final : public RowReader {
public:
    explicit GatheredReader(std::unique_ptr<RowReader> streamed)
        : m_streamed(std::move(streamed))
    {
    }

    bool isPrepared() const override { return m_streamed->isPrepared(); }

    bool exec(const QVariantList &values) override
    {
        finish();
        m_names.clear();
        if (!m_streamed->exec(values)) {
            m_error = m_streamed->lastError();
            return false;
        }
        const int columns = m_streamed->columnCount();
        for (int i = 0; i < columns; ++i)
            m_names << m_streamed->columnName(i);
        m_rows = RowPage(columns);
        while (m_streamed->next())
            m_rows.appendRow(*m_streamed);
        m_error = m_streamed->lastError();
        m_streamed->finish();
        // A row that could not be read fails the statement, as a held
        // answer that could not be taken over does.
        if (m_error.isValid()) {
            m_rows = RowPage();
            return false;
        }
        return true;
    }

    int columnCount() const override { return int(m_names.size()); }
    QString columnName(int column) const override { return m_names.value(column); }

    bool next() override
    {
        if (m_at + 1 >= m_rows.size()) {
            m_at = m_rows.size();
            return false;
        }
        ++m_at;
        return true;
    }

    QVariant value(int column) const override { return m_rows.value(m_at, column); }
    Raw raw(int column) const override { return m_rows.raw(m_at, column); }

    bool wholeNumber(int column, qint64 &number) const override
    {
        const Raw held = m_rows.raw(m_at, column);
        if (held.kind != Raw::Kind::Integer)
            return false;
        number = held.integer;
        return true;
    }

    void finish() override
    {
        m_rows = RowPage();
        m_at = -1;
    }

    // Before it ran, why it could not be prepared.
    QSqlError lastError() const override { return m_error.isValid() ? m_error : m_streamed->lastError(); }

private:
    std::unique_ptr<RowReader> m_streamed;
    QStringList m_names;
    RowPage m_rows;
    qsizetype m_at = -1;
    QSqlError m_error;
};

} // namespace

DossierSearchModel::DossierSearchModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

DossierSearchModel::~DossierSearchModel()
{
    dropStatements();
}

void DossierSearchModel::setDbConnection(const DbConnection &prmDbConnection)
{
    beginResetModel();
    clearResult();
    dropStatements();
    m_bound = false;
    ++m_generation;
    m_connection = prmDbConnection;
    m_query.setEngine(prmDbConnection.isNull() ? DbEngine::Sqlite : prmDbConnection.engine());
    endResetModel();
}

void DossierSearchModel::setSearchColumns(const QString &prmDossierType, const QList<qint32> &prmValueNumbers)
{
    beginResetModel();
    clearResult();
    dropStatements();
    m_bound = false;
    ++m_generation;
    // The type's key names it; its dossiers carry its TypeId.
    QList<qint32> typeIds;
    if (!m_connection.isNull()) {
        RecordsetPtr types = Recordset::open(
            m_connection, QStringLiteral("Select TypeId from tblDossierTypes where DossierType = ? order by TypeId"),
            {prmDossierType});
        for (; types->isOpen() && !types->Eof(); types->MoveNext())
            typeIds << types->Fields(0).Value().toInt();
        if (types->lastError().isError())
            keep(types->lastError());
    }
    // The type's key field: a number key typed into its box is read as
    // every other road reads it. The last field marked as key counts, as
    // when the type is loaded.
    qint32 keyValueNumber = 0;
    if (!typeIds.isEmpty()) {
        RecordsetPtr fields = Recordset::open(
            m_connection,
            QStringLiteral("Select intOrder, IsExternal from tblDossierFields where DossierId = ? order by intOrder, Id"),
            {typeIds.first()});
        for (; fields->isOpen() && !fields->Eof(); fields->MoveNext()) {
            if (fields->Fields(1).Value().toString().trimmed() == QLatin1String("1"))
                keyValueNumber = fields->Fields(0).Value().toInt();
        }
        if (fields->lastError().isError())
            keep(fields->lastError());
    }
    m_query.setTypeIds(typeIds);
    m_query.setColumns(prmValueNumbers);
    m_query.setKeyValueNumber(keyValueNumber);
    m_captions.clear();
    m_sortColumn = 0;
    m_descending = false;
    refreshIndexes();
    endResetModel();
}

void DossierSearchModel::setBaseStatement(const QString &prmSql)
{
    beginResetModel();
    clearResult();
    dropStatements();
    m_bound = false;
    ++m_generation;
    m_query.setBaseStatement(prmSql);
    endResetModel();
}

void DossierSearchModel::refreshIndexes()
{
    m_indexed.clear();
    if (m_connection.isNull() || !m_connection.isOpen())
        return;
    DbError error;
    m_indexed = modKeyIndexes::fncExistingSearchIndexes(m_connection, &error);
    if (error.isError())
        qCWarning(lcSearch).noquote() << "The search indexes could not be listed:" << error.text();
}

void DossierSearchModel::dropStatements() const
{
    qDeleteAll(m_statements);
    m_statements.clear();
    m_passKept.reset();
    m_passKeptSql.clear();
}

void DossierSearchModel::setPageSize(int prmFirstRows, int prmRows)
{
    // Two rows at least: one row on the first page must mean one dossier.
    m_firstPage = qMax(2, prmFirstRows);
    m_pageSize = qMax(2, prmRows);
}

qint64 DossierSearchModel::pageOf(qint64 row) const
{
    return row < m_firstPage ? 0 : 1 + (row - m_firstPage) / m_pageSize;
}

qint64 DossierSearchModel::pageStart(qint64 page) const
{
    return page == 0 ? 0 : m_firstPage + (page - 1) * m_pageSize;
}

qint64 DossierSearchModel::pageRows(qint64 page) const
{
    return page == 0 ? m_firstPage : m_pageSize;
}

void DossierSearchModel::clearResult()
{
    keepPass();
    m_passAt = 0;
    m_pages.clear();
    m_keys.clear();
    m_keysRead = false;
    // A statement kept stays right for other values: the file database
    // plans a kept statement anew when a value its plan was made for
    // ("begins with" as a range of the text) is bound again.
    m_columnNames.clear();
    m_count = -1;
    m_firstRows = 0;
    m_error = {};
    m_statementsRun = 0;
}

void DossierSearchModel::search(const DossierSearchQuery::Condition &prmCondition)
{
    beginResetModel();
    clearResult();
    ++m_generation;
    m_bound = prmCondition.listsRows && !m_connection.isNull();
    m_condition = prmCondition;
    if (m_bound)
        listFirstPage();
    endResetModel();
    if (!m_bound)
        return;
    if (countKnown())
        Q_EMIT counted(m_count);
    else
        scheduleCount();
}

void DossierSearchModel::unbind()
{
    beginResetModel();
    clearResult();
    ++m_generation;
    m_bound = false;
    endResetModel();
}

void DossierSearchModel::setSortOrder(int prmColumn, bool prmDescending, bool prmListAgain)
{
    // Before a search that follows at once, an order that stays leaves the
    // result to that search: dropping it first would reset the grid twice
    // for one keystroke.
    if (!prmListAgain && prmColumn == m_sortColumn && prmDescending == m_descending)
        return;
    m_sortColumn = prmColumn;
    m_descending = prmDescending;
    if (m_bound && !prmListAgain)
        unbind();
    if (!m_bound)
        return;
    // The count stays what it is; only the order of the rows changes.
    const qint64 count = m_count;
    beginResetModel();
    clearResult();
    m_count = count;
    listFirstPage();
    endResetModel();
}

DossierSearchModel::Strategy DossierSearchModel::chooseStrategy()
{
    if (m_query.baseReplaced())
        return Strategy::Offset;
    QSet<int> others = m_condition.columns;
    others.remove(m_sortColumn);
    if (others.isEmpty() || (!countKnown() && m_walkFrom <= 0))
        return Strategy::Walk;
    if (countKnown())
        return m_count >= m_walkFrom ? Strategy::Walk : Strategy::Filter;
    // Whether the matches reach the walk is all the first page needs to
    // know: counted no further, which costs at most that many rows where
    // the whole count of a common text costs every match before the first
    // row is on screen. Fewer are the count itself; more are counted once
    // the first rows are on screen.
    const qint64 upTo = runCount(m_walkFrom);
    if (upTo < 0)
        return Strategy::Filter;
    if (upTo >= m_walkFrom)
        return Strategy::Walk;
    m_count = upTo;
    return Strategy::Filter;
}

void DossierSearchModel::listFirstPage()
{
    m_strategy = chooseStrategy();
    if (m_count == 0)
        return;
    m_firstRows = page(0).rows.size();
    if (!countKnown() && m_firstRows < m_firstPage)
        m_count = m_firstRows;
}

void DossierSearchModel::scheduleCount()
{
    // Once the first rows are on screen.
    QTimer::singleShot(0, this, [this, generation = m_generation] {
        if (generation == m_generation)
            fetchCountNow();
    });
}

void DossierSearchModel::fetchCountNow()
{
    if (!m_bound || countKnown())
        return;
    const qint64 found = runCount();
    // A count that failed leaves the rows that were read.
    const qint64 now = found >= 0 ? found : m_firstRows;
    const qint64 shown = m_firstRows;
    if (now > shown) {
        beginInsertRows(QModelIndex(), int(shown), int(now - 1));
        m_count = now;
        endInsertRows();
    } else if (now < shown) {
        beginRemoveRows(QModelIndex(), int(now), int(shown - 1));
        m_count = now;
        endRemoveRows();
    } else {
        m_count = now;
    }
    Q_EMIT counted(m_count);
}

qint64 DossierSearchModel::runCount(qint64 prmUpTo)
{
    const DossierSearchQuery::Statement statement = m_query.countStatement(m_condition, prmUpTo);
    // The server counts from the index alone, but a count it runs again
    // from a statement kept prepared takes twice as long there as one
    // prepared anew, once another statement has read the table: on the
    // server the whole count is prepared at every search, which costs a
    // round trip. The count that stops at the walk's threshold costs a few
    // milliseconds at most however it runs, where that round trip and
    // the statement's close are a good part of a small result's time: it
    // stays prepared.
    std::unique_ptr<RowReader> apart;
    RowReader *query = nullptr;
    if (m_query.engine() == DbEngine::MySql && prmUpTo <= 0) {
        apart = executedApart(statement.sql, statement.values);
        query = apart.get();
    } else {
        query = executed(statement.sql, statement.values);
    }
    if (!query)
        return -1;
    qint64 count = -1;
    if (query->next())
        count = query->value(0).toLongLong();
    else if (const QSqlError error = query->lastError(); error.isValid())
        // A count that ran but could not be fetched is a failure too, not
        // an empty answer: the status line must not pass it off as one.
        keep({ado::adErrEngine, error.text(), error.nativeErrorCode()});
    query->finish();
    return count;
}

const RowPage *DossierSearchModel::row(int prmRow, qsizetype *at) const
{
    if (!m_bound || prmRow < 0 || prmRow >= rowCount())
        return nullptr;
    const qint64 number = pageOf(prmRow);
    const PageRows &rows = page(number);
    *at = prmRow - pageStart(number);
    return *at < rows.rows.size() ? &rows.rows : nullptr;
}

const DossierSearchModel::PageRows &DossierSearchModel::page(qint64 prmPage) const
{
    auto found = m_pages.find(prmPage);
    if (found == m_pages.end()) {
        PageRows rows;
        rows.rows = fetchPage(prmPage);
        // The rows on screen and the page beside them stay; the page used
        // longest ago goes.
        while (m_pages.size() >= kPagesHeld) {
            auto oldest = std::min_element(m_pages.begin(), m_pages.end(),
                                           [](const PageRows &a, const PageRows &b) { return a.usedAt < b.usedAt; });
            m_pages.erase(oldest);
        }
        found = m_pages.insert(prmPage, std::move(rows));
    }
    found->usedAt = ++m_clock;
    return *found;
}

RowPage DossierSearchModel::fetchPage(qint64 prmPage) const
{
    const qint64 start = pageStart(prmPage);
    const qint64 size = pageRows(prmPage);
    // The first page comes as soon as it is found; the keys of the whole
    // result are read when the grid goes beyond it.
    const bool filePass = m_query.engine() == DbEngine::Sqlite;
    // Sorted by the engine, the first page costs the sort of every match:
    // on the file database it is the start of the pass.
    if (filePass && prmPage == 0 && m_strategy == Strategy::Filter && !m_keysRead && !m_pass) {
        bool read = false;
        RowPage rows = fetchByPass(start, size, &read);
        if (read)
            return rows;
    }
    // On the server a page sorted and cut short lets the engine walk the
    // sort column's index for it, through most of the type when the boxes
    // match few rows; the whole sorted result, found by the engine's own
    // plan through the boxes' index, costs only those rows, in one
    // statement, and a result the held pages take whole is then never
    // read again. Where the boxes match more, the walk finds a page soon
    // and sorting every match would not.
    if (!filePass && prmPage == 0 && m_strategy == Strategy::Filter && pagesByKeys() && !m_keysRead
        && countKnown() && m_count <= wholeReadUpTo()) {
        bool read = false;
        RowPage rows = fetchWhole(size, &read);
        if (read)
            return rows;
    }
    // A server hands a result over whole: there a pass holds every row of
    // it in the client at once, which a result of up to some rows may
    // (see kServerPassUpTo).
    const bool pass = filePass || (countKnown() && m_count <= m_serverPassUpTo);
    if (pagesByKeys() && (prmPage > 0 || m_keysRead)) {
        // Rows the pass has gone by are read by their keys.
        if (m_keysRead || (m_pass && start < m_passAt))
            return fetchByKeys(start, size);
        if (pass) {
            bool read = false;
            RowPage rows = fetchByPass(start, size, &read);
            if (read)
                return rows;
        }
        if (readKeys())
            return fetchByKeys(start, size);
    } else if (pass && m_strategy == Strategy::Walk && (m_pass ? start == m_passAt : prmPage == 1)) {
        // Walked on from the first page, the pages come from one pass.
        bool read = false;
        RowPage rows = fetchByPass(start, size, &read);
        if (read)
            return rows;
    }
    if (m_strategy != Strategy::Offset) {
        // Going on from a neighbour costs a page, wherever it lies.
        const auto before = m_pages.constFind(prmPage - 1);
        if (before != m_pages.constEnd() && before->rows.size() == pageRows(prmPage - 1))
            return fetchAfter(before->rows, before->rows.size() - 1, false, size);
        const auto after = m_pages.constFind(prmPage + 1);
        if (after != m_pages.constEnd() && !after->rows.isEmpty())
            return fetchAfter(after->rows, 0, true, size);
    }
    if (countKnown()) {
        if (start >= m_count)
            return {};
        // A jump into the second half counts back from the end.
        if (start > m_count / 2) {
            const qint64 rows = qMin(size, m_count - start);
            return fetchAt(m_count - start - rows, rows, true);
        }
    }
    return fetchAt(start, size, false);
}

qint64 DossierSearchModel::wholeReadUpTo() const
{
    // Ten first pages, or what the held pages take, whichever is more.
    return qMax(kKeysFirstPages * m_firstPage, pageStart(kPagesHeld));
}

int DossierSearchModel::sortValueColumn() const
{
    return m_query.columnValueNumber(m_sortColumn) > 0 ? m_sortColumn : 0;
}

RowPage DossierSearchModel::fetchAfter(const RowPage &page, qsizetype anchor, bool backwards, qint64 limit) const
{
    DossierSearchQuery::Page request;
    request.sortColumn = sortValueColumn();
    request.descending = m_descending != backwards;
    // The key is the last column.
    request.anchorId = page.value(anchor, page.columnCount() - 1);
    RowPage rows;
    if (request.sortColumn == 0) {
        request.keyset = DossierSearchQuery::Keyset::AfterValue;
        rows = run(request, limit);
    } else {
        request.anchorValue = page.value(anchor, request.sortColumn);
        // Nulls come first going up and last going down; a page may reach
        // from one part into the other.
        DossierSearchQuery::Keyset next = DossierSearchQuery::Keyset::None;
        if (request.anchorValue.isNull()) {
            request.keyset = DossierSearchQuery::Keyset::AfterNull;
            if (!request.descending)
                next = DossierSearchQuery::Keyset::AllValues;
        } else {
            request.keyset = DossierSearchQuery::Keyset::AfterValue;
            if (request.descending && !m_condition.columns.contains(request.sortColumn))
                next = DossierSearchQuery::Keyset::AllNulls;
        }
        rows = run(request, limit);
        if (rows.size() < limit && next != DossierSearchQuery::Keyset::None) {
            request.keyset = next;
            rows.append(run(request, limit - rows.size()));
        }
    }
    if (backwards)
        rows.reverse();
    return rows;
}

RowPage DossierSearchModel::fetchAt(qint64 offset, qint64 limit, bool backwards) const
{
    DossierSearchQuery::Page request;
    request.sortColumn = sortValueColumn();
    request.descending = m_descending != backwards;
    request.offset = offset;
    RowPage rows = run(request, limit);
    if (backwards)
        rows.reverse();
    return rows;
}

bool DossierSearchModel::pagesByKeys() const
{
    if (m_strategy == Strategy::Offset)
        return false;
    QSet<int> others = m_condition.columns;
    others.remove(m_sortColumn);
    return !others.isEmpty();
}

bool DossierSearchModel::readKeys() const
{
    if (m_keysRead)
        return true;
    // Many matches are read from the sort column's index alone, in order;
    // few are found by the engine through the index of the boxes and
    // sorted (walking the sort column's index would read the whole type
    // for them).
    const DossierSearchQuery::Statement statement =
        m_query.keysStatement(m_condition, sortValueColumn(), m_descending,
                              m_query.engine() == DbEngine::MySql && m_strategy == Strategy::Walk
                                  && m_indexed.contains(m_query.columnValueNumber(sortValueColumn())));
    RowReader *query = executed(statement.sql, statement.values);
    if (!query)
        return false;
    QList<qint64> keys;
    if (countKnown())
        keys.reserve(m_count);
    while (query->next())
        keys << query->value(0).toLongLong();
    const bool whole = !query->lastError().isValid();
    if (!whole)
        keep({ado::adErrEngine, query->lastError().text(), query->lastError().nativeErrorCode()});
    query->finish();
    if (!whole)
        return false;
    m_keys = std::move(keys);
    m_keysRead = true;
    return true;
}

RowPage DossierSearchModel::fetchByPass(qint64 start, qint64 limit, bool *read) const
{
    *read = false;
    // Walking the sort column's index, pages go on from their neighbours
    // and need no keys.
    const bool keys = pagesByKeys();
    if (!m_pass) {
        DossierSearchQuery::Statement statement;
        qint64 at = 0;
        if (keys) {
            statement = m_query.fullStatement(m_condition, sortValueColumn(), m_descending);
        } else {
            // On after the last row of the first page, as a page would go.
            const auto first = m_pages.constFind(0);
            if (start != m_firstPage || first == m_pages.constEnd() || first->rows.size() != m_firstPage)
                return {};
            const RowPage &rows = first->rows;
            const qsizetype anchor = rows.size() - 1;
            DossierSearchQuery::Page request;
            request.sortColumn = sortValueColumn();
            request.descending = m_descending;
            request.keyset = DossierSearchQuery::Keyset::AfterValue;
            request.anchorId = rows.value(anchor, rows.columnCount() - 1);
            request.anchorValue = rows.value(anchor, request.sortColumn);
            // Where empty values may follow, the pages find them.
            if (request.sortColumn != 0
                && (request.anchorValue.isNull() || !m_condition.columns.contains(request.sortColumn)))
                return {};
            // No limit.
            request.limit = -1;
            request.useSortIndex = m_indexed.contains(m_query.columnValueNumber(request.sortColumn));
            statement = m_query.pageStatement(m_condition, request);
            at = start;
        }
        std::unique_ptr<RowReader> query = passExecuted(statement.sql, statement.values);
        if (!query)
            return {};
        m_pass = std::move(query);
        m_passSql = statement.sql;
        m_passAt = at;
        m_keys.clear();
        if (countKnown() && pagesByKeys())
            m_keys.reserve(m_count);
        // Other programs cannot write to the file while the pass is open;
        // a server's pass holds no lock, and goes with the result.
        if (m_query.engine() == DbEngine::Sqlite) {
            QTimer::singleShot(0, this, [this, generation = m_generation] {
                if (generation == m_generation)
                    endPass();
            });
        }
    }
    const int columns = m_pass->columnCount();
    if (m_columnNames.isEmpty()) {
        for (int i = 0; i < columns; ++i)
            m_columnNames << m_pass->columnName(i);
    }
    // The key is the last column.
    const int key = columns - 1;
    bool more = true;
    while (m_passAt < start && (more = m_pass->next())) {
        if (keys)
            m_keys << m_pass->value(key).toLongLong();
        ++m_passAt;
    }
    RowPage rows(columns);
    rows.reserve(limit);
    while (more && rows.size() < limit && (more = m_pass->next())) {
        rows.appendRow(*m_pass);
        if (keys)
            m_keys << rows.integer(rows.size() - 1, key);
        ++m_passAt;
    }
    if (!more) {
        const QSqlError error = m_pass->lastError();
        keepPass();
        if (error.isValid()) {
            keep({ado::adErrEngine, error.text(), error.nativeErrorCode()});
            m_keys.clear();
            m_passAt = 0;
            return {};
        }
        m_keysRead = keys;
    }
    *read = true;
    return rows;
}

std::unique_ptr<RowReader> DossierSearchModel::passExecuted(const QString &sql, const QVariantList &values) const
{
    std::unique_ptr<RowReader> kept = std::move(m_passKept);
    const QString keptSql = std::exchange(m_passKeptSql, {});
    // Kept from a connection since made again, it is no good.
    if (kept && keptSql == sql && m_passKeptOn == m_connection.generation() && m_connection.isOpen()) {
        ++m_statementsRun;
        if (kept->exec(values)) {
            m_passOn = m_passKeptOn;
            return kept;
        }
        // Run once more prepared anew, which reports what still fails.
    }
    std::unique_ptr<RowReader> query = executedApart(sql, values, m_query.engine() == DbEngine::MySql);
    m_passOn = m_connection.generation();
    return query;
}

void DossierSearchModel::keepPass() const
{
    if (!m_pass)
        return;
    m_pass->finish();
    m_passKept = std::move(m_pass);
    m_passKeptSql = std::exchange(m_passSql, {});
    m_passKeptOn = m_passOn;
}

void DossierSearchModel::endPass() const
{
    if (!m_pass)
        return;
    const int key = m_pass->columnCount() - 1;
    // A grid that did not go beyond its first page may never do so.
    const bool keys = pagesByKeys() && m_passAt > m_firstPage;
    while (keys && m_pass->next())
        m_keys << m_pass->value(key).toLongLong();
    const QSqlError error = m_pass->lastError();
    keepPass();
    m_passAt = 0;
    if (error.isValid() || !keys) {
        // The pages beyond are read from the keys read anew.
        if (error.isValid())
            keep({ado::adErrEngine, error.text(), error.nativeErrorCode()});
        m_keys.clear();
        return;
    }
    m_keysRead = true;
}

RowPage DossierSearchModel::fetchWhole(qint64 limit, bool *read) const
{
    *read = false;
    const DossierSearchQuery::Statement statement =
        m_query.fullStatement(m_condition, sortValueColumn(), m_descending, true);
    // Read to its end at once: as the server sends it, the client's work
    // on a row goes along with the server's on the next.
    RowReader *query = executed(statement.sql, statement.values, RowReader::Answer::Streamed);
    if (!query)
        return {};
    bool whole = false;
    RowPage rows = this->read(*query, m_count, &whole);
    if (!whole)
        return {};
    // Every key in the grid's order: a page let go of is read again by
    // its keys. The page after the first is kept at once when it is
    // there, as the grid would fetch it next.
    QList<qint64> keys;
    keys.reserve(rows.size());
    for (qsizetype at = 0; at < rows.size(); ++at)
        keys << rows.integer(at, rows.columnCount() - 1);
    m_keys = std::move(keys);
    m_keysRead = true;
    // The pages after the first, as many as are held beside it; the first
    // is the caller's to keep.
    for (qint64 page = 1; page < kPagesHeld && pageStart(page) < rows.size(); ++page) {
        PageRows next;
        next.rows = rows.mid(pageStart(page), m_pageSize);
        next.usedAt = ++m_clock;
        m_pages.insert(page, std::move(next));
    }
    *read = true;
    return rows.size() > limit ? rows.mid(0, limit) : rows;
}

RowPage DossierSearchModel::fetchByKeys(qint64 start, qint64 limit) const
{
    const QList<qint64> keys = m_keys.mid(start, limit);
    if (keys.isEmpty())
        return {};
    // A few hundred keys a statement: the server turns a longer list into
    // a table of its own that it joins, at several times the cost.
    RowPage found;
    for (qsizetype from = 0; from < keys.size(); from += kKeysPerStatement) {
        // Not kept prepared: the statement's text holds the keys.
        const std::unique_ptr<RowReader> query =
            executedApart(m_query.rowsStatement(keys.mid(from, kKeysPerStatement)).sql, {});
        if (!query)
            return {};
        found.append(read(*query, kKeysPerStatement));
    }
    // In the order of the keys; a dossier deleted since the keys were
    // read is left out.
    QHash<qint64, qsizetype> at;
    at.reserve(found.size());
    for (qsizetype i = 0; i < found.size(); ++i)
        at.insert(found.integer(i, found.columnCount() - 1), i);
    RowPage rows(found.columnCount());
    rows.reserve(keys.size());
    for (const qint64 key : keys) {
        if (const auto it = at.constFind(key); it != at.constEnd())
            rows.appendRow(found, *it);
    }
    return rows;
}

RowPage DossierSearchModel::read(RowReader &query, qint64 expected, bool *whole) const
{
    const int columns = query.columnCount();
    if (m_columnNames.isEmpty()) {
        for (int i = 0; i < columns; ++i)
            m_columnNames << query.columnName(i);
    }
    RowPage rows(columns);
    rows.reserve(qMax<qint64>(0, expected));
    while (query.next())
        rows.appendRow(query);
    const bool failed = query.lastError().isValid();
    if (failed)
        keep({ado::adErrEngine, query.lastError().text(), query.lastError().nativeErrorCode()});
    if (whole)
        *whole = !failed;
    // Nothing of the statement stays open between pages: on the file
    // database an unfinished read would keep other programs from writing.
    query.finish();
    return rows;
}

RowPage DossierSearchModel::run(const DossierSearchQuery::Page &request, qint64 limit) const
{
    DossierSearchQuery::Page page = request;
    page.limit = limit;
    page.useSortIndex = m_strategy == Strategy::Walk && m_indexed.contains(m_query.columnValueNumber(request.sortColumn));
    page.filtered = m_strategy == Strategy::Filter;
    const DossierSearchQuery::Statement statement = m_query.pageStatement(m_condition, page);
    RowReader *query = executed(statement.sql, statement.values);
    if (!query)
        return {};
    return read(*query, limit);
}

RowReader *DossierSearchModel::executed(const QString &sql, const QVariantList &values, RowReader::Answer answer) const
{
    // A search only reads: when the server dropped the connection, it is
    // made again and the search runs once more, on statements prepared
    // anew.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool dropped = false;
        RowReader *query = prepared(sql, attempt == 0 ? &dropped : nullptr, answer);
        if (dropped)
            continue;
        if (!query)
            return nullptr;
        ++m_statementsRun;
        if (query->exec(values))
            return query;
        if (attempt == 0 && m_connection.noteFailure(query->lastError()))
            continue;
        keep({ado::adErrEngine, query->lastError().text(), query->lastError().nativeErrorCode()});
        return nullptr;
    }
    return nullptr;
}

std::unique_ptr<RowReader> DossierSearchModel::executedApart(const QString &sql, const QVariantList &values,
                                                             bool gathered) const
{
    // Run once more on a connection made again, as every statement of a
    // search.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DbError lost;
        if (!m_connection.reconnectIfLost(&lost)) {
            keep(lost);
            return nullptr;
        }
        if (m_connection.isNull() || !m_connection.isOpen()) {
            keep({ado::adErrObjectClosed, QStringLiteral("There is no open connection to search on."), {}});
            return nullptr;
        }
        std::unique_ptr<RowReader> query =
            gathered ? std::make_unique<GatheredReader>(RowReader::prepare(m_connection, sql, RowReader::Answer::Streamed))
                     : RowReader::prepare(m_connection, sql);
        ++m_statementsRun;
        if (query->isPrepared() && query->exec(values))
            return query;
        if (attempt == 0 && m_connection.noteFailure(query->lastError()))
            continue;
        keep({ado::adErrEngine, query->lastError().text(), query->lastError().nativeErrorCode()});
        return nullptr;
    }
    return nullptr;
}

RowReader *DossierSearchModel::prepared(const QString &sql, bool *dropped, RowReader::Answer answer) const
{
    DbError lost;
    if (!m_connection.reconnectIfLost(&lost)) {
        keep(lost);
        return nullptr;
    }
    // Statements prepared on a connection made since are no good.
    if (m_connection.generation() != m_preparedOn) {
        m_pass.reset();
        dropStatements();
        m_preparedOn = m_connection.generation();
    }
    if (RowReader *known = m_statements.value(sql))
        return known;
    if (m_connection.isNull() || !m_connection.isOpen()) {
        keep({ado::adErrObjectClosed, QStringLiteral("There is no open connection to search on."), {}});
        return nullptr;
    }
    std::unique_ptr<RowReader> query = RowReader::prepare(m_connection, sql, answer);
    if (!query->isPrepared()) {
        // A statement not yet prepared meets a dropped connection here.
        if (m_connection.noteFailure(query->lastError()) && dropped)
            *dropped = true;
        else
            keep({ado::adErrEngine, query->lastError().text(), query->lastError().nativeErrorCode()});
        return nullptr;
    }
    // A search of other boxes or another order prepares statements of its
    // own: the ones kept stay few.
    if (m_statements.size() >= kStatementsKept)
        dropStatements();
    return *m_statements.insert(sql, query.release());
}

void DossierSearchModel::keep(const DbError &error) const
{
    // The search shows no error; the log keeps the first of a result.
    if (m_error.isError())
        return;
    m_error = error;
    qCWarning(lcSearch).noquote() << "Search statement refused:" << error.text();
}

QVariant DossierSearchModel::value(int prmRow, const QString &prmColumn) const
{
    qsizetype at = 0;
    const RowPage *rows = row(prmRow, &at);
    if (!rows)
        return {};
    for (int i = 0; i < m_columnNames.size() && i < rows->columnCount(); ++i) {
        if (m_columnNames.at(i).compare(prmColumn, Qt::CaseInsensitive) == 0)
            return rows->value(at, i);
    }
    return {};
}

int DossierSearchModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid() || !m_bound)
        return 0;
    return int(countKnown() ? m_count : m_firstRows);
}

int DossierSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1 + m_query.columnCount();
}

QVariant DossierSearchModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= columnCount())
        return {};
    qsizetype at = 0;
    const RowPage *rows = row(index.row(), &at);
    if (!rows || index.column() >= rows->columnCount() || rows->isNull(at, index.column()))
        return {};
    return rows->text(at, index.column());
}

QVariant DossierSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section < m_captions.size() && !m_captions.at(section).isNull())
        return m_captions.at(section);
    return section == 0 ? QStringLiteral("RefId") : m_query.columnField(section);
}

bool DossierSearchModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::EditRole && role != Qt::DisplayRole) || section < 0)
        return false;
    if (m_captions.size() <= section)
        m_captions.resize(section + 1);
    m_captions[section] = value.toString();
    Q_EMIT headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags DossierSearchModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
