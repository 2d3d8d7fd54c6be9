/*
 * Drives the dossier actions (shortcut files, mailing chosen documents, handing items to a
 * calendar) and checks the files, messages and error numbers they leave. Fake clients, a fake
 * process runner and scripted prompts stand in for the desktop, so the tests can look at what
 * would have been handed over. Two folders are shared by the tests: the program's temporary
 * folder, emptied before each row, and a store that plays the part of the stored documents and
 * lasts for the whole run. The same checks recur throughout: odd names stay inside their folder,
 * and failures leave nothing behind.
 */
#include "DocumentFixtures.h"
#include "DossierActions.h"
#include "FakeCalendarClient.h"
#include "FakeMailClient.h"
#include "FakeProcessRunner.h"
#include "FileHandling.h"
#include "PrivateRuntimeFolder.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

using namespace dossierwindow;

namespace {

// Each entry is a caption and a value joined by "$@$". The order matters to copyTarget, where the
// first two values make the name, giving "12345 Jansen".
const QStringList kFields{QStringLiteral("Klantnummer$@$12345"), QStringLiteral("Naam$@$Jansen")};
// The note expected from kFields: a heading, then one "caption: value" line per field, with CRLF
// between lines and none after the last. Changing kFields means changing this text too.
const QString kNote = QStringLiteral("Doorsturen dossier:\r\nKlantnummer: 12345\r\nNaam: Jansen");

} // namespace

// The chosen documents of the mail rows lie in <store>, outside the
// program's temporary folder, as stored documents do.
class tst_DossierActions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this slot once before the tests and init() before each data row, so a row may
    // change the temporary folder without affecting the next.
    void initTestCase();
    void init();
    // Qt Test pairs a test with its table by name: shortcutText_data() feeds shortcutText().
    // Renaming one without the other leaves the test without its rows.
    void shortcutText_data();
    void shortcutText();
    void shortcutFile_data();
    void shortcutFile();
    void placeShortcut_data();
    void placeShortcut();
    void copyTarget_data();
    void copyTarget();
    void mailChosenDocuments_data();
    void mailChosenDocuments();
    void mailArguments();
    void appointmentTime_data();
    void appointmentTime();
    void calendarHandOver_data();
    void calendarHandOver();

private:
    // Gives a path in the store without creating anything, so it also serves for documents that
    // must be missing, such as gone.pdf.
    QString store(const QString &name) const { return m_store.filePath(name); }
    // What is left in the temporary folder besides the copies kept for the
    // mail and calendar programs.
    QStringList leftovers() const;
    PrivateRuntimeFolder m_runtime;
    QTemporaryDir m_store;
    // Path of the program's temporary folder. calendarHandOver() appends a name to it directly,
    // which relies on the path ending in a slash.
    QString m_temp;
};

// When one of these checks fails, Qt Test runs none of the test functions, so the others can rely
// on both folders and on m_temp.
void tst_DossierActions::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_store.isValid());
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
}

// Rebuilds the starting state for each row. The store itself is not emptied: only these four
// documents are written again, and other files that tests put there remain.
void tst_DossierActions::init()
{
    // A successful mail or calendar row leaves its "mail-" or "calendar-" entry in place on
    // purpose. Without this removal, the check that a failed mail leaves the temporary folder
    // completely empty would find entries from earlier rows.
    QDir(m_temp).removeRecursively();
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
    QVERIFY(DocumentFixtures::writeTiff(store(QStringLiteral("a.tif")), 1));
    QVERIFY(writeFile(store(QStringLiteral("b.pdf")), "%PDF-1.4 stored b"));
    // The upper-case extension checks that scans are recognised regardless of case. Its three
    // pages are part of the expected page count of Dossier.pdf.
    QVERIFY(DocumentFixtures::writeTiff(store(QStringLiteral("c.TIF")), 3));
    // Named as a scan but without TIFF content, so the failure comes from reading it and not from
    // finding it.
    QVERIFY(writeFile(store(QStringLiteral("broken.tif")), "no tiff at all"));
}

