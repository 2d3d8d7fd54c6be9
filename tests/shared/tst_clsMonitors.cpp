/*
 * Tests the monitor and display mode classes against made-up screens and windows, so that the
 * outcome does not depend on the machine's own displays. Most tests start from the same layout of
 * two monitors, change the list or the modes of the fake where needed, and build clsMonitors or a
 * single clsMonitor on it. The fake answers the questions and also records each requested mode
 * change, which the test reads back afterwards. What the monitor objects hold is a snapshot: a
 * change in the list of screens is seen after ReQuery.
 */
#include "FakeScreens.h"
#include "FakeWindowSystem.h"
#include "TestMain.h"
#include "clsMonitors.h"
#include "modMultiMon.h"

#include <QPoint>
#include <QRect>
#include <QSignalSpy>
#include <QTest>

using Mode = Screens::Mode;

namespace {

// Side by side: the primary monitor with a panel at its bottom, and a
// smaller one to its right.
FakeScreens twoMonitors()
{
    FakeScreens screens;
    // The second rectangle is the work area: 1080 - 1040 leaves 40 pixels for the panel.
    screens.addScreen(QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040));
    // This monitor is 1024 high against 1080 for the first, so there are 56 rows below it that
    // belong to no monitor. The rows "point below the second" use that gap.
    screens.addScreen(QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024));
    return screens;
}

// Depth is always 32, with no rotation and no fixed output, so the tests that use this differ in
// size and frequency alone.
Mode mode(qint32 width, qint32 height, qint32 frequency)
{
    return {width, height, 32, frequency, 0, 0};
}

} // namespace

// There is no init here: each test makes its own fakes, and nothing is carried over from one to
// the next.
class tst_clsMonitors : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void monitorsInOrder();
    void noMonitors();
    void reQueryReadsAgain();
    void monitorFor_data();
    void monitorFor();
    void modesUpToTheFirstThatIsNotWhole();
    void monitorThatWentAway();
    void switchingModes();
    void displayModeText_data();
    void displayModeText();
    void displayModeValidity();
};

void tst_clsMonitors::monitorsInOrder()
{
    const FakeScreens screens = twoMonitors();
    // The handles count from 1 and the names from 0, so monitor 1 is called "screen 0".
    QCOMPARE(modMultiMon::fncGetMonitors(screens), (QList<Screens::MonitorId>{1, 2}));

    const clsMonitors monitors(screens);
    QCOMPARE(monitors.Count(), 2);
    const clsMonitor *first = monitors.Item(0);
    QVERIFY(first);
    QCOMPARE(first->hMonitor(), Screens::MonitorId(1));
    QCOMPARE(first->DisplayName(), QStringLiteral("screen 0"));
    QCOMPARE(first->Area(), std::optional(clsRect(0, 0, 1920, 1080)));
    QCOMPARE(first->WorkArea(), std::optional(clsRect(0, 0, 1920, 1040)));
    QVERIFY(first->PrimaryDisplay());
    QVERIFY(first->AttachedToDesktop());
    QVERIFY(!first->MirroringDriver());
    // clsRect takes the right and bottom edges where QRect takes width and height: 1920 + 1280 =
    // 3200.
    QCOMPARE(monitors.Item(1)->Area(), std::optional(clsRect(1920, 0, 3200, 1024)));
    QVERIFY(!monitors.Item(1)->PrimaryDisplay());
    // An index outside the list gives a null pointer, on both sides of the range.
    QVERIFY(!monitors.Item(-1));
    QVERIFY(!monitors.Item(2));
    // Compares pointers: the primary monitor is the very item in the list and not a copy of it.
    QCOMPARE(monitors.PrimaryMonitor(), first);
    // The smallest rectangle around both monitors: as wide as the two together, 3200, and as high
    // as the taller one, 1080.
    QCOMPARE(monitors.Area(), clsRect(0, 0, 3200, 1080));

    QStringList names;
    for (const clsMonitor &monitor : monitors)
        names << monitor.DisplayName();
    QCOMPARE(names, (QStringList{"screen 0", "screen 1"}));
}

