#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QMainWindow>

class QAction;
class clsTranslate;
class ctrlWodFiles;

// The window "Zoeken naar verwijderde bestanden" around the list of stored
// documents that belong to no dossier. Every connection it is given loads
// the lists anew.
class frmWodFiles final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmWodFiles(QWidget *parent = nullptr);

    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }

private:
    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    ctrlWodFiles *m_control;
    QAction *m_mnuexit;
};
