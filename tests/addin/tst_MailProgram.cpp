#include "FileHandling.h"
#include "RunningProgram.h"
#include "TestMain.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <tuple>

// The add-in in the real mail program: `archivonaddin register Thunderbird`
// installs the extension into a profile of the test's own and the native
// host's manifest into the test's home; a headless Thunderbird with that
// profile, a local folder of two mails and an address book with one
// contact, is driven through its remote protocol as a person would: the
// two mails selected and the "Archivon" button on the main toolbar
// pressed, a mail of the contact shown and its "Open dossier" pressed, and
// the same on a mail of a sender who is no contact; then a mail opened in a
// tab of its own and one in a window of its own stored by their "Archivon"
// buttons, and the button pressed with nothing chosen. The running main
// program, on a sample office offscreen, holds the mails as documents
// waiting to be stored and opens or makes the contact's dossier; the
// extension hears every answer of its native host, and shows what it says.
class tst_MailProgram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void storesMailsAndOpensTheContactsDossier();

private:
    QProcessEnvironment environment() const;
    // The contact's dossier: its count, and the values of the first.
    int dossiersOf(const QString &key, QStringList *values = nullptr) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_database;
    std::unique_ptr<RunningProgram> m_program;
    std::unique_ptr<QProcess> m_mail;
};

namespace {

const QString kThunderbird = QStringLiteral(THUNDERBIRD_PATH);

// A client of the mail program's remote protocol (Marionette): each packet
// is its length in decimal, ":" and a JSON text; a command is [0, id, name,
// parameters], its answer [1, id, error, result].
class Marionette {
public:
    bool connectTo(quint16 port, QString *why)
    {
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
        if (!m_socket.waitForConnected(10000)) {
            *why = m_socket.errorString();
            return false;
        }
        // The server introduces itself first.
        if (!packet(why))
            return false;
        return command(QStringLiteral("WebDriver:NewSession"), {{QStringLiteral("capabilities"), QJsonObject()}}, why)
            && command(QStringLiteral("WebDriver:SetTimeouts"), {{QStringLiteral("script"), 120000}}, why)
            && command(QStringLiteral("Marionette:SetContext"), {{QStringLiteral("value"), QStringLiteral("chrome")}},
                       why);
    }

    // Runs the script in the program's own window; what it gave its last
    // argument, the callback.
    std::optional<QJsonValue> run(const QString &script, const QJsonArray &arguments, QString *why)
    {
        QJsonValue value;
        if (!command(QStringLiteral("WebDriver:ExecuteAsyncScript"),
                     {{QStringLiteral("script"), script}, {QStringLiteral("args"), arguments}}, why, &value))
            return std::nullopt;
        return value.toObject().value(QStringLiteral("value"));
    }

    void quit()
    {
        QString why;
        (void)command(QStringLiteral("Marionette:Quit"), {{QStringLiteral("flags"), QJsonArray{QStringLiteral("eForceQuit")}}},
                      &why); // the program ends; its end is awaited by the caller
    }

private:
    bool command(const QString &name, const QJsonObject &parameters, QString *why, QJsonValue *result = nullptr)
    {
        const int id = ++m_id;
        const QByteArray body = QJsonDocument(QJsonArray{0, id, name, parameters}).toJson(QJsonDocument::Compact);
        m_socket.write(QByteArray::number(body.size()) + ':' + body);
        if (!m_socket.waitForBytesWritten(10000)) {
            *why = m_socket.errorString();
            return false;
        }
        const std::optional<QJsonArray> answer = packet(why);
        if (!answer)
            return false;
        if (answer->at(1).toInt() != id || !answer->at(2).isNull()) {
            *why = QStringLiteral("%1: %2").arg(name, QString::fromUtf8(QJsonDocument(*answer).toJson()));
            return false;
        }
        if (result)
            *result = answer->at(3);
        return true;
    }

