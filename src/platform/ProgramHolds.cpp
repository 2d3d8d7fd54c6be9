#include "ProgramHolds.h"

#include <QLoggingCategory>
#include <QMap>
#include <QMutex>
#include <QThread>

Q_LOGGING_CATEGORY(lcHolds, "archivon.holds")

namespace {

// One list for the process, each hold marked with the thread that took
// it: a box holds only what its own thread holds (the thread waits on the
// box), while a unit of another thread goes on and ends meanwhile.
struct Entry {
    QString what;
    Qt::HANDLE thread;
};

struct Registry {
    QMutex mutex;
    quint64 next = 0;
    QMap<quint64, Entry> held;
    ProgramHolds::Check check;

    QStringList ofThisThread() const
    {
        QStringList what;
        const Qt::HANDLE thread = QThread::currentThreadId();
        for (const Entry &entry : held) {
            if (entry.thread == thread)
                what << entry.what;
        }
        return what;
    }
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

ProgramHolds::Hold::Hold(const QString &what)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.mutex);
    m_id = ++r.next;
    r.held.insert(m_id, {what, QThread::currentThreadId()});
}

ProgramHolds::Hold::~Hold()
{
    Registry &r = registry();
    const QMutexLocker locker(&r.mutex);
    r.held.remove(m_id);
}

QStringList ProgramHolds::held()
{
    Registry &r = registry();
    const QMutexLocker locker(&r.mutex);
    return r.ofThisThread();
}

bool ProgramHolds::any()
{
    return !held().isEmpty();
}

void ProgramHolds::beforePrompt(const QString &what)
{
    Check check;
    QStringList held;
    {
        Registry &r = registry();
        const QMutexLocker locker(&r.mutex);
        held = r.ofThisThread();
        if (held.isEmpty())
            return;
        check = r.check;
    }
    if (check) {
        check(what, held);
        return;
    }
    qCWarning(lcHolds).noquote() << "A box waits for a person while the program holds" << held.join(QStringLiteral(", "))
                                 << ":" << what;
}

void ProgramHolds::setCheck(Check check)
{
    Registry &r = registry();
    const QMutexLocker locker(&r.mutex);
    r.check = std::move(check);
}
