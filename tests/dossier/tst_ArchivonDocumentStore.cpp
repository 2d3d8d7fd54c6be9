#include "ArchivonDocumentStore.h"
#include "ChildProgram.h"
#include "DocumentView.h"
#include "FileHandling.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "modData.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <sys/stat.h>

// The program's document store when programs stop part-way: a store
// killed at any step leaves no file without its row, blocks no later
// store, and what it left is finished or removed the next time the store
// is used.
class tst_ArchivonDocumentStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void storeKilledPartWay_data();
    void storeKilledPartWay();
    void leftoverFileNeverBlocksAStore();
    void copyHeldByARunningStoreStays();
    void modesFollowTheStoreFolder_data();
    void modesFollowTheStoreFolder();
    void namesSayWhyThereIsNone_data();
    void namesSayWhyThereIsNone();
    void plantedLinkIsNeverFollowed_data();
    void plantedLinkIsNeverFollowed();
    void stagingFolderSwappedBeforeTheCopy_data();
    void stagingFolderSwappedBeforeTheCopy();

private:
    DbConnection connection() const { return m_db->connection(); }
    // The database as a child program is told it: the file, or the
    // server database's name.
    QString databaseArgument() const { return connection().databaseName(); }
    std::unique_ptr<DocumentView> openView(const QString &key);
    // Stores "eerste.pdf" through the view: its DocId, 0 when it failed.
    qint32 storeFirst(DocumentView &view);
    // Every file of the store that is no document of a committed row, and
    // every committed row without its file; empty when the two agree.
    QStringList mismatches();
    QStringList staged() const;
    qint32 count(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values).toInt();
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_root;
    ArchivonDocumentStore m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

namespace {

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

const QString kKey = QStringLiteral("Klant;TabId;4242");

} // namespace

void tst_ArchivonDocumentStore::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
}

void tst_ArchivonDocumentStore::init()
{
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_folder = std::make_unique<QTemporaryDir>();
    m_root = m_folder->filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(m_root));
    QVERIFY(m_db->exec({QStringLiteral("delete from tblDocument"), QStringLiteral("delete from tblTreeItem")}));
    clsSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_root));
}

void tst_ArchivonDocumentStore::cleanup()
{
    m_prompts.reset();
}

std::unique_ptr<DocumentView> tst_ArchivonDocumentStore::openView(const QString &key)
{
    auto view = std::make_unique<DocumentView>(*m_prompts);
    view->setDocumentStore(&m_store);
    view->setContext({.connection = connection()});
    if (view->OpenOrCreate(key, QStringLiteral("Documenten"), QString(), QString(), QString()) != 0)
        return nullptr;
    return view;
}

qint32 tst_ArchivonDocumentStore::storeFirst(DocumentView &view)
{
    const QString first = m_folder->filePath(QStringLiteral("in/eerste.pdf"));
    if (!writeFile(first, "eerste") || view.AddFiles({first}) != 0)
        return 0;
    return count(QStringLiteral("select max(DocId) from tblDocument"));
}

QStringList tst_ArchivonDocumentStore::staged() const
{
    return QDir(ArchivonDocumentStore::stagingFolder(m_root)).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

QStringList tst_ArchivonDocumentStore::mismatches()
{
    QStringList wrong;
    QSet<QString> rows;
    const RecordsetPtr rs = modData::fncOpenRecordset(QStringLiteral("select DocId, Type, InsertDate from tblDocument"),
                                                      ado::adCmdText, connection());
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
        const QString file = QStringLiteral("%1/%2/%3.%2")
                                 .arg(rs->Fields(2).Value().toString(), rs->Fields(1).Value().toString().trimmed())
                                 .arg(rs->Fields(0).Value().toInt());
        rows.insert(file);
        if (!QFileInfo(m_root + QLatin1Char('/') + file).isFile())
            wrong << QStringLiteral("row without file: ") + file;
    }
    QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next().mid(m_root.size() + 1);
        if (!rows.contains(file))
            wrong << QStringLiteral("file without row: ") + file;
    }
    wrong.sort();
    return wrong;
}

void tst_ArchivonDocumentStore::storeKilledPartWay_data()
{
    QTest::addColumn<QString>("killAt");
    // Before each statement of the store's unit of work.
    QTest::newRow("before each statement of its unit") << "";
    QTest::newRow("after the commit, before the file takes its name") << "place-before";
    QTest::newRow("after the file took its name") << "place-after";
}

