#include "CalendarClient.h"
#include "FakeProcessRunner.h"
#include "TestMain.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The desktop's calendar program, reached through its own tools.
class tst_CalendarClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void available_data();
    void available();
    void open_data();
    void open();
};

void tst_CalendarClient::available_data()
{
    QTest::addColumn<bool>("xdgOpen");
    QTest::addColumn<bool>("xdgMime");
    QTest::addColumn<QByteArray>("handler"); // xdg-mime's answer for text/calendar
    QTest::addColumn<bool>("expected");

    QTest::newRow("a calendar program is set") << true << true << QByteArray("agenda.desktop\n") << true;
    QTest::newRow("no program for calendar files") << true << true << QByteArray("\n") << false;
    QTest::newRow("an answer that is no entry") << true << true << QByteArray("../../bin/sh") << false;
    QTest::newRow("no xdg-mime to ask") << true << false << QByteArray() << false;
    QTest::newRow("no xdg-open to hand over with") << false << true << QByteArray("agenda.desktop\n") << false;
}

void tst_CalendarClient::available()
{
    QFETCH(bool, xdgOpen);
    QFETCH(bool, xdgMime);
    QFETCH(QByteArray, handler);
    QFETCH(bool, expected);

    FakeProcessRunner runner;
    if (xdgOpen)
        runner.addProgram(QStringLiteral("xdg-open"));
    if (xdgMime)
        runner.addProgram(QStringLiteral("xdg-mime"));
    ProcessResult answer;
    answer.started = true;
    answer.exitCode = 0;
    answer.standardOutput = handler;
    runner.resultNext(answer);
    XdgCalendarClient client(&runner);
    QCOMPARE(client.isAvailable(), expected);
    for (const ProcessRequest &run : runner.runs())
        QCOMPARE(run.arguments, (QStringList{"query", "default", "text/calendar"}));
}

void tst_CalendarClient::open_data()
{
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QByteArray>("handler");
    QTest::addColumn<bool>("startSucceeds");
    QTest::addColumn<int>("expected");

    QTest::newRow("handed to the calendar program") << true << QByteArray("agenda.desktop\n") << true << 0;
    QTest::newRow("no file") << false << QByteArray("agenda.desktop\n") << true << ENOENT;
    QTest::newRow("no calendar program") << true << QByteArray("\n") << true << ENOENT;
    QTest::newRow("the program does not start") << true << QByteArray("agenda.desktop\n") << false << EIO;
}

void tst_CalendarClient::open()
{
    QFETCH(bool, fileThere);
    QFETCH(QByteArray, handler);
    QFETCH(bool, startSucceeds);
    QFETCH(int, expected);

    QTemporaryDir dir;
    // A name that reads like an option goes over as a path.
    const QString file = dir.filePath(QStringLiteral("-Afspraak.ics"));
    if (fileThere) {
        QFile ics(file);
        QVERIFY(ics.open(QIODevice::WriteOnly));
    }
    FakeProcessRunner runner;
    runner.addProgram(QStringLiteral("xdg-open"));
    runner.addProgram(QStringLiteral("xdg-mime"));
    ProcessResult answer;
    answer.started = true;
    answer.exitCode = 0;
    answer.standardOutput = handler;
    runner.resultNext(answer);
    runner.setStartSucceeds(startSucceeds);
    XdgCalendarClient client(&runner);
    QString error;
    QCOMPARE(client.open(file, &error), expected);
    QCOMPARE(error.isEmpty(), expected == 0);
    if (expected == 0 || expected == EIO) {
        QCOMPARE(runner.started().size(), 1);
        QCOMPARE(runner.started().first().program, FakeProcessRunner::pathOf(QStringLiteral("xdg-open")));
        QCOMPARE(runner.started().first().arguments, QStringList{file});
    } else {
        QVERIFY(runner.started().isEmpty());
    }
}

ARCHIVON_TEST_APPLESS_MAIN(tst_CalendarClient)
#include "tst_CalendarClient.moc"
