/*
 * Checks reading, appending and stamping of TIFF pages with small scans made in a temporary
 * folder. Each page of a fixture carries a band that bandOf() turns back into a number, so a list
 * such as 1, 2, 3 proves both which pages a file holds and their order. The fixtures are made once
 * and shared by all tests, so a test that expects to change a scan works on a copy. The failure
 * cases check the error and also that the target keeps its content.
 */
#include "DocumentFixtures.h"
#include "FileHandling.h"
#include "General.h"
#include "PrivateRuntimeFolder.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "TiffFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

using DocumentFixtures::bandOf;
using DocumentFixtures::writeTiff;

class tst_TiffFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the other slots. If a check fails here, the remaining tests
    // are skipped, so they can count on the fixtures being there.
    void initTestCase();
    void readPages_data();
    void readPages();
    void appendPages_data();
    void appendPages();
    void failedAppendLeavesTarget_data();
    void failedAppendLeavesTarget();
    void stampPage_data();
    void stampPage();
    void failedStampIsReported();
    void craftedPagesAreRefused_data();
    void craftedPagesAreRefused();

private:
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Returns the band of every page in order. A file that cannot be opened gives a single -1 and
    // an unreadable page gives -1 in its own place, so a failure shows up as a difference in the
    // list.
    QList<int> bands(const QString &file);
    QTemporaryDir m_dir;
    PrivateRuntimeFolder m_runtime;
};

void tst_TiffFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_runtime.isValid());
    QVERIFY(writeTiff(path(QStringLiteral("one.tif")), 1));
    QVERIFY(writeTiff(path(QStringLiteral("three.tif")), 3));
    QVERIFY(writeTiff(path(QStringLiteral("colour.tif")), 2, true));
    QFile text(path(QStringLiteral("letter.txt")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("Dear sir,\n");
}

QList<int> tst_TiffFile::bands(const QString &file)
{
    TiffFile::Reader reader;
    QList<int> result;
    if (reader.open(file).isError())
        return {-1};
    // The reader numbers pages from 1, so the last page is pageCount() itself.
    for (int page = 1; page <= reader.pageCount(); ++page) {
        QImage image;
        result.append(reader.readPage(page, image).isError() ? -1 : bandOf(image));
    }
    return result;
}

void tst_TiffFile::readPages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<int>>("expectedBands");
    QTest::addColumn<int>("expectedDepth");

    QTest::newRow("black and white scan stays one bit") << "three.tif" << QList<int>{1, 2, 3} << 1;
    QTest::newRow("colour scan") << "colour.tif" << QList<int>{1, 2} << 32;
}

void tst_TiffFile::readPages()
{
    QFETCH(QString, file);
    QFETCH(QList<int>, expectedBands);
    QFETCH(int, expectedDepth);

    TiffFile::Reader reader;
    QCOMPARE(reader.open(path(file)).number, 0);
    // This opens the same file through a second reader while the first one is still open, after
    // which the first must still be able to read its pages.
    QCOMPARE(bands(path(file)), expectedBands);
    QImage first;
    QCOMPARE(reader.readPage(1, first).number, 0);
    QCOMPARE(first.depth(), expectedDepth);
    // Qt stores the resolution in whole dots per metre. 200 dots per inch becomes 7874, and 7874
    // times 0.0254 is 199.9996, so rounding is needed before the comparison.
    QCOMPARE(qRound(first.dotsPerMeterX() * 0.0254), 200);

    QImage none;
    const DbError error = reader.readPage(reader.pageCount() + 1, none);
    QCOMPARE(error.number, ERANGE);
    QVERIFY(error.description.startsWith(path(file)));
}

void tst_TiffFile::appendPages_data()
{
    QTest::addColumn<QString>("target"); // copied from this file first; empty: no target yet
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("expectedBands");

    QTest::newRow("missing target is made") << "" << "three.tif" << 1 << 3 << QList<int>{1, 2, 3};
    // Takes two pages starting at page 2, so bands 2 and 3 land behind the target's own band 1.
    QTest::newRow("pages go after the target's own") << "one.tif" << "three.tif" << 2 << 2 << QList<int>{1, 2, 3};
    QTest::newRow("colour pages behind black and white") << "three.tif" << "colour.tif" << 1 << 2
                                                         << QList<int>{1, 2, 3, 1, 2};
}

