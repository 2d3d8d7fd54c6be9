/*
 * Checks the free functions of dossierwindow that name tabs, write the name and value file, read
 * and write a stored window placement, and work out the moves, drops and menu of the tab strip.
 * Apart from the value file, the tests hand in plain values and compare plain results. Strip
 * positions count from 1 with the cover at 1, so the dossier tab of order n stands at position n +
 * 1. The placement, move, drop, menu and name tests take their cases from a _data slot.
 */
#include "DossierWindowLogic.h"
#include "TestMain.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace dossierwindow;

// Qt Test calls the private slots in the order declared here. A slot whose name ends in _data is
// no test itself: it fills the table for the slot it is named after, which then runs once for each
// row.
class tst_DossierWindowLogic : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keys();
    void valueFile();
    void placement_data();
    void placement();
    void placementAtClosing();
    void moveBefore_data();
    void moveBefore();
    void dropTarget_data();
    void dropTarget();
    void tabMenu_data();
    void tabMenu();
    void tabName_data();
    void tabName();
};

void tst_DossierWindowLogic::keys()
{
    QCOMPARE(fncTabKey(1234), QStringLiteral("Key1234"));
    QCOMPARE(fncTabIdOfKey(QStringLiteral("Key1234")), 1234);
    QCOMPARE(fncTabIdOfKey(QString()), 0);
    QCOMPARE(fncTreeKey(QStringLiteral("Clienten"), 1234), QStringLiteral("Clienten;TabId;1234"));
    QCOMPARE(fncQueueName(1234, QStringLiteral("J-77"), QStringLiteral("Brief"), QStringLiteral("Post in")),
             QStringLiteral("1234 Brief Post in"));
    // Without a tab id (0) the second argument takes its place at the front of the name.
    QCOMPARE(fncQueueName(0, QStringLiteral("J-77"), QStringLiteral("Brief"), QStringLiteral("Post in")),
             QStringLiteral("J-77 Brief Post in"));
    // Each pair is a left edge and a width. A tab runs up to and including its right edge and the
    // leftmost match wins: 80 is still tab 1, 81 is tab 2, 140 + 100 = 240 is tab 3, and 241 lies
    // past the strip and gives 0.
    const QList<QPair<int, int>> strip{{0, 80}, {80, 60}, {140, 100}};
    QCOMPARE(fncTabAtX(strip, 0), 1);
    QCOMPARE(fncTabAtX(strip, 80), 1);
    QCOMPARE(fncTabAtX(strip, 81), 2);
    QCOMPARE(fncTabAtX(strip, 240), 3);
    QCOMPARE(fncTabAtX(strip, 241), 0);
}

void tst_DossierWindowLogic::valueFile()
{
    QString email;
    // Each entry is split at $@$ and becomes name, tab, value, CR LF. An entry with nothing after
    // the mark still gets its line.
    const QByteArray text = fncValueFileText(
        {QStringLiteral("Naam$@$Jansen"), QStringLiteral("E-mail$@$a@b.nl"), QStringLiteral("Emailadres$@$c@d.nl"),
         QStringLiteral("Plaats$@$")},
        email);
    QCOMPARE(text, QByteArray("Naam\tJansen\r\nE-mail\ta@b.nl\r\nEmailadres\tc@d.nl\r\nPlaats\t\r\n"));
    // Two entries hold an address; the one of the last of them is returned.
    QCOMPARE(email, QStringLiteral("c@d.nl"));
    fncValueFileText({QStringLiteral("Naam$@$Jansen")}, email);
    QCOMPARE(email, QString());

    QString path;
    // An empty path asks for a new file, whose name comes back in path. A path that is already
    // filled is used again, as the second call shows.
    QCOMPARE(fncWriteValueFile(path, {QStringLiteral("Naam$@$Jansen")}, email), 0);
    QVERIFY(!path.isEmpty());
    QCOMPARE(QFileInfo(path).suffix(), QStringLiteral("txt"));
    // The mask drops the owner bits that QFile reports beside the user bits. Group and others stay
    // in the comparison, so they must have no rights at all.
    QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    const QString first = path;
    QCOMPARE(fncWriteValueFile(path, {QStringLiteral("Naam$@$De Vries")}, email), 0);
    QCOMPARE(path, first);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The whole content is compared: the line of the first call is replaced, not added to.
    QCOMPARE(file.readAll(), QByteArray("Naam\tDe Vries\r\n"));
    QVERIFY(QFile::remove(path));
}

