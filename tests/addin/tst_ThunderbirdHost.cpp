/*
 * Feeds the mail program's native host framed JSON messages and checks its framed answers, its
 * exit code, the mails it saves and the command lines it hands to the main program. Most cases run
 * the host's serving function in this process on memory buffers, with a recorder where the
 * hand-over would be, so the commands can be compared line by line. Two cases need more: one runs
 * the host as a process of its own over open pipes, the other lets it send to a fake running copy.
 * Each test row starts with a new folder, new settings and an empty recorder, so no row sees the
 * files, language or commands of the one before.
 */
#include "FakeRunningCopy.h"
#include "FileHandling.h"
#include "NativeMessaging.h"
#include "PrivateRuntimeFolder.h"
#include "TestMain.h"
#include "ThunderbirdHost.h"
#include "UserSettingsStore.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <optional>

// The add-in's native host for the mail program, fed as the mail program
// feeds it: framed messages on its input, framed answers on its output. The
// hand-over to the main program is caught.
class tst_ThunderbirdHost : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each data row, not just once for each test function. That is why
    // rows may expect exact file names: a name taken in one row is free again in the next.
    void init();
    void refusesWhatItCannotServe_data();
    void refusesWhatItCannotServe();
    void storesTheMailsAsTheyCame();
    void opensTheSendersDossier_data();
    void opensTheSendersDossier();
    void answersEveryMessageOfAStream();
    void answersWhileItsInputIsOpen_data();
    void answersWhileItsInputIsOpen();
    void tellsHowTheProgramCarriedItOut_data();
    void tellsHowTheProgramCarriedItOut();
    void findsAFreeNameForEverySameSubjectMail();
    void speaksTheUsersLanguage_data();
    void speaksTheUsersLanguage();

private:
    // The result points to m_store without owning it, and its send function holds this object. Use
    // it within the same test row: the next init() replaces the store.
    clsConnect::Seams seams();
    // Runs the host on the input; its answers. Without prmSeams the
    // hand-over is caught and the folder is the test's own.
    QList<QJsonObject> serve(const QByteArray &input, int *exitCode = nullptr,
                             const QString &caller = ThunderbirdHost::kExtensionId,
                             const clsConnect::Seams *prmSeams = nullptr);

    // Removed from disk, with the mails saved in it, when init() replaces it or the test object
    // goes. Declared before m_store, whose settings lie below it, so the store is destroyed first.
    std::unique_ptr<QTemporaryDir> m_dir;
    // The main program's settings, which hold the user's language.
    std::unique_ptr<IniUserSettingsStore> m_store;
    // One element for each command handed over, holding that command's lines in their order. Two
    // store messages give two elements; one store message with three mails gives one element of
    // four lines.
    QList<QStringList> m_sent;
};

namespace {

// Builds one message as it goes over the pipe: four bytes of length in the machine's own byte
// order, then the body. The length is passed apart from the body so that a row can announce
// something other than what it sends, as with 40 announced and 4 bytes sent.
QByteArray framed(const QByteArray &body, quint32 length)
{
    char header[sizeof length];
    std::memcpy(header, &length, sizeof length);
    return QByteArray(header, sizeof header) + body;
}

// The honest frame: the length is the body's size in bytes, not in characters. "nonsense" gives 8
// in the header and 12 bytes in all.
QByteArray framed(const QByteArray &body)
{
    return framed(body, quint32(body.size()));
}

QByteArray framedJson(const QJsonObject &message)
{
    return framed(QJsonDocument(message).toJson(QJsonDocument::Compact));
}

QJsonObject contactOf(const QString &id, const QJsonObject &properties)
{
    return QJsonObject{{QStringLiteral("id"), id}, {QStringLiteral("properties"), properties}};
}

// Takes the sender as text, so the rows that need a missing or a null sender build their message
// by hand.
QJsonObject openFor(const QString &sender, const QJsonArray &contacts)
{
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("open")},
                       {QStringLiteral("sender"), sender},
                       {QStringLiteral("contacts"), contacts}};
}

// Base64 keeps each byte of the mail through JSON, which holds text alone. Its characters are all
// ASCII, so reading them as Latin-1 loses nothing. A mail's place in the list matters: it gives
// the number in the command's "Document1=", "Document2=" and so on.
QJsonObject storeOf(const QList<std::pair<QString, QByteArray>> &mails)
{
    QJsonArray list;
    for (const auto &[subject, source] : mails)
        list << QJsonObject{{QStringLiteral("subject"), subject}, {QStringLiteral("raw"), QString::fromLatin1(source.toBase64())}};
    return QJsonObject{{QStringLiteral("action"), QStringLiteral("store")}, {QStringLiteral("mails"), list}};
}

