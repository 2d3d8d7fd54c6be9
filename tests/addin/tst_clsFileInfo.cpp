/*
 * Writes small files into temporary directories, points a clsFileInfo at them and compares the
 * facts it reports with what was just written. The locale is fixed before the first test, because
 * the size texts depend on it. Tests that touch the disk make their own directory, so they share
 * no files; one of them also changes the current directory of the process and puts it back.
 * Setting a path reads the facts in, and the last test relies on them outliving the file.
 */
#include "TestMain.h"
#include "clsFileInfo.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// The facts of a file and the display texts of sizes.
class tst_clsFileInfo : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void formatsSizes_data();
    void formatsSizes();
    void readsTheFacts();
    void resolvesNames();
    void changesTimesAndReadOnly();
    void keepsFactsOfAMissingFile();
};

void tst_clsFileInfo::initTestCase()
{
    // The expected texts use a comma for thousands and a point for decimals. Without a fixed
    // default, a Dutch system would group 1023 as 1.023 and the rows would fail.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

void tst_clsFileInfo::formatsSizes_data()
{
    // QFETCH finds a column by this name and type at run time, so both must agree with
    // formatsSizes.
    QTest::addColumn<qint32>("size");
    QTest::addColumn<QString>("text");

    // In the row names n is the size in KB. Three digits are shown, and the unit moves up once n
    // reaches 1000, not 1024: 1024000 bytes are 1000 KB and appear as 0.98MB.
    QTest::newRow("negative") << qint32(-5) << "-5 bytes";
    QTest::newRow("below a KB") << qint32(500) << "500 bytes";
    QTest::newRow("last bytes") << qint32(1023) << "1,023 bytes";
    QTest::newRow("one KB") << qint32(1024) << "1.00KB (1,024 bytes)";
    QTest::newRow("1.5 KB") << qint32(1536) << "1.50KB (1,536 bytes)";
    QTest::newRow("n reaches 10") << qint32(10240) << "10.0KB (10,240 bytes)";
    // 102399 / 1024 is 99.999, still below 100, so one decimal is kept and rounding then gives
    // 100.0. The next byte makes n exactly 100 and drops the decimal.
    QTest::newRow("n 99") << qint32(102399) << "100.0KB (102,399 bytes)";
    QTest::newRow("n reaches 100") << qint32(102400) << "100KB (102,400 bytes)";
    QTest::newRow("n reaches 1000") << qint32(1024000) << "0.98MB (1,024,000 bytes)";
    QTest::newRow("n reaches 10000") << qint32(10240000) << "9.8MB (10,240,000 bytes)";
    QTest::newRow("n reaches 100000") << qint32(102400000) << "98MB (102,400,000 bytes)";
    QTest::newRow("n reaches 1000000") << qint32(1024000000) << "0.95GB (1,024,000,000 bytes)";
    // 2147483647 is the largest qint32, one byte short of 2 GB; the rounding hides the difference.
    QTest::newRow("largest size") << qint32(2147483647) << "2.00GB (2,147,483,647 bytes)";
}

void tst_clsFileInfo::formatsSizes()
{
    QFETCH(qint32, size);
    QFETCH(QString, text);
    QCOMPARE(clsFileInfo::FormatFileSize(size), text);
}

void tst_clsFileInfo::readsTheFacts()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Report.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(3000, 'x'));
    // Closing flushes the buffered bytes; before that the size on disk could still be less than
    // 3000.
    file.close();

    clsFileInfo info;
    info.setFullPathName(file.fileName());
    QVERIFY(info.FileExists());
    QVERIFY(info.PathExists());
    QCOMPARE(info.filename(), QStringLiteral("Report.txt"));
    // The temporary directory may be reached through a symbolic link, so the expected side is
    // resolved first. FilePath ends in "/", which is why the next check can append the name
    // directly.
    QCOMPARE(info.FilePath(), QDir(dir.path()).canonicalPath() + QLatin1Char('/'));
    QCOMPARE(info.FullPathName(), info.FilePath() + QStringLiteral("Report.txt"));
    QCOMPARE(info.FileExtension(), QStringLiteral("txt"));
    QCOMPARE(info.ShortName(), QStringLiteral("Report.txt"));
    QCOMPARE(info.FileSize(), 3000);
    QCOMPARE(info.FileSizeHigh(), 0);
    QVERIFY(!info.TypeName().isEmpty());
    QVERIFY(!info.attrReadOnly());
    QVERIFY(info.ModifyTime().isValid());

    // A name without an extension and of no known type.
    QFile plain(dir.filePath(QStringLiteral("LEESMIJ")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The same object is pointed at another file, so the facts of Report.txt must all give way to
    // the new ones.
    info.setFullPathName(plain.fileName());
    QCOMPARE(info.FileExtension(), QString());
    QCOMPARE(info.TypeName(), QStringLiteral("File"));
    QFile odd(dir.filePath(QStringLiteral("x.zzqq")));
    QVERIFY(odd.open(QIODevice::WriteOnly));
    odd.close();
    info.setFullPathName(odd.fileName());
    // An unknown extension is put in upper case before " File".
    QCOMPARE(info.TypeName(), QStringLiteral("ZZQQ File"));

    // A folder, without a trailing "/"; with one there is no entry.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Map")));
    info.setFullPathName(dir.filePath(QStringLiteral("Map")));
    QVERIFY(info.FileExists());
    QCOMPARE(info.filename(), QStringLiteral("Map"));
    QCOMPARE(info.FileExtension(), QString());
    QVERIFY(info.Attributes() & clsFileInfo::attrBitDirectory);
    info.setFullPathName(dir.filePath(QStringLiteral("Map/")));
    QVERIFY(!info.FileExists());
    QVERIFY(info.PathExists());
}

void tst_clsFileInfo::resolvesNames()
{
    QTemporaryDir dir;
    // b.txt is made before a.txt, so the pattern check below can tell name order from order of
    // creation.
    for (const char *name : {"b.txt", "a.txt", "c.doc"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The current directory belongs to the whole process, so it is put back for the tests that
    // follow.
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    clsFileInfo info;
    info.setFullPathName(QStringLiteral("c.doc"));
    QCOMPARE(info.FullPathName(), QDir(dir.path()).canonicalPath() + QStringLiteral("/c.doc"));
    // A pattern names the first matching entry.
    info.setFullPathName(QStringLiteral("*.txt"));
    QCOMPARE(info.filename(), QStringLiteral("a.txt"));
    QVERIFY(QDir::setCurrent(previous));
}

void tst_clsFileInfo::changesTimesAndReadOnly()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("doc.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    clsFileInfo info;
    info.setFullPathName(file.fileName());

    // Whole seconds, so that a file system that stores no fractions can still give back an equal
    // time.
    const QDateTime when(QDate(2020, 2, 29), QTime(13, 14, 15));
    info.setModifyTime(when);
    QCOMPARE(info.ModifyTime(), when);
    info.setLastAccessTime(when.addDays(1));
    QCOMPARE(info.LastAccessTime(), when.addDays(1));
    // Unlike the other two times, the creation time must stay as it was after its setter is
    // called.
    const QDateTime created = info.CreationTime();
    info.setCreationTime(when);
    QCOMPARE(info.CreationTime(), created);

    info.setAttrReadOnly(true);
    QVERIFY(info.attrReadOnly());
    // Asks the file system itself, so a flag kept merely inside the object would not pass.
    QVERIFY(!(QFile::permissions(file.fileName()) & QFile::WriteOwner));
    // Bits the file system has no place for change nothing.
    const qint32 before = info.Attributes();
    info.setAttrArchive(true);
    info.setAttrTemporary(true);
    info.setAttrCompressed(true);
    QCOMPARE(info.Attributes(), before);
    info.setAttrReadOnly(false);
    QVERIFY(!info.attrReadOnly());
    QVERIFY(QFile::permissions(file.fileName()) & QFile::WriteOwner);
}

void tst_clsFileInfo::keepsFactsOfAMissingFile()
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("weg.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("abc");
    file.close();
    clsFileInfo info;
    info.setFullPathName(file.fileName());
    // The facts were read while the file existed. Refresh must then notice that it is gone, yet
    // leave the size of 3 bytes in place.
    QVERIFY(file.remove());
    info.Refresh();
    QVERIFY(!info.FileExists());
    QVERIFY(info.PathExists());
    QCOMPARE(info.FileSize(), 3);
    // A time set on a file that is not there: no effect.
    const QDateTime before = info.ModifyTime();
    info.setModifyTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)));
    QCOMPARE(info.ModifyTime(), before);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_clsFileInfo)
#include "tst_clsFileInfo.moc"
