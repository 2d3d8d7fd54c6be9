#include "InstanceChannel.h"

#include "FileHandling.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QLocalSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kOk = QByteArrayLiteral("OK");
const QByteArray kDone = QByteArrayLiteral("DONE");
const QByteArray kFailed = QByteArrayLiteral("FAILED");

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

InstanceChannel::Ending InstanceChannel::endingOf(const QByteArray &prmLine)
{
    const QList<QByteArray> parts = prmLine.trimmed().split('\t');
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
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    for (;;) {
        socket.abort();
        socket.connectToServer(socketPath());
        if (socket.waitForConnected(remainingMs(deadline)))
            break;
        if (deadline.hasExpired()) {
            if (error)
                *error = socket.errorString();
            return Outcome::NotConnected;
        }
        QThread::msleep(100);
    }
    socket.write(line + '\n');
    if (!socket.waitForBytesWritten(remainingMs(deadline))) {
        if (error)
            *error = socket.errorString();
        return Outcome::NoAnswer;
    }
    while (!socket.canReadLine()) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline))) {
            if (error)
                *error = QStringLiteral("The running copy did not answer.");
            return Outcome::NoAnswer;
        }
    }
    const QByteArray answer = socket.readLine().trimmed();
    if (answer != kOk) {
        socket.disconnectFromServer();
        if (error)
            *error = QStringLiteral("The running copy answered %1.").arg(QString::fromUtf8(answer));
        return Outcome::Refused;
    }
    if (ending) {
        // The command runs once the sender has its "OK"; its ending comes
        // when it has run, unless a question keeps it waiting.
        *ending = Ending();
        const QDeadlineTimer endingDeadline(endingMs);
        while (!socket.canReadLine() && socket.state() == QLocalSocket::ConnectedState && !endingDeadline.hasExpired())
            socket.waitForReadyRead(remainingMs(endingDeadline));
        if (socket.canReadLine())
            *ending = endingOf(socket.readLine());
    }
    socket.disconnectFromServer();
    return Outcome::Taken;
}