void tst_ArchivonDocumentStore::storeKilledPartWay()
{
    QFETCH(QString, killAt);
    auto first = openView(kKey);
    QVERIFY(first);
    const QString source = m_folder->filePath(QStringLiteral("in/scan.pdf"));
    QVERIFY(writeFile(source, "the killed store's scan"));

    QList<QStringList> kills;
    if (killAt.isEmpty()) {
        // The statements of one store, counted by a run that is not killed
        // on a copy of the same start.
        const QString listing = m_folder->filePath(QStringLiteral("listing"));
        const ChildRun counted = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                          {databaseArgument(), QStringLiteral("store"), kKey, source,
                                           QStringLiteral("--list"), listing});
        QCOMPARE(counted.result, QStringLiteral("0"));
        QVERIFY(mismatches().isEmpty());
        QVERIFY(m_db->exec({QStringLiteral("delete from tblTreeItem where ItemId <> 0"),
                            QStringLiteral("delete from tblDocument")}));
        QVERIFY(QDir(m_root).removeRecursively() && QDir().mkpath(m_root));
        const QList<qint64> unit =
            statementNumbers(listing, QStringLiteral("insert into tblDocument"), QStringLiteral("update tblTreeItem"));
        for (const qint64 n : unit)
            kills << QStringList{QStringLiteral("--kill-before"), QString::number(n)};
        QVERIFY2(kills.size() >= 4, qPrintable(QString::fromUtf8(readFile(listing))));
    } else {
        kills << QStringList{QStringLiteral("--kill-at"), killAt};
    }

    int round = 0;
    for (const QStringList &kill : std::as_const(kills)) {
        const QString where = kill.join(QLatin1Char(' '));
        const ChildRun stopped = runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                                          QStringList{databaseArgument(), QStringLiteral("store"), kKey, source} + kill);
        QVERIFY2(stopped.killed, qPrintable(where));

        // The next store of the same type, in another program, succeeds;
        // whatever the killed one left is finished or gone.
        const QString next = m_folder->filePath(QStringLiteral("in/next-%1.pdf").arg(++round));
        QVERIFY(writeFile(next, "the next scan " + QByteArray::number(round)));
        auto view = openView(kKey);
        QVERIFY(view);
        QCOMPARE(view->AddFiles({next}), 0);
        QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(where + QStringLiteral(": ") + m_prompts->shown().value(0).text));
        QVERIFY2(mismatches().isEmpty(), qPrintable(where + QStringLiteral(": ") + mismatches().join(QStringLiteral(", "))));
        QVERIFY2(staged().isEmpty(), qPrintable(where + QStringLiteral(": ") + staged().join(QStringLiteral(", "))));

        // The killed store's document is there whole once its unit had
        // committed, and not at all before; every document shows its own
        // file.
        const qint32 killedOnes = count(QStringLiteral("select count(*) from tblDocument where InsertedBy = 'child'"));
        QCOMPARE(killedOnes, killAt.isEmpty() ? 0 : 1);
        const RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select DocId, Type, InsertDate, InsertedBy, Description from tblDocument"), ado::adCmdText,
            connection());
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
            const QString file = QStringLiteral("%1/%2/%3/%4.%3")
                                     .arg(m_root, rs->Fields(2).Value().toString(), rs->Fields(1).Value().toString().trimmed())
                                     .arg(rs->Fields(0).Value().toInt());
            const bool killedOne = rs->Fields(3).Value().toString().trimmed() == QLatin1String("child");
            const QByteArray content = killedOne ? QByteArray("the killed store's scan")
                                                 : "the next scan " + rs->Fields(4).Value().toString().section(QLatin1Char('-'), 1).toUtf8();
            QCOMPARE(readFile(file), content);
        }
        QVERIFY(QDir(m_root).removeRecursively() && QDir().mkpath(m_root));
        QVERIFY(m_db->exec({QStringLiteral("delete from tblTreeItem where ItemId <> 0"),
                            QStringLiteral("delete from tblDocument")}));
    }
}

