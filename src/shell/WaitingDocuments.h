#pragma once

#include "DbError.h"
#include "MainState.h"

#include <QStringList>

// The documents of a store command that wait for a dossier: forgotten once
// a dossier took them, or thrown away when the user does not want them.
namespace WaitingDocuments {

// Adds documents to those waiting; one already waiting is not added again,
// so that a file handed over twice is still stored once.
void fncAdd(MainState &prmState, const QStringList &prmFiles);

// Forgets these of the waiting documents; the files stay where they are.
// Documents handed over meanwhile keep waiting.
void fncRelease(MainState &prmState, const QStringList &prmFiles);
// Forgets every waiting document.
void fncRelease(MainState &prmState);

// Deletes these of the waiting files and forgets them. Only a file in the
// program's own temporary folder is the program's to delete; a document
// that waits from anywhere else is only forgotten.
void fncDiscard(MainState &prmState, const QStringList &prmFiles);
// Does so for every waiting document.
void fncDiscard(MainState &prmState);

// Documents that still wait when the program ends without the person
// letting them go (the session ends, or a start-up that did not finish)
// wait again at the next start. Those handed over as copies lie in the
// private temporary folder, which every ending empties: a list there names
// them to the next start, and the ending leaves the list and the files.

// Writes the list of those of prmFiles that lie right in the private
// temporary folder (plain files, no links), by their real paths; prmList
// names the list. It is made under a new name nobody else has and put in
// place in one step, over any list that was there. Nothing to list leaves
// prmList empty and writes nothing.
[[nodiscard]] DbError fncKeepForNextStart(const QStringList &prmFiles, QString &prmList);

// Takes the list an earlier ending left, once: every file it names that
// is still there, a plain file right in the private temporary folder and
// no link, waits again as if it had just been handed over, and the log
// names it. Whatever does not check out (the list, or a line of it) is
// named in the log and left as it is. The list goes. The documents that
// wait again.
QStringList fncTakeKept(MainState &prmState);

// The documents as the question about them shows them: one a line, each
// with its size ("/home/an/brief.pdf (340 KB)"); one that is gone meanwhile
// by its name alone.
QString fncListWithSizes(const QStringList &prmFiles);

} // namespace WaitingDocuments
