/*
 * Checks that text and TIFF images turn into PDF files with the right pages. Text layout is tested
 * without a PDF: layoutText draws into RecordingPages, which converts positions back into page and
 * row numbers that a table can spell out. The functions that write files are tested on real files,
 * whose pages pdfPageCount counts. initTestCase has to run first, since it writes the images that
 * the rows of tiffToPdf name, and tempFiles shows what a conversion leaves in the temporary
 * folder.
 */
#include "DocumentFixtures.h"
#include "FileHandling.h"
#include "PrivateRuntimeFolder.h"
#include "TestMain.h"
#include "modCreatePdf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using DocumentFixtures::pdfPageCount;

namespace {

// Keeps what is drawn as "page:row:text" lines; rows are counted from the
// top of the page.
class RecordingPages final : public PdfPageSink {
public:
    QStringList rows;
    // 0 until the first addPage, so text written before any page would show up as page 0.
    int pages = 0;

    void addPage() override { ++pages; }
    // The remainder is checked because the integer division below would turn a slightly shifted
    // row into a valid row number. A failing QCOMPARE leaves only this method: the failure is
    // recorded, but the row is not appended.
    void writeText(int top, int left, int height, int width, const QString &text) override
    {
        QCOMPARE(left, modCreatePdf::RowLeft);
        QCOMPARE(height, modCreatePdf::RowHeight);
        QCOMPARE(width, modCreatePdf::RowWidth);
        QCOMPARE((top - modCreatePdf::RowTop) % modCreatePdf::RowHeight, 0);
        rows.append(QStringLiteral("%1:%2:%3").arg(pages).arg((top - modCreatePdf::RowTop) / modCreatePdf::RowHeight).arg(text));
    }
    // Ignored, because the layout rows compare text only.
    void drawImage(int, int, int, int, const QImage &) override {}
};

// Numbered from 1 and joined by CR LF, with no line end after the last.
QString lines(int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result.append(QStringLiteral("line %1").arg(i));
    return result.join(QStringLiteral("\r\n"));
}

} // namespace

class tst_modCreatePdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void layoutText_data();
    void layoutText();
    void tiffToPdf_data();
    void tiffToPdf();
    void textToPdf();
    void emptyPdf();

private:
    QStringList tempFiles() const;
    QTemporaryDir m_dir;
    PrivateRuntimeFolder m_runtime;
};

void tst_modCreatePdf::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_runtime.isValid());
    QVERIFY(DocumentFixtures::writeTiff(m_dir.filePath(QStringLiteral("one.tif")), 1));
    QVERIFY(DocumentFixtures::writeTiff(m_dir.filePath(QStringLiteral("three.tif")), 3));
    QVERIFY(DocumentFixtures::writeTiff(m_dir.filePath(QStringLiteral("colour.tif")), 2, true));
    // Named like a TIFF file but holding plain text, so only reading its contents can reveal it.
    QFile text(m_dir.filePath(QStringLiteral("scan.tif")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not an image at all\n");
}

QStringList tst_modCreatePdf::tempFiles() const
{
    QString temp;
    // Without its temporary folder there is nothing to list; the rows that
    // need files in it fail on that.
    if (FileHandling::fncGetTempPath(temp) != 0)
        return {};
    // Hidden files are included, so a leftover whose name starts with a dot is counted too.
    return QDir(temp).entryList(QDir::Files | QDir::Hidden);
}

void tst_modCreatePdf::layoutText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected"); // a trailing "..." stands for rows not compared
    QTest::addColumn<int>("expectedPages");

    // The first line of a text is followed by an empty row, so one line yields two rows.
    QTest::newRow("one short line") << "Kort" << QStringList{"1:0:Kort", "1:1:"} << 1;
    QTest::newRow("empty text is one empty line") << "" << QStringList{"1:0:", "1:1:"} << 1;

    QStringList forty{"1:0:line 1", "1:1:"};
    for (int i = 2; i <= 38; ++i)
        forty.append(QStringLiteral("1:%1:line %1").arg(i));
    forty << "2:0:line 39" << "2:1:line 40";
    QTest::newRow("forty lines fill a page and two rows") << lines(40) << forty << 2;

    QTest::newRow("brackets stay in a short line")
        << "x\r\n(a) b" << QStringList{"1:0:x", "1:1:", "1:2:(a) b"} << 1;

    // 20 words of 9 characters and their blanks: 199 characters.
    QStringList words;
    // The fourth word has round brackets. In a line that wraps they are expected as square ones,
    // while the short line above keeps them.
    for (int i = 0; i < 20; ++i)
        words.append(i == 3 ? QStringLiteral("(abcdef)g") : QStringLiteral("abcdefghi"));
    const QString wrapped = QStringLiteral("x\r\n") + words.join(QLatin1Char(' '));
    // The first row of a wrapped line starts with a blank: 1 + 7 * 9 + 6 = 70 characters, and an
    // eighth word would make 80. Without that blank the next row holds eight words, 79 characters.
    const QString row1 = QStringLiteral(" abcdefghi abcdefghi abcdefghi [abcdef]g abcdefghi abcdefghi abcdefghi");
    const QString row2 = QStringLiteral("abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi");
    QCOMPARE(row2.size(), 79);
    QTest::newRow("long line wraps into rows below 80")
        << wrapped
        << QStringList{"1:0:x", "1:1:", "1:2:" + row1, "1:3:" + row2,
                       "1:4:abcdefghi abcdefghi abcdefghi abcdefghi abcdefghi"}
        << 1;

    // Too long for any row, so it is cut after 79 characters and the other 21 go to the next row.
    const QString word100 = QString(100, QLatin1Char('w'));
    QTest::newRow("long word is broken to fit")
        << QStringLiteral("x\r\nbegin ") + word100
        << QStringList{"1:0:x", "1:1:", "1:2: begin", "1:3:" + word100.left(79), "1:4:" + word100.mid(79)} << 1;
    // After the leading blank even a piece of 79 characters would reach 80, so the first row stays
    // empty. The remaining 21 characters share their row with the next word.
    QTest::newRow("long first word follows an empty row")
        << QStringLiteral("x\r\n") + word100 + QStringLiteral(" end")
        << QStringList{"1:0:x", "1:1:", "1:2:", "1:3:" + word100.left(79), "1:4:" + word100.mid(79) + " end"}
        << 1;

    QStringList pageBreak{"1:0:x", "1:1:"};
    for (int i = 2; i <= 37; ++i)
        pageBreak.append(QStringLiteral("1:%1:line %1").arg(i));
    pageBreak << "1:38: " + row2.left(69) << "2:0:abcdefghi abcdefghi";
    QStringList lastLines;
    for (int i = 2; i <= 37; ++i)
        lastLines.append(QStringLiteral("line %1").arg(i));
    QStringList nine(9, QStringLiteral("abcdefghi"));
    QTest::newRow("wrapped line runs over the page end")
        << QStringLiteral("x\r\n") + lastLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n") + nine.join(QLatin1Char(' '))
        << pageBreak << 2;
}

