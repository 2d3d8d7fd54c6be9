#include "FakeProcessRunner.h"
#include "PrintSpooler.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_PrintSpooler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pageList_data();
    void pageList();
    void pageRanges_data();
    void pageRanges();
    void printFile_data();
    void printFile();
    void printOfficeFile_data();
    void printOfficeFile();

private:
    // Lives as long as the test object and deletes its files when destroyed, so paths built from
    // it hold for every row.
    QTemporaryDir m_dir;
};

void tst_PrintSpooler::initTestCase()
{
    // Qt Test calls this once before the other tests and skips them if a check here fails.
    // printFile() builds the same path again, so the file name has to stay alike in both places.
    QVERIFY(m_dir.isValid());
    QFile file(m_dir.filePath(QStringLiteral("-offerte.pdf")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("%PDF-1.4\n");
}

void tst_PrintSpooler::pageList_data()
{
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QList<qint16>>("expected");

    using L = QList<qint16>;
    QTest::newRow("empty text") << "" << L{};
    QTest::newRow("pages and a range") << "1,3,5-7" << L{1, 3, 5, 6, 7};
    QTest::newRow("order kept") << "5-7,3" << L{5, 6, 7, 3};
    QTest::newRow("duplicates kept") << "3,3" << L{3, 3};
    QTest::newRow("text and a backward range skipped") << "2,x,4-3" << L{2};
    QTest::newRow("blanks around numbers") << " 2 , 4" << L{2, 4};
    // A half goes to the even neighbour: 2.5 becomes 2 and 3.5 becomes 4, not 3 and 4.
    QTest::newRow("halves round to even") << "2.5,3.5" << L{2, 4};
    QTest::newRow("after a second dash ignored") << "1-2-9" << L{1, 2};
    // The dash in "-2" is a range sign, not a minus: the missing left side counts as 0 and gives
    // 0, 1, 2. In "x-1" the x counts as 0 too, although a lone x is skipped.
    QTest::newRow("side without a number counts 0") << "-2,x-1" << L{0, 1, 2, 0, 1};
    QTest::newRow("range side with trailing text") << "2-3abc" << L{2, 3};
    // A qint16 ends at 32767, so 99999 is dropped rather than wrapped to another page.
    QTest::newRow("number beyond 16 bits skipped") << "99999,1" << L{1};
    QTest::newRow("only commas") << ",," << L{};
}

void tst_PrintSpooler::pageList()
{
    QFETCH(QString, pages);
    QFETCH(QList<qint16>, expected);
    QCOMPARE(PrintSpooler::pageList(pages), expected);
}

void tst_PrintSpooler::pageRanges_data()
{
    QTest::addColumn<QList<qint16>>("pages");
    QTest::addColumn<QString>("expected");

    using L = QList<qint16>;
    // An empty list gives an empty text, which stands for the whole document.
    QTest::newRow("all pages") << L{} << "";
    QTest::newRow("sorted and joined") << L{5, 6, 7, 3} << "3,5-7";
    QTest::newRow("each page once") << L{3, 3, 1} << "1,3";
    // pageList() can yield a 0, as "-2" gives 0, 1, 2; here that list comes out as "1-2".
    QTest::newRow("page 0 left out") << L{0, 1, 2} << "1-2";
}

void tst_PrintSpooler::pageRanges()
{
    QFETCH(QList<qint16>, pages);
    QFETCH(QString, expected);
    QCOMPARE(PrintSpooler::pageRanges(pages), expected);
}

void tst_PrintSpooler::printFile_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QStringList>("expectedArguments"); // <file> for the document; empty: lp not run

    QTest::newRow("printer, copies, pages and job name")
        << "Kantoor" << 2 << "5-7,1,3" << "Offerte" << true << 0 << 0
        << QStringList{"-d", "Kantoor", "-n", "2", "-P", "1,3,5-7", "-t", "Offerte", "--", "<file>"};
    // Options at their default are left out: no -d, -n, -P or -t for an empty printer, one copy,
    // no pages and no title.
    QTest::newRow("default printer, all pages")
        << "" << 1 << "" << "" << true << 0 << 0 << QStringList{"--", "<file>"};
    // Values that look like options must each remain one argument directly after -d or -t, and
    // "--" ends the options before the file.
    QTest::newRow("names stay values")
        << "-x" << 1 << "" << "-E -h evil" << true << 0 << 0
        << QStringList{"-d", "-x", "-t", "-E -h evil", "--", "<file>"};
    // Leaving out page 0 empties the list, and an empty range text means all pages. The row
    // therefore expects ERANGE and no run, instead of the whole document being printed.
    QTest::newRow("no page that exists") << "" << 1 << "0,0" << "" << true << 0 << ERANGE << QStringList();
    QTest::newRow("refused job is reported")
        << "Weg" << 1 << "" << "" << true << 1 << EIO << QStringList{"-d", "Weg", "--", "<file>"};
    QTest::newRow("no print system") << "" << 1 << "" << "" << false << 0 << ENOENT << QStringList();
}

void tst_PrintSpooler::printFile()
{
    QFETCH(QString, printer);
    QFETCH(int, copies);
    QFETCH(QString, pages);
    QFETCH(QString, title);
    QFETCH(bool, installed);
    QFETCH(int, exitCode);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedArguments);

    const QString file = m_dir.filePath(QStringLiteral("-offerte.pdf"));
    FakeProcessRunner runner;
    if (installed)
        runner.addProgram(QStringLiteral("lp"));
    if (exitCode != 0)
        runner.failNext(exitCode, "lp: The printer or class does not exist.\n");
    const DbError error = PrintSpooler::printFile(file, printer, copies, pages, title, runner);
    QCOMPARE(error.number, expectedResult);
    // The fake output ends in a newline and the expected description does not, so the message has
    // to arrive trimmed.
    if (exitCode != 0)
        QCOMPARE(error.description, QStringLiteral("lp: The printer or class does not exist."));
    // Holds for each row: a description is present exactly when the error number is not 0.
    QCOMPARE(error.description.isEmpty(), expectedResult == 0);
    // Rows that expect no run stop here, as first() below needs a recorded run.
    if (expectedArguments.isEmpty()) {
        QVERIFY(runner.runs().isEmpty());
        return;
    }
    expectedArguments.replaceInStrings(QStringLiteral("<file>"), file);
    // A failed QCOMPARE leaves the function, so this size check also guards the first() calls
    // after it.
    QCOMPARE(runner.runs().size(), 1);
    QCOMPARE(runner.runs().first().program, FakeProcessRunner::pathOf(QStringLiteral("lp")));
    QCOMPARE(runner.runs().first().arguments, expectedArguments);
}

