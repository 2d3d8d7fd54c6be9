/*
 * Checks the arithmetic that finds the desktop's bounds, keeps a window on it and picks a free
 * place for a small strip, using made-up screen layouts. Tables are written in pixels and px()
 * turns them into the twips that placements hold. Two further tests use real Qt objects: a shown
 * widget that is moved back, and the monitors that QtScreens reports. The registration at the end
 * starts a private X server and sets DISPLAY before the application line.
 */
#include "FakeScreens.h"
#include "PrivateXServer.h"
#include "QtScreens.h"
#include "TestMain.h"
#include "clsMonitors.h"
#include "modScreenFunc.h"
#include "modScreenFunc_window.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>
#include <QWidget>

using modScreenFunc::FormPlacement;

// Lets a FormPlacement be stored in a QVariant for the table columns. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(modScreenFunc::FormPlacement)

namespace {

// Rows are written in pixels; placements are kept in twips.
FormPlacement px(int top, int left, int height, int width)
{
    // One pixel is 15 twips: px(740, 100, 300, 800) gives top 11100, left 1500, height 4500, width
    // 12000. The order is top, left, height, width, unlike QRect's left, top, width, height.
    return {top * 15, left * 15, height * 15, width * 15};
}

const QList<QRect> single = {QRect(0, 0, 1920, 1040)};
// The second screen runs from -1280 up to where the primary starts, so valid positions can be
// negative.
const QList<QRect> leftOfPrimary = {QRect(0, 0, 1920, 1040), QRect(-1280, 0, 1280, 1024)};
const QList<QRect> tallerOnTheRight = {QRect(0, 0, 1920, 1040), QRect(1920, 0, 1280, 1400)};
const QList<QRect> abovePrimary = {QRect(0, 0, 1920, 1080), QRect(0, -1024, 1280, 1024)};

} // namespace

// The slots without a "_data" partner run once. One of them shows a QWidget, which needs a
// QApplication to exist first.
class tst_modScreenFunc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void desktopBounds_data();
    void desktopBounds();
    void keepOnScreen_data();
    void keepOnScreen();
    void noWindow();
    void keepWindowOnScreen();
    void windowSystemWithoutModes();
    void freePlace_data();
    void freePlace();
};

void tst_modScreenFunc::desktopBounds_data()
{
    QTest::addColumn<QList<QRect>>("layout");
    QTest::addColumn<QRect>("expected"); // left, top, width, height in pixels

    QTest::newRow("one screen") << single << QRect(0, 0, 1920, 1040);
    // The widths add up, 1920 + 1280 = 3200, while the height is that of the tallest screen, 1400.
    QTest::newRow("taller second screen counts in full") << tallerOnTheRight << QRect(0, 0, 3200, 1400);
    QTest::newRow("taller screen enumerated first") << QList<QRect>{tallerOnTheRight.at(1), tallerOnTheRight.at(0)}
                                                    << QRect(0, 0, 3200, 1400);
    QTest::newRow("screen left of the primary") << leftOfPrimary << QRect(-1280, 0, 3200, 1040);
    // From -1024 down to 1080 makes a height of 2104.
    QTest::newRow("screen above the primary") << abovePrimary << QRect(0, -1024, 1920, 2104);
    // The screen ends at 100 + 800 = 900 and 50 + 600 = 650. The bounds still start at 0,0, so
    // these ends become the width and height.
    QTest::newRow("origin always inside") << QList<QRect>{QRect(100, 50, 800, 600)} << QRect(0, 0, 900, 650);
    QTest::newRow("no screen") << QList<QRect>{} << QRect(0, 0, 0, 0);
}

void tst_modScreenFunc::desktopBounds()
{
    QFETCH(QList<QRect>, layout);
    QFETCH(QRect, expected);

    // Starting at -1 shows that the zeros in the row without screens were written by the function.
    qint32 top = -1, left = -1, height = -1, width = -1;
    FormPlacement inTwips;
    QCOMPARE(modScreenFunc::fncGetDesktopBounds(top, left, height, width, FakeScreens(layout), &inTwips), 0);
    QCOMPARE(QRect(left, top, width, height), expected);
    QCOMPARE(inTwips, px(expected.y(), expected.x(), expected.height(), expected.width()));
}

