/*
 * Checks how documents are attached to mail, against a fake mail client that records what it is
 * given, so no mail program is needed. Qt Test runs init() before each data row; the rows carry
 * placeholder paths, which expand() turns into real ones under the two folders the class holds.
 * The central tests send such paths through modMail::composeMail, then look at the recorded
 * message, the mail-* folders left in the temporary folder and the source documents. The other
 * tests cover the choice of mail program, the Outlook entry point and its prompts, turning notes
 * into PDF, and the ClickYes and MAPI sign-on calls.
 */
#include "DocumentFixtures.h"
#include "FailDevice.h"
#include "FakeMailClient.h"
#include "FakeWindowSystem.h"
#include "FileHandling.h"
#include "General.h"
#include "PrivateRuntimeFolder.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "modMail.h"
#include "modRegistry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

} // namespace

// Paths in the rows: <store> for a folder of stored documents, <temp> for
// the program's temporary folder.
class tst_modMail : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void mailClient_data();
    void mailClient();
    void staging_data();
    void staging();
    void failedMailLeavesNothing_data();
    void failedMailLeavesNothing();
    void viaOutlook_data();
    void viaOutlook();
    void textFileToPdf_data();
    void textFileToPdf();
    void clickYes();

private:
    QString expand(QString path) const;
    QStringList stagingFolders() const;
    PrivateRuntimeFolder m_runtime;
    QTemporaryDir m_store;
    // Ends in a separator, as expand() relies on by cutting off the last character.
    QString m_temp;
};

void tst_modMail::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    QVERIFY(m_store.isValid());
    // A failure here makes Qt Test skip the test functions, so none of them runs with an empty
    // m_temp.
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
}

// Every row starts from the same stored documents and an empty
// temporary folder.
void tst_modMail::init()
{
    // Only the temporary folder is emptied. The stored documents are written over, and other files
    // that tests put in the store, such as note.pdf, stay from row to row.
    QDir(m_temp).removeRecursively();
    // The folder itself was just removed, so the path is asked for again before anything is
    // written below it.
    QCOMPARE(FileHandling::fncGetTempPath(m_temp), 0);
    QVERIFY(writeFile(expand(QStringLiteral("<store>/17.pdf")), "stored pdf"));
    QVERIFY(writeFile(expand(QStringLiteral("<store>/18.odt")), "stored letter"));
    QVERIFY(writeFile(expand(QStringLiteral("<store>/19.nnt")), "Bel terug\r\nvoor vrijdag\r\n"));
    QVERIFY(writeFile(expand(QStringLiteral("<temp>/scan.pdf")), "converted scan"));
    // A folder whose path merely holds the temporary folder's path.
    QVERIFY(QDir().mkpath(expand(QStringLiteral("<store>/<temp>"))));
    QVERIFY(writeFile(expand(QStringLiteral("<store>/<temp>/20.pdf")), "stored elsewhere"));
}

// Taken by value because replace() changes the string in place. <store> and <temp> may both occur:
// "<store>/<temp>/20.pdf" becomes the store's path followed by the whole temporary path, so the
// temporary path sits in the middle and not at the start.
QString tst_modMail::expand(QString path) const
{
    QString temp = m_temp;
    // The rows write their own slash after <temp>, so the one at the end of m_temp has to go.
    temp.chop(1);
    return path.replace(QStringLiteral("<store>"), m_store.path()).replace(QStringLiteral("<temp>"), temp);
}

// Names only, without the path. Since init() empties the temporary folder, whatever is found here
// was made by the current row.
QStringList tst_modMail::stagingFolders() const
{
    return QDir(m_temp).entryList({QStringLiteral("mail-*")}, QDir::Dirs);
}

void tst_modMail::mailClient_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("expected");

    // Case and surrounding blanks must not matter; 4 is the answer for a name that matches none of
    // the known programs, the empty one included.
    QTest::newRow("outlook in capitals with blanks") << "  MICROSOFT OUTLOOK " << 0;
    QTest::newRow("outlook express") << "Outlook Express" << 1;
    QTest::newRow("lotus notes") << "lotus notes" << 2;
    QTest::newRow("tobit") << "Tobit" << 3;
    QTest::newRow("any other program") << "Thunderbird Mail" << 4;
    QTest::newRow("no mail program set") << "" << 4;
}

void tst_modMail::mailClient()
{
    QFETCH(QString, program);
    QFETCH(int, expected);

    FakeMailClient client;
    client.name = program;
    QCOMPARE(int(modRegistry::fncGetMailClient(client)), expected);
}