// The next answer on the host's output; none when it did not come within
// five seconds.
std::optional<QJsonObject> nextAnswer(QProcess &host, QByteArray &pending)
{
    // One clock for the whole answer, so that output coming in small pieces does not start the
    // five seconds anew.
    QElapsedTimer clock;
    clock.start();
    // The bytes at hand are looked at before the clock, so an answer that came in during the last
    // wait still counts, and one left over from an earlier call is returned without waiting.
    for (;;) {
        quint32 length = 0;
        if (pending.size() >= qsizetype(sizeof length)) {
            std::memcpy(&length, pending.constData(), sizeof length);
            // A pipe may hand over part of an answer. The length is read again on each round and
            // nothing is taken out of pending until the whole body is there.
            if (pending.size() >= qsizetype(sizeof length + length)) {
                const QByteArray body = pending.mid(sizeof length, length);
                // Removes just this answer. Bytes of a following one stay in pending, which the
                // caller must therefore keep between calls.
                pending.remove(0, qsizetype(sizeof length + length));
                return QJsonDocument::fromJson(body).object();
            }
        }
        if (clock.elapsed() > 5000)
            return std::nullopt;
        // Short waits let the loop come back to the clock. They also do the sending: without an
        // event loop, what the test wrote to the process goes out while QProcess waits.
        host.waitForReadyRead(100);
        pending += host.readAllStandardOutput();
    }
}

// An answer without messages gives an empty string, as QJsonArray hands out an undefined value
// beyond its end. The caller's comparison then fails with an empty text instead of the test run
// crashing.
QString firstMessageOf(const QJsonObject &answer)
{
    return answer.value(QStringLiteral("messages")).toArray().first().toString();
}

} // namespace

void tst_ThunderbirdHost::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    m_sent.clear();
}

clsConnect::Seams tst_ThunderbirdHost::seams()
{
    clsConnect::Seams seams;
    seams.settings = m_store.get();
    seams.temporaryFolder = m_dir->path();
    // Stands where the command would go to the main program. It keeps the lines and returns a
    // default DbError, which the host takes as success: the rows that get this far expect "ok" to
    // be true.
    seams.send = [this](const QStringList &lines, bool) {
        m_sent << lines;
        return DbError();
    };
    return seams;
}

// Runs the host to the end of its input in one go. The end of the buffer is the end of the stream,
// so this shows what is answered but not when; answersWhileItsInputIsOpen() tests that. The two
// arguments are the ones a Mozilla program gives a native host: the path of its manifest and the
// id of the calling extension.
QList<QJsonObject> tst_ThunderbirdHost::serve(const QByteArray &input, int *exitCode, const QString &caller,
                                              const clsConnect::Seams *prmSeams)
{
    QByteArray in = input;
    QBuffer inDevice(&in);
    QByteArray out;
    QBuffer outDevice(&out);
    inDevice.open(QIODevice::ReadOnly);
    outDevice.open(QIODevice::WriteOnly);
    const int code = ThunderbirdHost::fncServe(
        inDevice, outDevice, {QStringLiteral("/home/someone/.mozilla/native-messaging-hosts/org.archivon.addin.json"), caller},
        prmSeams ? *prmSeams : seams());
    if (exitCode)
        *exitCode = code;
    // The buffer was open for writing alone. Opening it again for reading starts at its first byte
    // and keeps what the host wrote.
    outDevice.close();
    outDevice.open(QIODevice::ReadOnly);
    QList<QJsonObject> answers;
    // Stops at the first result that is no whole message, normally the end of the output. A
    // half-written answer is therefore not counted, and the callers' checks on the number of
    // answers show it.
    for (QByteArray answer; NativeMessaging::fncRead(outDevice, answer) == NativeMessaging::Read::Message;)
        answers << QJsonDocument::fromJson(answer).object();
    return answers;
}

