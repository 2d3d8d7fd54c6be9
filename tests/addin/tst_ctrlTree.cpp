/*
 * Drives ctrlTree through its calls and through simulated mouse and key events, over a store that
 * lives in memory. sampleTree builds the items, setTreeId makes the control show them, and texts
 * and nodeNamed read back what the QTreeWidget holds. Test, store and control share the same item
 * objects, so a test can alter the store's answers and inspect its items afterwards. Properties
 * that shape the nodes are read in before the tree id is set.
 */
#include "ScriptedPrompts.h"
#include "AddinTreeControl.h"
#include "TestMain.h"

#include <QPoint>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using namespace AddinTree;
using addin::ctrlTree;

namespace {

// A tree held in memory; ids are handed out from 100 on.
class MemoryTree final : public clsTree {
public:
    ItemPtr top;
    qint32 treeId = 0;
    // Set by a test to make DeleteItem fail, as a store would that refuses.
    bool refuseDelete = false;
    // Ids of accepted deletions, in order; a refused one leaves no trace here.
    QList<qint32> deleted;
    // Counts calls of setTreeId, so a test can prove that the control did not load again.
    int loads = 0;
    // Starts well above the ids 1 to 9 that the tests hand out themselves, so added items cannot
    // clash with them.
    qint32 nextId = 100;

    // The id does not select anything: top stays the same tree for 1, 7 or any other value.
    void setTreeId(qint32 id) override { treeId = id; ++loads; }
    qint32 TreeId() const override { return treeId; }
    ItemPtr TopItem() const override { return top; }
    void CloseObject() override {}
    ItemPtr AddItem(qint32 &id, const QString &type, const ItemsPtr &children, qint32 itemId, const QString &description,
                    qint32 intoId, const QString &) override
    {
        // An unknown folder ends the call before an id is used up, and the caller's id keeps its
        // value.
        const ItemPtr parent = GetItem(intoId, QString());
        if (!parent)
            return nullptr;
        auto item = std::make_shared<clsTreeItem>();
        // The new id goes both into the item and back to the caller through the reference.
        item->Id = id = nextId++;
        item->ItemType = type;
        item->ItemId = itemId;
        item->Description = description;
        // An item without a document behind it, so with item id 0, counts as a folder.
        item->IsParent = itemId == 0;
        item->ChildCollection = children;
        // folder() leaves the collection null when there are no children, so the first child added
        // has to create it.
        if (!parent->ChildCollection)
            parent->ChildCollection = std::make_shared<clsTreeItems>();
        parent->ChildCollection->Add(item);
        return item;
    }
    // Returns true when the deletion is accepted. The item is recorded but stays in its parent's
    // collection; taking it out is left to the control, and deletesOnlyWhatTheStoreDeleted checks
    // the child count for that.
    bool DeleteItem(const ItemPtr &item, qint32) override
    {
        if (refuseDelete)
            return false;
        deleted << item->Id;
        return true;
    }
    ItemPtr GetItem(qint32 id, const QString &description) const override { return findBelow(top, id, description); }
    ItemPtr GetItemWithinTree(const ItemPtr &item, qint32 id, const QString &description) const override
    {
        return findBelow(item, id, description);
    }
    void setOrderByName(bool) override {}
};

// Builds a folder whose children keep the order given. Without children the collection stays null
// rather than empty, so the tests cover that case too.
ItemPtr folder(qint32 id, const QString &text, const QString &type, const QList<ItemPtr> &children = {})
{
    auto item = std::make_shared<clsTreeItem>();
    item->Id = id;
    item->Description = text;
    item->ItemType = type;
    item->IsParent = true;
    if (!children.isEmpty()) {
        item->ChildCollection = std::make_shared<clsTreeItems>();
        for (const ItemPtr &child : children)
            item->ChildCollection->Add(child);
    }
    return item;
}

ItemPtr document(qint32 id, const QString &text, const QString &type = QStringLiteral("pdf"))
{
    auto item = std::make_shared<clsTreeItem>();
    item->Id = id;
    // Ten times the id, so never 0 for the ids used here, and easy to tell from the id itself:
    // document 2 has item id 20.
    item->ItemId = id * 10;
    item->Description = text;
    item->ItemType = type;
    return item;
}

// Top 1 holds document A, folder F (tab, with B2 and an empty map M) and
// document B, in that order.
std::shared_ptr<MemoryTree> sampleTree()
{
    // The types differ in case on purpose: "Tab" for F and "PDF" for B2 against "pdf" for A and B.
    // The filter and counting tests depend on it.
    auto tree = std::make_shared<MemoryTree>();
    tree->top = folder(1, QStringLiteral("Dossier"), QStringLiteral("root"),
                       {document(2, QStringLiteral("A")),
                        folder(3, QStringLiteral("F"), QStringLiteral("Tab"),
                               {document(5, QStringLiteral("B2"), QStringLiteral("PDF")),
                                folder(6, QStringLiteral("M"), QStringLiteral("map"))}),
                        document(4, QStringLiteral("B"))});
    return tree;
}

// Lists the nodes from top to bottom, folded ones included, with one dash for each ancestor: B2
// lies in F, which lies in Dossier, and gives "--B2".
QStringList texts(QTreeWidget *view)
{
    QStringList shown;
    for (QTreeWidgetItemIterator it(view); *it; ++it) {
        QString text = (*it)->text(0);
        for (QTreeWidgetItem *up = (*it)->parent(); up; up = up->parent())
            text.prepend(QLatin1Char('-'));
        shown << text;
    }
    return shown;
}

// Returns the first node with exactly this text at any depth, or null, so it also serves to check
// that a node is gone. With equal texts it cannot reach the second one.
QTreeWidgetItem *nodeNamed(QTreeWidget *view, const QString &text)
{
    const auto found = view->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

} // namespace

// The add-in's tree control, offscreen, over a tree in memory.
class tst_ctrlTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsTheTree_data();
    void showsTheTree();
    void setsIcons();
    void addsItems();
    void deletesOnlyWhatTheStoreDeleted();
    void movesTheCurrentNodeOffADeletedOne();
    void choosesItemsByClicking();
    void choosesItemsByTicking();
    void countsDocuments();
    void keepsItsProperties();
    void showsTheVersionOnCtrlI();
};

