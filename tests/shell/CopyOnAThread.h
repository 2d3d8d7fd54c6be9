#pragma once

#include "CommandIntake.h"
#include "SingleInstance.h"

#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QTimer>

#include <optional>

// A running copy of the program on a thread of its own: one that answers
// later starts while the test's thread waits for them, or one that holds
// the lock and serves its socket but never answers, as a copy that hangs.
// One that tells endings carries a command file out a moment after it took
// it: one that names the type Geentype fails, a search waits on its user
// for ever, and anything else is done. One with an intake takes commands
// as the program's intake does during its start-up (they wait in its
// queue); one that refuses takes nothing and gives no reason.
class CopyOnAThread final : public QThread {
public:
    enum class Kind { Answers, Hangs, TellsEndings, Intake, Refuses };

    // prmFolder empty: the user's private runtime folder.
    CopyOnAThread(Kind prmKind, const QString &prmFolder = QString())
        : m_kind(prmKind)
        , m_folder(prmFolder)
    {
        start();
        m_ready.acquire();
    }

    ~CopyOnAThread() override
    {
        if (m_kind == Kind::Hangs)
            m_release.release();
        else
            quit();
        wait();
    }

    SingleInstance::Claim claim() const { return m_claim; }
    // The commands it took.
    QStringList taken() const
    {
        QMutexLocker lock(&m_mutex);
        return m_taken;
    }

protected:
    void run() override
    {
        SingleInstance copy(m_folder);
        m_claim = copy.claim();
        copy.setReceiver([this](const QString &command) {
            QMutexLocker lock(&m_mutex);
            m_taken << command;
            return true;
        });
        if (m_kind == Kind::TellsEndings)
            copy.setEndingReceiver([this](const QString &command, InstanceChannel::EndingReply reply) {
                QByteArray content;
                if (QFile file(command.section(QLatin1Char('='), 1)); file.open(QIODevice::ReadOnly))
                    content = file.readAll();
                {
                    QMutexLocker lock(&m_mutex);
                    m_taken << command;
                }
                // A sender that does not wait for the ending is given none.
                QTimer::singleShot(50, [content, reply] {
                    if (!reply)
                        return;
                    if (content.contains("Type=Geentype"))
                        reply(InstanceChannel::Ending::failed(3021, QStringLiteral("The dossier type \"Geentype\" does not exist.")));
                    else if (!content.contains("Command=SearchDossier"))
                        reply(InstanceChannel::Ending::done(QStringLiteral("made")));
                });
                return true;
            });
        std::optional<CommandIntake> intake;
        if (m_kind == Kind::Intake) {
            intake.emplace();
            copy.setEndingReceiver([&intake](const QString &command, InstanceChannel::EndingReply reply) {
                return intake->LinkExecute(command, std::move(reply));
            });
        }
        if (m_kind == Kind::Refuses)
            copy.setEndingReceiver([](const QString &, const InstanceChannel::EndingReply &) { return false; });
        m_ready.release();
        if (m_kind == Kind::Hangs)
            m_release.acquire();
        else
            exec();
    }

private:
    Kind m_kind;
    QString m_folder;
    SingleInstance::Claim m_claim = SingleInstance::Claim::Failed;
    QSemaphore m_ready;
    QSemaphore m_release;
    mutable QMutex m_mutex;
    QStringList m_taken;
};