// Hidden entries are listed as well, so a forgotten dot file also counts as a leftover. Matching
// is by prefix, so a change to the "mail-" or "calendar-" folder names has to be made here too.
QStringList tst_DossierActions::leftovers() const
{
    QStringList left;
    for (const QString &name : QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (!name.startsWith(QLatin1String("mail-")) && !name.startsWith(QLatin1String("calendar-")))
            left << name;
    }
    return left;
}

void tst_DossierActions::shortcutText_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("refId");
    QTest::addColumn<QByteArray>("bytes");
    // Qt Test stores a bare string literal as a QString, which fits the first column. The expected
    // bytes need an explicit QByteArray, because a value's type must match its column's type.
    QTest::newRow("type and RefId") << "Clienten" << 1234
                                    << QByteArray("[Input]\r\nCommand=opendossier\r\nParam=Clienten;1234\r\n");
    // U+00EB becomes the two bytes C3 AB in the file, so the comparison is on bytes and not on
    // characters.
    QTest::newRow("accented type as UTF-8") << QStringLiteral("Cli\u00EBnten") << 7
                                            << QByteArray("[Input]\r\nCommand=opendossier\r\nParam=Cli\xC3\xABnten;7\r\n");
    // A line break in the type would add a line of its own to the file.
    QTest::newRow("line break in the type") << "Clienten\r\nCommand=openpostboxes" << 7 << QByteArray();
}

// An empty expected value marks a type that must be refused. For such a row the file writer is
// tried as well: it must return EINVAL with a description, leave the path empty and put nothing in
// the folder.
void tst_DossierActions::shortcutText()
{
    QFETCH(QString, type);
    QFETCH(int, refId);
    QFETCH(QByteArray, bytes);
    QCOMPARE(fncShortcutText(type, refId), bytes);
    if (bytes.isEmpty()) {
        // Such a shortcut is not written at all.
        ActionFolder folder;
        QCOMPARE(folder.open().number, 0);
        QString path;
        const DbError error = fncWriteShortcutFile(folder, type, refId, QStringLiteral("Jansen"), path);
        QCOMPARE(error.number, EINVAL);
        QVERIFY(!error.description.isEmpty());
        QVERIFY(path.isEmpty());
        QVERIFY(QDir(folder.path()).isEmpty());
    }
}

void tst_DossierActions::shortcutFile_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain description") << "12345 Jansen" << "12345 Jansen.edf";
    // The slash is replaced by "_1_" and the dots stay, so "../../Jansen/x" becomes the single
    // file name ".._1_.._1_Jansen_1_x.edf" and no longer climbs out of the folder.
    QTest::newRow("slash cannot lead out") << "../../Jansen/x" << ".._1_.._1_Jansen_1_x.edf";
    QTest::newRow("blank description") << "  " << "Dossier.edf";
}

void tst_DossierActions::shortcutFile()
{
    QFETCH(QString, description);
    QFETCH(QString, name);
    QString path;
    QString folderPath;
    {
        // The inner block ends the ActionFolder's life before the last check. The path is copied
        // to a variable outside the block so that it can still be looked up once the folder object
        // is gone.
        ActionFolder folder;
        QCOMPARE(folder.open().number, 0);
        folderPath = folder.path();
        QVERIFY(FileHandling::isInsideFolder(folderPath, m_temp));
        QCOMPARE(fncWriteShortcutFile(folder, QStringLiteral("Clienten"), 1234, description, path).number, 0);
        QCOMPARE(QFileInfo(path).fileName(), name);
        QCOMPARE(QFileInfo(path).absolutePath(), folderPath);
        QCOMPARE(contentsOf(path), fncShortcutText(QStringLiteral("Clienten"), 1234));
    }
    // The action's folder goes with what it held.
    QVERIFY(!QFileInfo::exists(folderPath));
}

