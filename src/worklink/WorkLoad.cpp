#include "WorkLoad.h"

#include "General.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"
#include "RowReader.h"
#include "modData.h"

#include <QLoggingCategory>
#include <QSqlError>

#include <limits>

Q_LOGGING_CATEGORY(lcWorkLoad, "archivon.workload")

namespace {

// The grid's bound fields, by column.
const char *const kFields[WorkLoad::ColumnCount] = {"RefId",  "Value1",         "Value2",           "Value3",
                                                    "Value4", "TabDescription", "DossierDescription"};

const QString kEmpty = QStringLiteral("empty");

} // namespace

WorkLoad::WorkLoad(QObject *parent)
    : QObject(parent), m_captions(ColumnCount), m_hidden(ColumnCount, true), m_model(new WorkLoadModel(*this))
{
    m_model->setParent(this);
}

WorkLoad::~WorkLoad() = default;

qint32 WorkLoad::ClearTypes()
{
    m_types.clear();
    m_count = 0;
    m_chooser.clear();
    m_chosen = -1;
    Q_EMIT chooserChanged();
    return 0;
}

qint32 WorkLoad::RedimTypes(qint32 prmNumberOfItems)
{
    // A list of no entries is a usable list: the chooser stays empty and
    // the grid asks for type 0, which lists nothing.
    m_types.resize(qMax(0, prmNumberOfItems));
    m_count = qMin(m_count, qint32(m_types.size()));
    return 0;
}

qint32 WorkLoad::AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmId)
{
    // The caller sizes the list first; an entry beyond it has no place.
    if (m_count >= m_types.size())
        return -1;
    m_types[m_count] = {prmType, prmDescription, prmId};
    ++m_count;
    return 0;
}

void WorkLoad::fillChooser()
{
    if (m_chooser.isEmpty() && m_count > 0) {
        int select = 0;
        for (qint32 i = 0; i < m_count; ++i) {
            m_chooser << m_types.at(i).description;
            if (!m_currentType.isEmpty() && m_types.at(i).type == m_currentType)
                select = i;
        }
        Q_EMIT chooserChanged();
        selectEntry(select);
    }
    if (m_currentType.isEmpty() && m_count > 0) {
        qint32 index = qint32(SimpelFunc::fncVal(
            General::fncGetSetting(glbRegAppl, glbRegSection, QStringLiteral("OpenViaWindowDefaultType"),
                                   QStringLiteral("0"), m_connection)
                .toString()));
        // Only a hand-made value can point past the list: the first type
        // then stands for it.
        if (index < 0 || index >= m_count)
            index = 0;
        selectEntry(index);
    }
}

void WorkLoad::selectEntry(int prmIndex)
{
    if (prmIndex < 0 || prmIndex >= m_count)
        return;
    m_chosen = prmIndex;
    m_currentType = m_types.at(prmIndex).type;
    m_currentTypeId = m_types.at(prmIndex).id;
    Q_EMIT chooserChanged();
}

void WorkLoad::FillForm()
{
    // Choosing the type while the chooser fills runs no query of its own:
    // the one below serves it.
    fillChooser();
    fill();
}

void WorkLoad::fncChooseType(int prmIndex)
{
    if (prmIndex < 0 || prmIndex >= m_count)
        return;
    selectEntry(prmIndex);
    FillForm();
}

