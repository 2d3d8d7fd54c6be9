/*
 * Checks the rectangle class clsRect, including its exchange with raw memory, with windows and
 * with the pointer's clip area. The bulk runs through one table: members_data names a member, the
 * edges, the arguments and the expected text, and members turns the name into a call and compares
 * text with text. The other slots build their own rectangles, and the window and cursor slots hand
 * in fakes, so they need no real window or screen. Qt Test calls a slot once per row of the _data
 * slot named after it, and no rectangle is carried from one row to the next.
 */
#include "FakeScreens.h"
#include "FakeWindowSystem.h"
#include "TestMain.h"
#include "clsRect.h"

#include <QRect>
#include <QTest>

namespace {

// value(i) gives 0 for an index beyond the list, so a row with fewer than four edges would still
// build a rectangle, with its missing edges at 0, instead of stopping on an index assertion.
clsRect rect(const QList<int> &edges)
{
    return clsRect(edges.value(0), edges.value(1), edges.value(2), edges.value(3));
}

// Brings the answers of SameRect, IsEmpty, IsNormalised and PointInRect into the same text column
// as rectangles and numbers, so that one QCOMPARE serves the whole table.
QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

} // namespace

// Each row applies one member to a rectangle (left, top, right, bottom)
// with the row's arguments and writes what came out as text: a rectangle
// as ToString gives it, a number, or yes/no.
class tst_clsRect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void members_data();
    void members();
    // Has a slot of its own because the table cannot express a null pointer: members passes
    // FitRect the address of a rectangle it has built.
    void fitRectWithoutAFit();
    void memoryRoundTrip();
    void fromWindow_data();
    void fromWindow();
    void clipCursor();
};

