#include "SqlitePrivateCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>
#include <QThread>
#include <QUrl>

#include <sqlite3.h>

namespace SqlitePrivateCopy {

namespace {

// How often a copy is taken again while a writer keeps changing the
// files, and how long it waits in between.
constexpr int kAttempts = 50;
constexpr int kPauseMs = 20;

QByteArray headOf(const QString &file, qint64 bytes)
{
    QFile read(file);
    if (!read.open(QIODevice::ReadOnly))
        return {};
    return read.read(bytes);
}

bool isWalMode(const QByteArray &head)
{
    // The file format's write and read versions: 2 in the log's mode.
    return head.size() >= 20 && head.startsWith(QByteArrayLiteral("SQLite format 3\0"))
        && (head.at(18) == 2 || head.at(19) == 2);
}

// What a writer changes when it commits, or restarts its log. In the
// log's mode the database file changes only when the log's frames are
// written back into it, which leaves the frames in the log until the log
// restarts (its header changes then): a copy of the file and then of the
// log holds them.
QByteArray stateOf(const QString &file)
{
    QByteArray state;
    const auto add = [&state](const QString &path, bool withTimes, qint64 head) {
        const QFileInfo info(path);
        if (!info.exists()) {
            state += "-|";
            return;
        }
        state += "+";
        if (withTimes)
            state += QByteArray::number(info.size()) + ':'
                + QByteArray::number(info.lastModified().toMSecsSinceEpoch()) + ':'
                + QByteArray::number(info.metadataChangeTime().toMSecsSinceEpoch()) + ':';
        state += headOf(path, head).toHex() + '|';
    };
    const bool wal = isWalMode(headOf(file, 100));
    add(file, !wal, 100);
    add(file + QStringLiteral("-wal"), false, 32);
    add(file + QStringLiteral("-journal"), true, 28);
    return state;
}

bool copyOne(const QString &from, const QString &to, QString *why)
{
    QFile::remove(to);
    if (!QFileInfo::exists(from))
        return true;
    QFile source(from);
    if (!QFile::copy(from, to)) {
        if (why)
            *why = QStringLiteral("%1 could not be copied to %2: %3").arg(from, to, source.errorString());
        return false;
    }
    // The copy is ours: the engine may recover it where it lies.
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// How long the read lock is waited for while a writer commits.
constexpr int kReadLockWaitMs = 5000;

// A file in the rollback journal's mode is copied by the engine, page by
// page, under one read lock of the engine's own: a writer cannot write the
// file meanwhile (it waits on its busy timeout), so the copy is one state
// of the database, and the lock lasts as long as the copy of the file
// does, whatever the writer does. Nothing is made beside the file. False
// with *why when it could not be copied so (a hot journal beside it, which
// a reader cannot roll back, among others).
bool copyUnderReadLock(const QString &from, const QString &to, QString *why, Failure &failure)
{
    QUrl readOnly = QUrl::fromLocalFile(QFileInfo(from).absoluteFilePath());
    readOnly.setQuery(QStringLiteral("mode=ro"));
    sqlite3 *source = nullptr;
    sqlite3 *target = nullptr;
    const auto fail = [&](sqlite3 *handle, int code) {
        switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            failure = Failure::Busy;
            break;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            failure = Failure::Damaged;
            break;
        case SQLITE_FULL:
            failure = Failure::NoRoom;
            break;
        default:
            failure = handle == target && target ? Failure::NoFolder : Failure::Unreadable;
        }
        if (why)
            *why = QStringLiteral("%1 could not be copied: %2 (%3)")
                       .arg(from, handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(code)))
                       .arg(code);
        sqlite3_close_v2(source);
        sqlite3_close_v2(target);
        QFile::remove(to);
        return false;
    };
    int code = sqlite3_open_v2(readOnly.toEncoded().constData(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (code != SQLITE_OK)
        return fail(source, code);
    sqlite3_busy_timeout(source, kReadLockWaitMs);
    code = sqlite3_open_v2(QFile::encodeName(to).constData(), &target,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK)
        return fail(target, code);
    // The copy is written once and read by this program alone: no journal,
    // and no wait for the disk before the read lock goes.
    sqlite3_exec(target, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *copy = sqlite3_backup_init(target, "main", source, "main");
    if (!copy)
        return fail(target, sqlite3_errcode(target));
    int step = SQLITE_OK;
    // The busy timeout waits for a writer's commit; a writer that holds on
    // longer is waited for a few times more.
    for (int tries = 0; tries < 4; ++tries) {
        step = sqlite3_backup_step(copy, -1);
        if (step != SQLITE_BUSY && step != SQLITE_LOCKED)
            break;
    }
    const int finished = sqlite3_backup_finish(copy);
    if (step != SQLITE_DONE)
        return fail(source, step);
    if (finished != SQLITE_OK)
        return fail(target, finished);
    sqlite3_close_v2(source);
    source = nullptr;
    if (sqlite3_close_v2(target) != SQLITE_OK) {
        target = nullptr;
        return fail(nullptr, SQLITE_IOERR);
    }
    QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Copies that a stopped program left behind (killed, or the power gone)
// would fill the folder one office at a time: those not touched for days
// go. A copy is made, read and gone within one import.
void sweepLeftCopies(const QString &parent)
{
    constexpr int kLeftDays = 2;
    const QDateTime before = QDateTime::currentDateTimeUtc().addDays(-kLeftDays);
    const QFileInfoList left = QDir(parent).entryInfoList({QStringLiteral("import-??????")}, QDir::Dirs | QDir::NoSymLinks);
    for (const QFileInfo &folder : left) {
        if (folder.lastModified().toUTC() < before)
            QDir(folder.absoluteFilePath()).removeRecursively();
    }
}

} // namespace

bool isNeeded(const QString &prmFile)
{
    const QFileInfo journal(prmFile + QStringLiteral("-journal"));
    return isWalMode(headOf(prmFile, 100)) || (journal.exists() && journal.size() > 0);
}

Copy take(const QString &prmFile, const QString &prmParent, QString *prmWhy)
{
    Copy copy;
    const QString parent = prmParent.isEmpty() ? QDir::tempPath() : prmParent;
    QDir().mkpath(parent);
    // Only a folder of the program's own: the system's is everyone's.
    if (!prmParent.isEmpty())
        sweepLeftCopies(parent);
    copy.folder = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("import-XXXXXX")));
    if (!copy.folder->isValid()) {
        copy.failure = Failure::NoFolder;
        if (prmWhy)
            *prmWhy = QStringLiteral("No private folder for a copy of %1: %2").arg(prmFile, copy.folder->errorString());
        copy.folder.reset();
        return copy;
    }
    const QString target = copy.folder->filePath(QFileInfo(prmFile).fileName());
    // A folder too small for the copy fails it late, and fills the disk
    // for everyone meanwhile.
    const qint64 needed = QFileInfo(prmFile).size() + QFileInfo(prmFile + QStringLiteral("-wal")).size()
        + QFileInfo(prmFile + QStringLiteral("-journal")).size();
    const QStorageInfo room(copy.folder->path());
    if (room.isValid() && room.bytesAvailable() >= 0 && room.bytesAvailable() < needed) {
        copy.failure = Failure::NoRoom;
        if (prmWhy)
            *prmWhy = QStringLiteral("No room for a copy of %1 in %2: %3 bytes needed, %4 free.")
                          .arg(prmFile, parent)
                          .arg(needed)
                          .arg(room.bytesAvailable());
        copy.folder.reset();
        return copy;
    }
    if (!isWalMode(headOf(prmFile, 100))) {
        QString why;
        Failure failure = Failure::None;
        if (copyUnderReadLock(prmFile, target, &why, failure)) {
            copy.file = target;
            return copy;
        }
        // A hot journal is rolled back in the copy, which is ours; the
        // files are copied as they lie, as for the log's mode.
        if (!isNeeded(prmFile) || failure == Failure::NoFolder || failure == Failure::NoRoom) {
            if (prmWhy)
                *prmWhy = why;
            copy.failure = failure;
            copy.folder.reset();
            return copy;
        }
    }
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kPauseMs);
        const QByteArray before = stateOf(prmFile);
        // The database first, then its log: a frame written back into the
        // file meanwhile is still in the log that is copied after it.
        if (!copyOne(prmFile, target, prmWhy) || !copyOne(prmFile + QStringLiteral("-wal"), target + QStringLiteral("-wal"), prmWhy)
            || !copyOne(prmFile + QStringLiteral("-journal"), target + QStringLiteral("-journal"), prmWhy)) {
            copy.failure = Failure::Unreadable;
            copy.folder.reset();
            return copy;
        }
        if (stateOf(prmFile) == before) {
            copy.file = target;
            return copy;
        }
    }
    if (prmWhy)
        *prmWhy = QStringLiteral("%1 changed every time it was copied.").arg(prmFile);
    copy.failure = Failure::Changing;
    copy.folder.reset();
    return copy;
}

} // namespace SqlitePrivateCopy
