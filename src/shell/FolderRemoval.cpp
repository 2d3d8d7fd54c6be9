/*
 * Deletes folders in two ways. The tree deletion works through open descriptors and entry names,
 * so a path that changes meanwhile cannot lead it elsewhere; the copy deletion walks by path and
 * removes only links and files whose bytes also stand in the shared root. Both leave a folder
 * standing while something is left in it. The deletions do not consult localFolderRefusal
 * themselves, so a caller has to ask it first.
 */
#include "FolderRemoval.h"

#include "FileHandling.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderRemoval {

namespace {

// Trailing slashes go because "link/" would resolve through the link and defeat O_NOFOLLOW. The
// size test keeps "/" itself from becoming an empty path.
QByteArray native(const QString &path)
{
    QString p = path;
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    return QFile::encodeName(p);
}

// Opens a folder without following a link in its place.
int openFolder(int parent, const char *name)
{
    return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

struct Entry {
    QByteArray name;
    bool folder = false;
};

// The entries of an open folder other than "." and "..". Takes ownership
// of fd.
QList<Entry> entriesOf(int fd)
{
    // The whole listing is gathered before the caller acts on it, so nothing is deleted or entered
    // while readdir is still running. A folder that cannot be read gives an empty list, the same
    // as an empty one.
    QList<Entry> entries;
    DIR *dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return entries;
    }
    // A duplicated descriptor shares its position with the original: an
    // earlier listing may have left it at the end.
    ::rewinddir(dir);
    while (const dirent *entry = ::readdir(dir)) {
        // Copied, because the next readdir may overwrite the entry.
        const QByteArray name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st {};
        // Without AT_SYMLINK_NOFOLLOW a link to a folder would count as a folder; this way it is
        // unlinked like a file. An entry that vanished since it was listed is skipped.
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        entries.append({name, S_ISDIR(st.st_mode)});
    }
    ::closedir(dir);
    return entries;
}

// The files (links included) of the folder open at fd.
qint32 deleteFiles(int fd)
{
    // entriesOf closes the descriptor it is given, so it gets a duplicate; fd has to stay open for
    // the unlinkat calls below and for the caller.
    const int scan = ::dup(fd);
    if (scan < 0)
        return 0;
    qint32 result = 0;
    for (const Entry &entry : entriesOf(scan)) {
        // Each file overwrites the result and folders leave it alone: success, failure, success
        // gives 1.
        if (!entry.folder)
            result = ::unlinkat(fd, entry.name.constData(), 0) == 0 ? 1 : 0;
    }
    return result;
}

// Empties the folder open at fd, depth first; the folders inside are
// entered through their own descriptors, never through a path a link
// could redirect.
void emptyTree(int fd)
{
    deleteFiles(fd);
    const int scan = ::dup(fd);
    if (scan < 0)
        return;
    for (const Entry &entry : entriesOf(scan)) {
        if (!entry.folder)
            continue;
        const int child = openFolder(fd, entry.name.constData());
        if (child < 0)
            continue;
        // The child must be emptied first, since AT_REMOVEDIR fails on a folder that still holds
        // something. Such a failure carries upwards: the parents stay too, and the top call ends
        // with 0. Each level of nesting keeps one descriptor open during the descent.
        emptyTree(child);
        ::close(child);
        ::unlinkat(fd, entry.name.constData(), AT_REMOVEDIR);
    }
}

// The canonical path is empty for a folder that does not exist; the absolute path without "." and
// ".." then stands in, so the comparisons still have something to work on.
QString canonicalOrClean(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

bool isInside(const QString &inner, const QString &outer)
{
    // Needed because "/" plus a slash would give "//", which no clean path starts with.
    if (outer == QLatin1String("/"))
        return true;
    // The added slash keeps "/data/docs2" from counting as inside "/data/docs". Equal paths give
    // false, so the caller tests equality itself.
    return inner.startsWith(outer + QLatin1Char('/'));
}

} // namespace

qint32 fncDeleteFilesInFolder(const QString &prmPath)
{
    const int fd = openFolder(AT_FDCWD, native(prmPath).constData());
    if (fd < 0)
        return 0;
    const qint32 result = deleteFiles(fd);
    ::close(fd);
    return result;
}

qint32 fncDeleteFolderTree(const QString &prmPath)
{
    const QByteArray path = native(prmPath);
    const int fd = openFolder(AT_FDCWD, path.constData());
    if (fd < 0)
        return 0;
    emptyTree(fd);
    ::close(fd);
    // The folder is removed by name, not by descriptor; rmdir fails on a link put in its place and
    // on a folder that is not empty.
    return ::rmdir(path.constData()) == 0 ? 1 : 0;
}

QString localFolderRefusal(const QString &prmLocalFolder, const QString &prmSharedRoot)
{
    if (prmLocalFolder.trimmed().isEmpty())
        return QStringLiteral("no folder is named");
    QString named = prmLocalFolder;
    while (named.size() > 1 && named.endsWith(QLatin1Char('/')))
        named.chop(1);
    // Tested on the name as given, before canonicalOrClean resolves links and hides that there was
    // one.
    if (QFileInfo(named).isSymLink())
        return QStringLiteral("the folder is a symbolic link");
    const QString local = canonicalOrClean(named);
    if (local == QLatin1String("/"))
        return QStringLiteral("the folder is the root");
    if (local == canonicalOrClean(QDir::homePath()))
        return QStringLiteral("the folder is the home folder");
    if (!prmSharedRoot.trimmed().isEmpty()) {
        const QString shared = canonicalOrClean(prmSharedRoot);
        // Both directions matter: with "/srv/docs" shared, "/srv/docs/copy" and "/srv" are both
        // refused.
        if (local == shared || isInside(local, shared) || isInside(shared, local))
            return QStringLiteral("the folder is, holds or lies inside the shared document folder");
    }
    return {};
}

namespace {

struct WalkedFolder {
    QStringList copies; // files and links, relative
    QStringList others;
    QStringList folders;
};

WalkedFolder walkLocalFolder(const QString &local, const QString &shared)
{
    WalkedFolder walked;
    const QDir root(local);
    QDirIterator it(local, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString relative = root.relativeFilePath(path);
        // Asked first, because isDir looks through a link to its target. The iterator does not
        // enter linked folders either.
        if (info.isSymLink()) {
            walked.copies << relative;
        } else if (info.isDir()) {
            walked.folders << relative;
        } else {
            const QString there = QDir(shared).filePath(relative);
            // A link in the shared root does not count as a copy, since it might lead back to the
            // local file. With an empty shared root every regular file lands in others.
            if (!shared.isEmpty() && !QFileInfo(there).isSymLink() && QFileInfo(there).isFile() && FileHandling::fncSameBytes(path, there))
                walked.copies << relative;
            else
                walked.others << relative;
        }
    }
    walked.others.sort();
    return walked;
}

} // namespace

QStringList fncNotCopies(const QString &prmLocalFolder, const QString &prmSharedRoot)
{
    return walkLocalFolder(prmLocalFolder, prmSharedRoot).others;
}

QStringList fncDeleteCopies(const QString &prmLocalFolder, const QString &prmSharedRoot)
{
    WalkedFolder walked = walkLocalFolder(prmLocalFolder, prmSharedRoot);
    const QDir root(prmLocalFolder);
    for (const QString &relative : std::as_const(walked.copies)) {
        // What could not be removed joins the list of what stayed, links included.
        if (!QFile::remove(root.filePath(relative)))
            walked.others << relative;
    }
    // The deepest first: a folder goes only once it is empty.
    std::sort(walked.folders.begin(), walked.folders.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    // A parent's relative path is shorter than its child's, so sorting by length puts "a/b" before
    // "a".
    for (const QString &relative : std::as_const(walked.folders))
        (void)root.rmdir(relative); // a folder that holds what stays, stays
    if (root.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        (void)QDir().rmdir(prmLocalFolder); // an empty folder that stays loses nothing
    walked.others.sort();
    return walked.others;
}

} // namespace FolderRemoval
