#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// Starts other programs. Always with a program and an argument vector,
// never through a shell, so that a file name or share path from outside
// cannot become a command; secrets go on standard input, never into the
// arguments, where other users could read them from the process list.
struct ProcessRequest {
    QString program;
    QStringList arguments;
    QByteArray input;            // written to standard input, which is then closed
    QStringList environment;     // NAME=value entries added to the program's own
    int timeoutMs = 60000;
};

struct ProcessResult {
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;

    bool succeeded() const { return started && !timedOut && exitCode == 0; }
};

class ProcessRunner {
public:
    virtual ~ProcessRunner() = default;

    // The full path of a program on the search path, empty when absent.
    virtual QString findProgram(const QString &name) const = 0;
    // Runs a program to its end (or the timeout, which kills it).
    virtual ProcessResult run(const ProcessRequest &request) = 0;
    // Starts a program that lives on by itself, its standard input and
    // output leading nowhere; yes when it started.
    virtual bool startDetached(const QString &program, const QStringList &arguments,
                               const QString &workingDirectory) = 0;
    // Starts a program that lives on by itself as startDetached does, and
    // hands ended its exit code (-1 when it did not end by itself) from the
    // event loop once it ends. A program that outlives this one is left
    // running, and ended is never called. Without a way to watch it, the
    // program is started all the same and ended is never called; yes when
    // it started.
    virtual bool startWatched(const QString &program, const QStringList &arguments,
                              std::function<void(int exitCode)> ended)
    {
        (void)ended;
        return startDetached(program, arguments, QString());
    }

    // The runner in force: the system's, unless a test installed another.
    static ProcessRunner &instance();
    // Takes no ownership; nullptr restores the system's runner.
    static void setInstance(ProcessRunner *runner);
};

// QProcess-based runner.
class SystemProcessRunner final : public ProcessRunner {
public:
    QString findProgram(const QString &name) const override;
    ProcessResult run(const ProcessRequest &request) override;
    bool startDetached(const QString &program, const QStringList &arguments,
                       const QString &workingDirectory) override;
    bool startWatched(const QString &program, const QStringList &arguments,
                      std::function<void(int exitCode)> ended) override;
};
