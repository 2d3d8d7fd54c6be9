#pragma once

#include "InstanceChannel.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

class QSocketNotifier;
class QTimer;
class CommandConnection;

// One running copy of the main program per user. The first copy holds the
// lock file and serves the local socket of InstanceChannel; a later start
// finds the lock taken and hands its command to the running copy over that
// socket, as the other programs' command senders do.
//
// What the socket takes is bounded, so that no program can use it to
// stop the intake: at most kMostConnections at once (more are closed as
// they come), a line of at most kMostLineBytes (a longer one drops its
// sender), and a connection that brings no complete line within the line
// time is dropped. When the server fails all the same (the process ran out
// of descriptors, and the socket went with it), it listens again.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr int kMostConnections = 16;
    static constexpr qint64 kMostLineBytes = 64 * 1024;
    static constexpr int kLineTimeoutMs = 5000;
    static constexpr int kWatchIntervalMs = 1000;

    enum class Claim {
        First,   // this copy holds the lock and serves the socket
        Running, // another copy holds the lock
        Failed,  // the lock or the socket could not be made (*error says why)
    };

    // Takes a command string; yes when it was taken.
    using Receiver = std::function<bool(const QString &)>;
    // The same, with where to tell the sender how the command ended.
    using EndingReceiver = std::function<bool(const QString &, InstanceChannel::EndingReply)>;

    // An empty folder means the user's private runtime folder.
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim(QString *error = nullptr);
    bool isFirst() const { return m_lockFd >= 0; }
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }
    void setEndingReceiver(EndingReceiver receiver) { m_endingReceiver = std::move(receiver); }

    // Hands a command to the running copy and waits up to timeoutMs for
    // its answer: yes only on "OK".
    bool forward(const QString &command, int timeoutMs = 10000, QString *error = nullptr) const
    {
        return m_channel.forward(command, timeoutMs, error);
    }

    // Whether the copy that holds the lock answers within timeoutMs: an
    // empty line is a question it answers without carrying anything out.
    bool answers(int timeoutMs = 3000) const;
    // For a start that goes on although a copy that does not answer holds
    // the lock: this copy serves the socket in its place, so that later
    // starts reach the one that answers. False when the socket cannot be
    // served (*error says why).
    bool takeOver(QString *error = nullptr);

    // Stops serving and lets the lock go.
    void release();

    // How long a connection may take to bring a complete line.
    void setLineTimeout(int prmMilliseconds) { m_lineTimeoutMs = prmMilliseconds; }
    // The connections being served.
    int connectionCount() const { return int(m_connections.size()); }
    // Whether the socket is served now.
    bool isListening() const { return m_listenFd >= 0; }

    // ArchivonDesk-<uid>
    static QString serverName() { return InstanceChannel::serverName(); }
    QString folder() const { return m_channel.folder(); }
    QString socketPath() const { return m_channel.socketPath(); }

private:
    bool listen(QString *error);
    void stopListening();
    void watchServer();
    void takeConnection();
    void readCommands(CommandConnection *socket);

    InstanceChannel m_channel;
    int m_lockFd = -1;
    int m_listenFd = -1;
    // The socket's file, to remove when it closes.
    QByteArray m_listenName;
    QSocketNotifier *m_listenNotifier = nullptr;
    QTimer *m_watch = nullptr;
    QSet<CommandConnection *> m_connections;
    int m_lineTimeoutMs = kLineTimeoutMs;
    Receiver m_receiver;
    EndingReceiver m_endingReceiver;
};
