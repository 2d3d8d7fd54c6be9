/*
 * Checks which inputs CMouseEvent hands to the system, without moving the real pointer. Each test
 * builds the mouse on a fake input and a fake window system, calls it, and compares the fake's
 * sent list, in order, with the expected flags, x, y and wheel amount. Absolute positions are
 * expected scaled from pixels to 0..65535 over the screen size the fake reports. The last test
 * leaves the mouse out and checks the EnumWindow record alone.
 */
#include "CMouseEvent.h"
#include "EnumWindow.h"
#include "FakeMouseInput.h"
#include "FakeWindowSystem.h"
#include "TestMain.h"

#include <QRect>
#include <QSize>
#include <QTest>

// The mouse as the program drives it: each action is one input with the
// flags and amounts the mouse takes.
class tst_CMouseEvent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void clickDelay();
    // Qt Test pairs these two by name: actions runs once for each row that actions_data adds.
    void actions_data();
    void actions();
    void moveToAWindowsCentre();
    void windowRecord();
};

using Sent = FakeMouseInput::Sent;

void tst_CMouseEvent::clickDelay()
{
    FakeMouseInput input;
    FakeWindowSystem windows;
    CMouseEvent mouse(input, windows);
    QCOMPARE(mouse.ClickDelay(), 250);
    // A negative delay is ignored and the earlier value stays, here the starting 250.
    mouse.setClickDelay(-5);
    QCOMPARE(mouse.ClickDelay(), 250);
    mouse.setClickDelay(0);
    mouse.Click();
    QCOMPARE(input.sent, (QList<Sent>{{MouseInput::LeftDown, 0, 0, 0}, {MouseInput::LeftUp, 0, 0, 0}}));
}

void tst_CMouseEvent::actions_data()
{
    QTest::addColumn<std::function<void(CMouseEvent &)>>("action");
    QTest::addColumn<QList<Sent>>("sent");
    // 960 of 1920 and 540 of 1080 are both half of 65535, which is 32767.5; the even neighbour is
    // 32768.
    QTest::newRow("absolute move, half rounds to even")
        << std::function<void(CMouseEvent &)>([](CMouseEvent &m) { m.MoveTo(960, 540, true); })
        << QList<Sent>{{MouseInput::Move | MouseInput::Absolute, 32768, 32768, 0}};
    QTest::newRow("relative move") << std::function<void(CMouseEvent &)>([](CMouseEvent &m) { m.MoveTo(-5, 7, false); })
                                   << QList<Sent>{{MouseInput::Move, -5, 7, 0}};
    // A direction of 7 counts as -120, so three steps give 3 * -120 = -360.
    QTest::newRow("a stray direction turns down")
        << std::function<void(CMouseEvent &)>([](CMouseEvent &m) { m.TurnWheel(3, 7); })
        << QList<Sent>{{MouseInput::Wheel, 0, 0, -360}};
    QTest::newRow("wheel up") << std::function<void(CMouseEvent &)>([](CMouseEvent &m) { m.TurnWheel(2, 120); })
                              << QList<Sent>{{MouseInput::Wheel, 0, 0, 240}};
    // An unknown button number must send nothing, not fall back to another button.
    QTest::newRow("no such button") << std::function<void(CMouseEvent &)>([](CMouseEvent &m) {
        m.ButtonPress(3);
        m.ButtonRelease(8);
    }) << QList<Sent>{};
    QTest::newRow("right and middle") << std::function<void(CMouseEvent &)>([](CMouseEvent &m) {
        m.ButtonPress(2);
        m.ButtonRelease(2);
        m.ButtonPress(4);
        m.ButtonRelease(4);
    }) << QList<Sent>{{MouseInput::RightDown, 0, 0, 0},
                      {MouseInput::RightUp, 0, 0, 0},
                      {MouseInput::MiddleDown, 0, 0, 0},
                      {MouseInput::MiddleUp, 0, 0, 0}};
    // The move must come before the press, as the button inputs carry no position. The full
    // height, 1080, maps to the top of the range, 65535.
    QTest::newRow("click at a point") << std::function<void(CMouseEvent &)>([](CMouseEvent &m) {
        m.setClickDelay(0);
        m.ClickAbsolute(0, 1080);
    }) << QList<Sent>{{MouseInput::Move | MouseInput::Absolute, 0, 65535, 0},
                      {MouseInput::LeftDown, 0, 0, 0},
                      {MouseInput::LeftUp, 0, 0, 0}};
}

void tst_CMouseEvent::actions()
{
    QFETCH(std::function<void(CMouseEvent &)>, action);
    QFETCH(QList<Sent>, sent);
    FakeMouseInput input;
    FakeWindowSystem windows;
    CMouseEvent mouse(input, windows);
    // The scaled values in the rows hold only for a screen of this width.
    QCOMPARE(mouse.screenWidth(), 1920);
    action(mouse);
    QCOMPARE(input.sent, sent);
}

void tst_CMouseEvent::moveToAWindowsCentre()
{
    FakeMouseInput input;
    input.size = QSize(1000, 1000);
    FakeWindowSystem windows;
    // Left 100, right 301, top 10, bottom 20: the centre is 200, 15.
    windows.geometries[7] = {QRect(100, 10, 201, 10), QRect(101, 11, 199, 8)};
    CMouseEvent mouse(input, windows);
    mouse.MoveToWindow(7);
    // On 1000 pixels, 200 * 65535 / 1000 is 13107 exactly, and 15 * 65535 / 1000 is 983.025, sent
    // as 983.
    QCOMPARE(input.sent, (QList<Sent>{{MouseInput::Move | MouseInput::Absolute, 13107, 983, 0}}));
    // The list keeps growing, so it is emptied before window 8, which has no geometry and must
    // cause no move.
    input.sent.clear();
    mouse.MoveToWindow(8);
    QVERIFY(input.sent.isEmpty());
}

void tst_CMouseEvent::windowRecord()
{
    auto list = std::make_shared<QList<EnumWindow>>();
    EnumWindow record;
    record.setColOfWindows(list);
    record.setwindowClass(QStringLiteral("Edit"));
    record.setWindowType(QStringLiteral("child"));
    record.setWindowText(QStringLiteral("4711"));
    record.setWindowHndl(42);
    // The list stores a copy of the record, so the fields are set before this; the checks on the
    // first entry read that copy.
    list->append(record);
    QCOMPARE(record.ColOfWindows().get(), list.get());
    QCOMPARE(list->first().windowClass(), QStringLiteral("Edit"));
    QCOMPARE(list->first().WindowType(), QStringLiteral("child"));
    QCOMPARE(list->first().WindowText(), QStringLiteral("4711"));
    QCOMPARE(list->first().WindowHndl(), 42);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_CMouseEvent)
#include "tst_CMouseEvent.moc"
