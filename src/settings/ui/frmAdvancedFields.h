#pragma once

#include "DbConnection.h"
#include "clsDossierType.h"

#include <QDialog>
#include <QList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QTextEdit;

// A read-only preview of the cover sheet of one dossier type: a row of a
// label and a box per field, the memo box below them when the type has a
// memo. fncFillType fills it once.
class frmAdvancedFields final : public QDialog {
    Q_OBJECT

public:
    explicit frmAdvancedFields(QWidget *parent = nullptr);
    ~frmAdvancedFields() override;

    void setDbConnection(const DbConnection &prmDbConnection) { m_connection = prmDbConnection; }
    DbConnection dbConnection() const { return m_connection; }

    // Lays out the fields of the type: 0.
    qint32 fncFillType(const QString &prmDossierType);

    // Element i of the control arrays; 0 is the template.
    QLabel *lblField(int prmIndex) const { return m_lblField.value(prmIndex); }
    QLineEdit *txtText(int prmIndex) const { return m_txtText.value(prmIndex); }

private:
    DbConnection m_connection;
    clsDossierType m_type;
    QGroupBox *m_frmFields = nullptr;
    QList<QLabel *> m_lblField;
    QList<QLineEdit *> m_txtText;
    QTextEdit *m_txtMemo = nullptr;
};
