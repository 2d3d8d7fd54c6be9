/*
 * Installs or removes the office suite's extension by running unopkg and turns the outcome into a
 * DbError. fncInstall finds the program, picks the scope for the current user, builds the
 * arguments and runs them; an empty DbError means success, and suiteInstallFailure wraps the text
 * of a failure.
 */
#include "OfficeExtension.h"

#include "ProcessRunner.h"

#include <QFileInfo>

#include <unistd.h>

namespace {

DbError suiteInstallFailure(const QString &why)
{
    return {-1, why, {}};
}

} // namespace

namespace OfficeExtension {

QString fncPackage()
{
    const QString chosen = qEnvironmentVariable("ARCHIVON_ADDIN_OXT");
    return chosen.isEmpty() ? QStringLiteral(ARCHIVON_ADDIN_OXT_DEFAULT) : chosen;
}

DbError fncInstall(bool prmInstall)
{
    ProcessRunner &runner = ProcessRunner::instance();
    const QString unopkg = runner.findProgram(QStringLiteral("unopkg"));
    if (unopkg.isEmpty()) {
        // Nothing to take away where the suite is not installed.
        if (!prmInstall)
            return {};
        return suiteInstallFailure(QStringLiteral("The office suite's package manager unopkg is not installed."));
    }
    // The suite's package manager installs nothing for root alone: root's
    // installation is the one for every user of the machine.
    const QStringList scope = ::geteuid() == 0 ? QStringList{QStringLiteral("--shared")} : QStringList{};
    ProcessRequest request;
    request.program = unopkg;
    // Two minutes in milliseconds; running out of time gets its own text below.
    request.timeoutMs = 120000;
    if (prmInstall) {
        const QFileInfo package(fncPackage());
        if (!package.isFile()) {
            return suiteInstallFailure(QStringLiteral("The extension %1 is missing.").arg(package.filePath()));
        }
        // With --force the package replaces one already installed, and the license option keeps
        // unopkg from waiting for someone to accept it.
        request.arguments = QStringList{QStringLiteral("add"), QStringLiteral("--force"),
                                        QStringLiteral("--suppress-license")}
            + scope + QStringList{package.absoluteFilePath()};
    } else {
        const ProcessResult listed = runner.run({unopkg, QStringList{QStringLiteral("list")} + scope, {}, {}, 120000});
        // A listing that succeeds without the identifier means there is nothing to remove. When
        // the listing itself fails, the removal is tried all the same, and its result is the one
        // reported.
        if (listed.succeeded() && !listed.standardOutput.contains(kIdentifier.toUtf8()))
            return {};
        request.arguments = QStringList{QStringLiteral("remove")} + scope + QStringList{kIdentifier};
    }
    const ProcessResult result = runner.run(request);
    if (result.succeeded())
        return {};
    // The first argument names the step, as in "unopkg remove failed: it did not finish in time".
    return suiteInstallFailure(QStringLiteral("unopkg %1 failed: %2")
                       .arg(request.arguments.first(),
                            result.timedOut ? QStringLiteral("it did not finish in time")
                                            : QString::fromLocal8Bit(result.standardError + result.standardOutput)
                                                  .trimmed()));
}

} // namespace OfficeExtension
