/*
 * Shows the items of a DbTree as nodes of a QTreeWidget and keeps the two in step while items are
 * added and deleted. A node stores no item, only a key made from the item's id, and each use looks
 * the item up again through that key. Changes go to the store first, and the view follows once the
 * store has accepted them. Which node is current and which are chosen is held as keys in
 * m_currentKey and m_selection, apart from Qt's own selection, so code here must not mix the two.
 * The settings live by name in m_props, and it is setTreeId that makes the store switch trees and
 * redraws the view.
 */
#include "AddinTreeControl.h"

#include "PromptService.h"
#include "SimpelFunc.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

// showMessage logs at warning level, the lowest this category lets through by default, so its
// texts appear without any logging setup.
Q_LOGGING_CATEGORY(lcTree, "archivon.addin.tree", QtWarningMsg)

using namespace AddinTree;

namespace addin {

namespace {

// Holds the node's key, the only link from a node back to its item.
constexpr int kKeyRole = Qt::UserRole;
// The image roles hold names from m_images rather than icons, so that the expand and collapse
// handlers can swap pictures without asking the store.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kExpandedImageRole = Qt::UserRole + 2;
// 15 twips to the logical pixel: a width of 1000 twips.
constexpr int kLeastTreeWidth = 1000 / 15;

// The type of the default matters as much as its value: ReadProperties converts what was stored to
// exactly that type.
struct Property {
    const char *name;
    QVariant defaultValue;
};

// The stored properties in the order they are written.
const QList<Property> &properties()
{
    // WriteProperties leaves out values equal to the default and ReadProperties fills them in
    // again, so changing a default here changes the meaning of settings already stored without
    // that name. The order counts too: OrderByName has to stay ahead of FoldersAndDocs, because
    // ReadProperties uses the first when it reaches the second.
    static const QList<Property> list = {
        {"ShowExternalViewer", false}, {"BackColor", qint32(0)},       {"ForeColor", qint32(0)},
        {"Enabled", false},            {"BackStyle", qint16(0)},       {"BorderStyle", qint16(0)},
        {"AllowCreateFolders", true},  {"AllowAddExternal", true},     {"UpdateEnabled", true},
        {"DeleteEnabled", true},       {"NewEnabled", true},           {"ReadOnly", false},
        {"TreeId", qint32(0)},         {"Description", QString()},     {"AllowedTypes", QString()},
        {"ShowParentsOnly", false},    {"ShowParentsOnlyTypes", QString()}, {"SelectItems", false},
        {"IntDrag", false},            {"NameForInsert", QString()},   {"TypeForInsert", QStringLiteral("Tab;nnt")},
        {"DossierType", QString()},    {"DropString", QString()},      {"DeSelected", false},
        {"InternalMove", false},       {"AllreadySelected", qint16(0)}, {"ManualDragDropCopy", false},
        {"ManualDragDropMove", false}, {"JustStartedDrag", false},     {"FullExpand", false},
        {"OrderByName", false},        {"FoldersAndDocs", false},      {"AllwaysShowExt", false},
        {"AllwaysShowOrg", false},     {"ShowMail", true},             {"ShowPrint", true},
        {"ShowProperties", true},      {"ShowDescriptionsInToolTip", true}, {"ShowNumberOfChildren", false},
        {"ValueFile", QString()},
    };
    return list;
}

// A small picture of one colour with a letter, for the images no theme
// offers.
QIcon drawnIcon(const QColor &colour, QChar letter)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined content; without this fill the corners outside the rounded square
    // would show it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawRoundedRect(QRectF(1, 1, 14, 14), 3, 3);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return QIcon(pixmap);
}

} // namespace

