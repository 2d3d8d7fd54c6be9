#include "ArchivonDocumentStore.h"

#include "ArchivonDocs.h"
#include "DocumentTree.h"
#include "FileHandling.h"
#include "General.h"
#include "modShellFunctions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>

#include <atomic>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A document never gets an execute bit, and is never readable by more
// people than the store's top folder lets in.
mode_t documentMode(const QString &prmRoot)
{
    return mode_t(ArchivonDocs::fncStoreFolderMode(prmRoot)) & 0666;
}

// A staged document: the GUID of its row (without braces) and its type.
const QString kStagedDocument = QStringLiteral("doc-");

QString stagedName(const QString &guid, const QString &type)
{
    QString bare = guid;
    bare.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return kStagedDocument + bare + QLatin1Char('.') + type;
}

std::atomic<ArchivonDocumentStore::StageHook> stageHook{nullptr};

// Whether the folder held open as fd is the one its path names now, not
// a link or another folder put in its place.
bool isFolderAt(int fd, const QString &path)
{
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::lstat(QFile::encodeName(path).constData(), &named) == 0
        && S_ISDIR(named.st_mode) && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

} // namespace

Q_LOGGING_CATEGORY(lcStore, "archivon.store")

QString ArchivonDocumentStore::stagingFolder(const QString &prmRoot)
{
    return QDir::cleanPath(prmRoot) + QStringLiteral("/") + FileHandling::hiddenPrefix() + QStringLiteral("staging");
}

DbError ArchivonDocumentStore::documentPath(const DbConnection &prmDbConnection, QString &prmPath)
{
    DbError error;
    prmPath = ArchivonDocs::fncGetDocumentPath(prmDbConnection, &error);
    return error;
}

DbError ArchivonDocumentStore::documentFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                                                const DbConnection &prmDbConnection, const QString &prmDocumentPath,
                                                QString &prmFileName)
{
    DbError error;
    prmFileName = ArchivonDocs::fncBuildDocumentFileName(prmDocId, prmType, prmFolder, prmDbConnection,
                                                         prmDocumentPath, &error);
    // An empty name without an error is a row that names no file (no
    // DocId, a type or date that cannot be a folder): nothing to tell.
    return error;
}

qint32 ArchivonDocumentStore::stageDocument(const QString &prmSource, const QString &prmRoot, const QString &prmGuid,
                                            const QString &prmType, QString &prmStaged, DbError *prmWhy)
{
    prmStaged.clear();
    if (prmGuid.isEmpty() || !FileHandling::isPlainExtension(prmType))
        return EINVAL;
    const QString folder = stagingFolder(prmRoot);
    // Never through a link in its place: the copy would be written
    // wherever it leads. The copy is made in the folder held open since
    // the check, so that a link put in its place meanwhile receives
    // nothing either.
    DbError made;
    int held = -1;
    if (ArchivonDocs::fncCheckFolder(QDir::cleanPath(prmRoot), QFileInfo(folder).fileName(), &made, &held) != 0) {
        qCWarning(lcStore).noquote() << "no staging folder in the store:" << made.description;
        if (prmWhy)
            *prmWhy = made;
        return made.number == ELOOP ? made.number : EACCES;
    }
    const auto closeFolder = qScopeGuard([held] { ::close(held); });
    if (const StageHook hook = stageHook.load())
        hook(folder);
    QString staged;
    if (const DbError copied = FileHandling::copyToHiddenFileAt(prmSource, held, folder, stagedName(prmGuid, prmType),
                                                                staged, int(documentMode(prmRoot)));
        copied.isError())
        return copied.number;
    // The copy is known by its name from here on (placed, recovered,
    // removed): a folder that no longer stands under that name leaves
    // it where nobody finds it, so it goes again.
    if (!isFolderAt(held, folder)) {
        ::unlinkat(held, QFile::encodeName(QFileInfo(staged).fileName()).constData(), 0);
        FileHandling::releaseHiddenFile(staged);
        qCWarning(lcStore).noquote() << "the staging folder" << folder << "was replaced while a document was staged";
        if (prmWhy)
            *prmWhy = FileHandling::errnoError(ELOOP, folder);
        return ELOOP;
    }
    prmStaged = staged;
    return 0;
}

void ArchivonDocumentStore::setStageHook(StageHook prmHook)
{
    stageHook.store(prmHook);
}

