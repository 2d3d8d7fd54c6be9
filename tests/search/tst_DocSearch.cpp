/*
 * Runs the document search on one database that is filled once and then only searched by the
 * tests. A search takes two steps: criteria and a date range give document rows, one for a
 * document in a tree item, and from these come dossier rows, by climbing from the item to its
 * tree's top and reading the dossier tab from that tree's key. DossierRowStages does the second
 * step in portions and must give the same rows in the same order. The fixture gives each special
 * case its own insert date, so a test picks its case by searching on that day. A document added on
 * a day already in use therefore changes the expected lists of the tests that search on it.
 */
#include "DocChain.h"
#include "DocSearch.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "modData.h"
#include "modDocSearchIndexes.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace DocSearch;

// The document search on a database with the whole tree chain: the
// documents of two dossiers, one document filed in two of them, trees that
// lead nowhere, and rows imported from another database, whose keys differ
// from their stable ids.
class tst_DocSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase before the other slots and skips them all when it fails. A slot
    // whose name ends in _data fills the table of rows for the slot named without that ending.
    void initTestCase();
    void criteria_data();
    void criteria();
    void dossierRows_data();
    void dossierRows();
    void documentInTwoTreeItems();
    void importedRowsLinkByStableIds();
    void topItems_data();
    void topItems();
    void refTabIdOfKey_data();
    void refTabIdOfKey();
    void selectionAndDossiersToOpen();
    void backslashIsTheCharacter_data();
    void backslashIsTheCharacter();
    void stagesGiveTheWholeResult_data();
    void stagesGiveTheWholeResult();
    void stagesFindTheirDocuments_data();
    void stagesFindTheirDocuments();
    void descriptionFoundAsWithoutIndexes_data();
    void descriptionFoundAsWithoutIndexes();

private:
    // A name that was never stored gives 0, not an error; topItems() uses this for its row "zero".
    // A misspelt name therefore also turns into 0 without notice.
    qint32 id(const QString &name) const { return m_ids.value(name); }
    QStringList descriptions(const QList<DocumentRow> &rows) const;

    // Shared by all the tests, which rely on the rows of initTestCase being unchanged, so a test
    // that writes here would disturb those that run after it.
    std::unique_ptr<TestDatabase> m_db;
    // Fixture names to ids. The imported document has two entries: "docE" is its stable id and
    // "docEKey" the key of its row, and the tests need both to tell the two apart.
    QHash<QString, qint32> m_ids;
};