void tst_TiffFile::appendPages()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(QList<int>, expectedBands);

    // The folder is shared by all rows and QFile::copy() refuses to overwrite, so the row name
    // goes into the file name to give every row a target of its own.
    const QString file = path(QStringLiteral("target-%1.tif").arg(QTest::currentDataTag()));
    if (!target.isEmpty())
        QVERIFY(QFile::copy(path(target), file));
    const DbError error = TiffFile::appendPages(file, path(source), first, count);
    QVERIFY2(!error.isError(), qPrintable(error.text()));
    QCOMPARE(bands(file), expectedBands);
}

void tst_TiffFile::failedAppendLeavesTarget_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");

    QTest::newRow("target is no TIFF file") << "letter.txt" << "one.tif" << 1 << 1;
    QTest::newRow("source is no TIFF file") << "one.tif" << "letter.txt" << 1 << 1;
    // Two pages from page 3 on would need a page 4, which the source lacks. The first page asked
    // for does exist, so the target must stay untouched even when part of the request could be
    // met.
    QTest::newRow("source has fewer pages") << "one.tif" << "three.tif" << 3 << 2;
}

void tst_TiffFile::failedAppendLeavesTarget()
{
    QFETCH(QString, target);
    QFETCH(QString, source);
    QFETCH(int, first);
    QFETCH(int, count);

    // A folder for this row alone makes the file listing at the end meaningful, since anything
    // besides the target must have come from the append.
    QTemporaryDir folder;
    const QString file = folder.filePath(target);
    QVERIFY(QFile::copy(path(target), file));
    QFile before(file);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytes = before.readAll();
    // Closed before the append, because on Windows an open handle can keep a file from being
    // replaced.
    before.close();

    const DbError error = TiffFile::appendPages(file, path(source), first, count);
    QVERIFY(error.isError());
    QVERIFY(!error.description.isEmpty());
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), bytes);
    // Hidden files are listed too, so a leftover work file whose name starts with a dot would also
    // be noticed.
    QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{target});
}

void tst_TiffFile::stampPage_data()
{
    QTest::addColumn<QString>("target"); // copied from this file first; empty: a new file
    QTest::addColumn<QList<int>>("expectedBands"); // of the pages before the stamp

    QTest::newRow("new one-page file") << "" << QList<int>{};
    QTest::newRow("appended to a three-page file") << "three.tif" << QList<int>{1, 2, 3};
}

void tst_TiffFile::stampPage()
{
    QFETCH(QString, target);
    QFETCH(QList<int>, expectedBands);

    QString file;
    if (!target.isEmpty()) {
        file = path(QStringLiteral("stamped-%1").arg(target));
        QVERIFY(QFile::copy(path(target), file));
    }
    // The function takes the name by reference and fills it in when it is empty, so the name
    // passed in is kept to tell the two cases apart afterwards.
    const QString given = file;
    ScriptedPrompts prompts;
    QCOMPARE(General::fncAddPageToTiff(prompts, file, QStringLiteral("Dossier van: Jansen")), 0);
    if (given.isEmpty()) {
        QString temp;
        QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
        QVERIFY(file.startsWith(temp));
        QVERIFY(file.endsWith(QLatin1String(".tif")));
    } else {
        QCOMPARE(file, given);
    }

    TiffFile::Reader reader;
    QCOMPARE(reader.open(file).number, 0);
    // The stamp adds exactly one page, and the loop below stops short of it because it carries no
    // band.
    QCOMPARE(reader.pageCount(), expectedBands.size() + 1);
    QList<int> before;
    for (int page = 1; page <= expectedBands.size(); ++page) {
        QImage image;
        QCOMPARE(reader.readPage(page, image).number, 0);
        before.append(bandOf(image));
    }
    QCOMPARE(before, expectedBands);

    QImage stamp;
    QCOMPARE(reader.readPage(reader.pageCount(), stamp).number, 0);
    QCOMPARE(stamp.size(), QSize(2100, 2970));
    QCOMPARE(stamp.depth(), 1);
    QCOMPARE(qRound(stamp.dotsPerMeterX() * 0.0254), 200);
    // The text lies in the top part of the page; the rest is blank.
    int darkTop = 0;
    int darkBottom = 0;
    // Looking at every second pixel in both directions takes a quarter of the work: 1050 by 1485
    // samples. Rows up to 298 count as top, row 300 and below as bottom.
    for (int y = 0; y < stamp.height(); y += 2) {
        for (int x = 0; x < stamp.width(); x += 2) {
            if (qGray(stamp.pixel(x, y)) < 128)
                ++(y < 300 ? darkTop : darkBottom);
        }
    }
    // A lower bound instead of an exact count, because the number of dark pixels depends on the
    // font in use.
    QVERIFY(darkTop > 100);
    QCOMPARE(darkBottom, 0);
}

