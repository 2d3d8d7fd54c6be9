/*
 * Shows the tabs of a dossier in a list, followed by one extra line for the end, and turns the
 * chosen row into a position counted from 1. The caller passes the translator and the tabs before
 * fncInitialize, which builds the list from both. OK and a double click on a line share one
 * handler.
 */
#include "frmMoveTab.h"

#include "DossierUiHelpers.h"
#include "clsTranslate.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

frmMoveTab::frmMoveTab(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_lblBefore(new QLabel(QStringLiteral("Verplaats geselecteerde tab voor tab:"), this))
    , m_lstTabs(new QListWidget(this))
    , m_cmdOk(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Annuleren"), this))
{
    setObjectName(QStringLiteral("frmMoveTab"));
    setWindowTitle(QStringLiteral("Tab verplaatsen"));
    setFixedSize(dossierui::twipsRect(0, 0, 3885, 2640).size());
    m_lblBefore->setObjectName(QStringLiteral("lblBefore"));
    // Positions are in twips, 1440 to the inch. The label, the list and the Cancel button all end
    // at 3735 (120 + 3615 and 2520 + 1215), so a change of one width breaks the common right edge.
    m_lblBefore->setGeometry(dossierui::twipsRect(120, 120, 3615, 315));
    m_lstTabs->setObjectName(QStringLiteral("lstTabs"));
    m_lstTabs->setGeometry(dossierui::twipsRect(120, 480, 3615, 1425));
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setGeometry(dossierui::twipsRect(1200, 2040, 1215, 375));
    m_cmdOk->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(dossierui::twipsRect(2520, 2040, 1215, 375));
    connect(m_cmdOk, &QPushButton::clicked, this, &frmMoveTab::cmdOk_Click);
    connect(m_lstTabs, &QListWidget::itemDoubleClicked, this, &frmMoveTab::cmdOk_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmMoveTab::setTranslate(clsTranslate *New_Translate)
{
    m_translate = New_Translate;
    dossierui::translateCaptions(this, m_translate,
                                 {QStringLiteral("cmb"), QStringLiteral("lst"), QStringLiteral("prg"),
                                  QStringLiteral("img"), QStringLiteral("ctl")},
                                 true);
}

qint32 frmMoveTab::fncInitialize()
{
    m_lstTabs->clear();
    for (const clsDossierTab &tab : std::as_const(m_tabs))
        m_lstTabs->addItem(tab.TabDescription());
    const QString end = QStringLiteral("(naar einde gaan)");
    // This line must come last: with three tabs it is row 3, which cmdOk_Click reports as 4, one
    // past the last tab.
    m_lstTabs->addItem(translatedText(m_translate, end));
    if (m_lstTabs->currentRow() < 0)
        m_lstTabs->setCurrentRow(0);
    // The tabs are needed only to fill the list. A further call needs setTabs again, or the list
    // holds just the end line.
    m_tabs.clear();
    return 0;
}

void frmMoveTab::cmdOk_Click()
{
    if (m_lstTabs->currentRow() < 0)
        return;
    // Only this line sets the index, so it keeps its initial 0 if the dialog is cancelled.
    m_beforeIndex = m_lstTabs->currentRow() + 1;
    accept();
}
