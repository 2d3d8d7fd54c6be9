/*
 * Tests the calendar window that takes and gives dates as eight digits, yyyymmdd. Text goes in
 * through setSelDate, which answers whether it was accepted, and comes back through SelDate; the
 * tests compare both with the inner calendar, found by its object name "Calendar". The window
 * reports to its host by two signals, one for a clicked day and one for lost focus, and the tests
 * count these to see that neither is raised too often.
 */
#include "TestMain.h"
#include "frmDate.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QWidget>

namespace {

QString yyyymmdd(const QDate &date)
{
    // Capital MM is the month; in Qt's date formats small mm stands for minutes.
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

class tst_frmDate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void now_data();
    void now();
    void chosenDayRoundTrip();
    void invalidDateRefusedUnchanged_data();
    void invalidDateRefusedUnchanged();
    void focusLost();
    void fourDigitYearsOnly();
};

void tst_frmDate::now_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("lower case") << "now";
    QTest::newRow("upper case") << "NOW";
    QTest::newRow("mixed case") << "Now";
}

void tst_frmDate::now()
{
    QFETCH(QString, text);
    frmDate picker;
    // Another day is set first, so that today can only come from the text under test and not from
    // the calendar's starting date.
    QVERIFY(picker.setSelDate(QStringLiteral("20000101")));
    QVERIFY(picker.setSelDate(text));
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->selectedDate(), QDate::currentDate());
    QCOMPARE(picker.SelDate(), yyyymmdd(QDate::currentDate()));
}

void tst_frmDate::chosenDayRoundTrip()
{
    frmDate picker;
    picker.show();
    QVERIFY(QTest::qWaitForWindowExposed(&picker));
    // A leap day, which exists in 2024 but not in 2023; the refused dates below use the other one.
    QVERIFY(picker.setSelDate(QStringLiteral("20240229")));
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->selectedDate(), QDate(2024, 2, 29));
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->monthShown(), 2);
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->yearShown(), 2024);
    QCOMPARE(picker.SelDate(), QStringLiteral("20240229"));

    // The user moves to 5 March and clicks it.
    QSignalSpy chosen(&picker, &frmDate::DateSelected);
    picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->setSelectedDate(QDate(2024, 3, 5));
    auto *view = picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->findChild<QTableView *>();
    QVERIFY(view);
    // The calendar's days are cells of an inner table. Selecting the day made its cell the current
    // one, so the centre of that cell is where to click. Item views take mouse events on their
    // viewport, not on the view itself. Selecting and clicking together may raise only one signal.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->currentIndex()).center());
    QCOMPARE(chosen.count(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("20240305"));
    QCOMPARE(picker.SelDate(), QStringLiteral("20240305"));
}

void tst_frmDate::invalidDateRefusedUnchanged_data()
{
    QTest::addColumn<QString>("text");

    // Many of these have exactly eight characters, so a check of the length alone would let them
    // through: "2024-3-5", "2024ab05", " 2024030" and even "nowadays". The nine digits start with
    // a valid date, which must not be taken by cutting off the rest.
    QTest::newRow("day that does not exist") << "20230229";
    QTest::newRow("month 13") << "20241301";
    QTest::newRow("day 00") << "20240300";
    QTest::newRow("seven digits") << "2024031";
    QTest::newRow("nine digits") << "202403051";
    QTest::newRow("separators") << "2024-3-5";
    QTest::newRow("letters in the month") << "2024ab05";
    QTest::newRow("leading blank") << " 2024030";
    QTest::newRow("year 0 does not exist") << "00000101";
    QTest::newRow("year before 1000 cannot be stored") << "09990505";
    QTest::newRow("empty") << "";
    QTest::newRow("now with more text") << "nowadays";
}

void tst_frmDate::invalidDateRefusedUnchanged()
{
    QFETCH(QString, text);
    frmDate picker;
    QVERIFY(picker.setSelDate(QStringLiteral("20240229")));
    // The page shown is separate from the selected day, so it is fixed too; the checks below then
    // show that a refusal moves neither.
    picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->setCurrentPage(2024, 2);

    QVERIFY(!picker.setSelDate(text));
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->selectedDate(), QDate(2024, 2, 29));
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->monthShown(), 2);
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->yearShown(), 2024);
    QCOMPARE(picker.SelDate(), QStringLiteral("20240229"));
}

void tst_frmDate::focusLost()
{
    QWidget host;
    auto *dateBox = new QLineEdit(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    auto *picker = new frmDate(&host);
    QSignalSpy lost(picker, &frmDate::LostFocus);
    QSignalSpy chosen(picker, &frmDate::DateSelected);
    picker->show();
    picker->activateWindow();
    picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    // The focus must really be inside the window before its loss can be measured. The test asks
    // for any descendant, because the calendar may pass the focus on to a widget within it.
    QTRY_VERIFY(picker->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(lost.count(), 0);

    // Another window takes the focus.
    host.activateWindow();
    dateBox->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&host));
    // Focus changes arrive as events, so the count is awaited. Losing the focus must not pass for
    // choosing a day.
    QTRY_COMPARE(lost.count(), 1);
    QCOMPARE(chosen.count(), 0);

    // Hiding and deleting it, as the host does, is no further loss.
    picker->activateWindow();
    picker->findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->setFocus();
    QVERIFY(QTest::qWaitForWindowActive(picker));
    picker->hide();
    delete picker;
    // The spy is an object of its own and keeps its count after the window is deleted.
    QCOMPARE(lost.count(), 1);
}

void tst_frmDate::fourDigitYearsOnly()
{
    // A date is kept as yyyymmdd: the calendar offers only the days whose
    // year has four digits, so that what it gives is always eight digits.
    frmDate picker;
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->minimumDate(), QDate(1000, 1, 1));
    QCOMPARE(picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->maximumDate(), QDate(9999, 12, 31));
    // A day below the minimum is moved up to it by the calendar, so year 999 gives 1 January 1000.
    picker.findChild<QCalendarWidget *>(QStringLiteral("Calendar"))->setSelectedDate(QDate(999, 5, 5));
    QCOMPARE(picker.SelDate(), QStringLiteral("10000101"));
    // Both ends of the range are themselves accepted.
    QVERIFY(picker.setSelDate(QStringLiteral("10000101")));
    QVERIFY(picker.setSelDate(QStringLiteral("99991231")));
    QCOMPARE(picker.SelDate(), QStringLiteral("99991231"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmDate)
#include "tst_frmDate.moc"
