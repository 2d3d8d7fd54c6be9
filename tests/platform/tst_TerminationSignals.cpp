#include "TerminationSignals.h"
#include "TestMain.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class tst_TerminationSignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void signalsBecomeEvents_data();
    void signalsBecomeEvents();
    void oneInstallAtATime();
    void aHeldProgramEndsAtTheDeadline();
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
    // No deadline: it would end the test program later.
    std::unique_ptr<TerminationSignals> signals_(TerminationSignals::install(nullptr, 0));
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

// Told to stop while its thread is held (a call that does not return, so
// the request never reaches the event loop), a program still ends, at the
// deadline the first signal armed. Tried in a child of this test.
void tst_TerminationSignals::aHeldProgramEndsAtTheDeadline()
{
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        TerminationSignals *ending = TerminationSignals::install(nullptr, 1);
        if (!ending)
            ::_exit(3);
        ::raise(SIGTERM);
        ::sleep(60); // held; the deadline interrupts nothing but ends it
        ::_exit(0);
    }
    int status = 0;
    pid_t ended = 0;
    for (int tries = 0; tries < 300 && ended == 0; ++tries) {
        ended = ::waitpid(child, &status, WNOHANG);
        if (ended == 0)
            QTest::qWait(100);
    }
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("The held program did not end at its deadline.");
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 1);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