// The exit codes follow one rule. A wrong caller, a length beyond the bound and a stream cut off
// inside a message give 1; a whole message with contents that are of no use gives 0, since the
// next message can still be found behind it. No language is set here, so the expected texts are
// the Dutch ones.
void tst_ThunderbirdHost::refusesWhatItCannotServe_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("exitCode");
    // Empty: no answer at all.
    QTest::addColumn<QString>("says");

    const QString ours = ThunderbirdHost::kExtensionId;
    // A message the host cannot read: the person is told how to put the
    // extension and the host right again; the log says what was wrong.
    const QString unreadable = QStringLiteral("Archivon kon het verzoek van Thunderbird niet lezen.");
    // Input that ends between two messages is an ordinary end, hence exit code 0 and no answer.
    QTest::newRow("nothing sent") << QByteArray() << ours << 0 << QString();
    QTest::newRow("another extension calls")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")}}) << QStringLiteral("evil@example.org") << 1
        << QStringLiteral("alleen met de Archivon-uitbreiding van Thunderbird");
    // Nothing is sent, and still a refusal is expected: the caller is judged before any message is
    // read. Compare the row "nothing sent", with the same empty input and the right caller.
    QTest::newRow("no caller named") << QByteArray() << QString() << 1 << QStringLiteral("alleen met de Archivon-uitbreiding van Thunderbird");
    // The header alone must bring the refusal. A host that first waited for the announced body
    // would meet the end of the stream instead and give no answer, as in the row "stream ends
    // inside the message".
    QTest::newRow("length beyond the bound, body never sent")
        << framed(QByteArray(), NativeMessaging::kMostBytes + 1) << ours << 1 << QStringLiteral("te groot om in één keer aan Archivon te geven (meer dan 96 MB)");
    // The largest value the four bytes can hold. Taken as a signed number it would be -1 and pass
    // under an upper bound.
    QTest::newRow("length of 4 GB") << framed(QByteArray(), 0xFFFFFFFFu) << ours << 1 << QStringLiteral("te groot om in één keer aan Archivon te geven (meer dan 96 MB)");
    // Two of the length's four bytes. Unlike the row "nothing sent" the stream ends inside a
    // message, so the code is 1, and there is no request to answer.
    QTest::newRow("stream ends inside the length") << QByteArray("\x05\x00", 2) << ours << 1 << QString();
    QTest::newRow("stream ends inside the message") << framed("{\"ac", 40) << ours << 1 << QString();
    QTest::newRow("not JSON") << framed("{action: store") << ours << 0 << unreadable;
    QTest::newRow("JSON but no object") << framed("[\"store\"]") << ours << 0 << unreadable;
    QTest::newRow("unknown action") << framedJson({{QStringLiteral("action"), QStringLiteral("delete")}}) << ours << 0
                                    << unreadable;
    QTest::newRow("no action") << framedJson({{QStringLiteral("mails"), QJsonArray()}}) << ours << 0
                               << unreadable;
    QTest::newRow("store without mails") << framedJson({{QStringLiteral("action"), QStringLiteral("store")}}) << ours
                                         << 0 << unreadable;
    QTest::newRow("mails not a list")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")}, {QStringLiteral("mails"), 3}}) << ours << 0
        << unreadable;
    // Neither a source nor the "unread" mark, so the message itself is wrong. With the mark, as in
    // the row "the only mail could not be read", the person is told which mail it was.
    QTest::newRow("mail without source")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")},
                       {QStringLiteral("mails"), QJsonArray{QJsonObject{{QStringLiteral("subject"), QStringLiteral("x")}}}}})
        << ours << 0 << unreadable;
    QTest::newRow("mail that is no object")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")}, {QStringLiteral("mails"), QJsonArray{7}}})
        << ours << 0 << unreadable;
    QTest::newRow("source not base64")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")},
                       {QStringLiteral("mails"), QJsonArray{QJsonObject{{QStringLiteral("raw"), QStringLiteral("@@ not base64 @@")}}}}})
        << ours << 0 << unreadable;
    // A missing field is an unreadable message. A sender that is there but null means that no mail
    // is shown, and has its own text in the row "no mail shown".
    QTest::newRow("open without sender")
        << framedJson({{QStringLiteral("action"), QStringLiteral("open")}, {QStringLiteral("contacts"), QJsonArray()}})
        << ours << 0 << unreadable;
    QTest::newRow("open without contacts")
        << framedJson({{QStringLiteral("action"), QStringLiteral("open")}, {QStringLiteral("sender"), QStringLiteral("a@b.nl")}})
        << ours << 0 << unreadable;
    // The sender comes as a mail header writes it, with a name and angle brackets. The answer
    // names the bare address, so the host must take it out first.
    QTest::newRow("sender is no contact")
        << framedJson(openFor(QStringLiteral("Jan <jan@example.nl>"), QJsonArray{}))
        << ours << 0 << QStringLiteral("De afzender jan@example.nl staat in geen adresboek.");
    // The address book's search finds contacts whose address holds the
    // sender's; only the very address counts.
    QTest::newRow("contact whose address only holds the sender's")
        << framedJson(openFor(QStringLiteral("jan@example.nl"),
                              QJsonArray{contactOf(QStringLiteral("c1"), {{QStringLiteral("PrimaryEmail"),
                                                                           QStringLiteral("marjan@example.nl")}})}))
        << ours << 0 << QStringLiteral("staat in geen adresboek");
    // The address matches, but the id is what goes into the command as "Key=". A contact without
    // one cannot name a dossier and counts as not found.
    QTest::newRow("contact without id")
        << framedJson(openFor(QStringLiteral("jan@example.nl"),
                              QJsonArray{contactOf(QString(), {{QStringLiteral("PrimaryEmail"), QStringLiteral("jan@example.nl")}})}))
        << ours << 0 << QStringLiteral("staat in geen adresboek");
    // What the person did not give the button, or the mail program could not.
    QTest::newRow("no mail chosen")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")}, {QStringLiteral("mails"), QJsonArray()}})
        << ours << 0 << QStringLiteral("Er is geen mail gekozen.");
    QTest::newRow("no mail shown")
        << framedJson({{QStringLiteral("action"), QStringLiteral("open")}, {QStringLiteral("sender"), QJsonValue()},
                       {QStringLiteral("contacts"), QJsonArray()}})
        << ours << 0 << QStringLiteral("Er wordt geen mail getoond.");
    // The action "failed" is the extension's own report that it got stuck. Its "step" chooses the
    // text: "mails" here, "contacts" in the next row.
    QTest::newRow("the mail program could not read the mails")
        << framedJson({{QStringLiteral("action"), QStringLiteral("failed")}, {QStringLiteral("step"), QStringLiteral("mails")}})
        << ours << 0 << QStringLiteral("Thunderbird kon de gekozen mails niet lezen");
    QTest::newRow("the mail program could not search its address books")
        << framedJson({{QStringLiteral("action"), QStringLiteral("failed")}, {QStringLiteral("step"), QStringLiteral("contacts")}})
        << ours << 0 << QStringLiteral("Thunderbird kon de afzender niet in de adresboeken zoeken");
    // Nothing is left to store once the one mail is marked unread, so "ok" is false and no command
    // goes out. The subject is named so that the person knows which mail to look for.
    QTest::newRow("the only mail could not be read")
        << framedJson({{QStringLiteral("action"), QStringLiteral("store")},
                       {QStringLiteral("mails"), QJsonArray{QJsonObject{{QStringLiteral("subject"), QStringLiteral("Offerte")},
                                                                        {QStringLiteral("unread"), true}}}}})
        << ours << 0 << QStringLiteral("niet als bestand konden worden bewaard: Offerte.");
}