void tst_modScreenFunc::keepOnScreen_data()
{
    QTest::addColumn<QList<QRect>>("layout");
    QTest::addColumn<FormPlacement>("window");
    QTest::addColumn<FormPlacement>("expected");
    QTest::addColumn<qint32>("expectedResult");

    // Placements are top, left, height, width.
    QTest::newRow("inside is left alone") << single << px(100, 100, 600, 800) << px(100, 100, 600, 800) << 0;
    // The new top is 1040 - 300 = 740, so the window keeps its height and rests on the bottom
    // edge.
    QTest::newRow("top below the desktop moves up to meet the bottom")
        << single << px(2000, 100, 300, 800) << px(740, 100, 300, 800) << 1;
    QTest::newRow("top on the bottom edge moves up instead of vanishing")
        << single << px(1040, 100, 300, 800) << px(740, 100, 300, 800) << 1;
    QTest::newRow("negative left moves to the left edge")
        << single << px(100, -500, 300, 800) << px(100, 0, 300, 800) << 1;
    // Here the top itself is still on the desktop, so it stays and the height gives way: 1040 -
    // 900 = 140.
    QTest::newRow("bottom below the desktop: top kept, height shrunk")
        << single << px(900, 100, 300, 800) << px(900, 100, 140, 800) << 1;
    // Moving up would give 1040 - 1500 = -460. The top stops at 0 and the height is then cut to
    // 1040.
    QTest::newRow("below and taller than the desktop: top edge, full height")
        << single << px(2000, 100, 1500, 800) << px(0, 100, 1040, 800) << 1;
    // 1920 - 400 = 1520, with the width kept.
    QTest::newRow("right of the desktop moves left")
        << single << px(100, 2500, 300, 400) << px(100, 1520, 300, 400) << 1;
    QTest::newRow("wider than the desktop is shrunk")
        << single << px(100, 0, 300, 2500) << px(100, 0, 300, 1920) << 1;
    QTest::newRow("window on a screen at negative left stays")
        << leftOfPrimary << px(100, -1000, 600, 800) << px(100, -1000, 600, 800) << 0;
    // The right limit is -1280 + 3200 = 1920, which leaves 1920 - 1500 = 420. Taking the width of
    // 3200 as the limit would leave the window hanging off the desktop.
    QTest::newRow("right limit is left plus width")
        << leftOfPrimary << px(100, 1500, 600, 800) << px(100, 1500, 600, 420) << 1;
    QTest::newRow("window low on a taller second screen stays")
        << tallerOnTheRight << px(1100, 2000, 200, 400) << px(1100, 2000, 200, 400) << 0;
    QTest::newRow("window on a screen above stays")
        << abovePrimary << px(-900, 100, 600, 800) << px(-900, 100, 600, 800) << 0;
    // The bottom limit is -1024 + 2104 = 1080, which leaves 1080 - 900 = 180.
    QTest::newRow("bottom limit is top plus height")
        << abovePrimary << px(900, 100, 400, 800) << px(900, 100, 180, 800) << 1;
    // Bounds of zero size must not be used as limits, or the window would be squeezed to nothing.
    QTest::newRow("no screen: left alone")
        << QList<QRect>{} << px(5000, 5000, 300, 400) << px(5000, 5000, 300, 400) << 0;
}

void tst_modScreenFunc::keepOnScreen()
{
    QFETCH(QList<QRect>, layout);
    QFETCH(FormPlacement, window);
    QFETCH(FormPlacement, expected);
    QFETCH(qint32, expectedResult);

    QCOMPARE(modScreenFunc::fncKeepPlacementOnScreen(&window, FakeScreens(layout)), expectedResult);
    QCOMPARE(window, expected);
}

// A null window gives -1, distinct from 0 for left alone and 1 for changed.
void tst_modScreenFunc::noWindow()
{
    QCOMPARE(modScreenFunc::fncKeepPlacementOnScreen(nullptr, FakeScreens(single)), -1);
    QCOMPARE(modScreenFunc::fncKeepFormOnScreen(static_cast<QWidget *>(nullptr), FakeScreens(single)), -1);
}