void tst_modMail::staging_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expectedNames");
    QTest::addColumn<QStringList>("expectedGone"); // documents handed in that are no longer where they were

    // The hyphen and the colon each turn into a blank. The colon already had a blank after it,
    // hence the two blanks before "def".
    QTest::newRow("stored documents are copied under their names")
        << QStringList{"<store>/17.pdf", "<store>/18.odt"} << QStringList{"Offerte 12-03: def.pdf", "Brief.odt"}
        << QStringList{"Offerte 12 03  def.pdf", "Brief.odt"} << QStringList();
    // Names are compared without regard to case, yet each keeps its own spelling: the third is
    // numbered 3 although it starts with a small d.
    QTest::newRow("same names are numbered")
        << QStringList{"<temp>/scan.pdf", "<store>/17.pdf", "<store>/<temp>/20.pdf"}
        << QStringList{"Dossier.pdf", "Dossier.pdf", "dossier.pdf"}
        << QStringList{"Dossier.pdf", "Dossier (2).pdf", "dossier (3).pdf"} << QStringList{"<temp>/scan.pdf"};
    // " - " is left with nothing but blanks once its hyphen is replaced, so it counts as unusable
    // too. It falls back to 17.pdf, which the first attachment already has, and becomes "17
    // (2).pdf".
    QTest::newRow("empty and unusable names take the file's name")
        << QStringList{"<store>/17.pdf", "<store>/18.odt", "<store>/17.pdf"} << QStringList{"", "..", " - "}
        << QStringList{"17.pdf", "18.odt", "17 (2).pdf"} << QStringList();
    // A slash becomes _1_ and a backslash _0_, so no separator is left to climb out with. The dots
    // may stay, as they are harmless inside a longer name.
    QTest::newRow("names cannot leave the folder")
        << QStringList{"<store>/17.pdf", "<store>/18.odt"} << QStringList{"../../etc/passwd", "a/b\\c"}
        << QStringList{".._1_.._1_etc_1_passwd", "a_1_b_0_c"} << QStringList();
    QTest::newRow("note goes as a PDF")
        << QStringList{"<store>/19.nnt"} << QStringList{"Telefoonnotitie.NNT"}
        << QStringList{"Telefoonnotitie.pdf"} << QStringList();
    // 20.pdf has the temporary path within its own path but lies in the store, so a search for
    // that text instead of a check on the start of the path would wrongly move it.
    QTest::newRow("only the program's own temporary files are moved")
        << QStringList{"<store>/<temp>/20.pdf", "<temp>/scan.pdf"} << QStringList{"a.pdf", "b.pdf"}
        << QStringList{"a.pdf", "b.pdf"} << QStringList{"<temp>/scan.pdf"};
}

void tst_modMail::staging()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expectedNames);
    QFETCH(QStringList, expectedGone);

    QStringList paths;
    QList<QByteArray> contents;
    for (const QString &file : files) {
        paths.append(expand(file));
        // Read before composing, because a file from the temporary folder is no longer there
        // afterwards.
        contents.append(contentsOf(paths.last()));
    }
    FakeMailClient client;
    MailMessage message;
    message.subject = QStringLiteral("Doorsturen dossier");
    const DbError error = modMail::composeMail(client, message, paths, names);
    QVERIFY2(!error.isError(), qPrintable(error.text()));

    // QCOMPARE leaves the function when it fails, so first() below is never called on an empty
    // list.
    QCOMPARE(client.composedMessages.size(), 1);
    const FakeMailClient::Composed &composed = client.composedMessages.first();
    QCOMPARE(composed.message.subject, QStringLiteral("Doorsturen dossier"));
    QStringList staged;
    for (const QString &attachment : composed.message.attachments) {
        QVERIFY2(FileHandling::isInsideFolder(attachment, m_temp), qPrintable(attachment));
        staged.append(QFileInfo(attachment).fileName());
    }
    // Also settles that there is one attachment per file, in the order handed in, which the loop
    // below needs for its indexes.
    QCOMPARE(staged, expectedNames);
    QCOMPARE(QFileInfo(composed.message.attachments.first()).absolutePath(), expand(QStringLiteral("<temp>/")) + stagingFolders().first());
    for (qsizetype i = 0; i < files.size(); ++i) {
        // A note's bytes change when it becomes a PDF, so its page count is checked instead of its
        // contents.
        if (staged.at(i).endsWith(QLatin1String(".pdf")) && files.at(i).endsWith(QLatin1String(".nnt")))
            QCOMPARE(DocumentFixtures::pdfPageCount(composed.message.attachments.at(i)), 1);
        else
            QCOMPARE(composed.contents.at(i), contents.at(i));
        // Stored documents stay where they are, as they were.
        const bool gone = expectedGone.contains(files.at(i));
        // expectedGone holds the paths as the row spells them, so the lookup uses files and the
        // check on disk uses the expanded paths.
        QCOMPARE(QFileInfo::exists(paths.at(i)), !gone);
        if (!gone)
            QCOMPARE(contentsOf(paths.at(i)), contents.at(i));
    }
    // The mail program reads the attachments after the hand-over.
    for (const QString &attachment : composed.message.attachments)
        QVERIFY(QFileInfo::exists(attachment));
}