void tst_ThunderbirdHost::refusesWhatItCannotServe()
{
    QFETCH(QByteArray, input);
    QFETCH(QString, caller);
    QFETCH(int, exitCode);
    QFETCH(QString, says);

    int code = -1;
    const QList<QJsonObject> answers = serve(input, &code, caller);
    QCOMPARE(code, exitCode);
    if (says.isEmpty()) {
        QCOMPARE(answers.size(), 0);
    } else {
        QCOMPARE(answers.size(), 1);
        QCOMPARE(answers.first().value(QStringLiteral("ok")).toBool(), false);
        const QString message = answers.first().value(QStringLiteral("messages")).toArray().first().toString();
        QVERIFY2(message.contains(says), qPrintable(message));
    }
    // Nothing reached the main program, and nothing was left behind.
    QCOMPARE(m_sent, QList<QStringList>());
    // Lists the files directly in the folder the seams give for saved mails. A refusal must come
    // before anything is written there, or clear it away again.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void tst_ThunderbirdHost::storesTheMailsAsTheyCame()
{
    // A mail as it lies in a folder: CR LF, a header in another character
    // set, bytes that are no UTF-8.
    const QByteArray offer = "From: Jan <jan@example.nl>\r\nSubject: Re: offerte 12/3\r\n"
                             "Content-Type: text/plain; charset=ISO-8859-1\r\n\r\nPrijs: \xe9\xe9n euro\r\n";
    // A body of a single dot, which is the end mark of a message in SMTP. It must reach the file
    // as it is, like any other line.
    const QByteArray empty = "From: a@b.nl\r\n\r\n.\r\n";
    // The first and third mail share a subject to force a clash of names, but differ in their
    // bytes: if the third were written over the first, the comparison of contents below would show
    // it. The second has no subject.
    const QJsonArray mails{
        QJsonObject{{QStringLiteral("subject"), QStringLiteral("Re: offerte 12/3")},
                    {QStringLiteral("raw"), QString::fromLatin1(offer.toBase64())}},
        QJsonObject{{QStringLiteral("subject"), QString()}, {QStringLiteral("raw"), QString::fromLatin1(empty.toBase64())}},
        QJsonObject{{QStringLiteral("subject"), QStringLiteral("Re: offerte 12/3")},
                    {QStringLiteral("raw"), QString::fromLatin1(empty.toBase64())}},
    };
    const QList<QJsonObject> answers =
        serve(framedJson({{QStringLiteral("action"), QStringLiteral("store")}, {QStringLiteral("mails"), mails}}));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(answers.first().value(QStringLiteral("messages")).toArray(), QJsonArray());

    // "Re: offerte 12/3" becomes "Re  offerte 12 3": the colon turns into a space beside the one
    // already there, and the slash into another. The third mail finds that name taken and gets the
    // counter 1 before the extension, "12 31". The mail without a subject takes its place in the
    // message, 2.
    const QString folder = m_dir->path() + QLatin1Char('/');
    // The add-in's names: the subject without "/", "\" and ":", "Leeg
    // onderwerp n" for none, a counter for a name that is taken.
    const QStringList files{folder + QStringLiteral("Re  offerte 12 3.eml"), folder + QStringLiteral("Leeg onderwerp 2.eml"),
                            folder + QStringLiteral("Re  offerte 12 31.eml")};
    // Three mails in one message make one command with three documents, numbered from 1 in the
    // order they came.
    QCOMPARE(m_sent, (QList<QStringList>{{QStringLiteral("Command=StoreDocument"), QStringLiteral("Document1=") + files[0],
                                           QStringLiteral("Document2=") + files[1],
                                           QStringLiteral("Document3=") + files[2]}}));
    const QByteArray sources[] = {offer, empty, empty};
    for (int i = 0; i < 3; ++i) {
        QFile file(files[i]);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), sources[i]);
    }
}

