/*
 * Drives the viewer through its public calls and checks the page number, the picture, the signals
 * and the messages that follow. The scan and the PDF file are written once to a temporary folder
 * and shared; the tests that delete pages write a scan of their own. Drawing goes on after
 * ShowItem has returned, so a test waits with drawn() before it looks at a picture. The prompts
 * are not handed to the viewer: a test that expects messages creates them before the viewer and
 * reads them there afterwards.
 */
#include "DocumentFixtures.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "TiffFile.h"
#include "ctlViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListWidget>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPointF>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

// The viewer pages through a scan of three pages and a PDF file of two,
// asks its host for the next or previous document past the ends, hands
// other documents to the desktop's program, says when a file is missing,
// and writes a scan back without the pages deleted from it.
class tst_ctlViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesOfAScan_data();
    void pagesOfAScan();
    void pagesOfAPdf();
    void pastTheEnds_data();
    void pastTheEnds();
    void otherDocuments_data();
    void otherDocuments();
    void deletedPagesAreSaved();
    void failedSaveIsToldAndKept_data();
    void failedSaveIsToldAndKept();
    void craftedPages_data();
    void craftedPages();
    void pdfPageDrawnForTheWidthShown();

private:
    // Until the page asked for last is drawn.
    static bool drawn(const ctlViewer &viewer)
    {
        // Runs the event loop while it waits, which lets the drawing finish. It gives up after 20
        // seconds and returns false, so callers put it in QVERIFY.
        return QTest::qWaitFor([&viewer] { return !viewer.isDrawing(); }, 20000);
    }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

void tst_ctlViewer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Each page carries a band by which bandOf tells its number from the picture alone.
    QVERIFY(DocumentFixtures::writeTiff(path(QStringLiteral("three.tif")), 3));
    // Page 1 upright, page 2 on its side, so that a page shown tells which.
    QPdfWriter pdf(path(QStringLiteral("two.pdf")));
    // The size must be set before the painter starts, because that begins the first page. The
    // orientation below likewise holds only from the next newPage on.
    pdf.setPageSize(QPageSize(QPageSize::A5));
    QPainter painter(&pdf);
    painter.drawText(QPointF(100, 100), QStringLiteral("een"));
    pdf.setPageOrientation(QPageLayout::Landscape);
    QVERIFY(pdf.newPage());
    painter.drawText(QPointF(100, 100), QStringLiteral("twee"));
    // The PDF file is complete only once the painter has ended.
    painter.end();
    QFile letter(path(QStringLiteral("letter.doc")));
    QVERIFY(letter.open(QIODevice::WriteOnly));
    // The letter only has to exist: the viewer passes its path on and the tests never open it.
    letter.write("a letter");
}

void tst_ctlViewer::pagesOfAScan_data()
{
    QTest::addColumn<int>("pageNr");
    QTest::addColumn<bool>("lastPage");
    QTest::addColumn<int>("nexts");
    QTest::addColumn<int>("expected");

    // Page number 0 asks for no particular page, so the scan opens at page 1.
    QTest::newRow("first page") << 0 << false << 0 << 1;
    QTest::newRow("paged to the third") << 0 << false << 2 << 3;
    QTest::newRow("page asked for") << 2 << false << 0 << 2;
    // A number beyond the end is brought back to the last page, 9 to 3 here, rather than refused.
    QTest::newRow("page asked beyond the last") << 9 << false << 0 << 3;
    QTest::newRow("last page") << 0 << true << 0 << 3;
}

void tst_ctlViewer::pagesOfAScan()
{
    QFETCH(int, pageNr);
    QFETCH(bool, lastPage);
    QFETCH(int, nexts);
    QFETCH(int, expected);
    ctlViewer viewer;
    QVERIFY(viewer.ShowItem(path(QStringLiteral("three.tif")), QStringLiteral("TIF"), QStringLiteral("Scan"), pageNr,
                            false, lastPage));
    QCOMPARE(viewer.pageCount(), 3);
    // The pages are turned without waiting for a drawing in between. The number must be right at
    // once, and the picture that remains must be that of the last page asked for, not of one
    // passed on the way.
    for (int i = 0; i < nexts; ++i)
        viewer.SetNextPage();
    QCOMPARE(viewer.currentPage(), expected);
    // The page read is that page of the file.
    QVERIFY(drawn(viewer));
    QCOMPARE(DocumentFixtures::bandOf(viewer.currentImage()), expected);
}

