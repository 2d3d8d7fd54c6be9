#include "SingleInstance.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "archivon.instance")

namespace {

const QByteArray kOk = QByteArrayLiteral("OK");

QString errnoText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

// One sender's connection, on a plain socket of the system: what it sends
// is read as it comes, up to a bounded buffer, and what it is told is
// written as the socket takes it. Its owner hears of new bytes and of the
// end of the connection, the other end's or its own.
class CommandConnection : public QObject {
public:
    CommandConnection(int fd, qint64 readLimit, QObject *parent)
        : QObject(parent)
        , m_fd(fd)
        , m_readLimit(readLimit)
        , m_reader(new QSocketNotifier(fd, QSocketNotifier::Read, this))
        , m_writer(new QSocketNotifier(fd, QSocketNotifier::Write, this))
    {
        m_writer->setEnabled(false);
        QObject::connect(m_reader, &QSocketNotifier::activated, this, [this] { readMore(); });
        QObject::connect(m_writer, &QSocketNotifier::activated, this, [this] { writeMore(); });
    }

    ~CommandConnection() override { closeSocket(); }

    CommandConnection(const CommandConnection &) = delete;
    CommandConnection &operator=(const CommandConnection &) = delete;

    bool isConnected() const { return m_fd >= 0; }
    bool canReadLine() const { return m_in.contains('\n'); }
    qint64 bytesAvailable() const { return m_in.size(); }

    // Up to and with the first end of line, at most most bytes.
    QByteArray readLine(qint64 most)
    {
        const qsizetype end = m_in.indexOf('\n');
        const qsizetype take = qMin<qsizetype>(end >= 0 ? end + 1 : m_in.size(), most);
        const QByteArray line = m_in.left(take);
        m_in.remove(0, take);
        // Room again: what waits in the socket is read on.
        if (m_fd >= 0 && m_in.size() < m_readLimit)
            m_reader->setEnabled(true);
        return line;
    }

    void write(const QByteArray &bytes)
    {
        if (m_fd < 0)
            return;
        m_out += bytes;
        writeMore();
    }

    // Closes the connection at once; the owner hears of it.
    void abort()
    {
        if (m_fd < 0)
            return;
        closeSocket();
        m_in.clear();
        m_out.clear();
        if (onEnded)
            onEnded();
    }

