/*
 * Shows the rows of one template in a grid that takes no editing, under a box with a type and a
 * description line. Either setter of ctrlDossierTemplate ends in fncLoadTemplate, which reads the
 * rows through templateFields with the stored connection and number and rebuilds the grid, so the
 * two may be set in any order. ctlLinks beside it is a bare grid with its own connection.
 */
#include "ctrlDossierTemplate.h"

#include "Recordset.h"
#include "TemplateFields.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>

// The line edits and the grid start without a parent. The layouts they are added to give them to
// their group box, so Qt deletes them with this widget.
ctrlDossierTemplate::ctrlDossierTemplate(QWidget *parent)
    : QWidget(parent)
    , m_txtType(new QLineEdit)
    , m_txtDescription(new QLineEdit)
    , m_gridFields(new QTableWidget)
{
    setObjectName(QStringLiteral("ctrlDossierTemplate"));
    auto *dossier = new QGroupBox(QStringLiteral("Dossier"));
    auto *form = new QGridLayout(dossier);
    form->addWidget(new QLabel(QStringLiteral("Type")), 0, 0);
    form->addWidget(m_txtType, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Omschrijving")), 1, 0);
    form->addWidget(m_txtDescription, 1, 1);
    m_txtType->setObjectName(QStringLiteral("txtType"));
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    auto *fields = new QGroupBox(QStringLiteral("Velden"));
    auto *grid = new QVBoxLayout(fields);
    grid->addWidget(m_gridFields);
    m_gridFields->setObjectName(QStringLiteral("gridFields"));
    m_gridFields->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(dossier);
    layout->addWidget(fields);
}

void ctrlDossierTemplate::setDbConnection(const DbConnection &prmNewDbCon)
{
    m_connection = prmNewDbCon;
    fncLoadTemplate();
}

void ctrlDossierTemplate::setDossierTemplateId(qint32 prmNewId)
{
    m_templateId = prmNewId;
    fncLoadTemplate();
}

void ctrlDossierTemplate::fncLoadTemplate()
{
    if (m_templateId <= 0)
        return;
    // clear() drops items and headers but keeps the number of rows; without setRowCount(0) the new
    // rows would be appended below empty ones.
    m_gridFields->clear();
    m_gridFields->setRowCount(0);
    // Missing tables or no connection leave the grid empty, as always.
    const RecordsetPtr rows = templateFields(m_connection, m_templateId);
    if (!rows->isOpen())
        return;
    // The columns must exist before the header labels are set, as labels beyond the column count
    // are dropped.
    m_gridFields->setColumnCount(rows->fieldCount());
    QStringList headers;
    for (int c = 0; c < rows->fieldCount(); ++c)
        headers << rows->Fields(c).Name();
    m_gridFields->setHorizontalHeaderLabels(headers);
    for (; !rows->Eof(); rows->MoveNext()) {
        const int row = m_gridFields->rowCount();
        m_gridFields->insertRow(row);
        for (int c = 0; c < rows->fieldCount(); ++c)
            m_gridFields->setItem(row, c, new QTableWidgetItem(rows->Fields(c).Value().toString().trimmed()));
    }
    // The Id is the grid's key, not something to read.
    m_gridFields->setColumnHidden(0, true);
}

ctlLinks::ctlLinks(QWidget *parent)
    : QWidget(parent)
    , m_grdLinkTo(new QTableWidget)
{
    setObjectName(QStringLiteral("ctlLinks"));
    m_grdLinkTo->setObjectName(QStringLiteral("grdLinkTo"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_grdLinkTo);
}

qint32 ctlLinks::ShowLinks()
{
    const RecordsetPtr rows = Recordset::open(DbConnection(), QStringLiteral("Select *"));
    return rows->isOpen() ? 0 : rows->lastError().number;
}