// A null tree is replaced by an empty DbTree, so the methods below use m_tree without testing it.
// The prompts object may be null; it is not deleted here, so its owner has to keep it alive as
// long as the widget.
ctrlTree::ctrlTree(TreePtr tree, PromptService *prompts, QWidget *parent)
    : QWidget(parent)
    , m_tree(tree ? std::move(tree) : std::make_shared<DbTree>())
    , m_prompts(prompts)
{
    tree1 = new QTreeWidget(this);
    tree1->setObjectName(QStringLiteral("tree1"));
    tree1->setHeaderHidden(true);
    tree1->setGeometry(0, 0, 2655 / 15, 4575 / 15);
    // Mouse events reach the viewport and key events the tree widget itself, which is why both get
    // the filter.
    tree1->viewport()->installEventFilter(this);
    tree1->installEventFilter(this);
    // Swaps in the picture for the open state. A node with no name stored under the role keeps the
    // icon it has.
    connect(tree1, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *node) {
        const QString key = node->data(0, kExpandedImageRole).toString();
        if (!key.isEmpty())
            node->setIcon(0, imageOf(key));
    });
    connect(tree1, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *node) {
        const QString key = node->data(0, kImageRole).toString();
        if (!key.isEmpty())
            node->setIcon(0, imageOf(key));
    });
    resize(6375 / 15, 5175 / 15);

    const QStyle *look = style();
    const auto file = look->standardIcon(QStyle::SP_FileIcon);
    // Lookups compare the names exactly, case included, and take the first match. The entry
    // "unknown" is the fallback of fncSetIcon and has to stay in the list.
    m_images = {
        {QStringLiteral("DeSelectedUser"), QStringLiteral("Niet geselecteerde user"), drawnIcon(Qt::gray, u'U')},
        {QStringLiteral("SelectedUser"), QStringLiteral("Geselecteerde user"), drawnIcon(Qt::darkGreen, u'U')},
        {QStringLiteral("Users"), QStringLiteral("Meerdere users"), drawnIcon(Qt::darkBlue, u'G')},
        {QStringLiteral("form"), QStringLiteral("formulier"), drawnIcon(Qt::darkCyan, u'F')},
        {QStringLiteral("Image1"), QStringLiteral("gescanned document"), drawnIcon(Qt::darkMagenta, u'S')},
        {QStringLiteral("flaggedmemo"), QStringLiteral("gemarkeerde memo"), drawnIcon(Qt::red, u'M')},
        {QStringLiteral("Memo"), QStringLiteral("memo"), drawnIcon(Qt::darkYellow, u'M')},
        {QStringLiteral("Contact"), QStringLiteral("contactpersoon"), drawnIcon(Qt::blue, u'C')},
        {QStringLiteral("closeddrawer"), QStringLiteral("gesloten kast"), drawnIcon(Qt::darkGray, u'K')},
        {QStringLiteral("OpenDrawer"), QStringLiteral("geopende kast"), drawnIcon(Qt::gray, u'K')},
        {QStringLiteral("handindrawer"), QStringLiteral("uit de kast pakken"), drawnIcon(Qt::darkRed, u'K')},
        {QStringLiteral("PostIt"), QStringLiteral("gele plakker"), drawnIcon(QColor(230, 200, 0), u'P')},
        {QStringLiteral("TrashCan"), QStringLiteral("prullenbak"), look->standardIcon(QStyle::SP_TrashIcon)},
        {QStringLiteral("search"), QStringLiteral("zoeken"), look->standardIcon(QStyle::SP_FileDialogContentsView)},
        {QStringLiteral("attachtment"), QStringLiteral("aanhangsel"), drawnIcon(Qt::darkGreen, u'A')},
        {QStringLiteral("opentab"), QStringLiteral("Geopende tab"), look->standardIcon(QStyle::SP_DirOpenIcon)},
        {QStringLiteral("closedtab"), QStringLiteral("Gesloten tab"), look->standardIcon(QStyle::SP_DirClosedIcon)},
        {QStringLiteral("tiffade"), QStringLiteral("Gescand image faded"), drawnIcon(Qt::lightGray, u'S')},
        {QStringLiteral("unknown"), QString(), file},
    };

    m_helper.OpenObject(0);
    InitProperties();
}

ctrlTree::~ctrlTree()
{
    // The tree is closed along with the widget even when the caller passed it in and still holds a
    // reference to it.
    m_helper.CloseObject();
    if (m_tree)
        m_tree->CloseObject();
}

// Id 12 becomes "C12". fncKeyToId undoes this, so the two must change together.
QString ctrlTree::fncIdToKey(qint32 id)
{
    return QStringLiteral("C") + QString::number(id);
}

qint32 ctrlTree::fncKeyToId(const QString &key)
{
    // Drops the leading letter: "C12" gives 12. An empty key or one without a number gives 0.
    return key.mid(1).toInt();
}

// Accepts null and then returns null, so the result of a failed node lookup can be passed straight
// in. The result is also null when the store has no item of that id, so callers have to test it.
ItemPtr ctrlTree::fncNodeToItem(const QTreeWidgetItem *node) const
{
    return node ? m_tree->GetItem(fncKeyToId(node->data(0, kKeyRole).toString()), QString()) : nullptr;
}

