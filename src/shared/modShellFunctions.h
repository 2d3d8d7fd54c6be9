#pragma once

#include "ProcessRunner.h"

#include <QString>

// Hands a file, folder or address to the desktop with a verb.
namespace modShellFunctions {

// Verbs, compared without case:
// - "open" (also an empty verb): a program file with its execute bit is
//   started with prmParameters as its arguments; anything else (a
//   document, a folder, an address) goes to the user's program for it.
// - "explore": the folder is shown in the file manager.
// - "print" and "printto": the file goes to the printer named in
//   prmParameters (the default printer when empty).
// The program is always started with an argument vector, never through a
// shell. 1 when the request was handed on, 0 when not.
qint32 fncShellExecute(const QString &prmVerb, const QString &prmFile, const QString &prmParameters = QString(),
                       ProcessRunner &prmRunner = ProcessRunner::instance());

} // namespace modShellFunctions