    std::optional<QJsonArray> packet(QString *why)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_buffer.contains(':') || m_buffer.size() < expected()) {
            if (clock.elapsed() > 150000 || (!m_socket.bytesAvailable() && !m_socket.waitForReadyRead(1000)
                                             && m_socket.state() != QAbstractSocket::ConnectedState)) {
                *why = QStringLiteral("The mail program did not answer.");
                return std::nullopt;
            }
            m_buffer += m_socket.readAll();
        }
        const qsizetype colon = m_buffer.indexOf(':');
        const qsizetype length = m_buffer.left(colon).toLongLong();
        const QJsonDocument document = QJsonDocument::fromJson(m_buffer.mid(colon + 1, length));
        m_buffer.remove(0, colon + 1 + length);
        if (document.isArray())
            return document.array();
        // The introduction is an object.
        return QJsonArray{1, 0, QJsonValue(), document.object()};
    }

    qsizetype expected() const
    {
        const qsizetype colon = m_buffer.indexOf(':');
        return colon < 0 ? 0 : colon + 1 + m_buffer.left(colon).toLongLong();
    }

    QTcpSocket m_socket;
    QByteArray m_buffer;
    int m_id = 0;
};

// What every script of the test starts with: the mail services, the main
// window, a wait for a condition that fails the script after a while, and
// the folder "Archief" shown in the mail tab.
const char kPrelude[] = R"js(
const { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");
const { NativeApp } = ChromeUtils.importESModule("resource://gre/modules/NativeMessaging.sys.mjs");
const { setTimeout } = ChromeUtils.importESModule("resource://gre/modules/Timer.sys.mjs");
const mainWindow = () => Services.wm.getMostRecentWindow("mail:3pane");
const until = async (test, what) => {
  for (const end = Date.now() + 90000; !test(); ) {
    if (Date.now() > end) throw new Error("waited in vain for " + what);
    await new Promise(r => setTimeout(r, 100));
  }
};
const showArchief = async () => {
  const win = mainWindow();
  win.gTabmail.switchToTab(0);
  const about3Pane = win.gTabmail.currentAbout3Pane;
  const folder = MailServices.accounts.localFoldersServer.rootFolder.getChildNamed("Archief");
  if (about3Pane.gFolder?.URI != folder.URI) about3Pane.displayFolder(folder.URI);
  await until(() => about3Pane.gDBView?.rowCount == 2, "the two mails in the list");
  return about3Pane;
};
)js";

QString script(const char *body)
{
    return QString::fromUtf8(kPrelude) + QString::fromUtf8(body);
}

// The mail program's window once it is up, its local folder "Archief"
// with the two mails, and the contact in the personal address book; the
// contact's id once the add-in's button is on the toolbar. From here on
// the answers the extension gets from its native host, and the texts of
// the notifications it shows, are kept.
const char kPrepare[] = R"js(
const [mails, contact, resolve] = arguments;
(async () => {
  await until(() => mainWindow()?.gTabmail?.currentAbout3Pane, "the window");
  let server;
  try {
    server = MailServices.accounts.localFoldersServer;
  } catch {
    MailServices.accounts.createLocalMailAccount();
    server = MailServices.accounts.localFoldersServer;
  }
  server.rootFolder.createSubfolder("Archief", null);
  const folder = server.rootFolder.getChildNamed("Archief").QueryInterface(Ci.nsIMsgLocalMailFolder);
  // Taken as bytes, NUL bytes included.
  folder.addMessageBatch(mails);
  const record = NativeApp.archivonRecord = { answers: [], shown: [] };
  const sendMessage = NativeApp.prototype.sendMessage;
  NativeApp.prototype.sendMessage = function (holder) {
    const answer = sendMessage.call(this, holder);
    answer.then(value => record.answers.push(value), error => record.answers.push({ failed: String(error) }));
    return answer;
  };
  const alerts = {
    QueryInterface: ChromeUtils.generateQI(["nsIAlertsService"]),
    showAlert(alert, listener) {
      record.shown.push(alert.text);
      listener?.observe(null, "alertshow", null);
    },
    closeAlert() {},
  };
  Components.manager.QueryInterface(Ci.nsIComponentRegistrar).registerFactory(
    Services.uuid.generateUUID(), "The notifications as the test sees them", "@mozilla.org/alerts-service;1",
    { createInstance: iid => alerts.QueryInterface(iid), QueryInterface: ChromeUtils.generateQI(["nsIFactory"]) });
  const book = MailServices.ab.getDirectory("jsaddrbook://abook.sqlite");
  let card = Cc["@mozilla.org/addressbook/cardproperty;1"].createInstance(Ci.nsIAbCard);
  for (const [name, value] of Object.entries(contact)) card.setProperty(name, value);
  card = book.addCard(card);
  const win = mainWindow();
  await until(() => win.document.querySelector('#unifiedToolbarContent [extension="archivon@archivon.org"]'),
              "the Archivon button");
  resolve(card.UID);
})().catch(e => resolve("failed: " + e));
)js";

