/*
 * Drives clsConnect against a scripted office program, scripted message boxes and a temporary
 * folder, so no real office program or main program takes part. The tests fake the host's events
 * (connection, startup, shutdown, button clicks, new item windows) and then look at three traces:
 * the scripted host's objects, the boxes shown, and the command lines passed to the send seam.
 * Results the outside world would give are members of the test object, which the seams read at the
 * moment of the call. Those members outlive a single test, so init() has to put each of them back
 * before the next test or data row.
 */
#include "CommandSender.h"
#include "RefusingStore.h"
#include "ScriptedHost.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "clsConnect.h"
#include "modRegister.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

using namespace ScriptedHost;

namespace {

using Properties = QMap<QString, QString>;

// Hands every box on to the scripted prompts, and lets the test look at the
// host the moment each box shows.
class WatchingPrompts final : public PromptService {
public:
    // Keeps references, not copies: a function assigned to the test's m_atBox after construction
    // is the one that runs at the next box. Both arguments must therefore outlive this object.
    WatchingPrompts(PromptService &inner, std::function<void()> &atBox)
        : m_inner(inner)
        , m_atBox(atBox)
    {
    }
    int msgBox(const QString &text, int style, const QString &title) override
    {
        // The hook runs before the box is recorded by the inner prompts, so it sees the state the
        // user would have on the screen while the box is open. An empty std::function would throw
        // when called, hence the check.
        if (m_atBox)
            m_atBox();
        return m_inner.msgBox(text, style, title);
    }
    QString inputBox(const QString &prompt, const QString &title, const QString &defaultText, bool *accepted) override
    {
        // Input boxes pass through without running the hook; m_atBox therefore counts message
        // boxes alone.
        return m_inner.inputBox(prompt, title, defaultText, accepted);
    }

private:
    PromptService &m_inner;
    std::function<void()> &m_atBox;
};

// How a failure of the add-in came about, for the table of its texts.
enum class AddinFailure { DocumentNotReached, MailsRefused, MailNotSaved, OpenNotAnswered };

} // namespace

// Makes the enum usable as a column type in the QTest tables. The macro specialises a Qt template
// and must stand at global scope, which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(AddinFailure)

// The add-in over a scripted office program: registration, the host
// button, storing documents and mail items, the item windows and the
// contact's dossier.
class tst_clsConnect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each row of its table. The
    // other slots run in the order declared here, and a slot named like another one plus "_data"
    // supplies that one's rows instead of being a test itself.
    void init();
    void registersPerProgram();
    void registrationFailuresAreReported();
    void placesTheButton_data();
    void placesTheButton();
    void removesTheButtonAtTheEnd();
    void storesTheDocument();
    void namesSavedDocuments_data();
    void namesSavedDocuments();
    void keepsTheDocumentWhenStoringFails_data();
    void keepsTheDocumentWhenStoringFails();
    void asksBeforeStoring();
    void speaksTheUsersLanguage_data();
    void speaksTheUsersLanguage();
    void storesMailItems_data();
    void storesMailItems();
    void followsItemWindows();
    void opensTheContactsDossier_data();
    void opensTheContactsDossier();
    void reportsAFailedOpen();
    void saysWhatHappenedInTheUsersLanguage_data();
    void saysWhatHappenedInTheUsersLanguage();

private:
    std::unique_ptr<clsConnect> makeConnect();
    std::shared_ptr<Application> wordWithStandardBar();
    std::shared_ptr<Application> outlook();
    // Opens the window of a contact named Piet and presses its "Open
    // dossier".
    void openContactsDossier(clsConnect &connect);

    std::unique_ptr<QTemporaryDir> m_dir;
    // Declared after m_dir so that it is destroyed first, while the folder with its configuration
    // still exists. makeConnect() hands out the bare pointer; ownership stays here.
    std::unique_ptr<IniUserSettingsStore> m_store;
    ScriptedPrompts m_prompts;
    // One entry for each call of the send seam, holding the command's lines in their order. A
    // hand-over that is scripted to fail is recorded too, so a failed one can be told from one
    // that was never tried.
    QList<QStringList> m_sent;
    // Whether each hand-over waited for the main program's verdict.
    QList<bool> m_toItsEnd;
    // The number the send seam answers with: 0 is success, the failures are the CommandSender
    // constants. It can be set after makeConnect(), since the seam reads it only when called.
    qint32 m_sendResult = 0;
    // The argument of each call to the office suite's installer: true for installing, false for
    // removing. m_mailInstalls keeps the same for the mail program, apart from this list, so a
    // test can see that one was called without the other.
    QList<bool> m_installs;
    qint32 m_installResult = 0;
    QList<bool> m_mailInstalls;
    qint32 m_mailInstallResult = 0;
    // Checked at each hand-over: the document is still open then.
    std::function<void()> m_atSend;
    // Checked at each box the add-in shows.
    std::function<void()> m_atBox;
    // Must stay below m_prompts and m_atBox: members are initialised in the order of declaration,
    // and this one binds references to both.
    WatchingPrompts m_watching{m_prompts, m_atBox};
    // The reason that goes with a nonzero m_sendResult. Left empty, the seam answers with a fixed
    // text; while the result is 0 it is not used at all.
    QString m_sendReason;
};

void tst_clsConnect::init()
{
    // Assigning the new folder destroys the old QTemporaryDir, which deletes its files. Tests that
    // count files or expect a plain name such as Brief.doc depend on this, since a copy left from
    // an earlier row would push the next one to another name.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("tmp"))));
    // The settings start empty in each row: no registration keys and no Country, so what a test
    // writes here cannot reach the next one.
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    m_prompts.clear();
    m_sent.clear();
    m_toItsEnd.clear();
    m_sendResult = 0;
    m_installs.clear();
    m_installResult = 0;
    m_mailInstalls.clear();
    m_mailInstallResult = 0;
    // The hooks must go as well. storesTheDocument() sets one that refers to its local variables,
    // and a box in a later test would otherwise call into a function that has already returned.
    m_atSend = nullptr;
    m_atBox = nullptr;
    m_sendReason.clear();
}