void tst_clsRect::members_data()
{
    // The column types must match the QFETCH types in members, and a row streams its values in the
    // order in which the columns are added here.
    QTest::addColumn<QString>("member");
    QTest::addColumn<QList<int>>("edges");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QString>("expected");

    // Members without arguments still need an entry, because a row has to fill all four columns.
    const QVariantList none;
    // Width is right minus left and height bottom minus top, with no 1 added: 40 - 10 = 30 and 60
    // - 20 = 40.
    QTest::newRow("size of a normal rectangle") << "size" << QList{10, 20, 40, 60} << none << "30 40";
    // The sign is kept: 10 - 40 = -30 and 20 - 60 = -40.
    QTest::newRow("size of a reversed rectangle is negative") << "size" << QList{40, 60, 10, 20} << none << "-30 -40";
    // The left edge stays and the right one follows from it: 10 + 100 = 110.
    QTest::newRow("width set moves the right edge") << "setWidth" << QList{10, 20, 40, 60} << QVariantList{100}
                                                    << "(10, 20)-(110, 60)";
    // The top stays and the bottom becomes 20 + 5 = 25.
    QTest::newRow("height set moves the bottom edge") << "setHeight" << QList{10, 20, 40, 60} << QVariantList{5}
                                                      << "(10, 20)-(40, 25)";
    QTest::newRow("ratio") << "Ratio" << QList{0, 0, 300, 200} << none << "1.5";
    // -300 / 200 is -1.5, so the sign has to be dropped to arrive at 1.5.
    QTest::newRow("ratio of a reversed rectangle is positive") << "Ratio" << QList{300, 0, 0, 200} << none << "1.5";
    // Top and bottom are both 5. The height to divide by is 0, and the answer is a plain 0 instead
    // of an infinite ratio.
    QTest::newRow("ratio without height is 0") << "Ratio" << QList{0, 5, 300, 5} << none << "0";
    QTest::newRow("create") << "Create" << QList{1, 1, 1, 1} << QVariantList{-5, 6, 7, 8} << "(-5, 6)-(7, 8)";
    // Both edges of an axis move by the same amount: 1 + 10 and 3 + 10 across, 2 - 5 and 4 - 5
    // down.
    QTest::newRow("offset") << "Offset" << QList{1, 2, 3, 4} << QVariantList{10, -5} << "(11, -3)-(13, -1)";
    // Width 15 - (-5) = 20 and height 26 - 6 = 20 become the right and bottom edges once left and
    // top are 0.
    QTest::newRow("move to origin keeps the size") << "MoveToOrigin" << QList{-5, 6, 15, 26} << none
                                                   << "(0, 0)-(20, 20)";
    QTest::newRow("clone") << "Clone" << QList{1, 2, 3, 4} << none << "(1, 2)-(3, 4)";
    QTest::newRow("same rect") << "SameRect" << QList{1, 2, 3, 4} << QVariantList{1, 2, 3, 4} << "yes";
    QTest::newRow("one edge differs") << "SameRect" << QList{1, 2, 3, 4} << QVariantList{1, 2, 3, 5} << "no";
    QTest::newRow("normalise swaps both pairs") << "Normalise" << QList{30, 40, 10, 20} << none << "(10, 20)-(30, 40)";
    // Left and right are in order already and must stay; only 40 and 20 change places.
    QTest::newRow("normalise swaps only what is reversed") << "Normalise" << QList{10, 40, 30, 20} << none
                                                           << "(10, 20)-(30, 40)";
    // IsEmpty is no test for a zero area. Here width and height are both 0, while the next row has
    // no width but a height of 4 and counts as not empty.
    QTest::newRow("a point is empty") << "IsEmpty" << QList{5, 5, 5, 5} << none << "yes";
    QTest::newRow("a line is not empty") << "IsEmpty" << QList{5, 5, 5, 9} << none << "no";
    QTest::newRow("normalised") << "IsNormalised" << QList{0, 0, 1, 1} << none << "yes";
    // Left equal to right is enough for a no, although nothing is reversed.
    QTest::newRow("without width not normalised") << "IsNormalised" << QList{0, 0, 0, 1} << none << "no";

    // Takes the larger of the left and top edges and the smaller of the right and bottom ones:
    // max(0, 50), max(0, 60), min(100, 150), min(100, 160).
    QTest::newRow("intersect overlapping") << "Intersect" << QList{0, 0, 100, 100} << QVariantList{50, 60, 150, 160}
                                           << "(50, 60)-(100, 100)";
    // max(0, 100) and min(100, 200) are both 100, a strip without width. It comes back as all
    // zeros, not as (100, 0)-(100, 100).
    QTest::newRow("intersect touching edges is empty") << "Intersect" << QList{0, 0, 100, 100}
                                                       << QVariantList{100, 0, 200, 100} << "(0, 0)-(0, 0)";
    QTest::newRow("intersect apart is empty") << "Intersect" << QList{0, 0, 10, 10} << QVariantList{20, 20, 30, 30}
                                              << "(0, 0)-(0, 0)";
    // The argument is not put in order first; with its edges swapped the result would be (20,
    // 20)-(80, 80).
    QTest::newRow("intersect with a reversed rectangle is empty")
        << "Intersect" << QList{0, 0, 100, 100} << QVariantList{80, 80, 20, 20} << "(0, 0)-(0, 0)";
    // The cover spans the full height, from -10 to 110, so the rest is still one rectangle. Its
    // left edge moves to the cover's right edge, 30.
    QTest::newRow("subtract a cover of the left side") << "Subtract" << QList{0, 0, 100, 100}
                                                       << QVariantList{-10, -10, 30, 110} << "(30, 0)-(100, 100)";
    // A cover from exactly 0 to 100 is high enough; it need not stick out at the top or bottom.
    QTest::newRow("subtract a cover of the right side") << "Subtract" << QList{0, 0, 100, 100}
                                                        << QVariantList{70, 0, 200, 100} << "(0, 0)-(70, 100)";
    QTest::newRow("subtract a cover of the top") << "Subtract" << QList{0, 0, 100, 100}
                                                 << QVariantList{0, -5, 100, 25} << "(0, 25)-(100, 100)";
    QTest::newRow("subtract a cover of the bottom") << "Subtract" << QList{0, 0, 100, 100}
                                                    << QVariantList{-1, 90, 101, 200} << "(0, 0)-(100, 90)";
    // Taking out a hole, or the corner of the next row, would leave a shape that is no single
    // rectangle, so the full one is expected back.
    QTest::newRow("subtract a hole leaves it whole") << "Subtract" << QList{0, 0, 100, 100}
                                                     << QVariantList{40, 40, 60, 60} << "(0, 0)-(100, 100)";
    QTest::newRow("subtract a corner leaves it whole") << "Subtract" << QList{0, 0, 100, 100}
                                                       << QVariantList{50, 50, 150, 150} << "(0, 0)-(100, 100)";
    QTest::newRow("subtract all leaves nothing") << "Subtract" << QList{10, 10, 20, 20}
                                                 << QVariantList{0, 0, 100, 100} << "(0, 0)-(0, 0)";
    // The smallest left and top and the largest right and bottom: min(0, 20), min(0, -5), max(10,
    // 30), max(10, 5).
    QTest::newRow("union") << "Union" << QList{0, 0, 10, 10} << QVariantList{20, -5, 30, 5} << "(0, -5)-(30, 10)";
    // The first rectangle has a height but no width. IsEmpty does not call such a line empty, yet
    // Union leaves it out; counted in, it would pull the left edge to 0 and the bottom to 10.
    QTest::newRow("union with an empty one") << "Union" << QList{0, 0, 0, 10} << QVariantList{20, -5, 30, 5}
                                             << "(20, -5)-(30, 5)";
    // A reversed rectangle counts as empty here just as the point does, and the result is all
    // zeros, not a position taken from either.
    QTest::newRow("union of two empty ones") << "Union" << QList{5, 5, 5, 5} << QVariantList{7, 7, 1, 1}
                                             << "(0, 0)-(0, 0)";
    // Each edge moves outwards, so the width grows by twice the first argument: 10 - 2 = 8 and 20
    // + 2 = 22.
    QTest::newRow("inflate") << "Inflate" << QList{10, 10, 20, 20} << QVariantList{2, 3} << "(8, 7)-(22, 23)";
    QTest::newRow("inflate by less than nothing shrinks") << "Inflate" << QList{10, 10, 20, 20}
                                                          << QVariantList{-2, -1} << "(12, 11)-(18, 19)";

    // 0.5, 1.5, 2.5 and 3.5 round to 0, 2, 2 and 4.
    QTest::newRow("rescale every edge, halves to even") << "ReScale" << QList{1, 3, 5, 7} << QVariantList{0.5, false}
                                                        << "(0, 2)-(2, 4)";
    // -2.5, -1.5, -0.5 and 0.5 round to -2, -2, 0 and 0. Rounding halves away from zero would give
    // -3, -2, -1 and 1.
    QTest::newRow("rescale negative halves to even") << "ReScale" << QList{-5, -3, -1, 1} << QVariantList{0.5, false}
                                                     << "(-2, -2)-(0, 0)";
    // Left and top stay and the size is scaled instead of the edges: 5 * 0.5 = 2.5 gives 2 and 7 *
    // 0.5 = 3.5 gives 4, so the far corner is (12, 14).
    QTest::newRow("rescale keeping the position") << "ReScale" << QList{10, 10, 15, 17} << QVariantList{0.5, true}
                                                  << "(10, 10)-(12, 14)";
    // 1.25, 2.5, 3.75 and 5 round to 1, 2, 4 and 5.
    QTest::newRow("rescale up") << "ReScale" << QList{1, 2, 3, 4} << QVariantList{1.25, false} << "(1, 2)-(4, 5)";
    QTest::newRow("point inside") << "PointInRect" << QList{0, 0, 10, 10} << QVariantList{5, 5} << "yes";
    // The left edge belongs to the rectangle and the right and bottom ones do not, so with edges
    // at 0 and 10 the x values inside run from 0 to 9.
    QTest::newRow("point on the left edge is inside") << "PointInRect" << QList{0, 0, 10, 10} << QVariantList{0, 9}
                                                      << "yes";
    QTest::newRow("point on the right edge is outside") << "PointInRect" << QList{0, 0, 10, 10}
                                                        << QVariantList{10, 5} << "no";
    QTest::newRow("point on the bottom edge is outside") << "PointInRect" << QList{0, 0, 10, 10}
                                                         << QVariantList{5, 10} << "no";
    QTest::newRow("text") << "ToString" << QList{1, -2, 3, 4} << none << "(1, -2)-(3, 4)";

    // FitRect: this rectangle, then the other's edges, the alignments and
    // the fit mode.
    QTest::newRow("fit the smaller scale, centred")
        << "FitRect" << QList{0, 0, 200, 100} << QVariantList{0, 0, 50, 50, 1, 1, 0} << "(50, 0)-(150, 100)";
    // The scales are 200 / 50 = 4 and 100 / 50 = 2. Mode 1 takes 4, which makes 200 by 200, and
    // centring puts the top at (100 - 200) / 2 = -50. Mode 0 in the row before takes 2.
    QTest::newRow("fit the larger scale, centred beyond the top")
        << "FitRect" << QList{0, 0, 200, 100} << QVariantList{0, 0, 50, 50, 1, 1, 1} << "(0, -50)-(200, 150)";
    // 200 / 100 = 2 turns 100 by 20 into 200 by 40. Alignment 0 means the near edge, 1 the centre
    // and 2 the far one, so the top is 100 - 40 = 60.
    QTest::newRow("fit mode of another value takes the horizontal scale, far edge")
        << "FitRect" << QList{0, 0, 200, 100} << QVariantList{0, 0, 100, 20, 0, 2, 5} << "(0, 60)-(200, 100)";
    // The low byte of 0x400 is 0, so this behaves like mode 0 and takes the smaller scale, 2.
    QTest::newRow("fit mode's low byte counts") << "FitRect" << QList{0, 0, 200, 100}
                                                << QVariantList{0, 0, 50, 50, 0, 0, 0x400} << "(0, 0)-(100, 100)";
    // Both scales are 10. The other rectangle's own position, 5 and 5, has no effect; the result
    // starts at this rectangle's corner.
    QTest::newRow("fit of a rectangle away from the origin")
        << "FitRect" << QList{10, 20, 110, 70} << QVariantList{5, 5, 15, 10, 0, 0, 0} << "(10, 20)-(110, 70)";
    // The low byte is 0 here too, which alone would scale by 100 / 50 = 2. Bit 8 overrides that:
    // the size stays 50 by 50 and the left edge is 300 - 50 = 250.
    QTest::newRow("bit 8 of the fit mode: no scaling, far edge")
        << "FitRect" << QList{100, 100, 300, 200} << QVariantList{10, 10, 60, 60, 2, 0, 0x100}
        << "(250, 100)-(300, 150)";
    // (101 - 50) / 2 = 25.5 becomes 25 and (100 - 151) / 2 = -25.5 becomes -25, not -26. The size
    // stays 50 by 151, so 0x200 does not scale either.
    QTest::newRow("centring truncates toward zero")
        << "FitRect" << QList{0, 0, 101, 100} << QVariantList{0, 0, 50, 151, 1, 1, 0x200} << "(25, -25)-(75, 126)";
    // A negative width gives no usable scale. FitRect then returns an empty optional, which
    // members writes as "none".
    QTest::newRow("no fit into a reversed rectangle") << "FitRect" << QList{100, 0, 0, 100}
                                                      << QVariantList{0, 0, 50, 50, 0, 0, 0} << "none";
    QTest::newRow("no fit of a reversed rectangle") << "FitRect" << QList{0, 0, 100, 100}
                                                    << QVariantList{50, 0, 0, 50, 0, 0, 0} << "none";
}

