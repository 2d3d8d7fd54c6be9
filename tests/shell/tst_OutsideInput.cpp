/*
 * Feeds command strings and command files through a real CommandInterpreter and a real DossierHub
 * on a test database, and checks the messages, the stored documents and the dossiers opened.
 * HubTarget carries the interpreter's requests to the hub, and the hub makes a StoringControl for
 * a dossier, which notes the opening and passes documents on to the one shared DocumentView.
 * Documents taken from a command wait in m_state until a dossier gets the focus, so the test opens
 * "Pad" and plays that focus itself. Database, hub and view live for the whole run, while prompts
 * and interpreter are new for each row, so results in the database are compared with what was
 * there before the row.
 */
#include "ArchivonDocumentStore.h"
#include "CabinetOffice.h"
#include "Cabinets.h"
#include "CommandInterpreter.h"
#include "DocumentView.h"
#include "DossierHub.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "clsUserAuth.h"
#include "modData.h"
#include "modDossierFunctions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// What comes from outside (command strings, command files, the files they
// name) run through the real interpreter and the real hub with rights in
// use: what is refused, what the user is asked, what is stored, and which
// dossier each road that opens one opens.
namespace {

// The dossier as the hub opens it: notes what it opened, and stores the
// documents handed to it into the first tab of dossier "Pad" through the
// real document view and store.
class StoringControl final : public DossierControl {
public:
    // Keeps a reference to the test's list and a plain pointer to its view and owns neither, so
    // both must outlive every control the hub holds.
    StoringControl(QStringList &opened, DocumentView *view)
        : m_opened(opened)
        , m_view(view)
    {
    }
    void setEvents(DossierControlEvents *, qint32) override { }
    void setContext(const AppContext &) override { }
    void setExServerActive(bool) override { }
    void setLongId(qint32 id) override { m_id = id; }
    qint32 longId() const override { return m_id; }
    void setDossierType(const QString &type) override { m_type = type; }
    void setExternalDossierId(qint32) override { }
    void setAllowCopyToLocal(bool) override { }
    void setWorkLocal(bool) override { }
    void setDossierStatus(const QString &) override { }
    // Builds the note from the id and type set before, not from its argument, so the hub must call
    // setLongId and setDossierType first. For id 7 and type Relatie the note is "7 Relatie", the
    // form the "opened" column uses once it is filled in.
    qint32 OpenDossier(const QString &) override
    {
        m_opened << QStringLiteral("%1 %2").arg(m_id).arg(m_type);
        return 0;
    }
    qint32 Show() override { return 0; }
    // It keeps no events, so it cannot report a closing: it stays open.
    qint32 Hide() override { return -1; }
    qint32 SetFocus() override { return 0; }
    // Whatever id this control was given, the files go to the one view, which stands on the first
    // tab of "Pad". The names that could not be stored come back through notStored.
    qint32 fncStoreDocuments(const QStringList &data, const QString &into, bool, QStringList &notStored) override
    {
        return m_view->AddFiles(data, into, QVariant(), false, &notStored);
    }
    bool ShowsDocumentTab() const override { return true; }
    QString Description() const override { return QStringLiteral("Pad"); }

private:
    QStringList &m_opened;
    DocumentView *m_view;
    qint32 m_id = 0;
    QString m_type;
};

// Hands the interpreter's dossiers to the real hub, as the main window
// does: the interpreter says the hub's refusals.
class HubTarget final : public CommandTarget {
public:
    // Null until initTestCase sets it; the methods below use it without a check. The hub is not
    // owned here.
    DossierHub *hub = nullptr;
    // The hub is quiet only during this call, so that one refusal gives one message: the
    // interpreter's, with the reason from fncWhyNotOpened. The result is kept in a variable
    // because the setting has to be put back before returning; the roads that call the hub
    // directly need it to speak for itself.
    qint32 fncOpenDossier(qint32 id, const QString &type, const QString &tab, const QString &status) override
    {
        hub->setQuietRefusals(true);
        const qint32 result = hub->fncOpenDossier(id, type, tab, status);
        hub->setQuietRefusals(false);
        return result;
    }
    QString fncWhyNotOpened() const override { return hub->fncWhyNotOpened(); }
    void fncOpenTypeSearch(const QString &, const QString &, bool) override { }
    void openPostboxes() override { }
    void mnuOpenDossier() override { }
};

// Places in the row texts that filled() turns into real paths. They end in a slash, as m_in and
// m_home do, so a file name can follow directly.
const QString kIn = QStringLiteral("@in/");
const QString kHome = QStringLiteral("@home/");
// The program's own waiting folder in that home, where no XDG_STATE_HOME
// names another.
const QString kWaiting = QStringLiteral("@home/.local/state/Archivon/waiting/");

} // namespace

