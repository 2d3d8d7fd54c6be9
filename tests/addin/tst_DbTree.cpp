#include "AddinTree.h"
#include "DocumentTree.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTest>

using namespace AddinTree;

// The stored trees the add-in's tree control shows: read by tree id,
// items added and deleted in the database, seen by another connection.
class tst_DbTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readsAddsAndDeletes();
    void aDatabaseThatDoesNotOpenSaysWhy();

private:
    std::unique_ptr<TestDatabase> m_db;
};

void tst_DbTree::init()
{
    QString why;
    m_db = TestDatabase::create(&why);
    QVERIFY2(m_db, qPrintable(why));
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
}

void tst_DbTree::readsAddsAndDeletes()
{
    const DbConnection db = m_db->connection();
    qint32 treeId = 0;
    qint32 topItemId = 0;
    QCOMPARE(DocumentTree::fncOpenOrCreate(db, QStringLiteral("Relatie^Post"), QStringLiteral("Post"), treeId,
                                           topItemId),
             0);
    qint32 folderId = 0;
    qint32 documentId = 0;
    QCOMPARE(DocumentTree::fncAddItem(db, topItemId, QStringLiteral("Tab"), 0, QStringLiteral("Brieven"), folderId), 0);
    QCOMPARE(DocumentTree::fncAddItem(db, folderId, QStringLiteral("pdf"), 12, QStringLiteral("Offerte"), documentId), 0);

    DbTree tree([db](DbConnection &connection) {
        connection = db;
        return DbError();
    });
    QVERIFY(!tree.TopItem());
    tree.setTreeId(treeId);
    QCOMPARE(tree.TreeId(), treeId);
    const ItemPtr top = tree.TopItem();
    QVERIFY2(top, qPrintable(tree.lastError()));
    QCOMPARE(top->Id, topItemId);
    const ItemPtr folder = tree.GetItem(folderId, QString());
    QVERIFY(folder && folder->IsParent);
    QCOMPARE(folder->ItemType, QStringLiteral("Tab"));
    const ItemPtr document = tree.GetItemWithinTree(folder, 0, QStringLiteral("Offerte"));
    QVERIFY(document && !document->IsParent);
    QCOMPARE(document->ItemId, 12);

    // Added in the database and under its parent.
    qint32 newId = 0;
    const ItemPtr added = tree.AddItem(newId, QStringLiteral("pdf"), nullptr, 13, QStringLiteral("Nota"), folderId, {});
    QVERIFY(added);
    QCOMPARE(added->Id, newId);
    QCOMPARE(folder->ChildCollection->Count(), 2);
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(other.isOpen(), qPrintable(why));
    QCOMPARE(scalar(other, QStringLiteral("select ParentId from tblTreeItem where TreeItemId = ?"), {newId}).toInt(),
             folderId);
    // Into an item the tree does not hold: nothing.
    QVERIFY(!tree.AddItem(newId, QStringLiteral("pdf"), nullptr, 14, QStringLiteral("Los"), 999999, {}));

    // The folder goes with what lies below it; a second time there is
    // nothing to delete.
    QVERIFY(tree.DeleteItem(folder, 0));
    QCOMPARE(scalar(other, QStringLiteral("select count(*) from tblTreeItem where TreeItemId in (?, ?, ?)"),
                    {folderId, documentId, newId})
                 .toInt(),
             0);
    QVERIFY(!tree.DeleteItem(folder, 0));
    QVERIFY(!tree.lastError().isEmpty());

    // A tree that is not there: an empty tree, and why.
    tree.setTreeId(treeId + 1000);
    QVERIFY(!tree.TopItem());
    QVERIFY(!tree.lastError().isEmpty());
}

void tst_DbTree::aDatabaseThatDoesNotOpenSaysWhy()
{
    int opened = 0;
    DbTree tree([&opened](DbConnection &) {
        ++opened;
        return DbError{-1, QStringLiteral("the share is gone"), {}};
    });
    tree.setTreeId(1);
    QVERIFY(!tree.TopItem());
    QCOMPARE(tree.lastError(), QStringLiteral("the share is gone"));
    // Tried again on the next use, not left closed for good.
    tree.setTreeId(1);
    QCOMPARE(opened, 2);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_DbTree)
#include "tst_DbTree.moc"
