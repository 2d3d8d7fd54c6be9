#include "frmGetTabType.h"

#include "DossierUiHelpers.h"
#include "clsTranslate.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmGetTabType::frmGetTabType(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_lblType(new QLabel(QStringLiteral("Tab type: "), this))
    , m_cmbType(new QComboBox(this))
    , m_cmdOk(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("frmGetTabType"));
    setFixedSize(dossierui::twipsRect(0, 0, 6030, 1110).size());
    m_lblType->setObjectName(QStringLiteral("lblType"));
    m_lblType->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblType->setGeometry(dossierui::twipsRect(120, 240, 1215, 315));
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    m_cmbType->setEditable(false);
    m_cmbType->setGeometry(dossierui::twipsRect(1440, 240, 2535, 315));
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    m_cmdOk->setGeometry(dossierui::twipsRect(4680, 120, 1215, 375));
    m_cmdOk->setDefault(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(dossierui::twipsRect(4680, 600, 1215, 375));
    // An empty list offers nothing to choose.
    m_cmdOk->setEnabled(false);
    connect(m_cmdOk, &QPushButton::clicked, this, &frmGetTabType::cmdOk_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::rejected, this, [this] {
        m_type.clear();
        m_description.clear();
    });
}

void frmGetTabType::setTranslate(clsTranslate *New_Translate)
{
    m_translate = New_Translate;
    if (!m_translate)
        return;
    setWindowTitle(m_translate->GetText(QStringLiteral("Kies het type tab om toe te voegen")));
    dossierui::translateCaptions(this, m_translate, {QStringLiteral("cmd"), QStringLiteral("cmb")}, false);
}

void frmGetTabType::setDossierTypeId(qint32 prmTypeId)
{
    m_typeId = prmTypeId;
    m_choices = tabTypeChoices(m_connection, prmTypeId);
    m_cmbType->clear();
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        m_cmbType->addItem(m_choices.at(i).TabDescription, qint32(i + 1));
    if (m_cmbType->currentIndex() < 0 && m_cmbType->count() > 0)
        m_cmbType->setCurrentIndex(0);
    m_cmdOk->setEnabled(m_cmbType->count() > 0);
}

void frmGetTabType::cmdOk_Click()
{
    const qint32 item = m_cmbType->currentData().toInt();
    if (item < 1 || item > m_choices.size())
        return;
    m_type = m_choices.at(item - 1).TabType;
    m_description = m_choices.at(item - 1).TabDescription;
    accept();
}
