/*
 * Exercises the box that is shown while long work runs: its size and place, when new texts appear,
 * the cancel button, and its lifetime. The box depends on its maker calling refresh, which both
 * brings stored texts on screen and lets pending events run. Several tests therefore queue a zero
 * timer and use refresh to fire it at a known point. While shown, the box also counts as a running
 * job in the ModalJobs instance that the whole process shares.
 */
#include "TestMain.h"
#include "frmBusy.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRect>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

class tst_frmBusy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void height_data();
    void height();
    void textsShowAtRefresh();
    void cancelRaisesEventAndKeepsBox();
    void placedOnPrimaryScreen();
    void eventsRunAtRefreshNotAtPaint();
    void ownerClosedDuringWork();
    void deletedDuringItsOwnRefresh();
    void theWorkItShowsIsAModalJob();
};

void tst_frmBusy::height_data()
{
    QTest::addColumn<bool>("allowCancel");
    QTest::addColumn<int>("expectedOuterHeight");
    QTest::addColumn<bool>("expectButton");

    // In pixels the outer heights are 1170 / 15 = 78 and 1680 / 15 = 112.
    QTest::newRow("no cancel: short box without button") << false << 1170 / 15 << false;
    QTest::newRow("cancel: taller box with button") << true << 1680 / 15 << true;
}

void tst_frmBusy::height()
{
    QFETCH(bool, allowCancel);
    QFETCH(int, expectedOuterHeight);
    QFETCH(bool, expectButton);

    frmBusy box;
    box.setCaption(QStringLiteral("Database"));
    box.setText(QStringLiteral("Bezig..."));
    box.setAllowCancel(allowCancel);
    box.showBusy();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    box.refresh(); // the frame is known once the window is shown

    // The expected height includes the window frame, while the width checked next is that of the
    // inside only, 5325 / 15 = 355.
    QCOMPARE(box.frameGeometry().height(), expectedOuterHeight);
    QCOMPARE(box.width(), 5325 / 15);
    QCOMPARE(box.cmdCancel()->isVisible(), expectButton);
    QCOMPARE(box.cmdCancel()->text(), QStringLiteral("Annuleren"));
    QVERIFY(box.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void tst_frmBusy::textsShowAtRefresh()
{
    frmBusy box;
    box.setCaption(QStringLiteral("Upgrade"));
    box.setText(QStringLiteral("Stap 1"));
    box.showBusy();
    QCOMPARE(box.windowTitle(), QStringLiteral("Upgrade"));
    QCOMPARE(box.lblText()->text(), QStringLiteral("Stap 1"));

    // After showBusy the setters only store: prmText gives the new text at once, but the label and
    // the title keep the old one until refresh.
    box.setCaption(QStringLiteral("Upgrade 2"));
    box.setText(QStringLiteral("Stap 2"));
    QCOMPARE(box.prmText(), QStringLiteral("Stap 2"));
    QCOMPARE(box.lblText()->text(), QStringLiteral("Stap 1"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Upgrade"));

    box.refresh();
    QCOMPARE(box.lblText()->text(), QStringLiteral("Stap 2"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Upgrade 2"));
}

void tst_frmBusy::cancelRaisesEventAndKeepsBox()
{
    frmBusy box;
    box.setAllowCancel(true);
    box.showBusy();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QSignalSpy cancelled(&box, &frmBusy::EvCancelIssued);
    QVERIFY(!box.cancelIssued());

    // A click neither closes the box nor disables the button, so each click raises the event
    // again. The box stays until its maker closes it.
    QTest::mouseClick(box.cmdCancel(), Qt::LeftButton);
    QCOMPARE(cancelled.count(), 1);
    QTest::mouseClick(box.cmdCancel(), Qt::LeftButton);
    QCOMPARE(cancelled.count(), 2);
    QVERIFY(box.cancelIssued());
    QVERIFY(box.isVisible());
}

void tst_frmBusy::placedOnPrimaryScreen()
{
    // Where the calling window is makes no difference.
    QWidget caller;
    caller.setGeometry(400, 300, 200, 100);
    caller.show();

    frmBusy box(&caller);
    box.showBusy();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // Cancelling was not allowed here, so the short box of 78 pixels applies and its top lies 156
    // pixels below that of the screen. Across, it is centred with whole numbers: on a screen 800
    // wide, (800 - 355) / 2 gives 222.
    const int outerHeight = 1170 / 15;
    QCOMPARE(box.frameGeometry().top(), screen.top() + 2 * outerHeight);
    QCOMPARE(box.frameGeometry().left(), screen.left() + (screen.width() - box.width()) / 2);
}

void tst_frmBusy::eventsRunAtRefreshNotAtPaint()
{
    frmBusy box;
    box.showBusy();
    QVERIFY(QTest::qWaitForWindowExposed(&box));

    bool ran = false;
    // A zero timer fires only when events are processed. It is set after the wait for the window,
    // since that wait processes events itself and would fire it too early.
    QTimer::singleShot(0, &box, [&ran] { ran = true; });
    box.repaint();
    QVERIFY2(!ran, "a paint of the box ran pending events");
    box.refresh();
    QVERIFY2(ran, "refresh did not let pending events run");
}

void tst_frmBusy::ownerClosedDuringWork()
{
    // The work's maker holds the box; the window it was shown for goes away
    // while the box lets events run. The box lives on until its maker ends
    // it, and is deleted once.
    auto *owner = new QWidget;
    owner->show();
    QVERIFY(QTest::qWaitForWindowExposed(owner));
    // The unique_ptr is the one owner. If the box were also a Qt child of the window, deleting the
    // window would delete it and the reset below would do so again.
    auto box = std::make_unique<frmBusy>(owner);
    box->showBusy();
    QPointer<frmBusy> guard(box.get());

    // Runs inside the first refresh. The second refresh then shows that the box still works with
    // its window gone.
    QTimer::singleShot(0, owner, [owner] { delete owner; });
    box->setText(QStringLiteral("Stap 2"));
    box->refresh();
    QVERIFY2(guard, "the box was deleted with its owner window");
    QCOMPARE(box->lblText()->text(), QStringLiteral("Stap 2"));
    box->refresh();
    box->closeBusy();
    box.reset();
    QVERIFY(!guard);
}

void tst_frmBusy::deletedDuringItsOwnRefresh()
{
    // The maker ends the box from an event that runs inside the box's own
    // refresh; the refresh must not touch it afterwards.
    auto *box = new frmBusy;
    box->showBusy();
    QPointer<frmBusy> guard(box);
    QTimer::singleShot(0, [box] { delete box; });
    box->refresh();
    QVERIFY(!guard);
}

void tst_frmBusy::theWorkItShowsIsAModalJob()
{
    // Commands of other starts wait while the box shows, closed or deleted
    // by its maker afterwards; the box's own pauses run none of them.
    const ModalJobs &jobs = ModalJobs::instance();
    // The instance is shared by all tests, so this also shows that boxes destroyed earlier without
    // closeBusy left no job behind.
    QVERIFY(!jobs.isRunning());
    frmBusy closed;
    closed.showBusy();
    QVERIFY(jobs.isRunning());
    closed.refresh();
    closed.closeBusy();
    QVERIFY(!jobs.isRunning());

    auto deleted = std::make_unique<frmBusy>();
    deleted->showBusy();
    // Showing twice must still count as one job, or the single deletion below would leave one
    // running.
    deleted->showBusy();
    QVERIFY(jobs.isRunning());
    deleted.reset();
    QVERIFY(!jobs.isRunning());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmBusy)
#include "tst_frmBusy.moc"