qint32 ArchivonDocumentStore::placeDocument(const QString &prmStaged, const QString &prmTarget)
{
    // The staged copy waits in the staging folder right under the root;
    // the folders its target was given take the root's bits.
    const QString staging = QDir::cleanPath(QFileInfo(prmStaged).path());
    const QString root = QFileInfo(staging).path();
    const QString targetFolder = QDir::cleanPath(QFileInfo(prmTarget).path());
    if (!targetFolder.startsWith(root + QLatin1Char('/')))
        return EINVAL;
    ArchivonDocs::fncConformFolders(root, targetFolder);
    // Both folders are held open from the root down, never through a link,
    // and the copy changes folders between the two: a link put in the way
    // meanwhile leads it nowhere else.
    int from = -1;
    int to = -1;
    const auto closeFolders = qScopeGuard([&] {
        for (const int fd : {from, to}) {
            if (fd >= 0)
                ::close(fd);
        }
    });
    if (const DbError held = FileHandling::realFolderBelow(root, QFileInfo(staging).fileName(), false, &from);
        held.isError())
        return held.number;
    if (const DbError held = FileHandling::realFolderBelow(root, targetFolder.mid(root.size() + 1), true, &to);
        held.isError()) {
        qCWarning(lcStore).noquote() << "not put in place:" << held.description;
        return held.number;
    }
    const auto place = [&]() {
        const int why =
            FileHandling::placeFileAt(prmStaged, from, to, QFileInfo(prmTarget).fileName(), prmTarget, false).number;
        if (why != EXDEV)
            return why;
        // A date folder on another file system than the store's root: the
        // copy is written beside its target and renamed there.
        if (FileHandling::fncMoveFile(prmStaged, prmTarget) != 1)
            return QFileInfo::exists(prmTarget) ? EEXIST : EIO;
        FileHandling::releaseHiddenFile(prmStaged);
        return 0;
    };
    int why = place();
    for (int n = 1; why == EEXIST && n < 1000; ++n) {
        // No row owns that file: this row's number is its own. It is kept
        // under a name of its own, out of this document's way.
        const QFileInfo target(prmTarget);
        const QString aside = QStringLiteral("%1/%2-leftover%3.%4")
                                  .arg(target.absolutePath(), target.completeBaseName(),
                                       n == 1 ? QString() : QStringLiteral("-%1").arg(n), target.suffix());
        const int moved =
            FileHandling::placeFileAt(prmTarget, to, to, QFileInfo(aside).fileName(), aside, false).number;
        if (moved == 0)
            qCWarning(lcStore).noquote() << "a file without a row was kept aside as" << aside;
        else if (moved != EEXIST)
            return moved;
        why = place();
    }
    return why;
}

qint32 ArchivonDocumentStore::recoverStore(const QString &prmRoot, const DbConnection &prmDbConnection)
{
    const QString folder = stagingFolder(prmRoot);
    if (prmRoot.isEmpty() || !QFileInfo::exists(folder))
        return 0;
    // A link in its place leads to files that are none of the store's.
    if (const DbError real = FileHandling::realFolderBelow(QDir::cleanPath(prmRoot), QFileInfo(folder).fileName(), false);
        real.isError()) {
        qCWarning(lcStore).noquote() << "the staging folder is not entered:" << real.description;
        return real.number;
    }
    static const QRegularExpression document(
        QStringLiteral("^%1%2([0-9A-Fa-f-]{36})\\.([A-Za-z0-9_-]+)$")
            .arg(QRegularExpression::escape(FileHandling::hiddenPrefix()), kStagedDocument));
    qint32 result = 0;
    const QStringList names = QDir(folder).entryList({FileHandling::hiddenPrefix() + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        const QString staged = folder + QLatin1Char('/') + name;
        // A program that still holds it is writing it or waits for its
        // unit of work: it is that program's to finish.
        if (FileHandling::holdHiddenFile(staged).isError())
            continue;
        const QRegularExpressionMatch match = document.match(name);
        if (!match.hasMatch()) {
            // Some other copy that was never finished.
            (void)FileHandling::fncDeleteFile(staged); // one that stays is tried again next time
            continue;
        }
        qint32 docId = 0;
        qint32 insertDate = 0;
        QString type;
        DbError error;
        const qint32 found = DocumentTree::fncFindDocumentByGuid(
            prmDbConnection, QLatin1Char('{') + match.captured(1).toUpper() + QLatin1Char('}'), docId, type, insertDate,
            &error);
        if (found == 1) {
            // Its unit never committed: nothing refers to the copy.
            (void)FileHandling::fncDeleteFile(staged); // one that stays is tried again next time
            continue;
        }
        // A folder that cannot be made is logged, as the copy that waits.
        QString target;
        if (found == 0) {
            if (const DbError named =
                    documentFileName(docId, type, QString::number(insertDate), prmDbConnection, prmRoot, target);
                named.isError())
                qCWarning(lcStore).noquote() << named.description;
        }
        const qint32 why = found != 0 ? error.number : target.isEmpty() ? EACCES : placeDocument(staged, target);
        if (why != 0) {
            // Kept for the next time; it stands in nobody's way meanwhile.
            qCWarning(lcStore).noquote() << "the staged document" << staged << "could not be put in place:" << why;
            FileHandling::releaseHiddenFile(staged);
            result = why;
        }
    }
    return result;
}

qint32 ArchivonDocumentStore::copyFile(const QString &prmSource, const QString &prmTarget)
{
    if (!QFileInfo(prmSource).isFile())
        return ENOENT;
    return FileHandling::fncCopyFile(prmSource, prmTarget, true) == 1 ? 0 : EIO;
}

void ArchivonDocumentStore::removeFile(const QString &prmFile)
{
    FileHandling::fncDeleteFileIfExists(prmFile);
}

QString ArchivonDocumentStore::safePathIn(const QString &prmFolder, const QString &prmName)
{
    return FileHandling::safePathIn(prmFolder, prmName);
}

bool ArchivonDocumentStore::isInsideFolder(const QString &prmPath, const QString &prmFolder)
{
    return FileHandling::isInsideFolder(prmPath, prmFolder);
}

QString ArchivonDocumentStore::temporaryFolder()
{
    QString folder;
    return FileHandling::fncGetTempPath(folder) == 0 ? folder : QString();
}

QString ArchivonDocumentStore::userName()
{
    return General::fncGetUserName();
}

qint32 ArchivonDocumentStore::openFile(const QString &prmFile, std::function<void()> prmNotOpened)
{
    std::function<void(int)> failed;
    if (prmNotOpened)
        failed = [notOpened = std::move(prmNotOpened)](int) { notOpened(); };
    return modShellFunctions::fncOpenWatched(prmFile, std::move(failed)) == 1 ? 0 : ENOENT;
}
