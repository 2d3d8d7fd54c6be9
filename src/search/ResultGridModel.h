#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The rows of a result grid with their headers, sorted by a click on a
// header. The sorted column carries a marker after its header: a click on
// that column reverses the order, a click on another sorts it ascending
// and moves the marker there. At most one header carries a marker.
//
// Each row keeps the key it was given, so sorting never parts a row from
// its document. Values sort as numbers when both are numbers, otherwise
// as texts without regard to case; a column can sort on another (a date
// shown as dd-mm-yyyy on its hidden yyyymmdd column).
class ResultGridModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    struct Row {
        QVector<QVariant> cells;
        QString key;
    };

    explicit ResultGridModel(QObject *parent = nullptr);

    // The headers as shown; markers already in them stay.
    void setHeaders(const QStringList &prmHeaders);
    QStringList headers() const { return m_headers; }
    QString header(int prmColumn) const { return m_headers.value(prmColumn); }
    void setHeader(int prmColumn, const QString &prmHeader);
    // The markers as the user reads them: the words looked for in a header
    // ("(oplopend)", "(aflopend)"), appended with a blank before them.
    void setMarkers(const QString &prmAscending, const QString &prmDescending);
    // Column prmColumn sorts on the values of column prmSortColumn.
    void setSortColumn(int prmColumn, int prmSortColumn);

    // New rows in the order given; the headers stay as they are.
    void setRows(QList<Row> prmRows);
    // Rows added after the last, in the order given.
    void appendRows(QList<Row> prmRows);
    void clearRows();
    const Row &row(int prmRow) const { return m_rows.at(prmRow); }
    QString key(int prmRow) const { return m_rows.value(prmRow).key; }
    QVariant cell(int prmRow, int prmColumn) const;

    // Sorts on column prmColumn as a header click does: ascending, or
    // descending when it carries the ascending marker. 0.
    qint32 fncSortColumn(int prmColumn);
    // The column carrying a marker and whether it is the ascending one;
    // -1 when none does.
    int markedColumn(bool *prmAscending = nullptr) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // How two values order: negative, 0 or positive.
    static int compareValues(const QVariant &prmA, const QVariant &prmB);

private:
    enum Marker { NoMarker, Ascending, Descending };
    // The header without its marker, and which marker it had.
    QString bareHeader(const QString &prmHeader, Marker *prmMarker) const;

    QStringList m_headers;
    QList<Row> m_rows;
    QString m_ascending = QStringLiteral("(oplopend)");
    QString m_descending = QStringLiteral("(aflopend)");
    QHash<int, int> m_sortColumns;
};
