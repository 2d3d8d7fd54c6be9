#pragma once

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

// The documents as the question about them shows them: one a line, each
// with its size ("/home/an/brief.pdf (340 KB)"); one that is gone meanwhile
// by its name alone.
QString fncListWithSizes(const QStringList &prmFiles);

} // namespace WaitingDocuments