// Builds the fixture by insert date: 5 to 7 March 2005 hold the plain documents, 8 March the trees
// that give no dossier or have no top item, 9 March the document filed twice, 11 March the
// backslashes and 1 January 2006 the import.
void tst_DocSearch::initTestCase()
{
    // The database arrives in a local variable db and moves to the member, because it has to
    // outlive this function.
    ARCHIVON_TEST_DATABASE(db);
    m_db = std::move(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
    // Made before the first row is added, so the searches below run with the indexes present;
    // descriptionFoundAsWithoutIndexes() compares them with a statement that does not use the text
    // index.
    QVERIFY(!modDocSearchIndexes::fncEnsureDocSearchIndexes(m_db->connection()).isError());

    DocChain chain(m_db->connection(), 0, 1);
    const qint32 type = chain.addType(QStringLiteral("Relatie"));
    const qint32 a = chain.addDossier(type, {QStringLiteral("Jansen"), QStringLiteral("Utrecht"), QStringLiteral("12")});
    const qint32 b = chain.addDossier(type, {QStringLiteral("Pietersen"), QStringLiteral("Zwolle"), QStringLiteral("34")});
    m_ids[QStringLiteral("A")] = a;
    m_ids[QStringLiteral("B")] = b;
    // A tree is tied to its dossier by its key text alone, which holds the type name and the id of
    // the dossier's tab in the form "Relatie;TabId;57".
    const qint32 topA = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(a, QStringLiteral("Correspondentie"))));
    const qint32 topB = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(b, QStringLiteral("Offertes"))));
    m_ids[QStringLiteral("topA")] = topA;

    // The text searched as description is the one given to file(), on the tree item; the text
    // given to addDocument() differs from it on purpose.
    chain.file(topA, chain.addDocument(QStringLiteral("tif"), 20050305, QStringLiteral("brief")), QStringLiteral("Brief aan klant"));
    chain.file(topB, chain.addDocument(QStringLiteral("doc"), 20050306, QStringLiteral("offerte")), QStringLiteral("Offerte"));
    // Puts the next document one level deeper, so finding its dossier takes a climb through the
    // folder to topA.
    const qint32 folder = chain.addFolder(topA, QStringLiteral("Map"));
    m_ids[QStringLiteral("folder")] = folder;
    const qint32 note = chain.file(folder, chain.addDocument(QStringLiteral("pdf"), 20050305, QStringLiteral("n")),
                                   QStringLiteral("Notitie"));
    m_ids[QStringLiteral("note")] = note;
    // Never passed to file(), so it has no tree item. The criteria row that looks for "Losse"
    // expects nothing because of that.
    chain.addDocument(QStringLiteral("tif"), 20050305, QStringLiteral("Losse scan"));
    chain.file(topB, chain.addDocument(QStringLiteral("txt"), 20050307, QStringLiteral("q")), QStringLiteral("Quote's test"));

    // 08-03-2005: documents in trees that file no dossier tab, but one.
    const qint32 users = chain.addTree(QStringLiteral("InternalUserRightsTree"));
    // The key of this tree has no parts between semicolons, so no tab id can be read from it and
    // the document belongs to no dossier.
    chain.file(users, chain.addDocument(QStringLiteral("tif"), 20050308, QString()), QStringLiteral("Gebruikers"));
    // The last argument makes the dossier a deleted one. Its tab and tree are in order, so the
    // deletion alone must keep its document out of the dossier rows.
    const qint32 gone = chain.addDossier(type, {QStringLiteral("Weg")}, true);
    const qint32 topGone = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(gone, QStringLiteral("Oud"))));
    chain.file(topGone, chain.addDocument(QStringLiteral("tif"), 20050308, QString()), QStringLiteral("Verwijderd"));
    // Has the form of a tab key, but its third item is no number, so it must count as tab id 0.
    const qint32 odd = chain.addTree(QStringLiteral("Relatie;TabId;abc"));
    chain.file(odd, chain.addDocument(QStringLiteral("tif"), 20050308, QString()), QStringLiteral("Rare sleutel"));
    // Two folders that name each other as parent.
    const qint32 x = chain.addFolder(0, QStringLiteral("X"));
    // Y can be made under X at once, but X can name Y as its parent only when Y's id exists; hence
    // the update that follows. A climb from Y then goes to X and back to Y and must end without a
    // top.
    const qint32 y = chain.addFolder(x, QStringLiteral("Y"));
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("update tblTreeItem set ParentId = ? where TreeItemId = ?"), {y, x})
                 .isError());
    m_ids[QStringLiteral("cycle")] = y;
    chain.file(y, chain.addDocument(QStringLiteral("tif"), 20050308, QString()), QStringLiteral("Kring"));
    const qint32 c = chain.addDossier(type, {QStringLiteral("Klaassen")});
    // With false the tree gets no item row of its own, so what is filed under it has a parent id
    // that names no item. The climb must take that id itself as the top, and the dossier is still
    // found.
    const qint32 bare = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(c, QStringLiteral("Losse tab"))), false);
    m_ids[QStringLiteral("bareTop")] = bare;
    m_ids[QStringLiteral("bareItem")] =
        chain.file(bare, chain.addDocument(QStringLiteral("tif"), 20050308, QString()), QStringLiteral("Los boven"));

    // 09-03-2005: one document filed in the trees of both dossiers.
    const qint32 twice = chain.addDocument(QStringLiteral("pdf"), 20050309, QStringLiteral("t"));
    // One document, two tree items: the search has to give two rows with the same document id, one
    // leading to dossier A and one to B.
    chain.file(topA, twice, QStringLiteral("Tweemaal"));
    chain.file(topB, twice, QStringLiteral("Tweemaal"));

    // 01-01-2006: a dossier imported from another database, whose rows
    // keep their stable ids under new keys.
    DocChain imported(m_db->connection(), 700, 200);
    const qint32 importType = imported.addType(QStringLiteral("Import"));
    const qint32 e = imported.addDossier(importType, {QStringLiteral("Elders")});
    m_ids[QStringLiteral("E")] = e;
    const qint32 topE = imported.addTree(DocChain::tabKey(QStringLiteral("Import"), imported.addTab(e, QStringLiteral("Geimporteerd"))));
    const qint32 docE = imported.addDocument(QStringLiteral("tif"), 20060101, QStringLiteral("i"));
    m_ids[QStringLiteral("docE")] = docE;
    // The stable id links the imported rows to each other, while the key names this database's own
    // row; the two must differ here or a mix-up would go unseen.
    m_ids[QStringLiteral("docEKey")] = imported.keyOf(docE);
    imported.file(topE, docE, QStringLiteral("Import doc"));
    // 11-03-2005: backslashes, as in paths, in a description, a tab and a
    // cover value; and a description that holds the same letters without.
    const qint32 d = chain.addDossier(type, {QStringLiteral("Pad"), QStringLiteral("D\\12")});
    const qint32 topD = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(d, QStringLiteral("in\\uit"))));
    chain.file(topD, chain.addDocument(QStringLiteral("txt"), 20050311, QStringLiteral("p")), QStringLiteral("C:\\temp\\brief"));
    chain.file(topD, chain.addDocument(QStringLiteral("txt"), 20050311, QStringLiteral("p")), QStringLiteral("Post map\\"));
    // If the backslash were read as an escape character, the pattern C:\temp would match this
    // description and miss the real path. It is filed under dossier A, so a tab or cover value of
    // D must leave it out too.
    chain.file(topA, chain.addDocument(QStringLiteral("txt"), 20050311, QStringLiteral("p")), QStringLiteral("C:tempbrief"));
    // The calls above are not checked one by one, so what went wrong in them comes out here and
    // stops the whole run.
    QVERIFY2(chain.ok(), qPrintable(chain.error()));
    QVERIFY2(imported.ok(), qPrintable(imported.error()));
}

