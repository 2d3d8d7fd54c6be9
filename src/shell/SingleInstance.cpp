#include "SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "archivon.instance")

namespace {

const QByteArray kOk = QByteArrayLiteral("OK");

QString errnoText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

} // namespace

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
    // Qt closes a server whose accept failed (no descriptors left) and
    // removes its socket while the lock stays ours: without a new listen
    // no later start could ever hand over its command.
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
    const QString path = socketPath();
    delete m_server;
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    m_server->setMaxPendingConnections(kMostConnections);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return true;
}

bool SingleInstance::takeOver(QString *error)
{
    if (m_server)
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
    if (!isFirst() || (m_server && m_server->isListening()))
        return;
    QString why;
    if (listen(&why))
        qCWarning(lcInstance) << "The command socket failed and listens again.";
    else
        qCDebug(lcInstance).noquote() << "The command socket cannot listen yet:" << why;
}

void SingleInstance::takeConnection()
{
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        if (m_connections.size() >= kMostConnections) {
            // Held open, they would use up the descriptors the intake needs.
            qCWarning(lcInstance) << "A command connection is closed: already" << m_connections.size() << "are open.";
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // The connection outlives a server that fails and is made anew.
        socket->setParent(this);
        m_connections.insert(socket);
        // Never more than one line and its end in memory.
        socket->setReadBufferSize(kMostLineBytes + 2);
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
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommands(socket); });
        readCommands(socket);
    }
}

void SingleInstance::readCommands(QLocalSocket *socket)
{
    auto *deadline = socket->findChild<QTimer *>(QStringLiteral("lineDeadline"), Qt::FindDirectChildrenOnly);
    while (socket->state() == QLocalSocket::ConnectedState && socket->canReadLine()) {
        QByteArray line = socket->readLine(kMostLineBytes + 2);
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
            socket->flush();
            continue;
        }
        const QString command = QString::fromUtf8(line);
        bool taken = false;
        bool endingToCome = false;
        if (m_endingReceiver) {
            // The ending is written on the connection when it comes,
            // unless the sender has gone by then; until then the
            // connection is not dropped for being quiet (its sender decides
            // how long it waits).
            const QPointer<QLocalSocket> sender(socket);
            const QPointer<QTimer> quiet(deadline);
            taken = m_endingReceiver(command, [sender, quiet](const InstanceChannel::Ending &ending) {
                if (!sender || sender->state() != QLocalSocket::ConnectedState)
                    return;
                sender->write(InstanceChannel::endingLine(ending) + '\n');
                sender->flush();
                if (quiet)
                    quiet->start();
            });
            endingToCome = taken;
        } else {
            taken = m_receiver && m_receiver(command);
        }
        socket->write(taken ? kOk + '\n' : QByteArrayLiteral("REFUSED\n"));
        socket->flush();
        if (deadline) {
            if (endingToCome)
                deadline->stop();
            else
                deadline->start();
        }
    }
    // No end of line within the limit: the sender will never be taken.
    if (socket->state() == QLocalSocket::ConnectedState && socket->bytesAvailable() > kMostLineBytes) {
        qCWarning(lcInstance) << "A command line longer than" << kMostLineBytes << "bytes drops its sender.";
        socket->abort();
    }
}

void SingleInstance::release()
{
    delete m_watch;
    m_watch = nullptr;
    for (QLocalSocket *socket : std::exchange(m_connections, {})) {
        disconnect(socket, nullptr, this, nullptr);
        socket->abort();
        socket->deleteLater();
    }
    if (m_server) {
        m_server->close();
        delete m_server;
        m_server = nullptr;
    }
    if (m_lockFd >= 0) {
        ::close(m_lockFd);
        m_lockFd = -1;
    }
}
