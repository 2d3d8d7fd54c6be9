#pragma once

#include "DbConnection.h"
#include "DbError.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// The tree classes the add-in's tree control shows: one stored tree of
// folders and documents (clsTree), its items (clsTreeItem) and their
// children (clsTreeItems). Ids are 32-bit throughout.
namespace AddinTree {

class clsTreeItems;
using ItemsPtr = std::shared_ptr<clsTreeItems>;

class clsTreeItem {
public:
    // A folder: an item that holds other items.
    bool IsParent = false;
    QString Description;
    // The children; nothing when the item has none.
    ItemsPtr ChildCollection;
    // The number of the document the item stands for; 0 for a folder.
    qint32 ItemId = 0;
    // "tab" for a tab folder.
    QString ItemType;
    // The item's own id, unique in its tree.
    qint32 Id = 0;
};
using ItemPtr = std::shared_ptr<clsTreeItem>;

class clsTreeItems {
public:
    // Counted from 1; nothing out of range.
    ItemPtr Item(qint32 prmIndex) const;
    qint32 Count() const { return qint32(m_items.size()); }
    // Takes the child with that Id out; no when there is none.
    [[nodiscard]] bool Remove(qint32 prmId);
    void Add(const ItemPtr &prmItem) { m_items.append(prmItem); }
    QList<ItemPtr>::const_iterator begin() const { return m_items.cbegin(); }
    QList<ItemPtr>::const_iterator end() const { return m_items.cend(); }

private:
    QList<ItemPtr> m_items;
};

// One stored tree.
class clsTree {
public:
    virtual ~clsTree() = default;
    // After setting, the object holds that stored tree (an empty one when
    // it cannot be read).
    virtual void setTreeId(qint32 prmTreeId) = 0;
    virtual qint32 TreeId() const = 0;
    virtual ItemPtr TopItem() const = 0;
    virtual void CloseObject() = 0;
    // Adds an item below the item prmIntoId and gives it; prmId gets the
    // new item's Id. Nothing when no item was added.
    [[nodiscard]] virtual ItemPtr AddItem(qint32 &prmId, const QString &prmItemType, const ItemsPtr &prmChildCollection,
                            qint32 prmItemId, const QString &prmDescription, qint32 prmIntoId,
                            const QString &prmKey) = 0;
    // Removes the item from the stored tree; yes on success.
    [[nodiscard]] virtual bool DeleteItem(const ItemPtr &prmItem, qint32 prmReserved) = 0;
    // The item with that Id; with Id 0, the first with that description.
    virtual ItemPtr GetItem(qint32 prmId, const QString &prmDescription) const = 0;
    // The same, searched below prmItem only.
    virtual ItemPtr GetItemWithinTree(const ItemPtr &prmItem, qint32 prmId, const QString &prmDescription) const = 0;
    virtual void setOrderByName(bool prmOrderByName) = 0;

protected:
    static ItemPtr findBelow(const ItemPtr &prmItem, qint32 prmId, const QString &prmDescription);
};
using TreePtr = std::shared_ptr<clsTree>;

// A companion of the tree classes that the control opens and closes.
class clsTreeHelper {
public:
    void OpenObject(qint16 prmReserved) { m_open = true; }
    void CloseObject() { m_open = false; }
    bool isOpen() const { return m_open; }

private:
    bool m_open = false;
};

// The stored trees of the main program's database (tblTree, tblTreeItem).
class DbTree final : public clsTree {
public:
    // The connection is opened when first needed, by an opener that fills
    // it and answers no error or why not; an empty opener: the main
    // program's database, found as the main program finds it.
    explicit DbTree(std::function<DbError(DbConnection &connection)> prmOpen = {});

    void setTreeId(qint32 prmTreeId) override;
    qint32 TreeId() const override { return m_treeId; }
    ItemPtr TopItem() const override { return m_top; }
    void CloseObject() override;
    [[nodiscard]] ItemPtr AddItem(qint32 &prmId, const QString &prmItemType, const ItemsPtr &prmChildCollection, qint32 prmItemId,
                    const QString &prmDescription, qint32 prmIntoId, const QString &prmKey) override;
    [[nodiscard]] bool DeleteItem(const ItemPtr &prmItem, qint32 prmReserved) override;
    ItemPtr GetItem(qint32 prmId, const QString &prmDescription) const override;
    ItemPtr GetItemWithinTree(const ItemPtr &prmItem, qint32 prmId, const QString &prmDescription) const override;
    void setOrderByName(bool prmOrderByName) override;

    // What the last failing call said.
    const QString &lastError() const { return m_lastError; }

private:
    [[nodiscard]] bool connect();
    void load();

    std::function<DbError(DbConnection &connection)> m_open;
    DbConnection m_connection;
    qint32 m_treeId = 0;
    bool m_orderByName = false;
    ItemPtr m_top;
    QString m_lastError;
};

} // namespace AddinTree