// Sorts, because the callers compare which rows were found and not their order; expected lists
// must be written in sorted order. Duplicates stay, so a row found twice makes the comparison
// fail.
QStringList tst_DocSearch::descriptions(const QList<DocumentRow> &rows) const
{
    QStringList all;
    for (const DocumentRow &row : rows)
        all << row.description;
    all.sort();
    return all;
}

void tst_DocSearch::criteria_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("typeRow");
    QTest::addColumn<QString>("typeText");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("clearFrom");
    QTest::addColumn<bool>("clearUntil");

    // The four filed documents of 5 to 7 March, each with an "e" in its description. Rows with a
    // refused date search for "e" and expect all four, which shows that the date did not narrow
    // anything.
    const QStringList march{QStringLiteral("Brief aan klant"), QStringLiteral("Notitie"), QStringLiteral("Offerte"),
                            QStringLiteral("Quote's test")};
    // A from-date alone means that one day: 5 March gives two documents and not the Offerte of the
    // 6th. The date is also accepted without leading zeros.
    QTest::newRow("one day, to-date empty") << "5-3-2005" << "" << "" << -1 << ""
                                           << QStringList{"Brief aan klant", "Notitie"} << false << true;
    QTest::newRow("two days") << "05-03-2005" << "06-03-2005" << "" << -1 << ""
                              << QStringList{"Brief aan klant", "Notitie", "Offerte"} << false << false;
    QTest::newRow("a to-date alone is no criterion") << "" << "06-03-2005" << "brief" << -1 << ""
                                                     << QStringList{"Brief aan klant"} << false << false;
    QTest::newRow("a word is no date") << "maart" << "" << "e" << -1 << "" << march << true << false;
    QTest::newRow("a day that does not exist") << "31-02-2005" << "" << "e" << -1 << "" << march << true << false;
    // The form in which insert dates are stored, yet not accepted as typed input; the box is to be
    // cleared as for a word.
    QTest::newRow("eight digits typed are no date") << "20050305" << "" << "e" << -1 << "" << march << true << false;
    QTest::newRow("description without case") << "" << "" << "BRIEF" << -1 << "" << QStringList{"Brief aan klant"}
                                               << false << false;
    QTest::newRow("quote in description") << "" << "" << "Quote's" << -1 << "" << QStringList{"Quote's test"} << false
                                          << false;
    // These days hold one tif, one pdf, one doc and one txt; row 0 of the type list keeps only the
    // tif.
    QTest::newRow("chosen type stands for its extensions") << "05-03-2005" << "07-03-2005" << "" << 0 << ""
                                                           << QStringList{"Brief aan klant"} << false << false;
    QTest::newRow("typed type compared whole") << "" << "" << "" << -1 << "doc" << QStringList{"Offerte"} << false << false;
    // The text must reach the engine as a bound value and match no extension. Pasted into the
    // statement, its '1'='1' would be true for every row and the March documents would appear.
    QTest::newRow("typed quote stays a value") << "" << "" << "" << -1 << "doc' OR '1'='1" << QStringList{} << false
                                               << false;
    QTest::newRow("unfiled documents are never found") << "" << "" << "Losse" << -1 << "" << QStringList{} << false
                                                       << false;
}

