#pragma once

#include "DbError.h"
#include "MainState.h"

#include <QStringList>

class clsTranslate;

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

// One document, one name: the full path as written, cleaned of doubled
// separators, "." and ".." (by the name alone, so that a document deleted
// meanwhile still has it). Every line of the list and every document in
// memory is read, compared and removed in this form. A name that is no
// full path names nothing usable, and comes back as it is.
QString fncCanonical(const QString &prmFile);

// Adds these documents to the list, in their canonical form. No error once
// the list on the disk names them, or why not: a name holding a line break
// cannot be listed, and a list that cannot be read is never written over
// (what it names would be lost). A name that is no full path is not
// listed: the command that names it is refused.
[[nodiscard]] DbError fncRecord(const QStringList &prmFiles);
// Why a hand-over is refused whose documents could not be added to the
// list (fncRecord failed with prmFault), in the user's language, for its
// sender: the list cannot be read (prmUnreadable), or could not be
// written. Names where the list is.
QString fncNotListedText(bool prmUnreadable, const DbError &prmFault, const clsTranslate *prmTranslate);
// Takes these documents off the list.
[[nodiscard]] DbError fncForget(const QStringList &prmFiles);
// The documents on the list in their canonical form, in the order they
// joined it; a list that cannot be read gives what could be read (nothing)
// and its fault in prmFault.
QStringList fncRecorded(DbError *prmFault = nullptr);

// What a start found on the list besides the documents that wait again.
struct KeptReport {
    QStringList gone;     // no longer there
    QStringList refused;  // named what no hand-over may name (a system file, one hidden in the home, a link,
                          // no plain file, no full path)
    QString unreadableList; // the list, when it could not be read: nothing of it waits, and it stays as it is
    bool isEmpty() const { return gone.isEmpty() && refused.isEmpty() && unreadableList.isEmpty(); }
};

// At a start: every document on the list waits again, wherever it lies,
// as if it had just been handed over, and the log names it. Each passes
// the checks a handed-over document passes; one that is gone meanwhile,
// or that no hand-over could name, is named in the log and in prmReport,
// and taken off the list, so that it is told once. A list that an older
// version of the program left in the temporary folder is taken in too.
// The documents that wait again.
QStringList fncTakeKept(MainState &prmState, KeptReport *prmReport = nullptr);

// What the person is told of a start's report, in their language; empty
// when there is nothing to tell.
QString fncKeptReportText(const KeptReport &prmReport, const clsTranslate *prmTranslate);

// Whether the file lies right in one of the program's own folders (the
// waiting folder, the temporary folder), as a plain file and no link:
// only such a file is the program's to delete. A copy an add-in made there
// of a document never saved is the only copy of its text.
bool fncIsOwnCopy(const QString &prmFile);

// A name as a box shows it: a name comes from outside and may hold any
// bytes, so what cannot be printed is shown as its number (\x1B,
// \u{202E}) and a long name is shortened in its middle.
QString fncShownName(const QString &prmFile);
// Names as a box shows them, one a line, and no more than a screen holds.
QString fncShownNames(const QStringList &prmFiles);

// The documents as the question about them shows them: one a line, each
// with its size ("/home/an/brief.pdf (340 KB)"); one that is gone meanwhile
// by its name alone.
QString fncListWithSizes(const QStringList &prmFiles);

} // namespace WaitingDocuments