void tst_ctrlTree::showsTheTree_data()
{
    QTest::addColumn<bool>("parentsOnly");
    QTest::addColumn<QString>("types");
    QTest::addColumn<QStringList>("shown");

    // The store holds A, F, B; the view must put F behind both documents, and do the same within
    // F.
    QTest::newRow("documents before folders") << false << "" << QStringList{"Dossier", "-A", "-B", "-F", "--B2", "--M"};
    QTest::newRow("folders only") << true << "" << QStringList{"Dossier", "-F", "--M"};
    // M has type "map" and drops out. The top node is shown although its type "root" is not in the
    // list.
    QTest::newRow("folders of type tab only") << true << "tab" << QStringList{"Dossier", "-F"};
    // F has type "Tab" and still matches "tab" in the row above, so the item's type is lowered
    // before comparing while the list is taken literally. Neither " tab" nor "Tab" equals "tab",
    // and F disappears.
    QTest::newRow("a blank or a capital never matches") << true << " tab;Tab" << QStringList{"Dossier"};
}

void tst_ctrlTree::showsTheTree()
{
    QFETCH(bool, parentsOnly);
    QFETCH(QString, types);
    QFETCH(QStringList, shown);

    auto tree = sampleTree();
    ctrlTree control(tree);
    // Read before the tree is set, so that the first build already follows the filter.
    control.ReadProperties({{QStringLiteral("ShowParentsOnly"), parentsOnly},
                            {QStringLiteral("ShowParentsOnlyTypes"), types}});
    QCOMPARE(control.TreeId(), 0);
    control.setTreeId(7);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    QCOMPARE(texts(view), shown);
    QVERIFY(!view->topLevelItem(0)->isExpanded());

    // The id the tree holds already: no rebuild.
    view->topLevelItem(0)->setExpanded(true);
    control.setTreeId(7);
    QCOMPARE(tree->loads, 1);
    QVERIFY(view->topLevelItem(0)->isExpanded());
    // No tree: nothing shown.
    control.setTreeId(0);
    QCOMPARE(view->topLevelItemCount(), 0);
}

void tst_ctrlTree::setsIcons()
{
    auto tree = sampleTree();
    ctrlTree control(tree);
    control.setTreeId(1);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    QTreeWidgetItem *tab = nodeNamed(view, QStringLiteral("F"));
    // The folder gets an icon although its type is written "Tab"; a document of type "pdf" gets
    // none.
    QVERIFY(!tab->icon(0).isNull());
    QVERIFY(nodeNamed(view, QStringLiteral("A"))->icon(0).isNull());
    QCOMPARE(control.images().size(), 19);
    QCOMPARE(control.images().at(16).key, QStringLiteral("closedtab"));
    QCOMPARE(control.images().at(14).tag, QStringLiteral("aanhangsel"));
}