// The "<store>" marker is replaced in the test by the real path of the store.
void tst_DossierActions::placeShortcut_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<int>("result");
    QTest::newRow("free name") << "<store>" << false << 0;
    QTest::newRow("name taken: nothing replaced") << "<store>" << true << int(EEXIST);
    QTest::newRow("folder gone") << "<store>/gone" << false << int(ENOENT);
}

void tst_DossierActions::placeShortcut()
{
    QFETCH(QString, target);
    QFETCH(bool, taken);
    QFETCH(int, result);
    target.replace(QStringLiteral("<store>"), m_store.path());
    const QString existing = target + QStringLiteral("/Jansen.edf");
    // The store outlives a row, so the shortcut placed by the "free name" row would otherwise
    // still be there. Removing it first makes the outcome depend on the taken column alone.
    QFile::remove(existing);
    if (taken)
        QVERIFY(writeFile(existing, "somebody's own"));
    ActionFolder folder;
    QCOMPARE(folder.open().number, 0);
    QString shortcut;
    QCOMPARE(fncWriteShortcutFile(folder, QStringLiteral("Clienten"), 1234, QStringLiteral("Jansen"), shortcut).number,
             0);
    QString placed;
    const DbError error = fncPlaceShortcut(shortcut, target, placed);
    QCOMPARE(error.number, result);
    // Success is a move: the shortcut is at the target under its own name and gone from the
    // action's folder. On failure the source must still exist, the returned path stays empty, and
    // a file that already had the name keeps its content.
    if (result == 0) {
        QCOMPARE(placed, existing);
        QCOMPARE(contentsOf(placed), fncShortcutText(QStringLiteral("Clienten"), 1234));
        QVERIFY(!QFileInfo::exists(shortcut));
    } else {
        QVERIFY(placed.isEmpty());
        QVERIFY(!error.description.isEmpty());
        QVERIFY(QFileInfo::exists(shortcut));
        if (taken)
            QCOMPARE(contentsOf(existing), QByteArray("somebody's own"));
    }
}

void tst_DossierActions::copyTarget_data()
{
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("name");
    QTest::newRow("first two values") << kFields << "12345 Jansen";
    // The slash becomes "_1_" and the colon "_2_", so "../.." and "a:b" give ".._1_.. a_2_b", with
    // the two values still separated by a space.
    QTest::newRow("values cannot lead out")
        << QStringList{QStringLiteral("Nr$@$../.."), QStringLiteral("Naam$@$a:b")} << ".._1_.. a_2_b";
    // Only the number is present, and the expected name is "12345" with no trailing space from the
    // missing second value.
    QTest::newRow("a missing field counts as empty") << QStringList{kFields.first()} << "12345";
    QTest::newRow("no values: no name") << QStringList{} << "";
}

void tst_DossierActions::copyTarget()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, name);
    // Without a name the result must be an empty string and not the bare folder "/data/export/",
    // so a caller can tell that there is no target.
    QCOMPARE(fncCopyTarget(QStringLiteral("/data/export"), fields), name.isEmpty() ? QString() : QStringLiteral("/data/export/") + name);
}