void tst_DossierWindowLogic::placement_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<int>("stripTabs");
    QTest::addColumn<bool>("given");
    QTest::addColumn<QList<int>>("expected"); // top, left, height, width, state, tab
    QTest::newRow("top left corner, second dossier tab") << "0;0;7800;10000;0;3" << 4 << true << QList<int>{0, 0, 7800, 10000, 0, 3};
    // 9 is more than the 4 tabs of the strip, so the tab becomes 0 while the other five numbers
    // stand.
    QTest::newRow("tab beyond the strip") << "15;30;6000;9000;2;9" << 4 << true << QList<int>{15, 30, 6000, 9000, 2, 0};
    // The empty top counts as 0, the height 0 becomes 7800 and the missing width 10000. Zero is a
    // valid top or left but not a valid size.
    QTest::newRow("empty and zero sizes get the default") << ";0;0" << 4 << true << QList<int>{0, 0, 7800, 10000, 0, 0};
    QTest::newRow("negative size gets the default") << "10;10;-5;-1;0;1" << 2 << true << QList<int>{10, 10, 7800, 10000, 0, 1};
    // Text behind the leading digits is ignored and x counts as 0. The height 5000.7 is cut to
    // 5000, whereas the state 1.6 is rounded to 2. Tab 2 of 2 is kept, so the upper bound is
    // inclusive.
    QTest::newRow("leading numbers only") << "120abc;x;5000.7;8000;1.6;2" << 2 << true << QList<int>{120, 0, 5000, 8000, 2, 2};
    // Only the flag tells this row from the one with ";0;0", which gives the same six numbers.
    QTest::newRow("nothing stored") << "" << 4 << false << QList<int>{0, 0, 7800, 10000, 0, 0};
}

void tst_DossierWindowLogic::placement()
{
    QFETCH(QString, saved);
    QFETCH(int, stripTabs);
    QFETCH(bool, given);
    QFETCH(QList<int>, expected);
    const Placement placement = fncReadPlacement(saved, stripTabs);
    QCOMPARE(placement.given, given);
    QCOMPARE((QList<int>{placement.top, placement.left, placement.height, placement.width, placement.windowState,
                         placement.tabPosition}),
             expected);
}

void tst_DossierWindowLogic::placementAtClosing()
{
    // State 0 stores top, left, height and width with the state behind them; states 1 and 2 store
    // the state alone. With false as first argument the text is empty although the same numbers
    // are passed.
    QCOMPARE(fncPlacementText(true, 0, 15, 30, 6000, 9000), QStringLiteral("15;30;6000;9000;0"));
    QCOMPARE(fncPlacementText(true, 1, 15, 30, 6000, 9000), QStringLiteral("1"));
    QCOMPARE(fncPlacementText(true, 2, 15, 30, 6000, 9000), QStringLiteral("2"));
    QCOMPARE(fncPlacementText(false, 0, 15, 30, 6000, 9000), QString());
}

// The tab leaves its place before it is put back, so a target behind it shifts by one: from order
// 3, before 5 gives order 4, and before 4 gives 3, its own place. A target in front does not
// shift: before 1 gives 1.
void tst_DossierWindowLogic::moveBefore_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("newOrder");
    QTest::addColumn<int>("newPosition");
    // Four dossier tabs, the current one of order 3 at strip position 4.
    QTest::newRow("to the front") << 4 << 1 << 1 << 2;
    QTest::newRow("to the end") << 4 << 5 << 4 << 5;
    QTest::newRow("before itself") << 4 << 3 << 3 << 4;
    QTest::newRow("before the next") << 4 << 4 << 3 << 4;
    QTest::newRow("first one back") << 2 << 3 << 2 << 3;
    // A drag passes the target's strip position: the tab lands after it.
    QTest::newRow("dragged after the first dossier tab") << 5 << 2 << 2 << 3;
}

void tst_DossierWindowLogic::moveBefore()
{
    QFETCH(int, position);
    QFETCH(int, before);
    QFETCH(int, newOrder);
    QFETCH(int, newPosition);
    const TabMove move = fncMoveBefore(position, before);
    QCOMPARE(move.currentOrder, position - 1);
    QCOMPARE(move.newOrder, newOrder);
    QCOMPARE(move.newPosition, newPosition);
}

