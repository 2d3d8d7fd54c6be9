/*
 * Checks how the screen classes read and act on a display that main builds itself: a private X
 * server of 1600 by 900 with two monitors and two added modes. The tests reach that display in two
 * ways, through the shared QtScreens object and, for the pointer, over the server's own xcb
 * connection. The server must be running and described before the application object exists,
 * because Qt connects to its display at that moment.
 */
#include "PrivateXServer.h"
#include "QtScreens.h"
#include "clsMonitors.h"
#include "modScreenFunc.h"

#include <QGuiApplication>
#include <QRect>
#include <QSize>
#include <QTest>

#include <cstdlib>

// Two monitors side by side on a private Xvfb, as RandR describes them: the
// left one made of the server's one output (whose own mode has no timings,
// and which offers two modes besides), the right one of none.
class tst_QtScreens : public QObject {
    Q_OBJECT

public:
    explicit tst_QtScreens(PrivateXServer &x)
        : m_x(x)
    {
    }

private Q_SLOTS:
    void monitorsOfTheDisplay();
    void modesOfTheMonitors();
    void switchingOnlyTested();
    void desktopOfBothMonitors();
    void pointerHeldOnTheLeftMonitor();

private:
    PrivateXServer &m_x;
    QtScreens m_screens;
};

void tst_QtScreens::monitorsOfTheDisplay()
{
    const clsMonitors monitors(m_screens);
    QCOMPARE(monitors.Count(), 2);
    const clsMonitor *left = monitors.Item(0);
    const clsMonitor *right = monitors.Item(1);
    QCOMPARE(left->DisplayName(), QStringLiteral("LEFT"));
    QCOMPARE(left->Area(), std::optional(clsRect(0, 0, 800, 900)));
    QVERIFY(left->PrimaryDisplay());
    QCOMPARE(right->DisplayName(), QStringLiteral("RIGHT"));
    // The edges are left, top, right and bottom, not a size: a monitor at x 800 that is 800 wide
    // has its right edge at 1600.
    QCOMPARE(right->Area(), std::optional(clsRect(800, 0, 1600, 900)));
    QVERIFY(!right->PrimaryDisplay());
    QVERIFY(left->hMonitor() != 0 && left->hMonitor() != right->hMonitor());
    QCOMPARE(monitors.PrimaryMonitor(), left);
    QCOMPARE(monitors.Area(), clsRect(0, 0, 1600, 900));
    QCOMPARE(monitors.FromPoint(1000, 100, clsMonitors::MonitorDefaultToNull)->DisplayName(),
             QStringLiteral("RIGHT"));
}

void tst_QtScreens::modesOfTheMonitors()
{
    const clsMonitors monitors(m_screens);
    const clsMonitor *left = monitors.Item(0);
    // The server lists its own mode first; without a frequency it is no
    // whole mode, and the reading ends there.
    QCOMPARE(m_screens.displayModes(QStringLiteral("LEFT")).size(), 3);
    QCOMPARE(left->DisplayModeCount(), 0);
    // The current mode belongs to the output, so it tells the full 1600 although the monitor
    // covers only 800 of it.
    QCOMPARE(left->CurrentDisplayMode()->ToString(), QStringLiteral("1600 * 900 * 32 (0 Htz)"));

    const clsMonitor *right = monitors.Item(1);
    QCOMPARE(right->DisplayModeCount(), 0);
    QVERIFY(!right->CurrentDisplayMode());
}

void tst_QtScreens::switchingOnlyTested()
{
    const clsMonitors monitors(m_screens);
    const clsMonitor *left = monitors.Item(0);
    clsDisplayMode offered;
    offered.Create(1024, 768, 32, 60, 0, 0);
    clsDisplayMode foreign;
    foreign.Create(1280, 1024, 32, 60, 0, 0);

    // The first mode is one that main added to the server and the second is not. The last check of
    // this test shows that the accepted calls left the mode in use as it was.
    QVERIFY(left->SetDisplayMode(&offered, true));
    QVERIFY(!left->SetDisplayMode(&foreign, true));
    QVERIFY(left->MoveScreen(0, 0, true));
    QVERIFY(!left->MoveScreen(1000, 0, true)); // beyond the largest screen
    QVERIFY(!monitors.Item(1)->SetDisplayMode(&offered, true));
    QCOMPARE(left->CurrentDisplayMode()->ToString(), QStringLiteral("1600 * 900 * 32 (0 Htz)"));
}

void tst_QtScreens::desktopOfBothMonitors()
{
    // The start values differ from every expected result, so a bound that is not filled in fails
    // the comparison.
    qint32 top = -1, left = -1, height = -1, width = -1;
    QCOMPARE(modScreenFunc::fncGetDesktopBounds(top, left, height, width, m_screens), 0);
    QCOMPARE(QRect(left, top, width, height), QRect(0, 0, 1600, 900));

    // Placements count 15 units to a pixel, in the order top, left, height, width. The box is
    // pushed back until it just fits: top 900 - 300 = 600 and left 1600 - 400 = 1200, its size
    // unchanged.
    modScreenFunc::FormPlacement offScreen{2000 * 15, 2000 * 15, 300 * 15, 400 * 15};
    QCOMPARE(modScreenFunc::fncKeepPlacementOnScreen(&offScreen, m_screens), 1);
    QCOMPARE(offScreen, (modScreenFunc::FormPlacement{600 * 15, 1200 * 15, 300 * 15, 400 * 15}));
}

void tst_QtScreens::pointerHeldOnTheLeftMonitor()
{
    xcb_connection_t *c = m_x.connection();
    xcb_warp_pointer(c, XCB_NONE, m_x.screen()->root, 0, 0, 0, 0, 1200, 500);
    m_x.sync();
    const clsRect leftArea = *clsMonitors(m_screens).Item(0)->Area();
    QVERIFY(leftArea.ClipCursor(false, m_screens));
    // The right edge is exclusive, so a pointer coming from x 1200 is held at 799 while y stays
    // 500. The position is asked again until it fits, and each reply must be freed by the caller.
    QTRY_VERIFY([&] {
        xcb_query_pointer_reply_t *pointer = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.screen()->root), nullptr);
        const bool held = pointer && pointer->root_x == 799 && pointer->root_y == 500;
        std::free(pointer);
        return held;
    }());
    QVERIFY(leftArea.ClipCursor(true, m_screens));
}

int main(int argc, char **argv)
{
    // Declared first so that it is destroyed last: the test keeps a reference to it and the
    // application is connected to it.
    PrivateXServer x;
    const QString error = x.start(QSize(1600, 900));
    if (!error.isEmpty()) {
        qCritical("%s", qPrintable(error));
        return 1;
    }
    if (!x.addMode(1024, 768, 60) || !x.addMode(800, 600, 75) || !x.setMonitor("LEFT", QRect(0, 0, 800, 900), true, true)
        || !x.setMonitor("RIGHT", QRect(800, 0, 800, 900), false, false)) {
        qCritical("Xvfb did not take the monitors and modes");
        return 1;
    }
    x.sync();
    // This test needs the X11 window system, not the offscreen one.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DISPLAY", x.display());
    QGuiApplication app(argc, argv);
    tst_QtScreens test(x);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_QtScreens.moc"
