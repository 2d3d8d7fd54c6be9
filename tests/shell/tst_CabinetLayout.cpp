/*
 * Checks the arithmetic that places cabinet buttons and captions, sizes the scroll area and tells
 * a click from a drag. The layout functions are called directly with numbers and their results
 * compared, without a window or a database. Positions are in twips. The tests with a data function
 * run once per row, and the rows hold the expected outcome next to the input.
 */
#include "CabinetLayout.h"
#include "TestMain.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>

class tst_CabinetLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstStartColumn();
    void savedPlaces_data();
    void savedPlaces();
    void captionUnderItsButton();
    void scrollExtents_data();
    void scrollExtents();
    void dragThreshold_data();
    void dragThreshold();
    void dropKeepsTheGrabPoint();
};

void tst_CabinetLayout::firstStartColumn()
{
    // Three types, no saved places, a window 10000 twips wide, buttons 480
    // wide and captions 195 high under them.
    const qint32 width = 10000;
    const qint32 button = 480;
    const qint32 caption = 195;
    QList<QPoint> places;
    qint32 previousBottom = 0;
    // The bottom of a button with its caption is handed to the next call, as the column is built
    // from top to bottom. Index 0 ends at 150 + 480 + 195 = 825.
    for (qint32 index = 0; index <= 4; ++index) {
        const CabinetLayout::ButtonPlace place =
            CabinetLayout::fncButtonPlace(index, QString(), QString(), width, button, previousBottom);
        QVERIFY(place.isDefault);
        places.append(place.topLeft);
        previousBottom = place.topLeft.y() + button + caption;
    }
    QCOMPARE(places.at(0), QPoint(250, 150));
    // Index 1 starts at the top of the right-hand column, so the bottom of 825 left by index 0
    // plays no part. The left side is 10000 - 480 - 300 = 9220.
    QCOMPARE(places.at(1), QPoint(9220, 150));
    // From here on the previous bottom counts, with a gap of 45: 825 + 45 = 870.
    QCOMPARE(places.at(2), QPoint(9220, 150 + button + caption + 45));
    QCOMPARE(places.at(3).x(), 9220);
    QCOMPARE(places.at(4).y(), places.at(3).y() + button + caption + 45);
}

void tst_CabinetLayout::savedPlaces_data()
{
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QPoint>("place");

    // The texts come as top and then left, while QPoint takes the left first, so the numbers
    // change places within a row.
    QTest::newRow("top and left") << "1200" << "3400" << QPoint(3400, 1200);
    QTest::newRow("top without left") << "1200" << QString() << QPoint(50, 1200);
    // The fraction is cut off, not rounded: 99.9 gives 99.
    QTest::newRow("single-precision text") << "1234.5" << "99.9" << QPoint(99, 1234);
    // Digits at the start of a text count and the rest is dropped; a text without them gives 0. It
    // is still a saved place, not a default one.
    QTest::newRow("no number") << "abc" << "12abc" << QPoint(12, 0);
    QTest::newRow("negative, dropped off the area") << "-300" << "-20" << QPoint(-20, -300);
}

void tst_CabinetLayout::savedPlaces()
{
    QFETCH(QString, top);
    QFETCH(QString, left);
    QFETCH(QPoint, place);
    // Without saved texts index 2 would land below the previous bottom, at 700 + 45 = 745, so a
    // result that ignored the texts would stand out.
    const CabinetLayout::ButtonPlace saved = CabinetLayout::fncButtonPlace(2, top, left, 10000, 480, 700);
    QVERIFY(!saved.isDefault);
    QCOMPARE(saved.topLeft, place);
}

void tst_CabinetLayout::captionUnderItsButton()
{
    // Centred under the button: (480 - 885) / 2 is -202 in whole numbers, and the top is 500 + 480
    // = 980.
    QCOMPARE(CabinetLayout::fncPlaceLabel(QRect(1000, 500, 480, 480), QSize(885, 195)),
             QRect(1000 - 202, 980, 885, 195));
    // A caption narrower than its button is centred too.
    QCOMPARE(CabinetLayout::fncPlaceLabel(QRect(1000, 500, 480, 480), QSize(280, 195)).left(), 1100);
    // A wide caption under a button at the left edge is not cut off there.
    QCOMPARE(CabinetLayout::fncPlaceLabel(QRect(250, 150, 480, 480), QSize(1200, 390)), QRect(0, 630, 1200, 390));
    // The area that shows every caption whole.
    QCOMPARE(CabinetLayout::fncNeededArea({QRect(0, 630, 1200, 390), QRect(5000, 900, 885, 195)}),
             QSize(5885 + CabinetLayout::kFitMargin, 1095 + CabinetLayout::kFitMargin));
}