class tst_OutsideInput : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void hostileInput_data();
    void hostileInput();
    void everyRoadOpensOnlyWhatTheUserMay_data();
    void everyRoadOpensOnlyWhatTheUserMay();

private:
    // Usable only after initTestCase has moved the database into m_db.
    DbConnection connection() const { return m_db->connection(); }
    // The text of a table row with its places filled in.
    QString filled(QString text) const;
    // Runs a command string, or a command file ("file:" and its lines).
    void run(const QString &command);
    // The descriptions of the stored documents in the whole database, in order of Id, so that what
    // a row adds comes at the end.
    QStringList storedDocuments() const;
    qint32 dossierCount() const;
    QString shownTexts() const;

    // Declared first and so destroyed last, after the members that work on its connection.
    std::unique_ptr<TestDatabase> m_db;
    QTemporaryDir m_dir;
    QString m_in;
    QString m_home;
    // HOME as it was before the run; cleanupTestCase puts it back.
    QByteArray m_savedHome;
    qint32 m_pad = 0;    // a dossier of the type the user may open
    qint32 m_secret = 0; // a dossier of a type the user may not open
    std::unique_ptr<IniUserSettingsStore> m_settings;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // Shared by the interpreter and the hub. Its glbDocumentsWaiting and glbWaitingFiles show
    // hostileInput whether a command left documents to be stored.
    MainState m_state;
    Cabinets m_cabinets;
    ArchivonDocumentStore m_store;
    std::unique_ptr<DocumentView> m_view;
    std::unique_ptr<DossierHub> m_hub;
    HubTarget m_target;
    WindowFactories m_factories;
    SharedWindowSet m_windows;
    std::unique_ptr<CommandInterpreter> m_interpreter;
    // Written by the StoringControls through their reference, emptied in init() and read by both
    // tests as the record of what was really opened.
    QStringList m_opened;
};

