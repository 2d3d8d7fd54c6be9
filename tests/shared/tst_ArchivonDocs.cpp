/*
 * Checks how a document's row and the storage root become a file name of the form
 * root/date/type/DocId.type, and which folders are made on the way. One database serves the whole
 * run, while init clears the rows and makes a fresh folder before each test. A test stores a root
 * with setRoot and a row with addDocument, or hands the values in directly, then asks ArchivonDocs
 * for the name. Several tests then compare the disk with everything(), so that a refused name is
 * also seen to leave no folder behind.
 */
#include "ArchivonDocs.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsDocument.h"
#include "clsSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_ArchivonDocs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void documentPath_data();
    void documentPath();
    void fileNameOfAStoredDocument();
    void hostileRows_data();
    void hostileRows();
    void keptObjectAndPath();
    void rootHandedIn_data();
    void rootHandedIn();
    void folderThatCannotBeMade();

private:
    void setRoot(const QVariant &value);
    void addDocument(qint32 id, qint32 docId, const QVariant &insertDate, const QVariant &type);
    // Every file and folder under the test's folder, the store included.
    QStringList everything() const;

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QString m_store;
};

void tst_ArchivonDocs::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // Handed over last: when the schema step fails, QVERIFY2 returns first and m_db stays null.
    m_db = std::move(db);
}

void tst_ArchivonDocs::init()
{
    QVERIFY(m_db);
    m_prompts = std::make_unique<ScriptedPrompts>();
    // Replacing the pointer destroys the previous QTemporaryDir, which removes that folder and
    // what the last test left in it.
    m_folder = std::make_unique<QTemporaryDir>();
    m_store = m_folder->filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(m_store));
    QVERIFY(m_db->exec({QStringLiteral("delete from tblDocument"),
                        QStringLiteral("delete from tblSettings where Section = 'Storage'")}));
}

void tst_ArchivonDocs::setRoot(const QVariant &value)
{
    // The old root goes first, so that a second call within a test replaces or removes it;
    // keptObjectAndPath relies on this.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblSettings where Section = 'Storage'")).isError());
    // An invalid QVariant means no row at all. An empty string is valid and goes on to the insert,
    // which keeps a missing and an empty setting apart.
    if (!value.isValid())
        return;
    QVERIFY(!dbExecute(m_db->connection(),
                       QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('Storage', 'DocumentPath', ?)"),
                       {value})
                 .isError());
}

// id is the key a test later asks for, docId the number the file is named by; passing different
// values shows which one was used.
void tst_ArchivonDocs::addDocument(qint32 id, qint32 docId, const QVariant &insertDate, const QVariant &type)
{
    QVERIFY(!dbExecute(m_db->connection(),
                       QStringLiteral("insert into tblDocument (Id, DocId, InsertDate, Type, Description) "
                                      "values (?, ?, ?, ?, 'doc')"),
                       {id, docId, insertDate, type})
                 .isError());
}