void tst_ThunderbirdHost::opensTheSendersDossier_data()
{
    QTest::addColumn<QJsonObject>("message");
    QTest::addColumn<QStringList>("values");

    const QJsonObject home{{QStringLiteral("DisplayName"), QStringLiteral("Jan de Vries")},
                           {QStringLiteral("PrimaryEmail"), QStringLiteral("jan@example.nl")},
                           {QStringLiteral("HomeAddress"), QStringLiteral("Dorpsstraat 1")},
                           {QStringLiteral("HomeZipCode"), QStringLiteral("1234 AB")},
                           {QStringLiteral("HomeCity"), QStringLiteral("Utrecht")},
                           {QStringLiteral("WorkAddress"), QStringLiteral("Kantoorlaan 9")},
                           {QStringLiteral("WorkCity"), QStringLiteral("Zwolle")}};
    // The work address is in the contact too and must not show up: the home address wins as a
    // whole, and fields of the two are not mixed.
    QTest::newRow("home address first")
        << openFor(QStringLiteral("Jan de Vries <jan@example.nl>"), {contactOf(QStringLiteral("c-17"), home)})
        << QStringList{"Value1=Jan de Vries", "Value2=Dorpsstraat 1", "Value3=1234 AB", "Value4=Utrecht"};

    // Without the three home fields the work address is used, its two lines joined by a space. The
    // contact has no work postcode, yet "Value3=" is sent empty: the values are known by their
    // number, and the city has to stay the fourth.
    QJsonObject work = home;
    for (const char *key : {"HomeAddress", "HomeZipCode", "HomeCity"})
        work.remove(QLatin1String(key));
    work.insert(QStringLiteral("WorkAddress2"), QStringLiteral("4e etage"));
    QTest::newRow("work address when no home address")
        << openFor(QStringLiteral("jan@example.nl"), {contactOf(QStringLiteral("c-17"), work)})
        << QStringList{"Value1=Jan de Vries", "Value2=Kantoorlaan 9 4e etage", "Value3=", "Value4=Zwolle"};

    // First and last name make up for the missing shown name, and the second address matches
    // whatever its case. With no address at all the command ends after Value1, where a partly
    // filled one keeps its empty values.
    const QJsonObject bare{{QStringLiteral("FirstName"), QStringLiteral("Jan")},
                           {QStringLiteral("LastName"), QStringLiteral("de Vries")},
                           {QStringLiteral("SecondEmail"), QStringLiteral("Jan@Example.NL")}};
    QTest::newRow("no address, no shown name; second address, other case")
        << openFor(QStringLiteral("<jan@example.nl>"), {contactOf(QStringLiteral("c-17"), bare)})
        << QStringList{"Value1=Jan de Vries"};

    // A TAB would split the values and a line break would forge a line.
    QJsonObject forged = home;
    // The TAB, the CR and the LF each become one space, so the name stays one value on one line:
    // "Jan de Vries", two spaces, "Command=OpenPostboxes".
    forged.insert(QStringLiteral("DisplayName"), QStringLiteral("Jan\tde Vries\r\nCommand=OpenPostboxes"));
    QTest::newRow("tab and line break in a field")
        << openFor(QStringLiteral("jan@example.nl"), {contactOf(QStringLiteral("c-17"), forged)})
        << QStringList{"Value1=Jan de Vries  Command=OpenPostboxes", "Value2=Dorpsstraat 1", "Value3=1234 AB",
                       "Value4=Utrecht"};

    QTest::newRow("the contact of the very address among others")
        << openFor(QStringLiteral("jan@example.nl"),
                   {contactOf(QStringLiteral("c-1"), {{QStringLiteral("DisplayName"), QStringLiteral("Marjan")},
                                                      {QStringLiteral("PrimaryEmail"), QStringLiteral("marjan@example.nl")}}),
                    contactOf(QStringLiteral("c-17"), bare)})
        << QStringList{"Value1=Jan de Vries"};
}