void tst_ctrlTree::addsItems()
{
    auto tree = sampleTree();
    ctrlTree control(tree);
    qint32 id = 0;
    // No tree yet: nothing is added.
    QVERIFY(!control.Add(id, QStringLiteral("pdf"), nullptr, 77, QStringLiteral("X")));
    control.setTreeId(1);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));

    // Without a current node: under the first node.
    const ItemPtr tab = control.AddTab(QStringLiteral("Nieuw"));
    QVERIFY(tab);
    QCOMPARE(tab->ItemType, QStringLiteral("tab"));
    // The new node must be findable from its item, be current, and be visible, which requires its
    // parent to be unfolded.
    QTreeWidgetItem *node = control.GetNode(tab);
    QVERIFY(node);
    QCOMPARE(node->parent(), view->topLevelItem(0));
    QCOMPARE(view->currentItem(), node);
    QVERIFY(!node->icon(0).isNull());
    QVERIFY(view->topLevelItem(0)->isExpanded());

    // Into a given folder.
    const ItemPtr into = control.Add(id, QStringLiteral("pdf"), nullptr, 88, QStringLiteral("In F"), 3);
    QCOMPARE(id, into->Id);
    QCOMPARE(control.GetParent(into)->Id, 3);

    // A document as the current node: beside it, under its folder.
    view->clearSelection();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(nodeNamed(view, QStringLiteral("A"))).center());
    QCOMPARE(control.currentNode(), nodeNamed(view, QStringLiteral("A")));
    const ItemPtr beside = control.Add(id, QStringLiteral("pdf"), nullptr, 99, QStringLiteral("Naast A"));
    // A is a document and cannot hold children, so the new item lands in A's folder, the top item
    // with id 1.
    QCOMPARE(control.GetParent(beside)->Id, 1);
    // The root has no parent.
    QVERIFY(!control.GetParent(tree->top));
    QVERIFY(!control.lastError().isEmpty());
}

void tst_ctrlTree::deletesOnlyWhatTheStoreDeleted()
{
    auto tree = sampleTree();
    ctrlTree control(tree);
    control.setTreeId(1);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    QList<qint32> announced;
    connect(&control, &ctrlTree::EvItemDelete, this,
            [&announced](qint32, const QString &, const QString &, qint32 id) { announced << id; });

    // The root: announced, not deleted.
    QVERIFY(control.DeleteItem(tree->top));
    QCOMPARE(announced, QList<qint32>{1});
    QCOMPARE(view->topLevelItemCount(), 1);

    // The store refuses: the node stays.
    tree->refuseDelete = true;
    // Without an item, the id finds it.
    QVERIFY(control.DeleteItem(nullptr, 2));
    QVERIFY(nodeNamed(view, QStringLiteral("A")));
    // The refused item must also stay in the shared collection, not just in the view.
    QVERIFY(tree->top->ChildCollection->Count() == 3);

    tree->refuseDelete = false;
    // The same call now succeeds: node, store record and child count all have to follow, the count
    // from 3 to 2.
    QVERIFY(!control.DeleteItem(nullptr, 2));
    QVERIFY(!nodeNamed(view, QStringLiteral("A")));
    QCOMPARE(tree->deleted, QList<qint32>{2});
    QCOMPARE(tree->top->ChildCollection->Count(), 2);

    // The only child of a folder: the folder folds.
    const ItemPtr m = control.GetItem(6);
    // With B2 gone, M is the only child left. F is then unfolded by hand, so that the folding
    // after M's deletion can be seen.
    QVERIFY(!control.DeleteItem(control.GetItem(5)));
    QTreeWidgetItem *f = nodeNamed(view, QStringLiteral("F"));
    f->setExpanded(true);
    QVERIFY(!control.DeleteItem(m));
    QVERIFY(!f->isExpanded());
    // Not shown (hidden, or gone): nothing deleted, and said so.
    QVERIFY(control.DeleteItem(m));
}

