/*
 * Drives DocumentView through whole user actions, from storing and opening documents to moving,
 * mailing and deleting them, and compares what the view shows with the rows in the database and
 * the files on disk. One database, one store folder and one import folder are made in initTestCase
 * and shared by the whole run, so tests work under tab keys of their choosing and compare counts
 * taken before and after. Prompts are scripted and made new for each test, outside programs go to
 * a fake runner, and FailingStore breaks a chosen step of storing. openView and filledView build
 * the tabs; storeMismatch checks that document rows and stored files match one to one.
 */
#include "ArchivonDocumentStore.h"
#include "AtOnce.h"
#include "BusyIndicator.h"
#include "ChildProgram.h"
#include "DocumentRights.h"
#include "DocumentSizeLimit.h"
#include "DocumentView.h"
#include "FakeProcessRunner.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "WodFilesList.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "clsTreeData.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The real store, failing at the step a test names.
class FailingStore final : public DocumentStore {
public:
    // "stage" or "place"; with another text, the empty one included, the calls go through to the
    // real store. The object is shared by the tests, so init empties this again.
    QString failAt;
    ArchivonDocumentStore real;

    DbError documentPath(const DbConnection &c, QString &p) override { return real.documentPath(c, p); }
    DbError documentFileName(qint32 id, const QString &t, const QString &f, const DbConnection &c, const QString &r,
                             QString &n) override
    {
        return real.documentFileName(id, t, f, c, r, n);
    }
    qint32 stageDocument(const QString &s, const QString &r, const QString &g, const QString &t, QString &staged,
                         DbError *why) override
    {
        // The real store is not reached, so no staged copy comes into being, and staged and why
        // keep what the caller put in them; the number is all the caller learns.
        return failAt == QLatin1String("stage") ? EIO : real.stageDocument(s, r, g, t, staged, why);
    }
    qint32 placeDocument(const QString &s, const QString &t) override
    {
        // Staging has really been done by the time this fails, so a hidden copy lies in the store.
        // failedStoreLeavesNothing compares the store's files before and after and so catches a
        // caller that leaves it there.
        return failAt == QLatin1String("place") ? ENOSPC : real.placeDocument(s, t);
    }
    qint32 recoverStore(const QString &r, const DbConnection &c) override { return real.recoverStore(r, c); }
    qint32 copyFile(const QString &s, const QString &t) override { return real.copyFile(s, t); }
    void removeFile(const QString &f) override { real.removeFile(f); }
    QString safePathIn(const QString &f, const QString &n) override { return real.safePathIn(f, n); }
    bool isInsideFolder(const QString &p, const QString &f) override { return real.isInsideFolder(p, f); }
    QString temporaryFolder() override { return real.temporaryFolder(); }
    // A fixed name, so that InsertedBy can be compared whoever runs the test.
    QString userName() override { return QStringLiteral("tester"); }
    // The real opener is used, but its program goes to the runner that initTestCase replaced,
    // where tests can look at it and end it.
    qint32 openFile(const QString &f, std::function<void()> n) override { return real.openFile(f, std::move(n)); }
};

// Paths are returned relative to the root with a leading slash: with root /t/store the file
// /t/store/20240102/pdf/7.pdf becomes /20240102/pdf/7.pdf. The root must therefore be given
// without a slash at its end. Hidden files are included so that a forgotten staged copy shows up,
// and the list is sorted because QDirIterator promises no order. A folder that does not exist
// gives an empty list.
QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    files.sort();
    return files;
}

// Makes the folders on the way and replaces an existing file. False means the file could not be
// opened or not all bytes were taken, so callers wrap the call in a check before they rely on the
// file.
bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class tst_DocumentView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void openMakesTheChainOnce();
    void aTreeThatCannotOpenIsSaidInTheUsersWords_data();
    void aTreeThatCannotOpenIsSaidInTheUsersWords();
    void programsAtOnceShareOneChain();
    void addedFilesAreStoredAndFound();
    void queueTakesOnlyWhatLiesInside();
    void failedStoreLeavesNothing_data();
    void failedStoreLeavesNothing();
    void documentsOverTheLimitStayWhereTheyAre_data();
    void documentsOverTheLimitStayWhereTheyAre();
    void foldersNotesAndOpening();
    void openWithoutAProgramIsSaid_data();
    void openWithoutAProgramIsSaid();
    void checkListCountsTheTab();
    void longDescriptionsThroughStoreAndMail();
    void busyBoxNamesTheDocumentAtHand();
    void insertFilesStoresWhatTheUserChooses();
    void deleteAsksAndKeepsTheDocuments_data();
    void deleteAsksAndKeepsTheDocuments();
    void renameChangesItemAndDocument();
    void cutAndPasteMovesBetweenDossiers();
    void copyAndPasteStoresNewDocuments();
    void actionsNeedTheirRights_data();
    void actionsNeedTheirRights();
    void printMailAndShowHandOnTheFiles();
    void killedActionLeavesNoHalfWork_data();
    void killedActionLeavesNoHalfWork();

private:
    DbConnection connection() const { return m_db->connection(); }
    // A tab with a folder "Post" holding one document and one document at
    // the top, under a key of its own.
    std::unique_ptr<DocumentView> filledView(const QString &key);
    // Whether the list of documents without a dossier shows the document,
    // stored today, with its file.
    bool listedWithoutDossier(qint32 docId);
    // Every stored document has its file, and every document file of the
    // store its row (a hidden staged copy is no document): empty, or what
    // differs.
    QString storeMismatch() const;
    std::unique_ptr<DocumentView> openView(const QString &key, DbConnection on = DbConnection());
    qint32 count(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values).toInt();
    }

    std::unique_ptr<TestDatabase> m_db;
    // The store, the import folder, the runtime folder and the source files all lie below this
    // folder, which QTemporaryDir removes when the test object goes.
    QTemporaryDir m_folder;
    QString m_store;
    QString m_import;
    FailingStore m_documents;
    // Views keep a reference to this object, so a view must be gone before cleanup resets it. The
    // tests hold their views in local variables, which end with the test function.
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Its list of started programs grows over the whole run, so a test first notes the size of
    // started() and compares with that, not with zero.
    FakeProcessRunner m_runner;
};

void tst_DocumentView::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    // The program's temporary folder, this test's own.
    QVERIFY(QDir().mkpath(m_folder.filePath(QStringLiteral("runtime"))));
    // Set before the first view or store call, so that no temporary copy ends up in the real
    // runtime folder of the person running the test.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.filePath(QStringLiteral("runtime"))));
    m_store = m_folder.filePath(QStringLiteral("store"));
    m_import = m_folder.filePath(QStringLiteral("import"));
    QVERIFY(QDir().mkpath(m_store) && QDir().mkpath(m_import));
    clsSettings settings;
    settings.setDbConnection(connection());
    // openView hands a view only the connection and the store object, so the place of the store
    // and of the import queue has to come from these two settings.
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_store));
    QVERIFY(settings.SaveSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"), m_import));
    // Without this entry the fake runner would have no opener to offer when a document is opened.
    m_runner.addProgram(QStringLiteral("xdg-open"));
    ProcessRunner::setInstance(&m_runner);
}

void tst_DocumentView::init()
{
    QVERIFY(m_db);
    // A new object for each test and each row of data: an answer that was lined up but not used,
    // or a message shown earlier, cannot be taken for one of this test.
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Cleared here and not at the end of the test that set it, because a failing check returns
    // from that test at once.
    m_documents.failAt.clear();
}

void tst_DocumentView::cleanup()
{
    m_prompts.reset();
}

// Opens the tab of the key and makes it when it does not exist yet, so calling this twice with one
// key gives two windows on the same tab. A null connection stands for the test's own. When the tab
// cannot be opened the result is null, which callers must check before they use it.
std::unique_ptr<DocumentView> tst_DocumentView::openView(const QString &key, DbConnection on)
{
    auto view = std::make_unique<DocumentView>(*m_prompts);
    view->setDocumentStore(&m_documents);
    view->setContext({.connection = on.isNull() ? connection() : on});
    // The two lists belong together by position: the first name goes with Tab, the type of a
    // folder, and the second with nnt, the type of a note.
    view->setNameForInsert(QStringLiteral("Nieuwe map;Nieuwe notitie"));
    view->setTypeForInsert(QStringLiteral("Tab;nnt"));
    if (view->OpenOrCreate(key, QStringLiteral("Documenten van ") + key, QString(), QString(), QString()) != 0)
        return nullptr;
    return view;
}

void tst_DocumentView::openMakesTheChainOnce()
{
    const QString key = QStringLiteral("Klant;TabId;1001");
    auto first = openView(key);
    QVERIFY(first);
    QVERIFY(first->Id() > 0);
    QString why;
    // The second view gets its own session, where it can find only what the first has committed;
    // on the shared connection unfinished work would be visible too.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    auto second = openView(key, other);
    QVERIFY(second);
    QCOMPARE(second->Id(), first->Id());
    QCOMPARE(count(QStringLiteral("select count(*) from tblDossierDbRelation where dbKey = ?"), {key}), 1);
    // Counts through the join, so that a second relation row for the same key is noticed even if
    // the key row itself is single.
    QCOMPARE(count(QStringLiteral("select count(*) from tblDossierRelations r join tblDossierDbRelation d "
                                  "on r.DossierId = d.DbRelId where d.dbKey = ?"),
                   {key}),
             1);
    // Every row of the chain has its stable id and GUID.
    QCOMPARE(count(QStringLiteral("select count(*) from tblTree where TreeId = ? and TreeId = Id and TreeGuid is not null"),
                   {first->Id()}),
             1);
    // The tree loader of the rights follows the same chain.
    clsTreeData loader;
    // A second reader with its own code path: if it arrives at the same tree id, the chain has the
    // shape that other parts of the program expect.
    loader.setDbConnection(connection());
    loader.setTreeName(key);
    QCOMPARE(loader.Load(), 0);
    QCOMPARE(qint32(loader.Tree()->TreeId()), first->Id());
    QCOMPARE(first->ContainsDocuments(), 0);
}

