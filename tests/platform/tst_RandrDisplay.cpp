/*
 * Drives RandrDisplay on a private X server and checks the outcome both through its own answers
 * and through separate xcb queries. The setup adds the two modes that the later tests ask for. The
 * tests share that server, so each leaves it in the 1600 x 900 mode that the next one expects;
 * switchAndMove() switches back at its end for this reason.
 */
#include "PrivateXServer.h"
#include "RandrDisplay.h"
#include "TestMain.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>

#include <xcb/xtest.h>

#include <cstdlib>

Q_DECLARE_METATYPE(Screens::Mode)

namespace {

// Fills in a depth of 32 and a fixed output of 0; the rows that vary these spell out the whole
// structure.
Screens::Mode mode(qint32 width, qint32 height, qint32 frequency, qint32 orientation = 0)
{
    return {width, height, 32, frequency, orientation, 0};
}

} // namespace

// Runs against a private Xvfb whose one output, "screen", offers its own
// 1600 x 900 mode (without timings, so without a frequency) and two modes
// the test adds.
class tst_RandrDisplay : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void modesOfTheOutput();
    void testOnlyChecksAgainstTheList_data();
    void testOnlyChecksAgainstTheList();
    void switchAndMove();
    void clipCursor();
    void noDisplay();

private:
    QPoint pointer();
    void movePointerBy(int dx, int dy);

    PrivateXServer m_x;
};

void tst_RandrDisplay::initTestCase()
{
    const QString error = m_x.start(QSize(1600, 900));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY(m_x.addMode(1024, 768, 60));
    QVERIFY(m_x.addMode(800, 600, 75));
}

// Asks the server for the pointer's place on the root window, or gives (-1, -1) if no reply came.
// The reply belongs to the caller, and freeing a null one does nothing.
QPoint tst_RandrDisplay::pointer()
{
    xcb_connection_t *c = m_x.connection();
    xcb_query_pointer_reply_t *reply = xcb_query_pointer_reply(c, xcb_query_pointer(c, m_x.screen()->root), nullptr);
    const QPoint point = reply ? QPoint(reply->root_x, reply->root_y) : QPoint(-1, -1);
    std::free(reply);
    return point;
}

// As a mouse moves it: relative motion in small steps, which the barriers
// see (a warp would pass through them).
void tst_RandrDisplay::movePointerBy(int dx, int dy)
{
    // One step for every full 10 pixels of the longer direction and one more, so a step stays
    // within 10 pixels and no movement still gives one step.
    const int steps = std::max(std::abs(dx), std::abs(dy)) / 10 + 1;
    for (int i = 1; i <= steps; ++i) {
        // Takes the difference of two running totals, so that rounding never loses a pixel. For dx
        // = -50 there are 6 steps: -8, -8, -9, -8, -8 and -9, together -50.
        const int x = dx * i / steps - dx * (i - 1) / steps;
        const int y = dy * i / steps - dy * (i - 1) / steps;
        // The 1 makes the motion relative; with 0 the values would be a position on the screen.
        xcb_test_fake_input(m_x.connection(), XCB_MOTION_NOTIFY, 1, XCB_CURRENT_TIME, XCB_NONE, int16_t(x),
                            int16_t(y), 0);
    }
    m_x.sync();
}

void tst_RandrDisplay::modesOfTheOutput()
{
    const RandrDisplay display(m_x.display());
    QVERIFY(display.hasModes());
    QCOMPARE(display.displayModes(QStringLiteral("screen")),
             (QList<Screens::Mode>{mode(1600, 900, 0), mode(1024, 768, 60), mode(800, 600, 75)}));
    QCOMPARE(display.currentMode(QStringLiteral("screen")), std::optional(mode(1600, 900, 0)));
    // An unknown monitor gives an empty list and no mode.
    QVERIFY(display.displayModes(QStringLiteral("no such monitor")).isEmpty());
    QCOMPARE(display.currentMode(QStringLiteral("no such monitor")), std::nullopt);
}

void tst_RandrDisplay::testOnlyChecksAgainstTheList_data()
{
    QTest::addColumn<Screens::Mode>("wanted");
    QTest::addColumn<QPoint>("position"); // (-1, -1): where it is
    QTest::addColumn<bool>("expected");

    const QPoint here(-1, -1);
    QTest::newRow("a mode of the monitor") << mode(1024, 768, 60) << here << true;
    // 1024 x 768 was added at 60 only, so the size alone is not enough for a match.
    QTest::newRow("a mode of another frequency") << mode(1024, 768, 75) << here << false;
    QTest::newRow("a size the monitor does not offer") << mode(1280, 1024, 60) << here << false;
    QTest::newRow("another depth") << Screens::Mode{1024, 768, 16, 60, 0, 0} << here << false;
    QTest::newRow("a fixed output the server cannot do") << Screens::Mode{1024, 768, 32, 60, 0, 1} << here << false;
    // Fits exactly: 800 + 800 = 1600 and 300 + 600 = 900. In the next row 800 + 1024 = 1824 is too
    // wide.
    QTest::newRow("moved within the largest screen") << mode(800, 600, 75) << QPoint(800, 300) << true;
    QTest::newRow("moved beyond the largest screen") << mode(1024, 768, 60) << QPoint(800, 0) << false;
    // Uses -10 because (-1, -1) is the marker for leaving the monitor where it is.
    QTest::newRow("moved to a negative position") << mode(800, 600, 75) << QPoint(-10, 0) << false;
}

