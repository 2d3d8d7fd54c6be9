#pragma once

#include "ProcessRunner.h"

#include <QString>

#include <optional>

// Outcome codes of connecting and disconnecting a share, in the numbering
// the program's callers tell apart (and keep in stored settings and
// messages).
namespace netresult {
enum Code : int {
    Ok = 0,
    AccessDenied = 5,
    NotSupported = 50,
    BadNetPath = 53,
    UnexpectedNetError = 59,
    AlreadyAssigned = 85,
    InvalidPassword = 86,
    BadPathName = 161,
    AlreadyRemembered = 1202,
    NoNetOrBadPath = 1203,
    LogonFailure = 1326,
    NotConnected = 2250,
};
} // namespace netresult

// Connecting a network share. A local name is a drive ("Z:") where the
// system has drive letters; an empty local name connects without one.
class NetworkDrive {
public:
    virtual ~NetworkDrive() = default;

    // Yes when the drive ("Z:") exists.
    virtual bool driveExists(const QString &drive) = 0;
    // Connects remoteName (\\server\share or a folder below it) and makes
    // the connection remembered for the user; a netresult code.
    [[nodiscard]] virtual int addConnection(const QString &remoteName, const QString &localName,
                                            const QString &userName, const QString &password) = 0;
    // Ends a connection, open files notwithstanding; a netresult code.
    [[nodiscard]] virtual int cancelConnection(const QString &name) = 0;

    // The implementation in force: gio's, unless a test installed another.
    static NetworkDrive &instance();
    // Takes no ownership; nullptr restores gio's.
    static void setInstance(NetworkDrive *drive);
};

// Shares through GVfs: "gio mount" on the share's smb:// address. There
// are no drive letters here, so none exists and a local name is not used:
// the share is reached at its GVfs mount. User, domain and password go to
// gio on standard input, never on its command line.
class GioNetworkDrive final : public NetworkDrive {
public:
    // Takes no ownership; nullptr means the runner in force.
    explicit GioNetworkDrive(ProcessRunner *runner = nullptr);

    bool driveExists(const QString &drive) override;
    [[nodiscard]] int addConnection(const QString &remoteName, const QString &localName, const QString &userName,
                                    const QString &password) override;
    [[nodiscard]] int cancelConnection(const QString &name) override;

    // A share's address as gio takes it, every part encoded, and the user,
    // domain and password that an address written out carried.
    struct ShareAddress {
        QString url; // without user or password
        QString user;
        QString domain;
        QString password;
    };
    // \\server\share\sub or //server/share/sub as smb://server/share/sub;
    // an address that already has a scheme is taken as written, less its
    // user and password; anything else is no share.
    static std::optional<ShareAddress> shareAddress(const QString &remoteName);
    // The code for what gio reported on a failed run.
    static int codeForMessage(const QString &message);
    // Yes when gio's message says nothing here can mount smb:// addresses.
    static bool lacksSmbBackend(const QString &message);

private:
    ProcessRunner &runner() const;
    // Runs gio with untranslated messages; the outcome code.
    int runGio(const QStringList &arguments, const QByteArray &input, int timeoutCode);

    ProcessRunner *m_runner;
};
