#include "WorkLoad.h"

#include "General.h"
#include "SimpelFunc.h"
#include "clsTranslate.h"
#include "modData.h"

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

WorkLoad::~WorkLoad()
{
    if (m_recordset && m_recordset->isOpen())
        m_recordset->Close();
}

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
    fncFillGrid();
}

void WorkLoad::fncChooseType(int prmIndex)
{
    if (prmIndex < 0 || prmIndex >= m_count)
        return;
    selectEntry(prmIndex);
    FillForm();
}

QString WorkLoad::workLoadSql()
{
    // One row per dossier tab with at least one checklist row that needs
    // more documents than it has. The dossier joins its type on TypeId, so
    // a deleted dossier (its type negated) never shows. The type's code is
    // read by its alias: the dossier row has a DossierType column too.
    return QStringLiteral(
        "SELECT DISTINCT tblCheckListRefFields.TabRefId AS TabRefId, tblDossierReference.DossierId, "
        "tblDossierReference.RefId, tblDossierReference.DossierType, tblDossierReference.Field1, "
        "tblDossierReference.Field2, tblDossierReference.Field3, tblDossierReference.Field4, "
        "tblDossierReference.Field5, tblDossierReference.Value1, tblDossierReference.Value2, "
        "tblDossierReference.Value3, tblDossierReference.Value4, tblDossierReference.Value5, "
        "tblDossierRefTabs.TabDescription, tblDossierRefTabs.TabType, tblDossierTypes.DossierType AS TypeCode, "
        "tblDossierTypes.DossierDescription, tblDossierTypes.TypeId "
        "FROM tblCheckListRefFields "
        "INNER JOIN tblDossierRefTabs ON tblDossierRefTabs.RefTabId = tblCheckListRefFields.TabRefId "
        "INNER JOIN tblDossierReference ON tblDossierRefTabs.DossierReferenceId = tblDossierReference.RefId "
        "INNER JOIN tblDossierTypes ON tblDossierReference.DossierType = tblDossierTypes.TypeId "
        "WHERE tblCheckListRefFields.IsNeeded > tblCheckListRefFields.IsPresent "
        "AND tblDossierTypes.TypeId = ?");
}

QString WorkLoad::columnField(int prmColumn) const
{
    if (prmColumn < 0 || prmColumn >= ColumnCount)
        return QString();
    return QLatin1String(kFields[prmColumn]);
}

QString WorkLoad::fncColumnCaption(int prmValue) const
{
    const Field field = m_recordset->Fields(QStringLiteral("Field%1").arg(prmValue));
    const QVariant value = field.Value();
    return value.isNull() ? kEmpty : value.toString();
}

QString WorkLoad::mark(const char *prmDutch) const
{
    return translatedText(m_translate, QLatin1String(prmDutch), {QString()});
}

WorkLoad::Outcome WorkLoad::fncFillGrid()
{
    if (m_recordset && m_recordset->isOpen())
        m_recordset->Close();
    m_recordset = modData::fncOpenRecordset(workLoadSql(), ado::adCmdText, m_connection, {m_currentTypeId});
    m_error = DbError();
    m_captions.fill(QString());
    m_hidden.fill(true);
    if (!m_recordset->isOpen()) {
        // A query that failed did not find "no work": it says why instead.
        m_error = m_recordset->lastError();
        if (!m_error.isError()) {
            m_error.number = ado::adErrItemNotFound;
            m_error.description = tr("The workload could not be read.");
        }
        m_outcome = Outcome::Failed;
    } else if (m_recordset->Eof()) {
        m_outcome = Outcome::NotFound;
    } else {
        m_outcome = Outcome::Rows;
        m_captions[ColRefId] = QStringLiteral("RefId");
        for (int n = 1; n <= 4; ++n) {
            m_captions[n] = fncColumnCaption(n);
            m_hidden[n] = m_captions[n] == kEmpty;
        }
        m_captions[ColTab] = QStringLiteral("Tab");
        m_captions[ColType] = QStringLiteral("Type");
        m_hidden[ColTab] = false;
    }
    m_model->reload();
    if (m_outcome == Outcome::Rows)
        fncSortColumn(ColValue1);
    Q_EMIT gridChanged();
    return m_outcome;
}

qint32 WorkLoad::fncRefresh()
{
    fncFillGrid();
    return 0;
}

qint32 WorkLoad::fncUnfinishedDossiersPresent() const
{
    return m_recordset && m_recordset->isOpen() ? m_recordset->RecordCount() : 0;
}

qint32 WorkLoad::fncColumnWidth(qint32 prmGridWidth)
{
    // Five shared parts of the grid, also when value columns are hidden.
    return (prmGridWidth - 130) / (ColumnCount - 2);
}

void WorkLoad::fncSortColumn(int prmColumn)
{
    if (prmColumn < 0 || prmColumn >= ColumnCount || !m_recordset || !m_recordset->isOpen())
        return;
    const QString ascending = mark("(oplopend)");
    const QString descending = mark("(aflopend)");
    const QString field = columnField(prmColumn);
    QString &caption = m_captions[prmColumn];
    qsizetype at = ascending.isEmpty() ? -1 : caption.indexOf(ascending);
    if (at >= 0) {
        m_recordset->setSort(field + QStringLiteral(" DESC"));
        caption = caption.left(at - 1) + QLatin1Char(' ') + descending;
    } else if ((at = descending.isEmpty() ? -1 : caption.indexOf(descending)) >= 0) {
        m_recordset->setSort(field + QStringLiteral(" ASC"));
        caption = caption.left(at - 1) + QLatin1Char(' ') + ascending;
    } else {
        for (int other = 0; other < ColumnCount; ++other) {
            if (other == prmColumn)
                continue;
            QString &text = m_captions[other];
            qsizetype found = ascending.isEmpty() ? -1 : text.indexOf(ascending);
            if (found < 0)
                found = descending.isEmpty() ? -1 : text.indexOf(descending);
            if (found >= 0)
                text = text.left(found).trimmed();
        }
        m_recordset->setSort(field + QStringLiteral(" ASC"));
        caption = caption + QLatin1Char(' ') + ascending;
    }
    m_model->reload();
}

void WorkLoad::fncOpenDossier(int prmRow)
{
    if (!m_recordset || !m_recordset->isOpen() || (m_recordset->Bof() && m_recordset->Eof()) || prmRow < 0
        || prmRow >= m_recordset->RecordCount())
        return;
    m_recordset->setAbsolutePosition(prmRow + 1);
    const QString key = m_recordset->Fields(QStringLiteral("RefId")).Value().toString();
    const QString type = m_recordset->Fields(QStringLiteral("TypeCode")).Value().toString();
    const QString tab = m_recordset->Fields(QStringLiteral("TabDescription")).Value().toString();
    Q_EMIT EvOpenDossier(key, type, tab);
}

// ------------------------------------------------------------ the grid

WorkLoadModel::WorkLoadModel(WorkLoad &prmWorkLoad) : m_workLoad(prmWorkLoad) { }

void WorkLoadModel::reload()
{
    beginResetModel();
    m_rows = m_workLoad.outcome() == WorkLoad::Outcome::Rows ? m_workLoad.fncUnfinishedDossiersPresent() : 0;
    endResetModel();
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
    const RecordsetPtr set = m_workLoad.recordset();
    if (!set || !set->isOpen() || !set->setAbsolutePosition(index.row() + 1))
        return QVariant();
    return set->Fields(m_workLoad.columnField(index.column())).Value();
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