void tst_PrintSpooler::printOfficeFile_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("installed"); // the office suite's program, empty when none
    QTest::addColumn<QString>("printer");
    QTest::addColumn<int>("copies");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QStringList>("expectedArguments"); // of each run; empty: nothing run
    QTest::addColumn<int>("expectedRuns");

    const QStringList headless{"--headless", "--norestore", "--nologo"};
    QTest::newRow("to the printer chosen") << "docx" << "soffice" << "kantoor" << 1 << "" << 0 << 0
                                           << headless + QStringList{"--pt", "kantoor", "<file>"} << 1;
    // The copy count never appears among the arguments; two copies are two runs with the same
    // arguments.
    QTest::newRow("each copy a print of its own") << "xls" << "soffice" << "kantoor" << 2 << "" << 0 << 0
                                                  << headless + QStringList{"--pt", "kantoor", "<file>"} << 2;
    // A printer name of only a blank counts as none, which changes --pt with a name into a plain
    // -p.
    QTest::newRow("no printer named: the default one") << "odt" << "libreoffice" << " " << 1 << "" << 0 << 0
                                                       << headless + QStringList{"-p", "<file>"} << 1;
    QTest::newRow("no office suite") << "doc" << "" << "kantoor" << 1 << "" << 0 << ENOENT << QStringList() << 0;
    QTest::newRow("pages are refused, not ignored")
        << "doc" << "soffice" << "kantoor" << 1 << "2-3" << 0 << EOPNOTSUPP << QStringList() << 0;
    // Two copies are asked for but one run is expected: the first failure ends the series.
    QTest::newRow("the suite fails: said, no second copy")
        << "rtf" << "soffice" << "kantoor" << 2 << "" << 1 << EIO << headless + QStringList{"--pt", "kantoor", "<file>"}
        << 1;
}

void tst_PrintSpooler::printOfficeFile()
{
    QFETCH(QString, type);
    QFETCH(QString, installed);
    QFETCH(QString, printer);
    QFETCH(int, copies);
    QFETCH(QString, pages);
    QFETCH(int, exitCode);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedArguments);
    QFETCH(int, expectedRuns);

    // The upper case type shows that the check ignores case. The second check keeps office types
    // out of the spoolable ones.
    QVERIFY(PrintSpooler::isOfficeType(type.toUpper()));
    QVERIFY(!PrintSpooler::isSpoolable(type));
    // A name that reads like an option goes over as a path.
    const QString file = m_dir.filePath(QStringLiteral("-brief.") + type);
    QFile document(file);
    // Opening for writing creates the file, or empties the one left by an earlier row of the same
    // type, such as doc.
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.close();
    FakeProcessRunner runner;
    if (!installed.isEmpty())
        runner.addProgram(installed);
    // The failing run prints nothing here, yet the description must still be filled, so it cannot
    // rest on the program's output alone.
    if (exitCode != 0)
        runner.failNext(exitCode, "");
    const DbError error = PrintSpooler::printOfficeFile(file, printer, copies, pages, runner);
    QCOMPARE(error.number, expectedResult);
    QCOMPARE(error.description.isEmpty(), expectedResult == 0);
    QCOMPARE(runner.runs().size(), expectedRuns);
    expectedArguments.replaceInStrings(QStringLiteral("<file>"), file);
    // With no runs this loop checks nothing; the run count compared above covers those rows.
    for (const ProcessRequest &run : runner.runs()) {
        QCOMPARE(run.program, FakeProcessRunner::pathOf(installed));
        QCOMPARE(run.arguments, expectedArguments);
    }
}

ARCHIVON_TEST_APPLESS_MAIN(tst_PrintSpooler)
#include "tst_PrintSpooler.moc"
