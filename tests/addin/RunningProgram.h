#pragma once

#include "InstanceChannel.h"
#include "SampleOffice.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <memory>

// The main program as the add-in's tests in the real hosts run it: a copy
// of the built program in the test's folder beside a new sample office,
// with a private runtime folder and home (this process's XDG_RUNTIME_DIR
// and HOME, which the hosts it starts inherit)
// and ARCHIVON_DESK naming the copy; started
// offscreen with its command reader's log kept, and ended with the test.
class RunningProgram {
public:
    ~RunningProgram() { stop(); }

    // Makes the copy, the sample office and the runtime folder in
    // prmFolder; empty, or why not. *prmDatabase names the sample's
    // database.
    static QString prepare(const QString &prmFolder, const QString &prmBuilt, QString *prmDatabase = nullptr)
    {
        const QDir folder(prmFolder);
        const QString runtime = folder.filePath(QStringLiteral("runtime"));
        if (!QDir().mkpath(runtime) || !QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return QStringLiteral("The runtime folder %1 could not be made.").arg(runtime);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        // And a home of this folder's own, with the user folders in their
        // default places as a desktop session has them: the state folder
        // where the copies wait lies hidden in it.
        const QString home = folder.filePath(QStringLiteral("home"));
        if (!QDir().mkpath(home))
            return QStringLiteral("The home folder %1 could not be made.").arg(home);
        qputenv("HOME", QFile::encodeName(home));
        const QString program = folder.filePath(QStringLiteral("bin/archivondesk"));
        if (!QDir().mkpath(folder.filePath(QStringLiteral("bin"))) || !QFile::copy(prmBuilt, program))
            return QStringLiteral("The program could not be copied to %1.").arg(program);
        const SampleOffice::Layout layout = SampleOffice::layoutFor(program);
        QString message;
        if (SampleOffice::prepare(layout, &message) != SampleOffice::Outcome::Created)
            return message;
        if (prmDatabase)
            *prmDatabase = layout.databasePath;
        qputenv("ARCHIVON_DESK", QFile::encodeName(program));
        return {};
    }

    // Starts the copy and waits until it serves its socket; no when it did
    // not come up. prmOwn: variables of the program's own environment.
    bool start(const QProcessEnvironment &prmOwn = {})
    {
        m_process = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(prmOwn);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("archivon.commands.interpreter.info=true"));
        m_process->setProcessEnvironment(environment);
        m_process->setProcessChannelMode(QProcess::SeparateChannels);
        QProcess *process = m_process.get();
        QObject::connect(process, &QProcess::readyReadStandardError, process,
                         [this, process] { m_log += process->readAllStandardError(); });
        m_process->start(qEnvironmentVariable("ARCHIVON_DESK"), {});
        if (!m_process->waitForStarted())
            return false;
        const InstanceChannel channel;
        for (QDeadlineTimer deadline(30000); !deadline.hasExpired(); QTest::qWait(50)) {
            if (channel.isRunning() && QFileInfo::exists(channel.socketPath()))
                return true;
        }
        return false;
    }

    // What the program wrote to its log so far.
    QString log() const { return QString::fromUtf8(m_log); }

    void stop()
    {
        if (m_process && m_process->state() != QProcess::NotRunning) {
            m_process->terminate();
            if (!m_process->waitForFinished(20000))
                m_process->kill();
            m_process->waitForFinished(5000);
        }
        m_process.reset();
    }

private:
    std::unique_ptr<QProcess> m_process;
    QByteArray m_log;
};
