/*
 * Checks connecting and disconnecting of network drives against a FakeNetworkDrive, so the rows
 * need no real share. A row scripts the codes the fake hands back, in order, and the letters it
 * reports as existing. The test body then compares the returned code, the calls the fake recorded
 * and, when connecting, the drive argument the function writes back. Where a row scripts no codes,
 * it counts on the fake answering 0, success.
 */
#include "FakeNetworkDrive.h"
#include "TestMain.h"
#include "modNetWork.h"

#include <QSet>
#include <QTest>

namespace {

const QString share = QStringLiteral("\\\\srv\\docs");
const QString subFolder = QStringLiteral("\\\\srv\\docs\\2024");

// Gives 23 names, "Z:" down to "D:"; A to C are left out. The set has no fixed order, so it serves
// for lookups and not for an expected sequence.
QSet<QString> lettersZtoD()
{
    QSet<QString> drives;
    for (char16_t c = u'Z'; c >= u'D'; --c)
        drives.insert(QString(QChar(c)) + QLatin1Char(':'));
    return drives;
}

// Attempts as "remote|local" for compact rows.
QStringList attemptsOf(const FakeNetworkDrive &network)
{
    QStringList result;
    // An empty local name leaves the bar at the end, as in "\\srv\docs|", which is how rows show a
    // connection without a drive letter.
    for (const FakeNetworkDrive::Attempt &a : network.attempts)
        result.append(a.remoteName + QLatin1Char('|') + a.localName);
    return result;
}

} // namespace

// Qt Test finds the slots through the meta-object and runs a test slot once for each row of the
// slot with the same name plus "_data". Renaming one of a pair breaks that link.
class tst_modNetWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void connectFreeDrive_data();
    void connectFreeDrive();
    void connectNetwork_data();
    void connectNetwork();
    void disconnectNetwork_data();
    void disconnectNetwork();
};

void tst_modNetWork::connectFreeDrive_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<bool>("noLocalName");
    QTest::addColumn<bool>("retryWithShare");
    QTest::addColumn<QStringList>("expectedAttempts");
    QTest::addColumn<qint32>("expectedResult");
    QTest::addColumn<QString>("expectedDrive");

    const QStringList allLetters = lettersZtoD().values();
    // One refusal for each letter from Z to D. With a shorter list the fake would run out of codes
    // and answer success for a later letter, and the row would no longer end without a drive.
    QList<int> allInUse(23, netresult::AlreadyAssigned);
    QStringList everyLetterTried;
    // Built by counting down, because the attempts are compared in order and the set's values()
    // has none to rely on.
    for (char16_t c = u'Z'; c >= u'D'; --c)
        everyLetterTried.append(share + QLatin1Char('|') + QChar(c) + QLatin1Char(':'));

    // Existing letters are skipped without an attempt, so X: is the first name the fake sees.
    QTest::newRow("Z and Y exist: connects to X")
        << share << QStringList{"Z:", "Y:"} << QList<int>{} << false << false
        << QStringList{share + "|X:"} << 0 << "X:";
    // AlreadyAssigned is the code that moves the search on: X: is refused, W: gets the 0.
    QTest::newRow("X already in use: goes on to W")
        << share << QStringList{"Z:", "Y:"} << QList<int>{netresult::AlreadyAssigned, 0} << false << false
        << QStringList{share + "|X:", share + "|W:"} << 0 << "W:";
    QTest::newRow("every letter exists: no free drive, nothing tried")
        << share << allLetters << QList<int>{} << false << false << QStringList{} << modNetWork::NoFreeDrive << "";
    QTest::newRow("every letter in use: no free drive")
        << share << QStringList{} << allInUse << false << false << everyLetterTried << modNetWork::NoFreeDrive
        << "";
    // Without a local name no letter is needed, so the full set of existing drives must not lead
    // to NoFreeDrive.
    QTest::newRow("no local name connects once although every letter exists")
        << share << allLetters << QList<int>{} << true << false << QStringList{share + "|"} << 0 << "";
    QTest::newRow("no local name passes a failure through, never no-free-drive")
        << share << allLetters << QList<int>{netresult::AccessDenied} << true << false << QStringList{share + "|"}
        << qint32(netresult::AccessDenied) << "";
    // The retry stays on the same letter: Z: fails with BadNetPath for the subfolder, then Z: is
    // tried again with the path cut back to server and share.
    QTest::newRow("missing path retried as server and share")
        << subFolder << QStringList{} << QList<int>{netresult::BadNetPath, 0} << false << true
        << QStringList{subFolder + "|Z:", share + "|Z:"} << 0 << "Z:";
    // Three codes, three attempts: the subfolder on Z: is not found, the share on Z: is in use,
    // the share on Y: succeeds. The subfolder is not tried again on Y:.
    QTest::newRow("shortened path kept for the next letter")
        << subFolder << QStringList{} << QList<int>{netresult::BadNetPath, netresult::AlreadyAssigned, 0} << false
        << true << QStringList{subFolder + "|Z:", share + "|Z:", share + "|Y:"} << 0 << "Y:";
    QTest::newRow("no local name also retries as server and share")
        << subFolder << QStringList{} << QList<int>{netresult::BadNetPath, 0} << true << true
        << QStringList{subFolder + "|", share + "|"} << 0 << "";
    // BadNetPath says nothing about the letter, so Y: is not tried and the code goes back to the
    // caller.
    QTest::newRow("without retry a missing path ends the search")
        << subFolder << QStringList{} << QList<int>{netresult::BadNetPath} << false << false
        << QStringList{subFolder + "|Z:"} << qint32(netresult::BadNetPath) << "";
    QTest::newRow("wrong password ends the search")
        << share << QStringList{} << QList<int>{netresult::LogonFailure} << false << false
        << QStringList{share + "|Z:"} << qint32(netresult::LogonFailure) << "";
}

