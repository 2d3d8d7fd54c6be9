#include "SqlitePrivateCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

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
    copy.folder = std::make_unique<QTemporaryDir>(QDir(parent).filePath(QStringLiteral("import-XXXXXX")));
    if (!copy.folder->isValid()) {
        if (prmWhy)
            *prmWhy = QStringLiteral("No private folder for a copy of %1: %2").arg(prmFile, copy.folder->errorString());
        copy.folder.reset();
        return copy;
    }
    const QString target = copy.folder->filePath(QFileInfo(prmFile).fileName());
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(kPauseMs);
        const QByteArray before = stateOf(prmFile);
        // The database first, then its log: a frame written back into the
        // file meanwhile is still in the log that is copied after it.
        if (!copyOne(prmFile, target, prmWhy) || !copyOne(prmFile + QStringLiteral("-wal"), target + QStringLiteral("-wal"), prmWhy)
            || !copyOne(prmFile + QStringLiteral("-journal"), target + QStringLiteral("-journal"), prmWhy)) {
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
    copy.folder.reset();
    return copy;
}

} // namespace SqlitePrivateCopy
