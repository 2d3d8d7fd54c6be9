/*
 * Checks how PrintDlg prints documents and what its printer dialog hands back. TIFF pages are
 * printed to a PDF file, where pages and jobs can be counted; other types go to a fake process
 * runner that records the command. Scripted prompts take the place of the dialogs: an answer is
 * queued before the call, and what was shown is read after it. The documents are made once, before
 * the first test, and shared through the temporary directory. The dialog tests work on the one
 * printer that currentPrinter returns, so settings made by one row are still there in the next.
 */
#include "DocumentFixtures.h"
#include "FakeProcessRunner.h"
#include "PrintDlg.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"

#include <QFile>
#include <QPageLayout>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A PDF printer that counts the pages it is asked to start after the
// first of each job: a job of n pages asks n - 1 times.
class CountingPrinter final : public QPrinter {
public:
    explicit CountingPrinter(const QString &file) : QPrinter(QPrinter::HighResolution)
    {
        // Writing to a PDF file keeps the tests away from any real printer.
        setOutputFormat(QPrinter::PdfFormat);
        setOutputFileName(file);
    }
    bool newPage() override
    {
        ++newPages;
        return QPrinter::newPage();
    }
    int newPages = 0;
};

} // namespace

class tst_PrintDlg : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void printTiff_data();
    void printTiff();
    void printOtherTypes_data();
    void printOtherTypes();
    void officeDocumentsWhereTheSuiteIs();
    void showPrinter_data();
    void showPrinter();
    void cancelChangesNothing_data();
    void cancelChangesNothing();

private:
    // The directory and all that was printed into it go when the test object is destroyed.
    QTemporaryDir m_dir;
};

// The TIFF has three pages, which the page lists below count on. The PDF is no more than a header
// line, which is enough because its path is handed to the fake runner and never printed here.
void tst_PrintDlg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(DocumentFixtures::writeTiff(m_dir.filePath(QStringLiteral("three.tif")), 3));
    QFile pdf(m_dir.filePath(QStringLiteral("offerte.pdf")));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
}

void tst_PrintDlg::printTiff_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("pages");
    QTest::addColumn<int>("copies");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<int>("expectedPages"); // of the last job; 0: nothing printed
    QTest::addColumn<int>("expectedNewPages");

    QTest::newRow("all pages") << "tif" << "" << 1 << 0 << 3 << 2;
    QTest::newRow("type in capitals") << "TIF" << "2" << 1 << 0 << 1 << 0;
    // A page named twice is printed twice: two pages, so one further page is started.
    QTest::newRow("same page twice") << "tif" << "3,3" << 1 << 0 << 2 << 1;
    // Page 2 alone is left: x is no number, 4-3 runs backwards, and 9 and 0 fall outside the pages
    // 1 to 3.
    QTest::newRow("pages the document lacks are skipped") << "tif" << "2,x,4-3,9,0" << 1 << 0 << 1 << 0;
    // Each job of two pages starts one further page, which makes 2 in all. The second job writes
    // the same file anew, so the file holds 2 pages and not 4.
    QTest::newRow("two copies are two jobs") << "tif" << "1-2" << 2 << 0 << 2 << 2;
    QTest::newRow("no copies prints nothing") << "tif" << "" << 0 << 0 << 0 << 0;
    // Asking for pages of which none exists is an error, unlike asking for no copies, which gives
    // 0 and no message.
    QTest::newRow("no page that exists is reported") << "tif" << "7" << 1 << ERANGE << 0 << 0;
}

void tst_PrintDlg::printTiff()
{
    QFETCH(QString, type);
    QFETCH(QString, pages);
    QFETCH(int, copies);
    QFETCH(int, expectedResult);
    QFETCH(int, expectedPages);
    QFETCH(int, expectedNewPages);

    ScriptedPrompts prompts;
    // A file for each row, named after its tag, keeps the output of an earlier row from upsetting
    // the check that nothing was printed.
    const QString output = m_dir.filePath(QStringLiteral("printed-%1.pdf").arg(QTest::currentDataTag()));
    CountingPrinter printer(output);
    // This is a setting the printer already had. It must still be 3 after the call, whatever
    // number of copies the row asks for.
    printer.setCopyCount(3);
    FakeProcessRunner runner;
    QCOMPARE(PrintDlg::fncPrintDocument(m_dir.filePath(QStringLiteral("three.tif")), type, QStringLiteral("Scan"),
                                        qint16(copies), pages, &printer, QStringLiteral("kantoor"), runner),
             expectedResult);
    QVERIFY(runner.runs().isEmpty());
    QCOMPARE(printer.newPages, expectedNewPages);
    QCOMPARE(printer.copyCount(), 3);
    // When there is nothing to print the job must not even begin, since beginning it would create
    // the file.
    if (expectedPages == 0)
        QVERIFY(!QFile::exists(output));
    else
        QCOMPARE(DocumentFixtures::pdfPageCount(output), expectedPages);
    QCOMPARE(prompts.shown().size(), expectedResult == 0 ? 0 : 1);
    if (expectedResult != 0) {
        // The person reads what happened; the procedure is for the log.
        QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
        QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncPrintDocument")));
    }
}

