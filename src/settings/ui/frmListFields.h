#pragma once

#include "DbConnection.h"

#include <QDialog>
#include <QTimer>

class QListWidget;

// The popup list of a dossier type's search fields, with which an element
// of a recorded screen is linked to a field: "- leeg -" first (no field),
// then the search fields in field order. It closes itself when the mouse
// leaves it: it reports LostFocus two seconds after it is sized while the
// mouse never came, and at once after the mouse left the list.
class frmListFields final : public QDialog {
    Q_OBJECT

public:
    explicit frmListFields(QWidget *parent = nullptr);
    ~frmListFields() override;

    void setDbConnection(const DbConnection &prmDbConnection) { m_connection = prmDbConnection; }
    DbConnection dbConnection() const { return m_connection; }
    // Fills the list with the type's (its key's) search fields.
    void setDossierType(const QString &prmDossierType);

    QTimer &tmrOnScreen() { return m_tmrOnScreen; }
    // The timer's tick: LostFocus when the mouse is not over the list.
    void tmrOnScreen_Timer();

Q_SIGNALS:
    void FieldSelected(const QString &prmNameOfField, qint32 prmOrder);
    void LostFocus();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    DbConnection m_connection;
    QString m_dossierType;
    QListWidget *m_lstFields = nullptr;
    QTimer m_tmrOnScreen;
};