QStringList tst_ArchivonDocs::everything() const
{
    QStringList all;
    QDirIterator it(m_folder->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Cutting off the temporary folder's path leaves names such as "/store/20240131", which are
    // the same in each run.
    while (it.hasNext())
        all << it.next().mid(m_folder->path().size());
    all.sort();
    return all;
}

void tst_ArchivonDocs::documentPath_data()
{
    QTest::addColumn<QVariant>("stored"); // "@" stands for the store's folder
    QTest::addColumn<bool>("found");
    QTest::newRow("without trailing separator") << QVariant(QStringLiteral("@")) << true;
    QTest::newRow("with trailing separator") << QVariant(QStringLiteral("@/")) << true;
    QTest::newRow("missing setting") << QVariant() << false;
    QTest::newRow("empty setting is no root, not the file system's") << QVariant(QStringLiteral("")) << false;
    QTest::newRow("relative path is no root") << QVariant(QStringLiteral("store")) << false;
}

void tst_ArchivonDocs::documentPath()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, found);
    // An invalid value must stay invalid: toString() would make it a valid empty string, and the
    // missing setting would be tested as an empty one.
    if (stored.isValid() && !stored.isNull())
        stored = stored.toString().replace(QLatin1Char('@'), m_store);
    setRoot(stored);
    addDocument(1, 11, 20240131, QStringLiteral("pdf"));

    // The reason goes back to the caller, who shows it; the store asks
    // nobody itself.
    DbError why;
    QCOMPARE(ArchivonDocs::fncGetDocumentPath(m_db->connection(), &why),
             found ? m_store + QLatin1Char('/') : QString());
    QCOMPARE(why.isError(), !found);
    QCOMPARE(why.description, found ? QString() : QString::fromUtf8(ArchivonDocs::kNoDocumentFolder));
    QVERIFY(m_prompts->shown().isEmpty());

    // Without a root there is no file name, and nothing is made anywhere.
    std::unique_ptr<clsDocument> document;
    QString path;
    const QString name = ArchivonDocs::fncGetDocumentFileName(1, m_db->connection(), document, path);
    QCOMPARE(name, found ? m_store + QStringLiteral("/20240131/pdf/11.pdf") : QString());
    if (!found)
        QCOMPARE(everything(), QStringList{QStringLiteral("/store")});
}