void tst_DossierActions::mailChosenDocuments_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<bool>("available");
    QTest::addColumn<int>("composeResult");
    // The attachments' names, and the pages of Dossier.pdf; empty when
    // nothing went out.
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<int>("coverPages");
    QTest::addColumn<QString>("message");

    const QStringList three{QStringLiteral("a.tif"), QStringLiteral("b.pdf"), QStringLiteral("c.TIF")};
    // Dossier.pdf has 5 pages: 1 stamped page, 1 from a.tif and 3 from c.TIF. The PDF is not
    // merged in; it travels as an attachment of its own and comes before Dossier.pdf, although it
    // was chosen between the scans.
    QTest::newRow("scans behind the stamped page, others as they are")
        << three << true << 0 << QStringList{QStringLiteral("b.pdf"), QStringLiteral("Dossier.pdf")} << 5 << QString();
    // With no scans chosen, Dossier.pdf is still made and holds just the stamped page, hence 1
    // page.
    QTest::newRow("empty paths passed over")
        << QStringList{QStringLiteral(" "), QStringLiteral("b.pdf")} << true << 0
        << QStringList{QStringLiteral("b.pdf"), QStringLiteral("Dossier.pdf")} << 1 << QString();
    QTest::newRow("no mail program") << three << false << 0 << QStringList{} << 0
                                     << "Aanmelden voor email mislukt!";
    QTest::newRow("mail program refuses")
        << three << true << int(EIO) << QStringList{} << 0 << PromptService::applicationTitle();
    // One unreadable scan stops the whole mail: b.pdf is fine, yet nothing is sent.
    QTest::newRow("a scan that cannot be read is reported")
        << QStringList{QStringLiteral("broken.tif"), QStringLiteral("b.pdf")} << true << 0 << QStringList{} << 0
        << PromptService::applicationTitle();
    QTest::newRow("a missing document is reported")
        << QStringList{QStringLiteral("gone.pdf")} << true << 0 << QStringList{} << 0
        << PromptService::applicationTitle();
}

