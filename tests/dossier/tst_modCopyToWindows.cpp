/*
 * Checks the export of a dossier's documents to an ordinary folder. initTestCase builds one
 * dossier in a test database, with its files in a store folder, and the copy tests read that
 * dossier as a tree and write it out. The result is judged by a sorted listing of the target
 * folder, by file contents and by the reported failures. Tests of difficult names and of the tree
 * classes build their trees by hand and need no database rows. The last test runs the same copy as
 * a job on a thread and expects the same outcome as the direct call.
 */
#include "ArchivonDocumentStore.h"
#include "DocumentTree.h"
#include "DocumentView.h"
#include "DossierTypeFixture.h"
#include "DossierWindowLogic.h"
#include "PrivateRuntimeFolder.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "TreeCopyJob.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "modCopyToWindows.h"
#include "modDossierFunctions.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every entry below folder, relative, folders ending in "/", sorted.
QStringList listing(const QString &folder)
{
    QStringList entries;
    // Hidden entries are asked for because some expected names start with a dot, such as ".pdf" or
    // ". (1)/", and would be missed on Unix otherwise.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        entries << QDir(folder).relativeFilePath(info.filePath()) + (info.isDir() ? QStringLiteral("/") : QString());
    }
    // The iterator promises no order. Sorting goes by character code: "Letter (1).pdf" comes
    // before "Letter.pdf" because a blank precedes a dot, and "a_1_b_2_c.pdf" comes after the
    // capitals.
    entries.sort();
    return entries;
}

} // namespace

// One dossier of four tabs: the first with two documents described
// "Letter", one described "a/b:c", two folders described "Mail" (the
// first holding a document) and a document whose file has gone from the
// store; the others without documents.
class tst_modCopyToWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void copy_data();
    void copy();
    void hostileNames_data();
    void hostileNames();
    void listsAndPaths();
    void copiedOnAThreadAsAModalJob();

private:
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    PrivateRuntimeFolder m_runtime;
    QString m_root;
    // The dossier made once in initTestCase. The tests only read it, so they can run in any order.
    qint32 m_refId = 0;
};

void tst_modCopyToWindows::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // The database moves into the member so that it outlives this method. The local db is empty
    // from here on, which is why the connection is taken from m_db.
    m_db = std::move(db);
    const DbConnection connection = m_db->connection();
    QVERIFY(m_runtime.isValid());
    m_root = m_folder.filePath(QStringLiteral("store/"));
    QVERIFY(QDir().mkpath(m_root));
    clsSettings settings;
    settings.setDbConnection(connection);
    // The copy tests pass m_root themselves, so this setting and m_root must name the same folder.
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_root));

    // After the tab every type starts with ("Dossier").
    clsDossierType type;
    QVERIFY2(makeDossierType(connection,
                             {QStringLiteral("Klant"),
                              QStringLiteral("Klanten"),
                              {{"Klantnummer", 1, 1, 1}},
                              {{"Corr", "Correspondentie"}, {"Contr", "Contracten"}, {"Fact", "Facturen"}}},
                             type, &why),
             qPrintable(why));
    RecordsetPtr row;
    QCOMPARE(modDossierFunctions::fncCreateDossierRecord(connection, QStringLiteral("Klant"), QStringLiteral("12345"),
                                                         QStringLiteral("12345"), true, &type, row, QString()),
             0);
    m_refId = row->Fields(QStringLiteral("RefId")).Value().toInt();
    // Order 1 is the tab "Dossier" that the type starts with. Its RefTabId, together with the type
    // name, forms the key of the document tree that is filled below.
    const qint32 firstTab =
        scalar(connection, QStringLiteral("select RefTabId from tblDossierRefTabs where DossierReferenceId = ? and intOrder = 1"),
               {m_refId})
            .toInt();
    QVERIFY(firstTab > 0);

    ScriptedPrompts prompts;
    ArchivonDocumentStore store;
    DocumentView view;
    view.setDocumentStore(&store);
    view.setDbConnection(connection);
    QCOMPARE(view.OpenOrCreate(dossierwindow::fncTreeKey(QStringLiteral("Klant"), firstTab), QStringLiteral("t"), {}, {}, {}),
             0);
    const QString in = m_folder.filePath(QStringLiteral("in/"));
    QVERIFY(writeFile(in + QStringLiteral("Letter.pdf"), "first letter"));
    QVERIFY(writeFile(in + QStringLiteral("Odd.pdf"), "odd"));
    QVERIFY(writeFile(in + QStringLiteral("Inside.odt"), "inside"));
    QVERIFY(writeFile(in + QStringLiteral("Gone.pdf"), "gone"));
    QCOMPARE(view.AddFiles({in + QStringLiteral("Letter.pdf")}), 0);
    // The same path gets new contents between the two adds. That leaves two documents with one
    // description but different contents, so copy() can tell whether one has overwritten the
    // other.
    QVERIFY(writeFile(in + QStringLiteral("Letter.pdf"), "second letter"));
    QCOMPARE(view.AddFiles({in + QStringLiteral("Letter.pdf")}), 0);
    // The answer has to be queued before the call, because adding with the rename flag asks for a
    // name.
    prompts.typeNext(QStringLiteral("a/b:c"));
    QCOMPARE(view.fncAddFilesInto({in + QStringLiteral("Odd.pdf")}, 0, true), 0);
    QCOMPARE(view.AddFiles({in + QStringLiteral("Gone.pdf")}), 0);
    qint32 mail = 0;
    qint32 secondMail = 0;
    qint32 treeId = 0, topItemId = 0;
    QCOMPARE(DocumentTree::fncFindTree(connection, dossierwindow::fncTreeKey(QStringLiteral("Klant"), firstTab), treeId,
                                       topItemId),
             0);
    // Both folders are written straight to the database, past the open view. The refresh further
    // down lets the view learn of them before a file is added into the first one.
    QCOMPARE(DocumentTree::fncAddItem(connection, topItemId, DocumentTree::kFolderType, 0, QStringLiteral("Mail"), mail), 0);
    QCOMPARE(DocumentTree::fncAddItem(connection, topItemId, DocumentTree::kFolderType, 0, QStringLiteral("Mail"), secondMail),
             0);
    view.fncRefresh();
    QCOMPARE(view.fncAddFilesInto({in + QStringLiteral("Inside.odt")}, mail, false), 0);
    // Only the file goes; the item stays in the tree. copy() then expects a result of 0 and no
    // Gone.pdf in the folder.
    for (const DocumentTreeNode &item : view.items()) {
        if (item.description == QLatin1String("Gone"))
            QVERIFY(QFile::remove(view.fncFileOf(item)));
    }
}