// Four programs open the same new tab and store a document at the same
// moment: one chain is made, and every document hangs in it.
void tst_DocumentView::programsAtOnceShareOneChain()
{
    const QString key = QStringLiteral("Klant;TabId;1009");
    constexpr int programs = 4;
    QStringList files;
    for (int program = 0; program < programs; ++program) {
        files << m_folder.filePath(QStringLiteral("at-once/%1.txt").arg(program));
        QVERIFY(writeFile(files.last(), "gelijktijdig"));
    }
    // Each program writes only the element with its own number. The starting values mark a program
    // that did not get that far: with every tree at 0 the comparison of trees would still hold,
    // but -1 in stored fails.
    std::vector<qint32> trees(programs, 0);
    std::vector<qint32> stored(programs, -1);
    runAtOnce(*m_db, programs, [&](const DbConnection &on, int program) {
        // A program without a connection just returns; its -1 then fails the check below, where
        // QCOMPARE can end the test function itself.
        if (on.isNull())
            return;
        auto view = openView(key, on);
        if (!view)
            return;
        trees[program] = view->Id();
        stored[program] = view->AddFiles({files.at(program)}, QString());
    });

    for (int program = 0; program < programs; ++program) {
        QCOMPARE(stored[program], 0);
        QCOMPARE(trees[program], trees[0]);
    }
    QCOMPARE(count(QStringLiteral("select count(*) from tblDossierDbRelation where dbKey = ?"), {key}), 1);
    // Starts from the key and counts the trees that hang on it, so a second tree made by a program
    // that lost the race is found even when all views report the same id.
    QCOMPARE(count(QStringLiteral("select count(*) from tblTree t join tblDossierRelations r on r.TreeId = t.TreeId "
                                  "join tblDossierDbRelation d on r.DossierId = d.DbRelId where d.dbKey = ?"),
                   {key}),
             1);
    auto view = openView(key);
    QVERIFY(view);
    int documents = 0;
    // Documents without a folder stand at the top and have no children, so each counts as one; an
    // item with children counts for what it holds.
    for (const auto &item : view->items())
        documents += item.children.isEmpty() ? 1 : int(item.children.size());
    QCOMPARE(documents, programs);
}

void tst_DocumentView::addedFilesAreStoredAndFound()
{
    const QString key = QStringLiteral("Klant;TabId;1002");
    auto view = openView(key);
    QVERIFY(view);
    // Only the last suffix is the type: brief.def.pdf must become the description "brief.def" with
    // type pdf. README has no suffix and is expected under the type dat.
    const QString pdf = m_folder.filePath(QStringLiteral("in/brief.def.pdf"));
    const QString bare = m_folder.filePath(QStringLiteral("in/README"));
    QVERIFY(writeFile(pdf, "%PDF-1.4 brief") && writeFile(bare, "lees mij"));
    // The source is made executable on purpose, to see below that the stored file has lost those
    // bits.
    QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup));
    QSignalSpy changed(view.get(), &DocumentView::EvChanged);

    // The tab is new, so Post is made on the way and both documents hang below it. That is why the
    // query below climbs two steps: from the item to Post, and from Post to the tree's top item.
    QCOMPARE(view->AddFiles({pdf, bare}, QStringLiteral("Post")), 0);
    // One signal for the whole call, not one per file; a window that reads its tab again on the
    // signal does so once.
    QCOMPARE(changed.count(), 1);
    QVERIFY(view->ContainsDocuments() != 0);

    // Read back the way the document search reads them: items joined to
    // their document rows, climbing to the tree's top item.
    const RecordsetPtr found = Recordset::open(
        connection(),
        QStringLiteral("SELECT tblDocument.Id, tblTreeItem.Description, tblDocument.Type, tblDocument.InsertDate, "
                       "tblDocument.DocId, p.ParentId, tblDocument.InsertedBy FROM tblTreeItem INNER JOIN tblDocument "
                       "ON tblTreeItem.ItemId = tblDocument.Id INNER JOIN tblTreeItem p ON p.Id = tblTreeItem.ParentId "
                       "INNER JOIN tblTree ON tblTree.TopItemId = p.ParentId WHERE tblTree.TreeId = ? "
                       "ORDER BY tblDocument.Id"),
        {view->Id()});
    QVERIFY(found->isOpen());
    QCOMPARE(found->RecordCount(), 2);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const QStringList expected{QStringLiteral("brief.def|pdf"), QStringLiteral("README|dat")};
    for (const QString &pair : expected) {
        // The rows come in the order of their ids, which is the order the files were given, so the
        // expected pairs can be walked alongside the recordset. Texts are trimmed because a column
        // may hand them back padded.
        QCOMPARE(found->Fields(1).Value().toString().trimmed() + QLatin1Char('|') + found->Fields(2).Value().toString().trimmed(),
                 pair);
        QCOMPARE(found->Fields(3).Value().toString(), today);
        QCOMPARE(found->Fields(6).Value().toString().trimmed(), QStringLiteral("tester"));
        const qint32 docId = found->Fields(4).Value().toInt();
        QCOMPARE(docId, found->Fields(0).Value().toInt());
        const QString type = found->Fields(2).Value().toString().trimmed();
        // The three texts are filled in first in one pass, which leaves %4 for the number.
        // Document 7 of type pdf stored on 2 January 2024 is expected at 20240102/pdf/7.pdf below
        // the store.
        const QString file = QStringLiteral("%1/%2/%3/%4.%3").arg(m_store, today, type).arg(docId);
        QVERIFY2(QFileInfo(file).isFile(), qPrintable(file));
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther),
                 QFileDevice::Permissions());
        found->MoveNext();
    }
    QCOMPARE(view->items().size(), 1);
    QCOMPARE(view->items().first().description, QStringLiteral("Post"));
    QCOMPARE(view->items().first().children.size(), 2);

    // An export repeats the store's layout under another root.
    const QString copy = m_folder.filePath(QStringLiteral("local"));
    QCOMPARE(view->ExportFiles(copy), 0);
    QCOMPARE(filesUnder(copy).size(), 2);
    QVERIFY(filesUnder(copy).first().startsWith(QLatin1Char('/') + today + QLatin1Char('/')));
}

void tst_DocumentView::queueTakesOnlyWhatLiesInside()
{
    const QString key = QStringLiteral("Klant;TabId;1003");
    auto view = openView(key);
    QVERIFY(view);
    // The queue's folder carries the tab's description with the slash, which cannot be in a file
    // name, written as "_1_": "1234 Brieven In/Uit" is looked up as "1234 Brieven In_1_Uit".
    const QString queue = m_import + QStringLiteral("/1234 Brieven In_1_Uit");
    const QString outside = m_folder.filePath(QStringLiteral("outside.pdf"));
    QVERIFY(writeFile(queue + QStringLiteral("/offerte.pdf"), "offerte"));
    QVERIFY(writeFile(queue + QStringLiteral("/Scans/scan.tif"), "scan"));
    // A copy still being written, a link out, and another tab's queue.
    QVERIFY(writeFile(queue + QStringLiteral("/.archivon-Ab12Cd"), "half"));
    QVERIFY(writeFile(outside, "geheim"));
    // The link lies inside the queue but its target does not. Taking it would store, and then
    // remove, something from outside the import folder.
    QVERIFY(QFile::link(outside, queue + QStringLiteral("/link.pdf")));
    QVERIFY(writeFile(m_import + QStringLiteral("/1234 Brieven Anders/ander.pdf"), "ander"));

    // A name that tries to leave the import folder is made safe first.
    QCOMPARE(view->fncCheckDocumentQueue(QStringLiteral("../outside")), 0);
    // ".." alone would name the folder above the import folder, where outside.pdf lies. Both calls
    // answer 0, the same as for a queue that does not exist, and the tab stays empty.
    QCOMPARE(view->fncCheckDocumentQueue(QStringLiteral("..")), 0);
    QCOMPARE(view->ContainsDocuments(), 0);

    // The spy is made only now, so the two calls above cannot add to its count.
    QSignalSpy taken(view.get(), &DocumentView::EvItemsChanged);
    QCOMPARE(view->fncCheckDocumentQueue(QStringLiteral("1234 Brieven In/Uit")), 0);
    QCOMPARE(taken.count(), 1);
    // The third argument is 2 here, the number of files taken: offerte.pdf and Scans/scan.tif.
    QCOMPARE(taken.first().at(2).toInt(), 2);
    QStringList shown;
    // Flattens the two levels to texts such as "Scans/scan". They are sorted before the
    // comparison, capitals ahead of small letters, so the order in which the queue was read does
    // not matter.
    for (const DocumentTreeNode &item : view->items()) {
        shown << item.description;
        for (const DocumentTreeNode &child : item.children)
            shown << item.description + QLatin1Char('/') + child.description;
    }
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("Scans"), QStringLiteral("Scans/scan"), QStringLiteral("offerte")}));
    // What was taken has left the queue; the hidden half-written copy and the link still lie where
    // they were.
    QCOMPARE(filesUnder(queue), (QStringList{QStringLiteral("/.archivon-Ab12Cd"), QStringLiteral("/link.pdf")}));
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(QFileInfo::exists(m_import + QStringLiteral("/1234 Brieven Anders/ander.pdf")));
}