// Builds the add-in with each outside contact replaced by a seam of this fixture. The lambdas hold
// this, and the settings are a bare pointer, so the result must be dropped before init() replaces
// m_store; the tests keep it in a local variable for that reason.
std::unique_ptr<clsConnect> tst_clsConnect::makeConnect()
{
    clsConnect::Seams seams;
    seams.prompts = &m_watching;
    seams.settings = m_store.get();
    seams.temporaryFolder = m_dir->filePath(QStringLiteral("tmp"));
    seams.send = [this](const QStringList &lines, bool toItsEnd) {
        // The hook runs before the hand-over is recorded. During the first hand-over m_sent is
        // still empty for the hook, and it holds one entry from the first box afterwards.
        if (m_atSend)
            m_atSend();
        m_sent << lines;
        m_toItsEnd << toItsEnd;
        // Three outcomes: with m_sendResult 0 the text is empty; with a failure it is m_sendReason
        // if that was set, and otherwise "nobody answers". The add-in gets the reason just as it
        // stands here, folder path included.
        return DbError{m_sendResult, m_sendResult == 0 ? QString() : !m_sendReason.isEmpty() ? m_sendReason : QStringLiteral("nobody answers"), {}};
    };
    seams.installExtension = [this](bool install) {
        // Recorded before the result is chosen, so a refused installation leaves its entry in the
        // list too.
        m_installs << install;
        return DbError{m_installResult, m_installResult != 0 ? QStringLiteral("unopkg refused") : QString(), {}};
    };
    seams.installMailExtension = [this](bool install) {
        m_mailInstalls << install;
        return DbError{m_mailInstallResult, m_mailInstallResult != 0 ? QStringLiteral("no profile") : QString(), {}};
    };
    return std::make_unique<clsConnect>(std::move(seams));
}

// A word processor with the one bar the button can go on, and no documents. Tests add documents
// afterwards, also after connecting, because the add-in looks at the list when the button is
// clicked.
std::shared_ptr<Application> tst_clsConnect::wordWithStandardBar()
{
    auto word = std::make_shared<Application>(QStringLiteral("Microsoft Word"));
    // The application's bars have to be made here, while the Explorer used in outlook() brings its
    // own collection along.
    word->bars = std::make_shared<Bars>();
    word->bars->bars << std::make_shared<Bar>(QStringLiteral("Standard"));
    return word;
}

std::shared_ptr<Application> tst_clsConnect::outlook()
{
    auto mail = std::make_shared<Application>(QStringLiteral("Outlook"));
    mail->explorer = std::make_shared<Explorer>();
    mail->explorer->bars->bars << std::make_shared<Bar>(QStringLiteral("Standard"));
    // Gives the host item windows that can be followed. placesTheButton() sets the same flag for
    // its mail host and expects followsInspectors() to be true there.
    mail->inspectors = true;
    return mail;
}

// The window has to be announced before the click, since the click works on the contact held from
// the last contact window; without one it does nothing, as reportsAFailedOpen() shows. The contact
// has a name but no EntryID and no address, which is enough for tests that look at the box and not
// at the lines sent.
void tst_clsConnect::openContactsDossier(clsConnect &connect)
{
    auto window = std::make_shared<Inspector>();
    auto item = std::make_shared<Item>();
    item->cls = AddinHost::olContact;
    item->properties.insert(QStringLiteral("FullName"), QStringLiteral("Piet"));
    window->item = item;
    connect.glbInspectors_NewInspector(window);
    connect.glbOpenButton_Click();
}

void tst_clsConnect::registersPerProgram()
{
    auto connect = makeConnect();
    const auto valueOf = [this](const QString &application, const QString &name) {
        bool found = false;
        const QString value = m_store->value(modRegister::kOffice,
                                             modRegister::fncAddInSection(application, clsConnect::kProgId), name, &found);
        return found ? value : QStringLiteral("<none>");
    };

    QCOMPARE(connect->Register(QStringLiteral("Outlook")), 0);
    QCOMPARE(valueOf(QStringLiteral("Outlook"), QStringLiteral("FriendlyName")), QStringLiteral("ArchivonAddIn.clsConnect"));
    QCOMPARE(valueOf(QStringLiteral("Outlook"), QStringLiteral("Description")), QStringLiteral("Archivon Add In for Office"));
    QCOMPARE(valueOf(QStringLiteral("Outlook"), QStringLiteral("LoadBehavior")), QStringLiteral("3"));
    QCOMPARE(valueOf(QStringLiteral("Outlook"), QStringLiteral("CommandLineSafe")), QStringLiteral("0"));
    // Registering one program must leave the others alone; Word stands for them here.
    QCOMPARE(valueOf(QStringLiteral("Word"), QStringLiteral("FriendlyName")), QStringLiteral("<none>"));
    QVERIFY(m_installs.isEmpty());

    // A key that exists keeps what it holds.
    QVERIFY(m_store->setValue(modRegister::kOffice,
                              modRegister::fncAddInSection(QStringLiteral("Outlook"), clsConnect::kProgId),
                              QStringLiteral("LoadBehavior"), QStringLiteral("2")));
    // Without an argument, Register() goes through the whole list of programs. Outlook already has
    // its key, with LoadBehavior just changed from 3 to 2, and the 2 must survive: an existing key
    // is skipped, not rewritten.
    QCOMPARE(connect->Register(), 0);
    QCOMPARE(valueOf(QStringLiteral("Outlook"), QStringLiteral("LoadBehavior")), QStringLiteral("2"));
    for (const QString &application : modRegister::fncApplications())
        QCOMPARE(valueOf(application, QStringLiteral("FriendlyName")), QStringLiteral("ArchivonAddIn.clsConnect"));
    // The office suite's and the mail program's extensions are installed
    // with their keys.
    QCOMPARE(m_installs, QList<bool>{true});
    // A single true also shows that the earlier Register("Outlook") did not touch the mail
    // program's extension; had it done so, two entries would stand here.
    QCOMPARE(m_mailInstalls, QList<bool>{true});

    QCOMPARE(connect->UnRegister(QStringLiteral("Word")), 0);
    QCOMPARE(valueOf(QStringLiteral("Word"), QStringLiteral("FriendlyName")), QStringLiteral("<none>"));
    // Never registered: nothing changes, and that is no failure.
    QCOMPARE(connect->UnRegister(QStringLiteral("Word")), 0);
    // Word's key is already gone at this point, so this also runs over a program with nothing to
    // remove and must still remove the rest and return 0.
    QCOMPARE(connect->UnRegister(), 0);
    for (const QString &application : modRegister::fncApplications())
        QCOMPARE(valueOf(application, QStringLiteral("Description")), QStringLiteral("<none>"));
    // The extra parentheses are needed because the preprocessor splits macro arguments at the
    // comma inside the braces. The one-element lists above have no comma and do without them.
    QCOMPARE(m_installs, (QList<bool>{true, false}));
    QCOMPARE(m_mailInstalls, (QList<bool>{true, false}));
    // The mail program by itself: its own list gets a third entry while the office suite's list
    // stays at two.
    QCOMPARE(connect->Register(clsConnect::kMailProgram), 0);
    QCOMPARE(m_installs, (QList<bool>{true, false}));
    QCOMPARE(m_mailInstalls, (QList<bool>{true, false, true}));
}

