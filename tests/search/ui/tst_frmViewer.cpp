#include "ArchivonDocs.h"
#include "DocChain.h"
#include "DocumentFixtures.h"
#include "FakeProcessRunner.h"
#include "ScriptedPrompts.h"
#include "SearchOffice.h"
#include "ViewerWindows.h"
#include "ctlViewer.h"
#include "frmViewer.h"

#include <QAction>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

// The viewer window: its placement and choice kept per user, and the
// windows the "opendocument" command opens, which are let go when they
// stay hidden, when closed and at shut-down.
class tst_frmViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void placementAndChoiceAreKept();
    void openDocumentWindows();

private:
    SearchOffice m_office;
    qint32 m_scan = 0;
    qint32 m_pdf = 0;
    qint32 m_gone = 0;
};

void tst_frmViewer::initTestCase()
{
    QString why;
    QVERIFY2(m_office.open(&why), qPrintable(why));
    const DbConnection connection = m_office.connection();
    // Rows copied from another database: the command names the DocId,
    // which differs from the key.
    DocChain chain(connection, 500, 1);
    m_scan = chain.addDocument(QStringLiteral("tif"), 20050305, QStringLiteral("Scan"));
    m_pdf = chain.addDocument(QStringLiteral("pdf"), 20050305, QStringLiteral("Offerte"));
    m_gone = chain.addDocument(QStringLiteral("tif"), 20050305, QStringLiteral("Weg"));
    QVERIFY2(chain.ok(), qPrintable(chain.error()));
    QVERIFY(DocumentFixtures::writeTiff(
        ArchivonDocs::fncBuildDocumentFileName(m_scan, QStringLiteral("tif"), QStringLiteral("20050305"), connection, QString()),
        3));
    QFile pdf(ArchivonDocs::fncBuildDocumentFileName(m_pdf, QStringLiteral("pdf"), QStringLiteral("20050305"), connection,
                                                     QString()));
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write("%PDF-1.4\n");
}

void tst_frmViewer::placementAndChoiceAreKept()
{
    {
        frmViewer window;
        // Without a saved placement: top 0, left 512, 4000 high, 2000 wide.
        QCOMPARE(window.pos(), QPoint(34, 0));
        QCOMPARE(window.size(), QSize(133, 267));
        QVERIFY(!window.alwaysExternal());
        window.move(150, 100);
        window.resize(300, 200);
        window.mnuSaveScreen_Click();
        window.findChild<QAction *>(QStringLiteral("mnuAllwaysExternal"))->trigger();
        bool found = false;
        QCOMPARE(m_office.userSettings->value(QStringLiteral("Karvel"), QStringLiteral("ViewerSetting"),
                                       QStringLiteral("AlwaysExternal"), &found),
                 QStringLiteral("True"));
        QCOMPARE(m_office.userSettings->value(QStringLiteral("Karvel"), QStringLiteral("ViewerSetting"), QStringLiteral("Left"),
                                       &found),
                 QStringLiteral("2250"));
    }
    frmViewer window;
    QCOMPARE(window.pos(), QPoint(150, 100));
    QCOMPARE(window.size(), QSize(300, 200));
    QVERIFY(window.alwaysExternal());
    window.findChild<QAction *>(QStringLiteral("mnuAllwaysExternal"))->trigger();
    bool found = false;
    QCOMPARE(m_office.userSettings->value(QStringLiteral("Karvel"), QStringLiteral("ViewerSetting"),
                                   QStringLiteral("AlwaysExternal"), &found),
             QStringLiteral("False"));
    QVERIFY(window.ShowItem(QString(), QStringLiteral("tif"), QStringLiteral("Niets")) == false);
    QCOMPARE(window.windowTitle(), QStringLiteral("Document: Niets"));
}

void tst_frmViewer::openDocumentWindows()
{
    ScriptedPrompts prompts;
    FakeProcessRunner runner;
    runner.addProgram(QStringLiteral("xdg-open"));
    ProcessRunner::setInstance(&runner);
    ViewerWindows viewers;

    // A scan shows in its window, found by its DocId.
    QCOMPARE(viewers.fncOpenDocument(m_office.db->connection(), nullptr, m_scan), 0);
    QCOMPARE(viewers.windows().size(), 1);
    frmViewer *scan = viewers.windows().first();
    QVERIFY(scan->isVisible());
    QVERIFY(!scan->AllowMultipleDocScroll());
    QCOMPARE(scan->viewer()->pageCount(), 3);
    QCOMPARE(scan->windowTitle(), QStringLiteral("Document: Scan"));

    // A PDF goes to the desktop's program; its hidden window is let go.
    QCOMPARE(viewers.fncOpenDocument(m_office.db->connection(), nullptr, m_pdf), 0);
    QCOMPARE(runner.started().size(), 1);
    QCOMPARE(runner.started().first().program, FakeProcessRunner::pathOf(QStringLiteral("xdg-open")));
    QCOMPARE(viewers.windows().size(), 1);

    // No such document: said, and no window kept.
    QCOMPARE(viewers.fncOpenDocument(m_office.db->connection(), nullptr, 999999), 1);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(viewers.windows().size(), 1);

    // The user closes a window: it goes.
    QCOMPARE(viewers.fncOpenDocument(m_office.db->connection(), nullptr, m_scan), 0);
    QCOMPARE(viewers.windows().size(), 2);
    QPointer<frmViewer> closed = viewers.windows().last();
    closed->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(closed.isNull());
    QCOMPARE(viewers.windows().size(), 1);

    // Shut-down closes what is left.
    QSignalSpy unloaded(scan, &frmViewer::EvUnload);
    viewers.closeAll();
    QCOMPARE(unloaded.count(), 1);
    QVERIFY(viewers.windows().isEmpty());
    ProcessRunner::setInstance(nullptr);
}

QTEST_MAIN(tst_frmViewer)
#include "tst_frmViewer.moc"
