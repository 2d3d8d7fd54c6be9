/*
 * Lets the user pick one tab type from a combo box and hands back its type and description.
 * setContext has to come first, because setDossierTypeId reads the choices through the connection
 * it stores. Each combo line carries a number that leads back into m_choices, and cmdOk_Click uses
 * it to copy the result before accepting. A rejected dialog leaves both results empty.
 */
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
    , m_cmdCancel(new QPushButton(QStringLiteral("Annuleren"), this))
{
    setObjectName(QStringLiteral("frmGetTabType"));
    dossierui::placeChoiceDialog(this, m_lblType, m_cmbType, m_cmdOk, m_cmdCancel);
    // An empty list offers nothing to choose.
    m_cmdOk->setEnabled(false);
    connect(m_cmdOk, &QPushButton::clicked, this, &frmGetTabType::cmdOk_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Every rejection ends here, so results of an earlier accepted run cannot be taken for a new
    // choice.
    connect(this, &QDialog::rejected, this, [this] {
        m_type.clear();
        m_description.clear();
    });
}

void frmGetTabType::setContext(const AppContext &prmContext)
{
    m_connection = prmContext.connection;
    m_translate = prmContext.translate;
    if (!m_translate)
        return;
    setWindowTitle(m_translate->GetText(QStringLiteral("Kies het type tab om toe te voegen")));
    dossierui::translateCaptions(this, m_translate, {QStringLiteral("cmd"), QStringLiteral("cmb")}, false);
    dossierui::fitChoiceDialog(this, m_translate, m_lblType, m_cmbType, m_cmdOk, m_cmdCancel);
}

void frmGetTabType::setDossierTypeId(qint32 prmTypeId)
{
    m_typeId = prmTypeId;
    m_choices = tabTypeChoices(m_connection, prmTypeId);
    m_cmbType->clear();
    // The line data counts from 1, so the third tab carries 3 and sits at m_choices index 2.
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        m_cmbType->addItem(m_choices.at(i).TabDescription, qint32(i + 1));
    if (m_cmbType->currentIndex() < 0 && m_cmbType->count() > 0)
        m_cmbType->setCurrentIndex(0);
    m_cmdOk->setEnabled(m_cmbType->count() > 0);
}

void frmGetTabType::cmdOk_Click()
{
    // Without a current line currentData() is an invalid variant, which toInt() turns into 0; the
    // range check then keeps the dialog open.
    const qint32 item = m_cmbType->currentData().toInt();
    if (item < 1 || item > m_choices.size())
        return;
    m_type = m_choices.at(item - 1).TabType;
    m_description = m_choices.at(item - 1).TabDescription;
    accept();
}