void tst_DocSearch::criteria()
{
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, description);
    QFETCH(int, typeRow);
    QFETCH(QString, typeText);
    QFETCH(QStringList, expected);
    QFETCH(bool, clearFrom);
    QFETCH(bool, clearUntil);

    Criteria c;
    c.fromDate = from;
    c.untilDate = until;
    c.description = description;
    c.typeRow = typeRow;
    c.typeText = typeText;
    // The date texts are turned into a range once, and that range goes to the search next to the
    // criteria; its two flags say which date box the window has to clear.
    const DateRange dates = fncDateRange(from, until);
    QCOMPARE(dates.clearFrom, clearFrom);
    QCOMPARE(dates.clearUntil, clearUntil);
    QList<DocumentRow> rows;
    DbError error;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, dates, rows, &error), 0);
    // Guards the table itself: with no valid date, no description and no type, the result would be
    // everything filed, and a comparison would say nothing about a criterion.
    if (!dates.given() && description.isEmpty() && typeRow < 0 && typeText.isEmpty())
        QFAIL("a row without criteria would find the whole fixture");
    // Rows of other days share words with these; only March 2005 counts.
    QList<DocumentRow> march;
    for (const DocumentRow &row : std::as_const(rows)) {
        // Insert dates are numbers of the form yyyymmdd, so comparing them as numbers follows the
        // calendar. A search for "e", for instance, also finds "Verwijderd" of 20050308, which is
        // dropped here.
        if (row.insertDate >= 20050305 && row.insertDate <= 20050307)
            march << row;
    }
    QCOMPARE(descriptions(march), expected);
}

void tst_DocSearch::dossierRows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // description/tab

    // Both documents give tab Correspondentie, though Notitie lies in a folder: its row comes only
    // from climbing to the top of the tree.
    QTest::newRow("every dossier tab") << "05-03-2005" << "" << 0 << ""
                                       << QStringList{"Brief aan klant/Correspondentie", "Notitie/Correspondentie"};
    QTest::newRow("tab text anywhere, without case") << "06-03-2005" << "FERT" << 0 << ""
                                                     << QStringList{"Offerte/Offertes"};
    QTest::newRow("tab text that no tab has") << "06-03-2005" << "Corr" << 0 << "" << QStringList{};
    // Fields count from 1: dossier A holds Jansen, Utrecht and 12, so "12" is looked for in field
    // 3.
    QTest::newRow("cover value by the field's position") << "05-03-2005" << "" << 3 << "12"
                                                         << QStringList{"Brief aan klant/Correspondentie", "Notitie/Correspondentie"};
    // "Pieter" is in field 1 of dossier B, while the documents of 5 March are filed under A, so
    // nothing may remain.
    QTest::newRow("cover value another dossier holds") << "05-03-2005" << "" << 1 << "Pieter" << QStringList{};
    // Field 31 is ignored, and the Offerte of 6 March still comes through; it neither fails the
    // search nor empties the result.
    QTest::newRow("a field outside 1 to 30 is no criterion") << "06-03-2005" << "" << 31 << "x"
                                                             << QStringList{"Offerte/Offertes"};
    QTest::newRow("quote in a cover value") << "05-03-2005" << "" << 2 << "Utr'echt" << QStringList{};
    // Five documents are filed on 8 March. Four drop out for the reasons in the name, and the one
    // under the tree without a top item stays.
    QTest::newRow("users tree, deleted dossier, odd key and a cycle give none")
        << "08-03-2005" << "" << 0 << "" << QStringList{"Los boven/Losse tab"};
}

void tst_DocSearch::dossierRows()
{
    QFETCH(QString, from);
    QFETCH(QString, tab);
    QFETCH(int, field);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);

    Criteria c;
    c.fromDate = from;
    c.tab = tab;
    // Uses the second slot and leaves the first at its default, so a criterion has to count
    // whichever slot it is in. The field number stands in the slot's data and is not the slot's
    // index.
    c.dossierData[1] = DossierData{field, text};
    QList<DocumentRow> documents;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, fncDateRange(from, QString()), documents), 0);
    // Without this check an expected empty list could pass because no document was found, and the
    // dossier step would not have been tested.
    QVERIFY(!documents.isEmpty());
    QList<DossierRow> rows;
    DbError error;
    QCOMPARE(fncDossierRows(m_db->connection(), documents, c, rows, &error), 0);
    QStringList found;
    for (const DossierRow &row : std::as_const(rows)) {
        found << row.document.description + QLatin1Char('/') + row.tabDescription;
        QCOMPARE(row.typeName, QStringLiteral("Relatie"));
        // A row has a value for each of the columns, also when its dossier, as here, fills three
        // at most.
        QCOMPARE(row.values.size(), kValueColumns);
    }
    found.sort();
    QCOMPARE(found, expected);
}

