#include "TerminationSignals.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class tst_TerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalsBecomeEvents_data();
    void signalsBecomeEvents();
    void oneInstallAtATime();
};

void tst_TerminationSignals::signalsBecomeEvents_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("the session ends") << int(SIGTERM);
    QTest::newRow("the terminal goes") << int(SIGHUP);
    QTest::newRow("interrupted") << int(SIGINT);
}

void tst_TerminationSignals::signalsBecomeEvents()
{
    QFETCH(int, number);
    std::unique_ptr<TerminationSignals> signals_(TerminationSignals::install());
    QVERIFY(signals_);
    QSignalSpy requested(signals_.get(), &TerminationSignals::requested);
    // Without the handler this would end the test on the spot.
    QCOMPARE(::raise(number), 0);
    QTRY_COMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toInt(), number);
}

void tst_TerminationSignals::oneInstallAtATime()
{
    std::unique_ptr<TerminationSignals> first(TerminationSignals::install());
    QVERIFY(first);
    QVERIFY(!TerminationSignals::install());
    first.reset();
    // Gone, it gives the signals back, and a new one may be made.
    std::unique_ptr<TerminationSignals> again(TerminationSignals::install());
    QVERIFY(again);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