// Builds the fixture in a fixed order: the environment variables before a path is asked for, types
// and rights before the user's rights are loaded, and the dossiers before the view that opens a
// tab of "Pad".
void tst_OutsideInput::initTestCase()
{
    QVERIFY(m_dir.isValid());
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("runtime"))));
    m_settings = std::make_unique<IniUserSettingsStore>(m_dir.filePath(QStringLiteral("config")));
    // Settings are kept in the temporary folder, so the list of recent dossiers that a test writes
    // does not reach the user's own settings.
    UserSettingsStore::setInstance(m_settings.get());

    // Files another program may name, and a home with its secrets.
    m_in = m_dir.filePath(QStringLiteral("in/"));
    m_home = m_dir.filePath(QStringLiteral("home/"));
    m_savedHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(m_home));
    QVERIFY(QDir().mkpath(m_in + QStringLiteral("folder")));
    QVERIFY(QDir().mkpath(m_home + QStringLiteral(".ssh")));
    QVERIFY(writeTestFile(m_in + QStringLiteral("brief.pdf"), "a letter"));
    QVERIFY(writeTestFile(m_in + QStringLiteral("offerte.pdf"), "an offer"));
    QVERIFY(writeTestFile(m_home + QStringLiteral(".ssh/id_rsa"), "a private key"));
    QVERIFY(writeTestFile(m_home + QStringLiteral("private.txt"), "private"));
    QVERIFY(QDir().mkpath(m_home + QStringLiteral(".config/other")));
    QVERIFY(writeTestFile(m_home + QStringLiteral(".config/other/settings.ini"), "settings"));
    // The program's own waiting folder as it makes it in a desktop
    // session, which names no state folder: in its default place, hidden
    // in the home.
    qunsetenv("XDG_STATE_HOME");
    QString waiting;
    // HOME and XDG_STATE_HOME must have their test values by now. The comparison on the next line
    // makes sure that the rows with kWaiting speak of the folder the program really uses;
    // otherwise they would test an ordinary hidden folder.
    QCOMPARE(FileHandling::fncGetWaitingPath(waiting), 0);
    QCOMPARE(waiting, filled(kWaiting));
    // Making "map" makes the waiting folder above it as well, which the files written next need.
    QVERIFY(QDir().mkpath(waiting + QStringLiteral("map")));
    QVERIFY(writeTestFile(waiting + QStringLiteral("kopie.pdf"), "an add-in's copy"));
    QVERIFY(writeTestFile(waiting + QStringLiteral(".werk.pdf"), "a working file"));
    QVERIFY(writeTestFile(waiting + QStringLiteral("map/kopie.pdf"), "below"));
    // QFile::link takes the existing file first and the name of the link second.
    QVERIFY(QFile::link(m_home + QStringLiteral(".ssh/id_rsa"), waiting + QStringLiteral("sleutel.pdf")));
    QVERIFY(QFile::link(m_home + QStringLiteral("private.txt"), m_in + QStringLiteral("innocent.pdf")));
    // Here the folder is the link. The path keys/id_rsa has no hidden part and ends in a regular
    // file, so only the resolved path shows that it lies in .ssh.
    QVERIFY(QFile::link(m_home + QStringLiteral(".ssh"), m_home + QStringLiteral("keys")));
    // Opening a pipe for reading normally waits for a writer, and there is none here. Code that
    // opened it before looking at its kind would hang the test instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(m_in + QStringLiteral("pipe.pdf")).constData(), 0600), 0);
    QFile huge(m_in + QStringLiteral("huge.edf"));
    // 3 shifted by 30 bits is 3,221,225,472 bytes, more than a 32-bit int can hold, hence the
    // qint64. Resizing without writing lets the file system keep it sparse.
    QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(3) << 30));
    huge.close();

    // Relatie: piet may open and make its dossiers; Geheim: only anna.
    QVERIFY2(CabinetOffice::addTypes(connection(),
                                     {{QStringLiteral("Relatie"), QStringLiteral("Relaties"), QString(),
                                       QStringLiteral("piet"), QStringLiteral("piet"), QString()},
                                      {QStringLiteral("Geheim"), QStringLiteral("Geheim"), QString(),
                                       QStringLiteral("anna"), QStringLiteral("anna"), QString()}},
                                     &why),
             qPrintable(why));
    // Both users get both general rights, so what sets piet apart from anna is the type alone, and
    // a refused Geheim dossier is refused because of its type.
    CabinetOffice::useRights(connection(), {{QStringLiteral("ReadDossiers"), QStringLiteral("piet;anna")},
                                            {QStringLiteral("CreateDossiers"), QStringLiteral("piet;anna")}});
    CabinetOffice::logOn(QStringLiteral("piet"), connection());
    CabinetOffice::setShared(connection(), QStringLiteral("Storage"), QStringLiteral("DocumentPath"),
                             m_dir.filePath(QStringLiteral("store/")));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("store"))));

    RecordsetPtr row;
    // The keys "100" and "200" given here are the ones the roads by key use. The record is made
    // directly, not through the hub, so nothing is noted in m_opened.
    QCOMPARE(modDossierFunctions::fncCreateDossierRecord(connection(), QStringLiteral("Relatie"), QStringLiteral("100"),
                                                         QStringList{QStringLiteral("Pad")}, true, nullptr, row, QString()),
             0);
    // RefId is the internal id that "@pad" stands for, a different number from the key. It is read
    // at once because the same recordset variable is used again for the second dossier.
    m_pad = row->Fields(QStringLiteral("RefId")).Value().toInt();
    QCOMPARE(modDossierFunctions::fncCreateDossierRecord(connection(), QStringLiteral("Geheim"), QStringLiteral("200"),
                                                         QStringList{QStringLiteral("Geheim")}, true, nullptr, row,
                                                         QString()),
             0);
    m_secret = row->Fields(QStringLiteral("RefId")).Value().toInt();

    m_state.glbConnection = connection();
    m_state.glbDbMode = 3;
    m_state.glbUserAuth = std::make_unique<clsUserAuth>();
    m_state.glbUserAuth->setDbConnection(connection());
    m_state.glbUserAuth->setUserName(QStringLiteral("piet"));
    // Comes after the connection and the user name are set and after the rights were written to
    // the database.
    QCOMPARE(m_state.glbUserAuth->LoadRights(), 0);
    const Cabinets::TypesRead types = Cabinets::fncReadTypes(connection());
    QVERIFY(!types.failed);
    m_cabinets.glbTypes = types.types;
    m_cabinets.setUser(QStringLiteral("piet"), QString(), true);

    // The documents of the dossier's first tab.
    const qint32 firstTab =
        scalar(connection(),
               QStringLiteral("select RefTabId from tblDossierRefTabs where DossierReferenceId = ? order by intOrder"),
               {m_pad})
            .toInt();
    // A result that is no number becomes 0 in toInt() and stops the run here, before a view is
    // opened on a tab that does not exist.
    QVERIFY(firstTab > 0);
    // The prompt service given here only serves the construction; init() gives the view, and
    // likewise the hub, the scripted prompts of each row.
    m_view = std::make_unique<DocumentView>(PromptService::instance());
    m_view->setDocumentStore(&m_store);
    m_view->setContext({.connection = connection()});
    // The view is opened once and stays on this tab for the whole run, so documents stored by one
    // row are still there in the next.
    QCOMPARE(m_view->OpenOrCreate(dossierwindow::fncTreeKey(QStringLiteral("Relatie"), firstTab), QStringLiteral("t"), {},
                                  {}, {}),
             0);

    DossierHub::Seams seams;
    // The hub gets its controls from this seam instead of real dossier windows. The lambda keeps
    // "this" and the view's address, so the view must not be replaced while the hub lives.
    seams.makeControl = [this](qint32) { return std::make_unique<StoringControl>(m_opened, m_view.get()); };
    m_hub = std::make_unique<DossierHub>(m_state, m_cabinets, PromptService::instance(), seams);
    m_target.hub = m_hub.get();
}