void tst_modScreenFunc::keepWindowOnScreen()
{
    // A window restored far off a 1024 x 768 desktop comes back with its
    // size, and a window that fits is not touched.
    QWidget window;
    window.setGeometry(5000, 5000, 300, 200);
    window.show();
    // The frame's size depends on the window system, so it is measured once the window is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QSize decoration = window.frameGeometry().size() - window.size();

    const FakeScreens desktop({QRect(0, 0, 1024, 768)});
    QCOMPARE(modScreenFunc::fncKeepFormOnScreen(&window, desktop), 1);
    // QRect's bottomRight() is the last pixel inside, hence 1023,767 for a desktop of 1024 x 768.
    // It is the frame, not the inner area, that has to fit.
    QCOMPARE(window.frameGeometry().bottomRight(), QPoint(1023, 767));
    QCOMPARE(window.size(), QSize(300, 200));
    QCOMPARE(window.frameGeometry().size() - window.size(), decoration);

    // A second call finds nothing to correct, so the first result is stable.
    QCOMPARE(modScreenFunc::fncKeepFormOnScreen(&window, desktop), 0);
}

void tst_modScreenFunc::windowSystemWithoutModes()
{
    // A window system without display settings (the offscreen one here)
    // has monitors but no modes, and nothing to switch or confine.
    const QtScreens screens;
    const clsMonitors monitors(screens);
    QVERIFY(monitors.Count() > 0);
    const clsMonitor *primary = monitors.PrimaryMonitor();
    QVERIFY(primary);
    QVERIFY(primary->Area());
    QCOMPARE(primary->DisplayModeCount(), 0);
    QVERIFY(!primary->CurrentDisplayMode());
    clsDisplayMode mode;
    mode.Create(800, 600, 32, 60, 0, 0);
    QVERIFY(!primary->SetDisplayMode(&mode, true));
    QVERIFY(!primary->Area()->ClipCursor(false, screens));
}

void tst_modScreenFunc::freePlace_data()
{
    QTest::addColumn<QList<QRect>>("taken");
    // A work area below a 30-pixel panel, 1920 wide.
    QTest::newRow("nothing open: the work area's upper right")
        << QList<QRect>{};
    QTest::newRow("main window at the left: beside it") << QList<QRect>{QRect(0, 30, 800, 600)};
    // The main window covers 30 to 630, leaving 450 pixels of work area beneath it.
    QTest::newRow("main window over the whole width: below it") << QList<QRect>{QRect(0, 30, 1920, 600)};
    QTest::newRow("a strip in the upper right already") << QList<QRect>{QRect(1600, 30, 320, 60)};
    QTest::newRow("everything covered: the lower right corner") << QList<QRect>{QRect(0, 0, 1920, 1080)};
}

void tst_modScreenFunc::freePlace()
{
    QFETCH(QList<QRect>, taken);
    FakeScreens screens;
    // The first rectangle is the whole screen, the second the work area: 30 pixels lower and 1050
    // high.
    screens.addScreen(QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050));
    const QSize strip(250, 20);
    const QPoint at = modScreenFunc::fncFreePlace(strip, taken, screens);
    const QRect placed(at, strip);
    // Inside the work area, never under the panel.
    QVERIFY2(QRect(0, 30, 1920, 1050).contains(placed), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    // value(0) gives a null rectangle for an empty list, so the first row is safe to test this way
    // and counts as not covered.
    const bool covered = QRect(0, 0, 1920, 1080) == taken.value(0);
    for (const QRect &other : std::as_const(taken)) {
        if (!covered)
            QVERIFY2(!other.intersects(placed), qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }
    // With no free spot left an overlap is unavoidable, so the exact fallback is checked:
    // 1670,1060.
    if (covered)
        QCOMPARE(at, QPoint(1920 - 250, 1080 - 20));
}

// Run as from a desktop session: DISPLAY names a live X server, which the
// offscreen window system opens too. What it reports of its own monitors
// must not turn into that server's.
ARCHIVON_TEST_REGISTER(
    tst_modScreenFunc, PrivateXServer x; if (const QString error = x.start(QSize(1024, 768)); !error.isEmpty()) {
        // A server that does not start ends the program with 1 instead of running the tests on
        // whatever DISPLAY held. The "%s" keeps percent signs in the message from being read as
        // formats.
        qCritical("%s", qPrintable(error));
        return 1;
    } qputenv("DISPLAY", x.display());
    ARCHIVON_TEST_APPLICATION(QApplication))
#include "tst_modScreenFunc.moc"
