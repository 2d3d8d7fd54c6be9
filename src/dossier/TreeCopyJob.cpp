#include "TreeCopyJob.h"

#include <QThread>

#include <utility>

TreeCopyJob::TreeCopyJob(clsFilesAndDirs prmTree, QString prmPath, QString prmSourcePath, QObject *parent,
                         ModalJobs &jobs)
    : QObject(parent)
    , m_tree(std::move(prmTree))
    , m_path(std::move(prmPath))
    , m_sourcePath(std::move(prmSourcePath))
    , m_jobs(jobs)
{
}

TreeCopyJob::~TreeCopyJob()
{
    if (m_thread) {
        // The files being written are the person's: the copy ends first.
        m_thread->wait();
        delete m_thread;
    }
}

void TreeCopyJob::start()
{
    if (m_job || m_thread)
        return;
    m_job = std::make_unique<ModalJob>(m_jobs);
    // The thread writes only the job's result and failures, which are read
    // here once it has finished.
    m_thread = QThread::create([this] {
        m_result = modCopyToWindows::fncCopyTreeToFolder(m_tree, m_path, m_sourcePath, &m_failures);
    });
    connect(m_thread, &QThread::finished, this, &TreeCopyJob::ended);
    m_thread->start();
}

void TreeCopyJob::ended()
{
    m_job.reset();
    Q_EMIT finished();
}