void tst_clsConnect::registrationFailuresAreReported()
{
    // The suite's package manager refuses: the suite is not registered.
    m_installResult = -1;
    auto connect = makeConnect();
    QCOMPARE(connect->Register(clsConnect::kOfficeSuite), -1);
    QVERIFY(connect->lastError().contains(QStringLiteral("unopkg refused")));
    // Starts as true on purpose, so the check below passes only if the lookup itself reports that
    // the key is missing.
    bool found = true;
    m_store->value(modRegister::kOffice, modRegister::fncAddInSection(clsConnect::kOfficeSuite, clsConnect::kProgId),
                   QStringLiteral("FriendlyName"), &found);
    QVERIFY(!found);
    // Returns -1 although no key was written for the suite, whereas Word without a key gives 0 in
    // registersPerProgram(). For the suite the installer has its say in the removal as well.
    QCOMPARE(connect->UnRegister(clsConnect::kOfficeSuite), -1);

    // The mail program without a profile: it alone stays unregistered.
    m_installResult = 0;
    // The add-in made above is used again: its seams read the results from the members at each
    // call, so a new script needs no new object.
    m_mailInstallResult = -1;
    QCOMPARE(connect->Register(), -1);
    QVERIFY(connect->lastError().contains(QStringLiteral("no profile")));
    m_store->value(modRegister::kOffice, modRegister::fncAddInSection(clsConnect::kMailProgram, clsConnect::kProgId),
                   QStringLiteral("FriendlyName"), &found);
    QVERIFY(!found);
    m_store->value(modRegister::kOffice, modRegister::fncAddInSection(clsConnect::kOfficeSuite, clsConnect::kProgId),
                   QStringLiteral("FriendlyName"), &found);
    // found is still false from the lookup before, so the suite's key must really be there. One
    // program failing makes the whole call return -1 but does not undo or prevent the registration
    // of the others.
    QVERIFY(found);

    // A store that takes nothing: every program is tried and named.
    RefusingStore refusing;
    // Only what registration uses is filled in. There are no prompts, no send seam and no folder,
    // so this object is not fit for clicking the button.
    clsConnect::Seams seams;
    seams.settings = &refusing;
    seams.installExtension = [](bool) { return DbError(); };
    seams.installMailExtension = [](bool) { return DbError(); };
    clsConnect refused(std::move(seams));
    QCOMPARE(refused.Register(), -1);
    // Two different programs in one error text: the run goes on after the first refusal and
    // gathers the names instead of stopping there.
    QVERIFY(refused.lastError().contains(QStringLiteral("Word")));
    QVERIFY(refused.lastError().contains(QStringLiteral("Access")));
    QCOMPARE(refused.Register(QStringLiteral("Excel")), -1);
}

void tst_clsConnect::placesTheButton_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QStringList>("bars");
    QTest::addColumn<bool>("leftOver");
    QTest::addColumn<QString>("barWithButton");

    // Of three bars, the first is neither of the two wanted ones and must be passed over; with
    // both Standard and Database present, Standard gets the button.
    QTest::newRow("word's standard bar") << "Microsoft Word" << QStringList{"Formatting", "Standard", "Database"}
                                         << false << "Standard";
    QTest::newRow("database bar without a standard one") << "Microsoft Access" << QStringList{"Database"} << false
                                                         << "Database";
    QTest::newRow("neither bar: no button") << "Microsoft Word" << QStringList{"Formatting"} << false << "";
    QTest::newRow("button left by a broken run is reused") << "Microsoft Word" << QStringList{"Standard"} << true
                                                           << "Standard";
    QTest::newRow("mail program: the explorer's bars") << "Outlook" << QStringList{"Standard"} << false << "Standard";
}

void tst_clsConnect::placesTheButton()
{
    QFETCH(QString, host);
    QFETCH(QStringList, bars);
    QFETCH(bool, leftOver);
    QFETCH(QString, barWithButton);

    auto application = std::make_shared<Application>(host);
    auto collection = std::make_shared<Bars>();
    for (const QString &name : bars)
        collection->bars << std::make_shared<Bar>(name);
    // The mail program's bars hang on its explorer and not on the application itself, so the same
    // collection is attached in another place. The checks below can then look at it in one way for
    // both kinds of host.
    if (host == QLatin1String("Outlook")) {
        application->explorer = std::make_shared<Explorer>();
        application->explorer->bars = collection;
        application->inspectors = true;
    } else {
        application->bars = collection;
    }
    std::shared_ptr<Button> old;
    if (leftOver) {
        // The cast is unchecked and relies on the scripted bar making a Button for this call. The
        // caption is set to the product's, but the tag differs from the one the add-in gives, so
        // finding the button again cannot depend on the tag.
        old = std::static_pointer_cast<Button>(collection->named(QStringLiteral("Standard"))->addControl(1));
        old->setCaption(QStringLiteral("Archivon"));
        old->tag = QStringLiteral("from before");
    }

    auto connect = makeConnect();
    connect->OnConnection(application, AddinHost::ext_cm_Startup);
    // When loaded during the host's start, the add-in must wait: the button comes only with
    // OnStartupComplete(). Loaded after the start, it comes at once, as removesTheButtonAtTheEnd()
    // checks.
    QVERIFY(!connect->button());
    connect->OnStartupComplete();
    QCOMPARE(connect->followsInspectors(), host == QLatin1String("Outlook"));

    if (barWithButton.isEmpty()) {
        QVERIFY(!connect->button());
        // A missing bar is no crash and shows no button, but it is noted in errors(). The test
        // ends here because there is no bar left to look at.
        QVERIFY(!connect->errors().isEmpty());
        return;
    }
    const auto bar = collection->named(barWithButton);
    // Exactly one control, also in the left-over row: a second button beside the old one would
    // give 2.
    QCOMPARE(bar->controls.size(), 1);
    const auto button = bar->controls.first();
    // Compares the pointers, so it must be the same button and not just one that looks alike. The
    // conversion gives both sides the same type for QCOMPARE.
    QCOMPARE(connect->button(), AddinHost::ButtonPtr(button));
    QCOMPARE(button->caption(), QStringLiteral("Archivon"));
    if (leftOver) {
        QCOMPARE(button, old);
        // The old tag and the old visibility stay as they were: the button is taken over as it is,
        // and the setup checked in the other branch is for a newly made one only.
        QCOMPARE(button->tag, QStringLiteral("from before"));
        QVERIFY(!button->visible);
    } else {
        QCOMPARE(button->style, AddinHost::msoButtonCaption);
        QCOMPARE(button->tag, QStringLiteral("Archivon button 1"));
        QCOMPARE(button->onAction, QStringLiteral("!<ArchivonAddIn.clsConnect>"));
        QVERIFY(button->visible);
    }
}

