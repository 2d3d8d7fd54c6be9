#pragma once

#include "AppContext.h"
#include "CheckListRows.h"
#include "RowPage.h"
#include "DbConnection.h"
#include "DbError.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

class clsTranslate;
class WorkLoadModel;

// The workload: for one dossier type, every dossier tab whose checklist
// still misses documents, one row per tab. The logic of the workload
// window without its widgets: the type list the main window hands over,
// the type chooser's entries, the query, the seven grid columns with
// their captions, the sort that the captions record, and the request to
// open a listed dossier.
class WorkLoad : public QObject {
    Q_OBJECT

public:
    struct TypeEntry {
        QString type;
        QString description;
        qint32 id = 0;
    };

    // The grid's columns, in their places.
    enum Column : int { ColRefId = 0, ColValue1, ColValue2, ColValue3, ColValue4, ColTab, ColType, ColumnCount };

    // The number of the DbError a fill answers when its query ran and no
    // dossier tab of the type misses documents: nothing failed, but there
    // is nothing to list. Any other error is why the query failed.
    static constexpr qint32 NotFound = 1;

    explicit WorkLoad(QObject *parent = nullptr);
    ~WorkLoad() override;

    // The database the workload is read from and the translator of its
    // captions' sort marks; the rights are not asked here.
    void setContext(const AppContext &prmContext)
    {
        m_connection = prmContext.connection;
        m_translate = prmContext.translate;
    }
    DbConnection dbConnection() const { return m_connection; }
    const clsTranslate *Translate() const { return m_translate; }
    QString glbRegAppl;
    QString glbRegSection;

    // The type list, filled by the caller.
    qint32 ClearTypes();
    qint32 RedimTypes(qint32 prmNumberOfItems);
    // -1 for an entry beyond the size the list was given.
    [[nodiscard]] qint32 AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmId);
    const QVector<TypeEntry> &types() const { return m_types; }
    qint32 typeCount() const { return m_count; }

    // The entries of the type chooser (descriptions) and the one chosen
    // (-1: none).
    const QStringList &chooser() const { return m_chooser; }
    int chosen() const { return m_chosen; }
    QString currentType() const { return m_currentType; }
    qint32 currentTypeId() const { return m_currentTypeId; }

    // Fills the chooser when it is empty, then the grid for the current
    // type.
    void FillForm();
    // The user picked entry prmIndex of the chooser.
    void fncChooseType(int prmIndex);
    // Runs the query for the current type and lays the columns out: no
    // error when it lists rows, NotFound, or why the query failed. The
    // signal gridChanged hands the same to the window.
    [[nodiscard]] DbError fncFillGrid();
    // Fills the grid again; always 0: the window learns the fill's result
    // from gridChanged.
    qint32 fncRefresh();
    // The number of listed tabs; 0 when nothing is listed.
    qint32 fncUnfinishedDossiersPresent() const;

    // Whether the last fill listed rows.
    bool listsRows() const { return !m_fill.isError(); }
    // The whole workload of a type, in no order, its one value (the type
    // id) bound: what the grid lists.
    static QString workLoadSql();

    // The grid reads its first rows at once and the rest only when it is
    // walked beyond them: a large type's workload then shows at once.
    static constexpr int kFirstPage = 100;
    // A first page sorted on a dossier column with an index on the type
    // and that column walks at most this many of the type's dossiers in
    // the grid's order; where fewer than a page of them miss documents,
    // the page is read from the unfinished tabs instead.
    static constexpr int kWalk = 20 * kFirstPage;
    // The rows read so far, and whether they are all of them.
    qint32 rowsRead() const;
    bool allRead() const { return m_allRead; }
    // Reads the rows after the first page; a failure leaves the rows read
    // and is asked for again at the next call.
    [[nodiscard]] DbError fncReadRest();
    // The value of a result column (by name, without case) in row prmRow
    // of the grid's order; null beyond the rows read.
    QVariant value(int prmRow, const QString &prmField) const;

    WorkLoadModel *model() const { return m_model; }
    QString columnCaption(int prmColumn) const { return m_captions.value(prmColumn); }
    bool isColumnHidden(int prmColumn) const { return m_hidden.value(prmColumn, true); }
    QString columnField(int prmColumn) const;
    // The width of every shown column for a grid this wide (twips).
    static qint32 fncColumnWidth(qint32 prmGridWidth);

    // A header click: sorts by the column, its caption carrying the mark.
    // A sort that cannot be read answers why and leaves the rows, their
    // order and their captions as they were.
    [[nodiscard]] DbError fncSortColumn(int prmColumn);
    // A double-click on row prmRow of the grid (-1: no current row).
    void fncOpenDossier(int prmRow);

    struct Statement {
        QString sql;
        QVariantList values;
    };
    // The workload statement of the current type in the grid's order,
    // from row prmOffset on, at most prmLimit rows (-1: all); with
    // prmTabs, only the rows of those tabs (their RefTabIds). The grid's
    // rest is the statement from its first page's end on; the benchmark
    // runs it on the engine alone.
    Statement statement(qint64 prmOffset, qint64 prmLimit, const QVariantList *prmTabs = nullptr) const;

