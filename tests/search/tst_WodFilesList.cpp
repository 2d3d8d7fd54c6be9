/*
 * Runs a WodFilesList against a temporary database and a temporary folder that holds a real file
 * for each unlinked document. makeOffice fills both, hands the list its connection and folder, and
 * loads it; a test then picks a date and a type and removes or deletes rows by their index.
 * Results are read back in three places: the list's own getters, count queries on tblDocument, and
 * the files on disk. Each test that needs an Office makes a new one, so what one test deletes is
 * not missed by the next.
 */
#include "ArchivonDocs.h"
#include "DocChain.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WodFilesList.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <QTest>

// The list of stored documents that belong to no dossier: the walk over
// dates and types, the test on the stable id DocId, and the removal of
// rows whose files are gone.
class tst_WodFilesList : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyDatabase();
    void walksToTheNewestUnlinkedDate();
    void choosingDatesAndTypes();
    void removeMissingRecords_data();
    void removeMissingRecords();
    void deleteAsksFirstAndWalksOn();

private:
    // Owns what the list works on. A test declares its Office before its WodFilesList, so the list
    // is destroyed first and the database and folder outlast it.
    struct Office {
        std::unique_ptr<TestDatabase> db;
        QTemporaryDir store;
        QHash<QString, QString> files; // description -> stored file
    };
    // Documents of four days: the newest only filed in a dossier, then one
    // unlinked PDF beside a filed scan, then two scans and a letter, then
    // two imported rows whose keys and DocIds differ. The list is loaded
    // on it.
    bool makeOffice(Office &office, WodFilesList &list);
    QStringList listed(const WodFilesList &list) const;
};

bool tst_WodFilesList::makeOffice(Office &office, WodFilesList &list)
{
    QString why;
    office.db = TestDatabase::create(&why);
    // The order of the tests matters: db is null when create fails, so it is looked at before
    // connection() is called on it.
    if (!office.db || !bringToCurrentSchema(office.db->connection(), &why) || !office.store.isValid()) {
        qWarning() << why;
        return false;
    }
    const DbConnection connection = office.db->connection();
    DocChain chain(connection, 0, 1);
    const qint32 type = chain.addType(QStringLiteral("Relatie"));
    const qint32 dossier = chain.addDossier(type, {QStringLiteral("Jansen")});
    const qint32 top = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(dossier, QStringLiteral("Post"))));
    chain.file(top, chain.addDocument(QStringLiteral("tif"), 20050310, QStringLiteral("Gekoppeld 1")), QStringLiteral("Gekoppeld 1"));
    chain.file(top, chain.addDocument(QStringLiteral("tif"), 20050309, QStringLiteral("Gekoppeld 2")), QStringLiteral("Gekoppeld 2"));
    // Adds a row and writes its file under the name that ArchivonDocs builds, so that the list
    // looks for it in the same place. The chain is a parameter because both numberings use these
    // steps.
    const auto unlinked = [&](DocChain &c, const QString &type, qint32 date, const QString &description) {
        const qint32 docId = c.addDocument(type, date, description);
        const QString file = ArchivonDocs::fncBuildDocumentFileName(docId, type, QString::number(date), connection,
                                                                    office.store.path() + QLatin1Char('/'));
        QFile stored(file);
        if (stored.open(QIODevice::WriteOnly))
            stored.write("document");
        office.files.insert(description, file);
        return docId;
    };
    unlinked(chain, QStringLiteral("pdf"), 20050309, QStringLiteral("Los pdf"));
    unlinked(chain, QStringLiteral("tif"), 20050308, QStringLiteral("Scan a"));
    unlinked(chain, QStringLiteral("tif"), 20050308, QStringLiteral("Scan b"));
    unlinked(chain, QStringLiteral("doc"), 20050308, QStringLiteral("Brief"));
    // Imported: a tree item names the key of the first row (not its DocId),
    // and the DocId of the second.
    DocChain imported(connection, 700, 300);
    const qint32 first = unlinked(imported, QStringLiteral("tif"), 20050307, QStringLiteral("Elders los"));
    const qint32 second = unlinked(imported, QStringLiteral("tif"), 20050307, QStringLiteral("Elders gekoppeld"));
    // The first item carries a number that is the row key of "Elders los" but not its DocId. A
    // list that matched on the row key would hide that document and show "Elders gekoppeld"
    // instead.
    chain.file(top, imported.keyOf(first), QStringLiteral("Ander document"));
    chain.file(top, second, QStringLiteral("Elders gekoppeld"));
    // The calls above are not checked one by one; the chains are asked for an error here, before
    // the list reads what they made.
    if (!chain.ok() || !imported.ok()) {
        qWarning() << chain.error() << imported.error();
        return false;
    }
    // Connection and folder must be set before LoadData. The folder is the same string, slash
    // included, that the file paths were built from, since walksToTheNewestUnlinkedDate compares
    // whole paths.
    list.setContext({.connection = connection});
    list.setSavePath(office.store.path() + QLatin1Char('/'));
    return list.LoadData() == 0;
}