void tst_clsConnect::removesTheButtonAtTheEnd()
{
    // Loaded after the host started: the button comes at once.
    auto word = wordWithStandardBar();
    auto connect = makeConnect();
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
    const auto bar = word->bars->named(QStringLiteral("Standard"));
    QCOMPARE(bar->controls.size(), 1);
    // This shared pointer keeps the button alive after the bar has dropped it, so its deleted and
    // visible flags can still be read below.
    const auto button = bar->controls.first();

    // The host ends: it calls OnBeginShutdown itself.
    connect->OnBeginShutdown();
    QVERIFY(button->deleted);
    QVERIFY(!button->visible);
    QVERIFY(bar->controls.isEmpty());
    connect->OnDisconnection(AddinHost::ext_dm_HostShutdown);
    // The application is let go only at the disconnection, not yet at OnBeginShutdown().
    QVERIFY(!connect->application());

    // The person unloads the add-in: the button goes with it.
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
    QCOMPARE(bar->controls.size(), 1);
    // Here no OnBeginShutdown() comes first, so OnDisconnection() has to remove the button itself.
    // The same object was connected a second time before this, which must work after a full
    // shutdown.
    connect->OnDisconnection(AddinHost::ext_dm_UserClosed);
    QVERIFY(bar->controls.isEmpty());
}

void tst_clsConnect::storesTheDocument()
{
    auto word = wordWithStandardBar();
    auto connect = makeConnect();
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);

    // No document: said so, nothing written.
    connect->glbButton_Click();
    QCOMPARE(m_prompts.shown().size(), 1);
    QCOMPARE(m_prompts.shown().first().text, QStringLiteral("Maak eerst een document aan dat u wilt opslaan!"));
    QVERIFY(m_sent.isEmpty());
    // Drops the box about the missing document, so that the count of 2 further down covers only
    // the question and the reminder.
    m_prompts.clear();

    // The content differs from anything on disk. The copy must contain it, which shows that it is
    // made from the open document with its unsaved changes.
    auto document = std::make_shared<Document>(QStringLiteral("Brief"));
    document->content = "changed, not saved";
    word->documents << document;
    // The answer has to be scripted before the click, because the question is asked and answered
    // inside glbButton_Click().
    m_prompts.answerNext(prompt::Yes);
    // Holds the document by value, so it stays valid whenever the hook runs. A failing QVERIFY
    // here returns from the lambda alone; the click goes on, but the test is marked as failed.
    m_atSend = [document] { QVERIFY(!document->closed); };
    // At each box: how many hand-overs had been made, and whether the
    // document had closed.
    QList<std::pair<int, bool>> atBoxes;
    // Captures local variables by reference, so it is valid only while this test runs. m_sent
    // grows when the hand-over is made: the question sees 0, the reminder 1, and both should see
    // the document still open.
    m_atBox = [&] { atBoxes << std::pair{int(m_sent.size()), document->closed}; };
    connect->glbButton_Click();

    const QString saved = m_dir->filePath(QStringLiteral("tmp/Brief.doc"));
    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_sent.first(), (QStringList{QStringLiteral("Command=StoreDocument"), QStringLiteral("Document1=") + saved}));
    // The document closes only once the main program has checked the copy
    // and taken it: the hand-over waits for its verdict, not only for its
    // "OK" to the command file.
    QCOMPARE(m_toItsEnd, QList<bool>{true});
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("changed, not saved"));
    QVERIFY(document->closed);
    QCOMPARE(m_prompts.shown().size(), 2);
    QCOMPARE(m_prompts.shown().at(0).title, QStringLiteral("Document opslaan in dossier?"));
    QCOMPARE(m_prompts.shown().at(0).style, int(prompt::YesNo) | int(prompt::Question));
    QCOMPARE(m_prompts.shown().at(1).text,
             QStringLiteral("Vergeet niet om het juiste dossier te selecteren om het document op te slaan!"));
    QCOMPARE(m_prompts.shown().at(1).style, int(prompt::OkOnly) | int(prompt::Exclamation));
    // The question before the hand-over, the reminder after it, both over
    // the open document. Closing it gives the keyboard to the window the
    // desktop had before, a dossier window of the main program as often as
    // not, which at once puts its question about the waiting document over
    // everything: a reminder after the close would lie under both, unseen.
    QCOMPARE(atBoxes, (QList<std::pair<int, bool>>{{0, false}, {1, false}}));
    // The last document went: the host is hidden.
    QVERIFY(!word->visible);
}

void tst_clsConnect::namesSavedDocuments_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new document") << "Document1" << QStringList{} << "Document1.doc";
    // The number is added to the name tried last, not to the original one. Document1 is taken,
    // adding 1 gives Document11, which is taken too, and adding 2 to that gives Document112.
    QTest::newRow("two names taken") << "Document1" << QStringList{"Document1.doc", "Document11.doc"}
                                     << "Document112.doc";
    // .docx is not cut to .doc: the ending is removed only when it is exactly .doc, in whatever
    // case, and a new .doc is then added. So Brief.docx keeps its ending and gets a second one,
    // while Brief.DOC in the next row becomes Brief.doc.
    QTest::newRow("only a final .doc goes") << "Brief.docx" << QStringList{} << "Brief.docx.doc";
    QTest::newRow(".doc in capitals") << "Brief.DOC" << QStringList{} << "Brief.doc";
    // Each slash becomes _1_ and the two leading dots become underscores: "..", "/", "..", "/"
    // turns into "__", "_1_", "..", "_1_". The dots in the middle may stay, since without a slash
    // they are only part of a file name.
    QTest::newRow("slash cannot lead elsewhere") << "../../etc/passwd" << QStringList{} << "___1_.._1_etc_1_passwd.doc";
    QTest::newRow("= would end the reader's value") << "a=b" << QStringList{} << "a_b.doc";
    QTest::newRow("control character") << QStringLiteral("a\tb\u0001c") << QStringList{} << "a_b_c.doc";
    QTest::newRow("leading dot would hide the file") << ".verborgen" << QStringList{} << "_verborgen.doc";
    // Half a pair has no bytes of its own: the file and the command would
    // each name something else.
    QTest::newRow("half of a surrogate pair") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b")
                                              << QStringList{} << "a_b.doc";
    // Only the lone half is replaced. The whole pair behind it is a valid character and must come
    // through untouched, so the replacement has to look at both halves together and not at each
    // one alone.
    QTest::newRow("low half alone, then a whole pair")
        << QChar(0xDC00) + QStringLiteral("x") + QString::fromUtf16(u"\U0001F600") << QStringList{}
        << QStringLiteral("_x") + QString::fromUtf16(u"\U0001F600") + QStringLiteral(".doc");
}

