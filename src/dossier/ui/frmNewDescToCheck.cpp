/*
 * Asks for one description, either picked from the stored ones or typed freely. setTranslate both
 * translates the dialog and loads the list, so the connection and the key must be in place before
 * it is called. OK copies the text of the combo box, and closing by either button runs through
 * done, which releases the connection. The texts stay readable after that, but filling the list
 * again needs a new connection.
 */
#include "frmNewDescToCheck.h"

#include "DossierUiHelpers.h"
#include "clsTranslate.h"
#include "modKarvelFunctions.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmNewDescToCheck::frmNewDescToCheck(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_lblDescription(new QLabel(QStringLiteral("Omschrijving"), this))
    , m_cmbDescription(new QComboBox(this))
    , m_btnOk(new QPushButton(QStringLiteral("OK"), this))
    , m_btnCancel(new QPushButton(QStringLiteral("Annuleren"), this))
{
    setObjectName(QStringLiteral("frmNewDescToCheck"));
    setWindowTitle(QStringLiteral("Toevoegen van omschrijving voor checklist controle"));
    setFixedSize(dossierui::twipsRect(0, 0, 5310, 1050).size());
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    m_lblDescription->setGeometry(dossierui::twipsRect(120, 180, 1320, 315));
    m_cmbDescription->setObjectName(QStringLiteral("cmbDescription"));
    // selectOffered relies on this: a combo box has a line edit only while it is editable, and
    // lineEdit() would otherwise return null.
    m_cmbDescription->setEditable(true);
    // A typed text is taken as it is, not added to the list.
    m_cmbDescription->setInsertPolicy(QComboBox::NoInsert);
    m_cmbDescription->setGeometry(dossierui::twipsRect(1470, 150, 2400, 345));
    m_lblDescription->setBuddy(m_cmbDescription);
    m_btnOk->setObjectName(QStringLiteral("btnOk"));
    m_btnOk->setGeometry(dossierui::twipsRect(3990, 90, 1215, 375));
    m_btnOk->setDefault(true);
    m_btnCancel->setObjectName(QStringLiteral("btnCancel"));
    m_btnCancel->setGeometry(dossierui::twipsRect(3990, 540, 1215, 375));
    connect(m_btnOk, &QPushButton::clicked, this, &frmNewDescToCheck::btnOk_Click);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmNewDescToCheck::setTranslate(clsTranslate *New_Translate)
{
    m_translate = New_Translate;
    if (m_translate)
        dossierui::translateCaptions(this, m_translate, {QStringLiteral("lbl"), QStringLiteral("cmb")}, true);
    // The list is filled even without a translator, so this call stays outside the check above.
    Form_Load();
}

void frmNewDescToCheck::Form_Load()
{
    QStringList descriptions;
    modKarvelFunctions::fncGetDescriptions(descriptions, lclDbConnection, m_key, QString(), true, nullptr, -1);
    // The list is sorted, as a user reads it.
    std::sort(descriptions.begin(), descriptions.end(), [](const QString &a, const QString &b) {
        return QString::localeAwareCompare(a, b) < 0;
    });
    // Clearing first lets a repeated setTranslate replace the lines instead of doubling them.
    m_cmbDescription->clear();
    m_cmbDescription->addItems(descriptions);
    if (m_cmbDescription->count() > 0)
        m_cmbDescription->setCurrentIndex(0);
    selectOffered();
}

void frmNewDescToCheck::selectOffered()
{
    // The offered line is chosen as a whole, so that what is typed
    // replaces it instead of being added to it.
    m_cmbDescription->setFocus();
    m_cmbDescription->lineEdit()->selectAll();
}

void frmNewDescToCheck::showEvent(QShowEvent *event)
{
    // The list may have been filled before the dialog was visible, so the focus and the selection
    // are set again when it appears.
    QDialog::showEvent(event);
    selectOffered();
}

void frmNewDescToCheck::btnOk_Click()
{
    // The text is taken as it stands, untrimmed, and must be stored before accept() ends the
    // dialog.
    lclNewDescription = m_cmbDescription->currentText();
    accept();
}

// Both accept() and reject() pass through here, so the connection is dropped whatever the outcome.
void frmNewDescToCheck::done(int result)
{
    // Unloading lets go of the connection.
    lclDbConnection = DbConnection();
    QDialog::done(result);
}
