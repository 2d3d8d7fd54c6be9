#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A database file of someone else's, read for a long while (an import):
// read where it lies, it would make or change a file beside it (in the
// write-ahead log's mode the engine makes its shared-memory file even to
// read; a hot journal beside it the engine would roll back), or, in the
// rollback journal's mode, hold off every commit of its own office for as
// long as it is read. Such a file is copied into a private folder, and the
// copy is opened instead; nothing beside the original is made, opened for
// writing or changed.
//
// The copy is one state of the database even while another program
// commits to it. A file in the rollback journal's mode is copied by the
// engine under one read lock, which its writers wait for only as long as
// the copy of the file takes. A file in the log's mode (or with a hot
// journal) is copied with its log or journal as files: the files' headers
// are compared before and after, and the copy is taken again when a writer
// restarted its log, committed in the journal's mode or made or removed a
// file meanwhile. Frames appended to the log while it is copied need no
// second copy: the engine takes only the transactions whose frames arrived
// whole.
namespace SqlitePrivateCopy {

// Whether the file cannot be read where it lies without making or
// changing a file beside it (see above).
bool isNeeded(const QString &prmFile);

// Why no copy was made.
enum class Failure {
    None,
    NoFolder,  // no private folder could be made, or written, where asked
    NoRoom,    // the folder has no room for the copy
    Busy,      // a writer held the file all the while
    Changing,  // a writer changed the files every time they were copied
    Damaged,   // the file is damaged, or no database
    Unreadable // the file could not be read
};

struct Copy {
    // Removed with its files when the copy goes.
    std::unique_ptr<QTemporaryDir> folder;
    // The copied database in it; empty when no copy was made.
    QString file;
    Failure failure = Failure::None;
};

// Copies prmFile (with its log or hot journal) into a new folder under
// prmParent (the system's temporary folder when empty), which must have
// room for it. On failure the copy's file is empty and *prmWhy says why,
// in English for the log.
Copy take(const QString &prmFile, const QString &prmParent, QString *prmWhy);

} // namespace SqlitePrivateCopy
