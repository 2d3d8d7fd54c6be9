/*
 * Opens a viewer window, changes its placement and its external-viewer option, and lets a second
 * window read both back through the user settings of the office that is opened once for the whole
 * class.
 */
#include "SearchOffice.h"
#include "TestMain.h"
#include "frmViewer.h"

#include <QAction>
#include <QPoint>
#include <QSize>
#include <QTest>

// The viewer window: its placement and its choice of an external viewer,
// kept per user. The windows of the "opendocument" command are tested with
// the main window's adapter.
class tst_frmViewer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void placementAndChoiceAreKept();

private:
    SearchOffice m_office;
};

void tst_frmViewer::initTestCase()
{
    QString why;
    QVERIFY2(m_office.open(&why), qPrintable(why));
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
        // Stores the moved placement: a left of 150 pixels becomes 2250.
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
    // The first window is gone by now, so these values can only come from the settings.
    frmViewer window;
    QCOMPARE(window.pos(), QPoint(150, 100));
    QCOMPARE(window.size(), QSize(300, 200));
    QVERIFY(window.alwaysExternal());
    window.findChild<QAction *>(QStringLiteral("mnuAllwaysExternal"))->trigger();
    bool found = false;
    QCOMPARE(m_office.userSettings->value(QStringLiteral("Karvel"), QStringLiteral("ViewerSetting"),
                                   QStringLiteral("AlwaysExternal"), &found),
             QStringLiteral("False"));
    // Even when ShowItem() reports failure, the title names the document that was asked for.
    QVERIFY(window.ShowItem(QString(), QStringLiteral("tif"), QStringLiteral("Niets")) == false);
    QCOMPARE(window.windowTitle(), QStringLiteral("Document: Niets"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmViewer)
#include "tst_frmViewer.moc"
