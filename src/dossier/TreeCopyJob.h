#pragma once

#include "ModalJob.h"
#include "modCopyToWindows.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QThread;

// The export of a dossier's tree into a folder (fncCopyTreeToFolder) on a
// thread of its own, so that the window goes on drawing and answering while
// the files are copied: the copy touches files only, never the database.
// From start() until finished() it is a modal job, so that the commands of
// other starts wait for it. finished() comes on the thread that made the
// job; a job that goes before then waits for its copy to end.
class TreeCopyJob final : public QObject {
    Q_OBJECT

public:
    TreeCopyJob(clsFilesAndDirs prmTree, QString prmPath, QString prmSourcePath, QObject *parent = nullptr,
                ModalJobs &jobs = ModalJobs::instance());
    ~TreeCopyJob() override;

    void start();
    bool isRunning() const { return m_job != nullptr; }

    // As fncCopyTreeToFolder gives them, once finished() came.
    qint32 result() const { return m_result; }
    const QStringList &failures() const { return m_failures; }

Q_SIGNALS:
    void finished();

private:
    void ended();

    const clsFilesAndDirs m_tree;
    const QString m_path;
    const QString m_sourcePath;
    ModalJobs &m_jobs;
    std::unique_ptr<ModalJob> m_job;
    QThread *m_thread = nullptr;
    qint32 m_result = 0;
    QStringList m_failures;
};
