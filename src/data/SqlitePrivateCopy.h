#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

// A database file of someone else's that cannot be read where it lies
// without making or changing a file beside it: one in the write-ahead
// log's mode (the engine makes its shared-memory file beside it even to
// read), or one that a journal lies beside (a hot one the engine would
// roll back, and a reader cannot). Such a file is copied, with its log or journal, into a private
// folder, and the copy is opened instead; nothing beside the original is
// made, opened for writing or changed.
//
// The copy is one state of the database even while another program
// commits to it: the files' headers are compared before and after, and
// the copy is taken again when a writer restarted its log, committed in
// the journal's mode or made or removed a file meanwhile. Frames appended
// to the log while it is copied need no second copy: the engine takes
// only the transactions whose frames arrived whole.
namespace SqlitePrivateCopy {

// Whether the file must be copied before it is read (see above); false for
// a file that is no database or is read in place.
bool isNeeded(const QString &prmFile);

struct Copy {
    // Removed with its files when the copy goes.
    std::unique_ptr<QTemporaryDir> folder;
    // The copied database in it; empty when no copy was made.
    QString file;
};

// Copies prmFile, its log and its journal into a new folder under
// prmParent (the system's temporary folder when empty). On failure the
// copy's file is empty and *prmWhy says why, in English for the log.
Copy take(const QString &prmFile, const QString &prmParent, QString *prmWhy);

} // namespace SqlitePrivateCopy