void tst_modMail::failedMailLeavesNothing_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("composeResult");
    QTest::addColumn<int>("expectedComposed");
    QTest::addColumn<int>("expectedError");

    // Each row puts a good document first, so there is already something to clean up when the
    // second one fails. Only the refusal by the mail program comes after the hand-over, hence its
    // one composed message.
    QTest::newRow("missing document") << QStringList{"<store>/17.pdf", "<store>/gone.pdf"} << 0 << 0 << ENOENT;
    QTest::newRow("note that does not open")
        << QStringList{"<store>/17.pdf", "<store>/refused.nnt"} << 0 << 0 << ENOENT;
    QTest::newRow("note whose reading fails part-way")
        << QStringList{"<store>/17.pdf", "<store>/failing.nnt"} << 0 << 0 << EIO;
    QTest::newRow("mail program refuses") << QStringList{"<store>/17.pdf", "<store>/18.odt"} << EIO << 1 << EIO;
}

void tst_modMail::failedMailLeavesNothing()
{
    QFETCH(QStringList, files);
    QFETCH(int, composeResult);
    QFETCH(int, expectedComposed);
    QFETCH(int, expectedError);

    FailingFiles devices;
    devices.refusedOpens.insert(expand(QStringLiteral("<store>/refused.nnt")));
    devices.failingReads.insert(expand(QStringLiteral("<store>/failing.nnt")));
    // Has to stay below the length of failing.nnt, 25 bytes, for the reading to break off
    // part-way.
    devices.failAfter = 10;
    // The note does exist on disk, so the ENOENT expected for it comes from the refused open and
    // not from a missing file.
    QVERIFY(writeFile(expand(QStringLiteral("<store>/refused.nnt")), "Bel terug"));
    QVERIFY(writeFile(expand(QStringLiteral("<store>/failing.nnt")), "Bel terug\r\nvoor vrijdag\r\n"));

    QStringList paths;
    for (const QString &file : files)
        paths.append(expand(file));
    FakeMailClient client;
    client.composeResult = composeResult;
    // The list of names is empty here, which composeMail has to accept.
    const DbError error = modMail::composeMail(client, MailMessage(), paths, QStringList(), devices);
    QCOMPARE(error.number, expectedError);
    QVERIFY(!error.description.isEmpty());
    QCOMPARE(client.composedMessages.size(), expectedComposed);
    QVERIFY(stagingFolders().isEmpty());
    QCOMPARE(contentsOf(expand(QStringLiteral("<store>/17.pdf"))), QByteArray("stored pdf"));
}

void tst_modMail::viaOutlook_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expectedResult");
    QTest::addColumn<int>("expectedAttachments"); // -1: nothing composed
    QTest::addColumn<bool>("expectError");

    QTest::newRow("other mail program: nothing done")
        << "Thunderbird Mail" << QStringList{"<store>/17.pdf"} << 1 << -1 << -1 << false;
    QTest::newRow("message shown") << "Microsoft Outlook" << QStringList{"<store>/17.pdf", "<store>/18.odt"} << 2 << 0
                                   << 2 << false;
    // A count of 5 with one path must give one attachment and not read past the end of the list.
    QTest::newRow("count beyond the list") << "Microsoft Outlook" << QStringList{"<store>/17.pdf"} << 5 << 0 << 1
                                           << false;
    // The result tells the cases apart: 0 for a message shown, -1 when another mail program is
    // set, -2 for a failure.
    QTest::newRow("failure is shown, not dropped")
        << "Microsoft Outlook" << QStringList{"<store>/gone.pdf"} << 1 << -2 << -1 << true;
}