// The current node is the one m_currentKey names, which can differ from tree1->currentItem().
QTreeWidgetItem *ctrlTree::currentNode() const
{
    return nodeOf(m_currentKey);
}

void ctrlTree::setDbConnection(const ::DbConnection &New_DbConnection)
{
    // Only records the connection; nothing is loaded or redrawn by it.
    m_connection = New_DbConnection;
    m_connectionSet = true;
    m_propertiesChanged = true;
}

void ctrlTree::setTreeId(qint32 New_TreeId)
{
    m_treeId = New_TreeId;
    m_props.insert(QStringLiteral("TreeId"), New_TreeId);
    m_propertiesChanged = true;
    // Compares with the id the store has, not with m_treeId: ReadProperties may already have put
    // the same number in m_treeId without the store knowing, and the tree must still be loaded
    // then.
    if (m_tree->TreeId() == New_TreeId)
        return;
    m_tree->setTreeId(New_TreeId);
    // An id of 0 or less ends here with an empty view.
    removeAllNodes();
    if (New_TreeId > 0)
        Refresh();
}

void ctrlTree::Refresh()
{
    setCursor(Qt::WaitCursor);
    removeAllNodes();
    tree1->setVisible(true);
    // Lets the emptied view and the wait cursor be painted before the nodes are built. Other
    // pending events run here as well, so handlers may be called in the middle of a refresh.
    QCoreApplication::processEvents();
    fncItemToTreeView(m_tree->TopItem(), nullptr);
    // With no current node, the next Add without a target folder goes into the top item.
    m_currentKey.clear();
    unsetCursor();
}

// Creates the node and registers it under its key; with a null parent it becomes a top-level node.
// A second node with the same key would take over the entry in m_nodes, so fncItemToTreeView looks
// for an existing one first.
QTreeWidgetItem *ctrlTree::addNode(QTreeWidgetItem *parent, const QString &key, const QString &text)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree1);
    node->setText(0, text);
    node->setData(0, kKeyRole, key);
    // Nodes added after setSelectItems(true) need their box here, since that call only reaches the
    // nodes present at the time.
    if (m_checkBoxes) {
        node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
        node->setCheckState(0, Qt::Unchecked);
    }
    m_nodes.insert(key, node);
    return node;
}

// Takes the node and everything below it out of m_nodes. It has to run before the node is deleted:
// Qt deletes the children with it, and their entries would be left pointing at freed memory.
void ctrlTree::forgetNodes(QTreeWidgetItem *node)
{
    m_nodes.remove(node->data(0, kKeyRole).toString());
    for (int i = 0; i < node->childCount(); ++i)
        forgetNodes(node->child(i));
}

void ctrlTree::removeAllNodes()
{
    // This deletes the nodes, so the map must be emptied with it.
    tree1->clear();
    m_nodes.clear();
}

// Draws an item and, through fncChildrenToTreeView, its whole subtree. An item the settings filter
// out returns early and takes everything below it along. The parent must have been drawn before.
void ctrlTree::fncItemToTreeView(const ItemPtr &item, const ItemPtr &parentItem)
{
    if (!item)
        return;
    const QString key = fncIdToKey(item->Id);
    // A parent with id 0 counts as no parent, and the item is then drawn at the top level.
    const QString parentKey = !parentItem || parentItem->Id == 0 ? QString() : fncIdToKey(parentItem->Id);

    const bool showParentsOnly = m_props.value(QStringLiteral("ShowParentsOnly")).toBool();
    if (item->IsParent) {
        const QString types = m_props.value(QStringLiteral("ShowParentsOnlyTypes")).toString();
        // The type list restricts folders only when it is filled in and ShowParentsOnly is on. A
        // folder at the top level is exempt, as otherwise the whole tree could vanish with it.
        if (!parentKey.isEmpty() && showParentsOnly && !types.trimmed().isEmpty()) {
            bool shown = false;
            const QString type = item->ItemType.toLower();
            const qint32 count = SimpelFunc::fncCountItems(types, QStringLiteral(";"));
            for (qint32 i = 1; i <= count && !shown; ++i)
                shown = SimpelFunc::fncGetItem(types, i, QStringLiteral(";")) == type;
            if (!shown)
                return;
        }
    } else if (showParentsOnly) {
        // Documents are left out altogether while only folders are shown.
        return;
    }

    // A node of that key that is there already is kept; its icon is set
    // and its children are still added.
    QTreeWidgetItem *node = nodeOf(key);
    if (!node) {
        QTreeWidgetItem *parentNode = nullptr;
        if (!parentKey.isEmpty()) {
            parentNode = nodeOf(parentKey);
            if (!parentNode) {
                showMessage(QStringLiteral("%1 The node %2 is not in the tree.").arg(35601).arg(parentKey),
                            QStringLiteral("Error in fncItemToTreeView"));
                // Neither the item nor its children are drawn, since they would have nothing to
                // hang under.
                return;
            }
        }
        node = addNode(parentNode, key, item->Description);
    }
    // Comes after the text is set, because fncSetIcon ignores a node without text.
    fncSetIcon(node, item);
    fncChildrenToTreeView(item);
}

