#include "InstanceChannel.h"

#include "FileHandling.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const QByteArray kOk = QByteArrayLiteral("OK");
const QByteArray kDone = QByteArrayLiteral("DONE");
const QByteArray kFailed = QByteArrayLiteral("FAILED");
const QByteArray kWaitMark = QByteArrayLiteral("WAIT\t");

// A text on one line of the connection.
QByteArray oneLine(const QString &text)
{
    QByteArray line = text.toUtf8();
    line.replace('\n', ' ').replace('\r', ' ').replace('\t', ' ');
    return line;
}

QString errnoText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

int remainingMs(const QDeadlineTimer &deadline)
{
    return int(qMax<qint64>(1, deadline.remainingTime()));
}

// How long a sender that waits looks for the reason of a refusal: it
// follows the refusal at once.
constexpr int kRefusalReasonMs = 1000;

// The sender's end of the connection, waited on with a deadline: a plain
// socket of the system, so that a program that only hands over a command
// loads no network library for it.
class Connection {
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // False with the system's reason when nothing listens there (yet).
    bool connectTo(const QString &path, QString *why)
    {
        close();
        sockaddr_un address{};
        if (!InstanceChannel::socketAddress(path, address, why))
            return false;
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
            *why = errnoText(errno);
            close();
            return false;
        }
        return true;
    }

    bool isOpen() const { return m_fd >= 0; }

    // The whole of bytes sent before the deadline.
    bool writeAll(QByteArray bytes, const QDeadlineTimer &deadline, QString *why)
    {
        while (!bytes.isEmpty()) {
            const ssize_t sent = ::send(m_fd, bytes.constData(), std::size_t(bytes.size()), MSG_NOSIGNAL);
            if (sent > 0) {
                bytes.remove(0, sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                *why = errnoText(errno);
                return false;
            }
            if (!wait(POLLOUT, deadline)) {
                *why = QStringLiteral("The running copy did not take the command in time.");
                return false;
            }
        }
        return true;
    }

    // The next line, its end of line included, when one comes before the
    // deadline and before the other end closes.
    std::optional<QByteArray> readLine(const QDeadlineTimer &deadline)
    {
        for (;;) {
            if (const qsizetype end = m_in.indexOf('\n'); end >= 0) {
                const QByteArray line = m_in.left(end + 1);
                m_in.remove(0, end + 1);
                return line;
            }
            if (m_fd < 0)
                return std::nullopt;
            char buffer[4096];
            const ssize_t got = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (got > 0) {
                m_in.append(buffer, got);
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                close();
                continue;
            }
            if (deadline.hasExpired() || !wait(POLLIN, deadline))
                return std::nullopt;
        }
    }

    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    bool wait(short events, const QDeadlineTimer &deadline) const
    {
        for (;;) {
            pollfd watched{m_fd, events, 0};
            const int ready = ::poll(&watched, 1, remainingMs(deadline));
            if (ready > 0)
                return true;
            if (ready == 0 || errno != EINTR || deadline.hasExpired())
                return false;
        }
    }

    int m_fd = -1;
    QByteArray m_in;
};

} // namespace

QByteArray InstanceChannel::endingLine(const Ending &prmEnding)
{
    switch (prmEnding.kind) {
    case Ending::Kind::Done:
        return kDone + '\t' + oneLine(prmEnding.text);
    case Ending::Kind::Failed:
        return kFailed + '\t' + QByteArray::number(prmEnding.number) + '\t' + oneLine(prmEnding.text);
    case Ending::Kind::Waiting:
        break;
    }
    return {};
}

bool InstanceChannel::takeWaitMark(QByteArray &line)
{
    if (!line.startsWith(kWaitMark))
        return false;
    line.remove(0, kWaitMark.size());
    return true;
}

InstanceChannel::Ending InstanceChannel::endingOf(const QByteArray &prmLine)
{
    // Only the end of the line goes: a refusal without a reason ends in
    // its empty reason.
    QByteArray line = prmLine;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const QList<QByteArray> parts = line.split('\t');
    if (parts.first() == kDone)
        return Ending::done(QString::fromUtf8(parts.value(1)));
    if (parts.first() == kFailed && parts.size() >= 3)
        return Ending::failed(parts.at(1).toInt(), QString::fromUtf8(parts.mid(2).join(' ')));
    return {};
}