void tst_ThunderbirdHost::opensTheSendersDossier()
{
    QFETCH(QJsonObject, message);
    QFETCH(QStringList, values);

    const QList<QJsonObject> answers = serve(framedJson(message));
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value(QStringLiteral("ok")).toBool(), true);
    // The lines are compared in order and in full, so the empty "TabToOpen=" and "Status=" belong
    // to the command and may not be left out.
    const QStringList expected =
        QStringList{QStringLiteral("Command=OpenOrCreateDossier"), QStringLiteral("Type=Outlook contacts Type"),
                    QStringLiteral("Key=c-17"), QStringLiteral("TabToOpen="), QStringLiteral("Status=")}
        + values;
    QCOMPARE(m_sent, QList<QStringList>{expected});
}

// An unreadable message must not end the service. Its length still says where it stops, so the
// store message behind it is read from its first byte, answered with "ok" and handed over. The
// input then ends between messages, hence exit code 0.
void tst_ThunderbirdHost::answersEveryMessageOfAStream()
{
    const QByteArray mail = "Subject: a\r\n\r\nb\r\n";
    const QByteArray input =
        framed("nonsense")
        + framedJson({{QStringLiteral("action"), QStringLiteral("store")},
                      {QStringLiteral("mails"), QJsonArray{QJsonObject{{QStringLiteral("subject"), QStringLiteral("a")},
                                                                       {QStringLiteral("raw"), QString::fromLatin1(mail.toBase64())}}}}});
    int code = -1;
    const QList<QJsonObject> answers = serve(input, &code);
    QCOMPARE(code, 0);
    QCOMPARE(answers.size(), 2);
    QCOMPARE(answers.at(0).value(QStringLiteral("ok")).toBool(), false);
    QCOMPARE(answers.at(1).value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(m_sent.size(), 1);
}

void tst_ThunderbirdHost::answersWhileItsInputIsOpen_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QList<QByteArray>>("messages");
    QTest::addColumn<QStringList>("says");
    QTest::addColumn<bool>("endsAlone");
    QTest::addColumn<int>("exitCode");

    // The mail program keeps the host's input open until it has the
    // answer; it closes it afterwards, and the host ends then.
    QTest::newRow("each answer while the input stays open")
        << ThunderbirdHost::kExtensionId
        << QList<QByteArray>{framedJson({{QStringLiteral("action"), QStringLiteral("x")}}), framed("nonsense")}
        << QStringList{QStringLiteral("kon het verzoek van Thunderbird niet lezen"),
                       QStringLiteral("kon het verzoek van Thunderbird niet lezen")}
        << false << 0;
    // The empty message means that nothing is written: the refusal has to come from the caller's
    // id alone. Here the host must also end by itself, with its input still open.
    QTest::newRow("another caller is refused, and the host ends")
        << QStringLiteral("evil@example.org") << QList<QByteArray>{QByteArray()}
        << QStringList{QStringLiteral("alleen met de Archivon-uitbreiding van Thunderbird")} << true << 1;
}

// A buffer ends as soon as it is read through, and so cannot show a host that waits for the end of
// its input before it answers. Over a pipe that stays open such a host gives nothing, and
// nextAnswer() gives up after five seconds.
void tst_ThunderbirdHost::answersWhileItsInputIsOpen()
{
    QFETCH(QString, caller);
    QFETCH(QList<QByteArray>, messages);
    QFETCH(QStringList, says);
    QFETCH(bool, endsAlone);
    QFETCH(int, exitCode);

    // The host as the mail program runs it: a program of its own, spoken
    // to over pipes.
    QProcess host;
    // The host's error output goes to the test's own. Only standard output is read for answers, so
    // log lines cannot get between the frames.
    host.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    host.start(QStringLiteral(ARCHIVONMAILHOST_PATH),
               {QStringLiteral("/home/someone/.mozilla/native-messaging-hosts/org.archivon.addin.json"), caller});
    QVERIFY(host.waitForStarted());
    QByteArray pending;
    // One message, one answer, before the next is written. This proves that each answer is flushed
    // at once and not held back until a later one fills a buffer.
    for (qsizetype i = 0; i < messages.size(); ++i) {
        if (!messages.at(i).isEmpty())
            host.write(messages.at(i));
        const std::optional<QJsonObject> answer = nextAnswer(host, pending);
        QVERIFY2(answer, "no answer came while the host's input was open");
        QCOMPARE(answer->value(QStringLiteral("ok")).toBool(), false);
        QVERIFY2(firstMessageOf(*answer).contains(says.at(i)), qPrintable(firstMessageOf(*answer)));
    }
    // The host must have stayed for further messages; closing its input is then the sign to end.
    // When it should end alone the channel is left open on purpose, as closing it would hide a
    // host that merely waits.
    if (!endsAlone) {
        QCOMPARE(host.state(), QProcess::Running);
        host.closeWriteChannel();
    }
    QVERIFY2(host.waitForFinished(5000), "the host did not end");
    QCOMPARE(host.exitStatus(), QProcess::NormalExit);
    QCOMPARE(host.exitCode(), exitCode);
}