void ctrlTree::fncChildrenToTreeView(const ItemPtr &item)
{
    if (!item->ChildCollection)
        return;
    // Documents first, folders after them, each in the collection's order.
    QList<ItemPtr> folders;
    // The collection counts from 1. Documents are drawn during this pass and folders kept for the
    // next, so folder A, document b, folder C, document d appear as b, d, A, C.
    for (qint32 i = 1; i <= item->ChildCollection->Count(); ++i) {
        const ItemPtr child = item->ChildCollection->Item(i);
        if (!child)
            continue;
        if (child->IsParent)
            folders << child;
        else
            fncItemToTreeView(child, item);
    }
    for (const ItemPtr &folder : std::as_const(folders))
        fncItemToTreeView(folder, item);
}

bool ctrlTree::hasImage(const QString &key) const
{
    for (const Image &image : m_images) {
        if (image.key == key)
            return true;
    }
    return false;
}

QIcon ctrlTree::imageOf(const QString &key) const
{
    for (const Image &image : m_images) {
        if (image.key == key)
            return image.icon;
    }
    // An unlisted name gives an empty icon, not the "unknown" picture; that choice is made in
    // fncSetIcon.
    return {};
}

// Only items of type "tab", in any case, get a picture. For the others both roles and the icon are
// emptied, so the expand and collapse handlers leave them alone too.
void ctrlTree::fncSetIcon(QTreeWidgetItem *node, const ItemPtr &item)
{
    if (!node || node->text(0).isEmpty() || !item)
        return;
    QString image;
    QString expanded;
    if (item->ItemType.toLower() == QLatin1String("tab")) {
        image = QStringLiteral("closedtab");
        expanded = QStringLiteral("opentab");
    }
    if (!image.isEmpty() && !hasImage(image))
        image = QStringLiteral("unknown");
    node->setData(0, kImageRole, image);
    node->setData(0, kExpandedImageRole, expanded);
    // A node may already be open when its icon is set, for instance when it is drawn again, so its
    // present state decides between the two pictures.
    node->setIcon(0, image.isEmpty() ? QIcon() : imageOf(node->isExpanded() && !expanded.isEmpty() ? expanded : image));
}

ItemPtr ctrlTree::AddTab(const QString &prmDescription)
{
    // Starts at 0 for a new item; the caller finds the id in the returned item. With no folder
    // given, Add picks the place from the current node.
    qint32 id = 0;
    return Add(id, QStringLiteral("tab"), nullptr, 0, prmDescription, 0, QString(), false);
}

// The place comes from prmIntoId if it is above 0, else from the current node, else it is the top
// item. A null result means nothing was added; m_lastError then gives the reason, except without a
// tree id, where it stays empty.
ItemPtr ctrlTree::Add(qint32 &prmId, const QString &prmItemType, const ItemsPtr &prmChildCollection, qint32 prmItemId,
                      const QString &prmDescription, qint32 prmIntoId, const QString &sKey, bool prmEditLabel)
{
    m_lastError.clear();
    if (m_treeId == 0)
        return nullptr;
    setCursor(Qt::WaitCursor);
    QTreeWidgetItem *target = nullptr;
    qint32 parentId = 0;
    if (prmIntoId > 0) {
        // The folder must be shown in the view, not just exist in the store; GetNode sets the
        // error text if it is not.
        target = GetNode(m_tree->GetItem(prmIntoId, QString()));
        if (!target) {
            unsetCursor();
            return nullptr;
        }
        parentId = fncKeyToId(target->data(0, kKeyRole).toString());
    } else if (QTreeWidgetItem *current = currentNode(); !current) {
        // In an empty view this is null, and the new node becomes a top-level one.
        target = tree1->topLevelItem(0);
        parentId = m_tree->TopItem() ? m_tree->TopItem()->Id : 0;
    } else {
        const ItemPtr item = fncNodeToItem(current);
        // A current folder takes the item itself; with a current document the item goes beside it,
        // into the folder that holds it.
        target = item && item->IsParent ? current : current->parent();
        if (!target) {
            m_lastError = QStringLiteral("The current node has no folder to add into.");
            unsetCursor();
            return nullptr;
        }
        parentId = fncKeyToId(target->data(0, kKeyRole).toString());
    }
    const ItemPtr result = m_tree->AddItem(prmId, prmItemType, prmChildCollection, prmItemId, prmDescription, parentId,
                                           sKey);
    if (result) {
        // The key is built from prmId after the store's call, so prmId has to hold the new item's
        // id by then.
        QTreeWidgetItem *node = addNode(target, fncIdToKey(prmId), prmDescription);
        // Moves Qt's current item, which the next line reads, but not m_currentKey. With a current
        // folder set, two calls in a row therefore put both items into that folder, not the second
        // into the first.
        tree1->setCurrentItem(node);
        fncSetIcon(node, fncNodeToItem(tree1->currentItem()));
        if (target)
            target->setExpanded(true);
    } else {
        m_lastError = QStringLiteral("The tree did not take the item %1.").arg(prmDescription);
    }
    unsetCursor();
    return result;
}