void tst_ctlViewer::pagesOfAPdf()
{
    ctlViewer viewer;
    QVERIFY(viewer.ShowItem(path(QStringLiteral("two.pdf")), QStringLiteral("pdf"), QStringLiteral("Offerte")));
    QCOMPARE(viewer.pageCount(), 2);
    QVERIFY(drawn(viewer));
    // Upright is page 1 and on its side is page 2, so the shape of the picture shows which page
    // was drawn.
    QVERIFY(viewer.currentImage().height() > viewer.currentImage().width());
    viewer.SetNextPage();
    QCOMPARE(viewer.currentPage(), 2);
    QVERIFY(drawn(viewer));
    QVERIFY(viewer.currentImage().width() > viewer.currentImage().height());
    viewer.SetPreviousPage();
    QCOMPARE(viewer.currentPage(), 1);
}

void tst_ctlViewer::pastTheEnds_data()
{
    QTest::addColumn<bool>("allow");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<int>("nextRequests");
    QTest::addColumn<int>("previousRequests");

    QTest::newRow("past the last page asks for the next document") << true << true << 1 << 0;
    QTest::newRow("before the first page asks for the previous one") << true << false << 0 << 1;
    QTest::newRow("a single document asks for nothing") << false << true << 0 << 0;
}

void tst_ctlViewer::pastTheEnds()
{
    QFETCH(bool, allow);
    QFETCH(bool, forward);
    QFETCH(int, nextRequests);
    QFETCH(int, previousRequests);
    ctlViewer viewer;
    viewer.setAllowMultipleDocScroll(allow);
    QSignalSpy next(&viewer, &ctlViewer::EvNextDocumentRequest);
    QSignalSpy previous(&viewer, &ctlViewer::EvPreviousDocumentRequest);
    // The direction also serves as the last-page argument: going forward the file opens at page 2,
    // going back at page 1, so a single step is enough to pass the end.
    QVERIFY(viewer.ShowItem(path(QStringLiteral("two.pdf")), QStringLiteral("pdf"), QString(), 0, false, forward));
    // Shown at the last page going forward, at the first going back.
    forward ? viewer.SetNextPage() : viewer.SetPreviousPage();
    QCOMPARE(next.count(), nextRequests);
    QCOMPARE(previous.count(), previousRequests);
    // The viewer only asks its host for another document; its own page does not move.
    QCOMPARE(viewer.currentPage(), forward ? 2 : 1);
}

void tst_ctlViewer::otherDocuments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("useDefaultProgram");
    QTest::addColumn<bool>("openerSucceeds");
    // What ShowItem returns. The next column is whether the signal for an external viewer came,
    // and the last one counts the messages, including one that comes later.
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<bool>("notOpenedLater");
    QTest::addColumn<int>("messages");

    QTest::newRow("a letter goes to its program") << "letter.doc" << "doc" << false << true << true << true << false << 0;
    QTest::newRow("a PDF goes there when asked") << "two.pdf" << "pdf" << true << true << true << true << false << 0;
    // Asking for the default program has no effect on a scan: it is shown, the opener is not
    // called and no signal is sent.
    QTest::newRow("a scan shows here even then") << "three.tif" << "tif" << true << true << true << false << false << 0;
    // The opener is called here but refuses. ShowItem then returns false, sends no signal and
    // gives one message.
    QTest::newRow("no program for it is said") << "letter.doc" << "doc" << false << false << false << false << false << 1;
    QTest::newRow("a missing file is said, nothing opens") << "gone.tif" << "tif" << false << true << false << false << false << 1;
    QTest::newRow("no file at all") << "" << "tif" << false << true << false << false << false << 1;
    // The desktop's opener took it, then found no program for the type.
    QTest::newRow("no program for it is said later") << "letter.doc" << "doc" << false << true << true << true << true
                                                      << 1;
}