void tst_ArchivonDocumentStore::leftoverFileNeverBlocksAStore()
{
    auto view = openView(kKey);
    QVERIFY(view);
    const qint32 last = storeFirst(*view);
    QVERIFY(last > 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Files without rows under the names the next documents will get, as
    // an older program or a restored database leaves them.
    QStringList strays;
    for (qint32 id = last + 1; id <= last + 3; ++id) {
        strays << QStringLiteral("%1/%2/pdf/%3.pdf").arg(m_root, today).arg(id);
        QVERIFY(writeFile(strays.last(), "zonder rij"));
    }

    const QString next = m_folder->filePath(QStringLiteral("in/volgende.pdf"));
    QVERIFY(writeFile(next, "volgende"));
    QCOMPARE(view->AddFiles({next}), 0);
    QVERIFY(m_prompts->shown().isEmpty());
    const qint32 stored = count(QStringLiteral("select max(DocId) from tblDocument"));
    const QString file = QStringLiteral("%1/%2/pdf/%3.pdf").arg(m_root, today).arg(stored);
    QCOMPARE(readFile(file), QByteArray("volgende"));
    // The stray that stood in its way is kept, under a name of its own.
    const QString aside = QStringLiteral("%1/%2/pdf/%3-leftover.pdf").arg(m_root, today).arg(stored);
    if (strays.contains(file))
        QCOMPARE(readFile(aside), QByteArray("zonder rij"));
}

void tst_ArchivonDocumentStore::copyHeldByARunningStoreStays()
{
    // A program that is storing a document holds its staged copy: another
    // program's recovery leaves it alone while it waits for its unit.
    const QString source = m_folder->filePath(QStringLiteral("in/bezig.pdf"));
    QVERIFY(writeFile(source, "bezig"));
    QString staged;
    QCOMPARE(m_store.stageDocument(source, m_root, QStringLiteral("{0A1B2C3D-0000-4000-8000-000000000001}"),
                                   QStringLiteral("pdf"), staged),
             0);
    QVERIFY(QFileInfo(staged).fileName().startsWith(FileHandling::hiddenPrefix()));
    QCOMPARE(m_store.recoverStore(m_root, connection()), 0);
    QVERIFY(QFileInfo::exists(staged));

    // Let go without a row (its program stopped before the commit): the
    // next recovery removes it.
    FileHandling::releaseHiddenFile(staged);
    QCOMPARE(m_store.recoverStore(m_root, connection()), 0);
    QVERIFY(!QFileInfo::exists(staged));
    QVERIFY(mismatches().isEmpty());
}

void tst_ArchivonDocumentStore::modesFollowTheStoreFolder_data()
{
    QTest::addColumn<int>("rootMode");
    QTest::addColumn<int>("sourceMode");

    QTest::newRow("a private store: a readable file stays private") << 0700 << 0644;
    QTest::newRow("a store shared through its group") << 0750 << 0600;
    QTest::newRow("a store every user reads; no execute bit") << 0755 << 0755;
}

// A file handed over is stored, and the store's folders made, with the
// bits of the store's top folder: never readable by more people than the
// store itself is.
void tst_ArchivonDocumentStore::modesFollowTheStoreFolder()
{
    QFETCH(int, rootMode);
    QFETCH(int, sourceMode);

    QVERIFY(::chmod(QFile::encodeName(m_root).constData(), mode_t(rootMode)) == 0);
    const QString source = m_folder->filePath(QStringLiteral("in/geheim.txt"));
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    QVERIFY(writeFile(source, "geheim"));
    QVERIFY(::chmod(QFile::encodeName(source).constData(), mode_t(sourceMode)) == 0);
    auto view = openView(kKey);
    QVERIFY(view);
    QCOMPARE(view->AddFiles({source}), 0);

    const auto modeOf = [](const QString &path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    // Every folder and file below top whose bits are not those of the
    // store's top folder (rootMode), and how many files there are.
    const auto wrongModes = [&](const QString &top, int &files) {
        QStringList wrong;
        files = 0;
        QDirIterator it(top, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const bool folder = QFileInfo(path).isDir();
            files += folder ? 0 : 1;
            if (modeOf(path) != (folder ? rootMode : rootMode & 0666))
                wrong << QStringLiteral("%1: %2").arg(path).arg(modeOf(path), 0, 8);
        }
        return wrong;
    };
    int files = 0;
    QCOMPARE(wrongModes(m_root, files), QStringList());
    QCOMPARE(files, 1);
    // The file handed over is left as it was.
    QCOMPARE(modeOf(source), sourceMode);

    // The local copy makes its date and type folders as the store does:
    // with the bits of its own top folder.
    const QString local = m_folder->filePath(QStringLiteral("local"));
    QVERIFY(QDir().mkpath(local));
    QVERIFY(::chmod(QFile::encodeName(local).constData(), mode_t(rootMode)) == 0);
    QCOMPARE(view->ExportFiles(local), 0);
    QCOMPARE(wrongModes(local, files), QStringList());
    QCOMPARE(files, 1);
    QCOMPARE(QDir(local).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1); // its date folder
}

namespace {

// Where the staging folder's hook puts the folder that stood under its
// name, and what it puts in its place.
QString stagingMovedTo;
QString stagingReplacement;
bool stagingByLink = false;

void swapStagingFolder(const QString &folder)
{
    if (!QDir().rename(folder, stagingMovedTo))
        return;
    if (stagingByLink)
        QFile::link(stagingReplacement, folder);
    else
        QDir().mkdir(folder);
}

} // namespace

void tst_ArchivonDocumentStore::stagingFolderSwappedBeforeTheCopy_data()
{
    QTest::addColumn<bool>("byLink");
    QTest::newRow("a link put in its place") << true;
    QTest::newRow("another folder put in its place") << false;
}

// The staging folder is checked and then held: whatever is put under its
// name between the check and the copy receives nothing, and no copy is
// left where nobody would find it.
void tst_ArchivonDocumentStore::stagingFolderSwappedBeforeTheCopy()
{
    QFETCH(bool, byLink);

    const QString source = m_folder->filePath(QStringLiteral("in/brief.pdf"));
    QVERIFY(writeFile(source, "brief"));
    const QString staging = ArchivonDocumentStore::stagingFolder(m_root);
    QVERIFY(QDir().mkpath(staging));
    const QString elsewhere = m_folder->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    stagingMovedTo = m_root + QStringLiteral("/moved");
    stagingReplacement = elsewhere;
    stagingByLink = byLink;
    ArchivonDocumentStore::setStageHook(swapStagingFolder);
    const auto noHook = qScopeGuard([] { ArchivonDocumentStore::setStageHook(nullptr); });

    QString staged = QStringLiteral("stale");
    DbError why;
    QCOMPARE(m_store.stageDocument(source, m_root, QStringLiteral("{0b7c1e52-8f0e-4c55-9d1a-3c2b5e6f7a81}"),
                                   QStringLiteral("pdf"), staged, &why),
             ELOOP);
    QVERIFY(staged.isEmpty());
    QVERIFY2(why.description.contains(staging), qPrintable(why.description));
    QVERIFY(QFileInfo(stagingMovedTo).isDir()); // the hook did swap it
    const auto everything = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
    QCOMPARE(QDir(elsewhere).entryList(everything), QStringList());
    QCOMPARE(QDir(stagingMovedTo).entryList(everything), QStringList());
    if (!byLink)
        QCOMPARE(QDir(staging).entryList(everything), QStringList());
}

void tst_ArchivonDocumentStore::namesSayWhyThereIsNone_data()
{
    QTest::addColumn<QString>("root"); // the setting; "<root>" the test's store
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("rootError");
    QTest::addColumn<bool>("nameError");
    QTest::addColumn<QString>("name"); // below the root; empty: none

    QTest::newRow("store set") << "<root>" << "pdf" << false << false << "20240506/pdf/7.pdf";
    QTest::newRow("no root set: both say so") << "" << "pdf" << true << true << "";
    QTest::newRow("relative root: both say so") << "store" << "pdf" << true << true << "";
    // A type that would lead out of the store names no file, and is no
    // failure of the store either.
    QTest::newRow("type that is no folder name") << "<root>" << "../pdf" << false << false << "";
    QTest::newRow("date folder cannot be made") << "<root>/blocked" << "pdf" << false << true << "";
}

// Where the store cannot name a file, the reason comes with the error for
// the user; a row that names no file is no error.
void tst_ArchivonDocumentStore::namesSayWhyThereIsNone()
{
    QFETCH(QString, root);
    QFETCH(QString, type);
    QFETCH(bool, rootError);
    QFETCH(bool, nameError);
    QFETCH(QString, name);

    root.replace(QStringLiteral("<root>"), m_root);
    // A file where the date's folder would be made.
    QVERIFY(QDir().mkpath(m_root + QStringLiteral("/blocked")));
    QVERIFY(writeFile(m_root + QStringLiteral("/blocked/20240506"), "in the way"));
    clsSettings settings;
    settings.setDbConnection(connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), root));

    QString path = QStringLiteral("stale");
    const DbError pathError = m_store.documentPath(connection(), path);
    QCOMPARE(pathError.isError(), rootError);
    QCOMPARE(pathError.description.isEmpty(), !rootError);
    QCOMPARE(path.isEmpty(), rootError);
    if (!rootError)
        QCOMPARE(path, root + QLatin1Char('/'));

    QString file = QStringLiteral("stale");
    const DbError fileError = m_store.documentFileName(7, type, QStringLiteral("20240506"), connection(), QString(), file);
    QCOMPARE(fileError.isError(), nameError);
    QCOMPARE(fileError.description.isEmpty(), !nameError);
    QCOMPARE(file, name.isEmpty() ? QString() : root + QLatin1Char('/') + name);
}