namespace {

// The columns of a workload row. The type's code is read by its alias:
// the dossier row has a DossierType column too.
const QString kColumns = QStringLiteral(
    "SELECT DISTINCT tblCheckListRefFields.TabRefId AS TabRefId, tblDossierReference.DossierId, "
    "tblDossierReference.RefId, tblDossierReference.DossierType, tblDossierReference.Field1, "
    "tblDossierReference.Field2, tblDossierReference.Field3, tblDossierReference.Field4, "
    "tblDossierReference.Field5, tblDossierReference.Value1, tblDossierReference.Value2, "
    "tblDossierReference.Value3, tblDossierReference.Value4, tblDossierReference.Value5, "
    "tblDossierRefTabs.TabDescription, tblDossierRefTabs.TabType, tblDossierTypes.DossierType AS TypeCode, "
    "tblDossierTypes.DossierDescription, tblDossierTypes.TypeId ");

// Each checklist row that misses documents with its tab and dossier.
const QString kFromTabs = QStringLiteral(
    "FROM tblCheckListRefFields "
    "INNER JOIN tblDossierRefTabs ON tblDossierRefTabs.RefTabId = tblCheckListRefFields.TabRefId "
    "INNER JOIN tblDossierReference ON tblDossierRefTabs.DossierReferenceId = tblDossierReference.RefId ");
const QString kMissing = QStringLiteral("WHERE tblCheckListRefFields.IsNeeded > tblCheckListRefFields.IsPresent ");

// The dossier's type, which the program's statements join with a unary
// plus on the dossier's column: the file database would otherwise carry
// the type's id over to the dossiers' index on their type and, without
// statistics, walk every dossier of the type for each checklist row.
const QString kFrom = kFromTabs
    + QStringLiteral("INNER JOIN tblDossierTypes ON +tblDossierReference.DossierType = tblDossierTypes.TypeId ")
    + kMissing;

const QString kSelect = kColumns + kFrom;

// Why a set of the workload was not read: the engine's error, or, where
// the engine gave none, that much.
DbError readFailure(const Recordset &prmSet)
{
    DbError error = prmSet.lastError();
    if (!error.isError()) {
        error.number = ado::adErrItemNotFound;
        error.description = WorkLoad::tr("The workload could not be read.");
    }
    return error;
}

// More numbers of documents needed than this, and the ranges would cost
// more than they save.
constexpr int kMostRanges = 16;

// The order of a grid column's field, as the select list names it.
QString orderOf(const QString &prmField)
{
    if (prmField.compare(QLatin1String("TabDescription"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tblDossierRefTabs.TabDescription");
    if (prmField.compare(QLatin1String("DossierDescription"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("tblDossierTypes.DossierDescription");
    return QStringLiteral("tblDossierReference.") + prmField;
}

} // namespace

QString WorkLoad::workLoadSql()
{
    // One row per dossier tab with at least one checklist row that needs
    // more documents than it has. The dossier joins its type on TypeId, so
    // a deleted dossier (its type negated) never shows.
    return kColumns + kFromTabs
        + QStringLiteral("INNER JOIN tblDossierTypes ON tblDossierReference.DossierType = tblDossierTypes.TypeId ")
        + kMissing + QStringLiteral("AND tblDossierTypes.TypeId = ?");
}

void WorkLoad::findNeededRanges()
{
    // A checklist row misses documents when it needs more than it has:
    // a comparison of two columns, which no index answers as it stands.
    // For each number needed (few: what the checklists ask) the rows that
    // have fewer are one range of the index on (IsNeeded, IsPresent), so
    // the rows that miss documents are found without reading the others.
    // Each number is found by one look into that index.
    m_ranges.clear();
    m_rangeValues.clear();
    QStringList ranges;
    QVariantList values;
    QVariant after;
    for (int found = 0; found <= kMostRanges; ++found) {
        // The first from the lowest number there can be: a bound that the
        // index answers at once, where "is not null" would read it whole.
        const RecordsetPtr next = modData::fncOpenRecordset(
            after.isNull() ? QStringLiteral("select min(IsNeeded) from tblCheckListRefFields where IsNeeded >= ?")
                           : QStringLiteral("select min(IsNeeded) from tblCheckListRefFields where IsNeeded > ?"),
            ado::adCmdText, m_connection,
            {after.isNull() ? QVariant(std::numeric_limits<qint32>::min()) : after}, Prepare::Kept);
        if (!next->isOpen() || next->Eof())
            return;
        const QVariant needed = next->Fields(0).Value();
        if (needed.isNull())
            break;
        if (found == kMostRanges)
            return;
        ranges << QStringLiteral("(tblCheckListRefFields.IsNeeded = ? AND tblCheckListRefFields.IsPresent < ?)");
        values << needed << needed;
        after = needed;
    }
    // No number needed at all: nothing misses a document.
    m_ranges = ranges.isEmpty() ? QStringLiteral("AND 1 = 0 ")
                                : QStringLiteral("AND (") + ranges.join(QStringLiteral(" OR ")) + QStringLiteral(") ");
    m_rangeValues = values;
}

WorkLoad::Statement WorkLoad::statement(qint64 prmOffset, qint64 prmLimit, const QVariantList *prmTabs) const
{
    // The type is tested on the type's row, which its id finds, and not
    // through the dossiers' index on their type: that would walk every
    // dossier of the type, where the rows that miss documents are few.
    // Rows of equal value keep the order of their tab.
    Statement result;
    result.sql = kSelect + m_ranges + QStringLiteral("AND tblDossierTypes.TypeId = ? AND +tblDossierReference.DossierType = ?");
    result.values = m_rangeValues;
    result.values << m_currentTypeId << m_currentTypeId;
    if (prmTabs) {
        if (prmTabs->isEmpty()) {
            result.sql += QStringLiteral(" AND 1 = 0");
        } else {
            QStringList marks;
            marks.fill(QStringLiteral("?"), prmTabs->size());
            result.sql += QStringLiteral(" AND tblCheckListRefFields.TabRefId IN (") + marks.join(QLatin1Char(','))
                + QLatin1Char(')');
            result.values += *prmTabs;
        }
    }
    if (!m_sortField.isEmpty())
        result.sql += QStringLiteral(" ORDER BY ") + orderOf(m_sortField)
            + (m_descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC")) + QStringLiteral(", TabRefId");
    if (prmLimit >= 0 || prmOffset > 0) {
        result.sql += QStringLiteral(" LIMIT ? OFFSET ?");
        result.values << (prmLimit >= 0 ? prmLimit : std::numeric_limits<qint64>::max()) << prmOffset;
    }
    return result;
}

WorkLoad::Statement WorkLoad::keysStatement(qint64 prmLimit) const
{
    // The same rows as the whole statement, in its order, with only what
    // the order needs.
    Statement result;
    QString select = QStringLiteral("SELECT DISTINCT tblCheckListRefFields.TabRefId AS TabRefId");
    QString order = QStringLiteral(" ORDER BY ");
    if (!m_sortField.isEmpty()) {
        select += QStringLiteral(", ") + orderOf(m_sortField) + QStringLiteral(" AS SortValue");
        order += QStringLiteral("SortValue") + (m_descending ? QStringLiteral(" DESC, ") : QStringLiteral(" ASC, "));
    }
    result.sql = select + QLatin1Char(' ') + kFrom + m_ranges
        + QStringLiteral("AND tblDossierTypes.TypeId = ? AND +tblDossierReference.DossierType = ?") + order
        + QStringLiteral("TabRefId LIMIT ?");
    result.values = m_rangeValues;
    result.values << m_currentTypeId << m_currentTypeId << prmLimit;
    return result;
}

std::optional<WorkLoad::Rows> WorkLoad::walkedPage() const
{
    // The dossiers of the type are walked in the grid's order through the
    // index on (DossierType, column), each asked whether a tab of it
    // misses documents, until a page of such dossiers is found. Every tab
    // of the first page belongs to one of them or ties with the last one's
    // value, so the page is the head of those tabs alone, where the other
    // road finds and sorts every unfinished tab of the type first.
    if (m_sortField.isEmpty() || m_currentTypeId <= 0
        || (m_sortField.compare(QLatin1String("Value1"), Qt::CaseInsensitive) != 0
            && m_sortField.compare(QLatin1String("RefId"), Qt::CaseInsensitive) != 0))
        return {};
    const QString column = orderOf(m_sortField);
    const QString direction = m_descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
    // Each statement of the walk has the same text at every fill of the
    // type in this order: a server keeps it prepared.
    const auto open = [this](const QString &sql, const QVariantList &values) {
        const RecordsetPtr set =
            modData::fncOpenRecordset(sql, ado::adCmdText, m_connection, values, Prepare::Kept);
        return set->isOpen() ? set : RecordsetPtr();
    };

    // The walk ends before the dossier kWalk places on, so that a type
    // whose unfinished dossiers are rare is not walked to its end. Empty
    // values come first in the ascending order and last in the other.
    const RecordsetPtr edge =
        open(QStringLiteral("SELECT %1 FROM tblDossierReference WHERE tblDossierReference.DossierType = ? "
                            "ORDER BY %1%2 LIMIT 1 OFFSET ?")
                 .arg(column, direction),
             {m_currentTypeId, kWalk});
    if (!edge)
        return {};
    QString bound;
    QVariantList boundValues;
    if (!edge->Eof()) {
        const QVariant last = edge->Fields(0).Value();
        if (last.isNull() && !m_descending)
            return {};
        if (last.isNull()) {
            bound = QStringLiteral(" AND %1 IS NOT NULL").arg(column);
        } else if (m_descending) {
            bound = QStringLiteral(" AND %1 > ?").arg(column);
            boundValues << last;
        } else {
            // The range stays a plain one unless the type has empty values.
            const RecordsetPtr empty =
                open(QStringLiteral("SELECT 1 FROM tblDossierReference WHERE tblDossierReference.DossierType = ? "
                                    "AND %1 IS NULL LIMIT 1")
                         .arg(column),
                     {m_currentTypeId});
            if (!empty)
                return {};
            bound = (empty->Eof() ? QStringLiteral(" AND %1 < ?") : QStringLiteral(" AND (%1 IS NULL OR %1 < ?)"))
                        .arg(column);
            boundValues << last;
        }
    }
    const QString missing =
        QStringLiteral("tblCheckListRefFields.IsNeeded > tblCheckListRefFields.IsPresent");
    const RecordsetPtr walked =
        open(QStringLiteral("SELECT tblDossierReference.RefId, %1 FROM tblDossierReference "
                            "WHERE tblDossierReference.DossierType = ?%2 AND EXISTS (SELECT 1 FROM tblDossierRefTabs "
                            "INNER JOIN tblCheckListRefFields ON tblCheckListRefFields.TabRefId = "
                            "tblDossierRefTabs.RefTabId WHERE tblDossierRefTabs.DossierReferenceId = "
                            "tblDossierReference.RefId AND %3) ORDER BY %1%4 LIMIT ?")
                 .arg(column, bound, missing, direction),
             QVariantList{m_currentTypeId} + boundValues + QVariantList{kFirstPage});
    if (!walked || walked->RecordCount() < kFirstPage)
        return {};
    QVariantList dossiers;
    QVariant last;
    for (; !walked->Eof(); walked->MoveNext()) {
        dossiers << walked->Fields(0).Value();
        last = walked->Fields(1).Value();
    }

    // The unfinished tabs of those dossiers and of every dossier sharing
    // the last one's value: the walk met only some of those.
    QStringList marks;
    marks.fill(QStringLiteral("?"), dossiers.size());
    const RecordsetPtr candidates =
        open(QStringLiteral("SELECT tblCheckListRefFields.TabRefId FROM tblDossierRefTabs "
                            "INNER JOIN tblCheckListRefFields ON tblCheckListRefFields.TabRefId = "
                            "tblDossierRefTabs.RefTabId WHERE tblDossierRefTabs.DossierReferenceId IN (%1) AND %2 "
                            "UNION SELECT tblCheckListRefFields.TabRefId FROM tblDossierReference "
                            "INNER JOIN tblDossierRefTabs ON tblDossierRefTabs.DossierReferenceId = "
                            "tblDossierReference.RefId INNER JOIN tblCheckListRefFields ON "
                            "tblCheckListRefFields.TabRefId = tblDossierRefTabs.RefTabId "
                            "WHERE tblDossierReference.DossierType = ? AND %3 AND %2")
                 .arg(marks.join(QLatin1Char(',')), missing,
                      last.isNull() ? column + QStringLiteral(" IS NULL") : column + QStringLiteral(" = ?")),
             dossiers + QVariantList{m_currentTypeId} + (last.isNull() ? QVariantList() : QVariantList{last}));
    if (!candidates)
        return {};
    QVariantList tabs;
    for (; !candidates->Eof(); candidates->MoveNext())
        tabs << candidates->Fields(0).Value();
    Rows page;
    // Each dossier found has a tab on the list: a shorter page means the
    // roads disagree, and the other one answers.
    if (readRows(statement(0, kFirstPage, &tabs), page).isError() || page.values.size() < kFirstPage)
        return {};
    return page;
}

DbError WorkLoad::readFirstPage()
{
    // A page that cannot be read leaves the rows read before it in place.
    if (std::optional<Rows> walked = walkedPage()) {
        m_first = std::move(walked);
        m_rest.reset();
        m_rowCount = -1;
        m_allRead = false;
        return {};
    }
    // The page's tabs are found first, by their keys and the value sorted
    // on alone, and only their rows are then read whole: the engine then
    // never carries every row of a large type, all its columns, through
    // its sort.
    const Statement keys = keysStatement(kFirstPage);
    const RecordsetPtr found = modData::fncOpenRecordset(keys.sql, ado::adCmdText, m_connection, keys.values);
    if (!found->isOpen())
        return readFailure(*found);
    QVariantList tabs;
    for (; !found->Eof(); found->MoveNext()) {
        const QVariant tab = found->Fields(0).Value();
        if (!tabs.contains(tab))
            tabs << tab;
    }
    const bool whole = found->RecordCount() < kFirstPage;
    Rows page;
    if (DbError failed = readRows(statement(0, -1, &tabs), page); failed.isError())
        return failed;
    m_first = std::move(page);
    m_rest.reset();
    m_rowCount = -1;
    m_allRead = whole;
    if (m_allRead)
        m_rowCount = m_first->values.size();
    return {};
}

DbError WorkLoad::readRows(const Statement &prmStatement, Rows &prmRows) const
{
    prmRows = {};
    // Only reads: a connection the server dropped is made again and the
    // statement runs once more.
    for (int attempt = 0; attempt < 2; ++attempt) {
        DbError lost;
        if (!m_connection.reconnectIfLost(&lost))
            return lost;
        const std::unique_ptr<RowReader> reader = RowReader::prepare(m_connection, prmStatement.sql);
        if (!reader->isPrepared() || !reader->exec(prmStatement.values)) {
            if (attempt == 0 && m_connection.noteFailure(reader->lastError()))
                continue;
            return {ado::adErrEngine, reader->lastError().text(), reader->lastError().nativeErrorCode()};
        }
        const int columns = reader->columnCount();
        for (int i = 0; i < columns; ++i)
            prmRows.columns << reader->columnName(i);
        prmRows.values = RowPage(columns);
        while (reader->next())
            prmRows.values.appendRow(*reader);
        // A row that could not be read ends the read: the rows before it
        // are not the answer.
        const QSqlError failed = reader->lastError();
        reader->finish();
        if (failed.isValid()) {
            prmRows = {};
            return {ado::adErrEngine, failed.text(), failed.nativeErrorCode()};
        }
        return {};
    }
    return {ado::adErrEngine, tr("The workload could not be read."), {}};
}

DbError WorkLoad::fncReadRest()
{
    if (m_allRead || !m_first)
        return {};
    Rows rest;
    if (DbError failed = readRows(statement(m_first->values.size(), -1), rest); failed.isError()) {
        // The rows read stay; the rest is asked for again at the next walk.
        return failed;
    }
    m_rest = std::move(rest);
    m_allRead = true;
    m_rowCount = m_first->values.size() + m_rest->values.size();
    return {};
}

qint32 WorkLoad::rowsRead() const
{
    if (!listsRows() || !m_first)
        return 0;
    return qint32(m_first->values.size() + (m_rest ? m_rest->values.size() : 0));
}

const WorkLoad::Rows *WorkLoad::rowAt(int prmRow, qsizetype *prmAt) const
{
    if (prmRow < 0 || !m_first)
        return nullptr;
    const Rows *rows = &*m_first;
    qsizetype at = prmRow;
    if (at >= rows->values.size()) {
        at -= rows->values.size();
        rows = m_rest ? &*m_rest : nullptr;
    }
    if (!rows || at >= rows->values.size())
        return nullptr;
    if (prmAt)
        *prmAt = at;
    return rows;
}

QVariant WorkLoad::value(int prmRow, const QString &prmField) const
{
    qsizetype at = 0;
    const Rows *rows = rowAt(prmRow, &at);
    if (!rows)
        return {};
    for (qsizetype i = 0; i < rows->columns.size() && i < rows->values.columnCount(); ++i) {
        if (rows->columns.at(i).compare(prmField, Qt::CaseInsensitive) == 0)
            return rows->values.value(at, int(i));
    }
    return {};
}

QString WorkLoad::columnField(int prmColumn) const
{
    if (prmColumn < 0 || prmColumn >= ColumnCount)
        return QString();
    return QLatin1String(kFields[prmColumn]);
}

QString WorkLoad::fncColumnCaption(int prmValue) const
{
    const QVariant label = value(0, QStringLiteral("Field%1").arg(prmValue));
    return label.isNull() ? kEmpty : label.toString();
}

QString WorkLoad::mark(const char *prmDutch) const
{
    return translatedText(m_translate, QLatin1String(prmDutch), {QString()});
}

DbError WorkLoad::fncFillGrid()
{
    fill();
    return m_fill;
}

void WorkLoad::fill()
{
    m_captions.fill(QString());
    m_hidden.fill(true);
    // The rows follow the checklists as they are now: a tab never shown,
    // a number changed, an item deleted or renamed. A failure leaves the
    // rows as they were, which the list then shows.
    if (m_currentTypeId > 0) {
        if (const DbError synced =
                CheckListRows::fncBringUpToDateSince(m_connection, m_currentTypeId, m_checkLists[m_currentTypeId]);
            synced.isError())
            qCWarning(lcWorkLoad).noquote() << "The checklist rows could not be brought up to date:" << synced.text();
    }
    // A new fill starts sorted on the first value column.
    m_sortField = columnField(ColValue1);
    m_descending = false;
    findNeededRanges();
    if (DbError failed = readFirstPage(); failed.isError()) {
        // A query that failed did not find "no work": it says why instead,
        // and the rows of the type read before are no longer its rows.
        m_first.reset();
        m_rest.reset();
        m_allRead = true;
        m_rowCount = -1;
        m_fill = std::move(failed);
    } else if (m_first->values.isEmpty()) {
        m_fill = DbError{NotFound, tr("No dossier tab of the type misses documents."), {}};
    } else {
        m_fill = DbError();
        m_captions[ColRefId] = QStringLiteral("RefId");
        for (int n = 1; n <= 4; ++n) {
            m_captions[n] = fncColumnCaption(n);
            m_hidden[n] = m_captions[n] == kEmpty;
        }
        m_captions[ColTab] = QStringLiteral("Tab");
        m_captions[ColType] = QStringLiteral("Type");
        m_hidden[ColTab] = false;
        // The rows came sorted on the first value column; its caption
        // says so.
        m_captions[ColValue1] += QLatin1Char(' ') + mark("(oplopend)");
    }
    m_model->reload();
    Q_EMIT gridChanged(m_fill);
}

qint32 WorkLoad::fncRefresh()
{
    fill();
    return 0;
}

qint32 WorkLoad::fncUnfinishedDossiersPresent() const
{
    if (!listsRows())
        return 0;
    if (m_rowCount < 0) {
        // Counted only when asked: the grid does not wait for it.
        const Statement whole = statement(0, -1);
        const RecordsetPtr counted = modData::fncOpenRecordset(
            QStringLiteral("SELECT COUNT(*) FROM (") + whole.sql + QStringLiteral(") workload"), ado::adCmdText,
            m_connection, whole.values);
        if (!counted->isOpen() || counted->Eof())
            return rowsRead();
        m_rowCount = counted->Fields(0).Value().toLongLong();
    }
    return qint32(m_rowCount);
}

qint32 WorkLoad::fncColumnWidth(qint32 prmGridWidth)
{
    // Five shared parts of the grid, also when value columns are hidden.
    return (prmGridWidth - 130) / (ColumnCount - 2);
}

DbError WorkLoad::fncSortColumn(int prmColumn)
{
    if (prmColumn < 0 || prmColumn >= ColumnCount || !listsRows())
        return {};
    const QString ascending = mark("(oplopend)");
    const QString descending = mark("(aflopend)");
    // The new captions and order are worked out on copies: they replace
    // the shown ones only when the rows in that order could be read.
    QVector<QString> captions = m_captions;
    bool newDescending = false;
    QString &caption = captions[prmColumn];
    qsizetype at = ascending.isEmpty() ? -1 : caption.indexOf(ascending);
    if (at >= 0) {
        newDescending = true;
        caption = caption.left(at - 1) + QLatin1Char(' ') + descending;
    } else if ((at = descending.isEmpty() ? -1 : caption.indexOf(descending)) >= 0) {
        newDescending = false;
        caption = caption.left(at - 1) + QLatin1Char(' ') + ascending;
    } else {
        for (int other = 0; other < ColumnCount; ++other) {
            if (other == prmColumn)
                continue;
            QString &text = captions[other];
            qsizetype found = ascending.isEmpty() ? -1 : text.indexOf(ascending);
            if (found < 0)
                found = descending.isEmpty() ? -1 : text.indexOf(descending);
            if (found >= 0)
                text = text.left(found).trimmed();
        }
        newDescending = false;
        caption = caption + QLatin1Char(' ') + ascending;
    }
    // The engine sorts, and the grid reads the first rows of the new order.
    const QString oldField = m_sortField;
    const bool oldDescending = m_descending;
    m_sortField = columnField(prmColumn);
    m_descending = newDescending;
    if (DbError refused = readFirstPage(); refused.isError()) {
        // Refused: the rows, their order and the captions that say it stay.
        m_sortField = oldField;
        m_descending = oldDescending;
        return refused;
    }
    m_captions = captions;
    m_model->reload();
    return {};
}

void WorkLoad::fncOpenDossier(int prmRow)
{
    if (!listsRows() || prmRow < 0)
        return;
    if (prmRow >= rowsRead()) {
        if (const DbError unread = fncReadRest(); unread.isError()) {
            qCWarning(lcWorkLoad).noquote() << "The rest of the workload could not be read:" << unread.text();
            return;
        }
    }
    if (!rowAt(prmRow))
        return;
    const QString key = value(prmRow, QStringLiteral("RefId")).toString();
    const QString type = value(prmRow, QStringLiteral("TypeCode")).toString();
    const QString tab = value(prmRow, QStringLiteral("TabDescription")).toString();
    Q_EMIT EvOpenDossier(key, type, tab);
}

// ------------------------------------------------------------ the grid

WorkLoadModel::WorkLoadModel(WorkLoad &prmWorkLoad) : m_workLoad(prmWorkLoad) { }

void WorkLoadModel::reload()
{
    beginResetModel();
    m_rows = m_workLoad.rowsRead();
    endResetModel();
}

bool WorkLoadModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_workLoad.listsRows() && !m_workLoad.allRead();
}

void WorkLoadModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The grid has no place to say it: the rows read stay, the log keeps
    // why, and the next walk beyond them asks again.
    if (const DbError unread = m_workLoad.fncReadRest(); unread.isError())
        qCWarning(lcWorkLoad).noquote() << "The rest of the workload could not be read:" << unread.text();
    const int rows = m_workLoad.rowsRead();
    if (rows <= m_rows)
        return;
    beginInsertRows(QModelIndex(), m_rows, rows - 1);
    m_rows = rows;
    endInsertRows();
}

void WorkLoadModel::headersChanged()
{
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, WorkLoad::ColumnCount - 1);
}

int WorkLoadModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int WorkLoadModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : WorkLoad::ColumnCount;
}

QVariant WorkLoadModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows || (role != Qt::DisplayRole && role != Qt::ToolTipRole))
        return QVariant();
    return m_workLoad.value(index.row(), m_workLoad.columnField(index.column()));
}

QVariant WorkLoadModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_workLoad.columnCaption(section);
}

Qt::ItemFlags WorkLoadModel::flags(const QModelIndex &index) const
{
    // Read-only rows.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