void tst_ctlViewer::otherDocuments()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    QFETCH(bool, useDefaultProgram);
    QFETCH(bool, openerSucceeds);
    QFETCH(bool, shown);
    QFETCH(bool, handedOver);
    QFETCH(bool, notOpenedLater);
    QFETCH(int, messages);
    // The prompts, the list and the callback are declared outside the block below because they
    // must outlive the viewer.
    ScriptedPrompts prompts;
    QStringList opened;
    std::function<void()> notOpened;
    {
        ctlViewer viewer;
        // Notes the file, keeps the callback for a late failure, and answers as the data row says.
        // No program is started.
        viewer.setExternalOpener([&](const QString &name, std::function<void()> later) {
            opened << name;
            notOpened = std::move(later);
            return openerSucceeds;
        });
        QSignalSpy external(&viewer, &ctlViewer::EvExternalViewerOpened);
        const QString full = file.isEmpty() ? QString() : path(file);
        QCOMPARE(viewer.ShowItem(full, type, QStringLiteral("Stuk"), 0, true, false, useDefaultProgram), shown);
        QCOMPARE(external.count(), handedOver ? 1 : 0);
    }
    // The answer may come after the window that asked has closed.
    if (notOpenedLater) {
        // The opener had accepted the file, so nothing has been said yet. The callback now runs
        // after the viewer is destroyed and therefore must not depend on it.
        QVERIFY(prompts.shown().isEmpty());
        QVERIFY(notOpened);
        notOpened();
        QCOMPARE(prompts.shown().last().text,
                 QStringLiteral("Er is geen programma dat bestanden van het type .doc opent; \"Stuk\" is niet geopend."));
    }
    QCOMPARE(prompts.shown().size(), messages);
    // The opener is left uncalled only when the viewer shows the file itself or finds no file. In
    // the row where it refuses, it was called, so the list is not empty although nothing was
    // handed over.
    QCOMPARE(opened.isEmpty(), !handedOver && openerSucceeds);
    if (!opened.isEmpty())
        QCOMPARE(opened.first(), file.isEmpty() ? QString() : path(file));
}

void tst_ctlViewer::deletedPagesAreSaved()
{
    const QString scan = path(QStringLiteral("edited.tif"));
    QVERIFY(DocumentFixtures::writeTiff(scan, 3));
    ScriptedPrompts prompts;
    ctlViewer viewer;
    // The viewer does not write the file itself but leaves that to this function; an empty DbError
    // means success. The pages go to a second file first, so the scan stays whole if writing them
    // fails.
    viewer.setPageWriter([](const QString &file, const QList<QImage> &pages) -> DbError {
        const QString staged = file + QStringLiteral(".new");
        if (DbError failed = TiffFile::appendImages(staged, pages); failed.isError())
            return failed;
        // QFile::rename does not overwrite an existing file, so the old scan has to go first.
        QFile::remove(file);
        return QFile::rename(staged, file) ? DbError{} : DbError{EIO, QStringLiteral("not renamed"), {}};
    });
    QVERIFY(viewer.ShowItem(scan, QStringLiteral("tif"), QStringLiteral("Scan")));
    // The list counts from 0, so this is page 2.
    viewer.findChild<QListWidget *>(QStringLiteral("lstPages"))->item(1)->setSelected(true);

    prompts.answerNext(prompt::No);
    bool cancelled = false;
    // With true the viewer asks first. After No it reports 0 pages deleted, sets the cancelled
    // flag and keeps all three.
    QCOMPARE(viewer.DeleteSelectedThumbs(true, &cancelled), 0);
    QVERIFY(cancelled);
    QCOMPARE(viewer.pageCount(), 3);

    prompts.answerNext(prompt::Yes);
    QCOMPARE(viewer.DeleteSelectedThumbs(true, &cancelled), 1);
    QCOMPARE(viewer.pageCount(), 2);
    QVERIFY(viewer.isChanged());
    // Closing with save writes the scan without its second page.
    viewer.CloseImage(true);
    int pages = 0;
    QCOMPARE(TiffFile::pageCount(scan, pages).number, 0);
    QCOMPARE(pages, 2);
    QVERIFY(viewer.ShowItem(scan, QStringLiteral("tif"), QStringLiteral("Scan"), 2));
    QVERIFY(drawn(viewer));
    // Page 2 of the saved file shows the band of the old page 3, so the right page was removed and
    // the order kept.
    QCOMPARE(DocumentFixtures::bandOf(viewer.currentImage()), 3);

    // Every page selected: a scan keeps at least one.
    viewer.findChild<QListWidget *>(QStringLiteral("lstPages"))->selectAll();
    // Both remaining pages are selected, and the whole request is turned down instead of deleting
    // one of them.
    QCOMPARE(viewer.DeleteSelectedThumbs(false), 0);
}