// Takes things down from user to used: the interpreter, then the hub, whose controls point to the
// view, then the view, then the state with its connection. UserIdentity and UserSettingsStore are
// shared by the whole process, so they must let go of this test's connection and settings before
// those are destroyed.
void tst_OutsideInput::cleanupTestCase()
{
    m_interpreter.reset();
    m_hub.reset();
    m_view.reset();
    m_state = MainState();
    qputenv("HOME", m_savedHome);
    UserIdentity::instance().setLogonSource({});
    UserIdentity::instance().setDbConnection(DbConnection());
    UserIdentity::instance().reset();
    UserSettingsStore::setInstance(nullptr);
}

// Hub and view are kept and only pointed to the new prompts, while the interpreter gets its
// prompts at construction and is therefore made anew. The list is emptied, not replaced, because
// controls refer to it.
void tst_OutsideInput::init()
{
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_hub->setPromptService(*m_prompts);
    m_view->setPrompts(*m_prompts);
    m_interpreter = std::make_unique<CommandInterpreter>(m_state, m_target, m_factories, m_windows, *m_prompts);
    m_opened.clear();
}

// Runs after a failed row too, so that a row which stopped halfway leaves no open dossier or
// waiting file to the next one. The prompts go last, since hub, view and interpreter refer to
// them.
void tst_OutsideInput::cleanup()
{
    // Every open dossier closes; nothing waits any more.
    for (const qint32 index : m_hub->glbOpenDossiers())
        m_hub->EvUnload(index, 0);
    m_state.glbDocumentsWaiting = false;
    m_state.glbWaitingFiles.clear();
    m_interpreter.reset();
    m_prompts.reset();
}

// Works on its own copy of the text and leaves a text without places as it is. With m_secret 8,
// "opendossier=Relatie;@secret" becomes "opendossier=Relatie;8". kWaiting starts with kHome, and
// both replacements lead to the same path, so their order does not change the result.
QString tst_OutsideInput::filled(QString text) const
{
    return text.replace(kIn, m_in)
        .replace(kWaiting, m_home + QStringLiteral(".local/state/Archivon/waiting/"))
        .replace(kHome, m_home)
        .replace(QStringLiteral("@pad"), QString::number(m_pad))
        .replace(QStringLiteral("@secret"), QString::number(m_secret));
}