void tst_clsConnect::namesSavedDocuments()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, expected);

    const QString folder = m_dir->filePath(QStringLiteral("tmp/"));
    for (const QString &file : taken) {
        QFile existing(folder + file);
        // Opening for writing is enough to create the file; it stays empty. The name counts as
        // taken because the file exists, whatever it holds.
        QVERIFY(existing.open(QIODevice::WriteOnly));
    }
    auto word = wordWithStandardBar();
    auto document = std::make_shared<Document>(name);
    word->documents << document;
    auto connect = makeConnect();
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
    m_prompts.answerNext(prompt::Yes);
    connect->glbButton_Click();
    // Comparing the whole list shows that the document was saved once and under this name only,
    // with no attempt on one of the names already taken.
    QCOMPARE(document->savedAs, QStringList{folder + expected});
    QCOMPARE(m_sent.size(), 1);
    // The path in the command must be the one the copy was saved under, character for character,
    // since the main program finds the file by this line alone.
    QCOMPARE(m_sent.first().last(), QStringLiteral("Document1=") + folder + expected);
}

void tst_clsConnect::keepsTheDocumentWhenStoringFails_data()
{
    QTest::addColumn<bool>("saveFails");
    QTest::addColumn<qint32>("sendResult");
    // Whether the copy is still in the folder afterwards. It stays when the main program may yet
    // read it (no answer, or waiting) and goes when it certainly will not (not reached, or
    // refused).
    QTest::addColumn<bool>("fileStays");
    QTest::addColumn<QString>("says"); // the start of the last box; empty: the failure's
    QTest::addColumn<int>("style");

    // The style of a failure box. The last row has its own style, because a document that is
    // accepted but still waiting is a notice and not a failure.
    const int failed = int(prompt::OkOnly) | int(prompt::Critical);
    QTest::newRow("save fails: nothing handed over") << true << qint32(0) << false << QString() << failed;
    QTest::newRow("main program not reached")
        << false << qint32(CommandSender::NotReached) << false << QString() << failed;
    // The program may still read it.
    QTest::newRow("no answer in time") << false << qint32(CommandSender::NoAnswer) << true << QString() << failed;
    // It took the command file, then checked the copy and refused it: the
    // person hears why over the open document, and the copy goes.
    QTest::newRow("refused by the program after its OK")
        << false << qint32(CommandSender::Refused) << false
        << QStringLiteral("Het document is niet aan Archivon gegeven en blijft open. Archivon heeft het geweigerd: "
                          "Het document Offerte.doc wordt niet aangenomen: het is te groot.")
        << failed;
    // It has the copy, and checks it once its own question is answered:
    // the document stays open until then, and its copy waits.
    QTest::newRow("held behind the program's question")
        << false << qint32(CommandSender::Waiting) << true
        << QStringLiteral("Archivon heeft het document aangenomen en neemt het op zodra u de vraag in Archivon hebt "
                          "beantwoord. Het document blijft tot dan open.")
        << (int(prompt::OkOnly) | int(prompt::Exclamation));
}

void tst_clsConnect::keepsTheDocumentWhenStoringFails()
{
    QFETCH(bool, saveFails);
    QFETCH(qint32, sendResult);
    QFETCH(bool, fileStays);
    QFETCH(QString, says);
    QFETCH(int, style);

    auto word = wordWithStandardBar();
    auto document = std::make_shared<Document>(QStringLiteral("Offerte"));
    document->saveFails = saveFails;
    word->documents << document;
    m_sendResult = sendResult;
    if (sendResult == CommandSender::Refused)
        m_sendReason = QStringLiteral("Het document %1 wordt niet aangenomen: het is te groot.")
                           .arg(m_dir->filePath(QStringLiteral("tmp/Offerte.doc")));
    auto connect = makeConnect();
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
    m_prompts.answerNext(prompt::Yes);
    connect->glbButton_Click();

    // If the copy could not be made, the main program must not hear of it at all.
    QCOMPARE(m_sent.size(), saveFails ? 0 : 1);
    QVERIFY(!document->closed);
    // The host is hidden only after its last document has closed. Here the document stays open, so
    // the window must stay as well.
    QVERIFY(word->visible);
    QCOMPARE(QFileInfo::exists(m_dir->filePath(QStringLiteral("tmp/Offerte.doc"))), fileStays);
    // The question and one box with the outcome. The reminder to select a binder must not follow a
    // hand-over that failed or is still waiting.
    QCOMPARE(m_prompts.shown().size(), 2);
    // Under the add-in's own title, saying what became of the document.
    QCOMPARE(m_prompts.shown().last().title, QString());
    // Rows without a text of their own check only the fixed first sentence. What follows depends
    // on the cause; saysWhatHappenedInTheUsersLanguage() compares the full text for the case of
    // the program not being reached.
    if (says.isEmpty())
        QVERIFY2(m_prompts.shown().last().text.startsWith(QStringLiteral("Het document is niet aan Archivon gegeven en blijft open. ")),
                 qPrintable(m_prompts.shown().last().text));
    else
        QCOMPARE(m_prompts.shown().last().text, says);
    QCOMPARE(m_prompts.shown().last().style, style);
}

void tst_clsConnect::asksBeforeStoring()
{
    auto word = wordWithStandardBar();
    auto document = std::make_shared<Document>(QStringLiteral("Brief"));
    word->documents << document;
    auto connect = makeConnect();
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
    m_prompts.answerNext(prompt::No);
    connect->glbButton_Click();
    QVERIFY(m_sent.isEmpty());
    // The copy is made only after a Yes, so a No leaves no file behind either.
    QVERIFY(document->savedAs.isEmpty());
    QVERIFY(!document->closed);

    // A host that is neither: the button does nothing.
    auto other = std::make_shared<Application>(QStringLiteral("Microsoft FrontPage"));
    // It gets an open document too, so if nothing happens that comes from the kind of host and not
    // from a missing document.
    other->documents << document;
    connect->OnConnection(other, AddinHost::ext_cm_AfterStartup);
    connect->glbButton_Click();
    QVERIFY(m_sent.isEmpty());
    // Still the single box from the first click: for this host there is no question, and no
    // message either.
    QCOMPARE(m_prompts.shown().size(), 1);
}

