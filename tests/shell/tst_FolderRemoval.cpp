/*
 * Runs the folder-deletion functions against real temporary folders and checks both their results
 * and what is left on disk. Two tests build a small tree, delete from it and then look for what
 * had to survive. The third is driven by rows of paths and asks only whether a folder is refused
 * as the local one, so it deletes nothing itself.
 */
#include "FolderRemoval.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_FolderRemoval : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void treeGoesLinkedFoldersStay();
    void filesOfOneFolder();
    void localFolderRefusal_data();
    void localFolderRefusal();

private:
    // A member because the rows hold only path strings: a QTemporaryDir local to the data function
    // would remove the folders before the first row ran.
    QTemporaryDir m_base;
};

void tst_FolderRemoval::treeGoesLinkedFoldersStay()
{
    QTemporaryDir root;
    QTemporaryDir outside;
    QVERIFY(writeTestFile(outside.filePath(QStringLiteral("precious.txt"))));
    const QString tree = root.filePath(QStringLiteral("local"));
    QVERIFY(QDir().mkpath(tree + QStringLiteral("/20240131/sub")));
    QVERIFY(writeTestFile(tree + QStringLiteral("/a.pdf")));
    QVERIFY(writeTestFile(tree + QStringLiteral("/.hidden")));
    QVERIFY(writeTestFile(tree + QStringLiteral("/20240131/sub/b.tif")));
    // A deletion that walked through this link would reach precious.txt, which lies outside the
    // tree.
    QVERIFY(QFile::link(outside.path(), tree + QStringLiteral("/20240131/to-outside")));
    QVERIFY(QFile::link(outside.filePath(QStringLiteral("precious.txt")), tree + QStringLiteral("/file-link")));

    QCOMPARE(FolderRemoval::fncDeleteFolderTree(tree + QLatin1Char('/')), 1);
    QVERIFY(!QFileInfo::exists(tree));
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));

    // A link in the folder's own place is not followed.
    const QString link = root.filePath(QStringLiteral("link"));
    QVERIFY(QFile::link(outside.path(), link));
    // With a trailing slash the path resolves to the link's target, so the link must be recognised
    // despite the slash.
    QCOMPARE(FolderRemoval::fncDeleteFolderTree(link + QLatin1Char('/')), 0);
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("precious.txt"))));
}

void tst_FolderRemoval::filesOfOneFolder()
{
    QTemporaryDir root;
    QCOMPARE(FolderRemoval::fncDeleteFilesInFolder(root.path() + QLatin1Char('/')), 0);
    QVERIFY(writeTestFile(root.filePath(QStringLiteral("a"))));
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("sub")));
    QVERIFY(writeTestFile(root.filePath(QStringLiteral("sub/b"))));
    // Only "a" lies directly in the folder; "sub/b" must survive, as the deletion does not
    // descend.
    QCOMPARE(FolderRemoval::fncDeleteFilesInFolder(root.path() + QLatin1Char('/')), 1);
    QVERIFY(!QFile::exists(root.filePath(QStringLiteral("a"))));
    QVERIFY(QFile::exists(root.filePath(QStringLiteral("sub/b"))));
}

void tst_FolderRemoval::localFolderRefusal_data()
{
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("shared");
    QTest::addColumn<bool>("refused");

    const QString base = m_base.path();
    QDir().mkpath(base + QStringLiteral("/shared/docs"));
    QDir().mkpath(base + QStringLiteral("/local"));
    // Gives the shared folder a second name, which a comparison of the bare path texts would miss.
    QFile::link(base + QStringLiteral("/shared"), base + QStringLiteral("/shared-link"));
    QTest::newRow("own folder") << base + "/local" << base + "/shared" << false;
    QTest::newRow("own folder, trailing slash") << base + "/local/" << base + "/shared/" << false;
    QTest::newRow("root") << "/" << base + "/shared" << true;
    QTest::newRow("home") << QDir::homePath() + "/" << base + "/shared" << true;
    QTest::newRow("the shared root itself") << base + "/shared/" << base + "/shared" << true;
    QTest::newRow("the shared root through a link") << base + "/shared-link" << base + "/shared" << true;
    QTest::newRow("inside the shared root") << base + "/shared/docs" << base + "/shared" << true;
    // The reverse of the row above: deleting the base would take shared/docs with it.
    QTest::newRow("holds the shared root") << base << base + "/shared/docs" << true;
    // Resolves to base/shared; the local folder made above must exist for the ".." step to work on
    // disk.
    QTest::newRow("the same by dots") << base + "/local/../shared" << base + "/shared" << true;
    QTest::newRow("nothing named") << "" << base + "/shared" << true;
}

void tst_FolderRemoval::localFolderRefusal()
{
    QFETCH(QString, local);
    QFETCH(QString, shared);
    QFETCH(bool, refused);
    // An empty answer means the folder is accepted; the wording of a refusal is not checked.
    QCOMPARE(!FolderRemoval::localFolderRefusal(local, shared).isEmpty(), refused);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_FolderRemoval)
#include "tst_FolderRemoval.moc"