// Selects every mail of "Archief" and presses "Archivon".
const char kStore[] = R"js(
const [resolve] = arguments;
(async () => {
  const about3Pane = await showArchief();
  about3Pane.threadTree.selectedIndices = [0, 1];
  await until(() => about3Pane.gDBView.getSelectedMsgHdrs().length == 2, "the selection");
  mainWindow().document.querySelector('#unifiedToolbarContent [extension="archivon@archivon.org"]').click();
  resolve("pressed");
})().catch(e => resolve("failed: " + e));
)js";

// Opens the mail of that subject in a tab of its own ("tab") or a window of
// its own ("window") and presses "Archivon" there: in the tab on the main
// toolbar, in the window on the window's own toolbar. With no subject the
// selection of the mail tab is emptied and "Archivon" pressed on it.
const char kStoreShown[] = R"js(
const [subject, where, resolve] = arguments;
(async () => {
  const { MailUtils } = ChromeUtils.importESModule("resource:///modules/MailUtils.sys.mjs");
  const about3Pane = await showArchief();
  const win = mainWindow();
  const archivon = '#unifiedToolbarContent [extension="archivon@archivon.org"]';
  if (!subject) {
    about3Pane.threadTree.selectedIndices = [];
    await until(() => about3Pane.gDBView.getSelectedMsgHdrs().length == 0, "no selection");
    win.document.querySelector(archivon).click();
    resolve("pressed");
    return;
  }
  const view = about3Pane.gDBView;
  let header = null;
  for (let i = 0; i < view.rowCount; i++) {
    if (view.getMsgHdrAt(i).subject == subject) header = view.getMsgHdrAt(i);
  }
  if (where == "tab") {
    MailUtils.displayMessages([header], null, win.gTabmail, true);
    const shown = () => win.gTabmail.currentTabInfo.mode.name == "mailMessageTab"
      && win.gTabmail.currentTabInfo.chromeBrowser.contentWindow.gMessage?.subject == subject;
    await until(shown, "the mail in a tab of its own");
    win.document.querySelector(archivon).click();
  } else {
    MailUtils.openMessageInNewWindow(header);
    let other = null;
    const shown = () => (other = Services.wm.getMostRecentWindow("mail:messageWindow"))
      && other.document.getElementById("messageBrowser")?.contentWindow?.gMessage?.subject == subject;
    await until(shown, "the mail in a window of its own");
    const button = () => other.document.getElementById("archivon_archivon_org-browserAction-toolbarbutton");
    await until(() => button() && !button().disabled, "the Archivon button of the mail's window");
    button().click();
  }
  resolve("pressed");
})().catch(e => resolve("failed: " + e));
)js";

// Shows the mail of that subject and presses "Open dossier" on it; the
// contact's city is changed first when one is given.
const char kOpen[] = R"js(
const [subject, uid, city, resolve] = arguments;
(async () => {
  if (city) {
    const book = MailServices.ab.getDirectory("jsaddrbook://abook.sqlite");
    const card = book.childCards.find(c => c.UID == uid);
    // The address as the card keeps it: post box, extension, street,
    // city, region, postal code, country.
    card.vCardProperties.getFirstEntry("adr").value[3] = city;
    book.modifyCard(card);
  }
  const about3Pane = await showArchief();
  const view = about3Pane.gDBView;
  let row = -1;
  for (let i = 0; i < view.rowCount; i++) {
    if (view.getMsgHdrAt(i).subject == subject) row = i;
  }
  about3Pane.threadTree.selectedIndex = row;
  const message = () => about3Pane.messageBrowser.contentWindow;
  await until(() => message().gMessage?.subject == subject, "the mail shown");
  const button = () => message().document.getElementById("archivon_archivon_org-messageDisplayAction-toolbarbutton");
  await until(() => button()?.getAttribute("label") && !button().disabled, "the Open dossier button");
  button().click();
  resolve(button().getAttribute("label"));
})().catch(e => resolve("failed: " + e));
)js";