void tst_clsMonitors::noMonitors()
{
    // The extra parentheses are needed. Without them C++ reads this line as the declaration of a
    // function called monitors.
    const clsMonitors monitors((FakeScreens()));
    QCOMPARE(monitors.Count(), 0);
    QVERIFY(!monitors.PrimaryMonitor());
    QCOMPARE(monitors.Area(), clsRect());
    QVERIFY(!monitors.FromPoint(0, 0, clsMonitors::MonitorDefaultToNearest));
    // The program without a window system has none either.
    QCOMPARE(clsMonitors().Count(), 0);
}

void tst_clsMonitors::reQueryReadsAgain()
{
    FakeScreens screens = twoMonitors();
    clsMonitors monitors(screens);
    QSignalSpy reQueried(&monitors, &clsMonitors::EvReQuery);
    // The fake changes after the list was built. Count stays 2 until ReQuery reads the same
    // screens object again, so the list refers to that object and has no copy of it.
    screens.list.removeFirst();
    QCOMPARE(monitors.Count(), 2);
    monitors.ReQuery();
    QCOMPARE(reQueried.count(), 1);
    QCOMPARE(monitors.Count(), 1);
    // The monitor that is left was not the primary one, and it does not become so by being the
    // last.
    QVERIFY(!monitors.PrimaryMonitor());
}

// The flags decide what happens when no monitor is hit: nothing, the primary monitor or the
// nearest one. For points only the corner of the rectangle is used.
void tst_clsMonitors::monitorFor_data()
{
    QTest::addColumn<QString>("place"); // "point", "rect" or "window"
    QTest::addColumn<QRect>("where");
    QTest::addColumn<qint32>("flags");
    QTest::addColumn<QString>("expected"); // the monitor's name, or "none"

    const qint32 null = clsMonitors::MonitorDefaultToNull;
    const qint32 primary = clsMonitors::MonitorDefaultToPrimary;
    const qint32 nearest = clsMonitors::MonitorDefaultToNearest;
    QTest::newRow("point on the second monitor") << "point" << QRect(2000, 10, 1, 1) << null << "screen 1";
    QTest::newRow("point on the first pixel of the second") << "point" << QRect(1920, 0, 1, 1) << null << "screen 1";
    QTest::newRow("point below the second, none") << "point" << QRect(2000, 1050, 1, 1) << null << "none";
    QTest::newRow("point below the second, primary") << "point" << QRect(2000, 1050, 1, 1) << primary << "screen 0";
    // The point lies about 26 pixels below the second monitor but 80 to the right of the first, so
    // the second is nearer.
    QTest::newRow("point below the second, nearest") << "point" << QRect(2000, 1050, 1, 1) << nearest << "screen 1";
    QTest::newRow("point far left, nearest") << "point" << QRect(-500, 500, 1, 1) << nearest << "screen 0";
    // The rectangle runs from 1800 to 2200: 120 pixels of its width are on the first monitor and
    // 280 on the second. In the next row, from 1700 to 2100, it is 220 against 180.
    QTest::newRow("rectangle mostly on the second") << "rect" << QRect(1800, 100, 400, 300) << null << "screen 1";
    QTest::newRow("rectangle mostly on the first") << "rect" << QRect(1700, 100, 400, 300) << null << "screen 0";
    QTest::newRow("rectangle off every monitor, nearest") << "rect" << QRect(2500, 1100, 50, 50) << nearest
                                                          << "screen 1";
    QTest::newRow("window on the second") << "window" << QRect(2100, 100, 400, 300) << null << "screen 1";
    QTest::newRow("window that is gone") << "window" << QRect() << null << "none";
    // A window that is gone has no place to measure a distance from, so the primary monitor is
    // given instead.
    QTest::newRow("window that is gone, nearest is the primary") << "window" << QRect() << nearest << "screen 0";
}

void tst_clsMonitors::monitorFor()
{
    QFETCH(QString, place);
    QFETCH(QRect, where);
    QFETCH(qint32, flags);
    QFETCH(QString, expected);

    const FakeScreens screens = twoMonitors();
    const clsMonitors monitors(screens);
    FakeWindowSystem windows;
    // A null rectangle leaves window 5 without geometry, and that is how these rows make a window
    // that is gone.
    if (!where.isNull())
        windows.geometries.insert(5, {where, where});
    const std::optional<clsMonitor> found
        = place == QLatin1String("point") ? monitors.FromPoint(where.x(), where.y(), flags)
        : place == QLatin1String("rect")  ? monitors.FromRect(clsRect::fromQRect(where), flags)
                                          : monitors.FromWindow(5, flags, windows);
    QCOMPARE(found ? found->DisplayName() : QStringLiteral("none"), expected);
}