// Sets m_lastError on failure but does not clear it on success, so an older text can remain;
// callers that report errors clear it beforehand.
QTreeWidgetItem *ctrlTree::GetNode(const ItemPtr &prmItem)
{
    QTreeWidgetItem *node = prmItem ? nodeOf(fncIdToKey(prmItem->Id)) : nullptr;
    if (!node)
        m_lastError = QStringLiteral("Element not found");
    return node;
}

// Asks the store, so it also finds items that the view leaves out.
ItemPtr ctrlTree::GetItem(qint32 prmItemId, const QString &prmDescription) const
{
    return m_tree->GetItem(prmItemId, prmDescription);
}

ItemPtr ctrlTree::GetItemWithinTree(const ItemPtr &prmItem, qint32 prmItemId, const QString &prmDescription) const
{
    return m_tree->GetItemWithinTree(prmItem, prmItemId, prmDescription);
}

// Goes by the nodes, not the store: an item that is not shown has no parent here.
ItemPtr ctrlTree::GetParent(const ItemPtr &prmItem)
{
    QTreeWidgetItem *node = GetNode(prmItem);
    if (!node)
        return nullptr;
    if (!node->parent()) {
        m_lastError = QStringLiteral("A root node has no parent.");
        return nullptr;
    }
    return GetItem(fncKeyToId(node->parent()->data(0, kKeyRole).toString()), QString());
}

// prmItem takes precedence, and prmItemId is used only when it is null. On false, m_lastError
// holds the reason.
bool ctrlTree::DeleteItem(const ItemPtr &prmItem, qint32 prmItemId)
{
    m_lastError.clear();
    const ItemPtr item = prmItem ? prmItem : GetItem(prmItemId, QString());
    return fncDeleteSingleItem(nullptr, item) != 0;
}

