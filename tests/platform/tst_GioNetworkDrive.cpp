#include "FakeProcessRunner.h"
#include "NetworkDrive.h"
#include "TestMain.h"

#include <QMessageLogContext>
#include <QTest>

namespace {

const QString gio = FakeProcessRunner::pathOf(QStringLiteral("gio"));

// Every message the code under test logs, to show that no secret is in it.
QStringList g_logged;
QtMessageHandler g_previous = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_logged.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

class tst_GioNetworkDrive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void addConnection_data();
    void addConnection();
    void refusedBeforeRunning_data();
    void refusedBeforeRunning();
    void cancelConnection_data();
    void cancelConnection();
    void gioMissing();
    void smbBackendMissing_data();
    void smbBackendMissing();

private:
    // A runner on which gio is installed, fresh for each test.
    std::unique_ptr<FakeProcessRunner> m_runner;
};

void tst_GioNetworkDrive::init()
{
    m_runner = std::make_unique<FakeProcessRunner>();
    m_runner->addProgram(QStringLiteral("gio"));
    g_logged.clear();
    g_previous = qInstallMessageHandler(collect);
}

void tst_GioNetworkDrive::cleanup()
{
    qInstallMessageHandler(g_previous);
}

void tst_GioNetworkDrive::addConnection_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("expectedUrl");
    QTest::addColumn<QByteArray>("expectedInput");
    QTest::addColumn<int>("expectedCode");

    QTest::newRow("share path becomes an smb address, answers on standard input")
        << "\\\\srv\\docs\\2024" << "jan" << "s3cret" << 0 << QByteArray() << "smb://srv/docs/2024"
        << QByteArray("jan\n\ns3cret\n") << int(netresult::Ok);
    QTest::newRow("domain user split into user and domain")
        << "\\\\srv\\docs" << "KANTOOR\\jan" << "s3cret" << 0 << QByteArray() << "smb://srv/docs"
        << QByteArray("jan\nKANTOOR\ns3cret\n") << int(netresult::Ok);
    QTest::newRow("password with shell characters stays off the command line")
        << "//srv/docs" << "jan" << "$(id); `id` 'x\"" << 0 << QByteArray() << "smb://srv/docs"
        << QByteArray("jan\n\n$(id); `id` 'x\"\n") << int(netresult::Ok);
    QTest::newRow("no credentials: gio's defaults")
        << "\\\\srv\\docs" << "" << "" << 0 << QByteArray() << "smb://srv/docs" << QByteArray("\n\n\n")
        << int(netresult::Ok);
    QTest::newRow("already mounted counts as connected")
        << "\\\\srv\\docs" << "jan" << "s3cret" << 2 << QByteArray("gio: smb://srv/docs/: Location is already mounted")
        << "smb://srv/docs" << QByteArray("jan\n\ns3cret\n") << int(netresult::AlreadyRemembered);
    QTest::newRow("access refused")
        << "\\\\srv\\docs" << "jan" << "s3cret" << 2
        << QByteArray("gio: smb://srv/docs/: Failed to mount Windows share: Permission denied") << "smb://srv/docs"
        << QByteArray("jan\n\ns3cret\n") << int(netresult::AccessDenied);
    QTest::newRow("wrong password asked again and given up")
        << "\\\\srv\\docs" << "jan" << "s3cret" << 2 << QByteArray("gio: smb://srv/docs/: Password dialog cancelled")
        << "smb://srv/docs" << QByteArray("jan\n\ns3cret\n") << int(netresult::LogonFailure);
    QTest::newRow("server not found")
        << "\\\\nosrv\\docs" << "jan" << "s3cret" << 2
        << QByteArray("gio: smb://nosrv/docs/: Failed to mount Windows share: No such file or directory")
        << "smb://nosrv/docs" << QByteArray("jan\n\ns3cret\n") << int(netresult::BadNetPath);
    QTest::newRow("hash in a share name stays in the name")
        << "\\\\srv\\team#1" << "jan" << "s3cret" << 0 << QByteArray() << "smb://srv/team%231"
        << QByteArray("jan\n\ns3cret\n") << int(netresult::Ok);
    QTest::newRow("percent and blank in a folder name are encoded")
        << "\\\\srv\\docs\\100% klaar" << "jan" << "s3cret" << 0 << QByteArray()
        << "smb://srv/docs/100%25%20klaar" << QByteArray("jan\n\ns3cret\n") << int(netresult::Ok);
    QTest::newRow("user and password taken out of the address")
        << "smb://jan:geheim@srv/docs" << "" << "" << 0 << QByteArray() << "smb://srv/docs"
        << QByteArray("jan\n\ngeheim\n") << int(netresult::Ok);
    QTest::newRow("domain and encoded password taken out of the address")
        << "smb://KANTOOR;jan:ge%40heim@srv/docs" << "" << "" << 2
        << QByteArray("gio: smb://srv/docs/: Failed to mount Windows share: Permission denied") << "smb://srv/docs"
        << QByteArray("jan\nKANTOOR\nge@heim\n") << int(netresult::AccessDenied);
    QTest::newRow("the caller's user and password count over the address's")
        << "smb://piet:oud@srv/docs" << "jan" << "s3cret" << 0 << QByteArray() << "smb://srv/docs"
        << QByteArray("jan\n\ns3cret\n") << int(netresult::Ok);
    QTest::newRow("other failure is an unexpected network error")
        << "\\\\srv\\docs" << "jan" << "s3cret" << 1 << QByteArray("gio: something odd") << "smb://srv/docs"
        << QByteArray("jan\n\ns3cret\n") << int(netresult::UnexpectedNetError);
}

