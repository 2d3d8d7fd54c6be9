#pragma once

#include "ProgramHolds.h"

#include <QString>

#include <memory>

// The mark a program leaves on a file database while it has it open: a
// lock on "<file>.lock" beside the file. Every connection holds it shared;
// maintenance that copies, repairs or replaces the file holds it
// exclusively, so it never works under an open connection and openers wait
// until it is done. The lock goes with the object (and with the process).
class DatabaseFileLock {
public:
    enum class Mode { Shared, Exclusive };
    enum class Outcome { Locked, Busy, Failed };

    DatabaseFileLock(const DatabaseFileLock &) = delete;
    DatabaseFileLock &operator=(const DatabaseFileLock &) = delete;
    ~DatabaseFileLock();

    // Waits up to timeoutMs for the lock (0: one try). Null unless the
    // outcome is Locked; *error says why.
    static std::unique_ptr<DatabaseFileLock> acquire(const QString &databasePath, Mode mode, int timeoutMs,
                                                     Outcome *outcome = nullptr, QString *error = nullptr);

    // The lock file of a database file: beside the file it resolves to, so
    // that two spellings of one file share one lock.
    static QString lockPathFor(const QString &databasePath);

private:
    DatabaseFileLock(int fd, Mode mode, const QString &databasePath);
    int m_fd = -1;
    // The exclusive lock keeps every other program off the file: nothing
    // may wait for a person while it is held.
    std::unique_ptr<ProgramHolds::Hold> m_hold;
};
