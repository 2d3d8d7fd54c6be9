#pragma once

#include "DbConnection.h"

#include <QList>
#include <QString>

#include <memory>

// A tree of tblTree/tblTreeItem, found by name along the chain
// tblDossierDbRelation.dbKey → DbRelId → tblDossierRelations.TreeId →
// tblTree.TopItemId → items by ParentId.
class clsTreeItem {
public:
    using Children = QList<std::shared_ptr<clsTreeItem>>;

    QString Description() const { return m_description; }
    QString ItemType() const { return m_itemType; }
    qint32 ItemId() const { return m_itemId; }
    qint32 TreeItemId() const { return m_treeItemId; }
    // Nothing (nullptr) when the item has no children.
    const Children *ChildCollection() const { return m_children.isEmpty() ? nullptr : &m_children; }

private:
    friend class clsTreeData;
    QString m_description;
    QString m_itemType;
    qint32 m_itemId = 0;
    qint32 m_treeItemId = 0;
    Children m_children;
};

class clsTreeRecord {
public:
    const clsTreeItem *TopItem() const { return &m_top; }
    qint16 TreeId() const { return m_treeId; }
    QString Description() const { return m_top.Description(); }

private:
    friend class clsTreeData;
    clsTreeItem m_top;
    qint16 m_treeId = 0;
};

class clsTreeData {
public:
    // The tree of users and groups the administrators keep.
    static inline const QString kUsersTree = QStringLiteral("InternalUserRightsTree");

    void setDbConnection(const DbConnection &connection) { m_connection = connection; }
    void setTreeName(const QString &name) { m_treeName = name; }
    QString TreeName() const { return m_treeName; }
    // Accepted for the callers' sake; every item is loaded.
    void setFilter(const QString &filter) { m_filter = filter; }
    // 0 when the tree was found and read; otherwise the tree is empty (its
    // top item has no children) and the result says why: 1 no such tree,
    // or the database's error number.
    [[nodiscard]] qint32 Load();
    const clsTreeRecord *Tree() const { return &m_tree; }

private:
    qint32 loadChildren(clsTreeItem &parent, qint32 parentId, QList<qint32> &path);

    DbConnection m_connection;
    QString m_treeName;
    QString m_filter;
    clsTreeRecord m_tree;
};