void tst_clsMonitors::modesUpToTheFirstThatIsNotWhole()
{
    FakeScreens screens = twoMonitors();
    // The third mode has frequency 0 and is not whole. The list ends there, so the count is 2 and
    // the fourth mode is not reached, although it is whole itself.
    screens.modes.insert(QStringLiteral("screen 0"),
                         {mode(1920, 1080, 60), mode(1280, 1024, 75), mode(1024, 768, 0), mode(800, 600, 60)});
    screens.current.insert(QStringLiteral("screen 0"), mode(1920, 1080, 60));
    screens.preferred.insert(QStringLiteral("screen 0"), mode(1280, 1024, 75));

    const clsMonitors monitors(screens);
    const clsMonitor &monitor = *monitors.Item(0);
    QCOMPARE(monitor.DisplayModeCount(), 2);
    QCOMPARE(monitor.DisplayMode(1)->ToString(), QStringLiteral("1280 * 1024 * 32 (75 Htz)"));
    QVERIFY(!monitor.DisplayMode(2));
    QVERIFY(!monitor.DisplayMode(-1));
    QStringList texts;
    for (const clsDisplayMode &displayMode : monitor)
        texts << displayMode.ToString();
    QCOMPARE(texts, (QStringList{"1920 * 1080 * 32 (60 Htz)", "1280 * 1024 * 32 (75 Htz)"}));
    QCOMPARE(monitor.CurrentDisplayMode()->ToString(), QStringLiteral("1920 * 1080 * 32 (60 Htz)"));
    // The mode called the registry's is the one the screens give as preferred, here different from
    // the current one so that a mix-up would show.
    QCOMPARE(monitor.RegistryDisplayMode()->ToString(), QStringLiteral("1280 * 1024 * 32 (75 Htz)"));

    // The second monitor's server tells no modes.
    QCOMPARE(monitors.Item(1)->DisplayModeCount(), 0);
    // With no modes known the answers are a count of 0 and empty results, not a mode filled with
    // zeros.
    QVERIFY(!monitors.Item(1)->CurrentDisplayMode());
    QVERIFY(!monitors.Item(1)->RegistryDisplayMode());
}

void tst_clsMonitors::monitorThatWentAway()
{
    FakeScreens screens = twoMonitors();
    screens.current.insert(QStringLiteral("screen 0"), mode(1920, 1080, 60));
    clsMonitor monitor(screens);
    // A single monitor is tied to its screen by the handle; the name is there right after the
    // handle is set.
    monitor.setHMonitor(1);
    QCOMPARE(monitor.DisplayName(), QStringLiteral("screen 0"));

    screens.list.removeFirst();
    monitor.ReQuery();
    // The handle stays after the screen has gone, while everything that was read through it is
    // emptied. Asking to move the screen is then refused.
    QCOMPARE(monitor.hMonitor(), Screens::MonitorId(1));
    QVERIFY(monitor.DisplayName().isEmpty());
    QVERIFY(!monitor.Area());
    QVERIFY(!monitor.WorkArea());
    QVERIFY(!monitor.PrimaryDisplay());
    QVERIFY(!monitor.AttachedToDesktop());
    QVERIFY(!monitor.CurrentDisplayMode());
    QVERIFY(!monitor.MoveScreen(0, 0, true));
}

