#pragma once

#include "InstanceChannel.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QStringList>

#include <atomic>
#include <cstring>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

// Stands in for the running main program: holds the instance lock and
// serves the instance socket from a thread of its own, so that a sender in
// the test's thread can block on it. For every command it keeps the text
// and, for "open=", the bytes the named file held when the command came;
// then it answers as told (and, answering, tells that the command was
// carried out, as the program does once it ran).
class FakeRunningCopy {
public:
    enum class Mode {
        Answer, // "OK"
        Refuse, // "REFUSED"
        Silent, // nothing, ever
        Fail,   // "OK", then that the command failed, for the reason given
        Hold,   // "OK", and no ending: the command waits on a question
    };

    explicit FakeRunningCopy(Mode mode = Mode::Answer, const InstanceChannel &channel = InstanceChannel(),
                             const QString &failure = QStringLiteral("Het document wordt niet aangenomen."))
        : m_mode(mode)
        , m_failure(InstanceChannel::endingLine(InstanceChannel::Ending::failed(13, failure)))
    {
        if (!channel.ensureFolder())
            return;
        m_lock = ::open(QFile::encodeName(channel.lockPath()).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_lock < 0 || ::flock(m_lock, LOCK_EX | LOCK_NB) != 0)
            return;
        const QByteArray path = QFile::encodeName(channel.socketPath());
        ::unlink(path.constData());
        m_listen = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (m_listen < 0 || size_t(path.size()) >= sizeof address.sun_path)
            return;
        std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
        if (::bind(m_listen, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || ::listen(m_listen, 8) != 0)
            return;
        if (::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_path = path;
        m_thread = std::thread([this] { serve(); });
    }

    ~FakeRunningCopy()
    {
        if (m_thread.joinable()) {
            const char stop = 's';
            [[maybe_unused]] const ssize_t written = ::write(m_stop[1], &stop, 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_stop[0], m_stop[1], m_lock}) {
            if (fd >= 0)
                ::close(fd);
        }
        if (!m_path.isEmpty())
            ::unlink(m_path.constData());
    }

    FakeRunningCopy(const FakeRunningCopy &) = delete;
    FakeRunningCopy &operator=(const FakeRunningCopy &) = delete;

    bool isServing() const { return m_thread.joinable(); }
    QStringList commands() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_commands;
    }
    // What the file of each "open=" held when it was named; empty for
    // other commands.
    QList<QByteArray> files() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_files;
    }

private:
    void serve()
    {
        QList<int> silent;
        for (;;) {
            pollfd fds[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                break;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0)
                continue;
            QByteArray line;
            char c = 0;
            while (::read(client, &c, 1) == 1 && c != '\n')
                line += c;
            InstanceChannel::takeWaitMark(line);
            const QString command = QString::fromUtf8(line);
            QByteArray content;
            if (command.startsWith(QLatin1String("open="))) {
                QFile file(command.mid(5));
                if (file.open(QIODevice::ReadOnly))
                    content = file.readAll();
            }
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_commands << command;
                m_files << content;
            }
            if (m_mode == Mode::Silent || m_mode == Mode::Hold) {
                if (m_mode == Mode::Hold) {
                    [[maybe_unused]] const ssize_t written = ::write(client, "OK\n", 3);
                }
                silent << client;
                continue;
            }
            const QByteArray answer = m_mode == Mode::Answer ? QByteArrayLiteral("OK\nDONE\tcarried out\n")
                : m_mode == Mode::Fail                      ? QByteArrayLiteral("OK\n") + m_failure + '\n'
                                                            : QByteArrayLiteral("REFUSED\n");
            [[maybe_unused]] const ssize_t written = ::write(client, answer.constData(), size_t(answer.size()));
            ::close(client);
        }
        for (int client : silent)
            ::close(client);
    }

    Mode m_mode;
    QByteArray m_failure;
    int m_lock = -1;
    int m_listen = -1;
    int m_stop[2] = {-1, -1};
    QByteArray m_path;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    QStringList m_commands;
    QList<QByteArray> m_files;
};
