/*
 * Offers the dossier types that fit the user and the open or create mode, and returns the key of
 * the chosen one. setContext does the main work: it looks up the user and groups, sets the texts
 * and fills the combo box. The mode must be set before that call, since both the window title and
 * the query depend on it.
 */
#include "frmGetType.h"

#include "DossierUiHelpers.h"
#include "clsTranslate.h"
#include "modKarvelFunctions.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmGetType::frmGetType(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_lblType(new QLabel(QStringLiteral("Dossiertype: "), this))
    , m_cmbType(new QComboBox(this))
    , m_cmdOk(new QPushButton(QStringLiteral("OK"), this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Annuleren"), this))
{
    setObjectName(QStringLiteral("frmGetType"));
    dossierui::placeChoiceDialog(this, m_lblType, m_cmbType, m_cmdOk, m_cmdCancel);
    connect(m_cmdOk, &QPushButton::clicked, this, &frmGetType::cmdOk_Click);
    // The key may already be filled by setContext when there was a single choice, so this button
    // clears it before rejecting.
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        m_dossierType.clear();
        reject();
    });
}

void frmGetType::setContext(const AppContext &prmContext)
{
    m_connection = prmContext.connection;
    m_translate = prmContext.translate;
    QString groups;
    // The user name is returned and the groups come back through the first argument; both are
    // needed for the query below, so this runs before it.
    const QString user = modKarvelFunctions::fncGetUserAndGroups(groups, m_connection);
    const QString caption = m_useOpen ? QStringLiteral("Kies het type dossier om te openen.")
                                      : QStringLiteral("Kies het type dossier om aan te maken.");
    setWindowTitle(translatedText(m_translate, caption));
    if (m_translate)
        m_lblType->setText(m_translate->GetText(QStringLiteral("Dossiertype: ")));
    dossierui::fitChoiceDialog(this, m_translate, m_lblType, m_cmbType, m_cmdOk, m_cmdCancel);

    m_choices = dossierTypeChoices(m_connection, m_useOpen, user, groups);
    m_cmbType->clear();
    for (qsizetype i = 0; i < m_choices.size(); ++i)
        m_cmbType->addItem(m_choices.at(i).DossierDescription, qint32(i + 1));
    if (m_cmbType->count() > 0 && m_cmbType->currentIndex() < 0)
        m_cmbType->setCurrentIndex(0);
    // A sole type is taken at once, so the caller can read the key without showing the dialog.
    if (m_choices.size() == 1)
        m_dossierType = m_choices.first().DossierType;
    m_cmdOk->setEnabled(m_cmbType->count() > 0);
}

void frmGetType::cmdOk_Click()
{
    // The line data counts from 1: value 2 means index 1 in m_choices.
    const qint32 item = m_cmbType->currentData().toInt();
    if (item >= 1 && item <= m_choices.size())
        m_dossierType = m_choices.at(item - 1).DossierType;
    accept();
}