void tst_clsConnect::speaksTheUsersLanguage_data()
{
    // The Country the main program keeps for the user; the texts of the
    // message without a document, the question with its title, and the
    // reminder after the hand-over.
    QTest::addColumn<QString>("country");
    // In the order in which the test collects them: the text without a document, the question's
    // text, the question's title, the reminder. The title belongs to the second box, so four texts
    // come from three boxes.
    QTest::addColumn<QStringList>("texts");
    const QStringList dutch{QStringLiteral("Maak eerst een document aan dat u wilt opslaan!"),
                            QStringLiteral("Dit document wordt opgeslagen in een dossier en afgesloten. Wilt u dit?"),
                            QStringLiteral("Document opslaan in dossier?"),
                            QStringLiteral("Vergeet niet om het juiste dossier te selecteren om het document op te slaan!")};
    QTest::newRow("none chosen") << QString() << dutch;
    QTest::newRow("Dutch") << QStringLiteral("NL") << dutch;
    QTest::newRow("English") << QStringLiteral("UK")
                             << QStringList{QStringLiteral("First make the document that you want to store!"),
                                            QStringLiteral("This document will be stored in a binder and closed. Do you "
                                                           "want this?"),
                                            QStringLiteral("Store the document in a binder?"),
                                            QStringLiteral("Do not forget to select the right binder to store the "
                                                           "document in!")};
    QTest::newRow("German, written in lower case") << QStringLiteral("ge")
                            << QStringList{QStringLiteral("Erstellen Sie zuerst das Dokument, das Sie ablegen möchten!"),
                                           QStringLiteral("Dieses Dokument wird in einer Akte abgelegt und geschlossen. "
                                                          "Möchten Sie das?"),
                                           QStringLiteral("Dokument in einer Akte ablegen?"),
                                           QStringLiteral("Vergessen Sie nicht, die richtige Akte auszuwählen, um das "
                                                          "Dokument abzulegen!")};
    // The French texts live in the office's translation table alone, which
    // the add-in does not read.
    QTest::newRow("French") << QStringLiteral("FR") << dutch;
}

void tst_clsConnect::speaksTheUsersLanguage()
{
    QFETCH(QString, country);
    QFETCH(QStringList, texts);
    if (!country.isEmpty())
        QVERIFY(m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                                  country));
    auto word = wordWithStandardBar();
    auto connect = makeConnect();
    connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
    // The first click finds no document and gives the first text; the second, with a document
    // added in between, gives the question and the reminder. Both belong in one test, so the three
    // boxes have fixed positions.
    connect->glbButton_Click();
    word->documents << std::make_shared<Document>(QStringLiteral("Brief"));
    m_prompts.answerNext(prompt::Yes);
    connect->glbButton_Click();

    QCOMPARE(m_sent.size(), 1);
    QCOMPARE(m_prompts.shown().size(), 3);
    QCOMPARE((QStringList{m_prompts.shown().at(0).text, m_prompts.shown().at(1).text, m_prompts.shown().at(1).title,
                          m_prompts.shown().at(2).text}),
             texts);
}

void tst_clsConnect::storesMailItems_data()
{
    QTest::addColumn<QStringList>("subjects");
    QTest::addColumn<QList<bool>>("saveFails");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("errorShown");
    QTest::addColumn<bool>("handedOver");

    // Empty subjects get a name with a number, starting at 1 and counted within the selection.
    QTest::newRow("two empty subjects") << QStringList{"", ""} << QList<bool>{false, false}
                                        << QStringList{"Leeg onderwerp 1.eml", "Leeg onderwerp 2.eml"} << false << true;
    // The two blanks after Re are right: one replaces the colon, the other stood in the subject
    // already. Mail names turn such characters into blanks, where document names get underscores.
    QTest::newRow("colon and slashes become blanks") << QStringList{"Re: offerte 12/3"} << QList<bool>{false}
                                                     << QStringList{"Re  offerte 12 3.eml"} << false << true;
    QTest::newRow("one subject twice gives two files") << QStringList{"Factuur", "Factuur"} << QList<bool>{false, false}
                                                       << QStringList{"Factuur.eml", "Factuur1.eml"} << false << true;
    // An empty selection is still handed over, as a command with no Document lines, and no box is
    // shown.
    QTest::newRow("empty selection") << QStringList{} << QList<bool>{} << QStringList{} << false << true;
    // The failed mail is left out and the saved one is sent as Document1, although it was second
    // in the selection. A box is shown as well, so one bad mail does not hold up the others.
    QTest::newRow("an item that is not saved is not named") << QStringList{"Kwijt", "Bewaard"}
                                                            << QList<bool>{true, false}
                                                            << QStringList{"Bewaard.eml"} << true << true;
    QTest::newRow("no item saved: nothing handed over") << QStringList{"Kwijt"} << QList<bool>{true} << QStringList{}
                                                        << true << false;
}

void tst_clsConnect::storesMailItems()
{
    QFETCH(QStringList, subjects);
    QFETCH(QList<bool>, saveFails);
    QFETCH(QStringList, expected);
    QFETCH(bool, errorShown);
    QFETCH(bool, handedOver);

    auto mail = outlook();
    for (qsizetype i = 0; i < subjects.size(); ++i) {
        auto item = std::make_shared<Item>();
        item->m_subject = subjects.at(i);
        item->saveFails = saveFails.at(i);
        mail->explorer->items << item;
    }
    auto connect = makeConnect();
    connect->OnConnection(mail, AddinHost::ext_cm_AfterStartup);
    connect->glbButton_Click();

    QStringList lines{QStringLiteral("Command=StoreDocument")};
    for (qsizetype i = 0; i < expected.size(); ++i) {
        const QString path = m_dir->filePath(QStringLiteral("tmp/") + expected.at(i));
        // The path is filled in last, so a percent sign in it could not be mistaken for a place
        // marker. The numbers run without gaps over the saved mails only.
        lines << QStringLiteral("Document%1=%2").arg(i + 1).arg(path);
        // size() is 0 for a file that does not exist, so this checks both that the copy is there
        // and that something was written to it.
        QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
    }
    QCOMPARE(m_sent, handedOver ? QList<QStringList>{lines} : QList<QStringList>());
    // The folder holds the expected files and no others; a mail that failed may not leave a
    // half-written file behind.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("tmp"))).entryList(QDir::Files).size(), expected.size());
    // A successful hand-over of mails shows nothing: there is no question before it and no
    // reminder after it, unlike for documents. The one box possible here is the one about a
    // failure.
    QCOMPARE(m_prompts.shown().size(), errorShown ? 1 : 0);
}

