#pragma once

#include "DatabaseImport.h"
#include "DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class PromptService;
class clsTranslate;

// What the import window does, without the window: on its timer's first
// tick it checks the source, asks whether to skip rows already present,
// copies the tables one after another and writes a line per table. The
// window shows lblText, the progress bar and lstOutput as they stand
// whenever it is told that they changed, and lets its events run then; it
// may close only while canClose() says so.
class ImportRun {
public:
    explicit ImportRun(PromptService &prompts) : m_prompts(prompts) { }

    void setTranslate(const clsTranslate *prmTranslate) { m_translate = prmTranslate; }
    // Called whenever what the window shows changed; the window repaints and
    // lets its events run. No unit of work is open on either database then.
    void setChanged(std::function<void()> prmChanged) { m_changed = std::move(prmChanged); }
    // Lets a caller set up the engine before it runs (the tests stop it
    // part-way through this).
    void setPrepare(std::function<void(DatabaseImport &)> prmPrepare) { m_prepare = std::move(prmPrepare); }

    // The window's timer: the first tick runs the whole import; a tick that
    // comes while it runs, or after it, does nothing.
    void tmrStartImport_Timer(const DbConnection &prmFrom, const DbConnection &prmTo);

    // The copy itself, once the question is answered: every table in
    // order, a line per table, then "Importeren gereed." and the close
    // button. Runs only on a source the timer's tick accepted.
    void fncStartImport(bool prmCheck);
    // One table (its key columns separated by ","), probing for rows
    // already there when prmCheck is set; adds its lines to lstOutput.
    DatabaseImport::TableResult fncCopyTable(const QString &prmTable, const QString &prmKeys, bool prmCheck);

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

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    void changed();
    // The rows named in a line, with "…" when there are more.
    static QString named(const QStringList &prmRows, qint64 prmCount);

    PromptService &m_prompts;
    const clsTranslate *m_translate = nullptr;
    std::function<void()> m_changed;
    std::function<void(DatabaseImport &)> m_prepare;
    // The engine of the import under way.
    std::unique_ptr<DatabaseImport> m_import;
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