void tst_DocumentView::failedStoreLeavesNothing_data()
{
    QTest::addColumn<QString>("storeFailsAt");
    QTest::addColumn<QString>("refusedTable");
    // Each row breaks one step and leaves the other column empty: the first two through
    // FailingStore, the last two through a refusal in the database.
    QTest::newRow("copy into the store fails") << "stage" << "";
    QTest::newRow("file cannot be put in place") << "place" << "";
    QTest::newRow("document row refused") << "" << "tblDocument";
    QTest::newRow("tree item refused") << "" << "tblTreeItem";
}

void tst_DocumentView::failedStoreLeavesNothing()
{
    QFETCH(QString, storeFailsAt);
    QFETCH(QString, refusedTable);
    // The last check wants this tab empty, yet documentsOverTheLimitStayWhereTheyAre stores
    // documents under the same key. It works because QTest runs the slots in the order of their
    // declaration and this one comes first; keep that order or give one of them another key.
    auto view = openView(QStringLiteral("Klant;TabId;1004"));
    QVERIFY(view);
    const QString source = m_folder.filePath(QStringLiteral("in/mislukt.pdf"));
    QVERIFY(writeFile(source, "mislukt"));
    const QStringList filesBefore = filesUnder(m_store);
    const qint32 documentsBefore = count(QStringLiteral("select count(*) from tblDocument"));
    const qint32 itemsBefore = count(QStringLiteral("select count(*) from tblTreeItem"));
    m_documents.failAt = storeFailsAt;
    QString why;
    // Set up after the view was opened, because opening a new tab writes rows of its own to
    // tblTreeItem. The condition "1 = 1" holds for each row, so no insert into the table gets
    // through.
    if (!refusedTable.isEmpty())
        QVERIFY2(refuseRowsWhen(connection(), refusedTable, QStringLiteral("INSERT"), QStringLiteral("1 = 1"), &why),
                 qPrintable(why));

    QVERIFY(view->AddFiles({source}) != 0);

    // The trigger goes before the checks that follow. A failing check returns at once, and a
    // trigger left in the shared database would then refuse the rows of the later tests as well.
    if (!refusedTable.isEmpty())
        QVERIFY(!dbExecute(connection(), QStringLiteral("DROP TRIGGER trgRefuse") + refusedTable).isError());
    QCOMPARE(m_prompts->shown().size(), 1);
    // The file is named, the reason in the person's words; no procedure, no
    // engine's text.
    QCOMPARE(m_prompts->shown().first().title, PromptService::applicationTitle());
    QVERIFY(m_prompts->shown().first().text.startsWith(QStringLiteral("Niet opgeborgen:\n")));
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("mislukt.pdf")));
    // Three texts that must stay out of the message: the name of the procedure, the text the
    // database gives for the refused row, and the system's words for a full disk, which match the
    // ENOSPC of the "place" row.
    QVERIFY2(!m_prompts->shown().first().text.contains(QStringLiteral("AddFiles"))
                 && !m_prompts->shown().first().text.contains(QStringLiteral("refused by the test"))
                 && !m_prompts->shown().first().text.contains(QStringLiteral("No space left")),
             qPrintable(m_prompts->shown().first().text));
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), documentsBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from tblTreeItem")), itemsBefore);
    // Hidden files are in both lists, so a staged copy that was not cleared away fails here too.
    QCOMPARE(filesUnder(m_store), filesBefore);
    QVERIFY(QFileInfo::exists(source));
    QCOMPARE(view->ContainsDocuments(), 0);
}

void tst_DocumentView::documentsOverTheLimitStayWhereTheyAre_data()
{
    QTest::addColumn<QString>("limit"); // megabytes, empty for the default
    QTest::addColumn<bool>("largeStored");
    // The large file is 1048577 bytes, one more than a megabyte of 1024 * 1024. A limit of 1
    // refuses it, a limit of 2 takes it, and an empty setting falls back to a default that must
    // let it through.
    QTest::newRow("over the office's limit") << "1" << false;
    QTest::newRow("the limit raised") << "2" << true;
    QTest::newRow("the default") << "" << true;
}

// A file larger than the office takes is not copied into the store: it is
// named in the message and left where it is; the others are stored.
void tst_DocumentView::documentsOverTheLimitStayWhereTheyAre()
{
    QFETCH(QString, limit);
    QFETCH(bool, largeStored);
    {
        clsSettings settings;
        settings.setDbConnection(connection());
        QVERIFY(settings.SaveSetting(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey, limit));
    }
    auto view = openView(QStringLiteral("Klant;TabId;1004"));
    QVERIFY(view);
    const QString small = m_folder.filePath(QStringLiteral("in/klein.pdf"));
    const QString large = m_folder.filePath(QStringLiteral("in/groot.pdf"));
    // One byte over the limit of the first row, to test the boundary itself and not just a file
    // that is far too large.
    constexpr qint64 kLarge = 1024 * 1024 + 1;
    QVERIFY(writeFile(small, "klein"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.resize(kLarge));
    }
    const qint32 documentsBefore = count(QStringLiteral("select count(*) from tblDocument"));
    const qsizetype filesBefore = filesUnder(m_store).size();

    // The large file comes first, so its refusal must not keep the small one behind it from being
    // stored.
    const qint32 result = view->AddFiles({large, small});

    // One refused file makes the result of the whole call non-zero, even though the other file was
    // stored.
    QCOMPARE(result == 0, largeStored);
    const qint32 stored = largeStored ? 2 : 1;
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), documentsBefore + stored);
    QCOMPARE(filesUnder(m_store).size(), filesBefore + stored);
    QCOMPARE(QFileInfo(large).size(), kLarge);
    QVERIFY(QFileInfo::exists(small));
    if (!largeStored) {
        QCOMPARE(m_prompts->shown().size(), 1);
        const QString text = m_prompts->shown().first().text;
        QVERIFY2(text.contains(large) && text.contains(QStringLiteral("groter dan de toegestane")), qPrintable(text));
    }
    clsSettings settings;
    settings.setDbConnection(connection());
    // The settings are shared with the tests that follow, so the limit goes back to empty, which
    // means the default.
    QVERIFY(settings.SaveSetting(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey, QString()));
}

void tst_DocumentView::foldersNotesAndOpening()
{
    auto view = openView(QStringLiteral("Klant;TabId;1005"));
    QVERIFY(view);
    QSignalSpy itemChanged(view.get(), &DocumentView::EvItemChanged);
    m_prompts->typeNext(QStringLiteral("Contracten"));
    QCOMPARE(view->fncNewFolder(0), 0);
    // An empty answer counts as cancelling: the call gives 1, and the list still holds only the
    // first folder.
    m_prompts->typeNext(QString());
    QCOMPARE(view->fncNewFolder(0), 1);
    QCOMPARE(view->items().size(), 1);
    const DocumentTreeNode folder = view->items().first();
    QCOMPARE(folder.itemType, QStringLiteral("Tab"));
    // A folder has no document behind it, so its itemId is 0.
    QCOMPARE(folder.itemId, 0);

    m_prompts->typeNext(QStringLiteral("Telefoonnotitie"));
    const qsizetype runsBefore = m_runner.started().size();
    QCOMPARE(view->fncNewNote(folder.treeItemId), 0);
    // Two signals, for the folder and for the note. The cancelled folder in between raised none.
    QCOMPARE(itemChanged.count(), 2);
    // value(0) gives an empty node when the note is missing, so the comparisons below fail with a
    // message where first() would be an access outside the list.
    const DocumentTreeNode note = view->items().first().children.value(0);
    QCOMPARE(note.itemType, QStringLiteral("nnt"));
    QCOMPARE(note.docType, QStringLiteral("txt"));
    // A new note opens in the desktop's editor for writing.
    QCOMPARE(m_runner.started().size(), runsBefore + 1);
    QCOMPARE(m_runner.started().last().arguments, QStringList{view->fncFileOf(note)});

    // A stored dossier shortcut opens its dossier instead.
    const QString shortcut = m_folder.filePath(QStringLiteral("in/Jansen.edf"));
    // The id and the type stand in one text, type first: "Klant;4711". The signal hands them over
    // the other way round, the id "4711" first and then "Klant".
    QVERIFY(writeFile(shortcut, "[Input]\r\nCommand=opendossier\r\nParam=Klant;4711\r\n"));
    QCOMPARE(view->AddFiles({shortcut}), 0);
    QSignalSpy openDossier(view.get(), &DocumentView::EvOpenDossier);
    const DocumentTreeNode stored = view->items().last();
    QCOMPARE(view->fncOpenItem(stored.treeItemId), 0);
    QCOMPARE(openDossier.count(), 1);
    QCOMPARE(openDossier.first(), (QVariantList{QStringLiteral("4711"), QStringLiteral("Klant")}));
    // Still just the one program that the note started: the shortcut went out as a signal and not
    // to the desktop's opener.
    QCOMPARE(m_runner.started().size(), runsBefore + 1);

    // Picked for mail: copies named after the documents, the stored file
    // stays whatever happens to them.
    QStringList copies;
    QCOMPARE(view->fncCopiesForMail({stored.treeItemId}, copies), 0);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QFileInfo(copies.first()).fileName(), QStringLiteral("Jansen.edf"));
    // The copy belongs to the caller. Removing it and then finding the stored file still there
    // shows that the two are different files.
    QVERIFY(QFile::remove(copies.first()));
    QVERIFY(QFileInfo(view->fncFileOf(stored)).isFile());
}