    std::function<void()> onBytes;
    std::function<void()> onEnded;

private:
    void readMore()
    {
        const QPointer<CommandConnection> alive(this);
        bool got = false;
        while (m_fd >= 0 && m_in.size() < m_readLimit) {
            char buffer[16 * 1024];
            const ssize_t read =
                ::recv(m_fd, buffer, std::size_t(qMin<qint64>(sizeof buffer, m_readLimit - m_in.size())), 0);
            if (read > 0) {
                m_in.append(buffer, read);
                got = true;
                continue;
            }
            if (read < 0 && errno == EINTR)
                continue;
            if (read < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                break;
            // The other end has gone: what it sent before is read first.
            if (got && onBytes)
                onBytes();
            if (alive)
                abort();
            return;
        }
        // A full buffer is not read on until its owner takes from it.
        if (m_fd >= 0 && m_in.size() >= m_readLimit)
            m_reader->setEnabled(false);
        if (got && onBytes)
            onBytes();
    }

    void writeMore()
    {
        while (m_fd >= 0 && !m_out.isEmpty()) {
            const ssize_t sent = ::send(m_fd, m_out.constData(), std::size_t(m_out.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (sent > 0) {
                m_out.remove(0, sent);
                continue;
            }
            if (sent < 0 && errno == EINTR)
                continue;
            if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                m_writer->setEnabled(true);
                return;
            }
            abort();
            return;
        }
        if (m_fd >= 0)
            m_writer->setEnabled(false);
    }

    void closeSocket()
    {
        if (m_fd < 0)
            return;
        m_reader->setEnabled(false);
        m_writer->setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }

    int m_fd;
    qint64 m_readLimit;
    QSocketNotifier *m_reader;
    QSocketNotifier *m_writer;
    QByteArray m_in;
    QByteArray m_out;
};

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_channel(folder)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

SingleInstance::Claim SingleInstance::claim(QString *error)
{
    if (isFirst())
        return Claim::First;
    if (!m_channel.ensureFolder(error))
        return Claim::Failed;
    const QByteArray lockName = QFile::encodeName(m_channel.lockPath());
    const int fd = ::open(lockName.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (error)
            *error = QFile::decodeName(lockName) + QStringLiteral(": ") + errnoText(errno);
        return Claim::Failed;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int why = errno;
        ::close(fd);
        if (why == EWOULDBLOCK)
            return Claim::Running;
        if (error)
            *error = QFile::decodeName(lockName) + QStringLiteral(": ") + errnoText(why);
        return Claim::Failed;
    }
    m_lockFd = fd;

    if (!listen(error))
        qCWarning(lcInstance).noquote() << "Commands of later starts cannot be taken yet:"
                                        << (error ? *error : QString());
    // A socket that could not take a connection (no descriptors left) is
    // closed and its file removed while the lock stays ours: without a new
    // listen no later start could ever hand over its command.
    m_watch = new QTimer(this);
    m_watch->setInterval(kWatchIntervalMs);
    connect(m_watch, &QTimer::timeout, this, &SingleInstance::watchServer);
    m_watch->start();
    return Claim::First;
}

bool SingleInstance::listen(QString *error)
{
    // The lock is ours, so a socket left behind belongs to a copy that
    // ended without cleaning up, or to this one's server that failed.
    stopListening();
    // Asked once: each asking makes sure of the private folder anew.
    const QString path = socketPath();
    sockaddr_un address{};
    if (!InstanceChannel::socketAddress(path, address, error))
        return false;
    const QByteArray name = QFile::encodeName(path);
    ::unlink(name.constData());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    // Only the user may reach it, also where the folder would let others;
    // up to fifty may wait to be taken.
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0
        || ::chmod(name.constData(), 0600) != 0 || ::listen(fd, 50) != 0) {
        const int why = errno;
        if (error)
            *error = QFile::decodeName(name) + QStringLiteral(": ") + errnoText(why);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(name.constData());
        }
        return false;
    }
    m_listenFd = fd;
    m_listenName = name;
    m_listenNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_listenNotifier, &QSocketNotifier::activated, this, &SingleInstance::takeConnection);
    return true;
}

// Closes the socket and removes the file it was made as.
void SingleInstance::stopListening()
{
    delete m_listenNotifier;
    m_listenNotifier = nullptr;
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
        ::unlink(std::exchange(m_listenName, {}).constData());
    }
}

bool SingleInstance::takeOver(QString *error)
{
    if (isListening())
        return true;
    if (m_channel.folder().isEmpty() || !m_channel.ensureFolder(error))
        return false;
    qCWarning(lcInstance) << "A copy that does not answer holds the lock; this copy serves later starts.";
    return listen(error);
}

bool SingleInstance::answers(int timeoutMs) const
{
    // Any answer will do: a copy that refuses the question still answers.
    const InstanceChannel::Outcome outcome = m_channel.hand(QString(), timeoutMs);
    return outcome == InstanceChannel::Outcome::Taken || outcome == InstanceChannel::Outcome::Refused;
}

void SingleInstance::watchServer()
{
    if (!isFirst() || isListening())
        return;
    QString why;
    if (listen(&why))
        qCWarning(lcInstance) << "The command socket failed and listens again.";
    else
        qCDebug(lcInstance).noquote() << "The command socket cannot listen yet:" << why;
}