void tst_ctrlTree::movesTheCurrentNodeOffADeletedOne()
{
    auto tree = sampleTree();
    // A second document with the text "B", under id 9. It is added last and shown behind the B
    // with id 4, hence index 1 below.
    tree->top->ChildCollection->Add(document(9, QStringLiteral("B")));
    ctrlTree control(tree);
    control.setTreeId(1);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    // The first release after a rebuild makes the clicked node current;
    // later ones leave it while a node is selected.
    const auto makeCurrent = [&control, view](const QString &text, int index = 0) {
        control.Refresh();
        view->expandAll();
        QTreeWidgetItem *node = view->findItems(text, Qt::MatchExactly | Qt::MatchRecursive).at(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualItemRect(node).center());
        return node;
    };

    // The current node is the second "B": deleting the first one, of the
    // same text, leaves it current, for keys are compared, not texts.
    QTreeWidgetItem *secondB = makeCurrent(QStringLiteral("B"), 1);
    QCOMPARE(control.currentNode(), secondB);
    // A click on A does not take over, because a node is still selected.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(nodeNamed(view, QStringLiteral("A"))).center());
    QCOMPARE(control.currentNode(), secondB);
    // Id 4 is the first "B". A comparison by text would take it for the current node and move on.
    QVERIFY(!control.DeleteItem(control.GetItem(4)));
    QCOMPARE(control.currentNode(), secondB);
    // A release on empty space changes nothing.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(view->viewport()->width() - 2,
                                                                    view->viewport()->height() - 2));
    QCOMPARE(control.currentNode(), secondB);

    // Deleting the current node: its next sibling, else the previous, else
    // the parent.
    makeCurrent(QStringLiteral("A"));
    QVERIFY(!control.DeleteItem(control.GetItem(2)));
    QCOMPARE(control.currentNode()->text(0), QStringLiteral("B"));
    makeCurrent(QStringLiteral("M"));
    QVERIFY(!control.DeleteItem(control.GetItem(6)));
    QCOMPARE(control.currentNode(), nodeNamed(view, QStringLiteral("B2")));
    QVERIFY(!control.DeleteItem(control.GetItem(5)));
    QCOMPARE(control.currentNode(), nodeNamed(view, QStringLiteral("F")));
}

void tst_ctrlTree::choosesItemsByClicking()
{
    auto tree = sampleTree();
    ctrlTree control(tree);
    control.setTreeId(1);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    view->expandAll();
    // Sends press and release with the same modifiers. The text must belong to a visible node,
    // which the expandAll above ensures.
    const auto press = [view](const QString &text, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mousePress(view->viewport(), Qt::LeftButton, modifiers, view->visualItemRect(nodeNamed(view, text)).center());
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, modifiers,
                            view->visualItemRect(nodeNamed(view, text)).center());
    };
    const auto chosen = [&control] {
        QStringList names;
        for (const ItemPtr &item : control.SelectedItems())
            names << item->Description;
        return names;
    };
    // WriteProperties leaves out some properties, so a name that is not found gives an invalid
    // QVariant, which toInt would turn into 0.
    const auto property = [&control](const QString &name) {
        for (const auto &entry : control.WriteProperties()) {
            if (entry.first == name)
                return entry.second;
        }
        return QVariant();
    };

    press(QStringLiteral("A"));
    QCOMPARE(chosen(), QStringList{"A"});
    // Control or Shift alone adds one item to the choice. Shift does not select a range.
    press(QStringLiteral("B"), Qt::ControlModifier);
    press(QStringLiteral("F"), Qt::ShiftModifier);
    QCOMPARE(chosen(), (QStringList{"A", "B", "F"}));
    // Pressed again: nothing changes; its place is remembered.
    press(QStringLiteral("B"));
    QCOMPARE(chosen(), (QStringList{"A", "B", "F"}));
    // Counted from 1: B is the second of A, B and F.
    QCOMPARE(property(QStringLiteral("AllreadySelected")).toInt(), 2);
    // Both keys together act like a plain press on an item not yet chosen: the earlier choice is
    // dropped.
    press(QStringLiteral("M"), Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(chosen(), QStringList{"M"});
    press(QStringLiteral("B2"));
    QCOMPARE(chosen(), QStringList{"B2"});
    // A node that went since is passed over.
    QVERIFY(!control.DeleteItem(control.GetItem(5)));
    QCOMPARE(chosen(), QStringList{});
    // The sample has six items, the top one included; without B2 there are five.
    QCOMPARE(control.AllItems().size(), 5);
}