void tst_DocSearch::documentInTwoTreeItems()
{
    // The criteria stay empty: the day comes in through the date range argument alone.
    Criteria c;
    QList<DocumentRow> documents;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, fncDateRange(QStringLiteral("09-03-2005"), QString()), documents), 0);
    QCOMPARE(documents.size(), 2);
    QCOMPARE(documents.at(0).id, documents.at(1).id);
    QVERIFY(documents.at(0).treeItemId != documents.at(1).treeItemId);

    QList<DossierRow> rows;
    QCOMPARE(fncDossierRows(m_db->connection(), documents, c, rows), 0);
    QCOMPARE(rows.size(), 2);
    QSet<qint32> dossiers{rows.at(0).refId, rows.at(1).refId};
    // The extra parentheses are needed: the comma between the braces would otherwise split the
    // macro's arguments. A set is used because the order of the two rows is not at issue here.
    QCOMPARE(dossiers, (QSet<qint32>{id(QStringLiteral("A")), id(QStringLiteral("B"))}));
}

void tst_DocSearch::importedRowsLinkByStableIds()
{
    Criteria c;
    QList<DocumentRow> documents;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, fncDateRange(QStringLiteral("01-01-2006"), QString()), documents), 0);
    QCOMPARE(documents.size(), 1);
    QCOMPARE(documents.first().docId, id(QStringLiteral("docE")));
    // The store names the file of this database's row by its key.
    QCOMPARE(documents.first().id, id(QStringLiteral("docEKey")));

    QList<DossierRow> rows;
    QCOMPARE(fncDossierRows(m_db->connection(), documents, c, rows), 0);
    QCOMPARE(rows.size(), 1);
    // Goes through the text form of the key and back, so key() and fncParseRowKey() must agree on
    // the order of its parts. The document is named in it by its key, not its stable id.
    const RowKey key = fncParseRowKey(rows.first().key());
    QCOMPARE(key.documentId, id(QStringLiteral("docEKey")));
    QCOMPARE(key.refId, id(QStringLiteral("E")));
    QCOMPARE(key.typeName, QStringLiteral("Import"));
    QCOMPARE(rows.first().tabDescription, QStringLiteral("Geimporteerd"));
    QCOMPARE(rows.first().values.first(), QStringLiteral("Elders"));
}

void tst_DocSearch::topItems_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("top"); // empty: none

    QTest::newRow("a first-level item's parent is the top") << "topA" << "topA";
    QTest::newRow("a folder climbs to the top") << "folder" << "topA";
    QTest::newRow("a document in a folder climbs to the top") << "note" << "topA";
    QTest::newRow("a parent that names no item is the top") << "bareTop" << "bareTop";
    QTest::newRow("a chain that comes back on itself has none") << "cycle" << "";
    // No fixture item is called "zero", so id() gives 0 as the starting point.
    QTest::newRow("nothing above 0") << "zero" << "";
}

void tst_DocSearch::topItems()
{
    QFETCH(QString, start);
    QFETCH(QString, top);
    QHash<qint32, QList<qint32>> tops;
    QCOMPARE(fncGetTopItemIds(m_db->connection(), {id(start)}, tops), 0);
    // Checked apart from the value, because value() gives an empty list for an absent entry as
    // well. A start without a top must still have its entry, with an empty list.
    QVERIFY(tops.contains(id(start)));
    QCOMPARE(tops.value(id(start)), top.isEmpty() ? QList<qint32>{} : QList<qint32>{id(top)});
}

void tst_DocSearch::refTabIdOfKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("refTabId");
    QTest::newRow("tab key") << "Relatie;TabId;57" << 57;
    QTest::newRow("blanks around the number") << "Relatie;TabId; 57 " << 57;
    QTest::newRow("users tree") << "InternalUserRightsTree" << 0;
    QTest::newRow("no third item") << "Relatie;TabId" << 0;
    // The third item must be a number as a whole; reading just the leading digits would give 57.
    QTest::newRow("third item no number") << "Relatie;TabId;57 or 1=1" << 0;
    QTest::newRow("third item negative") << "Relatie;TabId;-3" << 0;
}

