#include "WaitingDocuments.h"

#include "DocumentSizeLimit.h"
#include "FileHandling.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWaiting, "archivon.waiting")

namespace WaitingDocuments {

namespace {

// One file by one name, however the command file wrote it.
QString sameFile(const QString &prmFile)
{
    return QDir::cleanPath(QFileInfo(prmFile).absoluteFilePath());
}

} // namespace

void fncAdd(MainState &prmState, const QStringList &prmFiles)
{
    QStringList known;
    for (const QString &file : std::as_const(prmState.glbWaitingFiles))
        known << sameFile(file);
    for (const QString &file : prmFiles) {
        if (known.contains(sameFile(file))) {
            qCInfo(lcWaiting).noquote() << "Already waiting, not added again:" << file;
            continue;
        }
        known << sameFile(file);
        prmState.glbWaitingFiles.append(file);
    }
    prmState.glbDocumentsWaiting = !prmState.glbWaitingFiles.isEmpty();
}

void fncRelease(MainState &prmState, const QStringList &prmFiles)
{
    for (const QString &file : prmFiles)
        prmState.glbWaitingFiles.removeOne(file);
    if (!prmState.glbWaitingFiles.isEmpty())
        return;
    prmState.glbWaitingDescription.clear();
    prmState.glbWaitingRename = false;
    prmState.glbDocumentsWaiting = false;
}

void fncRelease(MainState &prmState)
{
    fncRelease(prmState, QStringList(prmState.glbWaitingFiles));
}

void fncDiscard(MainState &prmState, const QStringList &prmFiles)
{
    QString temp;
    const QString tempFolder = FileHandling::fncGetTempPath(temp) == 0 ? QFileInfo(temp).canonicalFilePath() : QString();
    for (const QString &file : prmFiles) {
        const QFileInfo info(file);
        if (!tempFolder.isEmpty() && !info.isSymLink() && info.isFile()
            && info.canonicalFilePath().startsWith(tempFolder + QLatin1Char('/')))
            (void)FileHandling::fncDeleteFile(file); // one that stays goes when the program ends
        else
            qCInfo(lcWaiting).noquote() << "Waiting document forgotten, not deleted:" << file;
    }
    fncRelease(prmState, prmFiles);
}

void fncDiscard(MainState &prmState)
{
    fncDiscard(prmState, QStringList(prmState.glbWaitingFiles));
}

QString fncListWithSizes(const QStringList &prmFiles)
{
    QStringList lines;
    for (const QString &file : prmFiles) {
        const QFileInfo info(file);
        lines << (info.isFile() ? QStringLiteral("%1 (%2)").arg(file, DocumentSizeLimit::fncSizeText(info.size()))
                                : file);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace WaitingDocuments