void tst_modNetWork::connectFreeDrive()
{
    QFETCH(QString, remote);
    QFETCH(QStringList, existing);
    QFETCH(QList<int>, results);
    QFETCH(bool, noLocalName);
    QFETCH(bool, retryWithShare);
    QFETCH(QStringList, expectedAttempts);
    QFETCH(qint32, expectedResult);
    QFETCH(QString, expectedDrive);

    FakeNetworkDrive network;
    network.existingDrives = QSet<QString>(existing.begin(), existing.end());
    network.connectResults = results;
    // A value no row expects. It proves that the function sets the argument itself, also in the
    // failing rows, which expect it to be empty.
    QString drive = QStringLiteral("stale");
    QCOMPARE(modNetWork::fncConnectFreeDrive(remote, drive, QStringLiteral("jan"), QStringLiteral("pw"), noLocalName,
                                             retryWithShare, network),
             expectedResult);
    QCOMPARE(attemptsOf(network), expectedAttempts);
    QCOMPARE(drive, expectedDrive);
}

void tst_modNetWork::connectNetwork_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("noLocalName");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expectedLocal");
    QTest::addColumn<QString>("expectedUser");
    QTest::addColumn<QString>("expectedPassword");
    QTest::addColumn<qint32>("expectedResult");
    QTest::addColumn<QString>("expectedDrive");

    // NotSet is a marker and must not reach the network call as a name or password; the fake has
    // to see empty strings.
    QTest::newRow("unset user and password connect without them")
        << "" << modNetWork::NotSet << modNetWork::NotSet << false << QStringList{} << "Z:" << "" << "" << 0 << "Z:";
    QTest::newRow("user and password passed as they are")
        << "" << "KANTOOR\\jan" << "$geheim$" << false << QStringList{} << "Z:" << "KANTOOR\\jan" << "$geheim$" << 0
        << "Z:";
    // The spaces around " M: " are removed both in the attempt and in the argument handed back.
    QTest::newRow("given drive is used")
        << " M: " << "jan" << "pw" << false << QStringList{} << "M:" << "jan" << "pw" << 0 << "M:";
    QTest::newRow("blank drive looks for a free letter")
        << "   " << "jan" << "pw" << false << QStringList{"Z:"} << "Y:" << "jan" << "pw" << 0 << "Y:";
    // The three spaces come back unchanged, whereas the free-letter search would have replaced
    // them with a drive.
    QTest::newRow("no local name leaves the drive argument alone")
        << "   " << "jan" << "pw" << true << QStringList{} << "" << "jan" << "pw" << 0 << "   ";
}

void tst_modNetWork::connectNetwork()
{
    QFETCH(QString, drive);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, noLocalName);
    QFETCH(QStringList, existing);
    QFETCH(QString, expectedLocal);
    QFETCH(QString, expectedUser);
    QFETCH(QString, expectedPassword);
    QFETCH(qint32, expectedResult);
    QFETCH(QString, expectedDrive);

    FakeNetworkDrive network;
    network.existingDrives = QSet<QString>(existing.begin(), existing.end());
    QCOMPARE(modNetWork::fncConnectNetwork(share, drive, user, password, noLocalName, false, network), expectedResult);
    // This comes before the calls to first(): a failing QCOMPARE leaves the function, so first()
    // is not reached on an empty list.
    QCOMPARE(network.attempts.size(), 1);
    QCOMPARE(network.attempts.first().remoteName, share);
    QCOMPARE(network.attempts.first().localName, expectedLocal);
    QCOMPARE(network.attempts.first().userName, expectedUser);
    QCOMPARE(network.attempts.first().password, expectedPassword);
    QCOMPARE(drive, expectedDrive);
}

void tst_modNetWork::disconnectNetwork_data()
{
    QTest::addColumn<QList<int>>("results");
    QTest::addColumn<QStringList>("expectedCalls");
    QTest::addColumn<qint32>("expectedResult");

    QTest::newRow("path disconnected at once") << QList<int>{0} << QStringList{subFolder} << 0;
    // NotConnected for the subfolder leads to a second call with server and share, whose 0 becomes
    // the result.
    QTest::newRow("not connected as such: server and share tried")
        << QList<int>{netresult::NotConnected, 0} << QStringList{subFolder, share} << 0;
    // After the second NotConnected there is no third call.
    QTest::newRow("second attempt's code is returned")
        << QList<int>{netresult::NotConnected, netresult::NotConnected} << QStringList{subFolder, share}
        << qint32(netresult::NotConnected);
}

void tst_modNetWork::disconnectNetwork()
{
    QFETCH(QList<int>, results);
    QFETCH(QStringList, expectedCalls);
    QFETCH(qint32, expectedResult);

    FakeNetworkDrive network;
    network.disconnectResults = results;
    QCOMPARE(modNetWork::fncDisconnectNetwork(subFolder, network), expectedResult);
    QCOMPARE(network.disconnected, expectedCalls);
}

// The class with Q_OBJECT is declared in a source file, so its moc output has to be included below
// it.
ARCHIVON_TEST_APPLESS_MAIN(tst_modNetWork)
#include "tst_modNetWork.moc"
