/*
 * Drives the file and folder dialog wrappers without opening a window. A test queues an answer in
 * ScriptedPrompts where the outcome matters, calls the wrapper, and then compares what the caller
 * gets back and the request that ScriptedPrompts recorded on the way. Expected filters are written
 * as description and pattern pairs, so the tests also pin how the joined filter text is taken
 * apart again. The prompts object is renewed around each data row, which is why a test can expect
 * one recorded dialog and take the first.
 */
#include "ComDlg.h"
#include "ModBrowseFolder.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using prompt::FileFilter;

// QTest keeps the cells of a data table by meta type, so a list of filters needs one before it can
// be a column. The macro specialises a Qt template and therefore stands outside any namespace.
Q_DECLARE_METATYPE(QList<prompt::FileFilter>)

namespace {

const QChar nul(u'\0');

// Mind the order: fncAddFilterItem takes the pattern first and the description second, while a
// FileFilter holds the description first.
QString dbFilter()
{
    return ComDlg::fncAddFilterItem(QStringLiteral("ArchivonDb.mdb"), QStringLiteral("Archivon database"));
}

} // namespace

class tst_ComDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, not just once per test function, so a queued answer
    // or a recorded request cannot leak from one row into the next.
    void init() { m_prompts = std::make_unique<ScriptedPrompts>(); }
    void cleanup() { m_prompts.reset(); }

    void trimNull_data();
    void trimNull();
    void openDialogRequest_data();
    void openDialogRequest();
    void openDialogAnswer_data();
    void openDialogAnswer();
    void saveDialog();
    void browseForFolder_data();
    void browseForFolder();

private:
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_ComDlg::trimNull_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no NUL: unchanged") << QStringLiteral("C:\\data\\x.mdb") << QStringLiteral("C:\\data\\x.mdb");
    // QCOMPARE treats a null and an empty QString as equal, so this row asks for no text, not for
    // a null string in particular.
    QTest::newRow("starts with NUL: empty") << (QString(nul) + QStringLiteral("rest")) << QString();
    // The input is a, NUL, b, NUL; the cut falls at index 1 and the b behind it is lost too.
    QTest::newRow("cut at the first of several")
        << (QStringLiteral("a") + nul + QStringLiteral("b") + nul) << QStringLiteral("a");
    // 258 characters go in, three letters and 255 NULs, and three come out.
    QTest::newRow("NUL-padded buffer") << (QStringLiteral("abc") + QString(255, nul)) << QStringLiteral("abc");
}

void tst_ComDlg::trimNull()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ComDlg::fncTrimNull(text), expected);
}

void tst_ComDlg::openDialogRequest_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("initDir");
    QTest::addColumn<QList<FileFilter>>("expectedFilters");
    QTest::addColumn<QString>("expectedFolder");

    const QList<FileFilter> all = {{QStringLiteral("All files (*.*)"), QStringLiteral("*.*")}};
    QTest::newRow("no filter lists every file") << QString() << QStringLiteral("/srv") << all << QStringLiteral("/srv");
    QTest::newRow("blank filter lists every file")
        << QStringLiteral("   ") << QStringLiteral("/srv") << all << QStringLiteral("/srv");
    QTest::newRow("database name filter")
        << dbFilter() << QStringLiteral("/srv")
        << QList<FileFilter>{{QStringLiteral("Archivon database"), QStringLiteral("ArchivonDb.mdb")}}
        << QStringLiteral("/srv");
    // Filter items are joined by plain concatenation, with nothing added between them, and come
    // back in the order in which they were appended.
    QTest::newRow("two pairs in order")
        << (dbFilter() + ComDlg::fncAddFilterItem(QStringLiteral("*.doc;*.rtf"), QStringLiteral("Documents")))
        << QStringLiteral("/srv")
        << QList<FileFilter>{{QStringLiteral("Archivon database"), QStringLiteral("ArchivonDb.mdb")},
                             {QStringLiteral("Documents"), QStringLiteral("*.doc;*.rtf")}}
        << QStringLiteral("/srv");
    // The text ends after a description, so the last pair is incomplete. The complete pair before
    // it must survive.
    QTest::newRow("description without a pattern is dropped")
        << (dbFilter() + QStringLiteral("Dangling")) << QStringLiteral("/srv")
        << QList<FileFilter>{{QStringLiteral("Archivon database"), QStringLiteral("ArchivonDb.mdb")}}
        << QStringLiteral("/srv");
    // The expected folder is read when the table is built, which holds as long as no test in this
    // class changes the current folder.
    QTest::newRow("no initial folder starts in the current folder")
        << dbFilter() << QString()
        << QList<FileFilter>{{QStringLiteral("Archivon database"), QStringLiteral("ArchivonDb.mdb")}}
        << QDir::currentPath();
}

