#include "DocumentTree.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "modData.h"

#include <QTest>

// The rows behind a tab as stored, read back: the chain from a key to its
// tree, with the row that breaks it named, and the items of a tree in the
// order and shape every view of a tab shows them.
class tst_DocumentTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void findTreeFollowsTheFirstWholeChain_data();
    void findTreeFollowsTheFirstWholeChain();
    void loadGivesTheItemsAsStored();
    void aTabOpensWhenTheServerDroppedTheConnection();
    void aNewRowGetsItsOwnKey_data();
    void aNewRowGetsItsOwnKey();

private:
    std::unique_ptr<TestDatabase> m_db;
};

namespace {

const QString kKey = QStringLiteral("Klant;TabId;7");

QString keyRow(int dossierId, int dbRelId, const QString &key = kKey)
{
    return QStringLiteral("insert into tblDossierDbRelation (DossierId, dbKey, DbRelId) values (%1, '%2', %3)")
        .arg(dossierId)
        .arg(key)
        .arg(dbRelId);
}

QString relationRow(int id, int dossierId, const QString &treeId)
{
    return QStringLiteral("insert into tblDossierRelations (Id, DossierId, Type, TreeId, RelId) "
                          "values (%1, %2, 'Tree', %3, %1)")
        .arg(id)
        .arg(dossierId)
        .arg(treeId);
}

QString treeRow(int id, int treeId, int topItemId)
{
    return QStringLiteral("insert into tblTree (Id, Description, TopItemId, TreeId) values (%1, 'Tab', %2, %3)")
        .arg(id)
        .arg(topItemId)
        .arg(treeId);
}

// One line per item, its children indented below it.
void render(const QList<DocumentTreeNode> &items, const QString &indent, QStringList &lines)
{
    for (const DocumentTreeNode &item : items) {
        lines << indent
                + QStringLiteral("%1 %2 under %3 item %4 '%5' doc %6 '%7' %8 '%9'")
                      .arg(item.itemType)
                      .arg(item.treeItemId)
                      .arg(item.parentId)
                      .arg(item.itemId)
                      .arg(item.description)
                      .arg(item.docId)
                      .arg(item.docType)
                      .arg(item.insertDate)
                      .arg(item.insertedBy);
        render(item.children, indent + QStringLiteral("  "), lines);
    }
}

} // namespace

void tst_DocumentTree::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_DocumentTree::cleanup()
{
    m_db.reset();
}

void tst_DocumentTree::findTreeFollowsTheFirstWholeChain_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("found");
    QTest::addColumn<int>("missing");
    QTest::addColumn<int>("topItemId");

    QTest::newRow("whole chain") << QStringList{keyRow(10, 10), relationRow(20, 10, "30"), treeRow(30, 30, 40)} << 0
                                 << 0 << 40;
    QTest::newRow("the first key row counts")
        << QStringList{keyRow(11, 12), keyRow(10, 10), relationRow(20, 10, "30"), treeRow(30, 30, 40),
                       relationRow(21, 12, "31"), treeRow(31, 31, 41)}
        << 0 << 0 << 40;
    QTest::newRow("the first relation with a tree counts")
        << QStringList{keyRow(10, 10),          relationRow(20, 10, "0"),  relationRow(21, 10, "null"),
                       relationRow(22, 10, "31"), relationRow(23, 10, "30"), treeRow(30, 30, 40),
                       treeRow(31, 31, 41)}
        << 0 << 0 << 41;
    QTest::newRow("the first tree row counts")
        << QStringList{keyRow(10, 10), relationRow(20, 10, "30"), treeRow(36, 30, 46), treeRow(31, 30, 41)} << 0 << 0
        << 41;
    QTest::newRow("no key row") << QStringList{keyRow(10, 10, QStringLiteral("Klant;TabId;8"))} << 1 << 1 << 0;
    QTest::newRow("no relation") << QStringList{keyRow(10, 10), relationRow(20, 11, "30"), treeRow(30, 30, 40)} << 1
                                 << 2 << 0;
    QTest::newRow("relations without a tree")
        << QStringList{keyRow(10, 10), relationRow(20, 10, "0"), relationRow(21, 10, "null")} << 1 << 2 << 0;
    QTest::newRow("the tree is gone") << QStringList{keyRow(10, 10), relationRow(20, 10, "30")} << 1 << 3 << 0;
}