InstanceChannel::InstanceChannel(const QString &folder)
    : m_folder(folder)
{
}

QString InstanceChannel::serverName()
{
    return QStringLiteral("ArchivonDesk-%1").arg(::geteuid());
}

QString InstanceChannel::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    QString temp;
    if (FileHandling::fncGetTempPath(temp) != 0)
        return {};
    return temp + QStringLiteral("instance");
}

QString InstanceChannel::socketPath() const
{
    const QString base = folder();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + serverName();
}

bool InstanceChannel::socketAddress(const QString &path, sockaddr_un &address, QString *why)
{
    const QByteArray name = QFile::encodeName(path);
    address = sockaddr_un{};
    if (name.isEmpty() || std::size_t(name.size()) >= sizeof address.sun_path) {
        if (why)
            *why = path + QStringLiteral(": ") + errnoText(ENAMETOOLONG);
        return false;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, name.constData(), std::size_t(name.size()));
    return true;
}

QString InstanceChannel::lockPath() const
{
    const QString base = folder();
    return base.isEmpty() ? QString() : base + QStringLiteral("/ArchivonDesk.lock");
}

bool InstanceChannel::ensureFolder(QString *error) const
{
    const QString path = folder();
    if (path.isEmpty()) {
        if (error)
            *error = QStringLiteral("The runtime folder is not available.");
        return false;
    }
    const QByteArray name = QFile::encodeName(path);
    if (::mkdir(name.constData(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = path + QStringLiteral(": ") + errnoText(errno);
        return false;
    }
    struct stat st {};
    if (::lstat(name.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
        if (error)
            *error = path + QStringLiteral(": not a folder of this user");
        return false;
    }
    if ((st.st_mode & 077) != 0)
        ::chmod(name.constData(), 0700);
    return true;
}

bool InstanceChannel::isRunning() const
{
    const QString path = lockPath();
    if (path.isEmpty())
        return false;
    // Only looked at, never made: without the file nothing runs.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool held = false;
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0)
        held = errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

InstanceChannel::Outcome InstanceChannel::hand(const QString &command, int timeoutMs, QString *error, Ending *ending,
                                               int endingMs) const
{
    QByteArray line = command.toUtf8();
    // One command is one line.
    line.replace('\n', ' ').replace('\r', ' ');
    // An empty line only asks whether the copy answers.
    if (ending && !line.trimmed().isEmpty())
        line.prepend(kWaitMark);
    const QDeadlineTimer deadline(timeoutMs);
    // Asked once: each asking makes sure of the private folder anew.
    const QString path = socketPath();
    Connection connection;
    QString why;
    while (!connection.connectTo(path, &why)) {
        if (deadline.hasExpired()) {
            if (error)
                *error = why;
            return Outcome::NotConnected;
        }
        QThread::msleep(std::min<qint64>(100, qMax<qint64>(1, deadline.remainingTime())));
    }
    if (!connection.writeAll(line + '\n', deadline, &why)) {
        if (error)
            *error = why;
        return Outcome::NoAnswer;
    }
    const std::optional<QByteArray> answered = connection.readLine(deadline);
    if (!answered) {
        if (error)
            *error = QStringLiteral("The running copy did not answer.");
        return Outcome::NoAnswer;
    }
    const QByteArray answer = answered->trimmed();
    if (answer != kOk) {
        if (error)
            *error = QStringLiteral("The running copy answered %1.").arg(QString::fromUtf8(answer));
        if (ending) {
            // A sender that waits hears why on the line that follows, at
            // once; a copy of an older version says nothing more, and is
            // not waited for long.
            *ending = Ending();
            if (const std::optional<QByteArray> told =
                    connection.readLine(QDeadlineTimer(qMin(remainingMs(deadline), kRefusalReasonMs))))
                *ending = endingOf(*told);
        }
        return Outcome::Refused;
    }
    if (ending) {
        // The command runs once the sender has its "OK"; its ending comes
        // when it has run, unless a question keeps it waiting.
        *ending = Ending();
        if (const std::optional<QByteArray> told = connection.readLine(QDeadlineTimer(endingMs)))
            *ending = endingOf(*told);
    }
    return Outcome::Taken;
}
