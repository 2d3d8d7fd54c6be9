/*
 * Builds a dialog laid out in twips, with a hidden label and box at index 0 that serve as
 * templates for the rows of a dossier type. The constructor makes these templates and a hidden
 * memo box. setDbConnection has to come before fncFillType, which reads the type and appends one
 * label and one box per field to the two lists, so that field i is found at index i.
 */
#include "frmAdvancedFields.h"

#include "DossierUiHelpers.h"
#include "Twips.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace {

// The template elements, in twips within the frame.
constexpr int kLabelLeft = 360;
constexpr int kLabelTop = 480;
constexpr int kLabelWidth = 1695;
constexpr int kLabelHeight = 375;
constexpr int kTextLeft = 2400;
constexpr int kTextWidth = 2895;
constexpr int kRowGap = 25;

using dossierui::twipsRect;

} // namespace

frmAdvancedFields::frmAdvancedFields(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAdvancedFields"));
    setWindowTitle(QStringLiteral("Uitgebreid wijzigen van dossiervelden"));
    setFixedSize(twips::toPixels(14535), twips::toPixels(10950));

    auto *lblText = new QLabel(QStringLiteral("Door de velden te verslepen kunt u hun positie veranderen. "), this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setGeometry(twipsRect(120, 60, 14295, 300));
    m_frmFields = new QGroupBox(QStringLiteral("Voorblad"), this);
    m_frmFields->setObjectName(QStringLiteral("frmFields"));
    m_frmFields->setGeometry(twipsRect(120, 420, 14295, 10410));

    auto *label = new QLabel(QStringLiteral("Field"), m_frmFields);
    label->setObjectName(QStringLiteral("lblField(0)"));
    label->setGeometry(twipsRect(kLabelLeft, kLabelTop, kLabelWidth, kLabelHeight));
    auto *box = new QLineEdit(QStringLiteral("Text1"), m_frmFields);
    box->setObjectName(QStringLiteral("txtText(0)"));
    box->setGeometry(twipsRect(kTextLeft, kLabelTop, kTextWidth, kLabelHeight));
    // The templates stay out of sight and out of use; fncFillType takes the starting text of its
    // rows from them.
    for (QWidget *element : {static_cast<QWidget *>(label), static_cast<QWidget *>(box)}) {
        element->setVisible(false);
        element->setEnabled(false);
    }
    m_lblField << label;
    m_txtText << box;
    m_txtMemo = new QTextEdit(m_frmFields);
    m_txtMemo->setObjectName(QStringLiteral("txtMemo"));
    m_txtMemo->setGeometry(twipsRect(240, 6360, 13815, 3615));
    m_txtMemo->setVisible(false);
    m_txtMemo->setEnabled(false);
}

frmAdvancedFields::~frmAdvancedFields() = default;

qint32 frmAdvancedFields::fncFillType(const QString &prmDossierType)
{
    // The dialog's own setDbConnection only keeps the connection, so the type object gets it here,
    // before it has to read.
    m_type.setDbConnection(m_connection);
    // A type that cannot be read shows no fields rather than another type's.
    if (const qint32 why = m_type.GetType(prmDossierType))
        return why;
    m_txtMemo->setVisible(m_type.UseMemo());
    const int count = int(m_type.DossierFields().size());
    // Counting starts at 1 because index 0 holds the template. Rows lie 375 + 25 = 400 twips
    // apart: row 1 is at 480, the place of the hidden template, and row 3 at 480 + 2 * 400 = 1280.
    for (int i = 1; i <= count; ++i) {
        // Copies of the templates, one row further down each.
        const int top = kLabelTop + (i - 1) * (kLabelHeight + kRowGap);
        auto *label = new QLabel(m_lblField.first()->text(), m_frmFields);
        label->setObjectName(QStringLiteral("lblField(%1)").arg(i));
        label->setGeometry(twipsRect(kLabelLeft, top, kLabelWidth, kLabelHeight));
        auto *box = new QLineEdit(m_txtText.first()->text(), m_frmFields);
        box->setObjectName(QStringLiteral("txtText(%1)").arg(i));
        box->setGeometry(twipsRect(kTextLeft, top, kTextWidth, kLabelHeight));
        box->setReadOnly(true);
        for (QWidget *element : {static_cast<QWidget *>(label), static_cast<QWidget *>(box)}) {
            // A child added to a parent that is already on screen stays hidden until it is shown
            // explicitly. Disabled, the row takes no focus and no typing.
            element->setVisible(true);
            element->setEnabled(false);
        }
        m_lblField << label;
        m_txtText << box;
    }
    return 0;
}