void tst_modCreatePdf::layoutText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QFETCH(int, expectedPages);

    RecordingPages pages;
    modCreatePdf::layoutText(pages, text);
    QCOMPARE(pages.rows, expected);
    QCOMPARE(pages.pages, expectedPages);
    // Everything from the second colon on is the text, even if it contains colons itself.
    for (const QString &row : pages.rows)
        QVERIFY2(row.section(QLatin1Char(':'), 2).size() <= modCreatePdf::LineLength, qPrintable(row));
}

void tst_modCreatePdf::tiffToPdf_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("expectedPages"); // -1: no PDF, an error

    QTest::newRow("one page") << "one.tif" << 1;
    QTest::newRow("three pages") << "three.tif" << 3;
    QTest::newRow("colour pages") << "colour.tif" << 2;
    QTest::newRow("no TIFF file is reported") << "scan.tif" << -1;
    QTest::newRow("missing file is reported") << "gone.tif" << -1;
}

void tst_modCreatePdf::tiffToPdf()
{
    QFETCH(QString, file);
    QFETCH(int, expectedPages);

    // Listed before the call, so that files already in the folder do not count as leftovers.
    const QStringList before = tempFiles();
    // Not empty at the start, so a failed conversion has to clear it.
    QString pdf = QStringLiteral("stale");
    DbError error;
    const qint32 result = modCreatePdf::fncTiffToPdf(m_dir.filePath(file), pdf, &error);
    if (expectedPages < 0) {
        QVERIFY(result != 0);
        // The number returned and the one in the error must agree, and no half-made file may
        // remain.
        QCOMPARE(error.number, result);
        QVERIFY(!error.description.isEmpty());
        QVERIFY(pdf.isEmpty());
        QCOMPARE(tempFiles(), before);
        return;
    }
    QCOMPARE(result, 0);
    QVERIFY(pdf.endsWith(QLatin1String(".pdf")));
    QCOMPARE(pdfPageCount(pdf), expectedPages);
    // Only the PDF itself is left in the temporary folder.
    QCOMPARE(tempFiles().size(), before.size() + 1);
    QVERIFY(QFile::remove(pdf));
}

void tst_modCreatePdf::textToPdf()
{
    const QString pdf = m_dir.filePath(QStringLiteral("note.pdf"));
    // The target exists already. Two pages counted afterwards prove that the old content was
    // replaced.
    QFile older(pdf);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("an older file");
    older.close();

    QCOMPARE(modCreatePdf::fncTextToPdf(pdf, lines(40)), 0);
    QCOMPARE(pdfPageCount(pdf), 2);

    DbError error;
    // The folder does not exist, so the file cannot be made; the description has to name the file.
    const qint32 result = modCreatePdf::fncTextToPdf(m_dir.filePath(QStringLiteral("no/such/folder/x.pdf")), lines(1), &error);
    QVERIFY(result != 0);
    QCOMPARE(error.number, result);
    QVERIFY(error.description.contains(QLatin1String("x.pdf")));
}

void tst_modCreatePdf::emptyPdf()
{
    QString pdf;
    QCOMPARE(modCreatePdf::fncCreateEmptyPdf(pdf), 0);
    QString temp;
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    QVERIFY(pdf.startsWith(temp));
    // Even an empty PDF has one page.
    QCOMPARE(pdfPageCount(pdf), 1);
}

ARCHIVON_TEST_GUI_MAIN(tst_modCreatePdf)
#include "tst_modCreatePdf.moc"