// Finds the row's member in a chain of name comparisons. For members such as Offset or Normalise
// the rectangle itself is read back after the call. For Intersect, Subtract, Union and ReScale
// only the returned rectangle counts, and what r holds afterwards is not looked at.
void tst_clsRect::members()
{
    QFETCH(QString, member);
    QFETCH(QList<int>, edges);
    QFETCH(QVariantList, arguments);
    QFETCH(QString, expected);

    clsRect r = rect(edges);
    // A missing argument becomes 0, so a row lists only what its member takes.
    const auto arg = [&arguments](int i) { return arguments.value(i).toInt(); };
    // Built for every row, even where the arguments are no edges: for setWidth with 100 it is
    // (100, 0, 0, 0) and goes unused.
    const clsRect other(arg(0), arg(1), arg(2), arg(3));
    QString actual;
    // In the branches below that use a comma, the left side is complete before the right one
    // starts, so ToString sees the changed rectangle.
    if (member == QLatin1String("size"))
        actual = QStringLiteral("%1 %2").arg(r.Width()).arg(r.Height());
    else if (member == QLatin1String("setWidth"))
        r.setWidth(arg(0)), actual = r.ToString();
    else if (member == QLatin1String("setHeight"))
        r.setHeight(arg(0)), actual = r.ToString();
    else if (member == QLatin1String("Ratio"))
        actual = QString::number(r.Ratio());
    else if (member == QLatin1String("Create"))
        r.Create(arg(0), arg(1), arg(2), arg(3)), actual = r.ToString();
    else if (member == QLatin1String("Offset"))
        r.Offset(arg(0), arg(1)), actual = r.ToString();
    else if (member == QLatin1String("MoveToOrigin"))
        r.MoveToOrigin(), actual = r.ToString();
    else if (member == QLatin1String("Clone"))
        actual = r.Clone().ToString();
    else if (member == QLatin1String("SameRect"))
        actual = yesNo(r.SameRect(other));
    else if (member == QLatin1String("Normalise"))
        r.Normalise(), actual = r.ToString();
    else if (member == QLatin1String("IsEmpty"))
        actual = yesNo(r.IsEmpty());
    else if (member == QLatin1String("IsNormalised"))
        actual = yesNo(r.IsNormalised());
    else if (member == QLatin1String("Intersect"))
        actual = r.Intersect(other).ToString();
    else if (member == QLatin1String("Subtract"))
        actual = r.Subtract(other).ToString();
    else if (member == QLatin1String("Union"))
        actual = r.Union(other).ToString();
    else if (member == QLatin1String("Inflate"))
        r.Inflate(arg(0), arg(1)), actual = r.ToString();
    else if (member == QLatin1String("ReScale"))
        actual = r.ReScale(arguments.value(0).toDouble(), arguments.value(1).toBool()).ToString();
    else if (member == QLatin1String("PointInRect"))
        actual = yesNo(r.PointInRect(arg(0), arg(1)));
    else if (member == QLatin1String("ToString"))
        actual = r.ToString();
    else if (member == QLatin1String("FitRect")) {
        // The first four arguments went into other; 4 and 5 are the horizontal and vertical
        // alignment and 6 is the fit mode.
        const std::optional<clsRect> fitted = r.FitRect(&other, arg(4), arg(5), arg(6));
        actual = fitted ? fitted->ToString() : QStringLiteral("none");
    } else
        QFAIL("unknown member in the table");
    // QFAIL leaves the slot, so a misspelt member name never gets here with an empty text.
    QCOMPARE(actual, expected);
}

