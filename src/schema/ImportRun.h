#pragma once

#include "DatabaseImport.h"
#include "DbConnection.h"
#include "ModalJob.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PromptService;
class clsTranslate;

// What the import window does, without the window: on its timer's first
// tick it checks the source, asks whether to skip rows already present,
// then copies the tables one after another, a table per step of the event
// loop, and writes a line per table. The window shows lblText, the progress
// bar and lstOutput as they stand whenever changed() says so; it may close
// only while canClose() says so. From the tick until the import ended it is
// a modal job: the commands of other starts wait for it.
class ImportRun final : public QObject {
    Q_OBJECT

public:
    explicit ImportRun(PromptService &prompts, ModalJobs &jobs = ModalJobs::instance())
        : m_prompts(prompts), m_jobs(jobs) { }
    ~ImportRun() override;

    void setTranslate(const clsTranslate *prmTranslate) { m_translate = prmTranslate; }
    // Lets a caller set up the engine before it runs (the tests stop it
    // part-way through this).
    void setPrepare(std::function<void(DatabaseImport &)> prmPrepare) { m_prepare = std::move(prmPrepare); }

    // The window's timer: the first tick checks the source, asks, and
    // starts the import, which goes on in the event loop until ended(); a
    // tick that comes while it runs, or after it, does nothing.
    void tmrStartImport_Timer(const DbConnection &prmFrom, const DbConnection &prmTo);

    // The copy itself, once the question is answered: every table in
    // order, each in a step of its own, a line per table, then "Importeren
    // gereed." and the close button. Runs only on a source the timer's tick
    // accepted.
    void fncStartImport(bool prmCheck);
    // One table (its key columns separated by ","), probing for rows
    // already there when prmCheck is set; adds its lines to lstOutput.
    [[nodiscard]] DatabaseImport::TableResult fncCopyTable(const QString &prmTable, const QString &prmKeys, bool prmCheck);

    // What the window says of the document files: they stay in the
    // source's document folder (prmSourceStore, when it names one).
    QString fncFilesNotice(const QString &prmSourceStore) const;

    // What is said of an import that was stopped on the target (its source
    // as the mark names it): how to finish it. Empty when none was. The
    // start says the same.
    static QString fncInterruptedNotice(const QString &prmSource, const clsTranslate *prmTranslate);
    QString fncInterruptedNotice(const QString &prmSource) const;

    bool isRunning() const { return m_running; }
    bool hasStarted() const { return m_started; }
    // cmdClose: after the import, after Cancel, after a refused source.
    bool canClose() const { return m_canClose; }

    const QString &lblText() const { return m_label; }
    const QStringList &lstOutput() const { return m_lines; }
    qint64 prgValue() const { return m_value; }
    qint64 prgMaximum() const { return m_maximum; }
    const QList<DatabaseImport::TableResult> &results() const { return m_results; }

Q_SIGNALS:
    // What the window shows changed. No unit of work is open on either
    // database then.
    void changed();
    // The import ended (done, refused or not wanted): canClose() says yes.
    void ended();

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    // What the import says of where it is.
    void told(const DatabaseImport::Progress &progress);
    // Copies the next table, and schedules the one after it.
    void copyNextTable();
    void finish();
    void end();
    // The import cannot begin: the source let go of, the reason shown.
    void refuse(const DatabaseImport::Refusal &prmRefusal);
    // The rows named in a line, with "…" when there are more.
    static QString named(const QStringList &prmRows, qint64 prmCount);

    PromptService &m_prompts;
    ModalJobs &m_jobs;
    const clsTranslate *m_translate = nullptr;
    std::function<void(DatabaseImport &)> m_prepare;
    // The engine of the import under way.
    std::unique_ptr<DatabaseImport> m_import;
    std::unique_ptr<ModalJob> m_job;
    bool m_check = false;
    qsizetype m_nextTable = 0;
    bool m_started = false;
    bool m_running = false;
    bool m_canClose = false;
    QString m_label;
    QString m_filesNotice;
    QStringList m_lines;
    qint64 m_value = 0;
    qint64 m_maximum = 0;
    QList<DatabaseImport::TableResult> m_results;
};