// Needs a node or an item and finds the other from it. Returns 0 when deleted, -1 when given
// neither, -2 when the store refused, -3 for a root node and -4 when the item is not shown.
qint32 ctrlTree::fncDeleteSingleItem(QTreeWidgetItem *node, const ItemPtr &prmItem)
{
    ItemPtr item = prmItem;
    if (!node && !item) {
        m_lastError = QStringLiteral("No item to delete.");
        return -1;
    }
    if (!node) {
        node = nodeOf(fncIdToKey(item->Id));
    } else if (!item) {
        item = fncNodeToItem(node);
    }
    // Goes out before the deletion, while the item can still be looked up. The checks below may
    // yet stop it, so a listener must not take the signal as proof that the item is gone.
    if (item)
        Q_EMIT EvItemDelete(item->ItemId, item->Description, item->ItemType, item->Id);
    if (!node) {
        // Nothing shown of it: nothing was deleted, and the caller hears so.
        m_lastError = QStringLiteral("The item is not shown in the tree.");
        return -4;
    }
    QTreeWidgetItem *parentNode = node->parent();
    if (!parentNode) {
        m_lastError = QStringLiteral("A root item is not deleted.");
        return -3;
    }
    // The store first: only an item it has let go leaves the view.
    if (!item || !m_tree->DeleteItem(item, 0)) {
        m_lastError = QStringLiteral("The tree did not delete the item.");
        return -2;
    }
    if (const ItemPtr parentItem = fncNodeToItem(parentNode); parentItem && parentItem->ChildCollection)
        // The store has let go of it already; a parent that never listed it
        // has nothing to take out.
        (void)parentItem->ChildCollection->Remove(item->Id);

    // The current node moves off the deleted one, or off anything below it.
    const QString key = node->data(0, kKeyRole).toString();
    // Walks from the current node up to the root; meeting the node on the way means the current
    // one is it or lies below it.
    bool currentGoes = false;
    for (QTreeWidgetItem *walk = currentNode(); walk; walk = walk->parent())
        currentGoes = currentGoes || walk == node;
    if (currentGoes) {
        const int index = parentNode->indexOfChild(node);
        // Qt returns null past the last child, so only the previous one needs an index check. Of
        // A, B, C, deleting B moves to C, deleting C moves to B, and deleting an only child moves
        // to the parent.
        QTreeWidgetItem *next = parentNode->child(index + 1);
        QTreeWidgetItem *previous = index > 0 ? parentNode->child(index - 1) : nullptr;
        QTreeWidgetItem *moved = next ? next : (previous ? previous : parentNode);
        m_currentKey = moved->data(0, kKeyRole).toString();
    }
    // The node is the last child. Collapsing an open parent brings back its closed picture through
    // the itemCollapsed handler.
    if (parentNode->childCount() == 1)
        parentNode->setExpanded(false);
    forgetNodes(node);
    delete node;
    // Clears Qt's selection only. A deleted key may remain in m_selection, where SelectedItems
    // passes over it.
    if (!tree1->selectedItems().isEmpty())
        tree1->clearSelection();
    return 0;
}

// Switching on clears every box, including those already checked. Switching off also removes the
// check state itself, since Qt draws a box wherever that value exists, even when the flag is gone.
void ctrlTree::setSelectItems(bool New_SelectItems)
{
    m_props.insert(QStringLiteral("SelectItems"), New_SelectItems);
    m_propertiesChanged = true;
    for (QTreeWidgetItemIterator it(tree1); *it; ++it) {
        if (New_SelectItems) {
            (*it)->setFlags((*it)->flags() | Qt::ItemIsUserCheckable);
            (*it)->setCheckState(0, Qt::Unchecked);
        } else {
            (*it)->setFlags((*it)->flags() & ~Qt::ItemIsUserCheckable);
            (*it)->setData(0, Qt::CheckStateRole, QVariant());
        }
    }
    m_checkBoxes = New_SelectItems;
}

// With check boxes the items come in tree order and m_selection is ignored; without them they come
// in the order they were clicked.
QList<ItemPtr> ctrlTree::SelectedItems() const
{
    QList<ItemPtr> items;
    if (m_checkBoxes) {
        for (QTreeWidgetItemIterator it(tree1); *it; ++it) {
            if ((*it)->checkState(0) == Qt::Checked) {
                if (ItemPtr item = fncNodeToItem(*it))
                    items << item;
            }
        }
        return items;
    }
    // Nodes gone since they were chosen are passed over.
    for (const QString &key : m_selection) {
        if (ItemPtr item = fncNodeToItem(nodeOf(key)))
            items << item;
    }
    return items;
}

// Gives one entry per node, so an entry is null where the store no longer knows the id.
// SelectedItems leaves such entries out.
QList<ItemPtr> ctrlTree::AllItems() const
{
    QList<ItemPtr> items;
    for (QTreeWidgetItemIterator it(tree1); *it; ++it)
        items << fncNodeToItem(*it);
    return items;
}

namespace {

// Folders are searched but not counted themselves. With two "Memo" and a subfolder holding one
// "form", an empty type gives 3 and "Memo" gives 2. The type is compared with its case.
qint32 fncCountDocuments(const ItemPtr &item, const QString &type)
{
    if (!item || !item->ChildCollection)
        return 0;
    qint32 count = 0;
    for (const ItemPtr &child : *item->ChildCollection) {
        if (!child)
            continue;
        if (child->IsParent)
            count += fncCountDocuments(child, type);
        else if (type.isEmpty() || type == child->ItemType)
            ++count;
    }
    return count;
}

} // namespace

qint32 ctrlTree::ContainsDocuments(const QString &prmType) const
{
    // Counts in the store, so documents hidden by ShowParentsOnly are included.
    return fncCountDocuments(m_tree->TopItem(), prmType);
}

qint32 ctrlTree::fncFillList()
{
    return m_connectionSet ? 0 : -1;
}