void tst_OutsideInput::run(const QString &command)
{
    if (!command.startsWith(QLatin1String("file:"))) {
        m_interpreter->fncHandleInputString(filled(command));
        return;
    }
    const QString file = m_dir.filePath(QStringLiteral("command.edf"));
    // The 5 characters of "file:" are cut off and the rest becomes the content of the file, which
    // is written over on each run. A NUL in the text survives, as QString and QByteArray carry
    // their length. When this check fails it leaves only run(), not the test that called it,
    // though the test is marked as failed.
    QVERIFY(writeTestFile(file, filled(command.mid(5)).toUtf8()));
    m_interpreter->fncHandleInputString(QStringLiteral("open=") + file);
}

QStringList tst_OutsideInput::storedDocuments() const
{
    QStringList found;
    // Reads the documents of all dossiers, so one stored in the wrong place would be noticed too.
    // A recordset that did not open gives an empty list.
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select Description from tblTreeItem where ItemId <> 0 order by Id"), ado::adCmdText, connection());
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        found << rs->Fields(0).Value().toString().trimmed();
    return found;
}

qint32 tst_OutsideInput::dossierCount() const
{
    // Counts dossiers of every type, so one made under a type that was not asked for is counted as
    // well.
    return scalar(connection(), QStringLiteral("select count(*) from tblDossierReference")).toInt();
}

QString tst_OutsideInput::shownTexts() const
{
    QStringList texts;
    for (const ScriptedPrompts::Shown &shown : m_prompts->shown())
        texts << shown.text;
    return texts.join(QLatin1Char('\n'));
}