void tst_DocSearch::refTabIdOfKey()
{
    QFETCH(QString, key);
    QFETCH(int, refTabId);
    QCOMPARE(fncRefTabIdOfKey(key), refTabId);
}

void tst_DocSearch::selectionAndDossiersToOpen()
{
    // A selection made upwards is the same rows as one made downwards.
    QCOMPARE(fncSelectedRange(5, 3), (QList<int>{3, 4, 5}));
    QCOMPARE(fncSelectedRange(3, 5), (QList<int>{3, 4, 5}));

    // Three rows of two dossiers ask twice, each with its first row's tab;
    // a row without a dossier asks nothing.
    const QList<RowKey> keys{fncParseRowKey(QStringLiteral("1;10;57;Relatie")), fncParseRowKey(QStringLiteral("2;11;58;Relatie")),
                             fncParseRowKey(QStringLiteral("3;12;57;Relatie")), RowKey{}};
    // The tab texts go with the keys by position. Keys 1 and 3 both name dossier 57, so "Corr" of
    // the first is kept and "Andere" dropped; the empty key at the end adds nothing. The order is
    // that of first appearance.
    const QList<DossierToOpen> open =
        fncDossiersToOpen(keys, {QStringLiteral("Corr"), QStringLiteral("Offertes"), QStringLiteral("Andere"), QString()});
    QCOMPARE(open.size(), 2);
    QCOMPARE(open.at(0).refId, 57);
    QCOMPARE(open.at(0).tabDescription, QStringLiteral("Corr"));
    QCOMPARE(open.at(1).refId, 58);
    QCOMPARE(open.at(1).typeName, QStringLiteral("Relatie"));
}

void tst_DocSearch::backslashIsTheCharacter_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("value"); // of cover field 2
    // An empty list here means that the documents are not compared, not that none are expected.
    QTest::addColumn<QStringList>("documents");
    QTest::addColumn<QStringList>("dossierRows");

    const QStringList inPath{QStringLiteral("C:\\temp\\brief"), QStringLiteral("Post map\\")};
    QTest::newRow("a path in the description") << "C:\\temp" << "" << "" << QStringList{"C:\\temp\\brief"}
                                               << QStringList{"C:\\temp\\brief"};
    QTest::newRow("a backslash at the end") << "map\\" << "" << "" << QStringList{"Post map\\"}
                                            << QStringList{"Post map\\"};
    QTest::newRow("a backslash alone") << "\\" << "" << "" << inPath << inPath;
    QTest::newRow("a backslash in the tab") << "" << "n\\u" << "" << QStringList() << inPath;
    QTest::newRow("a backslash in a cover value") << "" << "" << "D\\1" << QStringList() << inPath;
}

void tst_DocSearch::backslashIsTheCharacter()
{
    QFETCH(QString, description);
    QFETCH(QString, tab);
    QFETCH(QString, value);
    QFETCH(QStringList, documents);
    QFETCH(QStringList, dossierRows);

    Criteria c;
    c.fromDate = QStringLiteral("11-03-2005");
    c.description = description;
    c.tab = tab;
    // In most rows the value is empty; a field number with an empty text must then narrow nothing,
    // or those rows would lose their dossier rows.
    c.dossierData[0] = DossierData{2, value};
    QList<DocumentRow> found;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, fncDateRange(c.fromDate, QString()), found), 0);
    // In the rows on a tab or a cover value the criterion concerns the dossier, so the dossier
    // rows below carry the check.
    if (!documents.isEmpty())
        QCOMPARE(descriptions(found), documents);
    QList<DossierRow> rows;
    QCOMPARE(fncDossierRows(m_db->connection(), found, c, rows), 0);
    QStringList filed;
    for (const DossierRow &row : std::as_const(rows))
        filed << row.document.description;
    filed.sort();
    QCOMPARE(filed, dossierRows);
}

void tst_DocSearch::stagesGiveTheWholeResult_data()
{
    // The number of documents that one call of next() handles, not the number of rows it returns.
    QTest::addColumn<int>("stage");
    QTest::addColumn<QString>("tab");
    QTest::newRow("a document a stage") << 1 << "";
    QTest::newRow("stages that end inside a dossier") << 3 << "";
    QTest::newRow("one stage for all") << 1000 << "";
    QTest::newRow("stages narrowed by the tab") << 2 << "Corr";
}