void tst_modMail::viaOutlook()
{
    QFETCH(QString, program);
    QFETCH(QStringList, files);
    QFETCH(int, count);
    QFETCH(int, expectedResult);
    QFETCH(int, expectedAttachments);
    QFETCH(bool, expectError);

    ScriptedPrompts prompts;
    FakeWindowSystem windows;
    WindowSystem::setInstance(&windows);
    FakeMailClient client;
    client.name = program;
    QStringList paths;
    for (const QString &file : files)
        paths.append(expand(file));
    QString saved = QStringLiteral("unchanged");
    const qint32 result = modMail::fncMailViaOutlook(prompts, saved, QString(), QStringLiteral("Documenten"),
                                                     QStringLiteral("Zie bijlagen"), count, paths,
                                                     QStringList{"Offerte.pdf", "Brief.odt"}, client);
    // Done before the first check: a failing QCOMPARE returns at once and would leave the global
    // instance pointing at a local object that is gone.
    WindowSystem::setInstance(nullptr);
    QCOMPARE(result, expectedResult);
    QCOMPARE(saved, QStringLiteral("unchanged"));
    QCOMPARE(client.composedMessages.size(), expectedAttachments < 0 ? 0 : 1);
    if (expectedAttachments >= 0) {
        const MailMessage &message = client.composedMessages.first().message;
        // An empty recipient text must give an empty list, not a list with one empty address.
        QCOMPARE(message.recipients, QStringList());
        QCOMPARE(message.subject, QStringLiteral("Documenten"));
        QCOMPARE(message.body, QStringLiteral("Zie bijlagen"));
        QCOMPARE(message.attachments.size(), expectedAttachments);
    }
    QCOMPARE(prompts.shown().size(), expectError ? 1 : 0);
    if (expectError) {
        // The person reads what happened; the procedure is for the log.
        QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
        QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncMailViaOutlook")));
    }
}

void tst_modMail::textFileToPdf_data()
{
    QTest::addColumn<QByteArray>("note");
    QTest::addColumn<int>("expectedPages");

    QTest::newRow("short note") << QByteArray("Bel terug\r\nvoor vrijdag\r\n") << 1;
    QTest::newRow("lines ended by LF alone") << QByteArray("a\nb\nc") << 1;
    // Even without any text the PDF has a page.
    QTest::newRow("empty note") << QByteArray() << 1;
    // The byte e9 followed by a blank is not valid UTF-8, so the note has to be read in a
    // single-byte encoding.
    QTest::newRow("older single-byte text") << QByteArray("Caf\xe9 gebeld") << 1;
    // The lines are short, so it is their number that fills the first page and starts a second.
    QTest::newRow("fifty lines") << QByteArray("regel\n").repeated(50) << 2;
}

void tst_modMail::textFileToPdf()
{
    QFETCH(QByteArray, note);
    QFETCH(int, expectedPages);

    const QString source = expand(QStringLiteral("<store>/note.nnt"));
    // The target of the row before is still there, so the conversion must replace it. The last row
    // shows this, as it expects two pages where the earlier ones leave one.
    const QString target = expand(QStringLiteral("<store>/note.pdf"));
    QVERIFY(writeFile(source, note));
    QCOMPARE(modMail::fncTextFileToPdf(source, target), 0);
    QCOMPARE(DocumentFixtures::pdfPageCount(target), expectedPages);
}

void tst_modMail::clickYes()
{
    FakeWindowSystem windows;
    // With no windows in the list the program cannot be found, which gives -99; once a window with
    // its title is added, the call returns 0.
    QCOMPARE(modMail::fncSuspendResumeClickYes(true, windows), -99);
    windows.windows.append(WindowSystem::Window{42, QStringLiteral("ClickYes Pro"), QString(), false});
    QCOMPARE(modMail::fncSuspendResumeClickYes(false, windows), 0);

    FakeMailClient client;
    // Here 1 means success and 0 failure, the reverse of the functions above that return 0 when
    // all went well.
    QCOMPARE(General::fncMapiSignOn(client), 1);
    client.available = false;
    QCOMPARE(General::fncMapiSignOn(client), 0);
}

// The test class is declared in a .cpp file, so the code moc generates for its Q_OBJECT has to be
// included below it.
ARCHIVON_TEST_GUI_MAIN(tst_modMail)
#include "tst_modMail.moc"
