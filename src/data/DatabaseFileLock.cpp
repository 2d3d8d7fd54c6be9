/*
 * Polls flock() on a file beside the database and hands the open descriptor to an object that owns
 * it. acquire() opens the path that lockPathFor() gives, then tries until the lock is granted,
 * refused or the deadline passes; until the object exists, it closes the descriptor itself on
 * failure.
 */
#include "DatabaseFileLock.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DatabaseFileLock::DatabaseFileLock(int fd, Mode mode, const QString &databasePath)
    : m_fd(fd)
{
    if (mode == Mode::Exclusive)
        m_hold = std::make_unique<ProgramHolds::Hold>(QStringLiteral("the exclusive lock of ") + databasePath);
}

DatabaseFileLock::~DatabaseFileLock()
{
    // The lock belongs to the open file, so closing it unlocks. m_hold is destroyed after this
    // body, hence after the unlock.
    if (m_fd >= 0)
        ::close(m_fd);
}

QString DatabaseFileLock::lockPathFor(const QString &databasePath)
{
    const QFileInfo info(databasePath);
    // Empty while the database does not exist yet; the absolute path then stands in, with links
    // unresolved.
    const QString canonical = info.canonicalFilePath();
    return (canonical.isEmpty() ? info.absoluteFilePath() : canonical) + QStringLiteral(".lock");
}

std::unique_ptr<DatabaseFileLock> DatabaseFileLock::acquire(const QString &databasePath, Mode mode, int timeoutMs,
                                                            Outcome *outcome, QString *error)
{
    auto report = [&](Outcome result, const QString &why) {
        if (outcome)
            *outcome = result;
        if (error)
            *error = why;
        return nullptr;
    };
    const QByteArray path = QFile::encodeName(lockPathFor(databasePath));
    // Readable by everyone who may open the database: a shared lock needs
    // no more than a read handle, and the file never holds data.
    int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    // Without O_CREAT this succeeds only where the lock file already exists.
    if (fd < 0 && (errno == EACCES || errno == EROFS))
        fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return report(Outcome::Failed, QStringLiteral("The lock file %1 cannot be opened: %2")
                                           .arg(QFile::decodeName(path), QString::fromLocal8Bit(std::strerror(errno))));

    // LOCK_NB makes a held lock return EWOULDBLOCK at once, so the loop can keep its own deadline.
    const int operation = (mode == Mode::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        if (::flock(fd, operation) == 0) {
            if (outcome)
                *outcome = Outcome::Locked;
            return std::unique_ptr<DatabaseFileLock>(new DatabaseFileLock(fd, mode, databasePath));
        }
        // Saved first, since close() may overwrite errno.
        const int why = errno;
        if (why == EINTR)
            continue;
        if (why != EWOULDBLOCK) {
            ::close(fd);
            return report(Outcome::Failed, QStringLiteral("The database file cannot be locked: %1")
                                               .arg(QString::fromLocal8Bit(std::strerror(why))));
        }
        // Checked after a try: with 60 ms, tries fall at about 0, 25, 50 and 75.
        if (deadline.hasExpired()) {
            ::close(fd);
            return report(Outcome::Busy, QStringLiteral("The database file is in use."));
        }
        QThread::msleep(25);
    }
}
