#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

// The real program in a folder of its own, with the sample office beside
// it and the user's folders (runtime, config, home, state) inside prmDir,
// away from the build's and the real user's.
namespace sampleprogram {

// Copies the program into prmDir/bin and makes its sample office: empty
// when it worked, else what failed. prmProgram: the copy.
inline QString place(const QTemporaryDir &prmDir, QString &prmProgram)
{
    prmProgram = prmDir.filePath(QStringLiteral("bin/archivondesk"));
    if (!QDir().mkpath(QFileInfo(prmProgram).absolutePath())
        || !QFile::copy(QStringLiteral(ARCHIVONDESK_PATH), prmProgram))
        return QStringLiteral("The program could not be copied.");
    QProcess seed;
    seed.start(QStringLiteral(ARCHIVON_SEED_PATH), {prmProgram});
    if (!seed.waitForFinished(120000) || seed.exitCode() != 0)
        return QStringLiteral("The sample office could not be made.");
    for (const char *folder : {"runtime", "home"}) {
        if (!QDir().mkpath(prmDir.filePath(QLatin1String(folder))))
            return QStringLiteral("No folder %1.").arg(QLatin1String(folder));
    }
    QFile::setPermissions(prmDir.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return {};
}

// The program's environment: its own home and runtime folder, with the
// other user folders in their default places in that home as a desktop
// session has them, on the X server named.
inline QProcessEnvironment environment(const QTemporaryDir &prmDir, const QByteArray &prmDisplay)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(prmDisplay));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), prmDir.filePath(QStringLiteral("runtime")));
    env.insert(QStringLiteral("HOME"), prmDir.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("ODBCINI"), prmDir.filePath(QStringLiteral("odbc.ini")));
    return env;
}

// A later start of the program with a command, which hands it to the
// running copy: its exit code, -1 when it did not end in time or crashed.
inline int secondStart(const QString &prmProgram, const QProcessEnvironment &prmEnvironment,
                       const QString &prmCommand)
{
    QProcess second;
    second.setProcessEnvironment(prmEnvironment);
    second.start(prmProgram, {prmCommand});
    if (!second.waitForFinished(60000))
        return -1;
    return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -1;
}

} // namespace sampleprogram