void ctrlTree::InitProperties()
{
    // m_treeId and the nodes are left as they are; only the stored settings and the store's sort
    // order are reset.
    m_props.clear();
    for (const Property &property : properties())
        m_props.insert(QString::fromLatin1(property.name), property.defaultValue);
    m_tree->setOrderByName(false);
}

void ctrlTree::ReadProperties(const QVariantMap &prmValues)
{
    for (const Property &property : properties()) {
        const QString name = QString::fromLatin1(property.name);
        QVariant value = prmValues.value(name, property.defaultValue);
        // Stored values may come as text: "12" for TreeId becomes the number 12. Without this,
        // WriteProperties would compare values of different types.
        value.convert(property.defaultValue.metaType());
        m_props.insert(name, value);
        // By this point in the table OrderByName has been read, so the store gets the new value
        // and not the old one.
        if (name == QLatin1String("FoldersAndDocs"))
            m_tree->setOrderByName(m_props.value(QStringLiteral("OrderByName")).toBool());
    }
    // Stored only: the host hands it to the tree by setting TreeId.
    m_treeId = m_props.value(QStringLiteral("TreeId")).toInt();
}

// Returns only what differs from the defaults, in table order. After InitProperties the list is
// empty; with only TreeId set to 7 it has that one pair.
QList<QPair<QString, QVariant>> ctrlTree::WriteProperties() const
{
    QList<QPair<QString, QVariant>> written;
    for (const Property &property : properties()) {
        const QString name = QString::fromLatin1(property.name);
        const QVariant value = m_props.value(name, property.defaultValue);
        if (value != property.defaultValue)
            written.append({name, value});
    }
    return written;
}

// Watches without consuming: the event still goes on to the tree widget. A press is therefore seen
// here before Qt has changed its selection.
bool ctrlTree::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == tree1->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            mousePressed(tree1->itemAt(mouse->position().toPoint()), mouse->modifiers());
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            mouseReleased(tree1->itemAt(mouse->position().toPoint()));
        }
    } else if (watched == tree1 && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_I && (key->modifiers() & Qt::ControlModifier))
            showMessage(QStringLiteral("Version = ") + QStringLiteral(ARCHIVON_ADDIN_VERSION), QString());
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps m_selection in click order. A click beside the nodes changes nothing.
void ctrlTree::mousePressed(QTreeWidgetItem *node, Qt::KeyboardModifiers modifiers)
{
    if (!node)
        return;
    m_props.insert(QStringLiteral("DeSelected"), false);
    m_props.insert(QStringLiteral("AllreadySelected"), qint16(0));
    // Read before processEvents, because an event handled there may delete the node; after it only
    // the key is used.
    const QString key = node->data(0, kKeyRole).toString();
    QCoreApplication::processEvents();
    const qsizetype already = m_selection.indexOf(key);
    if (already >= 0) {
        // The position counts from 1, and 0 means the node was not chosen before. Clicking the
        // second chosen node gives 2 and leaves the selection as it is.
        m_props.insert(QStringLiteral("AllreadySelected"), qint16(already + 1));
        return;
    }
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // Only Shift alone or Ctrl alone adds to the selection; no key, Alt or a combination starts it
    // afresh. Shift adds just the clicked node, not a range.
    if (held != Qt::ShiftModifier && held != Qt::ControlModifier)
        m_selection.clear();
    m_selection.append(key);
}

void ctrlTree::mouseReleased(QTreeWidgetItem *node)
{
    if (!node)
        return;
    // The node may have been removed since it became current, and its key would then block the
    // choice below.
    if (!m_currentKey.isEmpty() && !nodeOf(m_currentKey))
        m_currentKey.clear();
    const QList<QTreeWidgetItem *> selected = tree1->selectedItems();
    // A current key is kept as long as it is valid and something is selected; otherwise the first
    // selected node takes over, or none.
    if (selected.isEmpty() || m_currentKey.isEmpty())
        m_currentKey = selected.isEmpty() ? QString() : selected.first()->data(0, kKeyRole).toString();
}

void ctrlTree::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // At 66 pixels or less the tree keeps its former width and is cut off by the widget; the
    // height follows in either case.
    const int width = this->width() > kLeastTreeWidth ? this->width() : tree1->width();
    tree1->setGeometry(0, 0, width, height());
}

void ctrlTree::showMessage(const QString &text, const QString &title)
{
    if (m_prompts)
        m_prompts->msgBox(text, prompt::OkOnly, title);
    else
        qCWarning(lcTree).noquote() << title << text;
}

