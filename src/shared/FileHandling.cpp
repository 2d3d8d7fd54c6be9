#include "FileHandling.h"

#include "FileNames.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "UserFolders.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTempFolder, "archivon.files.temp")

namespace FileHandling {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

QString errorText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// Writes everything or reports why not.
int writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

// The hidden working files this process is writing: each is held open,
// with a lock on it, from its making until it is put in place or removed,
// so that a sweep by any program (this one included) leaves it alone. A
// program that stops, however it stops, lets go of its locks.
struct HeldFiles {
    QMutex mutex;
    QHash<QString, int> descriptors;
};

HeldFiles &heldFiles()
{
    static HeldFiles files;
    return files;
}

void keepHeld(const QString &path, int fd)
{
    HeldFiles &files = heldFiles();
    const QMutexLocker locker(&files.mutex);
    if (const int old = files.descriptors.value(path, -1); old >= 0)
        ::close(old);
    files.descriptors.insert(path, fd);
}

bool isHeldHere(const QString &path)
{
    HeldFiles &files = heldFiles();
    const QMutexLocker locker(&files.mutex);
    return files.descriptors.contains(path);
}

// A lock on the whole file, owned by the open file (not the process), so
// that it conflicts with a second open of the same file in this process
// too: 0, EWOULDBLOCK when another holds one, or the error.
int lockWhole(int fd, bool exclusive)
{
    struct flock lock {};
    lock.l_type = short(exclusive ? F_WRLCK : F_RDLCK);
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &lock) == 0)
        return 0;
    if (errno == EAGAIN || errno == EACCES)
        return EWOULDBLOCK;
    if (errno != EINVAL)
        return errno;
    // A kernel without locks of the open file: whole-file locks do the same.
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0)
        return 0;
    return errno == EWOULDBLOCK ? EWOULDBLOCK : errno;
}