void tst_DossierWindowLogic::dropTarget_data()
{
    QTest::addColumn<int>("dragged");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("dropAfter");
    QTest::addColumn<int>("markerX");
    // Cover 0..80, tabs of 100 from 80: positions 2 (80), 3 (180), 4 (280).
    QTest::newRow("over itself") << 3 << 200 << 0 << 0;
    // Position 2 runs from 80 to 180 with its middle at 130. 170 is right of that, so the drop is
    // after 2; half of the 20 passed in the test comes off the edge at 180, which puts the marker
    // at 170.
    QTest::newRow("right half of the one before") << 3 << 170 << 2 << 170;
    // 100 is left of the middle at 130, so the drop is after position 1 and the marker stands at
    // 80 - 10 = 70.
    QTest::newRow("left half of the first") << 4 << 100 << 1 << 70;
    // Nothing goes in front of the cover: a drop on its left half still counts as after it.
    QTest::newRow("over the cover") << 4 << 20 << 1 << 70;
    QTest::newRow("beyond the last") << 2 << 500 << 4 << 370;
}

void tst_DossierWindowLogic::dropTarget()
{
    QFETCH(int, dragged);
    QFETCH(int, x);
    QFETCH(int, dropAfter);
    QFETCH(int, markerX);
    const QList<QPair<int, int>> strip{{0, 80}, {80, 100}, {180, 100}, {280, 100}};
    const DropTarget target = fncDropTarget(strip, dragged, x, 20);
    QCOMPARE(target.dropAfter, dropAfter);
    QCOMPARE(target.shown, dropAfter != 0);
    // For a drop that is not shown the markerX of the row is only a filler.
    if (target.shown)
        QCOMPARE(target.markerX, markerX);
}

void tst_DossierWindowLogic::tabMenu_data()
{
    QTest::addColumn<bool>("cover");
    QTest::addColumn<bool>("createTabs");
    QTest::addColumn<bool>("editDossiers");
    QTest::addColumn<QString>("enabled"); // add, del, rename, move, mail, upload
    QTest::newRow("dossier tab, both rights") << false << true << true << "111110";
    // Compared with the row above, losing editDossiers costs add, delete and rename. The next row
    // loses createTabs as well, which costs move; mail depends on neither.
    QTest::newRow("dossier tab, create only: move by the menu") << false << true << false << "000110";
    QTest::newRow("dossier tab, no rights") << false << false << false << "000010";
    QTest::newRow("cover, both rights: insert only") << true << true << true << "100000";
    QTest::newRow("cover, create only") << true << true << false << "000000";
}

void tst_DossierWindowLogic::tabMenu()
{
    QFETCH(bool, cover);
    QFETCH(bool, createTabs);
    QFETCH(bool, editDossiers);
    QFETCH(QString, enabled);
    // The last argument is false for each row, which is why the sixth digit stays 0. The fixed
    // call at the end passes true and expects upload.
    const TabMenu menu = fncTabMenu(cover, createTabs, editDossiers, false);
    QString shown;
    for (const bool on : {menu.add, menu.del, menu.rename, menu.move, menu.mail, menu.upload})
        shown += on ? QLatin1Char('1') : QLatin1Char('0');
    QCOMPARE(shown, enabled);
    QCOMPARE(fncTabMenu(false, true, true, true).upload, true);
}

void tst_DossierWindowLogic::tabName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "Post in" << "Post in";
    QTest::newRow("blanks around") << "  Post in " << "Post in";
    QTest::newRow("empty is refused") << "" << "";
    // The blanks are trimmed before the name is judged, so this ends as the same empty name that
    // stands for a refusal.
    QTest::newRow("blanks only are refused") << "   " << "";
    QTest::newRow("cut to fifty") << QString(60, QLatin1Char('x')) << QString(50, QLatin1Char('x'));
}

void tst_DossierWindowLogic::tabName()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QCOMPARE(fncTabName(typed), name);
}

// The class with Q_OBJECT is declared in a source file, so the moc output has to be included at
// the end, after the class is known.
ARCHIVON_TEST_GUILESS_MAIN(tst_DossierWindowLogic)
#include "tst_DossierWindowLogic.moc"
