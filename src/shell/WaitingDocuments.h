#pragma once

#include "MainState.h"

// The documents of a store command that wait for a dossier: forgotten once
// a dossier took them, or thrown away when the user does not want them.
namespace WaitingDocuments {

// Forgets the waiting documents; the files stay where they are.
void fncRelease(MainState &prmState);

// Deletes the waiting files and forgets them. Only a file in the program's
// own temporary folder is the program's to delete; a document that waits
// from anywhere else is only forgotten.
void fncDiscard(MainState &prmState);

} // namespace WaitingDocuments
