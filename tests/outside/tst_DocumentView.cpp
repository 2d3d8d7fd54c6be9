#include "ArchivonDocumentStore.h"
#include "AtOnce.h"
#include "DocumentView.h"
#include "FakeProcessRunner.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "clsSettings.h"
#include "clsTreeData.h"

#include <QDirIterator>
#include <QtTest>

namespace {

// The real store, failing at the step a test names.
class FailingStore final : public DocumentStore {
public:
    QString failAt;
    ArchivonDocumentStore real;

    QString documentPath(const DbConnection &c) override { return real.documentPath(c); }
    QString documentFolder(const QString &t, const QString &f, const DbConnection &c, const QString &r) override
    {
        return real.documentFolder(t, f, c, r);
    }
    QString documentFileName(qint32 id, const QString &t, const QString &f, const DbConnection &c,
                             const QString &r) override
    {
        return real.documentFileName(id, t, f, c, r);
    }
    qint32 stageFile(const QString &s, const QString &f, QString &staged) override
    {
        return failAt == QLatin1String("stage") ? EIO : real.stageFile(s, f, staged);
    }
    qint32 placeFile(const QString &s, const QString &t) override
    {
        return failAt == QLatin1String("place") ? ENOSPC : real.placeFile(s, t);
    }
    qint32 copyFile(const QString &s, const QString &t) override { return real.copyFile(s, t); }
    void removeFile(const QString &f) override { real.removeFile(f); }
    QString safePathIn(const QString &f, const QString &n) override { return real.safePathIn(f, n); }
    bool isInsideFolder(const QString &p, const QString &f) override { return real.isInsideFolder(p, f); }
    QString temporaryFolder() override { return real.temporaryFolder(); }
    QString userName() override { return QStringLiteral("tester"); }
    qint32 openFile(const QString &f) override { return real.openFile(f); }
};

QStringList filesUnder(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next().mid(root.size());
    files.sort();
    return files;
}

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
    void programsAtOnceShareOneChain();
    void addedFilesAreStoredAndFound();
    void queueTakesOnlyWhatLiesInside();
    void failedStoreLeavesNothing_data();
    void failedStoreLeavesNothing();
    void foldersNotesAndOpening();
    void checkListCountsTheTab();
    void longDescriptionsThroughStoreAndMail();

private:
    DbConnection connection() const { return m_db->connection(); }
    std::unique_ptr<DocumentView> openView(const QString &key, DbConnection on = DbConnection());
    qint32 count(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values).toInt();
    }

    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_folder;
    QString m_store;
    QString m_import;
    FailingStore m_documents;
    std::unique_ptr<ScriptedPrompts> m_prompts;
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
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.filePath(QStringLiteral("runtime"))));
    m_store = m_folder.filePath(QStringLiteral("store"));
    m_import = m_folder.filePath(QStringLiteral("import"));
    QVERIFY(QDir().mkpath(m_store) && QDir().mkpath(m_import));
    clsSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_store));
    QVERIFY(settings.SaveSetting(QStringLiteral("DossierSettings"), QStringLiteral("ImportDocumentsPath"), m_import));
    m_runner.addProgram(QStringLiteral("xdg-open"));
    ProcessRunner::setInstance(&m_runner);
}

void tst_DocumentView::init()
{
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_documents.failAt.clear();
}

void tst_DocumentView::cleanup()
{
    m_prompts.reset();
}