// The desktop's opener takes the file and answers later, once it has
// looked for a program for the type: an answer that none opens it reaches
// the person in their language, while the view is there.
void tst_DocumentView::openWithoutAProgramIsSaid_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("viewClosed");
    QTest::addColumn<QString>("told"); // %1: the document's description; empty: nothing said
    // The exit codes 3 and 4 lead to the same kind of message and 0 to none. In the last row the
    // code is 3 again, but the view is gone, so there is nobody left to tell.
    QTest::newRow("no program, in English")
        << 2 << 3 << false << "No program opens files of the type .txt; \"%1\" was not opened.";
    QTest::newRow("no program, in German")
        << 3 << 3 << false << "Kein Programm öffnet Dateien vom Typ .txt; \"%1\" wurde nicht geöffnet.";
    QTest::newRow("the opener failed otherwise, in Dutch")
        << 1 << 4 << false << "Er is geen programma dat bestanden van het type .txt opent; \"%1\" is niet geopend.";
    QTest::newRow("opened") << 2 << 0 << false << QString();
    QTest::newRow("the view went first") << 2 << 3 << true << QString();
}

void tst_DocumentView::openWithoutAProgramIsSaid()
{
    QFETCH(int, language);
    QFETCH(int, exitCode);
    QFETCH(bool, viewClosed);
    QFETCH(QString, told);

    // The context keeps the address of this object, so it has to live longer than the view.
    // Declared first, it is destroyed last.
    clsTranslate translate;
    translate.setDbConnection(connection());
    translate.setLanguage(language);
    QCOMPARE(translate.Load(), 0);
    auto view = openView(QStringLiteral("Klant;TabId;1006"));
    QVERIFY(view);
    // The context is handed over as a whole, so the connection is repeated here next to the
    // translation.
    view->setContext({.connection = connection(), .translate = &translate});
    const QString letter = m_folder.filePath(QStringLiteral("in/Brief.txt"));
    QVERIFY(writeFile(letter, "Beste klant,\n"));
    QCOMPARE(view->AddFiles({letter}), 0);
    // The rows of this test share one key, so the tab collects a Brief per row; the newest is the
    // last.
    const DocumentTreeNode stored = view->items().last();
    // The number of programs started so far is also the index the next one will get, and
    // endWatched uses it to end exactly that opener.
    const qsizetype opener = m_runner.started().size();
    QCOMPARE(view->fncOpenItem(stored.treeItemId), 0);
    QCOMPARE(m_runner.started().size(), opener + 1);
    QCOMPARE(m_runner.started().last().program, FakeProcessRunner::pathOf(QStringLiteral("xdg-open")));
    // Nothing is said before the opener has answered.
    QVERIFY(m_prompts->shown().isEmpty());
    // Closed between the start of the opener and its answer. The answer must then not reach the
    // view that asked for it.
    if (viewClosed)
        view.reset();
    m_runner.endWatched(opener, exitCode);
    if (told.isEmpty()) {
        QVERIFY(m_prompts->shown().isEmpty());
        return;
    }
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text, told.arg(stored.description));
}