void tst_TiffFile::failedStampIsReported()
{
    ScriptedPrompts prompts;
    QString file = path(QStringLiteral("letter.txt"));
    const QString given = file;
    const qint32 result = General::fncAddPageToTiff(prompts, file, QStringLiteral("Dossier van: Jansen"));
    QVERIFY(result != 0);
    QCOMPARE(file, given);
    // QCOMPARE leaves the function when it fails, so first() below is not reached with an empty
    // list.
    QCOMPARE(prompts.shown().size(), 1);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncAddPageToTiff")));
    QCOMPARE(prompts.shown().first().text,
             QStringLiteral("De voorpagina kon niet aan de scan worden toegevoegd. Probeer het opnieuw; lukt het dan "
                            "nog niet, meld het dan aan uw beheerder."));
}

// The limits on size work separately. The wide row has just 4,000,000 pixels, or 500,000 bytes at
// one bit each, so its width alone must get it refused. The last row has 900,000,000 pixels.
void tst_TiffFile::craftedPagesAreRefused_data()
{
    QTest::addColumn<quint32>("width");
    QTest::addColumn<quint32>("height");
    QTest::addColumn<int>("bits");
    QTest::newRow("grey, 11,585 x 11,585 pixels") << quint32(11585) << quint32(11585) << 8;
    QTest::newRow("black and white, wider than any scan") << quint32(40000) << quint32(100) << 1;
    QTest::newRow("black and white, more pixels than any scan") << quint32(30000) << quint32(30000) << 1;
}

void tst_TiffFile::craftedPagesAreRefused()
{
    QFETCH(quint32, width);
    QFETCH(quint32, height);
    QFETCH(int, bits);
    // A file of a hundred bytes or so that claims a page of that size:
    // refused before memory is taken for it, for showing, printing, PDF
    // and appending alike.
    const QString crafted = path(QStringLiteral("crafted.tif"));
    QVERIFY(DocumentFixtures::writeCraftedTiff(crafted, width, height, bits));
    QVERIFY(QFileInfo(crafted).size() < 200);
    TiffFile::Reader reader;
    // Opening succeeds; the claimed size is refused when the page itself is read. A caller
    // therefore has to check the error of readPage() as well.
    QCOMPARE(reader.open(crafted).number, 0);
    QImage page;
    const DbError error = reader.readPage(1, page);
    QCOMPARE(error.number, EFBIG);
    QVERIFY(page.isNull());
    QVERIFY2(error.description.contains(QStringLiteral("%1 x %2").arg(width).arg(height)), qPrintable(error.text()));

    const QString target = path(QStringLiteral("target.tif"));
    QVERIFY(QFile::copy(path(QStringLiteral("one.tif")), target));
    QCOMPARE(TiffFile::appendPages(target, crafted, 1, 1).number, EFBIG);
    QCOMPARE(bands(target), QList<int>{1});
    // The next row copies to the same name, and QFile::copy() fails when the target already
    // exists.
    QVERIFY(QFile::remove(target));
}

ARCHIVON_TEST_GUI_MAIN(tst_TiffFile)
#include "tst_TiffFile.moc"