void tst_ComDlg::openDialogRequest()
{
    QFETCH(QString, filter);
    QFETCH(QString, initDir);
    QFETCH(QList<FileFilter>, expectedFilters);
    QFETCH(QString, expectedFolder);

    // No answer is queued and the result is not compared: this test looks at the request alone.
    QString chosen = QStringLiteral("stale");
    ComDlg::fncGetOpenFileName(*m_prompts, chosen, filter, initDir, QStringLiteral("Kies database"), 0);

    // QCOMPARE leaves the function when it fails, so first() below is not reached with an empty
    // list.
    QCOMPARE(m_prompts->fileDialogs().size(), 1);
    const prompt::FileDialogRequest &request = m_prompts->fileDialogs().first();
    QVERIFY(request.open);
    // The flag word is compared whole, so one bit too many fails as well as one too few.
    QCOMPARE(request.flags, 0x100C);
    QCOMPARE(request.filterIndex, 1);
    QCOMPARE(request.fileName, QString());
    QCOMPARE(request.defaultExtension, QString());
    QCOMPARE(request.title, QStringLiteral("Kies database"));
    QCOMPARE(request.initialFolder, expectedFolder);
    QCOMPARE(request.filters, expectedFilters);
}

void tst_ComDlg::openDialogAnswer_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint32>("expectedResult");
    QTest::addColumn<QString>("expectedPath");

    // 5 + 300 + 15 = 320 characters, well past 255.
    const QString longPath = QStringLiteral("/srv/") + QString(300, QLatin1Char('d')) + QStringLiteral("/ArchivonDb.mdb");
    QTest::newRow("chosen file") << false << QStringLiteral("/srv/ArchivonDb.mdb") << 0
                                 << QStringLiteral("/srv/ArchivonDb.mdb");
    QTest::newRow("path over 255 characters is not cut") << false << longPath << 0 << longPath;
    QTest::newRow("cancel gives -1 and an empty name") << true << QString() << -1 << QString();
}

void tst_ComDlg::openDialogAnswer()
{
    QFETCH(bool, cancel);
    QFETCH(QString, path);
    QFETCH(qint32, expectedResult);
    QFETCH(QString, expectedPath);

    if (cancel)
        m_prompts->cancelFileNext();
    else
        m_prompts->chooseFileNext(path);
    // Filled beforehand so that the cancel row proves the name is cleared and not merely left
    // alone.
    QString chosen = QStringLiteral("stale");
    QCOMPARE(ComDlg::fncGetOpenFileName(*m_prompts, chosen, dbFilter()), expectedResult);
    QCOMPARE(chosen, expectedPath);
}

void tst_ComDlg::saveDialog()
{
    // The proposed name reaches the dialog whole, and the flags come back.
    const QString proposed = QString(260, QLatin1Char('n')) + QStringLiteral(".txt");
    QString fileName = proposed;
    qint32 flags = prompt::OverwritePrompt;
    m_prompts->chooseFileNext(QStringLiteral("/tmp/out.txt"));
    // The name is passed in as the proposal and comes back as the choice. The closing false makes
    // it a save dialog, which request.open confirms below.
    QCOMPARE(ComDlg::fncFileDialog(*m_prompts, fileName, &flags, QStringLiteral("/tmp"), dbFilter(), 2,
                                   QStringLiteral("txt"), QStringLiteral("Opslaan"), 0, false),
             0);
    QCOMPARE(fileName, QStringLiteral("/tmp/out.txt"));
    QCOMPARE(flags, qint32(prompt::OverwritePrompt));
    const prompt::FileDialogRequest &request = m_prompts->fileDialogs().first();
    QVERIFY(!request.open);
    QCOMPARE(request.fileName, proposed);
    QCOMPARE(request.filterIndex, 2);
    QCOMPARE(request.defaultExtension, QStringLiteral("txt"));

    m_prompts->cancelFileNext();
    // fileName still holds /tmp/out.txt from the first dialog, so the null check shows that
    // cancelling wipes an earlier choice.
    QCOMPARE(ComDlg::fncFileDialog(*m_prompts, fileName, &flags, QString(), QString(), 1, QString(), QString(), 0,
                                   false),
             -1);
    QVERIFY(fileName.isNull());
}

void tst_ComDlg::browseForFolder_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("expectChosen");

    // The temporary folder does not exist yet while the table is built, so <temp> marks its place
    // until the test fills it in.
    QTest::newRow("chosen folder") << QStringLiteral("<temp>") << true;
    QTest::newRow("cancel gives an empty text") << QString() << false;
    QTest::newRow("item without a folder on disk gives an empty text")
        << QStringLiteral("printers:///") << false;
    QTest::newRow("folder that does not exist gives an empty text")
        << QStringLiteral("<temp>/gone") << false;
    QTest::newRow("a file is no folder") << QStringLiteral("<temp>/file.txt") << false;
}

void tst_ComDlg::browseForFolder()
{
    QFETCH(QString, answer);
    QFETCH(bool, expectChosen);

    QTemporaryDir temp;
    // Opening for writing creates the file that the last row offers as a folder. Declared after
    // temp, it is closed before temp removes the folder.
    QFile file(temp.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    answer.replace(QStringLiteral("<temp>"), temp.path());
    m_prompts->chooseFolderNext(answer);

    const QString chosen = ModBrowseFolder::fncBrowseForFolder(*m_prompts, 42, QStringLiteral("Kies map"), 0);
    QCOMPARE(chosen, expectChosen ? answer : QString());
    QCOMPARE(m_prompts->folderDialogs().size(), 1);
    QCOMPARE(m_prompts->folderDialogs().first().title, QStringLiteral("Kies map"));
    QCOMPARE(m_prompts->folderDialogs().first().owner, quintptr(42));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ComDlg)
#include "tst_ComDlg.moc"