void tst_clsMonitors::switchingModes()
{
    FakeScreens screens = twoMonitors();
    screens.modes.insert(QStringLiteral("screen 0"), {mode(1920, 1080, 60), mode(1280, 1024, 75)});
    screens.current.insert(QStringLiteral("screen 0"), mode(1920, 1080, 60));
    const clsMonitors monitors(screens);
    const clsMonitor &monitor = *monitors.Item(0);

    clsDisplayMode wanted = *monitor.DisplayMode(1);
    QVERIFY(monitor.SetDisplayMode(&wanted, true));
    QVERIFY(monitor.SetDisplayMode(&wanted, false));
    // No mode in the list has 85 Htz, so the screens refuse it, even as a test.
    wanted.setFrequency(85);
    QVERIFY(!monitor.SetDisplayMode(&wanted, true));
    QVERIFY(!monitor.SetDisplayMode(nullptr, true));
    QVERIFY(monitor.MoveScreen(-1280, 0, true));

    // Five calls were made but four are recorded: the refused 85 Htz is among them, the null mode
    // is not, as there is nothing to pass on. The move is therefore entry 3.
    QCOMPARE(screens.modeChanges.size(), 4);
    const FakeScreens::ModeChange &test = screens.modeChanges.at(0);
    QCOMPARE(test.name, QStringLiteral("screen 0"));
    QCOMPARE(test.mode, mode(1280, 1024, 75));
    // A change of mode leaves the position open, so the monitor is not moved to 0, 0 by accident.
    QCOMPARE(test.position, std::nullopt);
    QVERIFY(test.testOnly);
    QVERIFY(!screens.modeChanges.at(1).testOnly);
    const FakeScreens::ModeChange &move = screens.modeChanges.at(3);
    // A move sends the current mode along with the new position. It is still 1920 * 1080, because
    // the fake records an accepted change without making it the current mode.
    QCOMPARE(move.mode, mode(1920, 1080, 60));
    QCOMPARE(move.position, std::optional(QPoint(-1280, 0)));
    QVERIFY(move.testOnly);
}

// The orientation counts quarter turns, so 3 gives 3 * 90 = 270°, and 0 adds nothing to the text.
// Width and height are shown as given and are not exchanged for a turned screen.
void tst_clsMonitors::displayModeText_data()
{
    QTest::addColumn<Mode>("values");
    QTest::addColumn<QString>("expected");

    QTest::newRow("plain") << Mode{1024, 768, 32, 60, 0, 0} << "1024 * 768 * 32 (60 Htz)";
    QTest::newRow("turned a quarter") << Mode{768, 1024, 16, 75, 1, 0} << "768 * 1024 * 16 (75 Htz) 90°";
    QTest::newRow("stretched") << Mode{800, 600, 8, 60, 0, 1} << "800 * 600 * 8 (60 Htz), Stretch fixed output";
    QTest::newRow("turned and centred") << Mode{640, 480, 24, 50, 3, 2}
                                        << "640 * 480 * 24 (50 Htz) 270°, Center fixed output";
}

void tst_clsMonitors::displayModeText()
{
    QFETCH(Mode, values);
    QFETCH(QString, expected);
    clsDisplayMode displayMode;
    // Create takes depth and frequency in narrower types than Mode has, hence the casts. The
    // comparison with toMode below shows that no value is lost on the way.
    displayMode.Create(values.width, values.height, quint8(values.depth), qint16(values.frequency), values.orientation,
                       values.fixedOutput);
    QCOMPARE(displayMode.ToString(), expected);
    QCOMPARE(displayMode.toMode(), values);
}

void tst_clsMonitors::displayModeValidity()
{
    const clsDisplayMode whole = clsDisplayMode::fromMode(mode(1024, 768, 60));
    QVERIFY(whole.IsValid());
    // Each of these modes has one zero, in turn the width, height, depth and frequency; a single
    // zero is enough to make a mode invalid.
    for (const Mode &part : {Mode{0, 768, 32, 60, 0, 0}, Mode{1024, 0, 32, 60, 0, 0}, Mode{1024, 768, 0, 60, 0, 0},
                             Mode{1024, 768, 32, 0, 0, 0}})
        QVERIFY(!clsDisplayMode::fromMode(part).IsValid());

    clsDisplayMode other = whole;
    QVERIFY(whole.SameMode(&other));
    // Size, depth and frequency are still equal here, so the orientation counts in the comparison
    // as well.
    other.setDisplayOrientation(2);
    QVERIFY(!whole.SameMode(&other));
    QVERIFY(!whole.SameMode(nullptr));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsMonitors)
#include "tst_clsMonitors.moc"
