#include "ProcessRunner.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcProcess, "archivon.process")

namespace {

ProcessRunner *g_runner = nullptr;

} // namespace

ProcessRunner &ProcessRunner::instance()
{
    static SystemProcessRunner system;
    return g_runner ? *g_runner : system;
}

void ProcessRunner::setInstance(ProcessRunner *runner)
{
    g_runner = runner;
}

QString SystemProcessRunner::findProgram(const QString &name) const
{
    return QStandardPaths::findExecutable(name);
}

ProcessResult SystemProcessRunner::run(const ProcessRequest &request)
{
    ProcessResult result;
    QProcess process;
    if (!request.environment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString &entry : request.environment) {
            const qsizetype eq = entry.indexOf(QLatin1Char('='));
            if (eq > 0)
                env.insert(entry.left(eq), entry.mid(eq + 1));
        }
        process.setProcessEnvironment(env);
    }
    process.start(request.program, request.arguments);
    if (!process.waitForStarted()) {
        qCWarning(lcProcess).noquote() << "could not start" << request.program << ":" << process.errorString();
        return result;
    }
    result.started = true;
    if (!request.input.isEmpty())
        process.write(request.input);
    process.closeWriteChannel();
    if (!process.waitForFinished(request.timeoutMs)) {
        result.timedOut = true;
        process.kill();
        process.waitForFinished();
        qCWarning(lcProcess).noquote() << request.program << "did not finish in" << request.timeoutMs << "ms";
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    return result;
}

bool SystemProcessRunner::startDetached(const QString &program, const QStringList &arguments,
                                        const QString &workingDirectory)
{
    // A program that lives on by itself keeps none of the caller's
    // standard channels: a script that reads the caller's output would
    // otherwise wait until that program ends.
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingDirectory);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const bool started = process.startDetached();
    if (!started)
        qCWarning(lcProcess).noquote() << "could not start" << program;
    return started;
}
