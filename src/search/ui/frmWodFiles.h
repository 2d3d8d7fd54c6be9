#pragma once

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

    void setTranslate(clsTranslate *New_Translate);
    clsTranslate *Translate() const { return m_translate; }
    void setDbConnection(const DbConnection &prmConnection);
    DbConnection dbConnection() const { return m_connection; }

private:
    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    ctrlWodFiles *m_control;
    QAction *m_mnuexit;
};