void tst_ArchivonDocs::fileNameOfAStoredDocument()
{
    setRoot(m_store);
    // Id and DocId differ, as after a copy: the file is named by DocId.
    addDocument(5, 42, 20240131, QStringLiteral("pdf"));
    std::unique_ptr<clsDocument> document;
    QString path;
    const QString name = ArchivonDocs::fncGetDocumentFileName(5, m_db->connection(), document, path);
    QCOMPARE(name, m_store + QStringLiteral("/20240131/pdf/42.pdf"));
    QCOMPARE(path, m_store + QLatin1Char('/'));
    QVERIFY(document);
    // The folders are there to store into; the file itself is not made.
    QVERIFY(QFileInfo(m_store + QStringLiteral("/20240131/pdf")).isDir());
    QVERIFY(!QFileInfo::exists(name));

    // No row has Id 99. The name is empty although document and path still hold the results of the
    // call before, and the list below shows no further folder.
    QCOMPARE(ArchivonDocs::fncGetDocumentFileName(99, m_db->connection(), document, path), QString());
    QCOMPARE(everything(), (QStringList{"/store", "/store/20240131", "/store/20240131/pdf"}));
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_ArchivonDocs::hostileRows_data()
{
    QTest::addColumn<qint32>("docId");
    QTest::addColumn<QVariant>("insertDate");
    QTest::addColumn<QVariant>("type");
    // Taken as a folder this would turn store/20240131/../x into store/x, outside the date folder.
    QTest::newRow("parent folder as type") << 7 << QVariant(20240131) << QVariant(QStringLiteral("../x"));
    // Here the first ".." undoes pdf and the second the date, which would end in store/etc.
    QTest::newRow("type with a folder in it") << 7 << QVariant(20240131) << QVariant(QStringLiteral("pdf/../../etc"));
    QTest::newRow("type of dots only") << 7 << QVariant(20240131) << QVariant(QStringLiteral(".."));
    QTest::newRow("empty type") << 7 << QVariant(20240131) << QVariant(QString());
    QTest::newRow("four-digit date") << 7 << QVariant(2024) << QVariant(QStringLiteral("pdf"));
    QTest::newRow("nine-digit date") << 7 << QVariant(202401311) << QVariant(QStringLiteral("pdf"));
    // Seven digits and the sign make eight characters, so counting characters alone would take
    // this for a date.
    QTest::newRow("negative date") << 7 << QVariant(-2024013) << QVariant(QStringLiteral("pdf"));
    QTest::newRow("no date") << 7 << QVariant(QMetaType(QMetaType::Int)) << QVariant(QStringLiteral("pdf"));
    QTest::newRow("no stable id") << 0 << QVariant(20240131) << QVariant(QStringLiteral("pdf"));
}

void tst_ArchivonDocs::hostileRows()
{
    QFETCH(qint32, docId);
    QFETCH(QVariant, insertDate);
    QFETCH(QVariant, type);
    setRoot(m_store);
    addDocument(1, docId, insertDate, type);
    std::unique_ptr<clsDocument> document;
    QString path;
    QCOMPARE(ArchivonDocs::fncGetDocumentFileName(1, m_db->connection(), document, path), QString());
    QCOMPARE(everything(), QStringList{QStringLiteral("/store")});
}

void tst_ArchivonDocs::keptObjectAndPath()
{
    setRoot(m_store);
    addDocument(1, 10, 20240131, QStringLiteral("pdf"));
    addDocument(2, 20, 20240201, QStringLiteral("tif"));
    std::unique_ptr<clsDocument> document;
    QString path;
    QVERIFY(!ArchivonDocs::fncGetDocumentFileName(1, m_db->connection(), document, path).isEmpty());
    // Only the address is noted, and ownership stays with document. The second call has to keep
    // this object in place and not put a new one there.
    clsDocument *kept = document.get();

    // The root handed back is used as it is: the setting is not read again.
    setRoot(QVariant());
    QCOMPARE(ArchivonDocs::fncGetDocumentFileName(2, m_db->connection(), document, path),
             m_store + QStringLiteral("/20240201/tif/20.tif"));
    QCOMPARE(document.get(), kept);
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_ArchivonDocs::rootHandedIn_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("name");
    QTest::newRow("with separator") << "@/" << "@/20240131/pdf/3.pdf";
    // Plain joining would give store20240131, a sibling of the store.
    QTest::newRow("without separator it gets one, not a folder beside it") << "@" << "@/20240131/pdf/3.pdf";
    QTest::newRow("relative root gives no name") << "store" << "";
}

void tst_ArchivonDocs::rootHandedIn()
{
    QFETCH(QString, root);
    QFETCH(QString, name);
    root.replace(QLatin1Char('@'), m_store);
    name.replace(QLatin1Char('@'), m_store);
    const QString current = QDir::currentPath();
    // From here the relative root "store" would lead to the real store, so folders wrongly made
    // for it would show up in everything().
    QVERIFY(QDir::setCurrent(m_folder->path()));
    // DocId, type and date are handed in, so no row of tblDocument is needed, and init has removed
    // the root setting.
    const QString got =
        ArchivonDocs::fncBuildDocumentFileName(3, QStringLiteral("pdf"), QStringLiteral("20240131"), m_db->connection(), root);
    // Put back before the comparisons, since a failing QCOMPARE returns at once and would leave
    // the process inside a folder that init later removes.
    QDir::setCurrent(current);
    QCOMPARE(got, name);
    // The expected folders follow from the name: none beyond the store when it is empty, otherwise
    // the date and type folders but not the file.
    const QStringList made = name.isEmpty() ? QStringList{QStringLiteral("/store")}
                                            : QStringList{"/store", "/store/20240131", "/store/20240131/pdf"};
    QCOMPARE(everything(), made);
}

void tst_ArchivonDocs::folderThatCannotBeMade()
{
    // A file where the date folder should be: the folder cannot be made,
    // and a name inside it would be a name no document can have.
    QFile blocker(m_store + QStringLiteral("/20240131"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DbError why;
    QCOMPARE(ArchivonDocs::fncBuildDocumentFileName(3, QStringLiteral("pdf"), QStringLiteral("20240131"),
                                                    m_db->connection(), m_store, &why),
             QString());
    QCOMPARE(why.number, -1);
    QCOMPARE(why.description, QStringLiteral("The folder %1/20240131/pdf could not be made (-1)").arg(m_store));
    QVERIFY(m_prompts->shown().isEmpty());
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ArchivonDocs)
#include "tst_ArchivonDocs.moc"
