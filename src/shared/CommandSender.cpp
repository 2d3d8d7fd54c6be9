#include "CommandSender.h"

#include "FileHandling.h"
#include "ProcessRunner.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSender, "archivon.commands.sender", QtWarningMsg)

namespace {

const QByteArray kCrLf = QByteArrayLiteral("\r\n");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Held while one sender starts the main program, so that two senders that
// find no running copy at the same moment start one copy between them.
class StartLock {
public:
    StartLock(const QString &path, const QDeadlineTimer &deadline)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        for (;;) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) {
                m_error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
                return;
            }
            if (deadline.hasExpired()) {
                m_error = QStringLiteral("Another program is starting the main program and did not finish in time.");
                return;
            }
            QThread::msleep(50);
        }
    }
    ~StartLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    StartLock(const StartLock &) = delete;
    StartLock &operator=(const StartLock &) = delete;

    bool isHeld() const { return m_held; }
    const QString &error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_held = false;
    QString m_error;
};

} // namespace

CommandSender::CommandSender() = default;

CommandSender::CommandSender(Options options)
    : m_options(std::move(options))
{
}

bool CommandSender::fncCommandFileText(const QStringList &prmLines, QByteArray &prmText, QString *prmError)
{
    prmText.clear();
    QByteArray text;
    for (const QString &line : prmLines) {
        // The reader splits the file at line breaks: a value holding one
        // would add a line of the caller's making, a command or a column.
        if (line.contains(QLatin1Char('\r')) || line.contains(QLatin1Char('\n'))) {
            setError(prmError, QStringLiteral("The value of %1 holds a line break.").arg(line.section(QLatin1Char('='), 0, 0)));
            return false;
        }
        text += line.toUtf8() + kCrLf;
    }
    prmText = text;
    return true;
}

InstanceChannel::Outcome CommandSender::handOver(const QString &prmCommand, QString *prmError,
                                                 InstanceChannel::Ending *prmEnding) const
{
    const InstanceChannel channel(m_options.instanceFolder);
    const int endingMs = m_options.endingTimeoutMs;
    if (channel.isRunning())
        return channel.hand(prmCommand, m_options.answerTimeoutMs, prmError, prmEnding, endingMs);
    if (m_options.program.isEmpty()) {
        // Nothing to start: a copy that serves without the lock is the
        // only one left to try, briefly.
        return channel.hand(prmCommand, qMin(m_options.answerTimeoutMs, 1000), prmError, prmEnding, endingMs);
    }

    const QDeadlineTimer deadline(m_options.startTimeoutMs);
    QString why;
    if (!channel.ensureFolder(&why)) {
        setError(prmError, why);
        return InstanceChannel::Outcome::NotConnected;
    }
    const StartLock lock(channel.folder() + QStringLiteral("/ArchivonDesk.start"), deadline);
    if (!lock.isHeld()) {
        setError(prmError, lock.error());
        return InstanceChannel::Outcome::NotConnected;
    }
    // Another sender may have started it while this one waited.
    if (!channel.isRunning()) {
        // Started without a command: it takes the command over its socket
        // like any other, and answers once it has the file.
        ProcessRunner &runner = m_options.runner ? *m_options.runner : ProcessRunner::instance();
        const QFileInfo program(m_options.program);
        if (!program.isFile() || !program.isExecutable()
            || !runner.startDetached(program.absoluteFilePath(), {}, program.absolutePath())) {
            setError(prmError, QStringLiteral("The main program %1 could not be started.").arg(m_options.program));
            return InstanceChannel::Outcome::NotConnected;
        }
        qCInfo(lcSender).noquote() << "Started" << program.absoluteFilePath() << "to hand it a command.";
    }
    // A copy that was just started carries the command out only once its
    // start-up has ended.
    const int remaining = int(qMax<qint64>(1, deadline.remainingTime()));
    return channel.hand(prmCommand, remaining, prmError, prmEnding, qMax(endingMs, remaining));
}

qint32 CommandSender::send(const QStringList &prmLines, QString *prmError, QString *prmReason) const
{
    if (prmReason)
        prmReason->clear();
    QByteArray text;
    if (!fncCommandFileText(prmLines, text, prmError))
        return BadLine;
    QString path;
    if (FileHandling::fncGetTempFile(path, QStringLiteral("edf")) != 0 || path.isEmpty()) {
        setError(prmError, QStringLiteral("No command file could be made in the temporary folder."));
        return NoFile;
    }
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()) {
            setError(prmError, QStringLiteral("%1: %2").arg(path, file.errorString()));
            file.close();
            (void)FileHandling::fncDeleteFile(path); // one left in the private folder goes at the next ending
            return NoFile;
        }
    }

    QString why;
    InstanceChannel::Ending ending;
    switch (handOver(QStringLiteral("open=") + path, &why, m_options.waitForEnding ? &ending : nullptr)) {
    case InstanceChannel::Outcome::Taken:
        (void)FileHandling::fncDeleteFile(path); // one left in the private folder goes at the next ending
        if (!m_options.waitForEnding || ending.kind == InstanceChannel::Ending::Kind::Done)
            return Sent;
        if (ending.kind == InstanceChannel::Ending::Kind::Failed) {
            setError(prmError, ending.number != 0 ? QStringLiteral("%1 (%2)").arg(ending.text).arg(ending.number)
                                                  : ending.text);
            setError(prmReason, ending.text);
            return Refused;
        }
        setError(prmError, QStringLiteral("The main program took the command and carries it out as soon as it is free; "
                                          "it tells its user how it ended."));
        return Waiting;
    case InstanceChannel::Outcome::NotConnected:
        // Nobody has seen the file.
        (void)FileHandling::fncDeleteFile(path); // one left in the private folder goes at the next ending
        setError(prmError, QStringLiteral("The main program could not be reached: %1").arg(why));
        return NotReached;
    case InstanceChannel::Outcome::Refused:
        // It answered, and will never read the file: a refusal, not
        // silence, so that the caller lets go of what it wrote for it.
        (void)FileHandling::fncDeleteFile(path); // one left in the private folder goes at the next ending
        if (ending.kind == InstanceChannel::Ending::Kind::Failed && !ending.text.trimmed().isEmpty()) {
            setError(prmError, ending.number != 0 ? QStringLiteral("%1 (%2)").arg(ending.text).arg(ending.number)
                                                  : ending.text);
            setError(prmReason, ending.text);
            return Refused;
        }
        setError(prmError, QStringLiteral("The main program refused the command: it could not take the command "
                                          "file it was handed (its log says why)."));
        return Refused;
    case InstanceChannel::Outcome::NoAnswer:
        break;
    }
    // The main program has the file's name and may still read it; it stays
    // in the private temporary folder, which the main program empties when
    // it ends.
    setError(prmError, QStringLiteral("The main program did not answer in time: %1").arg(why));
    return NoAnswer;
}
