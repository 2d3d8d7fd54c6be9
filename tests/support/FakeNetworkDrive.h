#pragma once

#include "NetworkDrive.h"

#include <QList>
#include <QSet>

// A network whose drives and outcomes a test sets; records every attempt.
class FakeNetworkDrive final : public NetworkDrive {
public:
    struct Attempt {
        QString remoteName;
        QString localName;
        QString userName;
        QString password;
    };

    QSet<QString> existingDrives;      // "Z:" and so on
    QList<int> connectResults;         // one per attempt, in order; then 0
    QList<int> disconnectResults;      // likewise

    QList<Attempt> attempts;
    QStringList disconnected;

    bool driveExists(const QString &drive) override { return existingDrives.contains(drive); }
    int addConnection(const QString &remoteName, const QString &localName, const QString &userName,
                      const QString &password) override
    {
        attempts.append({remoteName, localName, userName, password});
        return connectResults.isEmpty() ? netresult::Ok : connectResults.takeFirst();
    }
    int cancelConnection(const QString &name) override
    {
        disconnected.append(name);
        return disconnectResults.isEmpty() ? netresult::Ok : disconnectResults.takeFirst();
    }
};
