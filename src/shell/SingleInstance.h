#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

// One running copy of the main program per user. The first copy holds a
// lock file and serves a local socket named ArchivonDesk-<uid>, which only
// the user can reach; a later start finds the lock taken and hands its
// command to the running copy over that socket. The socket takes the
// program's command strings, one per line, and answers each with "OK"
// once the running copy has taken it (for "open", once the command file
// was read or copied), so that a sender may then delete its file.
//
// Both live in the user's private runtime folder (see
// FileHandling::fncGetTempPath), in a subfolder that the emptying of the
// temporary folder at the end leaves alone.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        First,   // this copy holds the lock and serves the socket
        Running, // another copy holds the lock
        Failed,  // the lock or the socket could not be made (*error says why)
    };

    // Takes a command string; yes when it was taken.
    using Receiver = std::function<bool(const QString &)>;

    // An empty folder means the user's private runtime folder.
    explicit SingleInstance(const QString &folder = QString(), QObject *parent = nullptr);
    ~SingleInstance() override;

    Claim claim(QString *error = nullptr);
    bool isFirst() const { return m_lockFd >= 0; }
    void setReceiver(Receiver receiver) { m_receiver = std::move(receiver); }

    // Hands a command to the running copy and waits up to timeoutMs for
    // its answer: yes only on "OK".
    bool forward(const QString &command, int timeoutMs = 10000, QString *error = nullptr) const;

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

    // ArchivonDesk-<uid>
    static QString serverName();
    QString folder() const;
    QString socketPath() const;

private:
    bool serve(QString *error);
    void takeConnection();
    void readCommands(QLocalSocket *socket);

    QString m_folder;
    int m_lockFd = -1;
    QLocalServer *m_server = nullptr;
    Receiver m_receiver;
};