// Whether fd is the file that path names now (relative to the folder held
// open as folder, or to the current folder).
bool isSameFile(int fd, const QByteArray &path, int folder = AT_FDCWD)
{
    struct stat mine {};
    struct stat named {};
    return ::fstat(fd, &mine) == 0 && ::fstatat(folder, path.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0
        && mine.st_dev == named.st_dev && mine.st_ino == named.st_ino;
}

// Names relative to folders held open, or to the current folder.
int renameInPlace(const QByteArray &from, const QByteArray &to, bool replace, int fromFolder = AT_FDCWD,
                  int toFolder = AT_FDCWD)
{
    if (replace)
        return ::renameat(fromFolder, from.constData(), toFolder, to.constData()) == 0 ? 0 : errno;
    if (::renameat2(fromFolder, from.constData(), toFolder, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a hard link also fails
    // on an existing name, and never replaces it.
    if (::linkat(fromFolder, from.constData(), toFolder, to.constData(), 0) != 0)
        return errno;
    ::unlinkat(fromFolder, from.constData(), 0);
    return 0;
}

void discardHeld(const QString &path);

void rekeyHeld(const QString &from, const QString &to)
{
    HeldFiles &files = heldFiles();
    const QMutexLocker locker(&files.mutex);
    const int fd = files.descriptors.take(from);
    files.descriptors.insert(to, fd);
}

// Makes the hidden file .archivon-<name> (a new random name when name is
// empty) in the folder held open as folderFd, whose path is folder: made
// exclusively and relative to that descriptor, never through a link, and
// held. Its descriptor, open for writing, or -1 with errno set.
int makeHeldAt(int folderFd, const QString &folder, const QString &name, QString &path)
{
    if (!name.isEmpty()) {
        // Made under a random name and held first, then given its name: a
        // file under a name that tells what it is for is never one that a
        // sweep or a recovery could take for a leftover.
        QString random;
        const int fd = makeHeldAt(folderFd, folder, QString(), random);
        if (fd < 0)
            return -1;
        const QByteArray named = native(hiddenPrefix() + name);
        if (const int why = renameInPlace(native(QFileInfo(random).fileName()), named, false, folderFd, folderFd)) {
            ::unlinkat(folderFd, native(QFileInfo(random).fileName()).constData(), 0);
            releaseHiddenFile(random);
            errno = why;
            return -1;
        }
        path = folder + QLatin1Char('/') + hiddenPrefix() + name;
        rekeyHeld(random, path);
        return fd;
    }
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray file = native(hiddenPrefix());
        for (int i = 0; i < 6; ++i)
            file += letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)];
        const int fd = ::openat(folderFd, file.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return -1;
        }
        // A sweep may take the new file between its making and its lock:
        // then it is the sweep's to remove, and another name is made.
        const int why = lockWhole(fd, true);
        if (why == 0 && isSameFile(fd, file, folderFd)) {
            path = folder + QLatin1Char('/') + QFile::decodeName(file);
            keepHeld(path, fd);
            return fd;
        }
        ::close(fd);
        if (why != 0 && why != EWOULDBLOCK) {
            ::unlinkat(folderFd, file.constData(), 0);
            errno = why;
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// The same in the folder named folder, as its name leads now.
int makeHeld(const QString &folder, const QString &name, QString &path)
{
    const int folderFd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd < 0)
        return -1;
    const int fd = makeHeldAt(folderFd, folder, name, path);
    const int why = errno;
    ::close(folderFd);
    errno = why;
    return fd;
}

void discardHeld(const QString &path)
{
    ::unlink(native(path).constData());
    releaseHiddenFile(path);
}

// Moves a file or folder; across file systems a file is copied beside the
// target first, so the target appears whole or not at all.
int moveFile(const QString &source, const QString &target, bool replace)
{
    struct stat st {};
    if (::lstat(native(source).constData(), &st) != 0)
        return errno;
    int why = placeFile(source, target, replace).number;
    if (why != EXDEV)
        return why;
    QString temporary;
    if ((why = copyBeside(source, target, temporary).number) != 0)
        return why;
    if ((why = placeFile(temporary, target, replace).number) != 0) {
        discardHeld(temporary);
        return why;
    }
    return ::unlink(native(source).constData()) == 0 ? 0 : errno;
}

// The temporary folder is reached from code without windows (the mail, the
// command files, the automation library): its failure goes to the log and
// its number to the caller, who says what could not be done.
void reportTempError(const QString &title, int number)
{
    qCWarning(lcTempFolder).noquote() << title << QStringLiteral("%1 %2").arg(errorText(number)).arg(number);
}

// Makes sure path is a folder of ours that nobody else can enter: made
// with mode 0700 when missing; refused when it is a symbolic link, not a
// folder, or belongs to someone else; tightened to 0700 when it is ours.
int ensurePrivateFolder(const QString &path)
{
    const QByteArray name = native(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    // O_NOFOLLOW: a link planted in the folder's place is refused, not
    // followed to wherever it points.
    const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    struct stat st {};
    int why = 0;
    if (::fstat(fd, &st) != 0)
        why = errno;
    else if (st.st_uid != ::geteuid())
        why = EPERM;
    else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0)
        why = errno;
    ::close(fd);
    return why;
}

QString privateTempFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return QDir::cleanPath(runtime) + QStringLiteral("/Archivon");
    return QStringLiteral("/tmp/Archivon-%1").arg(::geteuid());
}

// Makes the folders of path that are missing, each one the user's alone
// (0700) as a state folder that did not exist should be; those that exist
// stay as they are. 0, or the error number.
int makeMissingFolders(const QString &path)
{
    QString built;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        built += QLatin1Char('/') + part;
        if (::mkdir(native(built).constData(), 0700) != 0 && errno != EEXIST)
            return errno;
    }
    return 0;
}

// Whether ensurePrivateFolder refused the folder because it is not ours to
// use: someone else's, a link, or no folder at all.
bool isSquatted(int why)
{
    return why == EPERM || why == ELOOP || why == ENOTDIR;
}