void tst_DocumentView::checkListCountsTheTab()
{
    // The tab type "Klant^Id" is put together from the third and first part of the text given to
    // setShowCheckList below, "Id\t1006\tKlant". The descriptions are separated by tabs and either
    // one will do, so one passport completes this field.
    QVERIFY(dbExecute(connection(),
                      QStringLiteral("insert into tblCheckListFields (TabType, intOrder, FieldDescription, FieldType, "
                                     "NumberToRecieve, DescriptionsToCheck) values (?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("Klant^Id"), 1, QStringLiteral("Legitimatie"), QString(), 1,
                       QStringLiteral("Paspoort\tRijbewijs")})
                .number
            == 0);
    // Without descriptions to check, the field's own description is what a document is compared
    // with. Two are needed, so one pay slip leaves the field open.
    QVERIFY(dbExecute(connection(),
                      QStringLiteral("insert into tblCheckListFields (TabType, intOrder, FieldDescription, FieldType, "
                                     "NumberToRecieve, DescriptionsToCheck) values (?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("Klant^Id"), 2, QStringLiteral("Loonstrook"), QString(), 2, QVariant()})
                .number
            == 0);
    // This tab already holds the letters of openWithoutAProgramIsSaid, which uses the same key.
    // Their description Brief fits neither field, so they do not count.
    auto view = openView(QStringLiteral("Klant;TabId;1006"));
    QVERIFY(view);
    const QString passport = m_folder.filePath(QStringLiteral("in/Paspoort Jansen.pdf"));
    const QString slip = m_folder.filePath(QStringLiteral("in/loonstrook mei.pdf"));
    QVERIFY(writeFile(passport, "p") && writeFile(slip, "l"));
    QCOMPARE(view->AddFiles({passport, slip}), 0);
    const QString checkList = QStringLiteral("Id\t1006\tKlant");
    view->setShowCheckList(checkList);
    QCOMPARE(view->checkList().size(), 2);
    QVERIFY(view->checkList().at(0).complete());
    // "loonstrook mei" counts for the field "Loonstrook", so case plays no part and the
    // description may go on after the field's text.
    QCOMPARE(view->checkList().at(1).present, 1);
    QVERIFY(!view->checkList().at(1).complete());
    // Looks at the rows that were written and not at the view's list: a field is open as long as
    // more is needed than present.
    const QString open = QStringLiteral("select count(*) from tblCheckListRefFields where TabRefId = 1006 and IsNeeded > IsPresent");
    QCOMPARE(count(open), 1);

    // Shown again, elsewhere: no second set of rows; a new document counts.
    auto again = openView(QStringLiteral("Klant;TabId;1006"));
    QVERIFY(again);
    const QString second = m_folder.filePath(QStringLiteral("in/Loonstrook juni.pdf"));
    QVERIFY(writeFile(second, "l2"));
    // Called before the new file is added, so that AddFiles has a check list to bring up to date;
    // the stored rows then go from 1 of 2 to 2 of 2.
    again->setShowCheckList(checkList);
    QCOMPARE(again->AddFiles({second}), 0);
    QCOMPARE(count(QStringLiteral("select count(*) from tblCheckListRefFields where TabRefId = 1006")), 2);
    QCOMPARE(count(open), 0);
}

void tst_DocumentView::longDescriptionsThroughStoreAndMail()
{
    auto view = openView(QStringLiteral("Lang;TabId;1"));
    QVERIFY(view);
    const QString in = m_folder.filePath(QStringLiteral("long/"));
    QVERIFY(writeFile(in + QStringLiteral("a.pdf"), "ascii"));
    QVERIFY(writeFile(in + QStringLiteral("b.pdf"), "euro"));
    // A description of 300 letters is kept as the 255 its column holds; 100
    // euro signs take three bytes each. Either makes a name of more than
    // the 255 bytes a file system takes, once the type is added.
    const QString ascii(255, QLatin1Char('a'));
    const QString euro(100, QChar(0x20AC));
    // The answers are used in the order of the files, so a.pdf gets the 300 letters and b.pdf the
    // euro signs. The last argument of fncAddFilesInto is what makes it ask for descriptions.
    m_prompts->typeNext(QString(300, QLatin1Char('a')));
    m_prompts->typeNext(euro);
    QCOMPARE(view->fncAddFilesInto({in + QStringLiteral("a.pdf"), in + QStringLiteral("b.pdf")}, 0, true), 0);

    QList<qint32> picked;
    // Picked by description and not by position. Both must be found, which also shows that the 300
    // letters were kept as 255.
    for (const DocumentTreeNode &item : view->items()) {
        if (item.description == ascii || item.description == euro)
            picked << item.treeItemId;
    }
    QCOMPARE(picked.size(), 2);
    QStringList copies;
    const qsizetype shownBefore = m_prompts->shown().size();
    QCOMPARE(view->fncCopiesForMail(picked, copies), 0);
    QCOMPARE(m_prompts->shown().size(), shownBefore);
    QCOMPARE(copies.size(), 2);
    QStringList contents;
    for (const QString &copy : std::as_const(copies)) {
        const QString name = QFileInfo(copy).fileName();
        // Counted in bytes: with ".pdf" the first name would take 259 and the second 304, both
        // over the limit, though the second has only 104 characters.
        QVERIFY2(QFile::encodeName(name).size() <= 255, qPrintable(name));
        QVERIFY(name.endsWith(QStringLiteral(".pdf")));
        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        contents << QString::fromUtf8(file.readAll());
    }
    contents.sort();
    QCOMPARE(contents, (QStringList{"ascii", "euro"}));
    // Cut at a character: the euro signs that are left are whole.
    const QString euroName = QFileInfo(copies.at(0)).fileName().startsWith(QChar(0x20AC))
        ? QFileInfo(copies.at(0)).fileName()
        : QFileInfo(copies.at(1)).fileName();
    // After ".pdf" there are 251 bytes left, room for 83 whole euro signs of three bytes. At least
    // 80 are asked for, which leaves a little space for something added to make the name unique.
    QVERIFY(euroName.startsWith(QString(80, QChar(0x20AC))));
    // A name cut in the middle of a character would not come back the same after being encoded and
    // decoded.
    QCOMPARE(QString::fromUtf8(QFile::encodeName(euroName)), euroName);
    // Removed so that the search at the end of this test finds only what the second call for
    // copies might leave.
    for (const QString &copy : std::as_const(copies))
        QVERIFY(QFile::remove(copy));

    // A document whose file cannot be attached stops the mail with a
    // message; no copy is left for a mail without it.
    const DocumentTreeNode *first = view->findItem(picked.first());
    QVERIFY(first);
    const QString stored = view->fncFileOf(*first);
    QVERIFY(QFile::rename(stored, stored + QStringLiteral(".away")));
    // The document that still has its file is named first, so its copy can already exist when the
    // missing one stops the call. That copy has to be removed again, and the list emptied.
    QCOMPARE(view->fncCopiesForMail({picked.at(1), picked.at(0)}, copies), qint32(ENOENT));
    // Put back before the checks, so that a failing one does not leave the shared store with a row
    // without its file.
    QVERIFY(QFile::rename(stored + QStringLiteral(".away"), stored));
    QVERIFY(copies.isEmpty());
    QCOMPARE(m_prompts->shown().size(), shownBefore + 1);
    const QString temp = m_documents.temporaryFolder();
    QVERIFY(!temp.isEmpty());
    QDirIterator left(temp, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
}

// The order is fixed and tests rely on it: the folder Post with the document Brief is the first
// item, the document Nota the last. The source files go to a folder named after the last part of
// the key, as in in/1111/Brief.pdf for "Klant;TabId;1111". The key must be one not used before;
// otherwise a second Brief and Nota would join the first. Null means that a step failed.
std::unique_ptr<DocumentView> tst_DocumentView::filledView(const QString &key)
{
    auto view = openView(key);
    if (!view)
        return nullptr;
    const QString letter = m_folder.filePath(QStringLiteral("in/%1/Brief.pdf").arg(key.section(QLatin1Char(';'), 2)));
    const QString invoice = m_folder.filePath(QStringLiteral("in/%1/Nota.pdf").arg(key.section(QLatin1Char(';'), 2)));
    if (!writeFile(letter, "%PDF brief") || !writeFile(invoice, "%PDF nota") || view->AddFiles({letter}, QStringLiteral("Post")) != 0
        || view->AddFiles({invoice}) != 0)
        return nullptr;
    return view;
}

// Walks the list the way a user does: load, choose today, then each type in turn, since
// documents() shows only the type last chosen. The document must be listed and its file must
// exist; a list that cannot be loaded also gives false.
bool tst_DocumentView::listedWithoutDossier(qint32 docId)
{
    WodFilesList list;
    list.setContext({.connection = connection()});
    list.setSavePath(m_store);
    if (list.LoadData() != 0)
        return false;
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    if (!list.dates().contains(today) || list.chooseDate(today) != 0)
        return false;
    for (const QString &type : list.types()) {
        list.chooseType(type);
        for (const WodFilesList::Document &document : list.documents()) {
            if (document.docId == docId)
                return QFileInfo(document.file).isFile();
        }
    }
    return false;
}

QString tst_DocumentView::storeMismatch() const
{
    QSet<QString> rows;
    const RecordsetPtr rs = Recordset::open(connection(), QStringLiteral("select DocId, Type, InsertDate from tblDocument"));
    // The error's text is returned because an empty result would mean that everything matches.
    if (!rs->isOpen())
        return rs->lastError().text();
    for (; !rs->Eof(); rs->MoveNext()) {
        const QString type = rs->Fields(1).Value().toString().trimmed();
        // Builds the path a row should have in the same form as filesUnder gives, so that the two
        // sets can be subtracted. Document 7 of type pdf becomes /20240102/pdf/7.pdf.
        rows << QStringLiteral("/%1/%2/%3.%2").arg(rs->Fields(2).Value().toString(), type, rs->Fields(0).Value().toString());
    }
    QSet<QString> files;
    for (const QString &file : filesUnder(m_store)) {
        if (!QFileInfo(file).fileName().startsWith(QLatin1Char('.')))
            files << file;
    }
    QStringList differences;
    // Subtracted in both directions: one finds rows whose file is gone, the other files that no
    // row knows. A set has no fixed order, hence the sorting before the texts are joined.
    for (const QString &row : rows - files)
        differences << QStringLiteral("row without a file: ") + row;
    for (const QString &file : files - rows)
        differences << QStringLiteral("file without a row: ") + file;
    differences.sort();
    return differences.join(QStringLiteral("; "));
}

// What a busy box showed, each time it was shown or refreshed, and how
// many descriptions had been asked by then.
class RecordingBusy final : public BusyIndicator {
public:
    // Keeps references to the log and the prompts, which must both outlive the box.
    RecordingBusy(QStringList &prmLog, const ScriptedPrompts &prmPrompts) : m_log(prmLog), m_prompts(prmPrompts) { }
    void setCaption(const QString &) override { }
    void setText(const QString &prmText) override { m_text = prmText; }
    void showBusy() override { refresh(); }
    // Only showing and refreshing write a line; setText alone does not, because the user would not
    // see the new text yet. The number is the count of descriptions asked so far, which places the
    // line before or after a question.
    void refresh() override { m_log << QStringLiteral("%1 after %2").arg(m_text).arg(m_prompts.asked().size()); }
    void closeBusy() override { }

private:
    QStringList &m_log;
    const ScriptedPrompts &m_prompts;
    QString m_text;
};

void tst_DocumentView::busyBoxNamesTheDocumentAtHand()
{
    auto view = openView(QStringLiteral("Bezig;TabId;1"));
    QVERIFY(view);
    const QString in = m_folder.filePath(QStringLiteral("busy/"));
    QVERIFY(writeFile(in + QStringLiteral("brief.pdf"), "brief"));
    QVERIFY(writeFile(in + QStringLiteral("nota.pdf"), "nota"));
    QStringList log;
    // The lambda refers to the local log, so the factory must not stay in place after this
    // function.
    BusyIndicator::setFactory([&] { return std::make_unique<RecordingBusy>(log, *m_prompts); });
    m_prompts->typeNext(QStringLiteral("Eerste"));
    m_prompts->typeNext(QStringLiteral("Tweede"));
    const qint32 result = view->fncAddFilesInto({in + QStringLiteral("brief.pdf"), in + QStringLiteral("nota.pdf")}, 0, true);
    // Taken away before the first check, because a failing check would return with the factory
    // still pointing at the local log.
    BusyIndicator::setFactory(nullptr);
    QCOMPARE(result, 0);
    // While a description is asked, the box names that document; it never
    // stands there empty.
    QCOMPARE(log, (QStringList{"brief after 0", "Eerste after 1", "nota after 1", "Tweede after 2"}));
}

void tst_DocumentView::insertFilesStoresWhatTheUserChooses()
{
    auto view = openView(QStringLiteral("Klant;TabId;1101"));
    QVERIFY(view);
    const QString offer = m_folder.filePath(QStringLiteral("in/Offerte.pdf"));
    const QString scan = m_folder.filePath(QStringLiteral("in/Scan 12.tif"));
    QVERIFY(writeFile(offer, "%PDF offerte") && writeFile(scan, "II*"));
    QSignalSpy changed(view.get(), &DocumentView::EvChanged);

    m_prompts->cancelFileNext();
    // Cancelling has a result of its own, which tells it apart from both 0 and an error, and no
    // item is added.
    QCOMPARE(view->fncInsertFiles(0), DocumentView::kCancelled);
    QCOMPARE(view->items().size(), 0);

    m_prompts->chooseFilesNext({offer, scan});
    QCOMPARE(view->fncInsertFiles(0), 0);
    // Two dialogs were shown, the cancelled one and this one; the last is the one looked at.
    QCOMPARE(m_prompts->fileDialogs().size(), 2);
    const prompt::FileDialogRequest asked = m_prompts->fileDialogs().last();
    QCOMPARE(asked.title, QStringLiteral("Invoegen bestanden"));
    QVERIFY(asked.open && (asked.flags & prompt::AllowMultiSelect));
    // The cancelled dialog raised no signal, and the two files together raised one.
    QCOMPARE(changed.count(), 1);
    QStringList shown;
    for (const DocumentTreeNode &item : view->items())
        shown << item.description + QLatin1Char('.') + item.docType;
    QCOMPARE(shown, (QStringList{QStringLiteral("Offerte.pdf"), QStringLiteral("Scan 12.tif")}));
    // The files the user chose stay where they were.
    QVERIFY(QFileInfo::exists(offer) && QFileInfo::exists(scan));
    QVERIFY2(storeMismatch().isEmpty(), qPrintable(storeMismatch()));
}

void tst_DocumentView::deleteAsksAndKeepsTheDocuments_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("chosen"); // descriptions, "|"-separated
    QTest::addColumn<QStringList>("left");
    // Each row has a key of its own, because the tabs stay in the shared database and filledView
    // wants a new one.
    QTest::newRow("no keeps everything") << "Klant;TabId;1111" << int(prompt::No) << "Nota" << QStringList{"Post", "Nota"};
    QTest::newRow("a document") << "Klant;TabId;1112" << int(prompt::Yes) << "Nota" << QStringList{"Post"};
    QTest::newRow("a folder takes its documents along") << "Klant;TabId;1113" << int(prompt::Yes) << "Post"
                                                        << QStringList{"Nota"};
    // Brief goes along with Post and is also chosen itself. It must not be an error that its item
    // is already gone when its turn comes.
    QTest::newRow("a folder and what it holds, chosen both") << "Klant;TabId;1114" << int(prompt::Yes) << "Post|Brief|Nota"
                                                             << QStringList{};
}

void tst_DocumentView::deleteAsksAndKeepsTheDocuments()
{
    QFETCH(QString, key);
    QFETCH(int, answer);
    QFETCH(QString, chosen);
    QFETCH(QStringList, left);
    auto view = filledView(key);
    QVERIFY(view);
    QList<qint32> ids;
    // A std::function and not auto, since the lambda calls itself for the children. An item is
    // added before what lies below it, so when Post is chosen it is the first id, which the last
    // check of this test relies on.
    std::function<void(const QList<DocumentTreeNode> &)> pick = [&](const QList<DocumentTreeNode> &items) {
        for (const DocumentTreeNode &item : items) {
            if (chosen.split(QLatin1Char('|')).contains(item.description))
                ids << item.treeItemId;
            pick(item.children);
        }
    };
    pick(view->items());
    // Noted before the deletion, while the items can still be found in the view.
    const qint32 letter = view->items().first().children.first().docId;
    const qint32 invoice = view->items().last().docId;
    const qint32 documentsBefore = count(QStringLiteral("select count(*) from tblDocument"));
    const QStringList filesBefore = filesUnder(m_store);
    // A second window on the same tab follows what the first one did.
    auto other = openView(key);
    QVERIFY(other);
    QSignalSpy changed(view.get(), &DocumentView::EvChanged);

    m_prompts->answerNext(answer);
    QCOMPARE(view->fncDeleteItems(ids), answer == prompt::Yes ? 0 : DocumentView::kCancelled);

    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text, QStringLiteral("Weet u zeker dat u alle geselecteerde documenten wilt verwijderen?"));
    QCOMPARE(prompt::buttonsOf(m_prompts->shown().first().style), int(prompt::YesNo));
    QStringList shown;
    for (const DocumentTreeNode &item : view->items())
        shown << item.description;
    QCOMPARE(shown, left);
    // The second window is not asked to read anything; its list must have changed through the
    // action in the first one.
    QCOMPARE(other->items().size(), left.size());
    // One signal for the whole selection, and none when the answer was no.
    QCOMPARE(changed.count(), answer == prompt::Yes ? 1 : 0);
    // Nothing is lost: every row and file stays, and what left the tab is
    // listed among the documents without a dossier.
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), documentsBefore);
    QCOMPARE(filesUnder(m_store), filesBefore);
    const bool letterGone = !left.contains(QStringLiteral("Post"));
    // Checked in both directions: a document that left the tab must be listed, and one that stayed
    // must not be.
    QCOMPARE(listedWithoutDossier(letter), letterGone);
    QCOMPARE(listedWithoutDossier(invoice), !left.contains(QStringLiteral("Nota")));
    QVERIFY2(storeMismatch().isEmpty(), qPrintable(storeMismatch()));
    // The documents' rows are all there; a folder's item went with it.
    if (letterGone)
        QCOMPARE(count(QStringLiteral("select count(*) from tblTreeItem where ParentId = ? or TreeItemId = ?"),
                       {ids.first(), ids.first()}),
                 0);
}