void tst_PrintDlg::printOtherTypes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("withPrinter");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QStringList>("expectedArguments"); // empty: lp not run

    // The pages are asked for as 1,2-3 and reach lp as 1-3, so neighbouring pages are joined into
    // one range.
    QTest::newRow("PDF goes to the print system with copies and pages")
        << "offerte.pdf" << "pdf" << true << 254
        << QStringList{"-d", "kantoor", "-n", "2", "-P", "1-3", "-t", "Offerte", "--", "<dir>/offerte.pdf"};
    // The type decides and not the file: as tif this same document would be printed page by page
    // on the printer given.
    QTest::newRow("tiff is not tif") << "three.tif" << "tiff" << true << 254
                                     << QStringList{"-d", "kantoor", "-n", "2", "-P", "1-3", "-t", "Offerte", "--",
                                                    "<dir>/three.tif"};
    QTest::newRow("type nobody here prints is reported") << "offerte.pdf" << "docx" << true << EOPNOTSUPP
                                                          << QStringList();
    // Without a printer the TIFF gives 255 with no message and no command.
    QTest::newRow("TIFF without a printer") << "three.tif" << "tif" << false << 255 << QStringList();
}

void tst_PrintDlg::printOtherTypes()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(bool, withPrinter);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedArguments);

    ScriptedPrompts prompts;
    FakeProcessRunner runner;
    // With lp as the one program present, the docx row finds no office suite and has to be
    // refused.
    runner.addProgram(QStringLiteral("lp"));
    CountingPrinter printer(m_dir.filePath(QStringLiteral("unused.pdf")));
    QCOMPARE(PrintDlg::fncPrintDocument(m_dir.filePath(file), type, QStringLiteral("Offerte"), 2,
                                        QStringLiteral("1,2-3"), withPrinter ? &printer : nullptr,
                                        QStringLiteral("kantoor"), runner),
             expectedResult);
    QCOMPARE(prompts.shown().size(), expectedResult == EOPNOTSUPP ? 1 : 0);
    // Returning here keeps first() below from being called on an empty list.
    if (expectedArguments.isEmpty()) {
        QVERIFY(runner.runs().isEmpty());
        return;
    }
    // Both copies go in one run, as lp takes their number after -n.
    QCOMPARE(runner.runs().size(), 1);
    // The rows write <dir> for the temporary directory, whose name differs with each run. The
    // order of the arguments is compared too.
    QCOMPARE(runner.runs().first().arguments, expectedArguments.replaceInStrings(QStringLiteral("<dir>"), m_dir.path()));
}

// An office document goes to the office suite's print where the suite is
// installed; without it, the message says what to do instead.
void tst_PrintDlg::officeDocumentsWhereTheSuiteIs()
{
    // The file is a PDF, but the type passed with it is DOCX, and that is what sends it to the
    // office suite. Capitals make no difference.
    const QString file = m_dir.filePath(QStringLiteral("offerte.pdf"));
    // Prompts and runner are made anew in each round, so that the runs of the first cannot be
    // counted in the second.
    for (const bool installed : {true, false}) {
        ScriptedPrompts prompts;
        FakeProcessRunner runner;
        runner.addProgram(QStringLiteral("lp"));
        if (installed)
            runner.addProgram(QStringLiteral("soffice"));
        CountingPrinter printer(m_dir.filePath(QStringLiteral("unused.pdf")));
        const qint32 result = PrintDlg::fncPrintDocument(file, QStringLiteral("DOCX"), QStringLiteral("Offerte"), 2,
                                                         QString(), &printer, QStringLiteral("kantoor"), runner);
        if (!installed) {
            QCOMPARE(result, EOPNOTSUPP);
            QCOMPARE(prompts.shown().size(), 1);
            QVERIFY(prompts.shown().first().text.contains(QStringLiteral("its own program")));
            QVERIFY(runner.runs().isEmpty());
            continue;
        }
        QCOMPARE(result, PrintDlg::HandedToSpooler);
        QVERIFY(prompts.shown().isEmpty());
        // The command has no argument for the number of copies, so two copies take two equal runs.
        QCOMPARE(runner.runs().size(), 2);
        for (const ProcessRequest &run : runner.runs()) {
            QCOMPARE(run.program, FakeProcessRunner::pathOf(QStringLiteral("soffice")));
            // The extra parentheses stop the macro from taking the commas in the list as
            // separators of its own arguments.
            QCOMPARE(run.arguments, (QStringList{"--headless", "--norestore", "--nologo", "--pt", "kantoor", file}));
        }
    }
}

