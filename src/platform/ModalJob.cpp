/*
 * Counts running jobs and emits allEnded() when the last one ends.
 */
#include "ModalJob.h"

ModalJobs &ModalJobs::instance()
{
    static ModalJobs jobs;
    return jobs;
}

void ModalJobs::end()
{
    if (m_running > 0 && --m_running == 0)
        Q_EMIT allEnded();
}
