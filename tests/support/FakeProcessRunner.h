#pragma once

#include "ProcessRunner.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <optional>

// Runs nothing: records every program it is asked to run or start and
// answers from a script. Only the programs added are found.
class FakeProcessRunner final : public ProcessRunner {
public:
    struct Started {
        QString program;
        QStringList arguments;
        QString workingDirectory;
    };

    static QString pathOf(const QString &name) { return QStringLiteral("/usr/bin/") + name; }

    void addProgram(const QString &name) { m_programs.insert(name); }
    // The outcome of the next run; without one a run succeeds silently.
    void resultNext(const ProcessResult &result) { m_results.append(result); }
    // A run that ended with exitCode and this message on standard error.
    void failNext(int exitCode, const QByteArray &message);
    void setStartSucceeds(bool succeeds) { m_startSucceeds = succeeds; }

    QString findProgram(const QString &name) const override;
    ProcessResult run(const ProcessRequest &request) override;
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override;
    // Recorded among the programs started; its end comes when a test calls
    // endWatched.
    bool startWatched(const QString &program, const QStringList &arguments,
                      std::function<void(int exitCode)> ended) override;
    // The watched program started index-th (counted among all started)
    // ends with exitCode.
    void endWatched(qsizetype index, int exitCode);

    const QList<ProcessRequest> &runs() const { return m_runs; }
    const QList<Started> &started() const { return m_started; }

private:
    QSet<QString> m_programs;
    QList<ProcessResult> m_results;
    bool m_startSucceeds = true;
    QList<ProcessRequest> m_runs;
    QList<Started> m_started;
    QHash<qsizetype, std::function<void(int)>> m_watched;
};
