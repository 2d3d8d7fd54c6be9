#include "SingleInstance.h"

#include "FileHandling.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcInstance, "archivon.instance")

namespace {

const QByteArray kOk = QByteArrayLiteral("OK");

QString errnoText(int number)
{
    return QString::fromLocal8Bit(std::strerror(number));
}

// The subfolder of the private runtime folder that holds the lock and
// the socket: made for the user alone, never a link.
bool ensureFolder(const QString &path, QString *error)
{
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

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
{
}

SingleInstance::~SingleInstance()
{
    release();
}

QString SingleInstance::serverName()
{
    return QStringLiteral("ArchivonDesk-%1").arg(::geteuid());
}

QString SingleInstance::folder() const
{
    if (!m_folder.isEmpty())
        return m_folder;
    QString temp;
    if (FileHandling::fncGetTempPath(temp) != 0)
        return {};
    return temp + QStringLiteral("instance");
}

QString SingleInstance::socketPath() const
{
    const QString base = folder();
    return base.isEmpty() ? QString() : base + QLatin1Char('/') + serverName();
}

SingleInstance::Claim SingleInstance::claim(QString *error)
{
    if (isFirst())
        return Claim::First;
    const QString base = folder();
    if (base.isEmpty() || !ensureFolder(base, error)) {
        if (error && error->isEmpty())
            *error = QStringLiteral("The runtime folder is not available.");
        return Claim::Failed;
    }
    const QByteArray lockName = QFile::encodeName(base + QStringLiteral("/ArchivonDesk.lock"));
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
    serve(error);
    return Claim::First;
}

bool SingleInstance::serve(QString *error)
{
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
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
    return true;
}

bool SingleInstance::takeOver(QString *error)
{
    if (m_server)
        return true;
    const QString base = folder();
    if (base.isEmpty() || !ensureFolder(base, error))
        return false;
    qCWarning(lcInstance) << "A copy that does not answer holds the lock; this copy serves later starts.";
    return serve(error);
}

bool SingleInstance::answers(int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    socket.write("\n");
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
    }
    return true;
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
        // An empty line only asks whether this copy answers.
        if (line.trimmed().isEmpty()) {
            socket->write(kOk + '\n');
            socket->flush();
            continue;
        }
        const QString command = QString::fromUtf8(line);
        const bool taken = m_receiver && m_receiver(command);
        socket->write(taken ? kOk + '\n' : QByteArrayLiteral("REFUSED\n"));
        socket->flush();
    }
}

bool SingleInstance::forward(const QString &command, int timeoutMs, QString *error) const
{
    QByteArray line = command.toUtf8();
    // One command is one line.
    line.replace('\n', ' ').replace('\r', ' ');
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    // The running copy may be between taking the lock and serving the
    // socket: try again until the time is up.
    for (;;) {
        socket.abort();
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(int(qMax<qint64>(1, deadline.remainingTime()))))
            break;
        if (deadline.hasExpired()) {
            if (error)
                *error = socket.errorString();
            return false;
        }
        QThread::msleep(100);
    }
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime())))) {
        if (error)
            *error = socket.errorString();
        return false;
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime())))) {
            if (error)
                *error = QStringLiteral("The running copy did not answer.");
            return false;
        }
    }
    const QByteArray answer = socket.readLine().trimmed();
    socket.disconnectFromServer();
    if (answer != kOk) {
        if (error)
            *error = QStringLiteral("The running copy answered %1.").arg(QString::fromUtf8(answer));
        return false;
    }
    return true;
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