void tst_clsConnect::followsItemWindows()
{
    auto mail = outlook();
    auto connect = makeConnect();
    connect->OnConnection(mail, AddinHost::ext_cm_AfterStartup);

    // A contact: its window gets the bar with the one button.
    auto contactWindow = std::make_shared<Inspector>();
    auto contact = std::make_shared<Item>();
    contact->cls = AddinHost::olContact;
    contactWindow->item = contact;
    auto stale = std::make_shared<Bar>(QStringLiteral("Archivon"));
    // Two controls left on the bar from before. The add-in must empty the bar and add its own,
    // which is why exactly one is expected below; merely adding one would give 3.
    stale->addControl(1);
    stale->addControl(1);
    contactWindow->bars->bars << stale;
    connect->glbInspectors_NewInspector(contactWindow);
    QCOMPARE(connect->contactItem(), AddinHost::ItemPtr(contact));
    // The bar already in the window is taken into use; no second one of the same name is made.
    QCOMPARE(connect->commandBar(), AddinHost::CommandBarPtr(stale));
    QVERIFY(stale->visible && stale->enabled);
    QCOMPARE(stale->controls.size(), 1);
    const auto button = stale->controls.first();
    QCOMPARE(connect->openButton(), AddinHost::ButtonPtr(button));
    QCOMPARE(button->caption(), QStringLiteral("Open dossier"));
    QCOMPARE(button->style, AddinHost::msoButtonCaption);
    QCOMPARE(button->tag, QStringLiteral("Archivonbutton3"));
    QCOMPARE(button->tooltip, QStringLiteral("Open het bijbehorende dossier"));
    QVERIFY(button->visible && button->enabled);

    // A contact window without the bar gets a new one at the top.
    auto second = std::make_shared<Inspector>();
    // The same contact in another window. The add-in holds one bar at a time, so taking the new
    // window's bar must first hide the one it held.
    second->item = contact;
    connect->glbInspectors_NewInspector(second);
    QVERIFY(!stale->visible);
    const auto made = second->bars->named(QStringLiteral("Archivon"));
    QVERIFY(made);
    QCOMPARE(made->position, AddinHost::msoBarTop);
    QCOMPARE(made->controls.size(), 1);

    // An appointment only hides the held bar.
    auto appointment = std::make_shared<Inspector>();
    auto meeting = std::make_shared<Item>();
    meeting->cls = 26;
    appointment->item = meeting;
    // This window has a bar of the same name, to show that an appointment's own bar is neither
    // hidden nor deleted: only the bar the add-in holds is affected.
    auto own = std::make_shared<Bar>(QStringLiteral("Archivon"));
    appointment->bars->bars << own;
    connect->glbInspectors_NewInspector(appointment);
    QVERIFY(!made->visible);
    QVERIFY(own->visible && !own->deleted);
    // The appointment does not take the contact's place as the held item.
    QCOMPARE(connect->contactItem(), AddinHost::ItemPtr(contact));

    // A mail window loses its product bar.
    auto mailWindow = std::make_shared<Inspector>();
    // An item whose class is left unset counts as a mail here, in contrast to the contact and the
    // appointment above.
    mailWindow->item = std::make_shared<Item>();
    auto mailBar = std::make_shared<Bar>(QStringLiteral("Archivon"));
    mailWindow->bars->bars << mailBar;
    connect->glbInspectors_NewInspector(mailWindow);
    QVERIFY(mailBar->deleted);
    QCOMPARE(connect->inspector(), AddinHost::InspectorPtr(mailWindow));

    // A contact window whose bars refuse a new bar: no button, no failure.
    auto refusing = std::make_shared<Inspector>();
    refusing->item = contact;
    refusing->bars->refuseNew = true;
    // The explorer's bars refuse as well, so no bar can come from there in place of the window's
    // own.
    mail->explorer->bars->refuseNew = true;
    connect->glbInspectors_NewInspector(refusing);
    // The bar held before is dropped as well; otherwise the add-in would keep working on the bar
    // of another window.
    QVERIFY(!connect->commandBar());
}

void tst_clsConnect::opensTheContactsDossier_data()
{
    QTest::addColumn<Properties>("contact");
    QTest::addColumn<QStringList>("values");

    // The part common to the rows: the identifier, which becomes the Key line, and the name, which
    // becomes Value1.
    const Properties base{{"EntryID", "00000000ABCDEF"}, {"FullName", "Jan de Vries"}};
    Properties home = base;
    // Both addresses are filled in, so this row shows which one wins: the values expected are
    // those of the home address, with no mixing of the two.
    home.insert({{"HomeAddress", "Dorpsstraat 1"}, {"HomeAddressStreet", "Dorpsstraat 1"},
                 {"HomeAddressPostalCode", "1234 AB"}, {"HomeAddressCity", "Utrecht"},
                 {"BusinessAddress", "Kantoorlaan 9"}, {"BusinessAddressCity", "Zwolle"}});
    Properties business = base;
    business.insert({{"BusinessAddress", "Kantoorlaan 9"}, {"BusinessAddressStreet", "Kantoorlaan 9"},
                     {"BusinessAddressPostalCode", "8000 ZZ"}, {"BusinessAddressCity", "Zwolle"}});

    QTest::newRow("home address first") << home
                                        << QStringList{"Value1=Jan de Vries", "Value2=Dorpsstraat 1", "Value3=1234 AB",
                                                       "Value4=Utrecht"};
    QTest::newRow("business address without a home one")
        << business << QStringList{"Value1=Jan de Vries", "Value2=Kantoorlaan 9", "Value3=8000 ZZ", "Value4=Zwolle"};
    // Value2 to Value4 are left out entirely and not sent with nothing behind the equals sign.
    QTest::newRow("no address: the name alone") << base << QStringList{"Value1=Jan de Vries"};
}

void tst_clsConnect::opensTheContactsDossier()
{
    // The alias is needed here: written out, the map type has a comma, which the macro would take
    // for the end of its first argument.
    QFETCH(Properties, contact);
    QFETCH(QStringList, values);

    auto mail = outlook();
    auto connect = makeConnect();
    connect->OnConnection(mail, AddinHost::ext_cm_AfterStartup);
    auto window = std::make_shared<Inspector>();
    auto item = std::make_shared<Item>();
    item->cls = AddinHost::olContact;
    item->properties = contact;
    window->item = item;
    connect->glbInspectors_NewInspector(window);
    connect->glbOpenButton_Click();

    // The complete command in its fixed order. TabToOpen and Status are sent even though nothing
    // follows the equals sign, unlike the address values, which are missing when there is no
    // address.
    const QStringList expected = QStringList{QStringLiteral("Command=OpenOrCreateDossier"),
                                             QStringLiteral("Type=Outlook contacts Type"),
                                             QStringLiteral("Key=00000000ABCDEF"), QStringLiteral("TabToOpen="),
                                             QStringLiteral("Status=")}
        + values;
    QCOMPARE(m_sent, QList<QStringList>{expected});
    // Opening a dossier asks nothing and confirms nothing when it works; reportsAFailedOpen() has
    // the box for the other case.
    QVERIFY(m_prompts.shown().isEmpty());
}