void tst_DocumentView::renameChangesItemAndDocument()
{
    auto view = filledView(QStringLiteral("Klant;TabId;1121"));
    QVERIFY(view);
    const DocumentTreeNode invoice = view->items().last();
    const DocumentTreeNode folder = view->items().first();
    QSignalSpy itemChanged(view.get(), &DocumentView::EvItemChanged);

    // An empty answer and one of blanks alone both count as cancelling, so an item cannot lose its
    // description this way.
    m_prompts->typeNext(QString());
    QCOMPARE(view->fncRenameItem(invoice.treeItemId), DocumentView::kCancelled);
    m_prompts->typeNext(QStringLiteral("   "));
    QCOMPARE(view->fncRenameItem(invoice.treeItemId), DocumentView::kCancelled);
    // Only the blanks at the ends go. The quote and the backslash must come back unchanged, which
    // they would not if the text were pasted into a statement.
    m_prompts->typeNext(QStringLiteral("  Nota maart 'x' \\ "));
    QCOMPARE(view->fncRenameItem(invoice.treeItemId), 0);
    QCOMPARE(m_prompts->asked(), (QStringList{QStringLiteral("Nieuwe omschrijving"), QStringLiteral("Nieuwe omschrijving"),
                                              QStringLiteral("Nieuwe omschrijving")}));
    const QString renamed = QStringLiteral("Nota maart 'x' \\");
    QCOMPARE(view->items().last().description, renamed);
    // Three questions but one signal, for the only rename that was carried out.
    QCOMPARE(itemChanged.count(), 1);
    // The document's own row follows, so the other lists show the new name.
    QCOMPARE(scalar(connection(), QStringLiteral("select Description from tblDocument where DocId = ?"), {invoice.docId})
                 .toString()
                 .trimmed(),
             renamed);

    // A folder is asked for with its own text; a long text is cut to what
    // the table holds.
    m_prompts->typeNext(QString(300, QLatin1Char('m')));
    QCOMPARE(view->fncRenameItem(folder.treeItemId), 0);
    QCOMPARE(m_prompts->asked().last(), QStringLiteral("Omschrijving voor map:"));
    QCOMPARE(view->items().first().description, QString(255, QLatin1Char('m')));
    // For a folder the properties count the documents it holds, here only Brief.
    QCOMPARE(view->fncProperties(folder.treeItemId).documents, 1);
    const DocumentView::Properties facts = view->fncProperties(invoice.treeItemId);
    QCOMPARE(facts.description, renamed);
    QCOMPARE(facts.docType, QStringLiteral("pdf"));
    QCOMPARE(facts.insertedBy, QStringLiteral("tester"));
    // The nine bytes of "%PDF nota", which filledView wrote to the file.
    QCOMPARE(facts.size, qint64(9));
    QVERIFY(QFileInfo(facts.file).isFile());
}

void tst_DocumentView::cutAndPasteMovesBetweenDossiers()
{
    // Two dossiers' tabs, in two windows.
    auto from = filledView(QStringLiteral("Klant;TabId;1131"));
    auto into = openView(QStringLiteral("Relatie;TabId;1132"));
    QVERIFY(from && into);
    m_prompts->typeNext(QStringLiteral("Archief"));
    QCOMPARE(into->fncNewFolder(0), 0);
    const qint32 archive = into->items().first().treeItemId;
    const DocumentTreeNode folder = from->items().first();
    const DocumentTreeNode invoice = from->items().last();
    const qint32 documentsBefore = count(QStringLiteral("select count(*) from tblDocument"));
    const QStringList filesBefore = filesUnder(m_store);
    QSignalSpy fromChanged(from.get(), &DocumentView::EvChanged);

    // The document Brief is chosen together with the folder that holds it, to see that the clip
    // names only the folder.
    const DocumentClip clip = from->fncCut({folder.treeItemId, folder.children.first().treeItemId, invoice.treeItemId});
    QCOMPARE(clip.mode, DocumentClip::Mode::Cut);
    // The folder takes its document along; the clip names it once.
    QCOMPARE(clip.treeItemIds, (QList<qint32>{folder.treeItemId, invoice.treeItemId}));
    // The clip must survive being turned into bytes and back; a text cut off after ten bytes gives
    // an empty clip and not half of one.
    QCOMPARE(DocumentClip::fromBytes(clip.toBytes()).treeItemIds, clip.treeItemIds);
    QVERIFY(DocumentClip::fromBytes(clip.toBytes().left(10)).isEmpty());
    // Cutting alone changes nothing.
    QCOMPARE(from->items().size(), 2);

    QCOMPARE(into->fncPaste(clip, archive), 0);
    QCOMPARE(into->items().size(), 1);
    QStringList moved;
    for (const DocumentTreeNode &item : into->items().first().children)
        moved << item.description;
    // The order of the cut is kept below the new folder: Post first, then Nota.
    QCOMPARE(moved, (QStringList{QStringLiteral("Post"), QStringLiteral("Nota")}));
    QCOMPARE(into->items().first().children.first().children.first().description, QStringLiteral("Brief"));
    // The other window reads its tab again.
    QCOMPARE(from->items().size(), 0);
    // Raised by the window that was cut from, although the paste was done in the other one.
    QCOMPARE(fromChanged.count(), 1);
    // Moved, not copied: the same rows and files.
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), documentsBefore);
    QCOMPARE(filesUnder(m_store), filesBefore);

    // A second paste of the same clip finds nothing where it was cut.
    QCOMPARE(into->fncPaste(clip, 0), DocumentView::kCancelled);
    QCOMPARE(into->items().size(), 1);
    // A folder does not go into itself.
    const DocumentClip folderClip = into->fncCut({into->items().first().treeItemId});
    // The target is Post, which lies inside the folder being moved. Moving it there would leave a
    // loop that hangs on nothing.
    QCOMPARE(into->fncPaste(folderClip, into->items().first().children.first().treeItemId), DocumentView::kCancelled);
    // A clip of another database is refused with a message.
    DocumentClip foreign = into->fncCut({into->items().first().treeItemId});
    // Only the database's name is changed and the item id stays a valid one, so the name alone
    // must be enough for the refusal.
    foreign.database = QStringLiteral("{ANDERE}|access|/elders/ArchivonDb.db");
    QVERIFY(into->fncPaste(foreign, 0) != 0);
    QCOMPARE(m_prompts->shown().last().title, PromptService::applicationTitle());
    QCOMPARE(m_prompts->shown().last().text,
             QStringLiteral("De documenten komen uit een andere database en kunnen hier niet worden geplakt."));
    QCOMPARE(into->items().size(), 1);
    // A folder another user removed meanwhile takes nothing; the refusal
    // is said once the move's unit has ended.
    m_prompts->typeNext(QStringLiteral("Weg"));
    QCOMPARE(into->fncNewFolder(0), 0);
    qint32 gone = 0;
    for (const DocumentTreeNode &item : into->items()) {
        if (item.description == QLatin1String("Weg"))
            gone = item.treeItemId;
    }
    QVERIFY(gone != 0);
    // Removed directly in the database, behind the view's back: the window still shows the folder
    // Weg and offers it as a target.
    QCOMPARE(DocumentTree::fncRemoveItem(connection(), gone), 0);
    QCOMPARE(into->fncPaste(into->fncCut({archive}), gone), qint32(ENOENT));
    QCOMPARE(m_prompts->shown().last().title, PromptService::applicationTitle());
    QVERIFY2(m_prompts->shown().last().text.startsWith(QStringLiteral("De map waarin u wilt plakken bestaat niet meer.")),
             qPrintable(m_prompts->shown().last().text));
    // Reading again drops Weg, which leaves Archief. Its move into the missing folder was refused,
    // so it must still stand at the top.
    into->fncRefresh();
    QCOMPARE(into->items().size(), 1);
    QVERIFY2(storeMismatch().isEmpty(), qPrintable(storeMismatch()));
}