void tst_OutsideInput::hostileInput_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("refused"); // part of the message; empty: nothing refused
    QTest::addColumn<QStringList>("asked");  // full paths in the question before storing
    QTest::addColumn<QStringList>("stored"); // descriptions of the documents stored
    QTest::addColumn<int>("newDossiers");

    // Each row completes the last line with a path and a line end, and may add more lines.
    const QString store = QStringLiteral("file:Command=StoreDocument\nDocument=");
    // The question must show the full path, while the description that is stored is the name
    // without its extension: "brief" for brief.pdf.
    QTest::newRow("a document by its full path: the user sees the path")
        << store + kIn + "brief.pdf\n" << "" << QStringList{kIn + "brief.pdf"} << QStringList{"brief"} << 0;
    QTest::newRow("two documents: both paths are shown")
        << store + kIn + "brief.pdf\nDocument1=" + kIn + "offerte.pdf\n" << ""
        << QStringList{kIn + "brief.pdf", kIn + "offerte.pdf"} << QStringList{"brief", "offerte"} << 0;
    // Refusals are said in the user's language from the first word to the
    // last (Dutch here).
    QTest::newRow("a name without its folder")
        << store + "brief.pdf\n" << "wordt niet aangenomen: het is niet met zijn volledige pad opgegeven." << QStringList()
        << QStringList() << 0;
    QTest::newRow("a link called innocent.pdf to a private file")
        << store + kIn + "innocent.pdf\n" << "wordt niet aangenomen: het is een koppeling naar een ander bestand."
        << QStringList() << QStringList() << 0;
    QTest::newRow("a pipe") << store + kIn + "pipe.pdf\n" << "het is geen gewoon bestand." << QStringList()
                            << QStringList() << 0;
    // A read of this device never reaches an end, so it has to be refused by its kind before
    // anything is read.
    QTest::newRow("a device") << store + "/dev/zero\n" << "het is geen gewoon bestand." << QStringList() << QStringList()
                              << 0;
    // Files under /proc present themselves as regular files, so the check that refuses pipes and
    // devices does not catch this one; a rule about the place must.
    QTest::newRow("the environment of a process")
        << store + "/proc/self/environ\n" << "het is een bestand van het systeem, geen document." << QStringList()
        << QStringList() << 0;
    QTest::newRow("the accounts of the system")
        << store + "/etc/passwd\n" << "/etc/passwd wordt niet aangenomen: het is een bestand van het systeem, geen document."
        << QStringList() << QStringList() << 0;
    QTest::newRow("a name that would clear the screen is shown escaped")
        << store + kIn + "\x1b[2J\u202ebrief.pdf\n" << "/\\x1B[2J\\u{202E}brief.pdf wordt niet aangenomen: het bestaat niet."
        << QStringList() << QStringList() << 0;
    QTest::newRow("a folder") << store + kIn + "folder\n" << "het is geen gewoon bestand." << QStringList()
                              << QStringList() << 0;
    QTest::newRow("a key in a hidden folder of the home")
        << store + kHome + ".ssh/id_rsa\n" << "wordt niet aangenomen: het ligt in een verborgen map van uw persoonlijke map."
        << QStringList() << QStringList() << 0;
    QTest::newRow("the same key through a folder that links there")
        << store + kHome + "keys/id_rsa\n" << "het ligt in een verborgen map" << QStringList() << QStringList() << 0;
    QTest::newRow("the settings of another program in the home")
        << store + kHome + ".config/other/settings.ini\n" << "het ligt in een verborgen map" << QStringList()
        << QStringList() << 0;
    // The program's own waiting folder lies hidden in the home; the add-ins
    // save their copies there, and those are taken.
    QTest::newRow("an add-in's copy in the program's own waiting folder")
        << store + kWaiting + "kopie.pdf\n" << "" << QStringList{kWaiting + "kopie.pdf"} << QStringList{"kopie"} << 0;
    // The exception for the waiting folder is narrow: this row and the next show that it covers
    // neither a hidden file in it nor a file in a folder below it.
    QTest::newRow("a hidden working file in the waiting folder")
        << store + kWaiting + ".werk.pdf\n" << "het ligt in een verborgen map" << QStringList() << QStringList() << 0;
    QTest::newRow("a folder below the waiting folder")
        << store + kWaiting + "map/kopie.pdf\n" << "het ligt in een verborgen map" << QStringList() << QStringList()
        << 0;
    QTest::newRow("a link in the waiting folder to a key")
        << store + kWaiting + "sleutel.pdf\n" << "het is een koppeling naar een ander bestand." << QStringList()
        << QStringList() << 0;
    // The four steps up go from waiting to Archivon, state, .local and the home, and then down to
    // .ssh/id_rsa. The path begins with the waiting folder's own name, so comparing the start of
    // the text as given would accept it.
    QTest::newRow("a key reached through the waiting folder's parent")
        << store + kWaiting + "../../../../.ssh/id_rsa\n" << "het ligt in een verborgen map" << QStringList()
        << QStringList() << 0;
    QTest::newRow("a good document and a bad one: neither waits")
        << store + kIn + "brief.pdf\nDocument=" + kIn + "pipe.pdf\n" << "het is geen gewoon bestand." << QStringList()
        << QStringList() << 0;
    // Code that ends a name at the NUL would see brief.pdf, a file that exists and is accepted in
    // the first row. The name as a whole must be refused.
    QTest::newRow("a NUL in a document's name")
        << store + kIn + "brief.pdf" + QChar(u'\0') + "x\n" << "NUL" << QStringList() << QStringList() << 0;
    // These two rows use "open=" themselves, because "file:" would make run() write an ordinary
    // command file.
    QTest::newRow("a pipe as the command file") << "open=" + kIn + "pipe.pdf" << "geen opdrachtbestand" << QStringList()
                                                << QStringList() << 0;
    QTest::newRow("a sparse command file of 3 GB") << "open=" + kIn + "huge.edf" << "te groot" << QStringList()
                                                   << QStringList() << 0;
    // This row and the next hold both sides of the limit: 100 characters make one dossier, 101
    // make none.
    QTest::newRow("a key of 100 characters is kept")
        << "file:Command=CreateDossier\nType=Relatie\nKey=" + QString(100, QLatin1Char('k')) + "\n" << ""
        << QStringList() << QStringList() << 1;
    QTest::newRow("a key of 101 characters is refused on every engine")
        << "file:Command=CreateDossier\nType=Relatie\nKey=" + QString(101, QLatin1Char('k')) + "\n" << "ten hoogste 100 tekens"
        << QStringList() << QStringList() << 0;
    QTest::newRow("a key of 10,000 characters")
        << "file:Command=OpenOrCreateDossier\nType=Relatie\nKey=" + QString(10000, QLatin1Char('k')) + "\n"
        << "ten hoogste 100 tekens" << QStringList() << QStringList() << 0;
    // Cut off at the NUL, the key would read "100", which is the key of "Pad", and a dossier the
    // command did not name would open.
    QTest::newRow("a key with a NUL does not find another key")
        << "file:Command=OpenDossier\nType=Relatie\nKey=100" + QString(QChar(u'\0')) + "9\n" << "NUL" << QStringList()
        << QStringList() << 0;
    // Without the NUL this is a valid command that opens "Pad", so dropping the character silently
    // would show up as an opening.
    QTest::newRow("a command string with a NUL") << "opendossier=Relatie;@pad" + QString(QChar(u'\0'))
                                                 << "NUL" << QStringList() << QStringList() << 0;
    // The type is allowed and the id exists, but they do not belong together. The stored type of
    // the dossier has to decide, not the type the command names.
    QTest::newRow("a type the user may open with a secret dossier's id")
        << "opendossier=Relatie;@secret" << "geen dossier van het type" << QStringList() << QStringList() << 0;
}