std::unique_ptr<DocumentView> tst_DocumentView::openView(const QString &key, DbConnection on)
{
    auto view = std::make_unique<DocumentView>();
    view->setDocumentStore(&m_documents);
    view->setDbConnection(on.isNull() ? connection() : on);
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
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    auto second = openView(key, other);
    QVERIFY(second);
    QCOMPARE(second->Id(), first->Id());
    QCOMPARE(count(QStringLiteral("select count(*) from tblDossierDbRelation where dbKey = ?"), {key}), 1);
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
    std::vector<qint32> trees(programs, 0);
    std::vector<qint32> stored(programs, -1);
    runAtOnce(*m_db, programs, [&](const DbConnection &on, int program) {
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
    QCOMPARE(count(QStringLiteral("select count(*) from tblTree t join tblDossierRelations r on r.TreeId = t.TreeId "
                                  "join tblDossierDbRelation d on r.DossierId = d.DbRelId where d.dbKey = ?"),
                   {key}),
             1);
    auto view = openView(key);
    QVERIFY(view);
    int documents = 0;
    for (const auto &item : view->items())
        documents += item.children.isEmpty() ? 1 : int(item.children.size());
    QCOMPARE(documents, programs);
}

void tst_DocumentView::addedFilesAreStoredAndFound()
{
    const QString key = QStringLiteral("Klant;TabId;1002");
    auto view = openView(key);
    QVERIFY(view);
    const QString pdf = m_folder.filePath(QStringLiteral("in/brief.def.pdf"));
    const QString bare = m_folder.filePath(QStringLiteral("in/README"));
    QVERIFY(writeFile(pdf, "%PDF-1.4 brief") && writeFile(bare, "lees mij"));
    QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup));
    QSignalSpy changed(view.get(), &DocumentView::EvChanged);

    QCOMPARE(view->AddFiles({pdf, bare}, QStringLiteral("Post")), 0);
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
        QCOMPARE(found->Fields(1).Value().toString().trimmed() + QLatin1Char('|') + found->Fields(2).Value().toString().trimmed(),
                 pair);
        QCOMPARE(found->Fields(3).Value().toString(), today);
        QCOMPARE(found->Fields(6).Value().toString().trimmed(), QStringLiteral("tester"));
        const qint32 docId = found->Fields(4).Value().toInt();
        QCOMPARE(docId, found->Fields(0).Value().toInt());
        const QString type = found->Fields(2).Value().toString().trimmed();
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
    const QString queue = m_import + QStringLiteral("/1234 Brieven In_1_Uit");
    const QString outside = m_folder.filePath(QStringLiteral("outside.pdf"));
    QVERIFY(writeFile(queue + QStringLiteral("/offerte.pdf"), "offerte"));
    QVERIFY(writeFile(queue + QStringLiteral("/Scans/scan.tif"), "scan"));
    // A copy still being written, a link out, and another tab's queue.
    QVERIFY(writeFile(queue + QStringLiteral("/.archivon-Ab12Cd"), "half"));
    QVERIFY(writeFile(outside, "geheim"));
    QVERIFY(QFile::link(outside, queue + QStringLiteral("/link.pdf")));
    QVERIFY(writeFile(m_import + QStringLiteral("/1234 Brieven Anders/ander.pdf"), "ander"));

    // A name that tries to leave the import folder is made safe first.
    QCOMPARE(view->fncCheckDocumentQueue(QStringLiteral("../outside")), 0);
    QCOMPARE(view->fncCheckDocumentQueue(QStringLiteral("..")), 0);
    QCOMPARE(view->ContainsDocuments(), 0);

    QSignalSpy taken(view.get(), &DocumentView::EvItemsChanged);
    QCOMPARE(view->fncCheckDocumentQueue(QStringLiteral("1234 Brieven In/Uit")), 0);
    QCOMPARE(taken.count(), 1);
    QCOMPARE(taken.first().at(2).toInt(), 2);
    QStringList shown;
    for (const DocumentTreeNode &item : view->items()) {
        shown << item.description;
        for (const DocumentTreeNode &child : item.children)
            shown << item.description + QLatin1Char('/') + child.description;
    }
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("Scans"), QStringLiteral("Scans/scan"), QStringLiteral("offerte")}));
    QCOMPARE(filesUnder(queue), (QStringList{QStringLiteral("/.archivon-Ab12Cd"), QStringLiteral("/link.pdf")}));
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(QFileInfo::exists(m_import + QStringLiteral("/1234 Brieven Anders/ander.pdf")));
}