void tst_ThunderbirdHost::tellsHowTheProgramCarriedItOut_data()
{
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ok");
    // Empty: the answer says nothing.
    QTest::addColumn<QString>("says");
    // The saved mails still there for the main program.
    QTest::addColumn<bool>("filesStay");

    // A subject that holds half of a surrogate pair, as the mail program
    // hands it over, so that the file's name and the command's could part.
    QByteArray store = framedJson(storeOf({{QStringLiteral("Offerte"), QByteArray("Subject: Offerte\r\n\r\n\xe9\xe9n\r\n")},
                                           {QStringLiteral("Re: HALF vraag"), QByteArray("Subject: ?\r\n\r\nvraag\r\n")}}));
    // The half pair is put into the finished JSON text, since a backslash in the subject would
    // itself have been escaped. mid(4) drops the old length; "HALF" is 4 bytes and the escape 6,
    // so the body grows by 2 and needs a new frame.
    store = framed(store.mid(4).replace("HALF", "\\ud800"));
    const QByteArray open = framedJson(openFor(
        QStringLiteral("jan@example.nl"),
        {contactOf(QStringLiteral("c-17"), {{QStringLiteral("PrimaryEmail"), QStringLiteral("jan@example.nl")}})}));

    using Mode = FakeRunningCopy::Mode;
    QTest::newRow("carried out: the mails wait for a dossier") << store << int(Mode::Answer) << true << QString() << true;
    QTest::newRow("refused by the program: its reason, and the mails go")
        << store << int(Mode::Fail) << false << QStringLiteral("Het document wordt niet aangenomen.") << false;
    // The program has the command and reads the files once its question
    // is answered.
    QTest::newRow("held behind the program's question: the mails stay")
        << store << int(Mode::Hold) << true << QStringLiteral("zodra u de vraag in Archivon hebt beantwoord") << true;
    // It answered at once that it would not take the command: no silence
    // to wait out, and nobody will read the mails.
    QTest::newRow("not taken by the program: a refusal, and the mails go")
        << store << int(Mode::Refuse) << false << QStringLiteral("Archivon heeft de opdracht geweigerd.") << false;
    // Opening a dossier saves no mail: the command names no document and the folder must be empty,
    // hence false in the last column.
    QTest::newRow("dossier refused by the program: its reason")
        << open << int(Mode::Fail) << false << QStringLiteral("Het document wordt niet aangenomen.") << false;
}

void tst_ThunderbirdHost::tellsHowTheProgramCarriedItOut()
{
    QFETCH(QByteArray, message);
    QFETCH(int, mode);
    QFETCH(bool, ok);
    QFETCH(QString, says);
    QFETCH(bool, filesStay);

    // The add-in's own sender and folder, with a stand-in for the running
    // main program.
    const PrivateRuntimeFolder runtime;
    // The private folder is made before the fake copy and, being declared first, outlives it.
    QVERIFY(runtime.isValid());
    const FakeRunningCopy copy{FakeRunningCopy::Mode(mode)};
    QVERIFY(copy.isServing());
    clsConnect::Seams own;
    own.settings = m_store.get();
    const QList<QJsonObject> answers = serve(message, nullptr, ThunderbirdHost::kExtensionId, &own);

    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value(QStringLiteral("ok")).toBool(), ok);
    const QJsonArray messages = answers.first().value(QStringLiteral("messages")).toArray();
    // Silence is checked as well: where the row expects no text, a needless message fails the
    // test.
    QCOMPARE(messages.isEmpty(), says.isEmpty());
    if (!says.isEmpty())
        QVERIFY2(messages.first().toString().contains(says), qPrintable(messages.first().toString()));

    // The files the command named, and the ones in the folder: the same,
    // name for name, or none at all.
    QCOMPARE(copy.commands().size(), 1);
    // Takes the file names out of the command the fake copy received: what follows the first "="
    // on each "Document" line, without the line's end and the folder. A dossier command has no
    // such line and leaves the list empty.
    QStringList named;
    for (const QByteArray &line : copy.files().first().split('\n')) {
        if (line.startsWith("Document"))
            named << QFileInfo(QString::fromUtf8(line.mid(line.indexOf('=') + 1).trimmed())).fileName();
    }
    QString folder;
    QCOMPARE(FileHandling::fncGetWaitingPath(folder), 0);
    const QStringList inFolder = QDir(folder).entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name);
    // The folder is listed by name and the command keeps the order of the mails; both put
    // "Offerte" before "Re", so the lists can be compared directly. Where the mails go, the
    // command may still have named them, but the folder must be empty.
    QCOMPARE(inFolder, filesStay ? named : QStringList());
    if (filesStay) {
        // The half pair has become "_" in the command and on disk alike. Had it been changed in
        // one of them only, the main program would look for a file that is not there.
        QCOMPARE(named, (QStringList{QStringLiteral("Offerte.eml"), QStringLiteral("Re  _ vraag.eml")}));
        QFile offer(folder + named.first());
        QVERIFY(offer.open(QIODevice::ReadOnly));
        QCOMPARE(offer.readAll(), QByteArray("Subject: Offerte\r\n\r\n\xe9\xe9n\r\n"));
    }
}