void tst_ctlViewer::failedSaveIsToldAndKept_data()
{
    QTest::addColumn<bool>("writer");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("reason"); // the writer's; "<file>" the scan's path
    QTest::addColumn<QString>("shown");

    QTest::newRow("the writer's reason is shown") << true << int(EACCES) << "read-only disk"
                                                  << "read-only disk";
    QTest::newRow("a writer without a reason")
        << true << int(EIO) << ""
        << "'<file>' kon niet worden opgeslagen. Uw wijzigingen zijn niet bewaard; controleer of het bestand "
           "bereikbaar is en probeer het opnieuw.";
    // Without a writer the number in this row is not used: the test expects ENOSYS from SaveImage
    // and the viewer's general text.
    QTest::newRow("no writer at all")
        << false << 0 << ""
        << "'<file>' kon niet worden opgeslagen. Uw wijzigingen zijn niet bewaard; controleer of het bestand "
           "bereikbaar is en probeer het opnieuw.";
}

// A scan whose pages cannot be written says why, under the procedure's
// title, and stays as it was on the disk and in the window.
void tst_ctlViewer::failedSaveIsToldAndKept()
{
    QFETCH(bool, writer);
    QFETCH(int, number);
    QFETCH(QString, reason);
    QFETCH(QString, shown);
    const QString scan = path(QStringLiteral("kept.tif"));
    QVERIFY(DocumentFixtures::writeTiff(scan, 3));
    // The temporary folder's name is not fixed, so the path is filled in here.
    shown.replace(QStringLiteral("<file>"), scan);
    ScriptedPrompts prompts;
    ctlViewer viewer;
    // The function refers to the test's own number and reason, which are declared before the
    // viewer and so outlive it.
    if (writer)
        viewer.setPageWriter([&](const QString &, const QList<QImage> &) -> DbError { return {number, reason, {}}; });
    QVERIFY(viewer.ShowItem(scan, QStringLiteral("tif"), QStringLiteral("Scan")));
    viewer.findChild<QListWidget *>(QStringLiteral("lstPages"))->item(0)->setSelected(true);
    QCOMPARE(viewer.DeleteSelectedThumbs(false), 1);

    // The caller gets the writer's error number unchanged, next to the message the person sees.
    QCOMPARE(viewer.SaveImage(), writer ? number : int(ENOSYS));
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().text, shown);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().first().text.contains(QLatin1String("SaveImage")));
    // After a failed save the deletion is still pending: two pages in the window, three in the
    // file, and the viewer still marked as changed, so saving can be tried again.
    QVERIFY(viewer.isChanged());
    QCOMPARE(viewer.pageCount(), 2);
    int pages = 0;
    QCOMPARE(TiffFile::pageCount(scan, pages).number, 0);
    QCOMPARE(pages, 3);
}