void tst_modCopyToWindows::copy_data()
{
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("expected");
    // Every tab gives a folder, even without documents. The second "Letter" and the second "Mail"
    // take " (1)". In "a/b:c" the slash becomes "_1_" and the colon "_2_", which gives
    // "a_1_b_2_c.pdf".
    const QStringList written{QStringLiteral("Contracten/"),
                              QStringLiteral("Correspondentie/"),
                              QStringLiteral("Dossier/"),
                              QStringLiteral("Dossier/Letter (1).pdf"),
                              QStringLiteral("Dossier/Letter.pdf"),
                              QStringLiteral("Dossier/Mail (1)/"),
                              QStringLiteral("Dossier/Mail/"),
                              QStringLiteral("Dossier/Mail/Inside.odt"),
                              QStringLiteral("Dossier/a_1_b_2_c.pdf"),
                              QStringLiteral("Facturen/")};
    QTest::newRow("into a new folder") << QStringList{} << written;
    // A file where a tab's folder would go, and folders of another tab's
    // name: all stay. The tab whose name a file holds takes its counter
    // without a blank; each clash with a folder adds its counter to the
    // name as it stands.
    QStringList taken = written;
    // Traced: "Contracten" is a file, so its tab goes to "Contracten(1)". "Facturen" is a folder,
    // so the tab tries "Facturen (1)", finds that taken too, and ends at "Facturen (1) (2)".
    taken.removeOne(QStringLiteral("Contracten/"));
    taken.removeOne(QStringLiteral("Facturen/"));
    taken << QStringLiteral("Contracten") << QStringLiteral("Contracten(1)/") << QStringLiteral("Facturen/")
          << QStringLiteral("Facturen/own.txt") << QStringLiteral("Facturen (1)/")
          << QStringLiteral("Facturen (1)/own.txt") << QStringLiteral("Facturen (1) (2)/");
    // listing() returns its entries sorted, so the expected list must be in the same order.
    taken.sort();
    QTest::newRow("names taken")
        << QStringList{QStringLiteral("Contracten"), QStringLiteral("Facturen/own.txt"), QStringLiteral("Facturen (1)/own.txt")}
        << taken;
}