void tst_CabinetLayout::scrollExtents_data()
{
    QTest::addColumn<QList<QRect>>("captions");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<int>("hMax"); // -1: no horizontal bar
    QTest::addColumn<int>("vMax");
    QTest::addColumn<bool>("corner");

    // Inside a visible frame of 6000 x 4000 twips.
    QTest::newRow("everything fits") << QList<QRect>{QRect(100, 100, 885, 200), QRect(4000, 2000, 885, 200)}
                                     << QSize(5385, 2700) << -1 << -1 << false;
    // The right edge is 7000 + 885 = 7885. The area adds 500 and becomes 8385, but the maximum of
    // the bar leaves that margin out: 7885 - 6000 = 1885.
    QTest::newRow("dropped beyond the right edge") << QList<QRect>{QRect(7000, 100, 885, 200)} << QSize(8385, 800)
                                                   << 1885 << -1 << false;
    QTest::newRow("a long column") << QList<QRect>{QRect(100, 5000, 885, 200)} << QSize(1485, 5700) << -1 << 1200
                                   << false;
    QTest::newRow("both ways, the corner covered") << QList<QRect>{QRect(7000, 5000, 885, 200)} << QSize(8385, 5700)
                                                   << 1885 << 1200 << true;
    // With no captions the area is the margin alone.
    QTest::newRow("no captions") << QList<QRect>{} << QSize(500, 500) << -1 << -1 << false;
}

void tst_CabinetLayout::scrollExtents()
{
    QFETCH(QList<QRect>, captions);
    QFETCH(QSize, area);
    QFETCH(int, hMax);
    QFETCH(int, vMax);
    QFETCH(bool, corner);

    const QRect visible(0, 0, 6000, 4000);
    // Both bars are 255 thick.
    const CabinetLayout::ScrollLayout layout = CabinetLayout::fncScrollLayout(captions, visible, 255, 255);
    QCOMPARE(layout.area, area);
    QCOMPARE(layout.horizontal.visible, hMax >= 0);
    QCOMPARE(layout.vertical.visible, vMax >= 0);
    // The details of a bar are compared only where one is expected; -1 stands for no bar.
    if (hMax >= 0) {
        QCOMPARE(layout.horizontal.max, hMax);
        QCOMPARE(layout.horizontal.largeChange, hMax);
        // A fifth of the range, so 1885 gives steps of 377.
        QCOMPARE(layout.horizontal.smallChange, qRound(hMax / 5.0));
        QCOMPARE(layout.horizontal.rect.top(), 4000 - 255);
        // With both bars showing, each gives up 255 at its end for the corner: 6000 - 255 = 5745.
        QCOMPARE(layout.horizontal.rect.width(), corner ? 6000 - 255 : 6000);
    }
    if (vMax >= 0) {
        QCOMPARE(layout.vertical.max, vMax);
        QCOMPARE(layout.vertical.rect.left(), 6000 - 255);
        QCOMPARE(layout.vertical.rect.height(), corner ? 4000 - 255 : 4000);
    }
    QCOMPARE(layout.cornerVisible, corner);
    if (corner)
        QCOMPARE(layout.corner, QRect(6000 - 255, 4000 - 255, 255, 255));
}

void tst_CabinetLayout::dragThreshold_data()
{
    QTest::addColumn<QPoint>("moved");
    QTest::addColumn<bool>("drag");

    QTest::newRow("still") << QPoint(0, 0) << false;
    QTest::newRow("50 right stays a click") << QPoint(50, 0) << false;
    // The axes are measured apart. Diagonally this is about 70 away, yet neither axis passes 50,
    // so it stays a click.
    QTest::newRow("50 up and left stays a click") << QPoint(-50, -50) << false;
    QTest::newRow("51 right") << QPoint(51, 0) << true;
    QTest::newRow("51 left") << QPoint(-51, 0) << true;
    QTest::newRow("51 down") << QPoint(0, 51) << true;
    // One axis beyond 50 is enough, whatever the other does.
    QTest::newRow("51 up") << QPoint(10, -51) << true;
}

void tst_CabinetLayout::dragThreshold()
{
    QFETCH(QPoint, moved);
    QFETCH(bool, drag);
    const QPoint press(240, 240);
    QCOMPARE(CabinetLayout::fncDragStarts(press, press + moved), drag);
}

void tst_CabinetLayout::dropKeepsTheGrabPoint()
{
    // The grab point inside the button is taken off the drop point: 3000 - 120 = 2880 and 2000 -
    // 90 = 1910.
    QCOMPARE(CabinetLayout::fncDropCorner(QPoint(3000, 2000), QPoint(120, 90)), QPoint(2880, 1910));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_CabinetLayout)
#include "tst_CabinetLayout.moc"
