#pragma once

#include "AddinTree.h"
#include "DbConnection.h"

#include <QHash>
#include <QIcon>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class PromptService;
class QTreeWidget;
class QTreeWidgetItem;

// The class keeps the name its hosts know; the namespace keeps it apart
// from the settings window's users tree of the same name.
namespace addin {

// The add-in library's tree control: one stored tree of folders and
// documents (an AddinTree::clsTree) shown in a tree view, one node per
// shown item keyed "C" and the item's Id, with icons by item type. The
// host adds, looks up and deletes items through it, and chooses items by
// clicking (Shift or Ctrl adds) or, with SelectItems on, by ticking.
//
// An item is taken out of the view only once the tree store has deleted
// it; its messages go to the prompt seam.
class ctrlTree : public QWidget {
    Q_OBJECT

public:
    // The images the control carries for its hosts: key and tag.
    struct Image {
        QString key;
        QString tag;
        QIcon icon;
    };

    // tree: the tree object (nullptr: the main program's stored trees);
    // prompts: where messages go (nullptr: they are logged).
    explicit ctrlTree(AddinTree::TreePtr tree = nullptr, PromptService *prompts = nullptr,
                      QWidget *parent = nullptr);
    ~ctrlTree() override;

    void Refresh();
    AddinTree::ItemPtr AddTab(const QString &prmDescription);
    AddinTree::ItemPtr Add(qint32 &prmId, const QString &prmItemType, const AddinTree::ItemsPtr &prmChildCollection,
                           qint32 prmItemId, const QString &prmDescription, qint32 prmIntoId = 0,
                           const QString &sKey = QString(), bool prmEditLabel = false);
    ::DbConnection DbConnection() const { return m_connection; }
    void setDbConnection(const ::DbConnection &New_DbConnection);
    // The node of the item; nothing (with lastError()) when it has none.
    QTreeWidgetItem *GetNode(const AddinTree::ItemPtr &prmItem);
    AddinTree::ItemPtr GetItem(qint32 prmItemId = 0, const QString &prmDescription = QString()) const;
    AddinTree::ItemPtr GetItemWithinTree(const AddinTree::ItemPtr &prmItem, qint32 prmItemId = 0,
                                         const QString &prmDescription = QString()) const;
    qint32 TreeId() const { return m_treeId; }
    void setTreeId(qint32 New_TreeId);
    QList<AddinTree::ItemPtr> SelectedItems() const;
    QList<AddinTree::ItemPtr> AllItems() const;
    // The parent item; nothing (with lastError()) for a root node.
    AddinTree::ItemPtr GetParent(const AddinTree::ItemPtr &prmItem);
    // No when the item was deleted, yes when it was not (lastError() says
    // why).
    [[nodiscard]] bool DeleteItem(const AddinTree::ItemPtr &prmItem, qint32 prmItemId = 0);
    bool SelectItems() const { return m_props.value(QStringLiteral("SelectItems")).toBool(); }
    void setSelectItems(bool New_SelectItems);
    qint32 ContainsDocuments(const QString &prmType = QString()) const;
    [[nodiscard]] qint32 fncFillList();

    // The stored properties: a fresh placement, a load from the host's
    // property store, and a save (in their order, without the values that
    // equal their defaults).
    void InitProperties();
    void ReadProperties(const QVariantMap &prmValues);
    QList<QPair<QString, QVariant>> WriteProperties() const;
    bool propertiesChanged() const { return m_propertiesChanged; }