Q_SIGNALS:
    void chooserChanged();
    // A fill has ended, with fncFillGrid's result.
    void gridChanged(const DbError &prmFill);
    // The user asks for dossier prmKey (its RefId) of type prmType on the
    // tab described prmTab.
    void EvOpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTab);

private:
    // The first prmLimit tabs of the workload in the grid's order: their
    // RefTabIds and the value sorted on, nothing else.
    Statement keysStatement(qint64 prmLimit) const;
    // The checklist rows that miss documents, through the index on
    // (IsNeeded, IsPresent): one range per number of documents needed.
    void findNeededRanges();
    // Rows of the workload as the engine handed them over: their columns'
    // names and each row's values.
    struct Rows {
        QStringList columns;
        RowPage values;
    };
    // The rows of a statement, read forward through the row reader as the
    // engine hands them over (on the file database through its own
    // interface) and held without a record set's copies: the rest of a
    // large workload comes at the engine's own pace.
    DbError readRows(const Statement &prmStatement, Rows &prmRows) const;
    // The first page read by walking the type's dossiers in the order set
    // (see kWalk); none where that road does not serve this order or this
    // type, also when it failed: the other road then answers.
    std::optional<Rows> walkedPage() const;
    // Reads the first page in the order set; the rows read before stay
    // when it fails.
    DbError readFirstPage();
    // Runs the query and lays the columns out, leaving the result in
    // m_fill.
    void fill();
    // The rows that hold row prmRow, and where in them it is; null beyond
    // the rows read.
    const Rows *rowAt(int prmRow, qsizetype *prmAt = nullptr) const;
    // Algorithm of the chooser; true when it chose a type.
    void fillChooser();
    void selectEntry(int prmIndex);
    QString fncColumnCaption(int prmValue) const;
    QString mark(const char *prmDutch) const;

    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    QVector<TypeEntry> m_types;
    qint32 m_count = 0;
    QStringList m_chooser;
    int m_chosen = -1;
    QString m_currentType;
    qint32 m_currentTypeId = 0;
    // The first page and, once read, the rows after it.
    std::optional<Rows> m_first;
    std::optional<Rows> m_rest;
    bool m_allRead = true;
    mutable qint64 m_rowCount = -1;
    QString m_sortField;
    bool m_descending = false;
    // How far each type's checklist rows were brought up to date.
    QHash<qint32, CheckListRows::Progress> m_checkLists;
    QString m_ranges;
    QVariantList m_rangeValues;
    // What the last fill came to; nothing listed before the first one.
    DbError m_fill{NotFound, {}, {}};
    QVector<QString> m_captions;
    QVector<bool> m_hidden;
    WorkLoadModel *m_model = nullptr;
};

// The rows of the workload in the grid, in the record set's sort order.
class WorkLoadModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit WorkLoadModel(WorkLoad &prmWorkLoad);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void reload();
    void headersChanged();

private:
    WorkLoad &m_workLoad;
    int m_rows = 0;
};
