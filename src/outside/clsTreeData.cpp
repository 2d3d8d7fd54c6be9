/*
 * Reads one named tree from the database into memory. Load follows the name through the link
 * tables to a top item, and loadChildren then fills in everything below it, one query per item it
 * descends into. The two share m_tree, which is rebuilt on each Load, and a path of ancestor ids
 * that keeps the recursion finite. Connection and tree name must be set before Load is called.
 */
#include "clsTreeData.h"

#include "modData.h"

namespace {

// Gives the first column of the first row. *error is written only on failure, so the caller must
// start it at 0; a query that ran but found no row counts as error 1.
QVariant first(const DbConnection &connection, const QString &sql, const QVariantList &values, qint32 *error)
{
    RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection, values);
    if (!rs->isOpen()) {
        *error = rs->lastError().isError() ? rs->lastError().number : 1;
        return {};
    }
    if (rs->Eof()) {
        *error = 1;
        return {};
    }
    return rs->Fields(0).Value();
}

} // namespace

qint32 clsTreeData::Load()
{
    // Starting from a fresh record keeps nodes of an earlier Load out of the result when this one
    // stops early.
    m_tree = clsTreeRecord();
    qint32 error = 0;
    const QVariant relation = first(m_connection, QStringLiteral("select DbRelId from tblDossierDbRelation where dbKey = ?"),
                                    {m_treeName}, &error);
    if (error)
        return error;
    const QVariant treeId = first(m_connection,
                                  QStringLiteral("select TreeId from tblDossierRelations where DossierId = ? "
                                                 "and TreeId is not null and TreeId <> 0 order by Id"),
                                  {relation}, &error);
    if (error)
        return error;
    RecordsetPtr tree = modData::fncOpenRecordset(
        QStringLiteral("select TopItemId, Description from tblTree where TreeId = ?"), ado::adCmdText, m_connection,
        {treeId});
    if (!tree->isOpen() || tree->Eof())
        return tree->lastError().isError() ? tree->lastError().number : 1;
    m_tree.m_treeId = qint16(treeId.toInt());
    m_tree.m_top.m_description = tree->Fields(1).Value().toString().trimmed();
    m_tree.m_top.m_itemType = QStringLiteral("tree");
    const qint32 topItemId = tree->Fields(0).Value().toInt();
    m_tree.m_top.m_treeItemId = topItemId;
    QList<qint32> path{topItemId};
    return loadChildren(m_tree.m_top, topItemId, path);
}

// Depth first. An item that names one of its own ancestors as parent would
// make the tree endless; such a branch is cut where it closes the circle.
qint32 clsTreeData::loadChildren(clsTreeItem &parent, qint32 parentId, QList<qint32> &path)
{
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select TreeItemId, Type, ItemId, Description from tblTreeItem where ParentId = ? order by Id"),
        ado::adCmdText, m_connection, {parentId});
    if (!rs->isOpen())
        return rs->lastError().number;
    for (; !rs->Eof(); rs->MoveNext()) {
        auto item = std::make_shared<clsTreeItem>();
        item->m_treeItemId = rs->Fields(0).Value().toInt();
        item->m_itemType = rs->Fields(1).Value().toString().trimmed();
        item->m_itemId = rs->Fields(2).Value().toInt();
        item->m_description = rs->Fields(3).Value().toString().trimmed();
        parent.m_children.append(item);
        // The item itself stays in the tree as a leaf; only its children are skipped. With top
        // item 5, child 7 and below that 5 again, the path is 5, 7, so the second 5 is not
        // descended into.
        if (item->m_treeItemId == 0 || path.contains(item->m_treeItemId))
            continue;
        path.append(item->m_treeItemId);
        const qint32 error = loadChildren(*item, item->m_treeItemId, path);
        // Taken off before the error check, so the path holds just the ancestors of the next
        // sibling, and one id may appear in separate branches.
        path.removeLast();
        if (error)
            return error;
    }
    return 0;
}