void tst_DocumentView::copyAndPasteStoresNewDocuments()
{
    auto from = filledView(QStringLiteral("Klant;TabId;1141"));
    auto into = openView(QStringLiteral("Relatie;TabId;1142"));
    QVERIFY(from && into);
    const DocumentTreeNode invoice = from->items().last();
    const qint32 documentsBefore = count(QStringLiteral("select count(*) from tblDocument"));

    // Two items but also two documents: the folder brings Brief, and Nota was chosen itself. The
    // count of documents therefore rises by 2.
    const DocumentClip clip = from->fncCopy({from->items().first().treeItemId, invoice.treeItemId});
    QCOMPARE(clip.mode, DocumentClip::Mode::Copy);
    QCOMPARE(into->fncPaste(clip, 0), 0);
    // New documents under the same descriptions, folder and all; the
    // originals stay where they are.
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), documentsBefore + 2);
    QCOMPARE(into->items().size(), 2);
    QCOMPARE(into->items().first().description, QStringLiteral("Post"));
    QCOMPARE(into->items().first().children.first().description, QStringLiteral("Brief"));
    const DocumentTreeNode copy = into->items().last();
    QCOMPARE(copy.description, QStringLiteral("Nota"));
    // The copy has its own number and file; its content is compared next. Renaming or deleting one
    // cannot touch the other.
    QVERIFY(copy.docId != invoice.docId);
    QFile copied(into->fncFileOf(copy));
    QVERIFY(copied.open(QIODevice::ReadOnly));
    QCOMPARE(copied.readAll(), QByteArray("%PDF nota"));
    QCOMPARE(from->items().size(), 2);
    // Pasted twice, twice copied.
    QCOMPARE(into->fncPaste(clip, 0), 0);
    QCOMPARE(into->items().size(), 4);

    // A document whose file is gone is named and left out.
    QVERIFY(QFile::remove(from->fncFileOf(invoice)));
    // Forgets the messages so far, so that the single message expected below is the one about the
    // missing file.
    m_prompts->clear();
    // Nota is the only document in this clip, so without its file nothing is left to paste, and
    // the result is the same as after cancelling.
    QCOMPARE(into->fncPaste(from->fncCopy({invoice.treeItemId}), 0), DocumentView::kCancelled);
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("Nota")));
    QCOMPARE(into->items().size(), 4);
    // Put back, so that the store matches its rows again.
    QVERIFY(writeFile(from->fncFileOf(invoice), "%PDF nota"));
    QVERIFY2(storeMismatch().isEmpty(), qPrintable(storeMismatch()));
}

void tst_DocumentView::actionsNeedTheirRights_data()
{
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("action");
    QTest::newRow("insert files") << DocumentRights::kInsertDocuments << "insert";
    QTest::newRow("drop files") << DocumentRights::kInsertDocuments << "drop";
    QTest::newRow("paste") << DocumentRights::kInsertDocuments << "paste";
    QTest::newRow("delete") << DocumentRights::kDeleteDocuments << "delete";
    QTest::newRow("cut") << DocumentRights::kDeleteDocuments << "cut";
    QTest::newRow("rename") << DocumentRights::kEditDossiers << "rename";
    QTest::newRow("new note") << DocumentRights::kEditDossiers << "note";
    QTest::newRow("new folder") << DocumentRights::kCreateFolders << "folder";
    QTest::newRow("print") << DocumentRights::kPrintDocuments << "print";
    QTest::newRow("mail") << DocumentRights::kMailDocuments << "mail";
}

void tst_DocumentView::actionsNeedTheirRights()
{
    QFETCH(QString, right);
    QFETCH(QString, action);
    // Gives each row its own tab, 1151 up to 1160 for the ten rows. An eleventh row would get
    // 1161, the key that printMailAndShowHandOnTheFiles fills, so move one of the two ranges
    // before adding a row.
    static int serial = 0;
    auto view = filledView(QStringLiteral("Klant;TabId;%1").arg(1150 + ++serial));
    QVERIFY(view);
    const DocumentTreeNode invoice = view->items().last();
    // Taken while no rights are checked yet, so the row for pasting has something to paste.
    const DocumentClip clip = view->fncCopy({invoice.treeItemId});
    const QString file = m_folder.filePath(QStringLiteral("in/Los.pdf"));
    QVERIFY(writeFile(file, "%PDF los"));
    QStringList asked;
    // Grants all rights but the one of this row and keeps the names it was asked for. The check at
    // the end can then tell a refusal for the right reason from one for another cause.
    view->setRightCheck([&](const QString &name) {
        asked << name;
        return name != right;
    });
    QSignalSpy printed(view.get(), &DocumentView::EvPrintDocuments);
    QSignalSpy mailed(view.get(), &DocumentView::EvMailDocuments);
    const qint32 itemsBefore = count(QStringLiteral("select count(*) from tblTreeItem"));
    // Answers are lined up although none should be used: an action that got past its right would
    // find a file and a name, carry on and be caught by the counts below.
    m_prompts->chooseFileNext(file);
    m_prompts->typeNext(QStringLiteral("Iets"));

    const DocumentView::Offer offer = view->fncOffer({invoice.treeItemId}, true);
    qint32 result = 0;
    // Starts as true, with the result at 0, so a misspelt action in the table fails the checks
    // below.
    bool offered = true;
    if (action == QLatin1String("insert")) {
        result = view->fncInsertFiles(0);
        offered = offer.insertFiles;
    } else if (action == QLatin1String("drop")) {
        result = view->fncAddDroppedFiles({file}, 0);
        offered = offer.insertFiles;
    } else if (action == QLatin1String("paste")) {
        result = view->fncPaste(clip, 0);
        offered = offer.paste;
    } else if (action == QLatin1String("delete")) {
        result = view->fncDeleteItems({invoice.treeItemId});
        offered = offer.remove;
    } else if (action == QLatin1String("cut")) {
        // fncCut gives a clip and not a number. An empty clip is the sign of the refusal, and the
        // reason is then found in lastError.
        result = view->fncCut({invoice.treeItemId}).isEmpty() ? view->lastError().number : 0;
        offered = offer.cut;
    } else if (action == QLatin1String("rename")) {
        result = view->fncRenameItem(invoice.treeItemId);
        offered = offer.rename;
    } else if (action == QLatin1String("note")) {
        result = view->fncNewNote(0);
        offered = offer.newNote;
    } else if (action == QLatin1String("folder")) {
        result = view->fncNewFolder(0);
        offered = offer.newFolder;
    } else if (action == QLatin1String("print")) {
        result = view->fncPrintItems({invoice.treeItemId});
        offered = offer.print;
    } else if (action == QLatin1String("mail")) {
        result = view->fncMailItems({invoice.treeItemId}, false);
        offered = offer.mail;
    }
    // The menu and the action are checked separately: the offer must be off, and the action must
    // refuse even when it is called without the menu.
    QCOMPARE(result, DocumentView::kRefused);
    QVERIFY(!offered);
    QVERIFY(asked.contains(right));
    // Nothing was asked of the user, and nothing changed.
    QVERIFY(m_prompts->shown().isEmpty());
    QVERIFY(m_prompts->fileDialogs().isEmpty());
    QVERIFY(m_prompts->asked().isEmpty());
    QCOMPARE(count(QStringLiteral("select count(*) from tblTreeItem")), itemsBefore);
    QCOMPARE(view->items().last().description, QStringLiteral("Nota"));
    QCOMPARE(printed.count() + mailed.count(), 0);
    // What needs no right stays offered.
    QVERIFY(offer.copy && offer.properties && offer.showInNewWindow);
}

void tst_DocumentView::printMailAndShowHandOnTheFiles()
{
    auto view = filledView(QStringLiteral("Klant;TabId;1161"));
    QVERIFY(view);
    const DocumentTreeNode folder = view->items().first();
    const DocumentTreeNode invoice = view->items().last();
    QSignalSpy printed(view.get(), &DocumentView::EvPrintDocuments);
    QSignalSpy mailed(view.get(), &DocumentView::EvMailDocuments);
    QSignalSpy shown(view.get(), &DocumentView::EvShowDocument);

    // A folder hands on what it holds.
    QCOMPARE(view->fncPrintItems({folder.treeItemId, invoice.treeItemId}), 0);
    QCOMPARE(printed.count(), 1);
    // The signal carries the list in a QVariant, from which it is taken back by its type. It names
    // files and not items, so the receiver needs no access to the tree.
    const auto documents = printed.first().first().value<QList<DocumentFile>>();
    QCOMPARE(documents.size(), 2);
    QCOMPARE(documents.first().description, QStringLiteral("Brief"));
    QCOMPARE(documents.last(), (DocumentFile{view->fncFileOf(invoice), QStringLiteral("pdf"), QStringLiteral("Nota"),
                                             invoice.docId}));

    QCOMPARE(view->fncMailItems({invoice.treeItemId}, true), 0);
    QCOMPARE(mailed.count(), 1);
    // The second argument hands on the flag given to fncMailItems unchanged.
    QCOMPARE(mailed.first().at(1).toBool(), true);
    QCOMPARE(view->fncShowInNewWindow(invoice.treeItemId), 0);
    QCOMPARE(shown.count(), 1);
    // A folder has no single document to show, so the call ends as if cancelled and the signal
    // count stays at one.
    QCOMPARE(view->fncShowInNewWindow(folder.treeItemId), DocumentView::kCancelled);

    // A document whose file is gone is named, and the rest goes on.
    const QString letter = view->fncFileOf(folder.children.first());
    QVERIFY(QFile::rename(letter, letter + QStringLiteral(".weg")));
    QCOMPARE(view->fncMailItems({folder.treeItemId, invoice.treeItemId}, false), 0);
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text, QStringLiteral("Het bestand van Brief is niet gevonden."));
    QCOMPARE(mailed.last().first().value<QList<DocumentFile>>().size(), 1);
    // When the missing file is the only one, nothing remains to hand on: no signal follows and
    // printed keeps its count of 1.
    QCOMPARE(view->fncPrintItems({folder.treeItemId}), DocumentView::kCancelled);
    QCOMPARE(printed.count(), 1);
    // The name is given back, because later tests compare the shared store with all its rows.
    QVERIFY(QFile::rename(letter + QStringLiteral(".weg"), letter));
}