    // The node the host's next Add goes into; nothing when none.
    QTreeWidgetItem *currentNode() const;
    const QList<Image> &images() const { return m_images; }
    const QString &lastError() const { return m_lastError; }

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(qint16 &KeyCode, qint16 &Shift);
    void KeyPress(qint16 &KeyAscii);
    void KeyUp(qint16 &KeyCode, qint16 &Shift);
    void MouseDown(qint16 &Button, qint16 &Shift, float &x, float &y);
    void MouseMove(qint16 &Button, qint16 &Shift, float &x, float &y);
    void MouseUp(qint16 &Button, qint16 &Shift, float &x, float &y);
    void ItemSelected(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id, QString &NameAndPath);
    void ItemSelectedExternal(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id,
                              QString &NameAndPath);
    void ItemSelectedRightMouse(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id,
                                QString &NameAndPath);
    void ItemDropped(QObject *data, qint32 &Effect, qint16 &Button, qint16 &Shift, float &x, float &y, qint16 &IntoId);
    void ItemDroppedAndHandled();
    void ItemDragOver(QObject *data, qint32 &Effect, qint16 &Button, qint16 &Shift, float &x, float &y,
                      qint16 &State, qint16 &OverId);
    void ItemCreated(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id, QString &NameAndPath);
    void ItemDelete(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id);
    void ItemCopy(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id);
    void ItemCut(qint16 &ItemId, QString &Description, QString &ItemType, qint16 &Id);
    void ItemPaste();
    void ItemRenamed(qint16 &ItemId, QString &Description, QString &OldDescription, QString &ItemType, qint16 &Id,
                     QString &NameAndPath);
    void EvItemSelected(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id,
                        const QString &NameAndPath);
    void EvItemSelectedExternal(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id,
                                const QString &NameAndPath);
    void EvItemSelectedRightMouse(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id,
                                  const QString &NameAndPath);
    void EvItemDropped(QObject *data, qint32 Effect, qint16 Button, qint16 Shift, float x, float y, qint32 IntoId);
    void EvItemDroppedAndHandled();
    void EvItemPastedSpecial(const QStringList &Files, qint32 NumberOfFiles, qint32 IntoId);
    void EvItemDragOver(QObject *data, qint32 Effect, qint16 Button, qint16 Shift, float x, float y, qint16 State,
                        qint32 OverId);
    void EvItemCreated(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id,
                       const QString &NameAndPath);
    void EvItemDelete(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id);
    void EvItemCopy(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id);
    void EvItemCut(qint32 ItemId, const QString &Description, const QString &ItemType, qint32 Id);
    void EvItemPaste();
    void EvItemRenamed(qint32 ItemId, const QString &Description, const QString &OldDescription,
                       const QString &ItemType, qint32 Id, const QString &NameAndPath);
    void EvCompleteDrag();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fncItemToTreeView(const AddinTree::ItemPtr &item, const AddinTree::ItemPtr &parentItem);
    void fncChildrenToTreeView(const AddinTree::ItemPtr &item);
    void fncSetIcon(QTreeWidgetItem *node, const AddinTree::ItemPtr &item);
    [[nodiscard]] qint32 fncDeleteSingleItem(QTreeWidgetItem *node, const AddinTree::ItemPtr &item);
    AddinTree::ItemPtr fncNodeToItem(const QTreeWidgetItem *node) const;
    static QString fncIdToKey(qint32 id);
    static qint32 fncKeyToId(const QString &key);
    // Kept for hosts; none of the operations calls them.
    AddinTree::ItemPtr fncCopyItemToTree(const AddinTree::ItemPtr &item, qint32 intoId);
    void fncExpandNodes(const QStringList *keys);
    bool fncNodeIsParent(const QTreeWidgetItem *node) const;
    AddinTree::ItemPtr fncGetDropFolder();
    qint32 fncGetDropFolderId();
    void fncShowNewItem(const AddinTree::ItemPtr &item, const AddinTree::ItemPtr &parentItem);
    QString fncStripChildCounts(const QString &path) const;

    QTreeWidgetItem *nodeOf(const QString &key) const { return m_nodes.value(key); }
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, const QString &key, const QString &text);
    void forgetNodes(QTreeWidgetItem *node);
    void removeAllNodes();
    void mousePressed(QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers);
    void mouseReleased(QTreeWidgetItem *node);
    void showMessage(const QString &text, const QString &title);
    bool hasImage(const QString &key) const;
    QIcon imageOf(const QString &key) const;

    AddinTree::TreePtr m_tree;
    AddinTree::clsTreeHelper m_helper;
    PromptService *m_prompts = nullptr;
    QTreeWidget *tree1 = nullptr;
    QList<Image> m_images;
    QHash<QString, QTreeWidgetItem *> m_nodes;
    qint32 m_treeId = 0;
    ::DbConnection m_connection;
    bool m_connectionSet = false;
    // By key, so that a node that is gone is never reached.
    QString m_currentKey;
    QStringList m_selection;
    QVariantMap m_props;
    // Whether tree1 shows check boxes: set only by setSelectItems.
    bool m_checkBoxes = false;
    bool m_propertiesChanged = false;
    QString m_lastError;
};

} // namespace addin
