/*
 * Turns a stored tree into linked items held in memory and writes additions and removals to the
 * database. setTreeId loads the tree through load, which opens the connection on first need and
 * lets itemOf build fresh items from the nodes read; lookups then walk those items without
 * touching the database. AddItem writes to the database before it changes the loaded items, while
 * DeleteItem works on the database alone. Failed database steps leave their text in m_lastError.
 */
#include "AddinTree.h"

#include "DocumentTree.h"
#include "clsArchivonComm.h"

#include <algorithm>

namespace AddinTree {

namespace {

// Copies a node and, by recursion, all below it into new items. ChildCollection stays null for a
// node without children, so it has to be tested before walking it.
ItemPtr itemOf(const DocumentTreeNode &node, bool orderByName)
{
    auto item = std::make_shared<clsTreeItem>();
    item->Id = node.treeItemId;
    item->ItemId = node.itemId;
    item->ItemType = node.itemType;
    item->Description = node.description;
    item->IsParent = !node.isDocument();
    QList<DocumentTreeNode> children = node.children;
    if (orderByName) {
        // Names that differ in case alone keep their stored order: beta, Alpha, alpha becomes
        // Alpha, alpha, beta.
        std::stable_sort(children.begin(), children.end(), [](const DocumentTreeNode &a, const DocumentTreeNode &b) {
            return a.description.compare(b.description, Qt::CaseInsensitive) < 0;
        });
    }
    if (!children.isEmpty()) {
        item->ChildCollection = std::make_shared<clsTreeItems>();
        for (const DocumentTreeNode &child : std::as_const(children))
            item->ChildCollection->Add(itemOf(child, orderByName));
    }
    return item;
}

} // namespace

ItemPtr clsTreeItems::Item(qint32 prmIndex) const
{
    // With three items, 1 gives the first and 3 the last; 0 and 4 give null.
    return prmIndex >= 1 && prmIndex <= m_items.size() ? m_items.at(prmIndex - 1) : nullptr;
}

bool clsTreeItems::Remove(qint32 prmId)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items.at(i) && m_items.at(i)->Id == prmId) {
            m_items.removeAt(i);
            return true;
        }
    }
    return false;
}

// Searches depth first, an item before its children, and tests prmItem itself too; the first match
// in list order wins.
ItemPtr clsTree::findBelow(const ItemPtr &prmItem, qint32 prmId, const QString &prmDescription)
{
    if (!prmItem)
        return nullptr;
    if (prmId != 0 ? prmItem->Id == prmId : prmItem->Description == prmDescription)
        return prmItem;
    if (prmItem->ChildCollection) {
        for (const ItemPtr &child : *prmItem->ChildCollection) {
            if (ItemPtr found = findBelow(child, prmId, prmDescription))
                return found;
        }
    }
    return nullptr;
}

DbTree::DbTree(std::function<DbError(DbConnection &connection)> prmOpen)
    : m_open(std::move(prmOpen))
{
}

bool DbTree::connect()
{
    if (m_connection.isOpen())
        return true;
    DbConnection connection;
    const DbError opened = m_open ? m_open(connection) : clsArchivonComm::fncOpenMainDatabase(connection);
    // An opener that reports no error but leaves the connection closed counts as failed too, and
    // gets the general text.
    if (opened.isError() || !connection.isOpen()) {
        m_lastError = opened.description.isEmpty() ? QStringLiteral("The database could not be opened.")
                                                   : opened.description;
        return false;
    }
    m_connection = connection;
    return true;
}

void DbTree::setTreeId(qint32 prmTreeId)
{
    m_treeId = prmTreeId;
    load();
}

void DbTree::load()
{
    // Dropped first, so that a failed load leaves no items of the previous tree behind.
    m_top.reset();
    if (m_treeId <= 0 || !connect())
        return;
    qint32 topItemId = 0;
    QString title;
    DbError error;
    if (DocumentTree::fncTopItemOf(m_connection, m_treeId, topItemId, &title, &error) != 0) {
        m_lastError = error.isError() ? error.text() : QStringLiteral("There is no tree %1.").arg(m_treeId);
        return;
    }
    DocumentTreeNode top;
    top.treeItemId = topItemId;
    top.description = title;
    if (DocumentTree::fncLoad(m_connection, topItemId, top.children, &error) != 0)
        m_lastError = error.text();
    m_top = itemOf(top, m_orderByName);
}

// The tree id is kept, but AddItem gives null until setTreeId loads a tree again.
void DbTree::CloseObject()
{
    m_top.reset();
    m_connection = DbConnection();
}

ItemPtr DbTree::AddItem(qint32 &prmId, const QString &prmItemType, const ItemsPtr &prmChildCollection,
                        qint32 prmItemId, const QString &prmDescription, qint32 prmIntoId, const QString &prmKey)
{
    if (!m_top || !connect())
        return nullptr;
    const ItemPtr parent = GetItem(prmIntoId, QString());
    if (!parent) {
        m_lastError = QStringLiteral("There is no item %1 in the tree.").arg(prmIntoId);
        return nullptr;
    }
    qint32 id = 0;
    DbError error;
    // The database comes first and fills in the id; an item linked in before this succeeded would
    // stay in the loaded tree without being stored.
    if (DocumentTree::fncAddItem(m_connection, parent->Id, prmItemType, prmItemId, prmDescription, id, &error) != 0) {
        m_lastError = error.text();
        return nullptr;
    }
    auto item = std::make_shared<clsTreeItem>();
    item->Id = id;
    item->ItemId = prmItemId;
    item->ItemType = prmItemType;
    item->Description = prmDescription;
    item->IsParent = prmItemId == 0;
    item->ChildCollection = prmChildCollection;
    if (!parent->ChildCollection)
        parent->ChildCollection = std::make_shared<clsTreeItems>();
    parent->ChildCollection->Add(item);
    prmId = id;
    return item;
}

bool DbTree::DeleteItem(const ItemPtr &prmItem, qint32)
{
    if (!prmItem || !connect())
        return false;
    // The item with everything below it, or nothing of it.
    DbTransaction unit(m_connection);
    if (!unit.isActive()) {
        m_lastError = unit.error().text();
        return false;
    }
    DbError error;
    DocumentTreeNode stored;
    // 0 means found, 1 no such item, any other value a failed read.
    const qint32 found = DocumentTree::fncReadItem(m_connection, prmItem->Id, stored, &error);
    if (found != 0) {
        m_lastError = found == 1 ? QStringLiteral("There is no item %1.").arg(prmItem->Id) : error.text();
        return false;
    }
    // The commit runs once the removal has succeeded; if no error is set by then, it was the
    // commit that failed, and the text comes from the unit.
    if (DocumentTree::fncRemoveItem(m_connection, prmItem->Id, &error) != 0 || !unit.commit()) {
        m_lastError = error.isError() ? error.text() : unit.error().text();
        return false;
    }
    return true;
}

ItemPtr DbTree::GetItem(qint32 prmId, const QString &prmDescription) const
{
    return findBelow(m_top, prmId, prmDescription);
}

ItemPtr DbTree::GetItemWithinTree(const ItemPtr &prmItem, qint32 prmId, const QString &prmDescription) const
{
    return findBelow(prmItem, prmId, prmDescription);
}

void DbTree::setOrderByName(bool prmOrderByName)
{
    if (m_orderByName == prmOrderByName)
        return;
    m_orderByName = prmOrderByName;
    // The order is applied while items are built, so a loaded tree is read again; item pointers
    // handed out earlier no longer belong to it.
    if (m_top)
        load();
}

} // namespace AddinTree
