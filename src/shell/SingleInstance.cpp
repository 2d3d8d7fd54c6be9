#include "SingleInstance.h"

#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>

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

    // The lock is ours, so a socket left behind belongs to a copy that
    // ended without cleaning up.
    const QString path = socketPath();
    QLocalServer::removeServer(path);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        if (error)
            *error = m_server->errorString();
        qCWarning(lcInstance).noquote() << "Commands of later starts cannot be taken:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return Claim::First;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return Claim::First;
}

void SingleInstance::takeConnection()
{
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readCommands(socket); });
        readCommands(socket);
    }
}

void SingleInstance::readCommands(QLocalSocket *socket)
{
    while (socket->canReadLine()) {
        QByteArray line = socket->readLine();
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        const QString command = QString::fromUtf8(line);
        const bool taken = m_receiver && m_receiver(command);
        socket->write(taken ? kOk + '\n' : QByteArrayLiteral("REFUSED\n"));
        socket->flush();
    }
}

void SingleInstance::release()
{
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