void tst_clsConnect::reportsAFailedOpen()
{
    auto mail = outlook();
    auto connect = makeConnect();
    connect->OnConnection(mail, AddinHost::ext_cm_AfterStartup);
    // Clicked before any contact: nothing happens.
    connect->glbOpenButton_Click();
    QVERIFY(m_sent.isEmpty());

    m_sendResult = CommandSender::NotReached;
    openContactsDossier(*connect);
    QCOMPARE(m_prompts.shown().size(), 1);
    QCOMPARE(m_prompts.shown().first().title, QString());
    QCOMPARE(m_prompts.shown().first().text,
             QStringLiteral("Het dossier van dit contact is niet geopend. Archivon kon niet worden gestart. Start Archivon "
                            "zelf en probeer het opnieuw."));
    QCOMPARE(m_prompts.shown().first().style, int(prompt::OkOnly) | int(prompt::Critical));
}

void tst_clsConnect::saysWhatHappenedInTheUsersLanguage_data()
{
    QTest::addColumn<QString>("country");
    QTest::addColumn<AddinFailure>("failure");
    QTest::addColumn<QString>("expected");

    const struct {
        const char *name;
        AddinFailure failure;
        // The order must match that of countries[] below, since one index is used for both.
        const char *texts[3]; // Dutch, English, German
    } cases[] = {
        {"document, program not started", AddinFailure::DocumentNotReached,
         {"Het document is niet aan Archivon gegeven en blijft open. Archivon kon niet worden gestart. Start Archivon "
          "zelf en probeer het opnieuw.",
          "The document was not handed to Archivon and stays open. Archivon could not be started. Start Archivon "
          "yourself and try again.",
          "Das Dokument wurde nicht an Archivon übergeben und bleibt geöffnet. Archivon konnte nicht gestartet werden. "
          "Starten Sie Archivon selbst und versuchen Sie es erneut."}},
        // The program's own reason, which it gives in the user's language,
        // names the copy by its name alone.
        {"mails, refused with the program's reason", AddinFailure::MailsRefused,
         {"De mails zijn niet aan Archivon gegeven. Archivon heeft het geweigerd: Het document Factuur.eml wordt niet "
          "aangenomen.",
          "The mails were not handed to Archivon. Archivon refused it: Het document Factuur.eml wordt niet aangenomen.",
          "Die E-Mails wurden nicht an Archivon übergeben. Archivon hat es abgelehnt: Het document Factuur.eml wordt "
          "niet aangenomen."}},
        {"a mail that could not be saved", AddinFailure::MailNotSaved,
         {"Deze mails zijn niet opgeslagen, omdat ze niet als bestand konden worden bewaard: Kwijt. Probeer het voor "
          "deze mails opnieuw.",
          "These mails were not stored because they could not be saved as files: Kwijt. Try again for these mails.",
          "Diese E-Mails wurden nicht abgelegt, weil sie nicht als Datei gespeichert werden konnten: Kwijt. Versuchen "
          "Sie es für diese E-Mails erneut."}},
        {"contact's dossier, no answer", AddinFailure::OpenNotAnswered,
         {"Het dossier van dit contact is niet geopend. Archivon heeft niet op tijd geantwoord. Kijk in Archivon of het "
          "toch is aangekomen voordat u het opnieuw probeert.",
          "The binder of this contact was not opened. Archivon did not answer in time. Look in Archivon whether it "
          "arrived after all before you try again.",
          "Die Akte dieses Kontakts wurde nicht geöffnet. Archivon hat nicht rechtzeitig geantwortet. Sehen Sie in "
          "Archivon nach, ob es doch angekommen ist, bevor Sie es erneut versuchen."}},
    };
    // The settings' codes for Dutch, English and German, in the order of the texts above.
    const char *countries[] = {"NL", "UK", "GE"};
    for (const auto &c : cases) {
        for (int language = 0; language < 3; ++language) {
            // Builds a row name from case and country, such as "a mail that could not be saved,
            // UK". Four cases in three languages make 12 rows. The texts go through fromUtf8
            // because the German ones have umlauts; the country codes are plain ASCII.
            QTest::addRow("%s, %s", c.name, countries[language])
                << QString::fromLatin1(countries[language]) << c.failure << QString::fromUtf8(c.texts[language]);
        }
    }
}

void tst_clsConnect::saysWhatHappenedInTheUsersLanguage()
{
    QFETCH(QString, country);
    QFETCH(AddinFailure, failure);
    QFETCH(QString, expected);
    QVERIFY(m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                              country));
    auto connect = makeConnect();
    switch (failure) {
    // The braces give each case its own scope; without them the later labels would jump past the
    // initialisation of the local variables, which C++ does not allow.
    case AddinFailure::DocumentNotReached: {
        auto word = wordWithStandardBar();
        word->documents << std::make_shared<Document>(QStringLiteral("Brief"));
        connect->OnConnection(word, AddinHost::ext_cm_AfterStartup);
        m_prompts.answerNext(prompt::Yes);
        m_sendResult = CommandSender::NotReached;
        connect->glbButton_Click();
        break;
    }
    case AddinFailure::MailsRefused:
    case AddinFailure::MailNotSaved: {
        auto mail = outlook();
        for (const char *subject : {"Kwijt", "Factuur"}) {
            auto item = std::make_shared<Item>();
            item->m_subject = QLatin1String(subject);
            // Kwijt fails only in the case about saving, and Factuur is saved in both. So that
            // case has a hand-over that succeeds, and its single box is about the lost mail and
            // names no other.
            item->saveFails = failure == AddinFailure::MailNotSaved && item->m_subject == QLatin1String("Kwijt");
            mail->explorer->items << item;
        }
        connect->OnConnection(mail, AddinHost::ext_cm_AfterStartup);
        if (failure == AddinFailure::MailsRefused) {
            m_sendResult = CommandSender::Refused;
            // Again a reason with the full path in it, while the expected text has only
            // Factuur.eml. It stays Dutch in all three languages because the add-in passes the
            // program's reason on and translates only its own words around it.
            m_sendReason = QStringLiteral("Het document %1 wordt niet aangenomen.")
                               .arg(m_dir->filePath(QStringLiteral("tmp/Factuur.eml")));
        }
        connect->glbButton_Click();
        break;
    }
    case AddinFailure::OpenNotAnswered: {
        auto mail = outlook();
        connect->OnConnection(mail, AddinHost::ext_cm_AfterStartup);
        m_sendResult = CommandSender::NoAnswer;
        openContactsDossier(*connect);
        break;
    }
    }
    // One box after the question there was, under the add-in's own title:
    // what happened and what to do, in the user's language, without the
    // code's procedures, numbers or the private folder.
    QCOMPARE(m_prompts.shown().size(), failure == AddinFailure::DocumentNotReached ? 2 : 1);
    QCOMPARE(m_prompts.shown().last().title, QString());
    QCOMPARE(m_prompts.shown().last().style, int(prompt::OkOnly) | int(prompt::Critical));
    QCOMPARE(m_prompts.shown().last().text, expected);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_clsConnect)
#include "tst_clsConnect.moc"