// Dossier mode in stages gives the rows the whole search gives, in order.
void tst_DocSearch::stagesGiveTheWholeResult()
{
    QFETCH(int, stage);
    QFETCH(QString, tab);
    Criteria c;
    c.fromDate = QStringLiteral("01-01-2005");
    c.untilDate = QStringLiteral("31-12-2006");
    c.tab = tab;
    QList<DocumentRow> documents;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, fncDateRange(c.fromDate, c.untilDate), documents), 0);
    QList<DossierRow> whole;
    QCOMPARE(fncDossierRows(m_db->connection(), documents, c, whole), 0);
    // Keeps the comparison from passing on next to nothing. Even narrowed by "Corr" four rows
    // remain, the four documents in the tree of dossier A.
    QVERIFY(whole.size() > 3);

    DossierRowStages stages(m_db->connection(), documents, c);
    QStringList staged;
    int rounds = 0;
    // Goes by done() and not by an empty list, since a stage whose documents lead to no dossier
    // gives no rows while later stages still can.
    while (!stages.done()) {
        QList<DossierRow> rows;
        QCOMPARE(stages.next(stage, rows), 0);
        for (const DossierRow &row : std::as_const(rows))
            staged << row.key();
        // Stops a stage that makes no progress from looping forever; even with one document a
        // stage there can be no more rounds than documents.
        QVERIFY(++rounds <= documents.size());
    }
    QStringList expected;
    for (const DossierRow &row : std::as_const(whole))
        expected << row.key();
    // Compared unsorted, so that the order across the stage borders counts as well.
    QCOMPARE(staged, expected);
    QCOMPARE(stages.documentsDone(), documents.size());
}

void tst_DocSearch::stagesFindTheirDocuments_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("until");
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("typeRow");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("stage");
    // The keys of the first stage read alone (0: all keys at once).
    QTest::addColumn<int>("first");
    QTest::newRow("a document a stage") << "01-01-2005" << "31-12-2006" << "" << -1 << "" << 1 << 0;
    // The period takes in 9 March, so the document with two tree items is among those to be
    // divided over the stages.
    QTest::newRow("stages of three, one document filed twice") << "05-03-2005" << "01-01-2006" << "" << -1 << "" << 3 << 0;
    QTest::newRow("one stage for all") << "01-01-2005" << "31-12-2006" << "" << -1 << "" << 1000 << 0;
    QTest::newRow("narrowed by description and type") << "01-01-2005" << "31-12-2006" << "e" << 4 << "" << 2 << 0;
    QTest::newRow("narrowed by the tab") << "01-01-2005" << "31-12-2006" << "" << -1 << "Corr" << 2 << 0;
    // Nothing is found, yet the stages object must exist and be done from the start: with a count
    // of 0, a single round would already break the limit on rounds.
    QTest::newRow("dates without documents") << "01-01-1990" << "31-12-1990" << "" << -1 << "" << 2 << 0;
    QTest::newRow("without dates, found at once") << "" << "" << "e" << -1 << "" << 2 << 0;
    QTest::newRow("first stage's keys alone, then the rest") << "01-01-2005" << "31-12-2006" << "" << -1 << "" << 2 << 2;
    QTest::newRow("first stage's keys alone, one document filed twice")
        << "05-03-2005" << "01-01-2006" << "" << -1 << "" << 3 << 1;
    QTest::newRow("first stage's keys alone, narrowed by type") << "01-01-2005" << "31-12-2006" << "e" << 4 << "" << 1 << 1;
    QTest::newRow("first stage larger than the result") << "01-01-2005" << "31-12-2006" << "" << -1 << "" << 2 << 1000;
    QTest::newRow("first stage, dates without documents") << "01-01-1990" << "31-12-1990" << "" << -1 << "" << 2 << 2;
}