QStringList tst_WodFilesList::listed(const WodFilesList &list) const
{
    QStringList descriptions;
    for (const WodFilesList::Document &document : list.documents())
        descriptions << document.description;
    return descriptions;
}

void tst_WodFilesList::emptyDatabase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    WodFilesList list;
    list.setContext({.connection = db->connection()});
    // Zero means that the load succeeded, not that it found something; the empty result is told in
    // panel 1.
    QCOMPARE(list.LoadData(), 0);
    QCOMPARE(list.panel(1), QStringLiteral("Geen documenten gevonden"));
    QVERIFY(list.dates().isEmpty() && list.types().isEmpty() && list.documents().isEmpty());
}

void tst_WodFilesList::walksToTheNewestUnlinkedDate()
{
    Office office;
    WodFilesList list;
    QVERIFY(makeOffice(office, list));
    // 20050310 is absent because its one document is filed. 20050309 also has a tif, but that is
    // filed too, so pdf is the one type offered.
    QCOMPARE(list.dates(), (QStringList{"20050309", "20050308", "20050307"}));
    QCOMPARE(list.chosenDate(), QStringLiteral("20050309"));
    QCOMPARE(list.types(), QStringList{"pdf"});
    QCOMPARE(listed(list), QStringList{"Los pdf"});
    QCOMPARE(list.documents().first().file, office.files.value(QStringLiteral("Los pdf")));
    QCOMPARE(list.panel(1), QString());
    QCOMPARE(list.panel(2), QStringLiteral("Gekozen datum \"09-03-2005\""));
    QCOMPARE(list.panel(3), QStringLiteral("Type \"pdf\""));
}

void tst_WodFilesList::choosingDatesAndTypes()
{
    Office office;
    WodFilesList list;
    QVERIFY(makeOffice(office, list));

    QCOMPARE(list.chooseDate(QStringLiteral("20050308")), 0);
    // The types are in alphabetical order, doc first although the letter was added after the
    // scans. The first one is chosen with the date, hence Brief alone.
    QCOMPARE(list.types(), (QStringList{"doc", "tif"}));
    QCOMPARE(listed(list), QStringList{"Brief"});
    QCOMPARE(list.chooseType(QStringLiteral("tif")), 0);
    QCOMPARE(listed(list), (QStringList{"Scan a", "Scan b"}));

    // Whether a dossier holds a document is told by its DocId.
    QCOMPARE(list.chooseDate(QStringLiteral("20050307")), 0);
    QCOMPARE(listed(list), QStringList{"Elders los"});
}

void tst_WodFilesList::removeMissingRecords_data()
{
    QTest::addColumn<bool>("removeFile");
    QTest::addColumn<bool>("storeThere");
    QTest::addColumn<int>("removed");

    QTest::newRow("file gone: its row goes") << true << true << 1;
    QTest::newRow("file still there: its row stays") << false << true << 0;
    // The file is deleted in this case too, yet its row must stay: while the whole folder is out
    // of reach, a missing file proves nothing.
    QTest::newRow("store unreachable: nothing goes") << true << false << 0;
}

