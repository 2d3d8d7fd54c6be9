#include "WaitingDocuments.h"

#include "DocumentSizeLimit.h"
#include "FileHandling.h"
#include "OutsideFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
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

// The list an older version of the program left in the private temporary
// folder at its ending. A leading dot: no name the add-in gives a copy
// begins with one.
const QString kOldKeptList = QStringLiteral(".waiting-documents");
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

// The folder of waiting copies by its real path; empty when there is none
// (its failure is logged).
QString waitingFolder()
{
    QString folder;
    if (FileHandling::fncGetWaitingPath(folder) != 0)
        return {};
    return QFileInfo(folder).canonicalFilePath();
}

// The list and its lock lie beside the waiting copies, in the program's own
// state folder, never among them.
QString listPath(const QString &prmWaitingFolder)
{
    return QFileInfo(prmWaitingFolder).path() + QStringLiteral("/waiting-documents");
}

// Holds the list for one change: two programs of the user (a copy that
// took over from one that hung) never write over each other's change.
class ListLock {
public:
    explicit ListLock(const QString &prmList)
        : m_fd(::open(QFile::encodeName(prmList + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ListLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

private:
    int m_fd;
};

// The list's lines; an empty list when there is none. A list that cannot
// be read is said in the log, and read as far as it goes: what it names
// is never dropped for a fault of the disk.
QStringList readList(const QString &prmList)
{
    struct stat named {};
    if (::lstat(QFile::encodeName(prmList).constData(), &named) != 0)
        return {};
    OutsideFile file;
    QByteArray content;
    int why = file.open(prmList, OutsideFile::Kind::OwnFile, kMostListBytes);
    if (why == 0)
        why = file.readAll(content);
    if (why != 0)
        qCWarning(lcWaiting).noquote() << "The list of the documents that wait to be stored cannot be read:"
                                       << (file.errorText().isEmpty() ? QString::number(why) : file.errorText());
    file.close();
    QStringList files;
    for (const QByteArray &line : content.split('\n')) {
        if (!line.isEmpty())
            files << QFile::decodeName(line);
    }
    return files;
}

// Puts the list in place whole, under a new name first and synced, then
// renamed over the old one and the folder synced: after a crash or a power
// cut the disk holds the old list or the new one, never half of either.
// An empty list removes it.
DbError writeList(const QString &prmList, const QStringList &prmFiles)
{
    const QString folder = QFileInfo(prmList).path();
    if (prmFiles.isEmpty()) {
        if (::unlink(QFile::encodeName(prmList).constData()) != 0 && errno != ENOENT)
            return FileHandling::errnoError(errno, prmList);
    } else {
        QByteArray text;
        for (const QString &file : prmFiles)
            text += QFile::encodeName(file) + '\n';
        QString written;
        if (const DbError made = FileHandling::createHiddenFile(folder, QString(), written); made.isError())
            return made;
        QFile file(written);
        DbError failed;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()
            || ::fsync(file.handle()) != 0)
            failed = DbError{EIO, QStringLiteral("%1: %2").arg(written, file.errorString()), {}};
        file.close();
        if (!failed.isError())
            failed = FileHandling::placeFile(written, prmList, true);
        if (failed.isError()) {
            (void)FileHandling::fncDeleteFileIfExists(written);
            FileHandling::releaseHiddenFile(written);
            return failed;
        }
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileHandling::errnoError(errno, folder);
    const int synced = ::fsync(fd);
    const int why = errno;
    ::close(fd);
    return synced == 0 ? DbError() : FileHandling::errnoError(why, folder);
}

// Changes the list under its lock: prmChange gets the list as the disk
// holds it and says whether it changed anything.
DbError changeList(const std::function<bool(QStringList &)> &prmChange)
{
    const QString folder = waitingFolder();
    if (folder.isEmpty())
        return FileHandling::errnoError(ENOENT, QStringLiteral("The folder of the documents that wait"));
    const QString list = listPath(folder);
    const ListLock lock(list);
    QStringList files = readList(list);
    if (!prmChange(files))
        return {};
    return writeList(list, files);
}

// Whether prmFile lies right in prmFolder (a real path), a plain file and
// no link.
bool liesRightIn(const QString &prmFile, const QString &prmFolder)
{
    const QFileInfo info(prmFile);
    return !prmFolder.isEmpty() && !info.isSymLink() && info.isFile()
        && QFileInfo(info.canonicalFilePath()).path() == prmFolder;
}

// The documents an older version listed in the temporary folder at its
// ending: taken once, and only what that ending would have listed itself
// (a copy right in that folder, by its real path). The list goes.
QStringList takeOldList()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QString list = folder + QLatin1Char('/') + kOldKeptList;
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
    return again;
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
    // A hand-over taken from another program is on the list already; a
    // command line's is not.
    if (const DbError failed = fncRecord(prmFiles); failed.isError())
        qCWarning(lcWaiting).noquote() << "Waiting, but not kept for a later start if the program ends first:"
                                       << failed.text();
}

void fncRelease(MainState &prmState, const QStringList &prmFiles)
{
    for (const QString &file : prmFiles) {
        prmState.glbWaitingFiles.removeOne(file);
        // A copy of the program's own is in the dossier now.
        if (fncIsOwnCopy(file))
            (void)FileHandling::fncDeleteFileIfExists(file);
    }
    if (const DbError failed = fncForget(prmFiles); failed.isError())
        qCWarning(lcWaiting).noquote() << "The list of the documents that wait still names documents let go:"
                                       << failed.text();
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
    for (const QString &file : prmFiles) {
        if (fncIsOwnCopy(file))
            (void)FileHandling::fncDeleteFile(file); // one that stays is the program's own and harms nobody
        else
            qCInfo(lcWaiting).noquote() << "Waiting document forgotten, not deleted:" << file;
    }
    fncRelease(prmState, prmFiles);
}

void fncDiscard(MainState &prmState)
{
    fncDiscard(prmState, QStringList(prmState.glbWaitingFiles));
}

DbError fncRecord(const QStringList &prmFiles)
{
    QStringList files;
    for (const QString &file : prmFiles) {
        // A line break would split the name into two lines of the list.
        if (file.contains(QLatin1Char('\n')))
            return DbError{EINVAL, QStringLiteral("%1: a name holding a line break cannot be listed.").arg(file), {}};
        files << sameFile(file);
    }
    if (files.isEmpty())
        return {};
    return changeList([&files](QStringList &list) {
        const qsizetype before = list.size();
        for (const QString &file : std::as_const(files)) {
            if (!list.contains(file))
                list << file;
        }
        return list.size() != before;
    });
}

DbError fncForget(const QStringList &prmFiles)
{
    if (prmFiles.isEmpty())
        return {};
    QStringList files;
    for (const QString &file : prmFiles)
        files << sameFile(file);
    return changeList([&files](QStringList &list) {
        return list.removeIf([&files](const QString &file) { return files.contains(file); }) > 0;
    });
}

QStringList fncRecorded()
{
    const QString folder = waitingFolder();
    if (folder.isEmpty())
        return {};
    const QString list = listPath(folder);
    const ListLock lock(list);
    return readList(list);
}

bool fncIsOwnCopy(const QString &prmFile)
{
    return liesRightIn(prmFile, waitingFolder()) || liesRightIn(prmFile, privateFolder());
}

QStringList fncTakeKept(MainState &prmState, QStringList *prmGone)
{
    if (prmGone)
        prmGone->clear();
    if (const QStringList old = takeOldList(); !old.isEmpty()) {
        if (const DbError failed = fncRecord(old); failed.isError())
            qCWarning(lcWaiting).noquote() << "The documents an older version kept could not be listed:"
                                           << failed.text();
        fncAdd(prmState, old);
    }
    QStringList again;
    QStringList gone;
    for (const QString &path : fncRecorded()) {
        // Handed over as a plain file, it is taken as one again: not
        // what a link or a pipe put in its place meanwhile.
        OutsideFile document;
        const bool there = document.open(path, OutsideFile::Kind::Document) == 0;
        const QString why = document.errorText();
        document.close();
        if (there) {
            again << path;
            continue;
        }
        qCWarning(lcWaiting).noquote() << "A document that waited to be stored is gone, and waits no more:" << path
                                       << why;
        gone << path;
    }
    if (const DbError failed = fncForget(gone); failed.isError())
        qCWarning(lcWaiting).noquote() << "The list of the documents that wait still names those gone:"
                                       << failed.text();
    fncAdd(prmState, again);
    for (const QString &path : std::as_const(again))
        qCInfo(lcWaiting).noquote() << "Waiting again to be stored, as when the program last ended:" << path;
    if (prmGone)
        *prmGone = gone;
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
