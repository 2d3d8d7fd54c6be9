#pragma once

#include "DbConnection.h"
#include "ImportRun.h"

#include <QDialog>
#include <QTimer>

class PromptService;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class clsTranslate;

// The import window: copies the tables of another database of the system
// into the one the program works on. The caller sets Translate, then the
// two connections, and shows it modally; it runs by itself
// once shown (the work is ImportRun's) and closes only through "Sluiten",
// which stays disabled while the import runs. It closes neither
// connection.
class frmImport final : public QDialog {
    Q_OBJECT

public:
    explicit frmImport(QWidget *parent = nullptr);
    frmImport(PromptService &prompts, QWidget *parent = nullptr);
    ~frmImport() override;

    // Translates the window's caption and its controls' captions.
    void setTranslate(clsTranslate *New_Translate);
    clsTranslate *Translate() const { return m_translate; }

    // The database the rows come from, and the one they go into; set
    // before the window is shown.
    void setConnections(const DbConnection &prmFrom, const DbConnection &prmTo)
    {
        m_from = prmFrom;
        m_to = prmTo;
    }

    ImportRun &Run() { return m_run; }

    void done(int prmResult) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void tmrStartImport_Timer();
    void render();

    clsTranslate *m_translate = nullptr;
    DbConnection m_from;
    DbConnection m_to;
    ImportRun m_run;
    QLabel *m_lblText = nullptr;
    QListWidget *m_lstOutput = nullptr;
    QProgressBar *m_prgBar = nullptr;
    QPushButton *m_cmdClose = nullptr;
    QTimer m_tmrStartImport;
};
