#pragma once

#include "DbConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

// One dossier written out as an ordinary folder tree that can be read
// without the program: a folder per dossier tab, in it the folders of the
// tab's document trees, and every stored document copied under its
// description. The tree is read from the database first and held in
// memory, then written; it belongs to the one export that builds it.
//
// It lives beside the dossier window, which starts it from its options
// menu.

struct clsFileOrDir;

// A folder's contents: an ordered list of folders and documents, kept in
// the order they were added. Positions count from 1.
class clsFilesAndDirs : public QList<clsFileOrDir> {
public:
    // Makes a new item, appends it (under prmKey when that is not empty)
    // and returns it. prmFullPath is where the store keeps a document,
    // relative to its root: "yyyymmdd/type/DocId.type".
    clsFileOrDir &Add(const QString &Description, const QString &FullPath, const QString &FileType, bool IsDirectory,
                      const clsFilesAndDirs &Contents, const QString &sKey = QString());
    // By 1-based position, or by key; nullptr when there is none.
    clsFileOrDir *Item(qint32 prmIndex);
    clsFileOrDir *Item(const QString &prmKey);
    qint32 Count() const { return qint32(size()); }
    // By 1-based position, or by key: false when there was none.
    bool Remove(qint32 prmIndex);
    bool Remove(const QString &prmKey);
};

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
    clsFilesAndDirs Contents;
    // The key it was added under; empty for none.
    QString Key;

    // The document's file relative to the store's root,
    // "yyyymmdd/type/DocId.type"; empty for folders and for a document
    // without its row.
    QString FullPath() const;
    // Takes a relative path of that form apart; false (and nothing
    // changed) for any other text.
    bool setFullPath(const QString &prmFullPath);
};

namespace modCopyToWindows {

// Builds the tree of the dossier whose RefId is prmDossierReferenceId and
// whose type key is prmDossierType: one folder per tab in tab order, each
// holding the items of every document tree filed under the tab's key. 0,
// or the error number of the first statement the database refused (the
// tree then holds what was read).
[[nodiscard]] qint32 fncGetDossierTree(qint32 prmDossierReferenceId, clsFilesAndDirs &prmTree,
                                       const DbConnection &prmDbConnection, const QString &prmDossierType);

// The steps of fncGetDossierTree, each appending to the list it is given;
// 0 or the error number of the first statement the database refused.
// The dossier's tabs, one folder each:
[[nodiscard]] qint32 fncAddDossierTabs(qint32 prmDossierReferenceId, clsFilesAndDirs &prmList,
                                       const DbConnection &prmDbConnection, const QString &prmDossierType);
// The document trees filed under one tab's key:
[[nodiscard]] qint32 fncAddTabRelations(const QString &prmDossierType, qint32 prmRefTabId, clsFilesAndDirs &prmList,
                                        const DbConnection &prmDbConnection);
// The trees of one relation row (DbRelId):
[[nodiscard]] qint32 fncAddRelationTrees(qint32 prmDbRelId, clsFilesAndDirs &prmList,
                                         const DbConnection &prmDbConnection);
// One tree: its top item gives no folder, its items land in the list.
[[nodiscard]] qint32 fncAddTree(qint32 prmTreeId, clsFilesAndDirs &prmList, const DbConnection &prmDbConnection);
// The items below one parent item, folders with their contents:
[[nodiscard]] qint32 fncAddTreeItems(qint32 prmParentId, clsFilesAndDirs &prmList,
                                     const DbConnection &prmDbConnection);
// Fills a document item from its tblDocument row (type, insert date,
// DocId); an item without a row keeps them empty.
[[nodiscard]] qint32 fncGetDocument(qint32 prmDocId, clsFileOrDir &prmItem, const DbConnection &prmDbConnection);

// Writes the items of prmTree into the folder prmPath (made when missing),
// copying each document from the store rooted at prmSourcePath. Names are
// the descriptions made safe for a file name, the document type as well
// where it is the extension, and always right inside their folder; a name
// that is taken, or that cannot be one, gets " (1)", " (2)" ... until it
// is free, so nothing already there is replaced. A document whose stored
// file is missing is left out. 0, or the error number of the first item
// that could not be written; the other items are still written.
//
// prmFailures, when given, receives one line per item that was not
// written (missing stored files included), its place in the tree first,
// so that the caller can show them all at once at the end.
[[nodiscard]] qint32 fncCopyTreeToFolder(const clsFilesAndDirs &prmTree, const QString &prmPath,
                                         const QString &prmSourcePath, QStringList *prmFailures = nullptr);

} // namespace modCopyToWindows
