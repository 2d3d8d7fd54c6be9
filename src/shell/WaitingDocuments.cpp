#include "WaitingDocuments.h"

#include "FileHandling.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWaiting, "archivon.waiting")

namespace WaitingDocuments {

void fncRelease(MainState &prmState)
{
    prmState.glbWaitingFiles.clear();
    prmState.glbWaitingDescription.clear();
    prmState.glbWaitingRename = false;
    prmState.glbDocumentsWaiting = false;
}

void fncDiscard(MainState &prmState)
{
    QString temp;
    const QString tempFolder = FileHandling::fncGetTempPath(temp) == 0 ? QFileInfo(temp).canonicalFilePath() : QString();
    for (const QString &file : std::as_const(prmState.glbWaitingFiles)) {
        const QFileInfo info(file);
        if (!tempFolder.isEmpty() && !info.isSymLink() && info.isFile()
            && info.canonicalFilePath().startsWith(tempFolder + QLatin1Char('/')))
            FileHandling::fncDeleteFile(file);
        else
            qCInfo(lcWaiting).noquote() << "Waiting document forgotten, not deleted:" << file;
    }
    fncRelease(prmState);
}

} // namespace WaitingDocuments
