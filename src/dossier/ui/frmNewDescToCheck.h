#pragma once

#include "DbConnection.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;
class clsTranslate;

// Asks for a document description to add to a checklist item: the
// descriptions kept for the checklist's key are offered, sorted, and any
// other text may be typed. Set the connection and DossierType before
// Translate, which fills the list; after the dialog, newDescription()
// holds the choice, or nothing when the user cancelled.
class frmNewDescToCheck final : public QDialog {
    Q_OBJECT

public:
    explicit frmNewDescToCheck(QWidget *parent = nullptr);

    void setDbConnection(const DbConnection &prmDbConnection) { lclDbConnection = prmDbConnection; }
    // Let go once the dialog is done.
    DbConnection dbConnection() const { return lclDbConnection; }
    // The description chosen; empty when the user cancelled.
    QString newDescription() const { return lclNewDescription; }

    // Despite its name, the checklist key: the dossier type's key, "^" and
    // the tab type.
    void setDossierType(const QString &prmKey) { m_key = prmKey; }
    QString DossierType() const { return m_key; }
    // Translates the dialog and fills the list.
    void setTranslate(clsTranslate *New_Translate);
    clsTranslate *Translate() const { return m_translate; }

    QComboBox *cmbDescription() const { return m_cmbDescription; }
    QPushButton *btnOk() const { return m_btnOk; }
    QPushButton *btnCancel() const { return m_btnCancel; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void selectOffered();
    void Form_Load();
    void btnOk_Click();

    QLabel *m_lblDescription;
    QComboBox *m_cmbDescription;
    QPushButton *m_btnOk;
    QPushButton *m_btnCancel;
    clsTranslate *m_translate = nullptr;
    QString m_key;
    DbConnection lclDbConnection;
    QString lclNewDescription;
};