// The key's first row (by its key), that row's first relation to a tree
// (by its key) and that tree's first row; where the chain breaks, the row
// that is missing is named, and opening the tab makes only what is
// missing.
void tst_DocumentTree::findTreeFollowsTheFirstWholeChain()
{
    QFETCH(QStringList, rows);
    QFETCH(int, found);
    QFETCH(int, missing);
    QFETCH(int, topItemId);
    QString why;
    QVERIFY2(m_db->exec(rows, &why), qPrintable(why));
    const DbConnection db = m_db->connection();
    const qint64 keyRows =
        scalar(db, QStringLiteral("select count(*) from tblDossierDbRelation where dbKey = ?"), {kKey}).toLongLong();

    qint32 treeId = -1, top = -1, missed = 0;
    DbError error;
    QCOMPARE(DocumentTree::fncFindTree(db, kKey, treeId, top, &error, &missed), found);
    QCOMPARE(missed, found == 0 ? 0 : missing);
    if (found == 0)
        QCOMPARE(top, topItemId);

    qint32 openedTree = 0, openedTop = 0;
    QCOMPARE(DocumentTree::fncOpenOrCreate(db, kKey, QStringLiteral("Tab"), openedTree, openedTop, &error), 0);
    if (found == 0)
        QCOMPARE(openedTop, topItemId);
    QVERIFY(openedTree > 0 && openedTop > 0);
    // The chain is whole now (where the first relation led to a tree that
    // is gone, that relation still comes first), and the key's existing
    // row was used.
    if (missing != 3) {
        QCOMPARE(DocumentTree::fncFindTree(db, kKey, treeId, top, &error), 0);
        QCOMPARE(treeId, openedTree);
        QCOMPARE(top, openedTop);
    }
    const QVariant keyRowsAfter =
        scalar(db, QStringLiteral("select count(*) from tblDossierDbRelation where dbKey = ?"), {kKey});
    QCOMPARE(keyRowsAfter.toLongLong(), qMax<qint64>(keyRows, 1));
}

// Every level in the order the items were stored, folders with their
// children, documents with the facts of their rows (none for a row that is
// gone), texts without their padding; an item below a document, and a
// folder that names one of its own ancestors, are not followed.
void tst_DocumentTree::loadGivesTheItemsAsStored()
{
    const QString item = QStringLiteral("insert into tblTreeItem (Id, Type, ItemId, ParentId, Description, TreeItemId) "
                                        "values (%1, '%2', %3, %4, '%5', %6)");
    const QString document = QStringLiteral("insert into tblDocument (Id, InsertedBy, InsertDate, InsertTime, "
                                            "Description, ReadOnly, Type, DocId) values (%1, '%2', %3, 120000, 'x', "
                                            "0, '%4', %5)");
    QString why;
    QVERIFY2(m_db->exec({item.arg(1).arg("Tree", "0").arg(0).arg("Tab").arg(100),
                         item.arg(2).arg("Document", "7").arg(100).arg("Brief  ").arg(205),
                         item.arg(3).arg("Tab", "0").arg(100).arg(" Map").arg(201),
                         item.arg(4).arg("nnt", "8").arg(201).arg("Notitie").arg(202),
                         item.arg(5).arg("Tab", "null").arg(201).arg("Sub").arg(203),
                         item.arg(6).arg("Document", "9").arg(203).arg("Weg").arg(204),
                         item.arg(7).arg("Tab", "0").arg(203).arg("Lus").arg(201),
                         item.arg(8).arg("Document", "7").arg(205).arg("Onder een document").arg(206),
                         item.arg(9).arg("Document", "8").arg(300).arg("Elders").arg(207),
                         document.arg(1).arg(" jan").arg(20240102).arg("pdf ").arg(7),
                         document.arg(2).arg("piet").arg(20240103).arg("txt").arg(8)},
                        &why),
             qPrintable(why));

    QList<DocumentTreeNode> items;
    DbError error;
    QCOMPARE(DocumentTree::fncLoad(m_db->connection(), 100, items, &error), 0);
    QStringList lines;
    render(items, QString(), lines);
    const QStringList expected{
        QStringLiteral("Document 205 under 100 item 7 'Brief' doc 7 'pdf' 20240102 'jan'"),
        QStringLiteral("Tab 201 under 100 item 0 'Map' doc 0 '' 0 ''"),
        QStringLiteral("  nnt 202 under 201 item 8 'Notitie' doc 8 'txt' 20240103 'piet'"),
        QStringLiteral("  Tab 203 under 201 item 0 'Sub' doc 0 '' 0 ''"),
        QStringLiteral("    Document 204 under 203 item 9 'Weg' doc 0 '' 0 ''"),
        QStringLiteral("    Tab 201 under 203 item 0 'Lus' doc 0 '' 0 ''"),
    };
    QCOMPARE(lines, expected);
    // Asked again, the same, not added to.
    QCOMPARE(DocumentTree::fncLoad(m_db->connection(), 100, items, &error), 0);
    lines.clear();
    render(items, QString(), lines);
    QCOMPARE(lines, expected);
}

