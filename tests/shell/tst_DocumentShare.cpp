/*
 * Checks how DocumentShare connects and disconnects a network share, with FakeNetworkDrive giving
 * the result codes and ScriptedPrompts the answers. The connect rows pair a list of codes, one per
 * expected attempt, with the messages the user should see and the end flag the call should set.
 * What is connected is read back from glbNetworkPath in MainState, which both calls work on:
 * connecting fills it, disconnecting empties it, and a connect first lets go of what it held.
 */
#include "DocumentShare.h"
#include "FakeNetworkDrive.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"

#include <QTest>

class tst_DocumentShare : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connect_data();
    void connect();
    void disconnect();
};

void tst_DocumentShare::connect_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QList<int>>("results");  // of the connection attempts
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<bool>("end");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("messages");

    const QString share = QStringLiteral("\\\\files\\docs");
    QTest::newRow("connected") << share << QList<int>{0} << QList<int>{} << false << true << QStringList();
    QTest::newRow("remembered already") << share << QList<int>{1202} << QList<int>{} << false << true << QStringList();
    QTest::newRow("slash form") << "//files/docs" << QList<int>{0} << QList<int>{} << false << true << QStringList();
    // An empty result list means no attempt is expected at all. The path stays out of
    // glbNetworkPath too, so a later disconnect has nothing to let go of.
    QTest::newRow("local folder: nothing to connect") << "/srv/docs" << QList<int>{} << QList<int>{} << false << false
                                                      << QStringList();
    QTest::newRow("access denied") << share << QList<int>{5} << QList<int>{} << true << false
                                   << QStringList{"Access denied."};
    for (int code : {53, 161, 1203})
        QTest::addRow("no network %d", code) << share << QList<int>{code} << QList<int>{} << true << false
                                             << QStringList{"Network does not exist "};
    for (int code : {86, 1326})
        QTest::addRow("wrong password %d", code) << share << QList<int>{code} << QList<int>{} << true << false
                                                 << QStringList{"Password is incorrect."};
    QTest::newRow("no free drive") << share << QList<int>{2222} << QList<int>{} << true << false
                                   << QStringList{"No free drives present. clear some drives"};
    // The code 59 asks the user, Retry uses up the second code, 0, and the share is connected. Two
    // codes therefore mean two attempts but one message.
    QTest::newRow("unlisted error, retried, then connected")
        << share << QList<int>{59, 0} << QList<int>{prompt::Retry} << false << true << QStringList{"Other error59"};
    QTest::newRow("unlisted error does not loop forever: cancel ends")
        << share << QList<int>{59} << QList<int>{prompt::Cancel} << true << false << QStringList{"Other error59"};
}

void tst_DocumentShare::connect()
{
    QFETCH(QString, path);
    QFETCH(QList<int>, results);
    QFETCH(QList<int>, answers);
    QFETCH(bool, end);
    QFETCH(bool, connected);
    QFETCH(QStringList, messages);

    ScriptedPrompts prompts;
    for (int answer : answers)
        prompts.answerNext(answer);
    FakeNetworkDrive network;
    network.connectResults = results;
    MainState state;
    DocumentShare share(state, prompts, network);
    const QString password = QStringLiteral("geheim-42");

    // Starts as the opposite of the expected value, so the comparison below passes only if the
    // call really writes the flag.
    bool ended = !end;
    QCOMPARE(share.fncConnectNetworkShare(path, QStringLiteral("kantoor"), password, &ended), 0);
    QCOMPARE(ended, end);
    QCOMPARE(state.glbNetworkPath, connected ? path : QString());
    QCOMPARE(network.attempts.size(), results.size());
    for (const auto &attempt : network.attempts) {
        QCOMPARE(attempt.password, password);
        // The share must be connected without a local name.
        QVERIFY(attempt.localName.isEmpty());
    }
    QStringList shown;
    for (const auto &message : prompts.shown()) {
        shown << message.text;
        // The password goes to the drive with every attempt but must not turn up in a message.
        QVERIFY(!message.text.contains(password));
    }
    QCOMPARE(shown, messages);
}

void tst_DocumentShare::disconnect()
{
    FakeNetworkDrive network;
    MainState state;
    ScriptedPrompts prompts;
    DocumentShare share(state, prompts, network);
    QCOMPARE(share.fncDisconnectNetworkShare(), 0);
    QVERIFY(network.disconnected.isEmpty());

    state.glbNetworkPath = QStringLiteral("\\\\files\\docs\\sub");
    // The first code refuses the path with its subfolder, the second accepts the bare share. So
    // two disconnects are expected, the longer path first, and then an empty glbNetworkPath.
    network.disconnectResults = {2250, 0};
    QCOMPARE(share.fncDisconnectNetworkShare(), 0);
    QCOMPARE(network.disconnected, (QStringList{"\\\\files\\docs\\sub", "\\\\files\\docs"}));
    QVERIFY(state.glbNetworkPath.isEmpty());

    // Connecting first lets go of the share connected before.
    state.glbNetworkPath = QStringLiteral("\\\\old\\docs");
    // Emptied so that first() below is the disconnect made by the connect call, not one left from
    // the step before.
    network.disconnected.clear();
    share.fncConnectNetworkShare(QStringLiteral("\\\\files\\docs"), QString(), QString());
    QCOMPARE(network.disconnected.first(), QStringLiteral("\\\\old\\docs"));
    QCOMPARE(state.glbNetworkPath, QStringLiteral("\\\\files\\docs"));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_DocumentShare)
#include "tst_DocumentShare.moc"
