#pragma once

#include "DbError.h"
#include "MainState.h"

#include <QStringList>

// The documents of a store command that wait for a dossier: forgotten once
// a dossier took them, or thrown away when the user does not want them.
namespace WaitingDocuments {

// Adds documents to those waiting, and to the list that outlives the
// program; one already waiting is not added again, so that a file handed
// over twice is still stored once.
void fncAdd(MainState &prmState, const QStringList &prmFiles);

// Forgets these of the waiting documents, once they are stored: a copy in
// the program's own folders goes (it is in the dossier now), a document
// anywhere else stays where it is. Documents handed over meanwhile keep
// waiting.
void fncRelease(MainState &prmState, const QStringList &prmFiles);
// Forgets every waiting document.
void fncRelease(MainState &prmState);

// Deletes these of the waiting files and forgets them. Only a file in the
// program's own folders (fncIsOwnCopy) is the program's to delete; a
// document that waits from anywhere else is only forgotten.
void fncDiscard(MainState &prmState, const QStringList &prmFiles);
// Does so for every waiting document.
void fncDiscard(MainState &prmState);

// What waits must outlive the program however it ends (a close, a
// signal, a crash, a power cut) and the session (a log-out, a reboot): a
// list in the user's state folder (FileHandling::fncGetWaitingPath) names
// every document handed over and neither stored nor let go. It is written
// anew, whole and synced to the disk, each time a document joins or
// leaves: when a hand-over is taken (before its sender hears "OK"), when
// it is stored, and when the person lets it go. The functions above keep
// it; those below reach it directly.

// Adds these documents to the list, by their full paths. No error once
// the list on the disk names them, or why not (a name holding a line
// break cannot be listed).
[[nodiscard]] DbError fncRecord(const QStringList &prmFiles);
// Takes these documents off the list.
[[nodiscard]] DbError fncForget(const QStringList &prmFiles);
// The documents on the list, in the order they joined it.
QStringList fncRecorded();

// At a start: every document on the list waits again, wherever it lies,
// as if it had just been handed over, and the log names it. One that is
// gone meanwhile, or that is no plain file any more, is named in the log
// and in prmGone, and taken off the list. A list that an older version of
// the program left in the temporary folder is taken in too. The
// documents that wait again.
QStringList fncTakeKept(MainState &prmState, QStringList *prmGone = nullptr);

// Whether the file lies right in one of the program's own folders (the
// waiting folder, the temporary folder), as a plain file and no link:
// only such a file is the program's to delete.
bool fncIsOwnCopy(const QString &prmFile);

// The documents as the question about them shows them: one a line, each
// with its size ("/home/an/brief.pdf (340 KB)"); one that is gone meanwhile
// by its name alone.
QString fncListWithSizes(const QStringList &prmFiles);

} // namespace WaitingDocuments