void tst_clsRect::fitRectWithoutAFit()
{
    // The rectangle to fit into is a normal one, so the null pointer alone must cause the empty
    // result.
    QVERIFY(!clsRect(0, 0, 10, 10).FitRect(nullptr, 1, 1, 0));
}

void tst_clsRect::memoryRoundTrip()
{
    // Four 32-bit edges in the order left, top, right, bottom.
    const qint32 system[4] = {-1, 2, 300, 400};
    clsRect r;
    QVERIFY(r.FromUDTPtr(system));
    QCOMPARE(r, clsRect(-1, 2, 300, 400));
    // Zeroed first, so that an edge ToUDTPtr failed to write shows up in the comparison.
    qint32 back[4] = {};
    QVERIFY(r.ToUDTPtr(back));
    QCOMPARE(QList<qint32>(back, back + 4), QList<qint32>(system, system + 4));
    // A null pointer is refused with false in both directions, and the last comparison makes sure
    // that r was not cleared on the way.
    QVERIFY(!r.FromUDTPtr(nullptr));
    QVERIFY(!r.ToUDTPtr(nullptr));
    QCOMPARE(r, clsRect(-1, 2, 300, 400));
}

// client picks one of the fake window's two rectangles; onScreen decides between screen
// coordinates and the same size moved to 0, 0.
void tst_clsRect::fromWindow_data()
{
    QTest::addColumn<bool>("client");
    QTest::addColumn<bool>("onScreen");
    QTest::addColumn<QString>("expected");

    // QRect is given left, top, width and height, while the text shows edges: 90 + 420 = 510 and
    // 30 + 300 = 330.
    QTest::newRow("outer rectangle on the screen") << false << true << "(90, 30)-(510, 330)";
    QTest::newRow("outer rectangle from the origin") << false << false << "(0, 0)-(420, 300)";
    QTest::newRow("client area on the screen") << true << true << "(100, 60)-(500, 320)";
    QTest::newRow("client area from the origin") << true << false << "(0, 0)-(400, 260)";
}