void tst_ArchivonDocumentStore::plantedLinkIsNeverFollowed_data()
{
    QTest::addColumn<QString>("place"); // below the root; "<today>" today's folder
    QTest::addColumn<bool>("dangling"); // the link leads to nothing yet
    QTest::addColumn<bool>("readRefused");

    QTest::newRow("a link in place of today's folder") << "<today>" << false << true;
    QTest::newRow("a link in place of its type folder") << "<today>/pdf" << false << true;
    QTest::newRow("a link in place of the staging folder") << ".archivon-staging" << false << false;
    QTest::newRow("a link to nothing in place of today's folder") << "<today>" << true << true;
}

// Whoever may write in a shared store may put a link where a folder of it
// belongs: the store follows none. A document is then refused with a
// message that names the link, nothing is written where it leads, no row
// is left, and the documents behind it are not read through it.
void tst_ArchivonDocumentStore::plantedLinkIsNeverFollowed()
{
    QFETCH(QString, place);
    QFETCH(bool, dangling);
    QFETCH(bool, readRefused);

    auto view = openView(kKey);
    QVERIFY(view);
    const qint32 firstId = storeFirst(*view);
    QVERIFY(firstId > 0);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));

    // The folder moved out of the store and a link put in its place, as a
    // member of the group could.
    place.replace(QStringLiteral("<today>"), today);
    const QString planted = m_root + QLatin1Char('/') + place;
    const QString elsewhere = m_folder->filePath(QStringLiteral("elsewhere"));
    const QString target = elsewhere + QStringLiteral("/taken");
    QVERIFY(QDir().mkpath(elsewhere));
    if (dangling)
        QVERIFY(QDir(planted).removeRecursively());
    else
        QVERIFY(QDir().rename(planted, target));
    QVERIFY(QFile::link(target, planted));
    const auto filesElsewhere = [&] {
        QStringList files;
        QDirIterator it(elsewhere, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next().mid(elsewhere.size());
        files.sort();
        return files;
    };
    const QStringList before = filesElsewhere();

    const QString second = m_folder->filePath(QStringLiteral("in/tweede.pdf"));
    QVERIFY(writeFile(second, "tweede"));
    m_prompts->clear();
    QVERIFY(view->AddFiles({second}) != 0);
    QVERIFY(!m_prompts->shown().isEmpty());
    const QString told = m_prompts->shown().last().text;
    QVERIFY2(told.contains(planted), qPrintable(told));
    QCOMPARE(filesElsewhere(), before);
    QCOMPARE(count(QStringLiteral("select count(*) from tblDocument")), 1);
    QCOMPARE(count(QStringLiteral("select count(*) from tblTreeItem where Description = 'tweede'")), 0);
    QCOMPARE(QFileInfo(planted).isSymLink(), true);

    // The document stored before is not read through the link.
    QString file = QStringLiteral("stale");
    const DbError refused = m_store.documentFileName(firstId, QStringLiteral("pdf"), today, connection(), QString(), file);
    QCOMPARE(refused.isError(), readRefused);
    QCOMPARE(file.isEmpty(), readRefused);
    if (readRefused)
        QVERIFY2(refused.description.contains(planted), qPrintable(refused.description));
    QCOMPARE(filesElsewhere(), before);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ArchivonDocumentStore)
#include "tst_ArchivonDocumentStore.moc"