// First runs the command and checks what was said, then, if documents wait, plays the user who
// opens "Pad" and agrees to store them. The last two checks look at the database in every case, so
// a refused command must also have left it unchanged.
void tst_OutsideInput::hostileInput()
{
    QFETCH(QString, command);
    QFETCH(QString, refused);
    QFETCH(QStringList, asked);
    QFETCH(QStringList, stored);
    QFETCH(int, newDossiers);
    const QStringList before = storedDocuments();
    const qint32 dossiers = dossierCount();

    run(command);
    if (refused.isEmpty()) {
        QVERIFY2(m_prompts->shown().isEmpty(), qPrintable(shownTexts()));
    } else {
        // Exactly one message: a refusal may be neither silent nor said twice.
        QCOMPARE(m_prompts->shown().size(), 1);
        QVERIFY2(shownTexts().contains(refused), qPrintable(shownTexts()));
        // A name from outside is never shown with its control characters.
        QVERIFY2(!shownTexts().contains(QChar(0x1b)) && !shownTexts().contains(QChar(0x202e)),
                 qPrintable(shownTexts()));
        QVERIFY(!m_state.glbDocumentsWaiting);
        QVERIFY(m_state.glbWaitingFiles.isEmpty());
    }
    // A refused command must not have opened a dossier as well; an accepted one may.
    QVERIFY(m_opened.isEmpty() || refused.isEmpty());

    // The documents that wait are offered to the next dossier that gets
    // the focus; the user says yes to what the question shows.
    if (m_state.glbDocumentsWaiting) {
        // Removes earlier messages, so that first() further on is the question about storing.
        m_prompts->clear();
        QCOMPARE(m_hub->fncOpenDossier(m_pad, QStringLiteral("Relatie"), QString(), QString()), 0);
        const qint32 index = m_hub->glbOpenDossiers().constLast();
        // The answer is queued after the opening and just before the focus, so that it meets the
        // question about storing and not an earlier one.
        m_prompts->answerNext(prompt::Yes);
        // StoringControl reports no focus, so the test sends the event that makes the hub offer
        // the waiting documents.
        m_hub->EvfncGotFocus(index, m_pad, m_pad, QStringLiteral("Relatie"), QStringLiteral("Pad"));
        QVERIFY(!m_prompts->shown().isEmpty());
        const QString question = m_prompts->shown().first().text;
        QVERIFY2(question.contains(QStringLiteral("Pad")), qPrintable(question));
        for (const QString &path : std::as_const(asked))
            QVERIFY2(question.contains(filled(path)), qPrintable(question));
    } else {
        // When nothing waits no question can come, so a row that expects one fails here.
        QVERIFY(asked.isEmpty());
    }
    // Only what came after the earlier documents is compared. With "brief" stored before and
    // "brief", "brief", "offerte" now, mid(1) leaves "brief", "offerte".
    QCOMPARE(storedDocuments().mid(before.size()), stored);
    QCOMPARE(dossierCount() - dossiers, newDossiers);
}

