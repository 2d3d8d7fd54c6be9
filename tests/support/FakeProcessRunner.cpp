/*
 * Logs each request to run or start a program and answers from what the test set up beforehand.
 * Scripted results are used up in order, one per run, and after the last one runs succeed again.
 */
#include "FakeProcessRunner.h"

void FakeProcessRunner::failNext(int exitCode, const QByteArray &message)
{
    ProcessResult result;
    result.started = true;
    result.exitCode = exitCode;
    result.standardError = message;
    m_results.append(result);
}

QString FakeProcessRunner::findProgram(const QString &name) const
{
    return m_programs.contains(name) ? pathOf(name) : QString();
}

ProcessResult FakeProcessRunner::run(const ProcessRequest &request)
{
    m_runs.append(request);
    if (!m_results.isEmpty())
        return m_results.takeFirst();
    ProcessResult success;
    success.started = true;
    success.exitCode = 0;
    return success;
}

bool FakeProcessRunner::startDetached(const QString &program, const QStringList &arguments,
                                      const QString &workingDirectory)
{
    m_started.append({program, arguments, workingDirectory});
    return m_startSucceeds;
}

bool FakeProcessRunner::startWatched(const QString &program, const QStringList &arguments,
                                     std::function<void(int exitCode)> ended)
{
    m_started.append({program, arguments, QString()});
    // The key is the place in m_started, which detached starts share: after one detached start,
    // the first watched program has index 1.
    if (m_startSucceeds)
        m_watched.insert(m_started.size() - 1, std::move(ended));
    return m_startSucceeds;
}

void FakeProcessRunner::endWatched(qsizetype index, int exitCode)
{
    // Taking the callback out first means it runs at most once; an unknown index gives an empty
    // function and nothing happens.
    const std::function<void(int)> ended = m_watched.take(index);
    if (ended)
        ended(exitCode);
}