void tst_ctrlTree::choosesItemsByTicking()
{
    auto tree = sampleTree();
    ctrlTree control(tree);
    control.ReadProperties({{QStringLiteral("SelectItems"), true}});
    control.setTreeId(1);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    // Read back, not yet switched on.
    QVERIFY(control.SelectItems());
    // An invalid check state means that the node has no check box. Reading the property stores the
    // value, and the setter further down makes the boxes appear.
    QVERIFY(!view->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());

    view->expandAll();
    // Chooses A by clicking first. This must not count as a tick once the boxes are on.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      view->visualItemRect(nodeNamed(view, QStringLiteral("A"))).center());
    control.setSelectItems(true);
    QVERIFY(control.SelectedItems().isEmpty());
    nodeNamed(view, QStringLiteral("B"))->setCheckState(0, Qt::Checked);
    nodeNamed(view, QStringLiteral("M"))->setCheckState(0, Qt::Checked);
    QCOMPARE(control.SelectedItems().size(), 2);
    // The ticked items come in the order of the view, B before M.
    QCOMPARE(control.SelectedItems().at(1)->Description, QStringLiteral("M"));
    control.setSelectItems(false);
    // Back to clicking: the two ticks no longer count, and one item is chosen, as before the
    // switch.
    QCOMPARE(control.SelectedItems().size(), 1);
    QVERIFY(control.propertiesChanged());
}

void tst_ctrlTree::countsDocuments()
{
    auto tree = sampleTree();
    ctrlTree control(tree);
    // No tree id has been set, so there are no nodes yet; the count comes from the store's items:
    // A, B and B2.
    QCOMPARE(control.ContainsDocuments(), 3);
    // Here the case of the type matters: A and B are "pdf", B2 is "PDF", and together they make
    // the 3 above.
    QCOMPARE(control.ContainsDocuments(QStringLiteral("pdf")), 2);
    QCOMPARE(control.ContainsDocuments(QStringLiteral("PDF")), 1);
    // Replacing the top item takes effect at once, so the count is not kept from an earlier call.
    tree->top = folder(1, QStringLiteral("Leeg"), QStringLiteral("root"), {folder(2, QStringLiteral("F"), QStringLiteral("tab"))});
    QCOMPARE(control.ContainsDocuments(), 0);

    // -1 means that no connection was set. One made by default is enough to get 0.
    QCOMPARE(control.fncFillList(), -1);
    control.setDbConnection(DbConnection());
    QCOMPARE(control.fncFillList(), 0);
}

void tst_ctrlTree::keepsItsProperties()
{
    ctrlTree fresh(sampleTree());
    // A control in its initial state has nothing to write.
    QVERIFY(fresh.WriteProperties().isEmpty());

    ctrlTree control(sampleTree());
    control.ReadProperties({{QStringLiteral("TypeForInsert"), QStringLiteral("Tab;nnt")},
                            {QStringLiteral("TreeId"), 70000},
                            {QStringLiteral("ShowMail"), false},
                            {QStringLiteral("Description"), QStringLiteral("Post")}});
    // Stored, not yet shown: 32-bit ids are kept whole.
    QCOMPARE(control.TreeId(), 70000);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    QCOMPARE(view->topLevelItemCount(), 0);
    const auto written = control.WriteProperties();
    // Four properties went in and three come out: TypeForInsert is not written. The order is that
    // of writing, not of reading, so Description precedes ShowMail.
    QCOMPARE(written.size(), 3);
    QCOMPARE(written.at(0).first, QStringLiteral("TreeId"));
    QCOMPARE(written.at(1).first, QStringLiteral("Description"));
    QCOMPARE(written.at(2).first, QStringLiteral("ShowMail"));
}

void tst_ctrlTree::showsTheVersionOnCtrlI()
{
    // Declared before the control, which holds a pointer to it, so that it is destroyed after the
    // control.
    ScriptedPrompts prompts;
    ctrlTree control(sampleTree(), &prompts);
    auto *view = control.findChild<QTreeWidget *>(QStringLiteral("tree1"));
    QTest::keyRelease(view, Qt::Key_I);
    QVERIFY(prompts.shown().isEmpty());
    // Shift held as well does not matter; Control has to be among the modifiers, not the only one.
    QTest::keyRelease(view, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(prompts.shown().size(), 1);
    // Compares the beginning alone, so a new version number does not break the test.
    QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("Version = ")));
    QVERIFY(prompts.shown().first().title.isEmpty());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlTree)
#include "tst_ctrlTree.moc"