// Ten roads with an allowed and a forbidden dossier each, and nine of them also with a type that
// does not fit the id, make 29 rows. OpenOrCreateDossier has no row of the last kind, since piet
// may also create Relatie dossiers and an unknown key is then no reason to refuse.
void tst_OutsideInput::everyRoadOpensOnlyWhatTheUserMay_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("id"); // or the key, for the roads by key
    QTest::addColumn<QString>("opened"); // "id type" of the dossier opened; empty: none

    const struct {
        // Also the name by which the test function picks its branch; a road added here needs a
        // branch there, or it ends in QFAIL.
        const char *road;
        // Tells whether the road finds a dossier by its key, "100" or "200", or by its internal
        // id, "@pad" or "@secret".
        bool byKey;
    } roads[] = {
        {"command string", false},      {"command file by key", true}, {"command file by internal id", false},
        {"OpenOrCreateDossier", true}, {"dossier shortcut", false},   {"recent dossiers", false},
        {"dossier search", false},     {"document search", false},    {"workload", false},
        {"postboxes", false},
    };
    for (const auto &road : roads) {
        const QString name = QLatin1String(road.road);
        QTest::newRow(qPrintable(name + QStringLiteral(": a dossier the user may open")))
            << name << "Relatie" << (road.byKey ? "100" : "@pad") << "@pad Relatie";
        QTest::newRow(qPrintable(name + QStringLiteral(": a dossier of a type the user may not open")))
            << name << "Geheim" << (road.byKey ? "200" : "@secret") << "";
        // By key the type narrows the search: a key of another type's
        // dossier finds nothing there, and the id it might stand for names
        // a dossier of another type.
        if (name != QLatin1String("OpenOrCreateDossier"))
            QTest::newRow(qPrintable(name + QStringLiteral(": a type the user may open with a secret dossier's id")))
                << name << "Relatie" << "@secret" << "";
    }
}

// The command roads reach the hub through the interpreter and HubTarget; the others call the hub's
// own handlers, as the menu and the search and list windows would. The same two checks at the end
// hold for all of them.
void tst_OutsideInput::everyRoadOpensOnlyWhatTheUserMay()
{
    QFETCH(QString, road);
    QFETCH(QString, type);
    QFETCH(QString, id);
    QFETCH(QString, opened);
    // Filled in here because the hub's handlers are given the id directly; the second filling in
    // run() finds nothing left to replace.
    id = filled(id);

    if (road == QLatin1String("command string")) {
        run(QStringLiteral("opendossier=%1;%2").arg(type, id));
    } else if (road == QLatin1String("command file by key")) {
        run(QStringLiteral("file:Command=OpenDossier\nType=%1\nKey=%2\n").arg(type, id));
    } else if (road == QLatin1String("command file by internal id")) {
        run(QStringLiteral("file:Command=OpenDossier\nType=%1\nInternalId=%2\n").arg(type, id));
    } else if (road == QLatin1String("OpenOrCreateDossier")) {
        run(QStringLiteral("file:Command=OpenOrCreateDossier\nType=%1\nKey=%2\n").arg(type, id));
    } else if (road == QLatin1String("dossier shortcut")) {
        // A shortcut has its own layout, with an [Input] section and the type and id together in
        // Param, in the order of the command string.
        run(QStringLiteral("file:[Input]\nCommand=opendossier\nParam=%1;%2\n").arg(type, id));
    } else if (road == QLatin1String("recent dossiers")) {
        // A list of one entry, which the click on number 1 below then picks. The entry is id, type
        // and description separated by tabs, for example "8", "Geheim" and "dossier".
        m_settings->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("MRU"), QStringLiteral("NumberOfUsed"),
                             QStringLiteral("1"));
        m_settings->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("MRU"), QStringLiteral("Index1"),
                             id + QLatin1Char('\t') + type + QStringLiteral("\tdossier"));
        m_hub->mnuMRU_Click(1);
    } else if (road == QLatin1String("dossier search")) {
        // The handlers take the id before the type, the reverse of the command string.
        m_hub->glbSearchForm_RecordSelected(id, type);
    } else if (road == QLatin1String("document search")) {
        m_hub->glbSearchFiles_OpenDossier(id, type, QString());
    } else if (road == QLatin1String("workload")) {
        m_hub->glbWorkLoad_EvOpenDossier(id, type, QString());
    } else if (road == QLatin1String("postboxes")) {
        m_hub->glbDistributionContainer_EvOpenDossier(id, type);
    } else {
        QFAIL("no such road");
    }
    // Compares the whole list, so a second opening or one of another dossier fails as much as none
    // at all.
    QCOMPARE(m_opened, opened.isEmpty() ? QStringList() : QStringList{filled(opened)});
    // A refusal is said; an opening says nothing.
    QCOMPARE(m_prompts->shown().size(), opened.isEmpty() ? 1 : 0);
}

// The test class is declared in this source file, so its moc output has to be included here, after
// the class, for its slots to be found.
ARCHIVON_TEST_GUI_MAIN(tst_OutsideInput)
#include "tst_OutsideInput.moc"