void tst_PrintDlg::showPrinter_data()
{
    QTest::addColumn<int>("maxPage");
    QTest::addColumn<bool>("allowSelection");
    QTest::addColumn<bool>("selection");
    QTest::addColumn<int>("fromPage");
    QTest::addColumn<int>("toPage");
    QTest::addColumn<int>("expectedFrom");
    QTest::addColumn<int>("expectedTo");

    // A range of 0 to 0 in the answer means that none was chosen, which gives the whole document:
    // 1 to maxPage, here 1 to 1 and in the next row 1 to 5.
    QTest::newRow("no page range offered") << 1 << false << false << 0 << 0 << 1 << 1;
    QTest::newRow("all pages") << 5 << false << false << 0 << 0 << 1 << 5;
    QTest::newRow("page range") << 5 << false << false << 2 << 4 << 2 << 4;
    // A selection has no page numbers, and -1 in both places tells the caller so.
    QTest::newRow("selection") << 5 << true << true << 0 << 0 << -1 << -1;
}

void tst_PrintDlg::showPrinter()
{
    QFETCH(int, maxPage);
    QFETCH(bool, allowSelection);
    QFETCH(bool, selection);
    QFETCH(int, fromPage);
    QFETCH(int, toPage);
    QFETCH(int, expectedFrom);
    QFETCH(int, expectedTo);

    ScriptedPrompts prompts;
    prompt::PrintDialogAnswer answer;
    // The name of the current printer makes the row independent of the printers this machine has.
    answer.printerName = PrintDlg::currentPrinter().printerName();
    answer.selection = selection;
    answer.fromPage = fromPage;
    answer.toPage = toPage;
    answer.copies = 3;
    // The 2 has to arrive as landscape, and the colour mode 1 below as greyscale.
    answer.orientation = 2;
    answer.colorMode = 1;
    prompts.choosePrintNext(answer);

    qint16 from = 0;
    qint16 to = 0;
    qint16 copies = 0;
    QString name;
    QString driver;
    // The call must empty the port, so it starts with a text that would show if it were left
    // alone.
    QString port = QStringLiteral("stale");
    QPrinter *hdc = nullptr;
    QCOMPARE(PrintDlg::fncShowPrinter(qint16(maxPage), from, to, copies, allowSelection, name, driver, port, hdc), 1);
    QCOMPARE(prompts.printDialogs().size(), 1);
    QCOMPARE(prompts.printDialogs().first().maxPage, maxPage);
    QCOMPARE(prompts.printDialogs().first().allowSelection, allowSelection);
    QCOMPARE(int(from), expectedFrom);
    QCOMPARE(int(to), expectedTo);
    QCOMPARE(int(copies), 3);
    // The caller gets the address of the shared printer, not a printer of its own, and must not
    // delete it.
    QCOMPARE(hdc, &PrintDlg::currentPrinter());
    QCOMPARE(name, hdc->printerName());
    QVERIFY(port.isEmpty());
    QCOMPARE(hdc->copyCount(), 3);
    QCOMPARE(hdc->pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(hdc->colorMode(), QPrinter::GrayScale);
}

void tst_PrintDlg::cancelChangesNothing_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<int>("expectedShown");

    // Cancelling is the person's own choice and stays silent, whereas a printer that cannot be
    // reached is reported. Both give 0.
    QTest::newRow("cancelled") << true << 0;
    QTest::newRow("printer nobody can reach") << false << 1;
}

void tst_PrintDlg::cancelChangesNothing()
{
    QFETCH(bool, cancel);
    QFETCH(int, expectedShown);

    ScriptedPrompts prompts;
    if (cancel) {
        prompts.cancelPrintNext();
    } else {
        prompt::PrintDialogAnswer answer;
        // No printer is expected to have this name. The 4 copies asked for with it must not reach
        // the shared printer either.
        answer.printerName = QStringLiteral("Kantoor 2e verdieping");
        answer.copies = 4;
        prompts.choosePrintNext(answer);
    }
    const QString current = PrintDlg::currentPrinter().printerName();
    QPrinter &printer = PrintDlg::currentPrinter();
    // The shared printer may still have the 3 copies of the test before.
    printer.setCopyCount(1);
    // With a last page of 3 the call could not produce 7 or 8 itself, so any write to these shows.
    qint16 from = 7;
    qint16 to = 8;
    qint16 copies = 9;
    QString name = QStringLiteral("unchanged");
    QString driver = QStringLiteral("unchanged");
    QString port = QStringLiteral("unchanged");
    QPrinter *hdc = nullptr;
    QCOMPARE(PrintDlg::fncShowPrinter(3, from, to, copies, false, name, driver, port, hdc), 0);
    QCOMPARE(from, qint16(7));
    QCOMPARE(to, qint16(8));
    QCOMPARE(copies, qint16(9));
    QCOMPARE(name, QStringLiteral("unchanged"));
    QCOMPARE(hdc, nullptr);
    QCOMPARE(printer.copyCount(), 1);
    QCOMPARE(printer.printerName(), current);
    QCOMPARE(prompts.shown().size(), expectedShown);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_PrintDlg)
#include "tst_PrintDlg.moc"
