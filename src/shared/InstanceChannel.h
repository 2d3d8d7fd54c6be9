#pragma once

#include <QString>

// The way to the running copy of the main program, for the program itself
// and for every program that hands it commands (the automation library,
// the add-in).
//
// One copy runs per user. It holds a lock file and serves a local socket
// named ArchivonDesk-<uid>, which only the user can reach; both live in the
// subfolder "instance" of the user's private temporary folder (see
// FileHandling::fncGetTempPath), which the emptying of that folder at the
// program's end leaves alone. The socket takes the program's command
// strings, one per line, and answers each with "OK" once the running copy
// has taken it (for "open", once the command file was read or copied), so
// that a sender may then delete its file.
class InstanceChannel {
public:
    // How a hand-over ended.
    enum class Outcome {
        Taken,        // the running copy answered "OK"
        NotConnected, // no running copy could be reached in time
        NoAnswer,     // the command went out, but no answer came in time
        Refused,      // the running copy answered, but not "OK"
    };

    // An empty folder means the user's own.
    explicit InstanceChannel(const QString &folder = QString());

    // ArchivonDesk-<uid>
    static QString serverName();
    // The folder of the lock and the socket; empty when the private
    // temporary folder cannot be had.
    QString folder() const;
    QString socketPath() const;
    QString lockPath() const;

    // Makes the folder for the user alone: mode 0700, owned by the user,
    // never a link. Yes when it is there.
    bool ensureFolder(QString *error = nullptr) const;

    // Whether a copy holds the lock: one runs, or is starting.
    bool isRunning() const;

    // Hands a command to the running copy and waits up to timeoutMs for its
    // answer. The running copy may be between taking the lock and serving
    // the socket, so a refused connection is tried again until the time is
    // up.
    Outcome hand(const QString &command, int timeoutMs, QString *error = nullptr) const;
    // The same, yes only on "OK".
    bool forward(const QString &command, int timeoutMs = 10000, QString *error = nullptr) const
    {
        return hand(command, timeoutMs, error) == Outcome::Taken;
    }

private:
    QString m_folder;
};