// A program left idle loses its session to the server's time-out (here a
// KILL of its thread): the next opening of a tab, or a refresh of one,
// reads it on a session made again.
void tst_DocumentTree::aTabOpensWhenTheServerDroppedTheConnection()
{
    if (TestDatabase::engineUnderTest() != DbEngine::MySql)
        QSKIP("The file database has no server connection to drop.");
    QString why;
    const DbConnection program = m_db->openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));
    qint32 treeId = 0, topItemId = 0, itemId = 0;
    DbError error;
    QCOMPARE(DocumentTree::fncOpenOrCreate(program, kKey, QStringLiteral("Tab"), treeId, topItemId, &error), 0);
    QCOMPARE(DocumentTree::fncAddItem(program, topItemId, QStringLiteral("Document"), 12, QStringLiteral("Offerte"),
                                      itemId, &error),
             0);
    const auto dropProgram = [&] {
        const QVariant id = scalar(program, QStringLiteral("select CONNECTION_ID()"));
        const DbError killed = dbExecute(m_db->connection(), QStringLiteral("KILL %1").arg(id.toLongLong()));
        QVERIFY2(!killed.isError(), qPrintable(killed.text()));
    };

    const quint64 generation = program.generation();
    dropProgram();
    qint32 again = 0, againTop = 0;
    QCOMPARE(DocumentTree::fncOpenOrCreate(program, kKey, QStringLiteral("Tab"), again, againTop, &error), 0);
    QCOMPARE(againTop, topItemId);
    QCOMPARE(program.generation(), generation + 1);

    dropProgram();
    QList<DocumentTreeNode> items;
    QCOMPARE(DocumentTree::fncLoad(program, topItemId, items, &error), 0);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().treeItemId, itemId);
    QCOMPARE(program.generation(), generation + 2);
}

void tst_DocumentTree::aNewRowGetsItsOwnKey_data()
{
    QTest::addColumn<QString>("keyColumn");
    QTest::addColumn<qint32>("expected");
    // The engine numbers the row in the table's primary key, which follows
    // the rows already there; a key column of another kind holds what the
    // row was given, which the engine's number must not stand in for.
    QTest::newRow("the table's own number") << QStringLiteral("Id") << 42;
    QTest::newRow("a number the row was given") << QStringLiteral("Number") << 7;
}

void tst_DocumentTree::aNewRowGetsItsOwnKey()
{
    QFETCH(QString, keyColumn);
    QFETCH(qint32, expected);
    QString why;
    QVERIFY2(m_db->exec({QStringLiteral("create table tblNumbered (Id #ID, Number INTEGER, Guid #TEXT, Stable INTEGER)"),
                         QStringLiteral("insert into tblNumbered (Id, Number) values (41, 1)")},
                        &why),
             qPrintable(why));
    const QString guid = QStringLiteral("{00000000-0000-0000-0000-000000000042}");
    DbError error;
    const qint32 key = DocumentTree::insertWithStableId(m_db->connection(), QStringLiteral("tblNumbered"),
                                                        {QStringLiteral("Number")}, {7}, keyColumn,
                                                        QStringLiteral("Guid"), QStringLiteral("Stable"), &error, guid);
    QVERIFY2(!error.isError(), qPrintable(error.text()));
    QCOMPARE(key, expected);
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select Stable from tblNumbered where Guid = ?"), {guid}).toInt(),
             expected);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_DocumentTree)
#include "tst_DocumentTree.moc"