void tst_GioNetworkDrive::addConnection()
{
    QFETCH(QString, remote);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QFETCH(QString, expectedUrl);
    QFETCH(QByteArray, expectedInput);
    QFETCH(int, expectedCode);

    FakeProcessRunner &runner = *m_runner;
    if (exitCode != 0)
        runner.failNext(exitCode, message);
    GioNetworkDrive drive(&runner);

    QCOMPARE(drive.addConnection(remote, QStringLiteral("Z:"), user, password), expectedCode);
    QCOMPARE(runner.runs().size(), 1);
    const ProcessRequest &request = runner.runs().first();
    QCOMPARE(request.program, gio);
    QCOMPARE(request.arguments, (QStringList{QStringLiteral("mount"), expectedUrl}));
    QCOMPARE(request.input, expectedInput);
    QVERIFY(request.environment.contains(QStringLiteral("LC_ALL=C")));
    // The password is what went on standard input, wherever it came from.
    const QString secret = QString::fromUtf8(expectedInput.split('\n').value(2));
    if (!secret.isEmpty()) {
        for (const QString &argument : request.arguments)
            QVERIFY2(!argument.contains(secret), "password in the argument list");
        for (const QString &line : std::as_const(g_logged))
            QVERIFY2(!line.contains(secret), qPrintable(QStringLiteral("password in the log: ") + line));
    }
}

void tst_GioNetworkDrive::refusedBeforeRunning_data()
{
    QTest::addColumn<QString>("remote");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("expectedCode");

    QTest::newRow("local folder is no share") << "/home/jan/docs" << "pw" << int(netresult::BadNetPath);
    QTest::newRow("drive path is no share") << "C:\\docs" << "pw" << int(netresult::BadNetPath);
    QTest::newRow("empty server is no share") << "\\\\\\docs" << "pw" << int(netresult::BadNetPath);
    QTest::newRow("address part after # would reach another share")
        << "smb://jan:geheim@srv/team#1" << "geheim" << int(netresult::BadNetPath);
    QTest::newRow("address that is no address")
        << "smb://jan:ge heim@" << "ge heim" << int(netresult::BadNetPath);
    QTest::newRow("line break in the password would answer the next question")
        << "\\\\srv\\docs" << "pw\nWORKGROUP" << int(netresult::InvalidPassword);
}

void tst_GioNetworkDrive::refusedBeforeRunning()
{
    QFETCH(QString, remote);
    QFETCH(QString, password);
    QFETCH(int, expectedCode);

    FakeProcessRunner &runner = *m_runner;
    GioNetworkDrive drive(&runner);
    QCOMPARE(drive.addConnection(remote, QString(), QStringLiteral("jan"), password), expectedCode);
    QVERIFY(runner.runs().isEmpty());
    for (const QString &line : std::as_const(g_logged))
        QVERIFY2(!line.contains(password), "password in the log");
}