void tst_modCopyToWindows::copy()
{
    QFETCH(QStringList, present);
    QFETCH(QStringList, expected);
    clsFilesAndDirs tree;
    QCOMPARE(modCopyToWindows::fncGetDossierTree(m_refId, tree, m_db->connection(), QStringLiteral("Klant")), 0);
    // The three tabs of the type plus the "Dossier" tab it starts with.
    QCOMPARE(tree.size(), 4);
    QTemporaryDir target;
    const QString dossier = target.filePath(QStringLiteral("12345 Jansen"));
    for (const QString &entry : std::as_const(present))
        QVERIFY(writeFile(dossier + QLatin1Char('/') + entry, "theirs"));

    QCOMPARE(modCopyToWindows::fncCopyTreeToFolder(tree, dossier, m_root), 0);
    QCOMPARE(listing(dossier), expected);
    // Which of the two letters gets the plain name is left open, so their contents are sorted and
    // compared as a pair.
    QStringList letters{contentsOf(dossier + QStringLiteral("/Dossier/Letter.pdf")),
                        contentsOf(dossier + QStringLiteral("/Dossier/Letter (1).pdf"))};
    letters.sort();
    QCOMPARE(letters, (QStringList{QStringLiteral("first letter"), QStringLiteral("second letter")}));
    // What stood in the folder beforehand must still hold "theirs": the copy may neither overwrite
    // nor replace it.
    for (const QString &entry : std::as_const(present))
        QCOMPARE(contentsOf(dossier + QLatin1Char('/') + entry), QByteArray("theirs"));
}

void tst_modCopyToWindows::hostileNames_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("written");
    // The names ".." and "." get a counter like any folder name that is taken, and so become
    // ordinary names below the dossier.
    QTest::newRow("parent folder as a folder") << ".." << QString() << true << ".. (1)/";
    QTest::newRow("this folder as a folder") << "." << QString() << true << ". (1)/";
    // Each slash turns into "_1_", so "../../escaped" becomes the single name ".._1_.._1_escaped".
    // The dots may stay, since without a slash they lead nowhere.
    QTest::newRow("path in a folder's name") << "../../escaped" << QString() << true << ".._1_.._1_escaped/";
    QTest::newRow("path in a document's name") << "../../escaped" << "pdf" << false << ".._1_.._1_escaped.pdf";
    // The type names the stored file too: one that could lead out of the
    // store names none, and the document is reported, not written.
    QTest::newRow("path as the type") << "Brief" << "/../../x" << false << QString();
    QTest::newRow("empty name") << "" << "pdf" << false << ".pdf";
}

void tst_modCopyToWindows::hostileNames()
{
    QFETCH(QString, description);
    QFETCH(QString, type);
    QFETCH(bool, folder);
    QFETCH(QString, written);
    // One stored document, found under whatever type the row gives.
    QTemporaryDir store;
    // The stored path is built from date, type and number: 20240101, pdf and 7. The item below
    // gets the same date and number, so the file is found only if the type is "pdf".
    const QString stored = store.filePath(QStringLiteral("20240101/pdf/7.pdf"));
    QVERIFY(writeFile(stored, "stored"));
    clsFilesAndDirs tree;
    // A folder row holds a document, to show that the contents follow the folder to its changed
    // name.
    if (folder) {
        clsFilesAndDirs inside;
        inside.Add(QStringLiteral("Brief"), QStringLiteral("20240101/pdf/7.pdf"), QStringLiteral("pdf"), false, {});
        tree.Add(description, QString(), QString(), true, inside);
    } else {
        // No path is given here, so the stored file has to be found through DocId, InsertDate and
        // the type of the row.
        clsFileOrDir &item = tree.Add(description, QString(), type, false, {});
        item.DocId = 7;
        item.InsertDate = 20240101;
    }
    QTemporaryDir target;
    // The dossier lies two levels down. A name of "../../escaped" that was taken literally would
    // land directly in target, where the listing below would still see it.
    QVERIFY(QDir().mkpath(target.filePath(QStringLiteral("inner"))));
    const QString dossier = target.filePath(QStringLiteral("inner/dossier"));
    QStringList failures;
    (void)modCopyToWindows::fncCopyTreeToFolder(tree, dossier, store.path() + QLatin1Char('/'), &failures);
    // Nothing lands outside the dossier's folder.
    QCOMPARE(listing(target.path()).filter(QRegularExpression(QStringLiteral("^inner/dossier/"))).size(),
             listing(target.path()).size() - 1);
    // An empty expected name means that the document is refused: the folder stays empty and
    // exactly one failure is reported.
    if (written.isEmpty()) {
        QCOMPARE(listing(dossier), QStringList());
        QCOMPARE(failures.size(), 1);
    } else {
        QVERIFY2(failures.isEmpty(), qPrintable(failures.join(QLatin1Char('\n'))));
        // The written folder name already ends in a slash, so the inner file's name can simply
        // follow it. The folder also sorts before its file.
        QStringList expected{written};
        if (folder)
            expected << written + QStringLiteral("Brief.pdf");
        QCOMPARE(listing(dossier), expected);
    }
}

