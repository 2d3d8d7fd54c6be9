#include "OutsideFile.h"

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

int OutsideFile::fail(int number, const QString &text)
{
    close();
    m_error = text;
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
    const QString path = QDir::cleanPath(prmPath);
    for (const char *folder : {"/proc", "/sys", "/dev"}) {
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
    m_mostBytes = prmMostBytes;
    const bool document = prmKind == Kind::Document;
    // Named by its full path, and no link where it is looked for.
    const bool exact = prmKind != Kind::CommandFile;
    if (prmPath.isEmpty())
        return fail(ENOENT, QStringLiteral("No file was named."));
    // The system would end the name at the NUL and open another file.
    if (prmPath.contains(QChar(u'\0')))
        return fail(EINVAL, QStringLiteral("The name of the file holds a NUL character."));
    // A full path starts at the root (Qt would also take ":name" for one).
    if (exact && !prmPath.startsWith(QLatin1Char('/')))
        return fail(EINVAL, QStringLiteral("%1 is not named by its full path.").arg(prmPath));
    // The account's home is looked up once for both checks of a document:
    // each look-up reads the account database.
    const QStringList homeFolders = document ? homes() : QStringList();
    if (document && isHiddenBelow(prmPath, homeFolders))
        return fail(EACCES, QStringLiteral("%1 lies hidden in the home folder.").arg(prmPath));

    // What the name is, before anything is opened: opening a device can
    // already do something, and opening a pipe waits for a writer.
    const QByteArray name = QFile::encodeName(prmPath);
    struct stat named {};
    if ((exact ? ::lstat(name.constData(), &named) : ::stat(name.constData(), &named)) != 0) {
        const int why = errno;
        return fail(why, QStringLiteral("%1: %2").arg(prmPath, systemText(why)));
    }
    if (S_ISLNK(named.st_mode))
        return fail(ELOOP, QStringLiteral("%1 is a link to another file.").arg(prmPath));
    if (!S_ISREG(named.st_mode))
        return fail(EINVAL, QStringLiteral("%1 is no plain file.").arg(prmPath));
    if (document && isSystemFile(prmPath))
        return fail(EACCES, QStringLiteral("%1 is a file of the system, no document.").arg(prmPath));
    if (prmMostBytes >= 0 && named.st_size > prmMostBytes)
        return fail(EFBIG, QStringLiteral("%1 is larger than %2 bytes.").arg(prmPath).arg(prmMostBytes));

    // The name may have been changed since: the open neither follows a link
    // where none may be nor waits, and what it opened is looked at again.
    const int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (exact ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        const int why = errno;
        if (why == ELOOP)
            return fail(ELOOP, QStringLiteral("%1 is a link to another file.").arg(prmPath));
        return fail(why, QStringLiteral("%1: %2").arg(prmPath, systemText(why)));
    }
    m_fd = fd;
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int why = errno;
        return fail(why, QStringLiteral("%1: %2").arg(prmPath, systemText(why)));
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino)
        return fail(EINVAL, QStringLiteral("%1 changed while it was opened.").arg(prmPath));
    if (prmMostBytes >= 0 && opened.st_size > prmMostBytes)
        return fail(EFBIG, QStringLiteral("%1 is larger than %2 bytes.").arg(prmPath).arg(prmMostBytes));
    m_size = opened.st_size;
    // Reads that follow are plain reads of a plain file.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    m_realPath = QFileInfo(descriptorPath()).symLinkTarget();
    if (m_realPath.isEmpty())
        m_realPath = QDir::cleanPath(QDir(QDir::currentPath()).absoluteFilePath(prmPath));
    // A folder on the way may itself have been a link into the home.
    if (document && isHiddenBelow(m_realPath, homeFolders))
        return fail(EACCES, QStringLiteral("%1 lies hidden in the home folder (%2).").arg(prmPath, m_realPath));
    // The system's own folders show processes, devices and the kernel as
    // files ("/proc/self/environ" holds another program's secrets).
    if (document && isSystemFile(m_realPath))
        return fail(EACCES, QStringLiteral("%1 is a file of the system, no document (%2).").arg(prmPath, m_realPath));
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
            return EFBIG;
        }
        prmContent.append(buffer, got);
    }
}
