#include "modShellFunctions.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcShell, "archivon.shell")

namespace modShellFunctions {

namespace {

bool isAddress(const QString &target)
{
    // A scheme of two or more letters: a one-letter "scheme" is a drive.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

// A path is made absolute, so that a name that starts with "-" can never
// be read as an option by the program that receives it.
QString argumentFor(const QString &target)
{
    return isAddress(target) ? target : QFileInfo(target).absoluteFilePath();
}

qint32 startTool(ProcessRunner &runner, const QString &tool, const QStringList &arguments,
                 std::function<void(int)> failed = {})
{
    const QString program = runner.findProgram(tool);
    if (program.isEmpty()) {
        qCWarning(lcShell).noquote() << "the program" << tool << "is not installed";
        return 0;
    }
    if (!failed)
        return runner.startDetached(program, arguments, QString()) ? 1 : 0;
    auto ended = [tool, failed = std::move(failed)](int exitCode) {
        if (exitCode == 0)
            return;
        qCWarning(lcShell).noquote() << tool << "ended with" << exitCode;
        failed(exitCode);
    };
    return runner.startWatched(program, arguments, std::move(ended)) ? 1 : 0;
}

} // namespace

qint32 fncShellExecute(const QString &prmVerb, const QString &prmFile, const QString &prmParameters,
                       ProcessRunner &prmRunner)
{
    const QString target = prmFile.trimmed();
    if (target.isEmpty())
        return 0;
    const QString verb = prmVerb.trimmed().toLower();

    if (verb.isEmpty() || verb == QLatin1String("open")) {
        // Even a file with an execute bit is a document here: on a share
        // mounted without Unix modes every file has one, and a "document"
        // that holds a script must be shown, not run. Programs are started
        // with fncStartProgram.
        if (!prmParameters.isEmpty())
            qCInfo(lcShell).noquote() << "parameters for" << target << "are not passed on:" << prmParameters;
        return fncOpenWatched(target, {}, prmRunner);
    }
    if (verb == QLatin1String("explore"))
        return startTool(prmRunner, QStringLiteral("xdg-open"), {argumentFor(target)});
    if (verb == QLatin1String("print") || verb == QLatin1String("printto")) {
        QStringList arguments;
        const QString printer = prmParameters.trimmed();
        if (!printer.isEmpty())
            arguments << QStringLiteral("-d") << printer;
        arguments << QStringLiteral("--") << argumentFor(target);
        return startTool(prmRunner, QStringLiteral("lp"), arguments);
    }
    qCWarning(lcShell).noquote() << "the verb" << prmVerb << "is not known";
    return 0;
}

qint32 fncOpenWatched(const QString &prmFile, std::function<void(int exitCode)> prmNotOpened, ProcessRunner &prmRunner)
{
    const QString target = prmFile.trimmed();
    if (target.isEmpty())
        return 0;
    return startTool(prmRunner, QStringLiteral("xdg-open"), {argumentFor(target)}, std::move(prmNotOpened));
}

qint32 fncStartProgram(const QString &prmProgram, const QString &prmParameters, ProcessRunner &prmRunner)
{
    const QFileInfo file(prmProgram.trimmed());
    if (prmProgram.trimmed().isEmpty() || !file.isFile() || !file.isExecutable()) {
        qCWarning(lcShell).noquote() << "no program to start at" << prmProgram;
        return 0;
    }
    // The parameters are split the way a command line is read, but no
    // shell ever sees them: quotes group, nothing is expanded.
    return prmRunner.startDetached(file.absoluteFilePath(), QProcess::splitCommand(prmParameters),
                                   file.absolutePath())
        ? 1
        : 0;
}

} // namespace modShellFunctions
