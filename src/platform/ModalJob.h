#pragma once

#include <QObject>

#include <utility>

// Long work the user waits on while its window holds the program (the
// import of a database, the export of a dossier, work behind the busy box).
// While one runs, the commands of other starts wait: a command must never
// land between two steps of such a job, where the job's databases and
// windows are half-way. They run, in their order, once the last job ended.
class ModalJobs final : public QObject {
    Q_OBJECT

public:
    explicit ModalJobs(QObject *parent = nullptr) : QObject(parent) { }

    // The program's own; the intake and the jobs meet here unless a test
    // hands them one of its own.
    static ModalJobs &instance();

    bool isRunning() const { return m_running > 0; }

Q_SIGNALS:
    // The last job that ran has ended: what waited for it may run.
    void allEnded();

private:
    friend class ModalJob;
    void begin() { ++m_running; }
    void end();

    int m_running = 0;
};

// One job, from its start until it ends or the object goes.
class ModalJob {
public:
    explicit ModalJob(ModalJobs &prmJobs = ModalJobs::instance()) : m_jobs(&prmJobs) { m_jobs->begin(); }
    ~ModalJob() { end(); }
    ModalJob(const ModalJob &) = delete;
    ModalJob &operator=(const ModalJob &) = delete;

    // Ends the job before the object goes; later calls do nothing.
    void end()
    {
        if (ModalJobs *jobs = std::exchange(m_jobs, nullptr))
            jobs->end();
    }

private:
    ModalJobs *m_jobs;
};