// Once the extension has heard that many answers and shown that many
// notifications: both lists.
const char kHeard[] = R"js(
const [answers, shown, resolve] = arguments;
(async () => {
  const record = NativeApp.archivonRecord;
  await until(() => record.answers.length >= answers && record.shown.length >= shown, "the host's answers");
  resolve(JSON.stringify(record));
})().catch(e => resolve("failed: " + e));
)js";

// 8-bit bytes in a body of another character set, and a NUL byte, which a
// mail read as text loses with what follows it.
const QByteArray kOffer = "From: Jan de Vries <jan@example.nl>\r\nTo: kantoor@example.nl\r\n"
                          "Subject: Offerte 12/3\r\nDate: Mon, 14 Dec 2026 10:00:00 +0100\r\n"
                          "Message-ID: <offerte@example.nl>\r\n"
                          "Content-Type: text/plain; charset=ISO-8859-1\r\n\r\nHierbij de offerte: \xe9\xe9n euro.\r\n";
const char kInvoiceText[] = "From: Piet Bakker <piet@example.nl>\r\nTo: kantoor@example.nl\r\n"
                            "Subject: Factuur\r\nDate: Mon, 14 Dec 2026 11:00:00 +0100\r\n"
                            "Message-ID: <factuur@example.nl>\r\n\r\nDe factuur\0 van \xe9\xe9n euro.\r\n";
const QByteArray kInvoice(kInvoiceText, sizeof kInvoiceText - 1);

// The native hosts that the process prmAncestor has running, at any depth.
int hostsUnder(qint64 prmAncestor)
{
    QHash<qint64, qint64> parents;
    QList<qint64> hosts;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state parent ..."; the name may hold blanks.
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const qint64 pid = entry.toLongLong();
        parents.insert(pid, line.mid(close + 2).split(' ').value(1).toLongLong());
        // The kernel keeps 15 bytes of a name.
        if (line.mid(open + 1, close - open - 1) == QByteArray("archivonmailhost").left(15))
            hosts << pid;
    }
    int count = 0;
    for (qint64 pid : std::as_const(hosts)) {
        for (qint64 up = parents.value(pid); up > 1; up = parents.value(up)) {
            if (up == prmAncestor) {
                ++count;
                break;
            }
        }
    }
    return count;
}

} // namespace

void tst_MailProgram::initTestCase()
{
    if (!QFileInfo(kThunderbird).isExecutable())
        QSKIP("Thunderbird is not installed (tools/install-deps.sh installs it).");
}

void tst_MailProgram::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    const QString why = RunningProgram::prepare(m_dir->path(), QStringLiteral(ARCHIVONDESK_PATH), &m_database);
    QVERIFY2(why.isEmpty(), qPrintable(why));

    // The user's one profile, as the mail program lists it.
    const QString profile = m_dir->filePath(QStringLiteral("home/.thunderbird/test.default"));
    QVERIFY(QDir().mkpath(profile));
    QFile profiles(m_dir->filePath(QStringLiteral("home/.thunderbird/profiles.ini")));
    QVERIFY(profiles.open(QIODevice::WriteOnly));
    profiles.write("[Profile0]\nName=default\nIsRelative=1\nPath=test.default\nDefault=1\n\n"
                   "[General]\nStartWithLastProfile=1\nVersion=2\n");
    profiles.close();
    // A free port for the remote protocol, named in the profile; no first-run
    // questions; and the extension that registration put into the profile
    // taken at this start and enabled, where the program would find it at a
    // later start and ask the person first.
    QFile prefs(profile + QStringLiteral("/user.js"));
    QVERIFY(prefs.open(QIODevice::WriteOnly));
    prefs.write("user_pref(\"marionette.port\", 0);\n"
                "user_pref(\"extensions.startupScanScopes\", 1);\n"
                "user_pref(\"extensions.autoDisableScopes\", 0);\n"
                "user_pref(\"mail.shell.checkDefaultClient\", false);\n"
                "user_pref(\"mail.provider.suppress_dialog_on_startup\", true);\n"
                "user_pref(\"mailnews.start_page.enabled\", false);\n"
                "user_pref(\"datareporting.policy.dataSubmissionEnabled\", false);\n"
                "user_pref(\"toolkit.telemetry.reportingpolicy.firstRun\", false);\n"
                "user_pref(\"app.update.auto\", false);\n");
    prefs.close();
}

