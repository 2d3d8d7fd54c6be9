/*
 * Keeps the headers and rows of a grid and sorts the rows in place when a header is clicked. The
 * sorted column and its direction have no field of their own: bareHeader reads them back from the
 * marker text in the headers, so header texts and markers belong together. fncSortColumn derives
 * the new direction from that text, moves the marker and orders the rows with compareValues.
 * Changes to rows and headers are announced through the Qt model signals, on which attached views
 * depend.
 */
#include "ResultGridModel.h"

#include <algorithm>

ResultGridModel::ResultGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

void ResultGridModel::setHeaders(const QStringList &prmHeaders)
{
    // A view learns of a new number of columns only through a reset, which has to begin before
    // m_headers changes. With the same number, a header signal is enough and the view keeps its
    // selection.
    const bool moreColumns = prmHeaders.size() != m_headers.size();
    if (moreColumns)
        beginResetModel();
    m_headers = prmHeaders;
    if (moreColumns)
        endResetModel();
    else if (!m_headers.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
}

void ResultGridModel::setHeader(int prmColumn, const QString &prmHeader)
{
    if (prmColumn < 0 || prmColumn >= m_headers.size())
        return;
    m_headers[prmColumn] = prmHeader;
    Q_EMIT headerDataChanged(Qt::Horizontal, prmColumn, prmColumn);
}

// Headers already set are not rewritten: one marked with earlier words counts as unmarked once the
// words differ.
void ResultGridModel::setMarkers(const QString &prmAscending, const QString &prmDescending)
{
    // Trimmed because fncSortColumn puts its own blank between header and marker.
    m_ascending = prmAscending.trimmed();
    m_descending = prmDescending.trimmed();
}

void ResultGridModel::setSortColumn(int prmColumn, int prmSortColumn)
{
    m_sortColumns.insert(prmColumn, prmSortColumn);
}

void ResultGridModel::setRows(QList<Row> prmRows)
{
    // The reset makes views drop their selection and current row; appendRows leaves both alone.
    beginResetModel();
    m_rows = std::move(prmRows);
    endResetModel();
}

void ResultGridModel::appendRows(QList<Row> prmRows)
{
    // An empty insert would announce a last row before the first, which Qt does not allow.
    if (prmRows.isEmpty())
        return;
    // Both bounds are inclusive: 20 rows added to 100 are announced as rows 100 to 119.
    beginInsertRows(QModelIndex(), int(m_rows.size()), int(m_rows.size() + prmRows.size() - 1));
    m_rows.append(std::move(prmRows));
    endInsertRows();
}

void ResultGridModel::clearRows()
{
    setRows({});
}

QVariant ResultGridModel::cell(int prmRow, int prmColumn) const
{
    if (prmRow < 0 || prmRow >= m_rows.size())
        return {};
    // A row with fewer cells than there are columns gives an empty value instead of reading past
    // its end.
    return m_rows.at(prmRow).cells.value(prmColumn);
}

QString ResultGridModel::bareHeader(const QString &prmHeader, Marker *prmMarker) const
{
    *prmMarker = NoMarker;
    // An empty marker is skipped, since indexOf finds an empty text at position 0 of every header.
    qsizetype at = m_ascending.isEmpty() ? -1 : prmHeader.indexOf(m_ascending);
    if (at >= 0) {
        *prmMarker = Ascending;
    } else {
        at = m_descending.isEmpty() ? -1 : prmHeader.indexOf(m_descending);
        if (at >= 0)
            *prmMarker = Descending;
    }
    // Everything from the marker on is cut: "Type (oplopend)" gives "Type". A header without a
    // marker comes back unchanged, blanks included.
    return at >= 0 ? prmHeader.left(at).trimmed() : prmHeader;
}

int ResultGridModel::markedColumn(bool *prmAscending) const
{
    for (int column = 0; column < m_headers.size(); ++column) {
        Marker marker = NoMarker;
        bareHeader(m_headers.at(column), &marker);
        if (marker != NoMarker) {
            // prmAscending is written only when a marked column is found; on -1 it keeps the
            // caller's value.
            if (prmAscending)
                *prmAscending = marker == Ascending;
            return column;
        }
    }
    return -1;
}

qint32 ResultGridModel::fncSortColumn(int prmColumn)
{
    if (prmColumn < 0 || prmColumn >= m_headers.size())
        return 0;
    Marker own = NoMarker;
    const QString bare = bareHeader(m_headers.at(prmColumn), &own);
    // An unmarked or descending column becomes ascending; only an ascending one turns descending.
    const bool ascending = own != Ascending;
    for (int column = 0; column < m_headers.size(); ++column) {
        Marker marker = NoMarker;
        const QString other = bareHeader(m_headers.at(column), &marker);
        if (marker != NoMarker && column != prmColumn)
            m_headers[column] = other;
    }
    m_headers[prmColumn] = bare + QLatin1Char(' ') + (ascending ? m_ascending : m_descending);

    // A column without an entry in m_sortColumns sorts on its own values.
    const int on = m_sortColumns.value(prmColumn, prmColumn);
    Q_EMIT layoutAboutToBeChanged();
    // Equal rows keep the order they had, so sorting on description and then on type leaves each
    // type ordered by description. Descending tests for order > 0 rather than reversing the list,
    // which keeps ties in place there too.
    std::stable_sort(m_rows.begin(), m_rows.end(), [on, ascending](const Row &a, const Row &b) {
        const int order = compareValues(a.cells.value(on), b.cells.value(on));
        return ascending ? order < 0 : order > 0;
    });
    Q_EMIT layoutChanged();
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_headers.size()) - 1);
    return 0;
}

int ResultGridModel::compareValues(const QVariant &prmA, const QVariant &prmB)
{
    bool aNumber = false;
    bool bNumber = false;
    const double a = prmA.toString().trimmed().toDouble(&aNumber);
    const double b = prmB.toString().trimmed().toDouble(&bNumber);
    // As numbers 9 comes before 10, where as texts "10" would come first. An empty text is no
    // number, so it goes to the text comparison.
    if (aNumber && bNumber)
        return a < b ? -1 : (a > b ? 1 : 0);
    return prmA.toString().compare(prmB.toString(), Qt::CaseInsensitive);
}

int ResultGridModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int ResultGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_headers.size());
}

QVariant ResultGridModel::data(const QModelIndex &index, int role) const
{
    // The tooltip repeats the cell, so a text cut off by a narrow column can still be read.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return {};
    return cell(index.row(), index.column());
}

QVariant ResultGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_headers.value(section);
    return {};
}
