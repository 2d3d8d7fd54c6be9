#pragma once

#include "LocalCopyRun.h"
#include "ModalJob.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class PromptService;
class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class clsTranslate;

// The modal window of the copy to the local database: it shows which
// dossier is being copied and how far the copy is, works through one
// dossier per tick of its 5 ms timer, and asks before it stops when the
// person presses Annuleren, Esc or the close button. The work itself is
// LocalCopyRun's; the window shows what the run tells it, and shows once,
// at the end, what could not be copied.
class frmProcessCopyToLocal final : public QDialog {
    Q_OBJECT

public:
    explicit frmProcessCopyToLocal(PromptService &prmPrompts, QWidget *parent = nullptr);
    ~frmProcessCopyToLocal() override;

    // The run's database, translator and rights; the caption and the
    // captions of the controls follow the translator.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_run->Translate(); }
    void setDossiersToCopy(const QList<clsDossierToCopy> &prmDossiers) { m_run->setDossiersToCopy(prmDossiers); }
    void setDbName(const QString &prmDbName) { m_run->setDbName(prmDbName); }

    // Prepares the copy and starts the timer: 0; -1 when the copy cannot
    // start (showModal then says why and ends at once).
    [[nodiscard]] qint32 fncCopyDossiers();
    // Shows the window modally until the copy has ended; then shows what
    // was not copied, once.
    void showModal();

    LocalCopyRun &run() { return *m_run; }

    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void tmrProcess_Timer();
    void refresh();
    // Asks whether to stop; true when the person said yes.
    bool askToStop();
    void finish();

    PromptService &m_prompts;
    std::unique_ptr<LocalCopyRun> m_run;
    QLabel *m_lblText = nullptr;
    QProgressBar *m_prgBar = nullptr;
    QPushButton *m_cmdCancel = nullptr;
    QTimer *m_tmrProcess = nullptr;
    bool m_finished = false;
    // From the start of the copy until it has ended: the commands of other
    // starts wait rather than run between two of its steps.
    std::optional<ModalJob> m_job;
};
