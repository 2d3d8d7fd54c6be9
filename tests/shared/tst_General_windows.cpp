/*
 * Runs a window title search against a fixed list of fake windows, so no real desktop is needed.
 * The data function fills both the shared window list and the rows, and Qt Test calls it before
 * the test function, which then runs once per row. Each row checks two results: the returned id, 0
 * when nothing matches, and the title argument.
 */
#include "FakeWindowSystem.h"
#include "General.h"
#include "TestMain.h"

#include <QTest>

namespace {

// 258 characters: 250 times a, 5 times b, then XYZ. The first 255 end just before XYZ, so that
// part must not be found, while "aab" at index 248 must.
const QString longTitle = QString(250, QLatin1Char('a')) + QStringLiteral("bbbbbXYZ");

} // namespace

class tst_General_windows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findWindowByTitle_data();
    void findWindowByTitle();

private:
    FakeWindowSystem m_windows;
};

void tst_General_windows::findWindowByTitle_data()
{
    // Topmost first.
    m_windows.windows = {
        {10, QString(), QStringLiteral("Desktop"), false},
        {11, QStringLiteral("Medicom details"), QStringLiteral("Dialog"), true},
        {12, QStringLiteral("Medicom - Patient 123"), QStringLiteral("Medicom"), false},
        {13, QStringLiteral("ClickYes Pro"), QString(), false},
        {14, longTitle, QString(), false},
        {15, QStringLiteral("Another MEDICOM window"), QString(), false},
    };

    QTest::addColumn<QString>("part");
    QTest::addColumn<QString>("title");
    QTest::addColumn<quintptr>("expectedId");
    QTest::addColumn<QString>("expectedTitle");

    // Window 11 also contains the text and lies higher, but it is owned; 12 then wins over 15.
    QTest::newRow("part in other case, first in stacking order")
        << "mediCOM" << "before" << quintptr(12) << "Medicom - Patient 123";
    QTest::newRow("owned window never matches") << "details" << "before" << quintptr(0) << "before";
    QTest::newRow("empty part finds no window") << "" << "before" << quintptr(0) << "before";
    QTest::newRow("notgiven keeps the title argument") << "clickyes" << "notgiven" << quintptr(13) << "notgiven";
    QTest::newRow("no match leaves the title as it was") << "DARE" << "before" << quintptr(0) << "before";
    QTest::newRow("text past 255 characters is not compared") << "XYZ" << "before" << quintptr(0) << "before";
    QTest::newRow("long title comes back as its first 255 characters")
        << "aab" << "before" << quintptr(14) << longTitle.left(255);
}

void tst_General_windows::findWindowByTitle()
{
    QFETCH(QString, part);
    QFETCH(QString, title);
    QFETCH(quintptr, expectedId);
    QFETCH(QString, expectedTitle);

    // The call may overwrite title, so title is compared only afterwards.
    QCOMPARE(General::fncFindWindowByTitle(part, title, m_windows), expectedId);
    QCOMPARE(title, expectedTitle);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_General_windows)
#include "tst_General_windows.moc"