// Whether path is a folder of this user, mode 0700, and no link; nothing
// is made or changed.
bool isOwnPrivateFolder(const QString &path)
{
    struct stat st {};
    return !path.isEmpty() && ::lstat(native(path).constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 07777) == 0700;
}

// The user's own cache folder, which nobody else can write into: where the
// name of a temporary folder made in the place of a squatted one is kept,
// so that every program of the user finds the same one.
QString userCacheFolder()
{
    return UserFolders::cacheFolder();
}

// The user's own folder for what must outlive a log-out and a reboot.
QString userStateFolder()
{
    return UserFolders::stateFolder();
}

// Someone else holds the name the temporary folder should have (another
// user made it first, or put a link or a file there). That name is never
// used: the user gets a folder of a unique name beside it instead, whose
// name is kept in the user's own cache folder for the next program that
// asks. 0 and the folder in prmFolder, or the error number.
int ownFolderInstead(const QString &expected, QString &prmFolder)
{
    const QString cache = userCacheFolder();
    QString pointer;
    int lockFd = -1;
    if (!cache.isEmpty() && QDir().mkpath(cache) && ensurePrivateFolder(cache + QStringLiteral("/Archivon")) == 0) {
        // One name per machine and folder: a home shared between machines
        // keeps each machine's own.
        const QByteArray which = QSysInfo::machineHostName().toUtf8() + '\n' + native(expected);
        pointer = cache + QStringLiteral("/Archivon/tempfolder-")
            + QString::fromLatin1(QCryptographicHash::hash(which, QCryptographicHash::Sha1).toHex());
        // Two programs starting at once agree on one folder.
        lockFd = ::open(native(pointer + QStringLiteral(".lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd >= 0)
            ::flock(lockFd, LOCK_EX);
    }
    auto done = [&lockFd](int why) {
        if (lockFd >= 0)
            ::close(lockFd);
        return why;
    };
    if (!pointer.isEmpty()) {
        QFile kept(pointer);
        if (kept.open(QIODevice::ReadOnly)) {
            const QString named = QFile::decodeName(kept.read(4096)).trimmed();
            if (named.startsWith(expected + QLatin1Char('-')) && isOwnPrivateFolder(named)) {
                static bool told = false;
                if (!told) {
                    told = true;
                    qCWarning(lcTempFolder).noquote() << expected << "is not this user's own; the temporary folder is"
                                                      << named;
                }
                prmFolder = named;
                return done(0);
            }
        }
    }
    QByteArray name = native(expected + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(name.data()))
        return done(errno);
    prmFolder = QFile::decodeName(name);
    qCWarning(lcTempFolder).noquote() << expected << "is not this user's own and is left alone; made"
                                      << prmFolder << "as the temporary folder instead.";
    if (!pointer.isEmpty()) {
        QFile kept(pointer + QStringLiteral(".new"));
        if (!kept.open(QIODevice::WriteOnly | QIODevice::Truncate) || kept.write(name) != name.size() || !kept.flush()
            || ::rename(native(kept.fileName()).constData(), native(pointer).constData()) != 0)
            qCWarning(lcTempFolder).noquote() << "The name of the temporary folder could not be kept in" << pointer;
    }
    return done(0);
}

} // namespace

DbError errnoError(int prmNumber, const QString &prmPath)
{
    if (prmNumber == 0)
        return {};
    return {prmNumber, QStringLiteral("%1: %2").arg(prmPath, errorText(prmNumber)), {}};
}

bool fncSameBytes(const QString &prmOne, const QString &prmOther)
{
    QFile one(prmOne), other(prmOther);
    if (one.size() != other.size() || !one.open(QIODevice::ReadOnly) || !other.open(QIODevice::ReadOnly))
        return false;
    while (!one.atEnd()) {
        if (one.read(1 << 20) != other.read(1 << 20))
            return false;
    }
    return true;
}

DbError fncSyncToDisk(const QString &prmPath)
{
    const auto syncOne = [](const QString &path, int flags) {
        const int fd = ::open(native(path).constData(), flags | O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return errnoError(errno, path);
        const int synced = ::fsync(fd);
        const int why = errno;
        ::close(fd);
        return synced == 0 ? DbError() : errnoError(why, path);
    };
    // The file itself by no link: the one written is the one synced.
    if (DbError failed = syncOne(prmPath, O_NOFOLLOW); failed.isError())
        return failed;
    return syncOne(QFileInfo(prmPath).path(), O_DIRECTORY);
}

DbError copyBeside(const QString &prmSource, const QString &prmTarget, QString &prmTemporary)
{
    return copyToHiddenFile(prmSource, QFileInfo(prmTarget).absolutePath(), QString(), prmTemporary);
}

QString hiddenPrefix()
{
    return QStringLiteral(".archivon-");
}

DbError createHiddenFile(const QString &prmFolder, const QString &prmName, QString &prmPath)
{
    if (prmName.contains(QLatin1Char('/')))
        return errnoError(EINVAL, prmName);
    QString path;
    if (makeHeld(prmFolder, prmName, path) < 0)
        return errnoError(errno, prmFolder);
    prmPath = path;
    return {};
}

DbError copyToHiddenFile(const QString &prmSource, const QString &prmFolder, const QString &prmName, QString &prmPath)
{
    const int folder = ::open(native(prmFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errnoError(errno, prmFolder);
    const DbError copied = copyToHiddenFileAt(prmSource, folder, prmFolder, prmName, prmPath);
    ::close(folder);
    return copied;
}

DbError copyToHiddenFileAt(const QString &prmSource, int prmFolderFd, const QString &prmFolder, const QString &prmName,
                           QString &prmPath, int prmMode)
{
    if (prmName.contains(QLatin1Char('/')))
        return errnoError(EINVAL, prmName);
    // Never waits on the way in: a pipe or a device is refused below, not
    // read until something writes into it.
    const int in = ::open(native(prmSource).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (in < 0)
        return errnoError(errno, prmSource);
    struct stat st {};
    int why = ::fstat(in, &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (why != 0) {
        ::close(in);
        return errnoError(why, prmSource);
    }
    QString path;
    const int out = makeHeldAt(prmFolderFd, prmFolder, prmName, path);
    if (out < 0) {
        why = errno;
        ::close(in);
        return errnoError(why, prmFolder);
    }
    // Which side failed: the source that would not be read, or the copy
    // that would not be written.
    QString failed = prmSource;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            why = errno;
            break;
        }
        if (got == 0)
            break;
        if ((why = writeAll(out, buffer, got)) != 0) {
            failed = prmFolder;
            break;
        }
    }
    if (why == 0) {
        failed = prmFolder;
        if (::fchmod(out, prmMode < 0 ? st.st_mode & 0666 : mode_t(prmMode) & 0666) != 0 || ::fsync(out) != 0)
            why = errno;
    }
    ::close(in);
    if (why != 0) {
        ::unlinkat(prmFolderFd, native(QFileInfo(path).fileName()).constData(), 0);
        releaseHiddenFile(path);
        return errnoError(why, failed);
    }
    // The descriptor stays open, and the file held, until it is placed or
    // removed.
    prmPath = path;
    return {};
}

DbError holdHiddenFile(const QString &prmPath)
{
    if (isHeldHere(prmPath))
        return errnoError(EWOULDBLOCK, prmPath);
    const QByteArray name = native(prmPath);
    // Read-only: a finished copy may carry its source's read-only modes.
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errnoError(errno, prmPath);
    struct stat st {};
    int why = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (why == 0)
        why = lockWhole(fd, false);
    // Taken after the lock: the name may have gone to another file since.
    if (why == 0 && !isSameFile(fd, name))
        why = ENOENT;
    if (why != 0) {
        ::close(fd);
        return errnoError(why, prmPath);
    }
    keepHeld(prmPath, fd);
    return {};
}

void releaseHiddenFile(const QString &prmPath)
{
    HeldFiles &files = heldFiles();
    const QMutexLocker locker(&files.mutex);
    const int fd = files.descriptors.take(prmPath);
    if (fd > 0)
        ::close(fd);
}

qint32 fncSweepHiddenFiles(const QString &prmFolder)
{
    qint32 removed = 0;
    if (prmFolder.isEmpty())
        return 0;
    const QDir folder(prmFolder);
    // Told apart by their prefix here: a name filter is a pattern compiled
    // anew at every sweep, and each start sweeps more than once.
    const QString prefix = hiddenPrefix();
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString &name : names) {
        if (!name.startsWith(prefix))
            continue;
        const QString path = folder.filePath(name);
        // Left alone while a program holds it: it is still being written,
        // or waits for its unit of work.
        if (holdHiddenFile(path).isError())
            continue;
        if (::unlink(native(path).constData()) == 0)
            ++removed;
        releaseHiddenFile(path);
    }
    return removed;
}

bool isPlainExtension(const QString &prmExtension)
{
    if (prmExtension.isEmpty())
        return false;
    for (const QChar c : prmExtension) {
        const bool ok = (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('_') || c == QLatin1Char('-');
        if (!ok)
            return false;
    }
    return true;
}

QString safePathIn(const QString &prmFolder, const QString &prmName)
{
    // A long description (or a short one of many-byte characters) would
    // make a name the file system refuses, and the copy under it would fail.
    const QString name = FileNames::fncFit(SimpelFunc::fncSafeFileName(prmName));
    if (prmFolder.isEmpty() || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.contains(QChar(u'\0')))
        return {};
    return (prmFolder.endsWith(QLatin1Char('/')) ? prmFolder : prmFolder + QLatin1Char('/')) + name;
}

bool isInsideFolder(const QString &prmPath, const QString &prmFolder)
{
    const QString path = QFileInfo(prmPath).canonicalFilePath();
    const QString folder = QFileInfo(prmFolder).canonicalFilePath();
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // A prefix test on whole folder names: /tmp/Archivon-1000 does not
    // hold /tmp/Archivon-10001/x, and a folder that merely has the name
    // somewhere in its path holds nothing.
    return path.startsWith(folder == QLatin1String("/") ? folder : folder + QLatin1Char('/'));
}


DbError realFolderBelow(const QString &prmTop, const QString &prmRelative, bool prmMake, int *prmFolder,
                        unsigned prmMode)
{
    if (prmFolder)
        *prmFolder = -1;
    const QStringList levels = prmRelative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &level : levels) {
        if (level == QLatin1String(".") || level == QLatin1String("..") || level.contains(QChar(u'\0')))
            return errnoError(EINVAL, prmTop + QLatin1Char('/') + prmRelative);
    }
    if (prmTop.isEmpty())
        return errnoError(ENOENT, prmTop);
    int folder = ::open(native(prmTop).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0 && errno == ENOENT && prmMake && QDir().mkpath(prmTop))
        folder = ::open(native(prmTop).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return errnoError(errno, prmTop);
    QString path = QDir::cleanPath(prmTop);
    for (const QString &level : levels) {
        path += QLatin1Char('/') + level;
        const QByteArray name = native(level);
        int next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && prmMake) {
            // Made by another program meanwhile is as good.
            if (::mkdirat(folder, name.constData(), mode_t(prmMode)) == 0 || errno == EEXIST)
                next = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0) {
            int why = errno;
            // A link is named as one, whatever it leads to.
            struct stat st {};
            if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
                why = S_ISLNK(st.st_mode) ? ELOOP : S_ISDIR(st.st_mode) ? why : ENOTDIR;
            ::close(folder);
            return errnoError(why, path);
        }
        ::close(folder);
        folder = next;
    }
    if (prmFolder)
        *prmFolder = folder;
    else
        ::close(folder);
    return {};
}

DbError placeFileAt(const QString &prmTemporary, int prmFromFolder, int prmToFolder, const QString &prmName,
                    const QString &prmTarget, bool prmReplace)
{
    if (prmName.isEmpty() || prmName.contains(QLatin1Char('/')))
        return errnoError(EINVAL, prmTarget);
    const int why = renameInPlace(native(QFileInfo(prmTemporary).fileName()), native(prmName), prmReplace,
                                  prmFromFolder, prmToFolder);
    if (why == 0)
        releaseHiddenFile(prmTemporary);
    return errnoError(why, prmTarget);
}

DbError placeFile(const QString &prmTemporary, const QString &prmTarget, bool prmReplace)
{
    const int why = renameInPlace(native(prmTemporary), native(prmTarget), prmReplace);
    // In place, the file is finished: nobody sweeps it any more.
    if (why == 0)
        releaseHiddenFile(prmTemporary);
    return errnoError(why, prmTarget);
}

qint32 fncCopyFile(const QString &prmSource, const QString &prmTarget, bool prmOverwrite)
{
    if (prmSource.isEmpty() || prmTarget.isEmpty())
        return 0;
    if (!prmOverwrite && QFileInfo::exists(prmTarget))
        return 0;
    QString temporary;
    if (copyBeside(prmSource, prmTarget, temporary).isError())
        return 0;
    if (placeFile(temporary, prmTarget, prmOverwrite).isError()) {
        discardHeld(temporary);
        return 0;
    }
    return 1;
}

qint32 fncMoveFile(const QString &prmSource, const QString &prmTarget, quintptr prmHwnd, PromptService *prmPrompts)
{
    if (prmHwnd != 0)
        return fncShFileOperation(prmHwnd, FO_MOVE, prmSource, prmTarget, FOF_FILESONLY | FOF_SIMPLEPROGRESS,
                                  prmPrompts);
    if (prmSource.isEmpty() || prmTarget.isEmpty())
        return 0;
    return moveFile(prmSource, prmTarget, false) == 0 ? 1 : 0;
}

qint32 fncRenameFile(const QString &prmSource, const QString &prmTarget, quintptr prmHwnd)
{
    return fncShFileOperation(prmHwnd, FO_RENAME, prmSource, prmTarget,
                              FOF_NOCONFIRMATION | FOF_FILESONLY | FOF_SIMPLEPROGRESS);
}

qint32 fncDeleteFile(const QString &prmFile)
{
    if (prmFile.isEmpty())
        return 0;
    const bool deleted = ::unlink(native(prmFile).constData()) == 0;
    releaseHiddenFile(prmFile);
    return deleted ? 1 : 0;
}

qint32 fncDeleteFileIfExists(const QString &prmFile)
{
    if (fncFileExists(prmFile))
        ::unlink(native(prmFile).constData());
    releaseHiddenFile(prmFile);
    return 0;
}

qint32 fncCreatePath(const QString &prmPath)
{
    if (prmPath.trimmed().isEmpty())
        return 0;
    return QDir().mkpath(prmPath) ? 0 : -1;
}

qint32 fncRemoveDirectory(const QString &prmPath)
{
    if (prmPath.isEmpty())
        return 0;
    return ::rmdir(native(prmPath).constData()) == 0 ? 1 : 0;
}

bool fncFileExists(const QString &prmPath)
{
    if (prmPath.isEmpty())
        return false;
    const QFileInfo info(prmPath);
    return info.exists() && !info.isDir();
}

bool fncFolderExists(const QString &prmPath)
{
    return !prmPath.isEmpty() && QFileInfo(prmPath).isDir();
}

qint32 fncGetTempPath(QString &prmPath)
{
    QString folder = privateTempFolder();
    int why = ensurePrivateFolder(folder);
    if (isSquatted(why))
        why = ownFolderInstead(folder, folder);
    if (why != 0) {
        reportTempError(QStringLiteral("Error in getting temppath"), why);
        return why;
    }
    prmPath = folder + QLatin1Char('/');
    // Copies that a stopped program left half-written go, those that a
    // running program is writing stay.
    fncSweepHiddenFiles(folder);
    return 0;
}

qint32 fncGetDatabaseCopyPath(QString &prmPath)
{
    const QString cache = userCacheFolder();
    if (cache.isEmpty()) {
        reportTempError(QStringLiteral("Error in getting the folder for database copies"), ENOENT);
        return ENOENT;
    }
    const QString folder = cache + QStringLiteral("/Archivon");
    int why = makeMissingFolders(cache);
    if (why == 0)
        why = ensurePrivateFolder(folder);
    if (why != 0) {
        reportTempError(QStringLiteral("Error in getting the folder for database copies"), why);
        return why;
    }
    prmPath = folder + QLatin1Char('/');
    return 0;
}

qint32 fncGetWaitingPath(QString &prmPath)
{
    const QString state = userStateFolder();
    if (state.isEmpty()) {
        reportTempError(QStringLiteral("Error in getting the waiting folder"), ENOENT);
        return ENOENT;
    }
    // The one name the main program also takes documents from.
    const QString folder = UserFolders::waitingFolder();
    const QString own = QFileInfo(folder).path();
    int why = makeMissingFolders(state);
    if (why == 0)
        why = ensurePrivateFolder(own);
    if (why == 0)
        why = ensurePrivateFolder(folder);
    if (why != 0) {
        reportTempError(QStringLiteral("Error in getting the waiting folder"), why);
        return why;
    }
    prmPath = folder + QLatin1Char('/');
    // The list of what waits is written beside the copies, under a hidden
    // name first.
    fncSweepHiddenFiles(own);
    fncSweepHiddenFiles(folder);
    return 0;
}

qint32 fncGetTempFile(QString &prmFileName, const QString &prmExtension)
{
    prmFileName.clear();
    QString folder;
    if (const qint32 why = fncGetTempPath(folder))
        return why;
    const QString extension = prmExtension.isEmpty() ? QStringLiteral("tmp") : prmExtension;
    if (!isPlainExtension(extension)) {
        reportTempError(QStringLiteral("Error in getting tempfile"), EINVAL);
        return EINVAL;
    }
    // Made with the final name at once and exclusively: the name handed out
    // is never a file that existed before.
    QByteArray name = native(folder + QStringLiteral("XXXXXX.") + extension);
    const int fd = ::mkstemps(name.data(), int(native(extension).size()) + 1);
    if (fd < 0) {
        const int why = errno;
        reportTempError(QStringLiteral("Error in getting tempfile"), why);
        return why;
    }
    ::close(fd);
    prmFileName = QFile::decodeName(name);
    return 0;
}

qint32 fncShFileOperation(quintptr prmHwnd, qint32 prmFunction, const QString &prmSource,
                          const QString &prmTarget, qint32 prmFlags, PromptService *prmPrompts)
{
    Q_UNUSED(prmHwnd)
    if ((prmFunction != FO_MOVE && prmFunction != FO_RENAME) || prmSource.isEmpty() || prmTarget.isEmpty())
        return EINVAL;
    const QFileInfo target(prmTarget);
    if ((target.exists() || target.isSymLink()) && !(prmFlags & FOF_NOCONFIRMATION)) {
        // Nobody to ask: the target stays, as when the person declines.
        if (!prmPrompts)
            return 1;
        const int answer = prmPrompts->msgBox(
            QStringLiteral("The file %1 already exists.\n\nDo you want to replace it?").arg(prmTarget),
            int(prompt::YesNo) | int(prompt::Question), QStringLiteral("Confirm File Replace"));
        if (answer != prompt::Yes)
            return 1;
    }
    return moveFile(prmSource, prmTarget, true);
}

QString fncGetParentFolder(const QString &prmPath, bool *prmOk)
{
    const qsizetype slash = prmPath.lastIndexOf(QLatin1Char('/'));
    if (prmOk)
        *prmOk = slash >= 0;
    if (slash < 0)
        return {};
    if (slash == 0)
        return QStringLiteral("/");
    return prmPath.left(slash);
}

} // namespace FileHandling