void SingleInstance::takeConnection()
{
    while (m_listenFd >= 0) {
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                // The waiting connection would wake the intake again and
                // again: the socket closes, and the watch makes it anew
                // once there is room.
                qCWarning(lcInstance).noquote() << "The command socket could not take a connection:" << errnoText(errno);
                stopListening();
            }
            return;
        }
        if (m_connections.size() >= kMostConnections) {
            // Held open, they would use up the descriptors the intake needs.
            qCWarning(lcInstance) << "A command connection is closed: already" << m_connections.size() << "are open.";
            ::close(fd);
            continue;
        }
        // Never more than one line and its end in memory. The connection
        // outlives a socket that fails and is made anew.
        auto *socket = new CommandConnection(fd, kMostLineBytes + 2, this);
        m_connections.insert(socket);
        auto *deadline = new QTimer(socket);
        deadline->setObjectName(QStringLiteral("lineDeadline"));
        deadline->setSingleShot(true);
        deadline->setInterval(m_lineTimeoutMs);
        connect(deadline, &QTimer::timeout, socket, [socket] {
            qCInfo(lcInstance) << "A command connection brought no line in time and is dropped.";
            socket->abort();
        });
        deadline->start();
        connect(socket, &QObject::destroyed, this, [this, socket] { m_connections.remove(socket); });
        socket->onEnded = [socket] { socket->deleteLater(); };
        socket->onBytes = [this, socket] { readCommands(socket); };
    }
}

void SingleInstance::readCommands(CommandConnection *socket)
{
    auto *deadline = socket->findChild<QTimer *>(QStringLiteral("lineDeadline"), Qt::FindDirectChildrenOnly);
    while (socket->isConnected() && socket->canReadLine()) {
        QByteArray line = socket->readLine(kMostLineBytes + 1);
        if (!line.endsWith('\n')) {
            qCWarning(lcInstance) << "A command line longer than" << kMostLineBytes << "bytes drops its sender.";
            socket->abort();
            return;
        }
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // An empty line only asks whether this copy answers.
        if (line.trimmed().isEmpty()) {
            socket->write(kOk + '\n');
            continue;
        }
        const bool waits = InstanceChannel::takeWaitMark(line);
        const QString command = QString::fromUtf8(line);
        bool taken = false;
        bool endingToCome = false;
        // An ending told before the answer was written (a refusal's
        // reason) follows the answer.
        const auto early = std::make_shared<std::optional<QByteArray>>();
        if (m_endingReceiver) {
            // The ending is written on the connection when it comes,
            // unless the sender has gone by then; until then the
            // connection is not dropped for being quiet (its sender decides
            // how long it waits). A sender that does not wait for it hears
            // nothing, so that the program tells its user instead.
            const QPointer<CommandConnection> sender(socket);
            const QPointer<QTimer> quiet(deadline);
            InstanceChannel::EndingReply reply;
            if (waits) {
                const std::weak_ptr<std::optional<QByteArray>> before = early;
                reply = [sender, quiet, before](const InstanceChannel::Ending &ending) {
                    if (!sender || !sender->isConnected())
                        return false;
                    if (const auto kept = before.lock(); kept && !kept->has_value()) {
                        *kept = InstanceChannel::endingLine(ending);
                        return true;
                    }
                    sender->write(InstanceChannel::endingLine(ending) + '\n');
                    if (quiet)
                        quiet->start();
                    // Written, or gone with a connection that failed meanwhile.
                    return sender && sender->isConnected();
                };
            }
            taken = m_endingReceiver(command, std::move(reply));
            endingToCome = taken && waits && !early->has_value();
        } else {
            taken = m_receiver && m_receiver(command);
        }
        socket->write(taken ? kOk + '\n' : QByteArrayLiteral("REFUSED\n"));
        // A sender that waits hears why a command was refused, or that no
        // reason comes, on the line after the refusal.
        if (early->has_value())
            socket->write(**early + '\n');
        else if (waits && !taken)
            socket->write(InstanceChannel::endingLine(InstanceChannel::Ending::failed(0, QString())) + '\n');
        if (deadline) {
            if (endingToCome)
                deadline->stop();
            else
                deadline->start();
        }
    }
    // No end of line within the limit: the sender will never be taken.
    if (socket->isConnected() && socket->bytesAvailable() > kMostLineBytes) {
        qCWarning(lcInstance) << "A command line longer than" << kMostLineBytes << "bytes drops its sender.";
        socket->abort();
    }
}

void SingleInstance::release()
{
    delete m_watch;
    m_watch = nullptr;
    for (CommandConnection *socket : std::exchange(m_connections, {})) {
        disconnect(socket, nullptr, this, nullptr);
        socket->onBytes = nullptr;
        socket->abort();
        socket->deleteLater();
    }
    stopListening();
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}