// An empty message column means the mail must go out; otherwise it names the prompt that must
// appear. Both outcomes end in the same checks on leftovers and on the stored documents.
void tst_DossierActions::mailChosenDocuments()
{
    QFETCH(QStringList, chosen);
    QFETCH(bool, available);
    QFETCH(int, composeResult);
    QFETCH(QStringList, names);
    QFETCH(int, coverPages);
    QFETCH(QString, message);
    ScriptedPrompts prompts;
    FakeMailClient mail;
    mail.available = available;
    mail.composeResult = composeResult;
    QStringList files;
    // A blank name is passed on as it is. Through store() it would become a path inside the store
    // and no longer test the skipping of empty paths.
    for (const QString &name : std::as_const(chosen))
        files << (name.trimmed().isEmpty() ? name : store(name));
    // Takes the content of each file in the store before the action, to be compared at the end.
    // This shows that the mail works on copies and does not alter or remove a chosen document.
    QMap<QString, QByteArray> before;
    for (const QString &name : QDir(m_store.path()).entryList(QDir::Files))
        before.insert(name, contentsOf(store(name)));

    // The text "Dossier van: Jansen" given here is not the mail's subject; the message is expected
    // to carry the fixed subject "Doorsturen dossier".
    const qint32 result =
        fncMailChosenDocuments(files, QStringLiteral("Dossier van: Jansen"), kFields, nullptr, prompts, nullptr, mail);

    QCOMPARE(result == 0, message.isEmpty());
    if (message.isEmpty()) {
        QVERIFY(prompts.shown().isEmpty());
        QCOMPARE(mail.composedMessages.size(), 1);
        const MailMessage &sent = mail.composedMessages.first().message;
        QCOMPARE(sent.subject, QStringLiteral("Doorsturen dossier"));
        QCOMPARE(sent.body, kNote);
        QStringList sentNames;
        for (const QString &path : sent.attachments)
            sentNames << QFileInfo(path).fileName();
        QCOMPARE(sentNames, names);
        QCOMPARE(mail.composedMessages.first().contents.first(), QByteArray("%PDF-1.4 stored b"));
        // The mail program reads its copies after the hand-over: they stay.
        QCOMPARE(DocumentFixtures::pdfPageCount(sent.attachments.last()), coverPages);
    } else {
        QCOMPARE(prompts.shown().size(), 1);
        // The expected text may be either the title or the body of the prompt, because some rows
        // name the message itself and others only the application title.
        QVERIFY2(prompts.shown().first().title == message || prompts.shown().first().text == message,
                 qPrintable(prompts.shown().first().title + QLatin1Char('/') + prompts.shown().first().text));
        // Only a refusing mail program gets to see a message. With no mail program, an unreadable
        // scan or a missing document, the action must stop before the hand-over, so the count is
        // 0.
        QCOMPARE(mail.composedMessages.size(), composeResult != 0 ? 1 : 0);
        // A failed mail keeps none of its copies either.
        QCOMPARE(QDir(m_temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }
    // Nothing the mail made is left, and every chosen document is as it was.
    QCOMPARE(leftovers(), QStringList{});
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(contentsOf(store(it.key())), it.value());
}

// The desktop's mail program gets one argument vector: nothing in a
// subject, note or file name can become an option or another attachment.
void tst_DossierActions::mailArguments()
{
    ScriptedPrompts prompts;
    FakeProcessRunner runner;
    runner.addProgram(QStringLiteral("xdg-email"));
    XdgMailClient mail(&runner);
    // The file name looks like an option and holds a space and a semicolon, so it would be split
    // or misread if it ever passed through a shell or stood alone as an argument.
    const QString odd = store(QStringLiteral("--attach x; rm -rf ~.pdf"));
    QVERIFY(writeFile(odd, "%PDF odd"));
    const QStringList fields{QStringLiteral("Naam$@$--subject x")};

    QCOMPARE(fncMailChosenDocuments({odd, store(QStringLiteral("a.tif"))}, QStringLiteral("Dossier van: x"), fields,
                                    nullptr, prompts, nullptr, mail),
             0);
    QCOMPARE(runner.started().size(), 1);
    const FakeProcessRunner::Started &started = runner.started().first();
    QCOMPARE(started.program, FakeProcessRunner::pathOf(QStringLiteral("xdg-email")));
    const QStringList arguments = started.arguments;
    // Five arguments for the encoding, subject and body, plus an "--attach" and path pair for each
    // of the two attachments: 5 + 2 * 2 = 9.
    QCOMPARE(arguments.size(), 9);
    // The parentheses around the list are needed: the commas inside braces would otherwise be
    // taken as separators of the QCOMPARE macro's arguments. The field value "--subject x" has to
    // stay inside the single body argument.
    QCOMPARE(arguments.mid(0, 5), (QStringList{QStringLiteral("--utf8"), QStringLiteral("--subject"),
                                               QStringLiteral("Doorsturen dossier"), QStringLiteral("--body"),
                                               QStringLiteral("Doorsturen dossier:\r\nNaam: --subject x")}));
    QCOMPARE(arguments.at(5), QStringLiteral("--attach"));
    // The copy's name has lost its hyphens: the leading two are gone, and the one before "rf"
    // leaves a second space. The original in the store keeps its name and content, as checked
    // below.
    QCOMPARE(QFileInfo(arguments.at(6)).fileName(), QStringLiteral("attach x; rm  rf ~.pdf"));
    QCOMPARE(arguments.at(7), QStringLiteral("--attach"));
    QCOMPARE(QFileInfo(arguments.at(8)).fileName(), QStringLiteral("Dossier.pdf"));
    for (const QString &attachment : {arguments.at(6), arguments.at(8)})
        QVERIFY(FileHandling::isInsideFolder(attachment, m_temp));
    QCOMPARE(contentsOf(odd), QByteArray("%PDF odd"));
    QCOMPARE(leftovers(), QStringList{});
}

// The start is rounded up to a whole half hour, and a time already on one is kept. One second is
// enough to move on: 10:30:01 gives 11:00, and 23:45 gives 00:00 on the next day, so the date has
// to move along.
void tst_DossierActions::appointmentTime_data()
{
    QTest::addColumn<QTime>("now");
    QTest::addColumn<QDateTime>("start");
    const QDate day(2024, 5, 6);
    QTest::newRow("on the half hour: then") << QTime(10, 30) << QDateTime(day, QTime(10, 30));
    QTest::newRow("a second past: the next one") << QTime(10, 30, 1) << QDateTime(day, QTime(11, 0));
    QTest::newRow("within the first half") << QTime(10, 7) << QDateTime(day, QTime(10, 30));
    QTest::newRow("late evening: past midnight") << QTime(23, 45) << QDateTime(day.addDays(1), QTime(0, 0));
}

void tst_DossierActions::appointmentTime()
{
    QFETCH(QTime, now);
    QFETCH(QDateTime, start);
    // The moment is passed in rather than read from the clock inside the function, which makes the
    // rounding testable with fixed times.
    const QDateTime moment(QDate(2024, 5, 6), now);
    const CalendarItem item =
        fncShortcutCalendarItem(CalendarItem::Appointment, QStringLiteral("Klant"), 12, QStringLiteral("1011 Jansen"), moment);
    QCOMPARE(item.start, start);
    QCOMPARE(item.end, start.addSecs(30 * 60));
    QCOMPARE(item.summary, QStringLiteral("Afspraak voor 1011 Jansen"));
    QCOMPARE(item.attachments.size(), 1);
    QCOMPARE(item.attachments.first().name, QStringLiteral("1011 Jansen.edf"));
    QCOMPARE(item.attachments.first().data, fncShortcutText(QStringLiteral("Klant"), 12));
    // A task has no time and no subject; every item is unique.
    const CalendarItem task =
        fncShortcutCalendarItem(CalendarItem::Task, QStringLiteral("Klant"), 12, QStringLiteral("  "), moment);
    QVERIFY(!task.start.isValid() && task.summary.isEmpty());
    QCOMPARE(task.attachments.first().name, QStringLiteral("Dossier.edf"));
    QVERIFY(task.uid != item.uid);
}

void tst_DossierActions::calendarHandOver_data()
{
    QTest::addColumn<QString>("description");
    QTest::addColumn<int>("openResult");
    QTest::addColumn<QString>("name"); // the file handed over
    QTest::newRow("named after the dossier") << "1011 Jansen" << 0 << "1011 Jansen.ics";
    QTest::newRow("slash cannot lead out") << "../x" << 0 << ".._1_x.ics";
    QTest::newRow("blank description") << " " << 0 << "Dossier.ics";
    // A name is expected here too: the fake records the file it was offered even when it refuses,
    // so the path can be checked for removal afterwards.
    QTest::newRow("calendar program refuses: nothing stays") << "1011 Jansen" << EIO << "1011 Jansen.ics";
}

// The error number must be exactly what the calendar client returned, and a description must
// accompany each failure and be absent on success.
void tst_DossierActions::calendarHandOver()
{
    QFETCH(QString, description);
    QFETCH(int, openResult);
    QFETCH(QString, name);
    FakeCalendarClient calendar;
    calendar.openResult = openResult;
    const CalendarItem item = fncShortcutCalendarItem(CalendarItem::Appointment, QStringLiteral("Klant"), 12,
                                                      description, QDateTime::currentDateTime());
    const DbError error = fncHandToCalendar(item, description, calendar);
    QCOMPARE(error.number, openResult);
    QCOMPARE(error.description.isEmpty(), openResult == 0);
    QCOMPARE(calendar.openedItems.size(), 1);
    const QString file = calendar.openedItems.first().file;
    QCOMPARE(QFileInfo(file).fileName(), name);
    // The file lies in an entry of its own under the temporary folder, with the "calendar-" prefix
    // that leftovers() passes over.
    QVERIFY(file.startsWith(m_temp + QStringLiteral("calendar-")));
    QCOMPARE(calendar.openedItems.first().contents, item.toICalendar());
    // The calendar program reads the file after the hand-over; a refused
    // one leaves nothing behind.
    QCOMPARE(QFileInfo::exists(file), openResult == 0);
    // The enclosing folder is checked apart from the file, since removing only the file after a
    // refusal would leave an empty folder that leftovers() does not report.
    QCOMPARE(QFileInfo::exists(QFileInfo(file).absolutePath()), openResult == 0);
    QCOMPARE(leftovers(), QStringList{});
}

// The class with Q_OBJECT is declared in this source file and not in a header, so the moc output
// is included at the end, where the class is already complete. Without that include the class's
// meta-object code would be missing at link time.
ARCHIVON_TEST_GUI_MAIN(tst_DossierActions)
#include "tst_DossierActions.moc"
