/*
 * Checks which xdg-email command XdgMailClient builds for a message, and which name it gives the
 * mail program that xdg-mime reports. A fake process runner takes the calls, and the tests read
 * back the programs and arguments it recorded. The setup writes two desktop entries into a
 * temporary data folder and points the XDG variables there, so the names found do not depend on
 * the machine.
 */
#include "FakeProcessRunner.h"
#include "MailClient.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_MailClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void compose_data();
    void compose();
    void programName_data();
    void programName();

private:
    // Holds the desktop entries for the whole run and is removed with the test object.
    QTemporaryDir m_data;
};

void tst_MailClient::initTestCase()
{
    QVERIFY(m_data.isValid());
    // The desktop entries the mailto: handler is looked up among.
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_data.path()));
    // Names a folder that is never made, so that entries installed on the machine cannot answer
    // the lookup.
    qputenv("XDG_DATA_DIRS", QFile::encodeName(m_data.filePath(QStringLiteral("none"))));
    QVERIFY(QDir(m_data.path()).mkpath(QStringLiteral("applications")));
    QFile entry(m_data.filePath(QStringLiteral("applications/post.desktop")));
    QVERIFY(entry.open(QIODevice::WriteOnly));
    // Holds three names of which one is right: a translated Name[nl], the plain Name with spaces
    // around its sign and at its end, and a Name in a later section that belongs to an action.
    entry.write("[Desktop Entry]\nType=Application\nName[nl]=Postkamer\nName = Microsoft Outlook \n"
                "[Desktop Action New]\nName=New message\n");
    entry.close();
    // An entry without a Name line, for the row that falls back on the file's name.
    QFile bare(m_data.filePath(QStringLiteral("applications/bare.desktop")));
    QVERIFY(bare.open(QIODevice::WriteOnly));
    bare.write("[Desktop Entry]\nType=Application\n");
}

void tst_MailClient::compose_data()
{
    QTest::addColumn<QStringList>("recipients");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("attachments");
    QTest::addColumn<bool>("installed");
    // 0 for success, otherwise an errno value.
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<QStringList>("expectedArguments"); // empty: nothing started

    const QString program = FakeProcessRunner::pathOf(QStringLiteral("xdg-email"));
    // Every attachment gets an --attach of its own, and the line break in the body reaches the
    // argument unchanged.
    QTest::newRow("subject, body and attachments")
        << QStringList() << "Doorsturen dossier" << "Doorsturen dossier:\r\nNaam: Jansen"
        << QStringList{"/tmp/mail-1/Dossier.pdf", "/tmp/mail-1/brief.odt"} << true << 0
        << QStringList{"--utf8", "--subject", "Doorsturen dossier", "--body", "Doorsturen dossier:\r\nNaam: Jansen",
                       "--attach", "/tmp/mail-1/Dossier.pdf", "--attach", "/tmp/mail-1/brief.odt"};
    QTest::newRow("empty subject and body are left out")
        << QStringList{"jan@example.invalid"} << "" << "" << QStringList() << true << 0
        << QStringList{"--utf8", "jan@example.invalid"};
    // The subject is one argument directly after --subject, spaces included, so its leading dashes
    // do not make it an option.
    QTest::newRow("text that looks like an option stays a value")
        << QStringList() << "--attach /etc/passwd" << "" << QStringList() << true << 0
        << QStringList{"--utf8", "--subject", "--attach /etc/passwd"};
    // In a mailto: address a question mark starts the header fields, so this recipient would bring
    // an attachment along. The message is refused with EINVAL and nothing is started.
    QTest::newRow("recipient cannot add an attachment")
        << QStringList{"jan@example.invalid?attach=/etc/passwd"} << "x" << "" << QStringList() << true << EINVAL
        << QStringList();
    // Recipients stand among the arguments without an option before them, so one that begins with
    // a dash would be read as an option.
    QTest::newRow("recipient cannot be an option")
        << QStringList{"--help"} << "x" << "" << QStringList() << true << EINVAL << QStringList();
    QTest::newRow("no mail program") << QStringList() << "x" << "" << QStringList() << false << ENOENT << QStringList();
}

void tst_MailClient::compose()
{
    QFETCH(QStringList, recipients);
    QFETCH(QString, subject);
    QFETCH(QString, body);
    QFETCH(QStringList, attachments);
    QFETCH(bool, installed);
    QFETCH(int, expectedResult);
    QFETCH(QStringList, expectedArguments);

    FakeProcessRunner runner;
    if (installed)
        runner.addProgram(QStringLiteral("xdg-email"));
    XdgMailClient client(&runner);
    QCOMPARE(client.isAvailable(), installed);
    QString error;
    QCOMPARE(client.compose(MailMessage{recipients, subject, body, attachments}, &error), expectedResult);
    // An error text is expected exactly when the result is not 0.
    QCOMPARE(error.isEmpty(), expectedResult == 0);
    // Every row that succeeds expects at least --utf8, so an empty list can only mean a refused
    // message.
    if (expectedArguments.isEmpty()) {
        QVERIFY(runner.started().isEmpty());
        return;
    }
    QCOMPARE(runner.started().size(), 1);
    QCOMPARE(runner.started().first().program, FakeProcessRunner::pathOf(QStringLiteral("xdg-email")));
    QCOMPARE(runner.started().first().arguments, expectedArguments);
}

void tst_MailClient::programName_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("expected");

    QTest::newRow("name of the handler's entry") << true << 0 << QByteArray("post.desktop\n") << " Microsoft Outlook";
    // Without a name the entry's file name serves, less its suffix: bare.desktop gives "bare". The
    // next row expects the same for an entry that does not exist.
    QTest::newRow("entry without a name") << true << 0 << QByteArray("bare.desktop\n") << "bare";
    QTest::newRow("entry not installed") << true << 0 << QByteArray("gone.desktop\n") << "gone";
    QTest::newRow("no handler set") << true << 0 << QByteArray("\n") << "";
    // Seen from the applications folder this path leads back to the existing post.desktop, so an
    // empty name shows that the answer was refused and not merely missing.
    QTest::newRow("answer leading out of the folder") << true << 0 << QByteArray("../applications/post.desktop")
                                                       << "";
    QTest::newRow("query failed") << true << 4 << QByteArray() << "";
    QTest::newRow("no xdg-mime") << false << 0 << QByteArray() << "";
}

void tst_MailClient::programName()
{
    QFETCH(bool, installed);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, answer);
    QFETCH(QString, expected);

    FakeProcessRunner runner;
    if (installed)
        runner.addProgram(QStringLiteral("xdg-mime"));
    ProcessResult result;
    result.started = true;
    result.exitCode = exitCode;
    result.standardOutput = answer;
    // Queued before the client asks, so that the xdg-mime run gets this answer.
    runner.resultNext(result);

    XdgMailClient client(&runner);
    // The expected text is trimmed, so the space before the name in the first row plays no part.
    QCOMPARE(client.programName(), expected.trimmed());
    // Without xdg-mime only the empty name is checked; otherwise exactly one query for the mailto:
    // handler must have been made.
    if (installed) {
        QCOMPARE(runner.runs().size(), 1);
        QCOMPARE(runner.runs().first().arguments,
                 (QStringList{"query", "default", "x-scheme-handler/mailto"}));
    }
}

ARCHIVON_TEST_GUILESS_MAIN(tst_MailClient)
#include "tst_MailClient.moc"