void tst_ThunderbirdHost::findsAFreeNameForEverySameSubjectMail()
{
    // The saved mails stay in the folder until the main program ends: a
    // session's mails without a subject, one press each, all share a name.
    constexpr int kMails = 40;
    QByteArray input;
    // Each mail is a message of its own, so each is the first of its message and starts from "Leeg
    // onderwerp 1". Its number in the body tells afterwards whose file it is.
    for (int i = 0; i < kMails; ++i)
        input += framedJson(storeOf({{QString(), QByteArray("mail ") + QByteArray::number(i)}}));
    const QList<QJsonObject> answers = serve(input);

    QCOMPARE(answers.size(), kMails);
    for (const QJsonObject &answer : answers) {
        QCOMPARE(answer.value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(answer.value(QStringLiteral("messages")).toArray(), QJsonArray());
    }
    QCOMPARE(m_sent.size(), kMails);
    QStringList names;
    for (int i = 0; i < kMails; ++i) {
        QCOMPARE(m_sent.at(i).size(), 2);
        const QString path = m_sent.at(i).last().mid(QStringLiteral("Document1=").size());
        QFile file(path);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        QCOMPARE(file.readAll(), QByteArray("mail ") + QByteArray::number(i));
        names << QFileInfo(path).fileName();
    }
    // As many files as mails: none was written over another and no half-made file stayed behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), kMails);
    // Each counter extends the name while there is room, then stands alone.
    QCOMPARE(names.mid(0, 3), (QStringList{QStringLiteral("Leeg onderwerp 1.eml"), QStringLiteral("Leeg onderwerp 11.eml"),
                                           QStringLiteral("Leeg onderwerp 112.eml")}));
    // The 39 mails before it hold the plain name and the counters 1 to 38, so the last gets 39. It
    // stands alone behind the "1" of "Leeg onderwerp 1", which gives 139.
    QCOMPARE(names.last(), QStringLiteral("Leeg onderwerp 139.eml"));
}

// The whole text is expected here, where other tests look for a part, so a sentence left in Dutch
// would show. The two messages take different ways through the host: one is understood and turned
// down, the other cannot be read.
void tst_ThunderbirdHost::speaksTheUsersLanguage_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("expected");

    const QByteArray stranger = framedJson(openFor(QStringLiteral("Piet <piet@example.nl>"), QJsonArray{}));
    const QByteArray nonsense = framed("nonsense");
    QTest::newRow("sender no contact, English")
        << QStringLiteral("UK") << stranger
        << QStringLiteral("The sender piet@example.nl is in no address book. Add the sender to an address book to open "
                          "their binder.");
    QTest::newRow("sender no contact, German")
        << QStringLiteral("GE") << stranger
        << QStringLiteral("Der Absender piet@example.nl steht in keinem Adressbuch. Nehmen Sie den Absender in ein "
                          "Adressbuch auf, um seine Akte zu öffnen.");
    QTest::newRow("unreadable message, English")
        << QStringLiteral("UK") << nonsense
        << QStringLiteral("Archivon could not read Thunderbird's request. Register the add-in again with \"archivonaddin "
                          "register Thunderbird\" and start Thunderbird again.");
    QTest::newRow("unreadable message, German")
        << QStringLiteral("GE") << nonsense
        << QStringLiteral("Archivon konnte die Anfrage von Thunderbird nicht lesen. Registrieren Sie das Add-in erneut "
                          "mit \"archivonaddin register Thunderbird\" und starten Sie Thunderbird neu.");
}

void tst_ThunderbirdHost::speaksTheUsersLanguage()
{
    QFETCH(QString, country);
    QFETCH(QByteArray, message);
    QFETCH(QString, expected);
    // Written before the host runs, through the same store that seams() hands it. init() makes a
    // new store for each row, so the country does not carry over.
    QVERIFY(m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                              country));
    const QList<QJsonObject> answers = serve(message);
    QCOMPARE(answers.size(), 1);
    QCOMPARE(answers.first().value(QStringLiteral("messages")).toArray(), QJsonArray{expected});
}

// The test class is declared in a source file and not in a header, so the code moc generates for
// it has to be included below, after the class; without it the program does not link.
ARCHIVON_TEST_GUILESS_MAIN(tst_ThunderbirdHost)
#include "tst_ThunderbirdHost.moc"
