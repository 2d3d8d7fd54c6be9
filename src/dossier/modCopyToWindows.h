#pragma once

#include "DbConnection.h"

#include <QList>
#include <QString>

// One dossier written out as an ordinary folder tree that can be read
// without the program: a folder per dossier tab, in it the folders of the
// tab's document trees, and every stored document copied under its
// description. The tree is read from the database first and held in
// memory, then written; it belongs to the one export that builds it.
//
// It lives beside the dossier window, which starts it from its options
// menu.

// One folder or document of the tree.
struct clsFileOrDir {
    bool IsDirectory = false;
    // The name on disk, before it is made safe.
    QString Description;
    // A document's type, which is its file's extension; empty for folders.
    QString FileType;
    // Where the store keeps a document: its DocId and insert date
    // (yyyymmdd); 0 for folders, and for a document whose row is gone.
    qint32 DocId = 0;
    qint32 InsertDate = 0;
    // A folder's contents, in order.
    QList<clsFileOrDir> Contents;
};
using clsFilesAndDirs = QList<clsFileOrDir>;

namespace modCopyToWindows {

// Builds the tree of the dossier whose RefId is prmDossierReferenceId and
// whose type key is prmDossierType: one folder per tab in tab order, each
// holding the items of every document tree filed under the tab's key. 0,
// or the error number of the first statement the database refused (the
// tree then holds what was read).
[[nodiscard]] qint32 fncGetDossierTree(qint32 prmDossierReferenceId, clsFilesAndDirs &prmTree,
                                       const DbConnection &prmDbConnection, const QString &prmDossierType);

// Writes the items of prmTree into the folder prmPath (made when missing),
// copying each document from the store rooted at prmSourcePath. Names are
// the descriptions made safe for a file name; a name that is taken, or that
// cannot be one, gets " (1)", " (2)" ... until it is free, so nothing
// already there is replaced. A document whose stored file is missing is
// left out. 0, or the error number of the first item that could not be
// written; the other items are still written.
[[nodiscard]] qint32 fncCopyTreeToFolder(const clsFilesAndDirs &prmTree, const QString &prmPath,
                                         const QString &prmSourcePath);

} // namespace modCopyToWindows