void tst_GioNetworkDrive::cancelConnection_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QStringList>("expectedArguments");
    QTest::addColumn<int>("expectedCode");

    const QStringList unmount = {QStringLiteral("mount"), QStringLiteral("--unmount"), QStringLiteral("--force")};
    QTest::newRow("share unmounted, open files notwithstanding")
        << "\\\\srv\\docs" << 0 << QByteArray() << (unmount + QStringList{"smb://srv/docs"}) << int(netresult::Ok);
    QTest::newRow("not mounted")
        << "\\\\srv\\docs\\2024" << 2
        << QByteArray("gio: smb://srv/docs/2024: Containing mount for file smb://srv/docs/2024 not found")
        << (unmount + QStringList{"smb://srv/docs/2024"}) << int(netresult::NotConnected);
    QTest::newRow("the share with a hash in its name, not the one before it")
        << "\\\\srv\\team#1" << 0 << QByteArray() << (unmount + QStringList{"smb://srv/team%231"})
        << int(netresult::Ok);
    QTest::newRow("drive letter is no connection here")
        << "Z:" << 0 << QByteArray() << QStringList() << int(netresult::NotConnected);
}

void tst_GioNetworkDrive::cancelConnection()
{
    QFETCH(QString, path);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, message);
    QFETCH(QStringList, expectedArguments);
    QFETCH(int, expectedCode);

    FakeProcessRunner &runner = *m_runner;
    if (exitCode != 0)
        runner.failNext(exitCode, message);
    GioNetworkDrive drive(&runner);
    QCOMPARE(drive.cancelConnection(path), expectedCode);
    if (expectedArguments.isEmpty()) {
        QVERIFY(runner.runs().isEmpty());
        return;
    }
    QCOMPARE(runner.runs().size(), 1);
    QCOMPARE(runner.runs().first().arguments, expectedArguments);
}

void tst_GioNetworkDrive::gioMissing()
{
    // Without gio the share cannot be reached: a code the caller passes on
    // and a log line that says what is missing, nothing started.
    FakeProcessRunner runner;
    GioNetworkDrive drive(&runner);
    QCOMPARE(drive.addConnection(QStringLiteral("\\\\srv\\docs"), QString(), QStringLiteral("jan"),
                                 QStringLiteral("s3cret")),
             int(netresult::NotSupported));
    QCOMPARE(drive.cancelConnection(QStringLiteral("\\\\srv\\docs")), int(netresult::NotSupported));
    QVERIFY(runner.runs().isEmpty());
    QVERIFY(!g_logged.isEmpty());
    QVERIFY(g_logged.first().contains(QStringLiteral("gio")));
    QVERIFY(g_logged.first().contains(QStringLiteral("not installed")));
}

void tst_GioNetworkDrive::smbBackendMissing_data()
{
    QTest::addColumn<QByteArray>("message");

    // gio's apostrophe as it writes it, and as the C locale garbles it.
    QTest::newRow("typographic apostrophe") << QByteArray("gio: smb://srv/docs/: volume doesn\xE2\x80\x99t implement mount");
    QTest::newRow("apostrophe of the C locale") << QByteArray("gio: smb://srv/docs/: volume doesn?t implement mount");
    QTest::newRow("plain apostrophe") << QByteArray("gio: smb://srv/docs/: volume doesn't implement mount");
}

void tst_GioNetworkDrive::smbBackendMissing()
{
    QFETCH(QByteArray, message);

    // gio is there, but nothing on the system can mount an SMB share: not
    // supported, and the log says what is missing.
    FakeProcessRunner &runner = *m_runner;
    runner.failNext(2, message);
    GioNetworkDrive drive(&runner);
    QCOMPARE(drive.addConnection(QStringLiteral("\\\\srv\\docs"), QString(), QStringLiteral("jan"),
                                 QStringLiteral("s3cret")),
             int(netresult::NotSupported));
    QVERIFY2(std::any_of(g_logged.cbegin(), g_logged.cend(),
                         [](const QString &line) { return line.contains(QStringLiteral("SMB backend of GVfs")); }),
             qPrintable(g_logged.join(QLatin1Char('\n'))));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_GioNetworkDrive)
#include "tst_GioNetworkDrive.moc"