void tst_MailProgram::cleanup()
{
    if (QTest::currentTestFailed()) {
        QFile console(m_dir->filePath(QStringLiteral("thunderbird.log")));
        if (console.open(QIODevice::ReadOnly))
            qInfo().noquote() << "Thunderbird's console:\n" << console.readAll();
        qInfo().noquote() << "The main program's log:\n" << (m_program ? m_program->log() : QString());
    }
    if (m_mail && m_mail->state() != QProcess::NotRunning) {
        m_mail->terminate();
        if (!m_mail->waitForFinished(30000))
            m_mail->kill();
        m_mail->waitForFinished(5000);
    }
    m_mail.reset();
    m_program.reset();
    QSqlDatabase::removeDatabase(QStringLiteral("tst_MailProgram"));
}

QProcessEnvironment tst_MailProgram::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_dir->filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("TMPDIR"), m_dir->path());
    environment.insert(QStringLiteral("MOZ_CRASHREPORTER_DISABLE"), QStringLiteral("1"));
    return environment;
}

int tst_MailProgram::dossiersOf(const QString &key, QStringList *values) const
{
    QSqlDatabase db = QSqlDatabase::contains(QStringLiteral("tst_MailProgram"))
        ? QSqlDatabase::database(QStringLiteral("tst_MailProgram"))
        : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_MailProgram"));
    db.setDatabaseName(m_database);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.isOpen() && !db.open())
        return -1;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("select r.Value1, r.Value2, r.Value3, r.Value4 from tblDossierReference r "
                                 "join tblDossierTypes t on t.TypeId = r.DossierType "
                                 "where t.DossierType = 'Outlook contacts Type' and r.DossierIdText = ?"));
    query.addBindValue(key);
    if (!query.exec())
        return -1;
    int count = 0;
    while (query.next()) {
        if (count++ == 0 && values) {
            values->clear();
            for (int i = 0; i < 4; ++i)
                *values << query.value(i).toString();
        }
    }
    return count;
}