// Stages that find their own documents give the rows of the documents the
// whole search finds, in its order.
void tst_DocSearch::stagesFindTheirDocuments()
{
    QFETCH(QString, from);
    QFETCH(QString, until);
    QFETCH(QString, description);
    QFETCH(int, typeRow);
    QFETCH(QString, tab);
    QFETCH(int, stage);
    QFETCH(int, first);
    Criteria c;
    c.fromDate = from;
    c.untilDate = until;
    c.description = description;
    c.typeRow = typeRow;
    c.tab = tab;
    const DateRange dates = fncDateRange(from, until);
    QList<DocumentRow> documents;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, dates, documents), 0);
    QList<DossierRow> whole;
    QCOMPARE(fncDossierRows(m_db->connection(), documents, c, whole), 0);
    QStringList expected;
    for (const DossierRow &row : std::as_const(whole))
        expected << row.key();
    // Keeps a table row honest: where documents are found there must be dossier rows too, or the
    // test would compare two empty lists.
    QCOMPARE(expected.isEmpty(), documents.isEmpty());

    std::unique_ptr<DossierRowStages> stages;
    QCOMPARE(DossierRowStages::fncFind(m_db->connection(), c, dates, stages, nullptr, first), 0);
    QVERIFY(stages);
    // Even when only the first keys are read, a count of 0 has to mean that the whole search finds
    // nothing.
    QCOMPARE(stages->documentCount() == 0, documents.isEmpty());
    if (first > 0)
        QVERIFY(stages->documentCount() <= first);
    QStringList staged;
    int rounds = 0;
    while (!stages->done()) {
        QList<DossierRow> rows;
        QCOMPARE(stages->next(stage, rows), 0);
        for (const DossierRow &row : std::as_const(rows))
            staged << row.key();
        // The count is asked anew each round, because after a partial first read it can still grow
        // while the stages go on.
        QVERIFY(++rounds <= stages->documentCount());
    }
    QCOMPARE(staged, expected);
    // By the end the remaining keys must have been read as well, so the count is final and equals
    // the number of documents handled.
    QVERIFY(stages->countKnown());
    QCOMPARE(stages->documentsDone(), stages->documentCount());
}

void tst_DocSearch::descriptionFoundAsWithoutIndexes_data()
{
    QTest::addColumn<QString>("description");
    QTest::newRow("three letters") << "fer";
    QTest::newRow("other case") << "BRIEF AAN";
    // The underscore stands for one character and finds "Brief"; in the next row the percent sign
    // stands for "er" in "Offerte".
    QTest::newRow("a wildcard letter") << "Br_ef";
    QTest::newRow("a wildcard run") << "Off%te";
    QTest::newRow("two letters only") << "ri";
    QTest::newRow("short pieces between wildcards") << "ri%an";
    QTest::newRow("a quote") << "Quote's";
    QTest::newRow("a backslash") << "temp\\";
    QTest::newRow("found nowhere") << "xyzzy";
}

// A description looked for in every document finds the rows that the
// pattern finds on the items without any of the program's indexes.
void tst_DocSearch::descriptionFoundAsWithoutIndexes()
{
    QFETCH(QString, description);
    Criteria c;
    c.description = description;
    QList<DocumentRow> rows;
    QCOMPARE(fncFindDocuments(m_db->connection(), c, DateRange{}, rows), 0);
    QStringList found;
    for (const DocumentRow &row : std::as_const(rows))
        found << QStringLiteral("%1/%2").arg(row.id).arg(row.treeItemId);

    // The last argument asks for the statement without the text index; the check after it makes
    // sure that the comparison really has an independent side.
    const Statement plain = fncDocumentQuery(c, DateRange{}, m_db->connection().engine(), false);
    QVERIFY(!plain.sql.contains(modDocSearchIndexes::fncTextIndexName()));
    QStringList expected;
    RecordsetPtr rs = modData::fncOpenRecordset(plain.sql, ado::adCmdText, m_db->connection(), plain.values);
    QVERIFY(rs->isOpen());
    // Reads by position: column 0 is the document's id and column 2 its tree item, so a change in
    // the statement's column order has to be followed here. Both are needed, as one document can
    // be in two items.
    for (; !rs->Eof(); rs->MoveNext())
        expected << QStringLiteral("%1/%2").arg(rs->Fields(0).Value().toInt()).arg(rs->Fields(2).Value().toInt());
    // The two statements may list their rows in different orders, so only the content is compared.
    expected.sort();
    found.sort();
    QCOMPARE(found, expected);
    // Equal results do not show that the index was used. Where the engine is SQLite and the text
    // is one the index can answer, the statement must name it; in other cases nothing is asked of
    // it.
    if (m_db->connection().engine() == DbEngine::Sqlite && fncTextIndexAnswers(description))
        QVERIFY(fncDocumentQuery(c, DateRange{}, DbEngine::Sqlite, true).sql.contains(modDocSearchIndexes::fncTextIndexName()));
}

// The test class is declared in this source file, so its moc output is included below, after the
// full declaration; without it the functions that Q_OBJECT declares would have no definition.
ARCHIVON_TEST_APPLESS_MAIN(tst_DocSearch)
#include "tst_DocSearch.moc"
