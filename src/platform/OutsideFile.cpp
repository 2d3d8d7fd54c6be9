#include "OutsideFile.h"

#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <limits>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The user's home as the account names it and as the session says.
QStringList homes()
{
    QStringList found;
    if (const struct passwd *entry = ::getpwuid(::geteuid()); entry && entry->pw_dir && *entry->pw_dir)
        found << QDir::cleanPath(QFile::decodeName(entry->pw_dir));
    const QString session = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(session))
        found << QDir::cleanPath(session);
    found.removeAll(QStringLiteral("/"));
    found.removeDuplicates();
    return found;
}

// Whether a folder or the file itself on the way below one of the homes
// is hidden.
bool isHiddenBelow(const QString &prmPath, const QStringList &prmHomes)
{
    const QString path = QDir::cleanPath(prmPath);
    for (const QString &home : prmHomes) {
        if (!path.startsWith(home + QLatin1Char('/')))
            continue;
        const QStringList names = path.mid(home.size() + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            if (name.startsWith(QLatin1Char('.')))
                return true;
        }
    }
    return false;
}

// The program's own waiting folder by the names it may be given: as the
// programs of the user compute it, and by its real path; empty when there
// is none.
QStringList ownWaitingFolders()
{
    const QString folder = UserFolders::waitingFolder();
    if (folder.isEmpty())
        return {};
    QStringList names{folder};
    if (const QString real = QFileInfo(folder).canonicalFilePath(); !real.isEmpty() && real != folder)
        names << real;
    return names;
}

// Whether prmPath names a file right in one of prmFolders (the program's
// own waiting folder), whose own name is no hidden one: the program's
// working files there are.
bool liesInOwnWaitingFolder(const QString &prmPath, const QStringList &prmFolders)
{
    const QString path = QDir::cleanPath(prmPath);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash <= 0)
        return false;
    return prmFolders.contains(path.left(slash)) && !path.mid(slash + 1).startsWith(QLatin1Char('.'));
}

// Whether the folders the program made for its waiting documents are
// folders of the user, and no links: then nobody else led the name of a
// file in them elsewhere.
bool isOwnFolderChain(const QString &prmWaitingFolder)
{
    const uid_t user = ::geteuid();
    for (const QString &folder : {prmWaitingFolder, QFileInfo(prmWaitingFolder).path()}) {
        struct stat st {};
        if (::lstat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != user)
            return false;
    }
    return true;
}

} // namespace

OutsideFile::~OutsideFile()
{
    close();
}

void OutsideFile::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_size = 0;
    m_realPath.clear();
}

int OutsideFile::fail(int number, Refusal refusal, const QString &text)
{
    close();
    m_error = text;
    m_refusal = refusal;
    m_errorNumber = number;
    return number;
}

QString OutsideFile::descriptorPath() const
{
    return m_fd < 0 ? QString() : QStringLiteral("/proc/self/fd/%1").arg(m_fd);
}

bool OutsideFile::isHiddenInHome(const QString &prmPath)
{
    return isHiddenBelow(prmPath, homes());
}

bool OutsideFile::isSystemFile(const QString &prmPath)
{
    // Where the system shows its processes, devices and kernel as files,
    // and where it keeps its settings, its start and its own state: the
    // accounts, the keys of its services, its logs and databases. None of
    // it is a person's document, and some of it may be read by anyone.
    // Left out on purpose: /run and /tmp, where the program's own private
    // folder and the add-ins' copies may lie; /usr, /opt and the like,
    // whose programs and manuals anyone may read and nobody keeps secret;
    // /home, /srv, /mnt and /media, where people keep documents.
    static constexpr const char *kSystemFolders[] = {"/boot",     "/dev",        "/etc",     "/proc",
                                                     "/sys",      "/var/backups", "/var/lib", "/var/log"};
    const QString path = QDir::cleanPath(prmPath);
    for (const char *folder : kSystemFolders) {
        const QLatin1String name(folder);
        if (path == name || path.startsWith(name + QLatin1Char('/')))
            return true;
    }
    return false;
}