void tst_MailProgram::storesMailsAndOpensTheContactsDossier()
{
    // The main program, running.
    m_program = std::make_unique<RunningProgram>();
    QVERIFY(m_program->start());

    // Registration, as the person runs it.
    QProcess registration;
    registration.setProcessEnvironment(environment());
    registration.setProcessChannelMode(QProcess::ForwardedChannels);
    registration.start(QStringLiteral(ARCHIVONADDIN_PATH), {QStringLiteral("register"), QStringLiteral("Thunderbird")});
    QVERIFY(registration.waitForFinished(30000));
    QCOMPARE(registration.exitCode(), 0);
    const QString profile = m_dir->filePath(QStringLiteral("home/.thunderbird/test.default"));
    QVERIFY(QFileInfo::exists(profile + QStringLiteral("/extensions/archivon@archivon.org.xpi")));
    const QString manifest = m_dir->filePath(QStringLiteral("home/.mozilla/native-messaging-hosts/org.archivon.addin.json"));
    QVERIFY(QFileInfo::exists(manifest));

    // The mail program, headless, on the test's profile.
    m_mail = std::make_unique<QProcess>();
    m_mail->setProcessEnvironment(environment());
    // Its console is kept, and shown only when the test fails.
    m_mail->setProcessChannelMode(QProcess::MergedChannels);
    m_mail->setStandardOutputFile(m_dir->filePath(QStringLiteral("thunderbird.log")));
    m_mail->start(kThunderbird, {QStringLiteral("--headless"), QStringLiteral("--no-remote"), QStringLiteral("--profile"),
                                 profile, QStringLiteral("--marionette"), QStringLiteral("--remote-allow-system-access")});
    QVERIFY(m_mail->waitForStarted());
    const QString portFile = profile + QStringLiteral("/MarionetteActivePort");
    QTRY_VERIFY_WITH_TIMEOUT(m_mail->state() == QProcess::NotRunning || QFileInfo(portFile).size() > 0, 120000);
    QVERIFY2(m_mail->state() == QProcess::Running, "Thunderbird ended at its start.");
    QFile port(portFile);
    QVERIFY(port.open(QIODevice::ReadOnly));
    Marionette marionette;
    QString why;
    QVERIFY2(marionette.connectTo(quint16(port.readAll().trimmed().toUInt()), &why), qPrintable(why));

    const QJsonObject contact{{QStringLiteral("DisplayName"), QStringLiteral("Jan de Vries")},
                              {QStringLiteral("FirstName"), QStringLiteral("Jan")},
                              {QStringLiteral("LastName"), QStringLiteral("de Vries")},
                              {QStringLiteral("PrimaryEmail"), QStringLiteral("jan@example.nl")},
                              {QStringLiteral("HomeAddress"), QStringLiteral("Dorpsstraat 1")},
                              {QStringLiteral("HomeZipCode"), QStringLiteral("1234 AB")},
                              {QStringLiteral("HomeCity"), QStringLiteral("Utrecht")}};
    // The mails' bytes as the characters of the same numbers.
    const std::optional<QJsonValue> prepared = marionette.run(
        script(kPrepare), {QJsonArray{QString::fromLatin1(kOffer), QString::fromLatin1(kInvoice)}, contact}, &why);
    QVERIFY2(prepared, qPrintable(why));
    const QString uid = prepared->toString();
    QVERIFY2(!uid.isEmpty() && !uid.startsWith(QLatin1String("failed")), qPrintable(uid));

    // What the extension has heard from its native host, in order, and the
    // notifications it showed.
    const auto heard = [&](int answers, int shown) -> std::optional<QJsonObject> {
        const std::optional<QJsonValue> record = marionette.run(script(kHeard), {answers, shown}, &why);
        if (!record)
            return std::nullopt;
        if (record->toString().startsWith(QLatin1String("failed"))) {
            why = record->toString();
            return std::nullopt;
        }
        return QJsonDocument::fromJson(record->toString().toUtf8()).object();
    };
    const QJsonObject done{{QStringLiteral("ok"), true}, {QStringLiteral("messages"), QJsonArray()}};

    // The contact's "Open dossier" on its mail: the dossier is made with
    // the contact's fields, under the contact's id, and the extension hears
    // so.
    std::optional<QJsonValue> pressed =
        marionette.run(script(kOpen), {QStringLiteral("Offerte 12/3"), uid, QJsonValue()}, &why);
    QVERIFY2(pressed, qPrintable(why));
    QCOMPARE(pressed->toString(), QStringLiteral("Open dossier"));
    std::optional<QJsonObject> record = heard(1, 0);
    QVERIFY2(record, qPrintable(why));
    QCOMPARE(record->value(QStringLiteral("answers")).toArray().at(0).toObject(), done);
    QStringList values;
    QCOMPARE(dossiersOf(uid, &values), 1);
    QCOMPARE(values, (QStringList{QStringLiteral("Jan de Vries"), QStringLiteral("Dorpsstraat 1"),
                                  QStringLiteral("1234 AB"), QStringLiteral("Utrecht")}));
    // Once more after the contact moved: the dossier of its key is opened,
    // not a second one made, and takes the new city.
    pressed = marionette.run(script(kOpen), {QStringLiteral("Offerte 12/3"), uid, QStringLiteral("Amersfoort")},
                             &why);
    QVERIFY2(pressed, qPrintable(why));
    record = heard(2, 0);
    QVERIFY2(record, qPrintable(why));
    QCOMPARE(record->value(QStringLiteral("answers")).toArray().at(1).toObject(), done);
    QCOMPARE(dossiersOf(uid, &values), 1);
    QCOMPARE(values.value(3), QStringLiteral("Amersfoort"));

    // "Open dossier" on the mail of a sender who is no contact: the person
    // is told so.
    pressed = marionette.run(script(kOpen), {QStringLiteral("Factuur"), uid, QJsonValue()}, &why);
    QVERIFY2(pressed, qPrintable(why));
    record = heard(3, 1);
    QVERIFY2(record, qPrintable(why));
    QCOMPARE(record->value(QStringLiteral("answers")).toArray().at(2).toObject().value(QStringLiteral("ok")), false);
    const QString shown = record->value(QStringLiteral("shown")).toArray().at(0).toString();
    QVERIFY2(shown.contains(QStringLiteral("piet@example.nl staat in geen adresboek")), qPrintable(shown));
    QCOMPARE(dossiersOf(QStringLiteral("piet@example.nl")), 0);

    // The two mails selected and "Archivon" pressed: both wait at the main
    // program to be stored, as .eml files that hold the mails byte for
    // byte, and the extension hears that they do.
    pressed = marionette.run(script(kStore), {}, &why);
    QVERIFY2(pressed, qPrintable(why));
    QCOMPARE(pressed->toString(), QStringLiteral("pressed"));
    record = heard(4, 1);
    QVERIFY2(record, qPrintable(why));
    QCOMPARE(record->value(QStringLiteral("answers")).toArray().at(3).toObject(), done);
    // The same button in a tab that shows one mail, and in a window that
    // does: the mail shown is stored.
    for (const auto &[subject, where, answers] : {std::tuple{"Factuur", "tab", 5}, std::tuple{"Offerte 12/3", "window", 6}}) {
        pressed = marionette.run(script(kStoreShown), {QLatin1String(subject), QLatin1String(where)}, &why);
        QVERIFY2(pressed, qPrintable(why));
        QCOMPARE(pressed->toString(), QStringLiteral("pressed"));
        record = heard(answers, 1);
        QVERIFY2(record, qPrintable(why));
        QCOMPARE(record->value(QStringLiteral("answers")).toArray().at(answers - 1).toObject(), done);
    }
    // With nothing chosen the person hears so.
    pressed = marionette.run(script(kStoreShown), {QString(), QString()}, &why);
    QVERIFY2(pressed, qPrintable(why));
    record = heard(7, 2);
    QVERIFY2(record, qPrintable(why));
    QCOMPARE(record->value(QStringLiteral("answers")).toArray().at(6).toObject().value(QStringLiteral("ok")), false);
    const QString nothing = record->value(QStringLiteral("shown")).toArray().at(1).toString();
    QVERIFY2(nothing.startsWith(QStringLiteral("Er is geen mail gekozen.")), qPrintable(nothing));

    const QRegularExpression waiting(QStringLiteral("Waiting to be stored: (\\S[^\\n]*\\.eml)"));
    QStringList files;
    // The program's log arrives through the event loop.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            files.clear();
            for (const QRegularExpressionMatch &match : waiting.globalMatch(m_program->log()))
                files << match.captured(1).trimmed();
            return files.size() >= 4;
        }(),
        30000);
    QCOMPARE(files.size(), 4);
    // Saved where a log-out leaves it; the command file in the runtime
    // folder.
    const QString folder = QDir(m_dir->filePath(QStringLiteral("runtime/Archivon"))).canonicalPath();
    QString waitingFolder;
    QCOMPARE(FileHandling::fncGetWaitingPath(waitingFolder), 0);
    waitingFolder = QDir(waitingFolder).canonicalPath();
    QMap<QString, QByteArray> contents;
    for (const QString &file : std::as_const(files)) {
        QCOMPARE(QFileInfo(file).canonicalPath(), waitingFolder);
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        contents.insert(QFileInfo(file).fileName(), saved.readAll());
    }
    QCOMPARE(contents.keys(), (QStringList{QStringLiteral("Factuur.eml"), QStringLiteral("Factuur1.eml"),
                                           QStringLiteral("Offerte 12 3.eml"), QStringLiteral("Offerte 12 31.eml")}));
    QCOMPARE(contents.value(QStringLiteral("Offerte 12 3.eml")), kOffer);
    QCOMPARE(contents.value(QStringLiteral("Factuur.eml")), kInvoice);
    QCOMPARE(contents.value(QStringLiteral("Factuur1.eml")), kInvoice);
    QCOMPARE(contents.value(QStringLiteral("Offerte 12 31.eml")), kOffer);
    // Every host ends once the mail program has its answer.
    QTRY_COMPARE_WITH_TIMEOUT(hostsUnder(m_mail->processId()), 0, 15000);
    // The command file goes once the main program has answered, which is
    // after it logged what it took.
    QTRY_COMPARE_WITH_TIMEOUT(QDir(folder).entryList({QStringLiteral("*.edf")}), QStringList(), 30000);

    marionette.quit();
    QVERIFY(m_mail->waitForFinished(60000));

    // Unregistration takes the extension and the host's manifest away.
    registration.start(QStringLiteral(ARCHIVONADDIN_PATH), {QStringLiteral("unregister"), QStringLiteral("Thunderbird")});
    QVERIFY(registration.waitForFinished(30000));
    QCOMPARE(registration.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(profile + QStringLiteral("/extensions/archivon@archivon.org.xpi")));
    QVERIFY(!QFileInfo::exists(manifest));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_MailProgram)
#include "tst_MailProgram.moc"
