#pragma once

#include <QString>

namespace ado {

// The error numbers of the record-set world the program was written
// against; callers compare them, so the values are kept as they are.
enum ErrorValue : qint32 {
    adErrNoCurrentRecord = 3021,
    adErrItemNotFound = 3265,
    adErrIllegalOperation = 3219,
    adErrObjectClosed = 3704,
    // The object cannot do what was asked: a set without its table's key
    // written back, a write that would reach more than one row.
    adErrFeatureNotAvailable = 3251,
    // A value larger than its field holds.
    adErrDataOverflow = 3721,
    // The row could not be found for updating: another user changed or
    // deleted it since it was read.
    adErrRowChanged = -2147217864,
    // Any error the database engine itself reported.
    adErrEngine = -2147217900,
};

} // namespace ado

// An error kept where the caller can read it; number 0 means none. A
// function that hands one back must not have it dropped unread.
struct [[nodiscard]] DbError {
    qint32 number = 0;
    QString description;
    // The engine's own code, where the engine gave one (for example 1060 for
    // a duplicate column on MySQL).
    QString nativeCode;

    bool isError() const { return number != 0; }
    bool isConflict() const { return number == ado::adErrRowChanged; }
    // The engine gave the statement up to end a deadlock, or because a lock
    // it waited for stayed taken: nothing of the unit stands, and the unit
    // may be tried again from its start.
    bool isLockConflict() const
    {
        return nativeCode == QLatin1String("1213") || nativeCode == QLatin1String("1205")
            || nativeCode == QLatin1String("5") || nativeCode == QLatin1String("6");
    }
    // "description (number)", the form every message shows.
    QString text() const;
};
