#include "WaitingDocuments.h"

#include "DocumentSizeLimit.h"
#include "FileHandling.h"
#include "OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWaiting, "archivon.waiting")

namespace WaitingDocuments {

namespace {

// One file by one name, however the command file wrote it.
QString sameFile(const QString &prmFile)
{
    return QDir::cleanPath(QFileInfo(prmFile).absoluteFilePath());
}

// The list of the documents an ending kept, in the private temporary
// folder. A leading dot: no name the add-in gives a copy begins with one.
const QString kKeptList = QStringLiteral(".waiting-documents");
// A list is a few lines; anything larger is not one.
constexpr qint64 kMostListBytes = 1024 * 1024;

// The private temporary folder by its real path; empty when there is none
// (its failure is logged).
QString privateFolder()
{
    QString temp;
    if (FileHandling::fncGetTempPath(temp) != 0)
        return {};
    return QFileInfo(temp).canonicalFilePath();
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

DbError fncKeepForNextStart(const QStringList &prmFiles, QString &prmList)
{
    prmList.clear();
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return FileHandling::errnoError(ENOENT, QStringLiteral("The temporary folder"));
    QStringList kept;
    QByteArray text;
    for (const QString &file : prmFiles) {
        const QFileInfo info(file);
        const QString real = info.canonicalFilePath();
        // A file elsewhere is left alone by every ending, and a link is no
        // copy handed over; a name holding a line break cannot be listed
        // (no command file can hand one over).
        if (info.isSymLink() || !info.isFile() || QFileInfo(real).path() != folder || real.contains(QLatin1Char('\n'))
            || kept.contains(real))
            continue;
        kept << real;
        text += QFile::encodeName(real) + '\n';
    }
    if (kept.isEmpty())
        return {};
    // Made anew, never through a name someone put there, and put in place
    // whole: a start never reads half a list.
    QString written;
    if (const DbError made = FileHandling::createHiddenFile(folder, QString(), written); made.isError())
        return made;
    const QString list = folder + QLatin1Char('/') + kKeptList;
    QFile file(written);
    DbError failed;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()
        || ::fsync(file.handle()) != 0)
        failed = DbError{EIO, QStringLiteral("%1: %2").arg(written, file.errorString()), {}};
    file.close();
    if (!failed.isError())
        failed = FileHandling::placeFile(written, list, true);
    if (failed.isError()) {
        (void)FileHandling::fncDeleteFileIfExists(written);
        FileHandling::releaseHiddenFile(written);
        return failed;
    }
    prmList = list;
    return {};
}

QStringList fncTakeKept(MainState &prmState)
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QString list = folder + QLatin1Char('/') + kKeptList;
    const QByteArray listName = QFile::encodeName(list);
    struct stat named {};
    if (::lstat(listName.constData(), &named) != 0)
        return {};
    OutsideFile file;
    QByteArray content;
    int why = file.open(list, OutsideFile::Kind::OwnFile, kMostListBytes);
    if (why == 0)
        why = file.readAll(content);
    const QString fault = file.errorText().isEmpty() ? QString::number(why) : file.errorText();
    file.close();
    // Taken once, whatever it held: read again later, it would bring back
    // what was stored or let go meanwhile. A link goes, not what it names.
    if (!S_ISDIR(named.st_mode) && ::unlink(listName.constData()) != 0)
        qCWarning(lcWaiting).noquote() << "The list of the documents kept at the last ending could not be removed:"
                                       << list;
    if (why != 0) {
        qCWarning(lcWaiting).noquote() << "The list of the documents kept at the last ending is not taken:" << fault;
        return {};
    }
    QStringList again;
    for (const QByteArray &line : content.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString path = QFile::decodeName(line);
        // Only what the ending itself would have listed: a copy right in
        // the private folder, by its real path.
        OutsideFile document;
        QString refusal;
        if (document.open(path, OutsideFile::Kind::Document) != 0)
            refusal = document.errorText();
        else if (document.realPath() != path || QFileInfo(path).path() != folder)
            refusal = QStringLiteral("%1 does not lie in the temporary folder %2.").arg(path, folder);
        document.close();
        if (!refusal.isEmpty()) {
            qCWarning(lcWaiting).noquote() << "Kept at the last ending, but not taken:" << refusal;
            continue;
        }
        again << path;
    }
    fncAdd(prmState, again);
    for (const QString &path : std::as_const(again))
        qCInfo(lcWaiting).noquote() << "Waiting again to be stored, as when the program last ended:" << path;
    return again;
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