void tst_clsRect::fromWindow()
{
    QFETCH(bool, client);
    QFETCH(bool, onScreen);
    QFETCH(QString, expected);

    FakeWindowSystem windows;
    // The outer rectangle comes first, the client area second. They differ in position and in
    // size, so mixing them up fails in all four rows.
    windows.geometries.insert(7, {QRect(90, 30, 420, 300), QRect(100, 60, 400, 260)});
    // These edges match no row, so a FromWindow that returns true without writing anything fails.
    clsRect r(1, 2, 3, 4);
    QVERIFY(r.FromWindow(7, client, onScreen, windows));
    QCOMPARE(r.ToString(), expected);

    // There is no window 8. The call must say so and keep the edges that the call before it has
    // set.
    QVERIFY(!r.FromWindow(8, client, onScreen, windows));
    QCOMPARE(r.ToString(), expected);
}

void tst_clsRect::clipCursor()
{
    FakeScreens screens({QRect(0, 0, 1920, 1080)});
    // Reversed on both axes. The clip recorded below starts at (100, 50) and is 300 - 100 = 200
    // wide and 200 - 50 = 150 high, so the edges are put in order first.
    QVERIFY(clsRect(300, 200, 100, 50).ClipCursor(false, screens));
    // With true the pointer is let go, which the fake records as no rectangle at all.
    QVERIFY(clsRect().ClipCursor(true, screens));
    // The extra parentheses keep the preprocessor from splitting the list at its commas into
    // further macro arguments.
    QCOMPARE(screens.clips, (QList<std::optional<QRect>>{QRect(100, 50, 200, 150), std::nullopt}));

    // When the screens refuse the clip, the caller must get false.
    screens.canClip = false;
    QVERIFY(!clsRect(0, 0, 10, 10).ClipCursor(false, screens));
    // Without a window system there is no pointer to hold.
    QVERIFY(!clsRect(0, 0, 10, 10).ClipCursor(false));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsRect)
#include "tst_clsRect.moc"
