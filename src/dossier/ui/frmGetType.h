#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DossierTypeChoices.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class clsTranslate;

// Asks which dossier type to open (UseOpen) or to create a dossier of. It
// offers the types whose list admits the user. Set DbConnection, then
// UseOpen, then Translate, which fills the list; with fewer than two lines
// the caller takes DossierType without showing the dialog.
class frmGetType final : public QDialog {
    Q_OBJECT

public:
    explicit frmGetType(QWidget *parent = nullptr);

    DbConnection dbConnection() const { return m_connection; }
    void setUseOpen(bool prmNewOpen) { m_useOpen = prmNewOpen; }
    bool UseOpen() const { return m_useOpen; }
    // Keeps the database and the translator and fills the list (after
    // setUseOpen, which says which types it offers).
    void setContext(const AppContext &prmContext);
    const clsTranslate *Translate() const { return m_translate; }
    // The chosen type's key; empty when none was chosen.
    QString DossierType() const { return m_dossierType; }

    QComboBox *cmbType() const { return m_cmbType; }

private:
    void cmdOk_Click();

    DbConnection m_connection;
    bool m_useOpen = true;
    const clsTranslate *m_translate = nullptr;
    QString m_dossierType;
    QList<DossierTypeChoice> m_choices;
    QLabel *m_lblType;
    QComboBox *m_cmbType;
    QPushButton *m_cmdOk;
    QPushButton *m_cmdCancel;
};