void tst_RandrDisplay::testOnlyChecksAgainstTheList()
{
    QFETCH(Screens::Mode, wanted);
    QFETCH(QPoint, position);
    QFETCH(bool, expected);

    const RandrDisplay display(m_x.display());
    const std::optional<QPoint> at = position == QPoint(-1, -1) ? std::nullopt : std::optional(position);
    // The last argument asks for a check only, so the current mode compared below must be
    // unchanged even in the rows that succeed.
    QCOMPARE(display.setMode(QStringLiteral("screen"), wanted, at, true), expected);
    QCOMPARE(display.currentMode(QStringLiteral("screen")), std::optional(mode(1600, 900, 0)));
}

void tst_RandrDisplay::switchAndMove()
{
    const RandrDisplay display(m_x.display());
    QVERIFY(display.setMode(QStringLiteral("screen"), mode(1024, 768, 60), std::nullopt, false));
    QCOMPARE(display.currentMode(QStringLiteral("screen")), std::optional(mode(1024, 768, 60)));
    // The screen shrinks to the monitor, as it grows with it.
    xcb_connection_t *c = m_x.connection();
    // The root window is as large as the screen, so its size shows whether the screen followed the
    // mode.
    xcb_get_geometry_reply_t *root = xcb_get_geometry_reply(c, xcb_get_geometry(c, m_x.screen()->root), nullptr);
    QVERIFY(root);
    QCOMPARE(QSize(root->width, root->height), QSize(1024, 768));
    std::free(root);

    QVERIFY(display.setMode(QStringLiteral("screen"), mode(800, 600, 75), QPoint(100, 50), false));
    xcb_randr_get_output_info_reply_t *output
        = xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, m_x.output(), XCB_CURRENT_TIME), nullptr);
    QVERIFY(output);
    // The position is kept by the CRTC that drives the output, so the output is asked first for
    // its CRTC.
    xcb_randr_get_crtc_info_reply_t *crtc
        = xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr);
    QVERIFY(crtc);
    QCOMPARE(QRect(crtc->x, crtc->y, crtc->width, crtc->height), QRect(100, 50, 800, 600));
    std::free(crtc);
    std::free(output);

    // Puts the first mode back, on which the last movement in clipCursor() counts.
    QVERIFY(display.setMode(QStringLiteral("screen"), mode(1600, 900, 0), QPoint(0, 0), false));
    QCOMPARE(display.currentMode(QStringLiteral("screen")), std::optional(mode(1600, 900, 0)));
}

void tst_RandrDisplay::clipCursor()
{
    const RandrDisplay display(m_x.display());
    // Covers x from 100 to 299 and y from 100 to 249, so QRect's bottomRight(), the last pixel
    // inside, is (299, 249).
    const QRect area(100, 100, 200, 150);

    // A pointer outside is brought in.
    xcb_warp_pointer(m_x.connection(), XCB_NONE, m_x.screen()->root, 0, 0, 0, 0, 10, 10);
    // The warp goes over the test's own connection and the clipping over another, so the warp has
    // to be done before the clipping starts.
    m_x.sync();
    QVERIFY(display.clipCursor(area));
    m_x.sync();
    // The nearest point of the area to (10, 10) is its top left corner.
    QCOMPARE(pointer(), QPoint(100, 100));

    movePointerBy(-50, -50);
    QCOMPARE(pointer(), area.topLeft());
    movePointerBy(1000, 1000);
    QCOMPARE(pointer(), area.bottomRight());

    // Clipping again replaces the walls.
    QVERIFY(display.clipCursor(QRect(0, 0, 400, 400)));
    movePointerBy(1000, 1000);
    // From (299, 249) the pointer passes the old walls and stops at the last pixel of the new
    // area.
    QCOMPARE(pointer(), QPoint(399, 399));

    QVERIFY(display.clipCursor(std::nullopt));
    movePointerBy(1000, 1000);
    // From (399, 399) the full 1000 pixels fit in x, giving 1399, while y stops at the screen's
    // last row, 899.
    QCOMPARE(pointer(), QPoint(1399, 899));

    // An area without width holds no pixel for the pointer and is refused.
    QVERIFY(!display.clipCursor(QRect(100, 100, 0, 10)));
}

void tst_RandrDisplay::noDisplay()
{
    // No server answers on this display. Creating the object still works, and each call then
    // reports an empty list or false, even the one that only lifts the clipping.
    const RandrDisplay display(QByteArrayLiteral(":9999"));
    QVERIFY(!display.hasModes());
    QVERIFY(display.displayModes(QStringLiteral("screen")).isEmpty());
    QVERIFY(!display.setMode(QStringLiteral("screen"), mode(1024, 768, 60), std::nullopt, true));
    QVERIFY(!display.clipCursor(QRect(0, 0, 10, 10)));
    QVERIFY(!display.clipCursor(std::nullopt));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_RandrDisplay)
#include "tst_RandrDisplay.moc"
