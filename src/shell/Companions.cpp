/*
 * Starts the helper programs found in the program's folder and ends them again when the object
 * goes. startAll walks the fixed list from programs(), skips what is absent or already shows a
 * window, and keeps a process for each start that worked. stopStarted and started look only at
 * those kept processes, so a copy that was running beforehand is neither listed nor ended.
 */
#include "Companions.h"

#include "General.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcCompanions, "archivon.companions")

struct Companions::Running {
    QString fileName;
    QProcess process;
};

const QList<Companions::Program> &Companions::programs()
{
    static const QList<Program> list = {
        {QStringLiteral("Archivon Outlook Monitor"), QStringLiteral("Archivon outlook monitor")},
        {QStringLiteral("ClickYes"), QStringLiteral("ClickYes")},
    };
    return list;
}

Companions::Companions(const QString &programFolder, WindowSystem *windows)
    : m_folder(programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder)
    , m_windows(windows)
{
}

// Defined here because Running is complete only in this file, and destroying m_running needs the
// complete type.
Companions::~Companions()
{
    stopStarted();
}

void Companions::startAll()
{
    for (const Program &program : programs()) {
        // A program that is not there is not started either way; only one
        // that is makes the window system be asked, over a connection of
        // its own that would otherwise be opened at every start.
        const QFileInfo file(m_folder + QLatin1Char('/') + program.fileName);
        if (!file.isFile() || !file.isExecutable())
            continue;
        QString title = QStringLiteral("notgiven");
        if (General::fncFindWindowByTitle(program.titlePart, title,
                                          m_windows ? *m_windows : WindowSystem::instance()) != 0)
            continue;
        auto running = std::make_unique<Running>();
        running->fileName = program.fileName;
        running->process.setWorkingDirectory(m_folder);
        running->process.setProgram(file.absoluteFilePath());
        running->process.start();
        // Blocks for up to 5 seconds. A failed start is only logged: its process object goes with
        // this round and the next program still gets its turn.
        if (!running->process.waitForStarted(5000)) {
            qCWarning(lcCompanions).noquote() << "could not start" << file.absoluteFilePath() << ":"
                                              << running->process.errorString();
            continue;
        }
        m_running.push_back(std::move(running));
    }
}

void Companions::stopStarted()
{
    for (const auto &running : m_running) {
        if (running->process.state() == QProcess::NotRunning)
            continue;
        running->process.terminate();
        // Up to 3 seconds to end by itself, then up to 1 after the kill, so one stubborn program
        // can hold the caller for about 4 seconds.
        if (!running->process.waitForFinished(3000)) {
            running->process.kill();
            running->process.waitForFinished(1000);
        }
    }
    m_running.clear();
}

QStringList Companions::started() const
{
    QStringList names;
    for (const auto &running : m_running) {
        if (running->process.state() != QProcess::NotRunning)
            names << running->fileName;
    }
    return names;
}
