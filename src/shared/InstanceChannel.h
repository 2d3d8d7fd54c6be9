#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

struct sockaddr_un;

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
// that a sender may then delete its file, or with "REFUSED" when it will
// not take it. Once the command has been carried out, the running copy
// writes one more line on the same connection, how it ended: "DONE<TAB>what
// was done", or "FAILED<TAB>number<TAB>reason" (before it shows its message
// about it). A sender that does not wait for that line simply closes the
// connection after "OK"; one that waits marks its line (takeWaitMark), and
// when it gets no such line in time it knows the command still waits its
// turn: it is carried out once the program is free, and the program's user
// is told how it ended. A sender that waits hears why a command was
// refused the same way: a "FAILED" line follows the "REFUSED" at once, its
// reason empty where the running copy has none to give.
class InstanceChannel {
public:
    // How a hand-over ended.
    enum class Outcome {
        Taken,        // the running copy answered "OK"
        NotConnected, // no running copy could be reached in time
        NoAnswer,     // the command went out, but no answer came in time
        Refused,      // the running copy answered, but not "OK"
    };

    // How a command that was taken ended in the running copy.
    struct Ending {
        enum class Kind {
            Done,    // carried out; text says what was done
            Failed,  // refused or failed; number and text say why
            Waiting, // no ending in time: it waits on the user (a question is open)
        };
        Kind kind = Kind::Waiting;
        qint32 number = 0;
        QString text;

        static Ending done(const QString &prmText) { return {Kind::Done, 0, prmText}; }
        static Ending failed(qint32 prmNumber, const QString &prmText) { return {Kind::Failed, prmNumber, prmText}; }
    };
    // Tells the sender of a command how it ended; does nothing once the
    // sender has gone. Yes when the sender was there to hear it: whoever
    // ran the command then tells nobody else.
    using EndingReply = std::function<bool(const Ending &)>;

    // A sender that waits for the ending says so in front of its command,
    // so that the running copy knows whether anyone will hear how the
    // command ended (a sender that closes after "OK" may still be there
    // when a quick command ends). Yes when line carried the mark, which is
    // then taken off.
    static bool takeWaitMark(QByteArray &line);

    // The line that tells an ending, and the ending a line tells (Waiting
    // for a line that is none).
    static QByteArray endingLine(const Ending &prmEnding);
    static Ending endingOf(const QByteArray &prmLine);

    // An empty folder means the user's own.
    explicit InstanceChannel(const QString &folder = QString());

    // ArchivonDesk-<uid>
    static QString serverName();
    // The folder of the lock and the socket; empty when the private
    // temporary folder cannot be had.
    QString folder() const;
    QString socketPath() const;
    // The system's address of a socket at path; false with the reason in
    // *why when the path does not fit in one.
    static bool socketAddress(const QString &path, sockaddr_un &address, QString *why);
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
    // With ending, a command that was taken is waited for up to endingMs
    // more, and *ending says how it ended (Waiting when it did not in time);
    // for a command that was refused, *ending says why (Failed), or is
    // Waiting when the running copy gave no reason.
    Outcome hand(const QString &command, int timeoutMs, QString *error = nullptr, Ending *ending = nullptr,
                 int endingMs = 0) const;
    // The same, yes only on "OK".
    bool forward(const QString &command, int timeoutMs = 10000, QString *error = nullptr) const
    {
        return hand(command, timeoutMs, error) == Outcome::Taken;
    }

private:
    QString m_folder;
};
