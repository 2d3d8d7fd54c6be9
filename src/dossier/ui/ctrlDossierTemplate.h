#pragma once

#include "DbConnection.h"

#include <QWidget>

class QLineEdit;
class QTableWidget;

// Shows the fields of a dossier template in a read-only grid. No window of
// the system hosts it, and its two tables are in no schema: it is kept as
// it was, for a build that wants it.
class ctrlDossierTemplate final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlDossierTemplate(QWidget *parent = nullptr);

    // Setting either loads the template's fields once the number is above 0.
    void setDbConnection(const DbConnection &prmNewDbCon);
    DbConnection dbConnection() const { return m_connection; }
    void setDossierTemplateId(qint32 prmNewId);
    qint32 DossierTemplateId() const { return m_templateId; }


private:
    void fncLoadTemplate();

    QLineEdit *m_txtType;
    QLineEdit *m_txtDescription;
    QTableWidget *m_gridFields;
    DbConnection m_connection;
    qint32 m_templateId = 0;
};

// A control with one grid that nothing fills. ShowLinks opens "Select *"
// on no connection, which fails: its error number comes back.
class ctlLinks final : public QWidget {
    Q_OBJECT

public:
    explicit ctlLinks(QWidget *parent = nullptr);

    void setDbConnection(const DbConnection &prmDbConnection) { m_connection = prmDbConnection; }
    DbConnection dbConnection() const { return m_connection; }
    qint32 ShowLinks();

private:
    QTableWidget *m_grdLinkTo;
    DbConnection m_connection;
};