void tst_DocumentView::failedStoreLeavesNothing_data()
{
    QTest::addColumn<QString>("storeFailsAt");
    QTest::addColumn<QString>("refusedTable");
    QTest::newRow("copy into the store fails") << "stage" << "";
    QTest::newRow("file cannot be put in place") << "place" << "";
    QTest::newRow("document row refused") << "" << "tblDocument";
    QTest::newRow("tree item refused after the file is placed") << "" << "tblTreeItem";
}

void tst_DocumentView::failedStoreLeavesNothing()
{
    QFETCH(QString, storeFailsAt);
    QFETCH(QString, refusedTable);
    auto view = openView(QStringLiteral("Klant;TabId;1004"));
    QVERIFY(view);
    const QString source = m_folder.filePath(QStringLiteral("in/mislukt.pdf"));
    QVERIFY(writeFile(source, "mislukt"));
    const QStringList filesBefore = filesUnder(m_store);
    const qint32 documentsBefore = count(QStringLiteral("select count(*) from tblDocument"));
    const qint32 itemsBefore = count(QStringLiteral("select count(*) from tblTreeItem"));
    m_documents.failAt = storeFailsAt;
    QString why;
    if (!refusedTable.isEmpty())
        QVERIFY2(refuseRowsWhen(connection(), refusedTable, QStringLiteral("INSERT"), QStringLiteral("1 = 1"), &why),
                 qPrintable(why));

    QVERIFY(view->AddFiles({source}) != 0);

    if (!refusedTable.isEmpty())
        QVERIFY(!dbExecute(connection(), QStringLiteral("DROP TRIGGER trgRefuse") + refusedTable).isError());
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().title.startsWith(QStringLiteral("Error in")));
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), documentsBefore);
    QCOMPARE(count(QStringLiteral("select count(*) from tblTreeItem")), itemsBefore);
    QCOMPARE(filesUnder(m_store), filesBefore);
    QVERIFY(QFileInfo::exists(source));
    QCOMPARE(view->ContainsDocuments(), 0);
}

void tst_DocumentView::foldersNotesAndOpening()
{
    auto view = openView(QStringLiteral("Klant;TabId;1005"));
    QVERIFY(view);
    QSignalSpy itemChanged(view.get(), &DocumentView::EvItemChanged);
    m_prompts->typeNext(QStringLiteral("Contracten"));
    QCOMPARE(view->fncNewFolder(0), 0);
    m_prompts->typeNext(QString());
    QCOMPARE(view->fncNewFolder(0), 1);
    QCOMPARE(view->items().size(), 1);
    const DocumentTreeNode folder = view->items().first();
    QCOMPARE(folder.itemType, QStringLiteral("Tab"));
    QCOMPARE(folder.itemId, 0);

    m_prompts->typeNext(QStringLiteral("Telefoonnotitie"));
    const qsizetype runsBefore = m_runner.started().size();
    QCOMPARE(view->fncNewNote(folder.treeItemId), 0);
    QCOMPARE(itemChanged.count(), 2);
    const DocumentTreeNode note = view->items().first().children.value(0);
    QCOMPARE(note.itemType, QStringLiteral("nnt"));
    QCOMPARE(note.docType, QStringLiteral("txt"));
    // A new note opens in the desktop's editor for writing.
    QCOMPARE(m_runner.started().size(), runsBefore + 1);
    QCOMPARE(m_runner.started().last().arguments, QStringList{view->fncFileOf(note)});

    // A stored dossier shortcut opens its dossier instead.
    const QString shortcut = m_folder.filePath(QStringLiteral("in/Jansen.edf"));
    QVERIFY(writeFile(shortcut, "[Input]\r\nCommand=opendossier\r\nParam=Klant;4711\r\n"));
    QCOMPARE(view->AddFiles({shortcut}), 0);
    QSignalSpy openDossier(view.get(), &DocumentView::EvOpenDossier);
    const DocumentTreeNode stored = view->items().last();
    QCOMPARE(view->fncOpenItem(stored.treeItemId), 0);
    QCOMPARE(openDossier.count(), 1);
    QCOMPARE(openDossier.first(), (QVariantList{QStringLiteral("4711"), QStringLiteral("Klant")}));
    QCOMPARE(m_runner.started().size(), runsBefore + 1);

    // Picked for mail: copies named after the documents, the stored file
    // stays whatever happens to them.
    QStringList copies;
    QCOMPARE(view->fncCopiesForMail({stored.treeItemId}, copies), 0);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(QFileInfo(copies.first()).fileName(), QStringLiteral("Jansen.edf"));
    QVERIFY(QFile::remove(copies.first()));
    QVERIFY(QFileInfo(view->fncFileOf(stored)).isFile());
}