// Copies in the store only; the nodes have to be drawn separately. The parent is added first
// because its new id is where the children go. The result speaks for the top item alone: a child
// that could not be added is not reported.
ItemPtr ctrlTree::fncCopyItemToTree(const ItemPtr &item, qint32 intoId)
{
    if (!item)
        return nullptr;
    qint32 id = 0;
    const ItemPtr copy = m_tree->AddItem(id, item->ItemType, item->ChildCollection, item->ItemId, item->Description,
                                         intoId, QString());
    if (copy && item->ChildCollection) {
        for (const ItemPtr &child : *item->ChildCollection)
            fncCopyItemToTree(child, id);
    }
    return copy;
}

void ctrlTree::fncExpandNodes(const QStringList *keys)
{
    // A null list means all nodes, and FullExpand overrides a given list. The loop reads the list
    // only when this is false, so it is never null there.
    const bool all = !keys || m_props.value(QStringLiteral("FullExpand")).toBool();
    for (QTreeWidgetItemIterator it(tree1); *it; ++it) {
        if ((*it)->childCount() > 0 && (all || keys->contains((*it)->data(0, kKeyRole).toString())))
            (*it)->setExpanded(true);
    }
}

bool ctrlTree::fncNodeIsParent(const QTreeWidgetItem *node) const
{
    const ItemPtr item = fncNodeToItem(node);
    return item && item->IsParent;
}

ItemPtr ctrlTree::fncGetDropFolder()
{
    // The tree view here has no drop highlight: the walk starts at its
    // first node.
    ItemPtr item = fncNodeToItem(tree1->topLevelItem(0));
    // If no folder is found up to the root, GetParent returns null, which ends the loop, and
    // leaves its message in m_lastError.
    while (item && !item->IsParent)
        item = GetParent(item);
    return item;
}

qint32 ctrlTree::fncGetDropFolderId()
{
    QTreeWidgetItem *node = tree1->topLevelItem(0);
    // Stops at the root even when that is no folder and then returns its id, whereas
    // fncGetDropFolder returns null in that case. An empty view gives 0.
    while (node && node->parent() && !fncNodeIsParent(node))
        node = node->parent();
    const ItemPtr item = fncNodeToItem(node);
    return item ? item->Id : 0;
}

void ctrlTree::fncShowNewItem(const ItemPtr &item, const ItemPtr &parentItem)
{
    fncItemToTreeView(item, parentItem);
    if (!item)
        return;
    // Joins the node texts from the root down, such as Archive\Letters\Offer. An item the settings
    // keep out of the view has no node; the signal still goes out, with an empty path.
    QStringList path;
    for (QTreeWidgetItem *walk = nodeOf(fncIdToKey(item->Id)); walk; walk = walk->parent())
        path.prepend(walk->text(0));
    Q_EMIT EvItemCreated(item->ItemId, item->Description, item->ItemType, item->Id, path.join(QLatin1Char('\\')));
    if (parentItem) {
        if (QTreeWidgetItem *parentNode = nodeOf(fncIdToKey(parentItem->Id)))
            parentNode->setExpanded(true);
    }
}

// Takes the child counts out of a path: "Map (3)\Brief (12)" becomes "Map\Brief". While
// ShowNumberOfChildren is off the path comes back exactly as given.
QString ctrlTree::fncStripChildCounts(const QString &path) const
{
    if (!m_props.value(QStringLiteral("ShowNumberOfChildren")).toBool())
        return path;
    QString result = path;
    const QString separator = QStringLiteral("\\");
    const qint32 count = SimpelFunc::fncCountItems(result, separator);
    for (qint32 i = 1; i <= count; ++i) {
        QString part = SimpelFunc::fncGetItem(result, i, separator);
        if (!part.endsWith(QLatin1Char(')')))
            continue;
        if (part.size() >= 2 && part.at(part.size() - 2).isDigit()) {
            const qsizetype open = part.lastIndexOf(QLatin1Char('('));
            // Cuts one character before the bracket to drop the space as well: in "Map (3)" the
            // bracket is at 4, and the first 3 characters remain. A part that is only a count,
            // like "(3)", becomes empty.
            part = open > 0 ? part.left(open - 1) : QString();
        } else {
            part.clear();
        }
        SimpelFunc::fncReplaceItem(result, part, i, separator);
    }
    return result.trimmed();
}

} // namespace addin