void tst_WodFilesList::removeMissingRecords()
{
    QFETCH(bool, removeFile);
    QFETCH(bool, storeThere);
    QFETCH(int, removed);
    Office office;
    WodFilesList list;
    QVERIFY(makeOffice(office, list));
    QCOMPARE(list.chooseDate(QStringLiteral("20050308")), 0);
    QCOMPARE(list.chooseType(QStringLiteral("tif")), 0);
    if (removeFile)
        QVERIFY(QFile::remove(office.files.value(QStringLiteral("Scan b"))));
    // Changed after loading, to a subfolder that was not made, which stands for a store that is
    // not mounted.
    if (!storeThere)
        list.setSavePath(office.store.path() + QStringLiteral("/not-mounted/"));

    // Row 1 is "Scan b" and row 0 is "Scan a". The file of row 0 is never deleted here, so its row
    // has to survive in all three cases.
    QCOMPARE(list.fncRemoveMissingRecords({1, 0}), removed);
    const QVariant rows = scalar(office.db->connection(),
                                 QStringLiteral("select count(*) from tblDocument where Description = 'Scan b'"));
    // One such row was made, so 1 - removed are left: 0 when it went, 1 when it stayed.
    QCOMPARE(rows.toInt(), 1 - removed);
    // The list is read again on the same date and type.
    QCOMPARE(list.chosenDate(), QStringLiteral("20050308"));
    QCOMPARE(list.chosenType(), QStringLiteral("tif"));
    QCOMPARE(listed(list), removed ? QStringList{"Scan a"} : (QStringList{"Scan a", "Scan b"}));
}

void tst_WodFilesList::deleteAsksFirstAndWalksOn()
{
    Office office;
    WodFilesList list;
    QVERIFY(makeOffice(office, list));
    ScriptedPrompts prompts;
    QCOMPARE(list.chooseDate(QStringLiteral("20050308")), 0);
    QCOMPARE(list.chooseType(QStringLiteral("tif")), 0);

    // The answer is queued before the call, because the question is put and answered inside it.
    prompts.answerNext(prompt::No);
    QCOMPARE(list.fncDeleteSelected(prompts, {1, 0}), 0);
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(QFile::exists(office.files.value(QStringLiteral("Scan a"))));
    QCOMPARE(listed(list), (QStringList{"Scan a", "Scan b"}));

    // Both scans go, selected bottom up; the date keeps its letter.
    prompts.answerNext(prompt::Yes);
    // With both scans gone the date has no tif left, so the choice falls back to its remaining
    // type, doc.
    QCOMPARE(list.fncDeleteSelected(prompts, {1, 0}), 2);
    QVERIFY(!QFile::exists(office.files.value(QStringLiteral("Scan a"))));
    QVERIFY(!QFile::exists(office.files.value(QStringLiteral("Scan b"))));
    QCOMPARE(list.chosenDate(), QStringLiteral("20050308"));
    QCOMPARE(listed(list), QStringList{"Brief"});

    // The letter was the date's last: the next older date is chosen, and
    // when the oldest goes, the newest.
    prompts.answerNext(prompt::Yes);
    QCOMPARE(list.fncDeleteSelected(prompts, {0}), 1);
    QCOMPARE(list.dates(), (QStringList{"20050309", "20050307"}));
    QCOMPARE(list.chosenDate(), QStringLiteral("20050307"));
    // This deletes "Elders los". "Elders gekoppeld" has the same date but is filed, so 20050307
    // leaves the list as well.
    prompts.answerNext(prompt::Yes);
    QCOMPARE(list.fncDeleteSelected(prompts, {0}), 1);
    QCOMPARE(list.chosenDate(), QStringLiteral("20050309"));
    prompts.answerNext(prompt::Yes);
    QCOMPARE(list.fncDeleteSelected(prompts, {0}), 1);
    // Of the eight rows made, five were unlinked and are now deleted: "Los pdf", two scans, the
    // letter and "Elders los". That leaves the three filed ones counted below.
    QVERIFY(list.dates().isEmpty() && list.types().isEmpty() && list.documents().isEmpty());
    // Not the text that emptyDatabase gets from a load: here the list ran empty by deleting.
    QCOMPARE(list.panel(1), QStringLiteral("Geen documenten meer aanwezig"));
    // The documents in dossiers are all still there.
    QCOMPARE(scalar(office.db->connection(), QStringLiteral("select count(*) from tblDocument")).toInt(), 3);
}

// The class has Q_OBJECT and is declared in a .cpp, so the moc output is included here, after the
// declaration it needs.
ARCHIVON_TEST_APPLESS_MAIN(tst_WodFilesList)
#include "tst_WodFilesList.moc"
