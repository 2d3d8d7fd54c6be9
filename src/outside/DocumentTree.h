#pragma once

#include "DbConnection.h"
#include "ProgramHolds.h"
#include "Recordset.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// One folder, note or document of a document tree, with the facts of its
// document row when it stands for one.
struct DocumentTreeNode {
    qint32 treeItemId = 0;
    qint32 parentId = 0;
    QString itemType;
    // The document's id; 0 for a folder.
    qint32 itemId = 0;
    QString description;
    // Of the document row; 0 and empty for a folder, or for an item whose
    // row is gone.
    qint32 docId = 0;
    QString docType;
    qint32 insertDate = 0;
    QString insertedBy;
    QList<DocumentTreeNode> children;

    bool isDocument() const { return itemId != 0; }
};
// Its members move as bytes, so a list of thousands grows without copying
// them one by one.
Q_DECLARE_TYPEINFO(DocumentTreeNode, Q_RELOCATABLE_TYPE);

// The rows behind the documents of one dossier tab, filed under a key:
//     tblDossierDbRelation.dbKey → DbRelId
//     tblDossierRelations.DossierId = DbRelId → TreeId
//     tblTree.TreeId → TopItemId
//     tblTreeItem.ParentId = TopItemId → the first level; a folder's
//     children carry its TreeItemId; an item with an ItemId stands for the
//     tblDocument row of that DocId.
// Every row gets its stable id equal to its key, and a GUID, as every
// reader of these tables expects. Functions answer 0 or an error number and
// leave the engine's error in *prmError.
namespace DocumentTree {

// The item of items, or of their children at any depth, with that
// TreeItemId; nullptr when there is none.
const DocumentTreeNode *fncFindNode(const QList<DocumentTreeNode> &prmItems, qint32 prmTreeItemId);

// The kinds of items the view makes.
inline const QString kFolderType = QStringLiteral("Tab");
inline const QString kNoteType = QStringLiteral("nnt");
inline const QString kDocumentType = QStringLiteral("Document");
// The kind of the relation row that leads to a tree.
inline const QString kTreeRelation = QStringLiteral("Tree");

// Finds the tree filed under prmKey: 0 with its ids, 1 when there is none;
// *prmMissing then names the first row that is not there: 1 the key's
// relation row, 2 the row that relates it to a tree, 3 the tree.
[[nodiscard]] qint32 fncFindTree(const DbConnection &prmDbConnection, const QString &prmKey, qint32 &prmTreeId,
                   qint32 &prmTopItemId, DbError *prmError = nullptr, qint32 *prmMissing = nullptr);

// Finds the tree filed under prmKey, or makes the rows it lacks (titled
// prmTitle; the relation row of the kind prmRelationType). Two programs that
// open the same new tab at once make one tree: the look-up and the rows are
// one unit of work under a lock.
[[nodiscard]] qint32 fncOpenOrCreate(const DbConnection &prmDbConnection, const QString &prmKey, const QString &prmTitle,
                       qint32 &prmTreeId, qint32 &prmTopItemId, DbError *prmError = nullptr,
                       const QString &prmRelationType = kTreeRelation);

// The statements a tab's opening runs: the look-up of its tree by the key
// (one value, the key) and the items of one level (one value, the parent's
// TreeItemId). A benchmark reads them as the engine alone would.
QString fncLookUpSql();
QString fncItemsBelowSql();

// The items below prmParentId, folders with their children.
qint32 fncLoad(const DbConnection &prmDbConnection, qint32 prmParentId, QList<DocumentTreeNode> &prmItems,
               DbError *prmError = nullptr);

// The top item of the tree prmTreeId and the tree's title: 0 with them, 1
// when there is no such tree.
qint32 fncTopItemOf(const DbConnection &prmDbConnection, qint32 prmTreeId, qint32 &prmTopItemId,
                    QString *prmDescription = nullptr, DbError *prmError = nullptr);

// How many documents the tree filed under prmKey holds, at any depth: 0
// for a key without a tree, -1 when the database could not tell.
qint32 fncCountDocuments(const DbConnection &prmDbConnection, const QString &prmKey);

// Adds an item below prmParentId and gives its TreeItemId.
qint32 fncAddItem(const DbConnection &prmDbConnection, qint32 prmParentId, const QString &prmType,
                  qint32 prmItemId, const QString &prmDescription, qint32 &prmTreeItemId, DbError *prmError = nullptr);

// Adds a document row and gives its DocId (the name of its file). The row
// carries prmGuid as its DocGuid when one is given (a new one otherwise),
// so that a file staged before the row was made can be tied to it.
qint32 fncAddDocument(const DbConnection &prmDbConnection, const QString &prmType, const QString &prmDescription,
                      qint32 prmInsertDate, qint32 prmInsertTime, const QString &prmInsertedBy, qint32 &prmDocId,
                      DbError *prmError = nullptr, const QString &prmGuid = QString());

// The committed document row whose DocGuid is prmGuid: 0 with its DocId,
// type and insert date, 1 when there is none, else the error number.
[[nodiscard]] qint32 fncFindDocumentByGuid(const DbConnection &prmDbConnection, const QString &prmGuid,
                                           qint32 &prmDocId, QString &prmType, qint32 &prmInsertDate,
                                           DbError *prmError = nullptr);

// Takes back a document that was committed but whose file could not be
// put in place: its tree item and its row, in one unit of work.
qint32 fncRemoveUnplacedDocument(const DbConnection &prmDbConnection, qint32 prmDocId, qint32 prmTreeItemId,
                                 DbError *prmError = nullptr);

// The first folder called prmDescription (without case) right below
// prmParentId: its TreeItemId, or 0 when there is none.
qint32 fncFindFolder(const DbConnection &prmDbConnection, qint32 prmParentId, const QString &prmDescription);

// One item with the facts of its document: 0, 1 when there is no such
// item, or an error number.
[[nodiscard]] qint32 fncReadItem(const DbConnection &prmDbConnection, qint32 prmTreeItemId, DocumentTreeNode &prmItem,
                                 DbError *prmError = nullptr);

// The top item of the tree that holds prmTreeItemId (the item itself when
// it has no parent): 0 with it, 1 when the item is gone or its way up is
// broken, or an error number.
[[nodiscard]] qint32 fncTopOf(const DbConnection &prmDbConnection, qint32 prmTreeItemId, qint32 &prmTopItemId,
                              DbError *prmError = nullptr);

// Takes an item out of its tree with everything below it. Only tree items
// go: the document rows and their files stay, so a document taken out of
// every tree is one that belongs to no dossier.
qint32 fncRemoveItem(const DbConnection &prmDbConnection, qint32 prmTreeItemId, DbError *prmError = nullptr);

// Hangs an item, with what lies below it, under prmParentId.
qint32 fncMoveItem(const DbConnection &prmDbConnection, qint32 prmTreeItemId, qint32 prmParentId,
                   DbError *prmError = nullptr);

// Gives an item a new description, and its document row (prmDocId, 0 for
// a folder) the same one.
qint32 fncSetDescription(const DbConnection &prmDbConnection, qint32 prmTreeItemId, qint32 prmDocId,
                         const QString &prmDescription, DbError *prmError = nullptr);

// Takes every document out of the tree filed under prmKey (its folders
// stay): the documents of a tab that is deleted then belong to no dossier.
// 0, also for a key without a tree, or an error number.
[[nodiscard]] qint32 fncRemoveDocuments(const DbConnection &prmDbConnection, const QString &prmKey,
                                        DbError *prmError = nullptr);

// Inserts one row with a new GUID in prmGuidColumn (prmGuid when given),
// takes its key as the engine numbered it (or, where the engine tells none,
// reads it back by that GUID) and copies the key into prmStableColumn: the
// key, or 0 with *prmError set. The row's other values are bound, never
// pasted in.
qint32 insertWithStableId(const DbConnection &prmDbConnection, const QString &prmTable, QStringList prmColumns,
                          QVariantList prmValues, const QString &prmKeyColumn, const QString &prmGuidColumn,
                          const QString &prmStableColumn, DbError *prmError, const QString &prmGuid = QString());

// The documents of items and of their folders at any depth, in tree order.
void fncCollectDocuments(const QList<DocumentTreeNode> &prmItems, QList<const DocumentTreeNode *> &prmDocuments);

// How many of prmDocuments count for a checklist item: those whose
// description begins (without case) with one of the item's descriptions
// to check (TAB-separated), or with the item's own text when it names
// none.
qint32 fncCheckListCount(const QList<const DocumentTreeNode *> &prmDocuments, const QString &prmDescription,
                         const QString &prmDescriptionsToCheck);

// One checklist row of the dossier tab prmTabRefId, with a new GUID; the
// caller holds the checklist lock ("archivon-checklist-") in a unit of
// work, so that a tab's rows are made once however many programs make
// them. prmWhen is the check's time as the rows keep it.
DbError fncAddCheckListRow(const DbConnection &prmDbConnection, qint32 prmTabRefId, qint32 prmOrder,
                           const QString &prmDescription, const QString &prmType, qint32 prmNeeded, qint32 prmPresent,
                           const QDateTime &prmWhen, const QString &prmUser, const QString &prmDescriptionsToCheck);

// A lock of the whole database for work that must happen once across
// programs (a new tree, a tab's checklist rows). On the file database the
// unit of work that follows holds the write lock already; on a server this
// is a named lock, let go when the object goes.
class WorkLock {
public:
    WorkLock(const DbConnection &connection, const QString &name);
    ~WorkLock();
    WorkLock(const WorkLock &) = delete;
    WorkLock &operator=(const WorkLock &) = delete;
    bool isHeld() const { return m_held; }
    const DbError &error() const { return m_error; }

private:
    DbConnection m_connection;
    QString m_name;
    bool m_named = false;
    bool m_held = false;
    DbError m_error;
    // On either engine: nothing may wait for a person under the lock.
    std::unique_ptr<ProgramHolds::Hold> m_hold;
};

} // namespace DocumentTree
