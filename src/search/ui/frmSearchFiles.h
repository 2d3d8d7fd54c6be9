#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QWidget>

class clsTranslate;
class ctrlSearchDocs;

// The window "Zoeken naar bestanden" around the document search. The main
// window makes it once, gives it the connection each time it shows it, and
// opens the dossiers it asks for.
class frmSearchFiles final : public QWidget {
    Q_OBJECT

public:
    explicit frmSearchFiles(QWidget *parent = nullptr);

    // The translator, then the database the search works in.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }

Q_SIGNALS:
    void OpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTabName);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void translateCaption();

    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    ctrlSearchDocs *m_control;
};
