#pragma once

#include "DbError.h"

#include <QString>
#include <QtGlobal>

class PromptService;

// The program's one layer over the file system for single files and folder
// paths, and the home of its private temporary folder. It keeps no state.
//
// Paths are Linux paths: "/" separates folders and there are no drive
// letters. A "system result" is 1 when the operation succeeded and 0 when
// it failed, as the callers have always read it.

namespace FileHandling {

// Operation codes and flags of fncShFileOperation.
constexpr qint32 FO_MOVE = 1;
constexpr qint32 FO_RENAME = 4;
constexpr qint32 FOF_NOCONFIRMATION = 0x10;
constexpr qint32 FOF_FILESONLY = 0x80;
constexpr qint32 FOF_SIMPLEPROGRESS = 0x100;

// Copies a file. The copy is written under a temporary name beside the
// target and renamed into place, so that a failed copy never leaves a
// half-written target; without prmOverwrite an existing target stays as it
// was and the result is 0. The copy never carries an execute bit.
[[nodiscard]] qint32 fncCopyFile(const QString &prmSource, const QString &prmTarget, bool prmOverwrite);

// Window handle 0: moves the file, also onto another file system, and
// refuses an existing target (system result). Any other handle: the shell
// operation FO_MOVE, which asks through prmPrompts before it replaces an
// existing target.
[[nodiscard]] qint32 fncMoveFile(const QString &prmSource, const QString &prmTarget, quintptr prmHwnd = 0,
                                 PromptService *prmPrompts = nullptr);

// The shell operation FO_RENAME without a question: an existing target is
// replaced.
[[nodiscard]] qint32 fncRenameFile(const QString &prmSource, const QString &prmTarget, quintptr prmHwnd = 0);

[[nodiscard]] qint32 fncDeleteFile(const QString &prmFile);
// Deletes the file when it exists; always 0, every error is passed over.
qint32 fncDeleteFileIfExists(const QString &prmFile);
// Creates every missing folder of the path: 0, or -1 when a folder could
// not be made (those made before stay).
[[nodiscard]] qint32 fncCreatePath(const QString &prmPath);
// Removes an empty folder (system result).
[[nodiscard]] qint32 fncRemoveDirectory(const QString &prmPath);

// Yes when a file (not a folder) of that name exists; no for an empty text
// and on any error.
bool fncFileExists(const QString &prmPath);
bool fncFolderExists(const QString &prmPath);

// Creates a new, empty file of a name nobody uses in the temporary folder,
// with the extension asked for ("tmp" when it is empty), and gives its full
// path: 0. A failure is logged and answered with its error number, and
// prmFileName is emptied, so that no caller writes to a stale name.
[[nodiscard]] qint32 fncGetTempFile(QString &prmFileName, const QString &prmExtension);

// The program's temporary folder, made when missing, with a trailing "/":
// 0. A failure is logged and answered with its error number; prmPath is
// then left as it was.
//
// The folder is private to the user: $XDG_RUNTIME_DIR/Archivon/, or
// /tmp/Archivon-<uid>/ where there is no runtime folder; mode 0700, owned
// by the user, never a symbolic link. When another user (or a link, or a
// file) holds that name first, it is left alone and the user gets a
// folder of a unique name beside it ("Archivon-<uid>-XXXXXX"), which the
// log names and the user's cache folder remembers, so that every program
// of the user goes on finding the same one. The main program, the
// automation library and the add-in all find it here. Hidden working files
// that a stopped program left in it are swept each time.
[[nodiscard]] qint32 fncGetTempPath(QString &prmPath);

// The folder for private copies of whole databases that live only as long
// as the work that reads them (a database being imported), made when
// missing, with a trailing "/": the user's cache folder's Archivon/
// ($XDG_CACHE_HOME, by default ~/.cache), mode 0700, the user's own and no
// link. It lies with the home on a disk that holds files the size of an
// office, where the temporary folder is often a small file system in
// memory; what is in it may go at any time without loss. 0, or the error
// number (logged); prmPath is then left as it was.
[[nodiscard]] qint32 fncGetDatabaseCopyPath(QString &prmPath);

// The folder where documents handed to the main program wait to be stored
// between sessions, made when missing, with a trailing "/": 0, or the
// error number (logged); prmPath is then left as it was.
//
// Unlike the temporary folder it outlives a log-out and a reboot:
// $XDG_STATE_HOME/Archivon/waiting/, or ~/.local/state/Archivon/waiting/
// without that variable; the user's alone (0700), its owner checked, never
// a symbolic link. The add-in saves its copies here and the main program
// keeps its list of the documents that wait beside it
// ($XDG_STATE_HOME/Archivon/). Hidden working files a stopped program left
// in it are swept each time.
[[nodiscard]] qint32 fncGetWaitingPath(QString &prmPath);

// Moves (FO_MOVE) or renames (FO_RENAME) a file, replacing an existing
// target; without FOF_NOCONFIRMATION the person is asked first through
// prmPrompts (without one the target stays). 0 when it ran, 1 when the
// person declined, else the error number.
[[nodiscard]] qint32 fncShFileOperation(quintptr prmHwnd, qint32 prmFunction, const QString &prmSource,
                                        const QString &prmTarget, qint32 prmFlags,
                                        PromptService *prmPrompts = nullptr);

// The path without its last "/"-separated item and that "/" ("/" for an
// item right under the root). A path without any "/" has no parent folder:
// the empty text, and *prmOk false.
QString fncGetParentFolder(const QString &prmPath, bool *prmOk = nullptr);

// A file-name extension that cannot lead anywhere else: letters, digits,
// "_" and "-" only.
bool isPlainExtension(const QString &prmExtension);

// The result of a file-system step that failed: its errno number, which
// callers compare (EEXIST, EXDEV, EWOULDBLOCK ...), and "path: the cause"
// as its description; no error for 0.
[[nodiscard]] DbError errnoError(int prmNumber, const QString &prmPath);

// Puts what was written to prmPath on the disk, and its name in its folder
// too, before anyone is told of the file: after a power cut a file that was
// handed over or listed is there whole, not empty. No error, or the errno
// number with the path that could not be synced.
[[nodiscard]] DbError fncSyncToDisk(const QString &prmPath);

// Whether the two files hold the same bytes; false when either cannot be
// read.
[[nodiscard]] bool fncSameBytes(const QString &prmOne, const QString &prmOther);

// Hidden working files. A file that is on its way to its place (a copy
// beside its target, a document waiting for its row, a TIFF being
// extended) is written under a hidden name that begins with hiddenPrefix()
// and is held by the program writing it: open, with a lock on it, from its
// making until placeFile puts it in place or a delete function removes it.
// A program that stops, however it stops, lets go of what it held, so
// that fncSweepHiddenFiles can tell a leftover from a file being written.
QString hiddenPrefix();

// Copies a regular file into a new file beside prmTarget (in its folder),
// under a hidden name nobody else uses, and gives that name: no error, or
// the errno number with the source (when it could not be read) or the
// folder (nothing is left behind then). The new file has the source's
// read and write bits and no others, and is held (see above).
[[nodiscard]] DbError copyBeside(const QString &prmSource, const QString &prmTarget, QString &prmTemporary);
// The same into prmFolder under the hidden name hiddenPrefix() + prmName
// (a new random name when prmName is empty); EEXIST when that name is
// taken.
[[nodiscard]] DbError copyToHiddenFile(const QString &prmSource, const QString &prmFolder, const QString &prmName,
                                       QString &prmPath);
// The same into the folder held open as prmFolderFd (see realFolderBelow),
// whose path is prmFolder: the copy is made relative to that descriptor,
// exclusively and never through a link, so that whatever the folder's
// name leads to meanwhile cannot receive it. prmMode: the copy's read and
// write bits; -1 for the source's.
[[nodiscard]] DbError copyToHiddenFileAt(const QString &prmSource, int prmFolderFd, const QString &prmFolder,
                                         const QString &prmName, QString &prmPath, int prmMode = -1);
// A new, empty hidden file in prmFolder, named as above, held: no error,
// or the errno number with the folder.
[[nodiscard]] DbError createHiddenFile(const QString &prmFolder, const QString &prmName, QString &prmPath);
// Takes hold of a hidden file that another program left: no error when
// this program holds it now, EWOULDBLOCK while a program (this one too)
// holds it, or another errno number (ENOENT when it is gone).
[[nodiscard]] DbError holdHiddenFile(const QString &prmPath);
// Lets go of a held file without removing it.
void releaseHiddenFile(const QString &prmPath);
// Removes the hidden working files in prmFolder that no program holds:
// copies a stopped program left. The number removed.
qint32 fncSweepHiddenFiles(const QString &prmFolder);

// The path of a file named prmName right inside prmFolder, with the name
// made safe by SimpelFunc::fncSafeFileName and cut to what the file system
// takes (FileNames::fncFit: by bytes, at a character boundary, keeping the
// extension); empty when the name cannot be one: empty, "." or "..", or
// holding a NUL character. Every name made from data (a description, a
// subject, a cover-sheet value) goes through here, so that it can never
// lead out of its folder nor be refused for its length. A caller that
// numbers names ("name (2)") fits the name with room for the number first.
QString safePathIn(const QString &prmFolder, const QString &prmName);

// Whether prmPath lies inside prmFolder once both are resolved (links
// followed, "." and ".." gone); no when either does not exist.
bool isInsideFolder(const QString &prmPath, const QString &prmFolder);

// The folder prmRelative ("20240506/pdf") below the folder prmTop, entered
// one level at a time without ever following a link below prmTop (prmTop
// itself may be one: where it leads is its owner's choice). With prmMake a
// missing level is made (prmMode before the umask), prmTop too. A link, or
// anything else that is no folder, found in the way is refused: ELOOP
// (ENOTDIR) with its path, and nothing is made below it. With prmFolder
// the caller gets an open descriptor of the folder, to place files in it
// wherever its name may lead meanwhile, and closes it.
[[nodiscard]] DbError realFolderBelow(const QString &prmTop, const QString &prmRelative, bool prmMake,
                                      int *prmFolder = nullptr, unsigned prmMode = 0777);

// placeFile between two folders held open (realFolderBelow): the held file
// named prmTemporary, lying in prmFromFolder, takes the name prmName in
// prmToFolder. No error, or the errno number with prmTarget (the name the
// caller knows the place by).
[[nodiscard]] DbError placeFileAt(const QString &prmTemporary, int prmFromFolder, int prmToFolder,
                                  const QString &prmName, const QString &prmTarget, bool prmReplace);

// Puts the finished file at prmTemporary in the place of prmTarget, in one
// step: renamed over it when prmReplace, else only when prmTarget does not
// exist. No error, or the errno number with the target (EEXIST for a
// target that exists, EXDEV for one on another file system). A held file
// is let go once it is in place.
[[nodiscard]] DbError placeFile(const QString &prmTemporary, const QString &prmTarget, bool prmReplace);

} // namespace FileHandling