void tst_DocumentView::checkListCountsTheTab()
{
    QVERIFY(dbExecute(connection(),
                      QStringLiteral("insert into tblCheckListFields (TabType, intOrder, FieldDescription, FieldType, "
                                     "NumberToRecieve, DescriptionsToCheck) values (?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("Klant^Id"), 1, QStringLiteral("Legitimatie"), QString(), 1,
                       QStringLiteral("Paspoort\tRijbewijs")})
                .number
            == 0);
    QVERIFY(dbExecute(connection(),
                      QStringLiteral("insert into tblCheckListFields (TabType, intOrder, FieldDescription, FieldType, "
                                     "NumberToRecieve, DescriptionsToCheck) values (?, ?, ?, ?, ?, ?)"),
                      {QStringLiteral("Klant^Id"), 2, QStringLiteral("Loonstrook"), QString(), 2, QVariant()})
                .number
            == 0);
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
    QCOMPARE(view->checkList().at(1).present, 1);
    QVERIFY(!view->checkList().at(1).complete());
    const QString open = QStringLiteral("select count(*) from tblCheckListRefFields where TabRefId = 1006 and IsNeeded > IsPresent");
    QCOMPARE(count(open), 1);

    // Shown again, elsewhere: no second set of rows; a new document counts.
    auto again = openView(QStringLiteral("Klant;TabId;1006"));
    QVERIFY(again);
    const QString second = m_folder.filePath(QStringLiteral("in/Loonstrook juni.pdf"));
    QVERIFY(writeFile(second, "l2"));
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
    m_prompts->typeNext(QString(300, QLatin1Char('a')));
    m_prompts->typeNext(euro);
    QCOMPARE(view->fncAddFilesInto({in + QStringLiteral("a.pdf"), in + QStringLiteral("b.pdf")}, 0, true), 0);

    QList<qint32> picked;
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
    QVERIFY(euroName.startsWith(QString(80, QChar(0x20AC))));
    QCOMPARE(QString::fromUtf8(QFile::encodeName(euroName)), euroName);
    for (const QString &copy : std::as_const(copies))
        QVERIFY(QFile::remove(copy));

    // A document whose file cannot be attached stops the mail with a
    // message; no copy is left for a mail without it.
    const DocumentTreeNode *first = view->findItem(picked.first());
    QVERIFY(first);
    const QString stored = view->fncFileOf(*first);
    QVERIFY(QFile::rename(stored, stored + QStringLiteral(".away")));
    QCOMPARE(view->fncCopiesForMail({picked.at(1), picked.at(0)}, copies), qint32(ENOENT));
    QVERIFY(QFile::rename(stored + QStringLiteral(".away"), stored));
    QVERIFY(copies.isEmpty());
    QCOMPARE(m_prompts->shown().size(), shownBefore + 1);
    const QString temp = m_documents.temporaryFolder();
    QVERIFY(!temp.isEmpty());
    QDirIterator left(temp, {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
    QVERIFY2(!left.hasNext(), qPrintable(left.hasNext() ? left.next() : QString()));
}

QTEST_GUILESS_MAIN(tst_DocumentView)
#include "tst_DocumentView.moc"