void tst_DocumentView::killedActionLeavesNoHalfWork_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("delete with its question") << "delete";
    QTest::newRow("rename") << "rename";
    QTest::newRow("cut and paste into another dossier") << "cutpaste";
    QTest::newRow("insert files") << "insert";
}

// The action as a program of its own, killed before each of its
// statements in turn: whatever the moment, the work is done whole or not
// at all, and the store holds no row without a file nor a file without a
// row.
void tst_DocumentView::killedActionLeavesNoHalfWork()
{
    QFETCH(QString, action);
    // Static, so that the numbers run on over all rows of the data. An action changes its tabs,
    // and each kill needs a pair that has not been touched.
    static int serial = 0;
    struct Tabs {
        QString from;
        QString into;
    };
    // Builds one pair: a filled tab to act on and an empty one to paste into. A failure is
    // reported as empty keys, because QVERIFY returns without a value and so cannot be used in a
    // lambda that gives one; the callers check for it.
    auto prepare = [&]() {
        ++serial;
        Tabs tabs{QStringLiteral("Klant;TabId;%1").arg(5000 + serial), QStringLiteral("Relatie;TabId;%1").arg(9000 + serial)};
        auto view = filledView(tabs.from);
        auto other = openView(tabs.into);
        return view && other ? tabs : Tabs{};
    };
    const QString chosen = m_folder.filePath(QStringLiteral("in/Gekozen.pdf"));
    QVERIFY(writeFile(chosen, "%PDF gekozen"));
    // With killBefore at 0 the child runs to its end; otherwise it is killed before the statement
    // of that number. The last argument is the file for "insert" and the second tab's key for the
    // other actions.
    auto run = [&](const Tabs &tabs, qint64 killBefore) {
        QStringList arguments{connection().databaseName(), action, tabs.from,
                              action == QLatin1String("insert") ? chosen : tabs.into};
        if (killBefore > 0)
            arguments << QStringLiteral("--kill-before") << QString::number(killBefore);
        return runChild(QStringLiteral(DOCUMENT_ACTION_CHILD), arguments);
    };
    // Puts both tabs into one text, read anew through new views: an untouched pair gives
    // "Post,Brief,Nota|". The text holds no key or id, so the states of different pairs can be
    // compared. Where a document's row has another description than its item, the row's is added
    // after "≠", which makes a rename that reached only one of the two visible.
    auto state = [&](const Tabs &tabs) {
        auto from = openView(tabs.from);
        auto into = openView(tabs.into);
        QStringList texts;
        for (const auto &view : {from.get(), into.get()}) {
            QStringList items;
            std::function<void(const QList<DocumentTreeNode> &)> add = [&](const QList<DocumentTreeNode> &list) {
                for (const DocumentTreeNode &item : list) {
                    const QString row = item.docId ? scalar(connection(), QStringLiteral("select Description from tblDocument "
                                                                                         "where DocId = ?"),
                                                            {item.docId})
                                                         .toString()
                                                         .trimmed()
                                                   : item.description;
                    items << item.description + (row == item.description ? QString() : QStringLiteral("≠") + row);
                    add(item.children);
                }
            };
            add(view ? view->items() : QList<DocumentTreeNode>());
            texts << items.join(QLatin1Char(','));
        }
        return texts.join(QLatin1Char('|'));
    };

    // Done whole: what the action leaves, and how many statements it runs.
    const Tabs whole = prepare();
    QVERIFY(!whole.from.isEmpty());
    const QString before = state(whole);
    const ChildRun done = run(whole, 0);
    // The number of statements counted here sets the range of the loop below, so a run that was
    // killed or counted none would make that loop worthless.
    QVERIFY2(!done.killed && done.statements > 0, qPrintable(done.output));
    const QString after = state(whole);
    // If the action changed nothing, the states before and after would be equal and the loop could
    // not tell done from not done.
    QVERIFY2(after != before, qPrintable(after));
    QVERIFY2(storeMismatch().isEmpty(), qPrintable(storeMismatch()));

    // Count how many kills ended in each state. Both must occur: with no pair in the new state, no
    // kill would have come after the commit, and with none in the old state the work would not
    // have been interrupted.
    int asBefore = 0;
    int asAfter = 0;
    // Starts at 1, a kill before anything was done, and goes up to the last statement, so each gap
    // between two statements is tried once.
    for (qint64 point = 1; point <= done.statements; ++point) {
        const Tabs tabs = prepare();
        QVERIFY(!tabs.from.isEmpty());
        const ChildRun killed = run(tabs, point);
        const QString where = QStringLiteral("killed before statement %1 of %2").arg(point).arg(done.statements);
        // A child that ran to its end despite the request would look like a good "after" state, so
        // the kill itself is checked first.
        QVERIFY2(killed.killed, qPrintable(where + QLatin1Char(' ') + killed.output));
        // The tabs as they were, or as the whole action leaves them, with
        // each tab's own key in place of the first run's.
        const QString now = state(tabs);
        QVERIFY2(now == before || now == after, qPrintable(where + QStringLiteral(": ") + now));
        (now == before ? asBefore : asAfter) += 1;
        // Whatever the kill left never blocks the next document, and once
        // the store was used again it holds no row without a file nor a
        // file without a row.
        auto view = openView(tabs.from);
        const QString next = m_folder.filePath(QStringLiteral("in/Volgende.pdf"));
        QVERIFY(writeFile(next, "%PDF volgende"));
        // Storing comes before the comparison on purpose: using the store again is what clears up
        // what the killed program left, and storeMismatch is expected to be empty only after that.
        const qint32 stored = view->AddFiles({next});
        const QString mismatch = storeMismatch();
        QVERIFY2(stored == 0 && mismatch.isEmpty(),
                 qPrintable(QStringLiteral("%1: next store %2; %3").arg(where).arg(stored).arg(mismatch)));
    }
    // The kills fell both inside the unit of work and after its commit.
    QVERIFY(asBefore > 0 && asAfter > 0);
}


void tst_DocumentView::aTreeThatCannotOpenIsSaidInTheUsersWords_data()
{
    QTest::addColumn<qint32>("language");
    QTest::addColumn<QString>("text");
    QTest::newRow("Dutch") << qint32(clsTranslate::Dutch)
                           << "De documenten van dit tabblad kunnen nu niet worden getoond: de database is bezig of niet "
                              "bereikbaar. Kies het tabblad over enkele ogenblikken opnieuw.";
    QTest::newRow("English") << qint32(clsTranslate::English)
                             << "The documents of this tab cannot be shown now: the database is busy or cannot be "
                                "reached. Choose the tab again in a few moments.";
    QTest::newRow("German") << qint32(clsTranslate::German)
                            << "Die Dokumente dieses Registers können jetzt nicht angezeigt werden: Die Datenbank ist "
                               "beschäftigt oder nicht erreichbar. Wählen Sie das Register in einigen Augenblicken erneut.";
}

// A tab whose documents cannot be opened (the database is held or gone)
// is said in the user's language, with what to do: no procedure's name and
// no bare number, which stay in the log.
void tst_DocumentView::aTreeThatCannotOpenIsSaidInTheUsersWords()
{
    QFETCH(qint32, language);
    QFETCH(QString, text);
    clsTranslate translate;
    // The translation reads over the working connection and is loaded beforehand, so the words are
    // at hand when the view's own connection fails.
    translate.setDbConnection(connection());
    translate.setLanguage(language);
    QCOMPARE(translate.Load(), 0);
    QString why;
    DbConnection gone = m_db->openAnother(&why);
    QVERIFY2(!gone.isNull(), qPrintable(why));
    // Opened first and then closed. A null connection would not do, as openView shows: there it
    // stands for the default one.
    gone.close();
    // Built by hand, because openView gives back null on a failure and sets no translation. Here
    // the translation must be in the context before OpenOrCreate, since the message comes from
    // that very call.
    DocumentView view(*m_prompts);
    view.setDocumentStore(&m_documents);
    view.setContext({.connection = gone, .translate = &translate});
    QVERIFY(view.OpenOrCreate(QStringLiteral("Klant;TabId;1099"), QStringLiteral("Documenten"), QString(), QString(),
                              QString())
            != 0);
    QCOMPARE(m_prompts->shown().size(), 1);
    const ScriptedPrompts::Shown &shown = m_prompts->shown().first();
    QCOMPARE(shown.text, text);
    QCOMPARE(shown.title, PromptService::applicationTitle());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_DocumentView)
#include "tst_DocumentView.moc"
