#pragma once

#include "SingleInstance.h"

#include <QSemaphore>
#include <QThread>

// A running copy of the program on a thread of its own: one that answers
// later starts while the test's thread waits for them, or one that holds
// the lock and serves its socket but never answers, as a copy that hangs.
class CopyOnAThread final : public QThread {
public:
    enum class Kind { Answers, Hangs };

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
        if (m_kind == Kind::Answers)
            quit();
        else
            m_release.release();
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
        m_ready.release();
        if (m_kind == Kind::Answers)
            exec();
        else
            m_release.acquire();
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
