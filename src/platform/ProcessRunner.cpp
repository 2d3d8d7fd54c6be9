#include "ProcessRunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char **environ;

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

bool SystemProcessRunner::startWatched(const QString &program, const QStringList &arguments,
                                       std::function<void(int exitCode)> ended)
{
    // Started as a child of this program, not through QProcess: a QProcess
    // ends its program when it goes, and the program started here must
    // outlive this one. Its end is seen through a descriptor of the
    // process, which the event loop watches; a child that outlives this
    // program passes to the system, which reaps it.
    QList<QByteArray> words{QFile::encodeName(program)};
    for (const QString &argument : arguments)
        words << argument.toLocal8Bit();
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Like a detached start: standard channels lead nowhere, and a signal
    // to this program's terminal session does not reach it.
    for (int channel = 0; channel < 3; ++channel)
        posix_spawn_file_actions_addopen(&actions, channel, "/dev/null", channel == 0 ? O_RDONLY : O_WRONLY, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv.front(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        qCWarning(lcProcess).noquote() << "could not start" << program << ":" << qt_error_string(failed);
        return false;
    }
    const int watch = int(::syscall(SYS_pidfd_open, pid, 0));
    if (watch < 0) {
        // No way to wait without blocking: the system reaps it once this
        // program ends, and nobody hears how it ended.
        qCWarning(lcProcess).noquote() << "the end of" << program << "cannot be watched:" << qt_error_string(errno);
        return true;
    }
    ::fcntl(watch, F_SETFD, FD_CLOEXEC);
    // Owned by the application, so that a watch still open when it ends
    // goes with it.
    auto *notifier = new QSocketNotifier(watch, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, watch, pid, ended = std::move(ended)] {
        notifier->setEnabled(false);
        int status = 0;
        pid_t reaped = -1;
        do
            reaped = ::waitpid(pid, &status, WNOHANG);
        while (reaped < 0 && errno == EINTR);
        const int exitCode = reaped == pid && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        ::close(watch);
        notifier->deleteLater();
        if (ended)
            ended(exitCode);
    });
    return true;
}