void tst_modCopyToWindows::listsAndPaths()
{
    clsFilesAndDirs list;
    list.Add(QStringLiteral("Map"), QString(), QString(), true, {}, QStringLiteral("k1"));
    // A path with backslashes is taken apart as well: the number 12 comes from the file name, and
    // FullPath gives the path back with forward slashes.
    clsFileOrDir &letter = list.Add(QStringLiteral("Brief"), QStringLiteral("20240102\\pdf\\12.pdf"), QStringLiteral("pdf"), false, {});
    QCOMPARE(letter.DocId, 12);
    QCOMPARE(letter.FullPath(), QStringLiteral("20240102/pdf/12.pdf"));
    QCOMPARE(list.Count(), 2);
    // Items are found by key or by place, and places count from 1. A place beyond the end gives
    // nothing instead of failing.
    QVERIFY(list.Item(QStringLiteral("k1")) == list.Item(1));
    QVERIFY(!list.Item(3));
    QVERIFY(list.Remove(QStringLiteral("k1")));
    // Removing an item closes the gap, so "Brief" moves from place 2 to place 1.
    QCOMPARE(list.Item(1)->Description, QStringLiteral("Brief"));
    clsFileOrDir odd;
    // The folder says pdf and the file name says tif. Such a path is refused, and the item stays
    // without one instead of keeping half of it.
    QVERIFY(!odd.setFullPath(QStringLiteral("20240102/pdf/12.tif")));
    QVERIFY(odd.FullPath().isEmpty());
}

void tst_modCopyToWindows::copiedOnAThreadAsAModalJob()
{
    // The export as its window runs it: the same files and the same
    // failures as the copy in place, and the commands of other starts held
    // until it has ended.
    clsFilesAndDirs tree;
    QCOMPARE(modCopyToWindows::fncGetDossierTree(m_refId, tree, m_db->connection(), QStringLiteral("Klant")), 0);
    // No stored file has this number, which guarantees at least one failure for the two runs to be
    // compared on.
    clsFileOrDir &missing = tree.first().Contents.Add(QStringLiteral("Weg"), QString(), QStringLiteral("pdf"), false, {});
    missing.DocId = 999999;
    missing.InsertDate = 20240101;
    QTemporaryDir target;
    const QString inPlace = target.filePath(QStringLiteral("in place"));
    QStringList failuresInPlace;
    const qint32 resultInPlace = modCopyToWindows::fncCopyTreeToFolder(tree, inPlace, m_root, &failuresInPlace);
    QVERIFY(!failuresInPlace.isEmpty());

    ModalJobs jobs;
    const QString onThread = target.filePath(QStringLiteral("on a thread"));
    // The jobs object is declared before the job and so is destroyed after it; the job refers to
    // it while it runs.
    TreeCopyJob job(tree, onThread, m_root, nullptr, jobs);
    // The spy must listen before the start, or a quick copy could finish unnoticed.
    QSignalSpy finished(&job, &TreeCopyJob::finished);
    QVERIFY(!jobs.isRunning());
    job.start();
    // The mark has to be set by start() itself, before any event is handled, so that no other
    // command can slip in between.
    QVERIFY(jobs.isRunning());
    // Waiting runs the event loop, which lets the end of the thread's work arrive here. Thirty
    // seconds is only the upper limit.
    QVERIFY(finished.wait(30000));
    QVERIFY(!jobs.isRunning());
    QCOMPARE(job.result(), resultInPlace);
    QCOMPARE(job.failures(), failuresInPlace);
    QCOMPARE(listing(onThread), listing(inPlace));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_modCopyToWindows)
#include "tst_modCopyToWindows.moc"
