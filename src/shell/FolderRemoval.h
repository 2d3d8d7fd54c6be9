#pragma once

#include <QString>

// Removing folders the program owns: the local copy of the document store
// when the dossiers copied there are no longer wanted. Symbolic links are
// removed as links and never followed, so a link inside the tree that
// points elsewhere costs only the link.
namespace FolderRemoval {

// Deletes the files of a folder (everything in it that is not a folder).
// The result of the last deletion: 1 when it succeeded, 0 when it failed;
// 0 when there was nothing to delete.
[[nodiscard]] qint32 fncDeleteFilesInFolder(const QString &prmPath);

// Deletes a folder with everything in it: 1 when the folder itself was
// removed at the end, 0 when not (a link in the folder's own place is not
// followed and not removed).
[[nodiscard]] qint32 fncDeleteFolderTree(const QString &prmPath);

// Why the local document folder may not be deleted at start-up, or an
// empty text when it may: the root, the home folder, a link, and a folder
// that is, holds or lies inside the shared document root are refused.
// Paths are compared in their canonical form.
QString localFolderRefusal(const QString &prmLocalFolder, const QString &prmSharedRoot);

// What deleting the local document folder would lose: the files below
// prmLocalFolder (paths relative to it) that the shared root does not hold
// at the same place with the same bytes. Links are left out: removing one
// loses nothing.
QStringList fncNotCopies(const QString &prmLocalFolder, const QString &prmSharedRoot);

// Deletes from prmLocalFolder what is only a copy of the shared root (see
// fncNotCopies) and the folders that are then empty, the local folder
// itself too when nothing is left in it; every other file stays. The files
// that stayed, relative to prmLocalFolder.
QStringList fncDeleteCopies(const QString &prmLocalFolder, const QString &prmSharedRoot);

} // namespace FolderRemoval