int OutsideFile::open(const QString &prmPath, Kind prmKind, qint64 prmMostBytes)
{
    close();
    m_error.clear();
    m_refusal = Refusal::None;
    m_errorNumber = 0;
    m_mostBytes = prmMostBytes;
    const bool document = prmKind == Kind::Document;
    // Named by its full path, and no link where it is looked for.
    const bool exact = prmKind != Kind::CommandFile;
    if (prmPath.isEmpty())
        return fail(ENOENT, Refusal::NoName, QStringLiteral("No file was named."));
    // The system would end the name at the NUL and open another file.
    if (prmPath.contains(QChar(u'\0')))
        return fail(EINVAL, Refusal::NoName, QStringLiteral("The name of the file holds a NUL character."));
    // A full path starts at the root (Qt would also take ":name" for one).
    if (exact && !prmPath.startsWith(QLatin1Char('/')))
        return fail(EINVAL, Refusal::NotFullPath, QStringLiteral("%1 is not named by its full path.").arg(prmPath));
    // The account's home is looked up once for both checks of a document:
    // each look-up reads the account database.
    const QStringList homeFolders = document ? homes() : QStringList();
    // A copy in the program's own waiting folder is taken wherever that
    // folder lies (by default hidden in the home), once the file proves to
    // be the user's own and to lie there by its real path.
    const QStringList waitingFolders = document ? ownWaitingFolders() : QStringList();
    const bool waiting = document && liesInOwnWaitingFolder(prmPath, waitingFolders);
    const bool hiddenName = document && isHiddenBelow(prmPath, homeFolders);
    if (hiddenName && !waiting)
        return fail(EACCES, Refusal::HiddenInHome, QStringLiteral("%1 lies hidden in the home folder.").arg(prmPath));

    // What the name is, before anything is opened: opening a device can
    // already do something, and opening a pipe waits for a writer.
    const QByteArray name = QFile::encodeName(prmPath);
    struct stat named {};
    if ((exact ? ::lstat(name.constData(), &named) : ::stat(name.constData(), &named)) != 0) {
        const int why = errno;
        return fail(why, why == ENOENT ? Refusal::Missing : Refusal::SystemError,
                    QStringLiteral("%1: %2").arg(prmPath, systemText(why)));
    }
    if (S_ISLNK(named.st_mode))
        return fail(ELOOP, Refusal::Link, QStringLiteral("%1 is a link to another file.").arg(prmPath));
    if (!S_ISREG(named.st_mode))
        return fail(EINVAL, Refusal::NotPlainFile, QStringLiteral("%1 is no plain file.").arg(prmPath));
    if (document && isSystemFile(prmPath))
        return fail(EACCES, Refusal::SystemFile, QStringLiteral("%1 is a file of the system, no document.").arg(prmPath));
    if (prmMostBytes >= 0 && named.st_size > prmMostBytes)
        return fail(EFBIG, Refusal::TooLarge, QStringLiteral("%1 is larger than %2 bytes.").arg(prmPath).arg(prmMostBytes));

    // The name may have been changed since: the open neither follows a link
    // where none may be nor waits, and what it opened is looked at again.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (exact ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        const int why = errno;
        if (why == ELOOP)
            return fail(ELOOP, Refusal::Link, QStringLiteral("%1 is a link to another file.").arg(prmPath));
        return fail(why, why == ENOENT ? Refusal::Missing : Refusal::SystemError,
                    QStringLiteral("%1: %2").arg(prmPath, systemText(why)));
    }
    m_fd = fd;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int why = errno;
        return fail(why, Refusal::SystemError, QStringLiteral("%1: %2").arg(prmPath, systemText(why)));
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return fail(EINVAL, Refusal::Changed, QStringLiteral("%1 changed while it was opened.").arg(prmPath));
    if (prmMostBytes >= 0 && opened.st_size > prmMostBytes)
        return fail(EFBIG, Refusal::TooLarge, QStringLiteral("%1 is larger than %2 bytes.").arg(prmPath).arg(prmMostBytes));
    m_size = opened.st_size;
    // Reads that follow are plain reads of a plain file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    m_realPath = QFileInfo(descriptorPath()).symLinkTarget();
    if (m_realPath.isEmpty())
        m_realPath = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(prmPath));
    const bool hiddenReal = document && isHiddenBelow(m_realPath, homeFolders);
    if (waiting && (hiddenName || hiddenReal)) {
        // Another user's file, or one that a link on the way led out of the
        // folder (or into it from elsewhere), is no copy of the program's.
        if (opened.st_uid != ::geteuid())
            return fail(EACCES, Refusal::NotOwn,
                        QStringLiteral("%1 lies in the waiting folder, but is not the user's.").arg(prmPath));
        const QString real = QFileInfo(waitingFolders.constFirst()).canonicalFilePath();
        if (real.isEmpty() || QFileInfo(m_realPath).path() != real || !isOwnFolderChain(waitingFolders.constFirst()))
            return fail(EACCES, Refusal::HiddenInHome,
                        QStringLiteral("%1 lies hidden in the home folder (%2).").arg(prmPath, m_realPath));
    } else if (hiddenReal) {
        // A folder on the way may itself have been a link into the home.
        return fail(EACCES, Refusal::HiddenInHome,
                    QStringLiteral("%1 lies hidden in the home folder (%2).").arg(prmPath, m_realPath));
    }
    // The system's own folders show processes, devices and the kernel as
    // files ("/proc/self/environ" holds another program's secrets).
    if (document && isSystemFile(m_realPath))
        return fail(EACCES, Refusal::SystemFile,
                    QStringLiteral("%1 is a file of the system, no document (%2).").arg(prmPath, m_realPath));
    return 0;
}

int OutsideFile::readAll(QByteArray &prmContent)
{
    prmContent.clear();
    if (m_fd < 0)
        return EBADF;
    if (::lseek(m_fd, 0, SEEK_SET) < 0)
        return errno;
    // The file may grow after it was looked at; the limit still holds.
    const qint64 most = m_mostBytes >= 0 ? m_mostBytes : std::numeric_limits<qint32>::max();
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int why = errno;
            prmContent.clear();
            return why;
        }
        if (got == 0)
            return 0;
        if (prmContent.size() + got > most) {
            prmContent.clear();
            m_error = QStringLiteral("The file is larger than %1 bytes.").arg(most);
            m_refusal = Refusal::TooLarge;
            m_errorNumber = EFBIG;
            return EFBIG;
        }
        prmContent.append(buffer, got);
    }
}
