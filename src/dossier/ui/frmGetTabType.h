#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "TabTypeChoices.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class clsTranslate;

// Asks which tab to insert into a dossier: every tab of the dossier's type
// is offered, also one the dossier has already. Only collects the choice;
// DossierType is empty when the user cancelled or closed the dialog.
class frmGetTabType final : public QDialog {
    Q_OBJECT

public:
    explicit frmGetTabType(QWidget *parent = nullptr);

    // Keeps the database and translates the dialog; setDossierTypeId then
    // fills the list.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    // The chosen tab's description as the list showed it.
    QString DossierDescription() const { return m_description; }
    // The chosen tab's TabType.
    QString DossierType() const { return m_type; }
    // Fills the list with the tabs of that dossier type (its TypeId); set
    // the connection first.
    void setDossierTypeId(qint32 prmTypeId);
    qint32 DossierTypeId() const { return m_typeId; }
    DbConnection dbConnection() const { return m_connection; }


private:
    void cmdOk_Click();

    QLabel *m_lblType;
    QComboBox *m_cmbType;
    QPushButton *m_cmdOk;
    QPushButton *m_cmdCancel;
    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    qint32 m_typeId = 0;
    QList<TabTypeChoice> m_choices;
    QString m_type;
    QString m_description;
};
