#pragma once

#include "ProcessRunner.h"

#include <QString>

#include <functional>

// Hands a file, folder or address to the desktop with a verb.
namespace modShellFunctions {

// Verbs, compared without case:
// - "open" (also an empty verb): the file, folder or address goes to the
//   user's program for it, whatever its modes say: a document is never
//   run as a program (fncStartProgram is for that).
// - "explore": the folder is shown in the file manager.
// - "print" and "printto": the file goes to the printer named in
//   prmParameters (the default printer when empty).
// The program is always started with an argument vector, never through a
// shell. 1 when the request was handed on, 0 when not.
[[nodiscard]] qint32 fncShellExecute(const QString &prmVerb, const QString &prmFile,
                                     const QString &prmParameters = QString(),
                                     ProcessRunner &prmRunner = ProcessRunner::instance());

// Hands a file to the user's program for its type as the verb "open"
// does. When the desktop's opener then ends saying it did not open it (no
// program opens that type, or that program failed), prmNotOpened gets the
// opener's exit code from the event loop. 1 when the file was handed on, 0
// when not (no opener at all).
[[nodiscard]] qint32 fncOpenWatched(const QString &prmFile, std::function<void(int exitCode)> prmNotOpened,
                                    ProcessRunner &prmRunner = ProcessRunner::instance());

// Starts a program file (the companion programs next to the main
// program) with prmParameters as its arguments, in the program's folder.
// 1 when it started, 0 when it is no program or did not start.
[[nodiscard]] qint32 fncStartProgram(const QString &prmProgram, const QString &prmParameters = QString(),
                                     ProcessRunner &prmRunner = ProcessRunner::instance());

} // namespace modShellFunctions
