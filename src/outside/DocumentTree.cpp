/*
 * Keeps trees of folders and documents in the database: finds or makes the tree of a key, loads
 * it, and adds, moves, renames and removes its items. A key row leads through a relation row to a
 * tree row and from there to a top item, below which the items hang by ParentId. Functions that
 * answer a status give 0 for done, 1 for not found and otherwise an error number, with the details
 * in an optional DbError. New trees, items, relations and documents go through one insert helper
 * that gives each row a stable id, and the tables refer to one another by those ids.
 */
#include "DocumentTree.h"

#include "DbInsert.h"
#include "PreparedStatement.h"
#include "modCreateGuid.h"
#include "modData.h"

#include <limits>

namespace DocumentTree {

namespace {

// Hands the error to a caller that asked for it and turns it into a status. An error without a
// number becomes adErrEngine, so that a failure is not answered as 0, which means done.
qint32 fail(const DbError &error, DbError *prmError)
{
    if (prmError)
        *prmError = error;
    return error.number ? error.number : ado::adErrEngine;
}

// A recordset that did not open may carry no error of its own; the given text then takes its
// place.
DbError errorOf(const RecordsetPtr &rs, const QString &otherwise)
{
    return rs->lastError().isError() ? rs->lastError() : DbError{ado::adErrEngine, otherwise, {}};
}

RecordsetPtr query(const DbConnection &connection, const QString &sql, const QVariantList &values)
{
    return modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
}

// The first value of the first row: 0 with it, 1 without a row.
qint32 firstValue(const DbConnection &connection, const QString &sql, const QVariantList &values, qint32 &value,
                  DbError *prmError)
{
    const RecordsetPtr rs = query(connection, sql, values);
    if (!rs->isOpen())
        return fail(errorOf(rs, QStringLiteral("The tree could not be read.")), prmError);
    if (rs->Eof())
        return 1;
    // A null reads as 0 here. fncTopOf relies on that: an item whose ParentId is null counts as a
    // top item, just like one with 0.
    value = rs->Fields(0).Value().toInt();
    return 0;
}

// The relation row of the key and the tree it leads to; each 0 when missing.
// One statement walks the chain: the key's first row (by its key), that
// row's first relation to a tree and that tree's first row. A part that is
// missing reads as null, so the first row tells which one it is; a key row
// without its DbRelId leads where the number 0 does.
qint32 lookUp(const DbConnection &connection, const QString &key, qint32 &dbRelId, qint32 &treeId,
              qint32 &topItemId, DbError *prmError, qint32 *prmMissing = nullptr)
{
    // Cleared first, so that each part the chain does not reach stays 0 for the caller.
    dbRelId = treeId = topItemId = 0;
    // Every tab opened runs it: kept prepared.
    PreparedStatement chain(connection, fncLookUpSql(), Prepare::Kept);
    if (!chain.exec({key}))
        return fail(chain.lastError(), prmError);
    // Names the first part that is missing: 1 for the key row, 2 for a relation to a tree, 3 for
    // the tree's own row. Each part found moves the number on to the next one, and a whole chain
    // ends at 0.
    qint32 missing = 1;
    if (chain.next()) {
        // Kept even when the rest of the chain is missing, so that fncOpenOrCreate can hang a new
        // relation on the existing key row and does not add a second one.
        dbRelId = chain.value(0).toInt();
        missing = 2;
        if (!chain.value(1).isNull()) {
            treeId = chain.value(2).toInt();
            missing = 3;
            // A relation may name tree 12 while tblTree has no row 12. The tree id then goes back
            // to 0, so that the caller gets no id that leads nowhere.
            if (chain.value(3).isNull())
                treeId = 0;
            else {
                topItemId = chain.value(4).toInt();
                missing = 0;
            }
        }
    }
    // The loop-free read above cannot tell a failed read from a missing row. Without this test a
    // failure would pass as "not there", and fncOpenOrCreate would go on to make another tree.
    if (chain.lastError().isError())
        return fail(chain.lastError(), prmError);
    chain.finish();
    // prmMissing is written only when the answer is 1; after 0 or an error it still holds what the
    // caller put in it.
    if (missing != 0 && prmMissing)
        *prmMissing = missing;
    return missing == 0 ? 0 : 1;
}

// Counts the documents below parentId with one query for each item it enters. path holds the ids
// from the starting point down to the current parent, added before a descent and taken off after
// it, so it stops circles only. Items that carry a document are entered as well as folders, unlike
// in loadBelow.
qint32 countBelow(const DbConnection &connection, qint32 parentId, QList<qint32> &path)
{
    const RecordsetPtr rs = query(connection,
                                  QStringLiteral("select TreeItemId, ItemId from tblTreeItem where ParentId = ?"),
                                  {parentId});
    if (!rs->isOpen())
        return -1;
    qint32 count = 0;
    for (; !rs->Eof(); rs->MoveNext()) {
        const qint32 treeItemId = rs->Fields(0).Value().toInt();
        if (rs->Fields(1).Value().toInt() != 0)
            ++count;
        // A folder that names one of its own ancestors would never end.
        if (treeItemId == 0 || path.contains(treeItemId))
            continue;
        path.append(treeItemId);
        const qint32 below = countBelow(connection, treeItemId, path);
        path.removeLast();
        // Tested before the sum: a -1 added to count would pass as a number of documents that is
        // one too low.
        if (below < 0)
            return -1;
        count += below;
    }
    return count;
}

// Items with the facts of their documents, which are joined on their
// stable id: a tree copied into another database keeps pointing at the
// same documents there. The condition on the items follows.
const QString kItemsWithDocuments =
    QStringLiteral("select i.TreeItemId, i.Type, i.ItemId, i.Description, d.DocId, d.Type, d.InsertDate, "
                   "d.InsertedBy, i.ParentId from tblTreeItem i left join tblDocument d on d.DocId = i.ItemId "
                   "and i.ItemId <> 0 where ");

// The item of the current row of a kItemsWithDocuments query.
DocumentTreeNode nodeOf(const PreparedStatement &statement)
{
    // The columns are read by position, so this list and the select list of kItemsWithDocuments
    // have to change together. Column 1 is the item's type and column 5 the document's. For an
    // item without a document the left join leaves columns 4 to 7 null.
    DocumentTreeNode node;
    node.treeItemId = qint32(statement.integer(0));
    node.itemType = statement.text(1).trimmed();
    node.itemId = qint32(statement.integer(2));
    node.description = statement.text(3).trimmed();
    node.docId = qint32(statement.integer(4));
    node.docType = statement.text(5).trimmed();
    node.insertDate = qint32(statement.integer(6));
    node.insertedBy = statement.text(7).trimmed();
    node.parentId = qint32(statement.integer(8));
    return node;
}

// The rows of items, read once as they come: a tab of thousands of
// documents opens without a copy of its rows in between.
qint32 readItems(PreparedStatement &statement, const QVariantList &values, QList<DocumentTreeNode> &items,
                 DbError *prmError)
{
    if (!statement.exec(values))
        return fail(statement.lastError(), prmError);
    while (statement.next())
        items.append(nodeOf(statement));
    // The loop ends on a failure as well as after the last row, so the error is asked for
    // afterwards. Rows read before a failure stay in items.
    return statement.lastError().isError() ? fail(statement.lastError(), prmError) : 0;
}

// One level at a time, then the folders of that level: the one statement
// serves every level.
qint32 loadBelow(PreparedStatement &statement, qint32 parentId, QList<DocumentTreeNode> &items, QList<qint32> &path,
                 DbError *prmError)
{
    // The level is read to its end before the first descent, because the deeper calls run this
    // same statement with another parent and would cut off a read still under way.
    if (const qint32 result = readItems(statement, {parentId}, items, prmError))
        return result;
    for (DocumentTreeNode &node : items) {
        // A folder that names one of its own ancestors would never end.
        if (node.isDocument() || node.treeItemId == 0 || path.contains(node.treeItemId))
            continue;
        path.append(node.treeItemId);
        // The deeper call fills node.children and leaves items alone, so the list being looped
        // over does not grow and node stays a valid reference.
        const qint32 result = loadBelow(statement, node.treeItemId, node.children, path, prmError);
        path.removeLast();
        if (result != 0)
            return result;
    }
    return 0;
}

// Every item below prmParentId, at any depth, depth first.
qint32 itemsBelow(const DbConnection &connection, qint32 parentId, QList<qint32> &ids, DbError *prmError)
{
    // level is a queue: parents are taken from the front and new ids join at the end, so items
    // near the start come before deeper ones. When 1 holds 2 and 3, and 2 holds 4, ids becomes 2,
    // 3, 4.
    QList<qint32> level{parentId};
    QList<qint32> seen{parentId};
    while (!level.isEmpty()) {
        const qint32 parent = level.takeFirst();
        const RecordsetPtr rs = query(connection, QStringLiteral("select TreeItemId from tblTreeItem where ParentId = ?"),
                                      {parent});
        if (!rs->isOpen())
            return fail(errorOf(rs, QStringLiteral("The tree could not be read.")), prmError);
        for (; !rs->Eof(); rs->MoveNext()) {
            const qint32 id = rs->Fields(0).Value().toInt();
            // A folder that names one of its own ancestors would never end.
            if (id == 0 || seen.contains(id))
                continue;
            // seen covers the whole walk and not just the path to the current item, so an id that
            // turns up under two parents is listed once. The starting id is in seen but not in
            // ids; a caller that wants it adds it.
            seen << id;
            ids << id;
            level << id;
        }
    }
    return 0;
}

qint32 execute(const DbConnection &connection, const QString &sql, const QVariantList &values, DbError *prmError)
{
    const DbError error = dbExecute(connection, sql, values);
    return error.isError() ? fail(error, prmError) : 0;
}

} // namespace

// Inserts a row and then writes the row's own key into its stable id column, so that a row with
// key 57 starts with stable id 57. Answers that number, or 0 after a failure. The insert and the
// update are two statements, and only a transaction around the call makes them one step.
qint32 insertWithStableId(const DbConnection &prmDbConnection, const QString &prmTable, QStringList prmColumns,
                          QVariantList prmValues, const QString &prmKeyColumn, const QString &prmGuidColumn,
                          const QString &prmStableColumn, DbError *prmError, const QString &prmGuid)
{
    // A caller passes a GUID when something outside the database already refers to the row by it,
    // as a staged file does to its document; otherwise a new one is made.
    QString guid = prmGuid;
    if (guid.isEmpty() && modCreateGuid::fncCreateGuid(guid) != 0) {
        fail({ado::adErrIllegalOperation, QStringLiteral("No new GUID could be made."), {}}, prmError);
        return 0;
    }
    // The GUID goes to the end of both lists and one mark is made for each column, so names, marks
    // and values match as long as the caller's two lists are equally long.
    prmColumns << prmGuidColumn;
    prmValues << guid;
    QStringList marks;
    for (qsizetype i = 0; i < prmColumns.size(); ++i)
        marks << QStringLiteral("?");
    // Documents and tree items are stored one after the other, each with
    // the same statements: a server keeps them prepared.
    qint64 newKey = 0;
    // Table and column names become part of the statement's text, and only the values are bound.
    // The names must therefore be constants of the program and not text from a user.
    const DbError inserted =
        dbInsert(prmDbConnection,
                 QStringLiteral("insert into %1 (%2) values (%3)")
                     .arg(prmTable, prmColumns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                 prmValues, &newKey, nullptr, Prepare::Kept);
    if (inserted.isError()) {
        fail(inserted, prmError);
        return 0;
    }
    // The engine numbers the row in its key column, its primary key, and
    // tells the number; only where it does not (or the key is another
    // column) is the row found by its GUID.
    qint32 key = 0;
    bool keyIsPrimary = false;
    for (const DbConnection::ColumnInfo &column : prmDbConnection.columnsOf(prmTable))
        keyIsPrimary = keyIsPrimary || (column.primaryKey && column.name.compare(prmKeyColumn, Qt::CaseInsensitive) == 0);
    // A number above 2147483647 does not fit the 32-bit key. It is not cut down to a wrong one;
    // the row is looked up by its GUID instead.
    if (keyIsPrimary && newKey > 0 && newKey <= std::numeric_limits<qint32>::max()) {
        key = qint32(newKey);
    } else {
        const qint32 found =
            firstValue(prmDbConnection,
                       QStringLiteral("select %1 from %2 where %3 = ?").arg(prmKeyColumn, prmTable, prmGuidColumn),
                       {guid}, key, prmError);
        if (found != 0 || key <= 0) {
            // A failed query has already filled prmError inside firstValue. A missing row is no
            // error there, so its message is made here.
            if (found == 1)
                fail({ado::adErrNoCurrentRecord,
                      QStringLiteral("The new row of %1 could not be read back.").arg(prmTable),
                      {}},
                     prmError);
            return 0;
        }
    }
    const DbError stable = dbExecute(prmDbConnection,
                                     QStringLiteral("update %1 set %2 = ? where %3 = ?").arg(prmTable, prmStableColumn, prmKeyColumn),
                                     {key, key}, nullptr, Prepare::Kept);
    if (stable.isError()) {
        fail(stable, prmError);
        return 0;
    }
    return key;
}

// Takes a named lock on a MySQL server, which programs working on the same database share. With
// another engine no named lock is asked for and the object counts as held at once. Callers test
// isHeld before they go on.
WorkLock::WorkLock(const DbConnection &connection, const QString &name)
    : m_connection(connection)
    , m_name(name)
{
    if (connection.engine() != DbEngine::MySql) {
        m_held = true;
    } else {
        // GET_LOCK waits up to 30 seconds and answers 1 with the lock, 0 after the wait and null
        // on an error, which toInt also makes 0. Such names count for the whole server, so the
        // database's name is added to keep two databases apart, and LEFT keeps the result within
        // the 64 characters MySQL allows.
        const RecordsetPtr rs = query(
            connection, QStringLiteral("select GET_LOCK(LEFT(CONCAT(?, DATABASE()), 64), 30)"), {name});
        m_named = rs->isOpen() && !rs->Eof() && rs->Fields(0).Value().toInt() == 1;
        m_held = m_named;
        if (!m_held)
            m_error = errorOf(rs, QStringLiteral("The database is busy; try again."));
    }
    if (m_held)
        m_hold = std::make_unique<ProgramHolds::Hold>(QStringLiteral("the work lock ") + name);
}

WorkLock::~WorkLock()
{
    // The name has to be built exactly as in the constructor, or the release would miss the lock
    // and the connection would keep it. m_named is true only for a lock the server gave, so
    // nothing is sent for the other engines or after a failed wait.
    if (m_named)
        query(m_connection, QStringLiteral("select RELEASE_LOCK(LEFT(CONCAT(?, DATABASE()), 64))"), {m_name});
}

// The read-only way to a tree: it takes no lock and makes nothing. The answer is 1 for a tree that
// is there only in part too, and prmMissing then tells which part is lacking.
qint32 fncFindTree(const DbConnection &prmDbConnection, const QString &prmKey, qint32 &prmTreeId,
                   qint32 &prmTopItemId, DbError *prmError, qint32 *prmMissing)
{
    qint32 dbRelId = 0;
    return lookUp(prmDbConnection, prmKey, dbRelId, prmTreeId, prmTopItemId, prmError, prmMissing);
}

// A complete tree is answered from the first lookup, without lock or transaction. Otherwise the
// lookup is done again under the lock, and the rows are made in one transaction if the tree is
// still not there.
qint32 fncOpenOrCreate(const DbConnection &prmDbConnection, const QString &prmKey, const QString &prmTitle,
                       qint32 &prmTreeId, qint32 &prmTopItemId, DbError *prmError, const QString &prmRelationType)
{
    // The results stay 0 until the commit has succeeded, so a failed call hands out no ids of rows
    // that were never committed. The work in between uses local copies.
    prmTreeId = prmTopItemId = 0;
    if (prmKey.trimmed().isEmpty())
        return fail({ado::adErrIllegalOperation, QStringLiteral("A tree needs a key."), {}}, prmError);
    qint32 dbRelId = 0, treeId = 0, topItemId = 0;
    qint32 result = lookUp(prmDbConnection, prmKey, dbRelId, treeId, topItemId, prmError);
    if (result == 0) {
        prmTreeId = treeId;
        prmTopItemId = topItemId;
        return 0;
    }
    // Only 1 means "not there". Going on after an error could make a second tree for a key that
    // has one.
    if (result != 1)
        return result;

    // Not there (or only in part): look again under the lock, so that a
    // second program does not make a second tree for the same tab.
    const WorkLock lock(prmDbConnection, QStringLiteral("archivon-tree-"));
    if (!lock.isHeld())
        return fail(lock.error(), prmError);
    // Declared after the lock, so it is destroyed before it: the transaction has ended by the time
    // the lock is released, and the next program to get the lock does not look while this one's
    // rows are still uncommitted.
    DbTransaction transaction(prmDbConnection);
    if (!transaction.isActive())
        return fail({ado::adErrEngine, QStringLiteral("No transaction could be started."), {}}, prmError);
    result = lookUp(prmDbConnection, prmKey, dbRelId, treeId, topItemId, prmError);
    if (result != 0 && result != 1)
        return result;
    // When the second lookup answers 0, another program made the tree in the meantime. Nothing is
    // inserted then, and the ids just found are returned after the commit.
    if (result == 1) {
        DbError error;
        if (dbRelId == 0) {
            dbRelId = insertWithStableId(prmDbConnection, QStringLiteral("tblDossierDbRelation"), {QStringLiteral("dbKey")},
                                         {prmKey}, QStringLiteral("DossierId"), QStringLiteral("DbRelGuid"),
                                         QStringLiteral("DbRelId"), &error);
            if (dbRelId == 0)
                return fail(error, prmError);
        }
        // The top item carries no parent; the first level of the tree hangs
        // below it, so that every tree has ParentIds of its own.
        if (fncAddItem(prmDbConnection, 0, QStringLiteral("Tree"), 0, prmTitle, topItemId, &error) != 0)
            return fail(error, prmError);
        // The inserts follow the ids they need: the tree row holds the top item's id, and the
        // relation row after it holds the tree's id.
        treeId = insertWithStableId(prmDbConnection, QStringLiteral("tblTree"),
                                    {QStringLiteral("Description"), QStringLiteral("NewEnabled"),
                                     QStringLiteral("DeleteEnabled"), QStringLiteral("UpdateEnabled"),
                                     QStringLiteral("TopItemId")},
                                    {prmTitle.left(255), 1, 1, 1, topItemId}, QStringLiteral("Id"),
                                    QStringLiteral("TreeGuid"), QStringLiteral("TreeId"), &error);
        if (treeId == 0)
            return fail(error, prmError);
        // The relation's DossierId column takes dbRelId, the stable id of the key row, because the
        // lookup joins the two on that value.
        const qint32 relation = insertWithStableId(
            prmDbConnection, QStringLiteral("tblDossierRelations"),
            {QStringLiteral("DossierId"), QStringLiteral("Type"), QStringLiteral("DossierDescription"), QStringLiteral("TreeId")},
            {dbRelId, prmRelationType, prmTitle.left(255), treeId}, QStringLiteral("Id"), QStringLiteral("RelGuid"),
            QStringLiteral("RelId"), &error);
        if (relation == 0)
            return fail(error, prmError);
    }
    if (!transaction.commit())
        return fail({ado::adErrEngine, QStringLiteral("The new tree could not be committed."), {}}, prmError);
    prmTreeId = treeId;
    prmTopItemId = topItemId;
    return 0;
}

// lookUp reads these columns by position. The left joins keep the key row when a relation or tree
// is missing; the conditions on r.TreeId stand in the join because in the where clause they would
// drop such a row, and the key itself would seem to be missing. The order makes the choice fixed
// when several rows fit: the lowest ids win.
QString fncLookUpSql()
{
    return QStringLiteral("select k.DbRelId, r.Id, r.TreeId, t.Id, t.TopItemId from (tblDossierDbRelation k "
                          "left join tblDossierRelations r on r.DossierId = coalesce(k.DbRelId, 0) "
                          "and r.TreeId is not null and r.TreeId <> 0) "
                          "left join tblTree t on t.TreeId = r.TreeId "
                          "where k.dbKey = ? order by k.DossierId, r.Id, t.Id");
}

QString fncItemsBelowSql()
{
    return kItemsWithDocuments + QStringLiteral("i.ParentId = ? order by i.Id");
}

// Replaces prmItems with everything below prmParentId, folders filled through their children. path
// starts with the parent itself, so a folder below that leads back to it is not entered again.
// After a failure prmItems may hold part of the tree, so the status has to be looked at first.
qint32 fncLoad(const DbConnection &prmDbConnection, qint32 prmParentId, QList<DocumentTreeNode> &prmItems,
               DbError *prmError)
{
    prmItems.clear();
    QList<qint32> path{prmParentId};
    PreparedStatement statement(prmDbConnection, fncItemsBelowSql(), Prepare::Kept);
    return loadBelow(statement, prmParentId, prmItems, path, prmError);
}

// A key without a tree has 0 documents. A failed lookup or query gives -1, so a caller must test
// for a negative number before using the count.
qint32 fncCountDocuments(const DbConnection &prmDbConnection, const QString &prmKey)
{
    qint32 treeId = 0, topItemId = 0;
    const qint32 found = fncFindTree(prmDbConnection, prmKey, treeId, topItemId);
    if (found == 1)
        return 0;
    if (found != 0)
        return -1;
    QList<qint32> path{topItemId};
    return countBelow(prmDbConnection, topItemId, path);
}

// prmItemId is the DocId of a document, or 0 for an item without one, such as a folder.
// prmParentId 0 makes a top item, where fncTopOf stops climbing. The description is cut to 255
// characters, and prmTreeItemId is 0 after a failure.
qint32 fncAddItem(const DbConnection &prmDbConnection, qint32 prmParentId, const QString &prmType,
                  qint32 prmItemId, const QString &prmDescription, qint32 &prmTreeItemId, DbError *prmError)
{
    DbError error;
    prmTreeItemId = insertWithStableId(
        prmDbConnection, QStringLiteral("tblTreeItem"),
        {QStringLiteral("Type"), QStringLiteral("ItemId"), QStringLiteral("ParentId"), QStringLiteral("Description")},
        {prmType, prmItemId, prmParentId, prmDescription.left(255)}, QStringLiteral("Id"),
        QStringLiteral("TreeItemGuid"), QStringLiteral("TreeItemId"), &error);
    return prmTreeItemId != 0 ? 0 : fail(error, prmError);
}

// Writes the document's row only; it appears in a tree once fncAddItem adds an item with prmDocId
// as its item id. prmGuid becomes the row's DocGuid, by which fncFindDocumentByGuid finds it
// again; an empty one is replaced by a new GUID.
qint32 fncAddDocument(const DbConnection &prmDbConnection, const QString &prmType, const QString &prmDescription,
                      qint32 prmInsertDate, qint32 prmInsertTime, const QString &prmInsertedBy, qint32 &prmDocId,
                      DbError *prmError, const QString &prmGuid)
{
    DbError error;
    prmDocId = insertWithStableId(prmDbConnection, QStringLiteral("tblDocument"),
                                  {QStringLiteral("InsertedBy"), QStringLiteral("InsertDate"), QStringLiteral("InsertTime"),
                                   QStringLiteral("Description"), QStringLiteral("ReadOnly"), QStringLiteral("Type")},
                                  {prmInsertedBy.left(255), prmInsertDate, prmInsertTime, prmDescription.left(255), 0,
                                   prmType},
                                  QStringLiteral("Id"), QStringLiteral("DocGuid"), QStringLiteral("DocId"), &error,
                                  prmGuid);
    return prmDocId != 0 ? 0 : fail(error, prmError);
}

// Answers 1, with the results cleared and prmError untouched, when no row has the GUID. That
// differs from a failed query, which tells nothing about whether the row exists.
qint32 fncFindDocumentByGuid(const DbConnection &prmDbConnection, const QString &prmGuid, qint32 &prmDocId,
                             QString &prmType, qint32 &prmInsertDate, DbError *prmError)
{
    prmDocId = prmInsertDate = 0;
    prmType.clear();
    const RecordsetPtr rs = query(prmDbConnection,
                                  QStringLiteral("select DocId, Type, InsertDate from tblDocument where DocGuid = ?"),
                                  {prmGuid});
    if (!rs->isOpen())
        return fail(errorOf(rs, QStringLiteral("The document could not be read.")), prmError);
    if (rs->Eof())
        return 1;
    prmDocId = rs->Fields(0).Value().toInt();
    prmType = rs->Fields(1).Value().toString().trimmed();
    prmInsertDate = rs->Fields(2).Value().toInt();
    return 0;
}

// Removes a document's item and its row in one transaction, so that neither is left without the
// other when a statement fails.
qint32 fncRemoveUnplacedDocument(const DbConnection &prmDbConnection, qint32 prmDocId, qint32 prmTreeItemId,
                                 DbError *prmError)
{
    DbTransaction transaction(prmDbConnection);
    if (!transaction.isActive())
        return fail(transaction.error(), prmError);
    // The item is deleted only while it carries this document. For item 40 and document 7, an item
    // 40 that holds document 9 stays, while the row of document 7 is still removed below.
    DbError error = dbExecute(prmDbConnection, QStringLiteral("delete from tblTreeItem where TreeItemId = ? and ItemId = ?"),
                              {prmTreeItemId, prmDocId});
    if (!error.isError())
        error = dbExecute(prmDbConnection, QStringLiteral("delete from tblDocument where DocId = ?"), {prmDocId});
    if (error.isError())
        return fail(error, prmError);
    if (!transaction.commit())
        return fail({ado::adErrEngine, QStringLiteral("The document could not be taken back."), {}}, prmError);
    return 0;
}

// Answers the id of the folder with that name directly below prmParentId. 0 stands for no match
// and also for a query that did not open, so it is no proof that the name is free.
qint32 fncFindFolder(const DbConnection &prmDbConnection, qint32 prmParentId, const QString &prmDescription)
{
    const RecordsetPtr rs = query(prmDbConnection,
                                  QStringLiteral("select TreeItemId, Description from tblTreeItem where ParentId = ? "
                                                 "and (ItemId = 0 or ItemId is null) order by Id"),
                                  {prmParentId});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
        // Compared here and not in the statement, so that case and outer blanks are ignored alike
        // whatever the engine's own rules. Among folders of the same name the one with the lowest
        // Id is taken.
        if (rs->Fields(1).Value().toString().trimmed().compare(prmDescription.trimmed(), Qt::CaseInsensitive) == 0)
            return rs->Fields(0).Value().toInt();
    }
    return 0;
}

// Reads one item with the facts of its document. Its children are not loaded, so an empty list
// there does not mean an empty folder; fncLoad reads those.
qint32 fncReadItem(const DbConnection &prmDbConnection, qint32 prmTreeItemId, DocumentTreeNode &prmItem,
                   DbError *prmError)
{
    prmItem = DocumentTreeNode();
    PreparedStatement statement(prmDbConnection,
                                kItemsWithDocuments + QStringLiteral("i.TreeItemId = ? order by i.Id"));
    QList<DocumentTreeNode> items;
    if (const qint32 result = readItems(statement, {prmTreeItemId}, items, prmError))
        return result;
    if (items.isEmpty())
        return 1;
    prmItem = items.first();
    return 0;
}

// Climbs by ParentId, one query for each step, until an item has no parent. With 30 in 20 and 20
// in 10, whose ParentId is 0, prmTopItemId becomes 10. The status is 1, with prmTopItemId 0, for
// the id 0, for a row missing on the way and for a chain that runs in a circle.
qint32 fncTopOf(const DbConnection &prmDbConnection, qint32 prmTreeItemId, qint32 &prmTopItemId, DbError *prmError)
{
    prmTopItemId = 0;
    QList<qint32> path;
    qint32 id = prmTreeItemId;
    while (id != 0) {
        // An id met a second time means that the chain is a circle and has no top; without this
        // test the loop would not end.
        if (path.contains(id))
            return 1;
        path << id;
        qint32 parent = 0;
        const qint32 found = firstValue(prmDbConnection,
                                        QStringLiteral("select ParentId from tblTreeItem where TreeItemId = ? order by Id"),
                                        {id}, parent, prmError);
        if (found != 0)
            return found;
        if (parent == 0) {
            prmTopItemId = id;
            return 0;
        }
        id = parent;
    }
    return 1;
}

// Deletes an item and everything below it from the tree. The rows in tblDocument stay. No
// transaction is opened here, so a failure halfway leaves the earlier deletes to the transaction
// of the caller, if there is one.
qint32 fncRemoveItem(const DbConnection &prmDbConnection, qint32 prmTreeItemId, DbError *prmError)
{
    QList<qint32> ids;
    // The ids are gathered before the first delete, because the walk finds items through the rows
    // of their parents' children: once a folder's row is gone, a walk from above no longer reaches
    // what it held.
    if (const qint32 result = itemsBelow(prmDbConnection, prmTreeItemId, ids, prmError))
        return result;
    ids.prepend(prmTreeItemId);
    for (const qint32 id : std::as_const(ids)) {
        if (const qint32 result =
                execute(prmDbConnection, QStringLiteral("delete from tblTreeItem where TreeItemId = ?"), {id}, prmError))
            return result;
    }
    return 0;
}

// Only the item's own ParentId changes, so what lies below it moves along. The new parent must not
// be the item itself or lie below it: the items would then form a circle that no longer hangs from
// the top.
qint32 fncMoveItem(const DbConnection &prmDbConnection, qint32 prmTreeItemId, qint32 prmParentId, DbError *prmError)
{
    return execute(prmDbConnection, QStringLiteral("update tblTreeItem set ParentId = ? where TreeItemId = ?"),
                   {prmParentId, prmTreeItemId}, prmError);
}

// The description is kept with the item and with the document, and both get the same text, cut
// once to 255 characters. prmDocId 0 stands for an item without a document, where the item's row
// is all there is to change.
qint32 fncSetDescription(const DbConnection &prmDbConnection, qint32 prmTreeItemId, qint32 prmDocId,
                         const QString &prmDescription, DbError *prmError)
{
    const QString description = prmDescription.left(255);
    if (const qint32 result = execute(prmDbConnection,
                                      QStringLiteral("update tblTreeItem set Description = ? where TreeItemId = ?"),
                                      {description, prmTreeItemId}, prmError))
        return result;
    if (prmDocId == 0)
        return 0;
    return execute(prmDbConnection, QStringLiteral("update tblDocument set Description = ? where DocId = ?"),
                   {description, prmDocId}, prmError);
}

// Takes the documents out of a key's tree and leaves its folders. A key without a tree has nothing
// to remove, which counts as done. The rows in tblDocument are not touched.
qint32 fncRemoveDocuments(const DbConnection &prmDbConnection, const QString &prmKey, DbError *prmError)
{
    qint32 treeId = 0, topItemId = 0;
    const qint32 found = fncFindTree(prmDbConnection, prmKey, treeId, topItemId, prmError);
    if (found == 1)
        return 0;
    if (found != 0)
        return found;
    QList<qint32> ids;
    if (const qint32 result = itemsBelow(prmDbConnection, topItemId, ids, prmError))
        return result;
    // The walk lists folders too; the condition on ItemId makes the delete pass over them. An item
    // whose ItemId is null is kept as well, since a comparison with null is not true in SQL.
    for (const qint32 id : std::as_const(ids)) {
        if (const qint32 result = execute(prmDbConnection,
                                          QStringLiteral("delete from tblTreeItem where TreeItemId = ? and ItemId <> 0"),
                                          {id}, prmError))
            return result;
    }
    return 0;
}

// Starts from a tree's stable id instead of a key. Without such a tree the answer is 1,
// prmTopItemId is 0 and prmDescription keeps its old text.
qint32 fncTopItemOf(const DbConnection &prmDbConnection, qint32 prmTreeId, qint32 &prmTopItemId,
                    QString *prmDescription, DbError *prmError)
{
    prmTopItemId = 0;
    const RecordsetPtr rs = query(prmDbConnection,
                                  QStringLiteral("select TopItemId, Description from tblTree where TreeId = ? order by Id"),
                                  {prmTreeId});
    if (!rs->isOpen())
        return fail(errorOf(rs, QStringLiteral("The tree could not be read.")), prmError);
    if (rs->Eof())
        return 1;
    prmTopItemId = rs->Fields(0).Value().toInt();
    if (prmDescription)
        *prmDescription = rs->Fields(1).Value().toString().trimmed();
    return 0;
}

// Appends pointers to the nodes themselves, each document before what lies below it. They stay
// valid only while the tree in prmItems lives and is not changed. prmDocuments is not emptied
// first.
void fncCollectDocuments(const QList<DocumentTreeNode> &prmItems, QList<const DocumentTreeNode *> &prmDocuments)
{
    for (const DocumentTreeNode &item : prmItems) {
        if (item.isDocument())
            prmDocuments.append(&item);
        fncCollectDocuments(item.children, prmDocuments);
    }
}

// Counts the documents whose description begins with one of the wanted texts, ignoring case. For
// "Offer" and the descriptions "Offer 2", "offer" and "Old offer" the count is 2.
qint32 fncCheckListCount(const QList<const DocumentTreeNode *> &prmDocuments, const QString &prmDescription,
                         const QString &prmDescriptionsToCheck)
{
    QStringList wanted;
    for (const QString &text : prmDescriptionsToCheck.split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        // A blank entry must not get in: every description begins with the empty text, so it would
        // count all documents.
        if (!text.trimmed().isEmpty())
            wanted << text.trimmed();
    }
    // The row's own description serves only when the list holds no usable text. When both are
    // blank, wanted stays empty and the count is 0.
    if (wanted.isEmpty() && !prmDescription.trimmed().isEmpty())
        wanted << prmDescription.trimmed();
    qint32 count = 0;
    for (const DocumentTreeNode *document : prmDocuments) {
        for (const QString &text : std::as_const(wanted)) {
            if (document->description.startsWith(text, Qt::CaseInsensitive)) {
                ++count;
                // One match is enough: a document that begins with two of the texts still counts
                // once.
                break;
            }
        }
    }
    return count;
}

DbError fncAddCheckListRow(const DbConnection &prmDbConnection, qint32 prmTabRefId, qint32 prmOrder,
                           const QString &prmDescription, const QString &prmType, qint32 prmNeeded, qint32 prmPresent,
                           const QDateTime &prmWhen, const QString &prmUser, const QString &prmDescriptionsToCheck)
{
    QString guid;
    if (modCreateGuid::fncCreateGuid(guid) != 0)
        return {ado::adErrEngine, QStringLiteral("No GUID could be made for a checklist row."), {}};
    // The ten values stand in the order of the column names. The moment is bound as text, day
    // first and without seconds, so sorting that text does not give the order in time.
    return dbExecute(prmDbConnection,
                     QStringLiteral("insert into tblCheckListRefFields (TabRefId, intOrder, FieldDescription, FieldType, "
                                    "IsNeeded, IsPresent, CheckDate, Checkuser, DescriptionsToCheck, CLGuid) "
                                    "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                     {prmTabRefId, prmOrder, prmDescription, prmType, prmNeeded, prmPresent,
                      prmWhen.toString(QStringLiteral("dd-MM-yyyy HH:mm")), prmUser.left(50),
                      prmDescriptionsToCheck.left(255), guid});
}

// Looks at each item before its children and answers the first match, or nullptr. The pointer
// leads into prmItems and is valid only as long as that tree is unchanged.
const DocumentTreeNode *fncFindNode(const QList<DocumentTreeNode> &prmItems, qint32 prmTreeItemId)
{
    for (const DocumentTreeNode &item : prmItems) {
        if (item.treeItemId == prmTreeItemId)
            return &item;
        if (const DocumentTreeNode *found = fncFindNode(item.children, prmTreeItemId))
            return found;
    }
    return nullptr;
}

} // namespace DocumentTree