void tst_ctlViewer::craftedPages_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("shown");

    const QString pdf = path(QStringLiteral("huge.pdf"));
    QVERIFY(DocumentFixtures::writePdfPage(pdf, 14400, 14400));
    const QString grey = path(QStringLiteral("huge.tif"));
    // About 134 million pixels claimed by a file of 123 bytes: the size of the file tells nothing
    // about the size of its page.
    QVERIFY(DocumentFixtures::writeCraftedTiff(grey, 11585, 11585, 8));
    const QString wide = path(QStringLiteral("wide.tif"));
    // Only 4 million pixels in all, so this page is refused for its width of 40,000 and not for
    // its area.
    QVERIFY(DocumentFixtures::writeCraftedTiff(wide, 40000, 100, 1));
    const QString drawing = path(QStringLiteral("a0.pdf"));
    // A PDF point is 1/72 inch, so 2384 by 3370 points is about 841 by 1189 mm: large, but a real
    // paper size that must stay readable.
    QVERIFY(DocumentFixtures::writePdfPage(drawing, 2384, 3370));
    QTest::newRow("a PDF page of 14,400 points a side") << pdf << false;
    QTest::newRow("a grey page of 11,585 x 11,585 pixels in 123 bytes") << grey << false;
    QTest::newRow("a black-and-white page wider than any scan") << wide << false;
    QTest::newRow("a drawing on A0 is shown") << drawing << true;
}

void tst_ctlViewer::craftedPages()
{
    QFETCH(QString, file);
    QFETCH(bool, shown);
    ScriptedPrompts prompts;
    ctlViewer viewer;
    // Connected before ShowItem, so that no signal can be missed.
    QSignalSpy drawnPages(&viewer, &ctlViewer::PageDrawn);
    // The window is back at once; the page follows.
    QVERIFY(viewer.ShowItem(file, QFileInfo(file).suffix(), QStringLiteral("Stuk")));
    // A page that is too large does not make ShowItem fail: the document opens with its one page,
    // and the refusal follows as a message when that page is to be drawn.
    QCOMPARE(viewer.pageCount(), 1);
    QVERIFY(drawn(viewer));
    // The signal comes once for a refused page too, with an empty picture, so whoever waits for it
    // is not left waiting.
    QCOMPARE(drawnPages.size(), 1);
    QCOMPARE(viewer.currentImage().isNull(), !shown);
    QCOMPARE(prompts.shown().size(), shown ? 0 : 1);
    if (shown) {
        // Drawn for the width it is shown at, not at a resolution that
        // would make a large page huge.
        QVERIFY(viewer.currentImage().width() <= 1000);
        QVERIFY(viewer.currentImage().height() > viewer.currentImage().width());
    } else {
        QVERIFY2(prompts.shown().first().text.contains(QStringLiteral("te groot")), qPrintable(prompts.shown().first().text));
    }
}

void tst_ctlViewer::pdfPageDrawnForTheWidthShown()
{
    ctlViewer viewer;
    viewer.resize(1600, 1000);
    viewer.show();
    // The width to draw for depends on the window, so it has to be on the screen at its full size
    // before the page is asked for.
    QVERIFY(QTest::qWaitForWindowExposed(&viewer));
    QVERIFY(viewer.ShowItem(path(QStringLiteral("two.pdf")), QStringLiteral("pdf"), QStringLiteral("Offerte")));
    QVERIFY(drawn(viewer));
    const int wide = viewer.currentImage().width();
    // Wider than the limit of 1000 checked for the A0 drawing, which is shown in a viewer that was
    // never enlarged: the width follows the window and is not a fixed number.
    QVERIFY2(wide > 1000, qPrintable(QString::number(wide)));
    // Narrower: the page is shown smaller, and drawn again only when wider.
    viewer.resize(800, 1000);
    QTRY_VERIFY(!viewer.isDrawing());
    // An unchanged width shows that the larger picture was kept when the window went from 1600 to
    // 800.
    QCOMPARE(viewer.currentImage().width(), wide);
}

// Widgets need a QApplication, so this test has another main than the tests without a window.
ARCHIVON_TEST_WIDGETS_MAIN(tst_ctlViewer)
#include "tst_ctlViewer.moc"
