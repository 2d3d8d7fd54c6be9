/*
 * Drives a CommandInterpreter with command strings and command files against a test database and
 * checks what becomes of them. init() empties the dossier and document tables and builds a new
 * interpreter around m_state, m_target, m_windows and m_prompts; most tests then hand it a file
 * through run(). The outcome is read back from four places: the calls noted by RecordingTarget,
 * the messages kept by the prompts, the rows in the database and the ending told to the command's
 * sender. Later tests put a CommandIntake, a socket, a second program or an open transaction in
 * front of the interpreter. The dossier types are made once in initTestCase() and are used by the
 * tests that follow.
 */
#include "ArchivonDocumentStore.h"
#include "AtOnce.h"
#include "ChildProgram.h"
#include "CommandIntake.h"
#include "CommandInterpreter.h"
#include "CoverSheet.h"
#include "DocumentSizeLimit.h"
#include "DossierTypeFixture.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "RecordingHost.h"
#include "SingleInstance.h"
#include "StartUp.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "clsTranslate.h"
#include "clsUserAuth.h"
#include "modData.h"
#include "modDossierFunctions.h"
#include "ModalJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// errors() finds the messages of refused commands by this Dutch title. A message under another
// title, or in another language, is not among them and has to be looked up in m_prompts->shown().
const QString kErrorTitle = QStringLiteral("Opdracht niet uitgevoerd");

// Notes what a command asked of the main window.
class RecordingTarget final : public CommandTarget {
public:
    QStringList calls;
    // What the next opening answers, and why it opened nothing.
    qint32 openResult = 0;
    QString whyNotOpened;

    qint32 fncOpenDossier(qint32 prmId, const QString &prmType, const QString &prmTabToOpen,
                          const QString &prmStatus) override
    {
        // trimmed() drops the spaces left by an empty tab and status, so opening 12 without them
        // is noted as "open 12 Relatie". A status without a tab would keep two spaces in the
        // middle.
        calls << QStringLiteral("open %1 %2 %3 %4").arg(QString::number(prmId), prmType, prmTabToOpen, prmStatus).trimmed();
        return openResult;
    }
    // The reason is given only while openResult is negative, so a text left behind by an earlier
    // test does not turn up after a successful opening.
    QString fncWhyNotOpened() const override { return openResult < 0 ? whyNotOpened : QString(); }
    void fncOpenTypeSearch(const QString &prmDossierType, const QString &prmSearchString, bool prmShow) override
    {
        // The quotes make an empty search string visible: a search of a whole type is noted as
        // "search Relatie '' 1".
        calls << QStringLiteral("search %1 '%2' %3").arg(prmDossierType, prmSearchString).arg(int(prmShow));
    }
    void openPostboxes() override { calls << QStringLiteral("postboxes"); }
    void mnuOpenDossier() override { calls << QStringLiteral("menu open"); }
};

// The messages of one program among several that run at once.
class OwnPrompts final : public PromptService {
public:
    QStringList shown;
    int msgBox(const QString &text, int style, const QString &) override
    {
        // There is no user to wait for, so the box is answered at once with the default button of
        // its style.
        shown << text;
        return prompt::defaultAnswer(style);
    }
    QString inputBox(const QString &, const QString &, const QString &, bool *accepted) override
    {
        // An input box counts as cancelled and is not noted in shown. The caller may pass no
        // pointer for the answer.
        if (accepted)
            *accepted = false;
        return {};
    }
};

// A viewer that notes what it was asked, in one log for all viewers made.
class RecordingViewer final : public ViewerWindow {
public:
    // The log is held by reference and shared by the viewers, so the entries of several windows
    // stand in the order in which they were made. The number tells them apart.
    RecordingViewer(QStringList &log, int number)
        : m_log(log)
        , m_number(number)
    {
    }
    void setAllowMultipleDocScroll(bool prmAllow) override { note(QStringLiteral("scroll %1").arg(int(prmAllow))); }
    // Left out of the log, so the expected lists do not depend on when or how often the context is
    // set.
    void setContext(const AppContext &) override { }
    bool ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition, int prmPageNr,
                  bool prmFirstPage, bool prmLastPage, bool prmUseDefaultProgram, const QString &prmValueFile) override
    {
        // Only the file name is noted, as the folder is a temporary one that differs per run.
        // "show 77.tif tif brief 0 1 0 1 ''" reads as page 0, first page yes, last page no,
        // default program yes, and no value file.
        note(QStringLiteral("show %1 %2 %3 %4 %5 %6 %7 '%8'")
                 .arg(QFileInfo(prmImage).fileName(), prmType, prmDescripition)
                 .arg(prmPageNr)
                 .arg(int(prmFirstPage))
                 .arg(int(prmLastPage))
                 .arg(int(prmUseDefaultProgram))
                 .arg(prmValueFile));
        return true;
    }
    void showWindow() override { note(QStringLiteral("window")); }
    void unload() override { note(QStringLiteral("unload")); }
    bool isOpen() const override { return open; }
    // Cleared when the user "closes" the window.
    bool open = true;

private:
    // An entry starts with the number of its viewer, as in "2: scroll 0" for the second one made.
    void note(const QString &what) { m_log << QStringLiteral("%1: %2").arg(m_number).arg(what); }
    QStringList &m_log;
    int m_number;
};

} // namespace

// Qt Test calls initTestCase() once, then init() and cleanup() around each data row. What lives in
// the database outlasts a row unless init() puts it back: the dossiers, the documents, the switch
// for rights and the size limit. A test that changes another shared setting has to restore it
// itself.
class tst_CommandInterpreter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void commandStrings_data();
    void commandStrings();
    void openOrCreateWithoutKeyCreatesEveryTime();
    void createOnExistingKeyUpdatesAndAddsTabs();
    void twoCommandsAddEachTabOnce();
    void tabsOfNewDossier_data();
    void tabsOfNewDossier();
    void openDossierFile_data();
    void openDossierFile();
    void hostileFilesChangeNothing_data();
    void hostileFilesChangeNothing();
    void quoteAndBackslashStoredAsWritten();
    void rightsWhileInUse_data();
    void rightsWhileInUse();
    void filesNamingFiles();
    void storeDocumentWaits();
    void theSenderHearsHowItEnded_data();
    void theSenderHearsHowItEnded();
    void documentsOverTheLimitAreRefused_data();
    void documentsOverTheLimitAreRefused();
    void failureSpeaksTheUsersLanguage_data();
    void failureSpeaksTheUsersLanguage();
    void openDocument_data();
    void openDocument();
    void documentOfAKilledStoreOpensAfterAStart();
    void startUpQueueOverTheSocket();
    void dossierMadeByHandFoundByCommands_data();
    void dossierMadeByHandFoundByCommands();
    void keyOfACommandOnTheCoverSheet_data();
    void keyOfACommandOnTheCoverSheet();
    void aCommandWaitsForAnOpenUnit_data();
    void aCommandWaitsForAnOpenUnit();
    void aRefusedCommandHoldsNoLaterOne_data();
    void aRefusedCommandHoldsNoLaterOne();

private:
    // Needs m_db, which initTestCase() fills only after the schema is in place.
    DbConnection connection() const { return m_db->connection(); }
    QString writeFile(const QByteArray &content, const QString &name = QStringLiteral("command.edf"));
    void run(const QByteArray &content);
    qint32 makeDossier(const QString &key, const QString &type = QStringLiteral("Relatie"));
    // Every row of the dossier tables, so that a test sees any change.
    QString snapshot() const;
    // RefId → "order:type:description" of its tabs, in order.
    QStringList tabsOf(qint32 refId) const;
    QVariant value(const QString &sql, const QVariantList &values = {}) const
    {
        return scalar(connection(), sql, values);
    }
    QStringList errors() const;
    void setShared(const QString &section, const QString &key, const QString &value);

    // Kept for the whole class; the tests use connections to this one database.
    std::unique_ptr<TestDatabase> m_db;
    // The folder and all it holds goes when the test object does. Command files, documents and the
    // document store are kept in it.
    QTemporaryDir m_files;
    QString m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<MainState> m_state;
    // One object for all tests: init() clears its calls but not openResult, so a test that lets
    // openings fail sets it back to 0 at its end.
    RecordingTarget m_target;
    WindowFactories m_factories;
    SharedWindowSet m_windows;
    QStringList m_viewerLog;
    int m_viewersMade = 0;
    std::unique_ptr<CommandInterpreter> m_interpreter;
};

void tst_CommandInterpreter::initTestCase()
{
    // The macro declares db. It is moved into m_db only after the schema step has passed, so m_db
    // stays null when that step fails.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);

    // Relatie: its own tab "Dossier" and a tab for letters; Kaal: no tabs.
    clsDossierType relatie;
    // Gives a new Relatie dossier the two tabs that the later tests expect, "1:Dossier:Dossier"
    // and "2:Brief:Brieven".
    QVERIFY2(makeDossierType(
                 connection(),
                 {QStringLiteral("Relatie"), QStringLiteral("Relaties"), {{"Naam", 0, 1, 1}}, {{"Brief", "Brieven"}}},
                 relatie, &why),
             qPrintable(why));
    clsDossierType bare;
    // Without tabs of its own, a dossier of Kaal must get the default tab "1:Kaal:Dossier".
    QVERIFY2(
        makeDossierType(connection(), TypeLayout::withoutTabs(QStringLiteral("Kaal")), bare, &why),
        qPrintable(why));
    // Project: keyed by its first field, which starts its description.
    clsDossierType project;
    // Because Kenmerk is the key as well as the first field, a command that writes Value1 of a
    // Project writes its key. The tests on taken keys and on the cover sheet rest on this.
    QVERIFY2(makeDossierType(connection(),
                             {QStringLiteral("Project"), QStringLiteral("Projecten"), {{"Kenmerk", 1, 1, 1}, {"Naam", 0, 1, 2}}},
                             project, &why),
             qPrintable(why));

    m_store = m_files.filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(m_store));
    // Stored in the database like any other setting, so it holds for the rows that follow.
    // openDocument() removes it for one of its rows and writes it back.
    setShared(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_store);
    // Fixes the user's name, so the outcome does not depend on the account that runs the tests. It
    // is the name for which the rights tests grant or withhold a right.
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("tester"); });
    UserIdentity::instance().setDbConnection(connection());

    // The viewer is the one factory set here. Numbers start at 1 for each test, because init()
    // sets the counter back to 0.
    m_factories.viewer = [this]() -> std::unique_ptr<ViewerWindow> {
        return std::make_unique<RecordingViewer>(m_viewerLog, ++m_viewersMade);
    };
}

void tst_CommandInterpreter::cleanupTestCase()
{
    // The identity object is shared by the whole process, so the logon source and the connection
    // are taken out of it before the database of this class goes. No step here uses m_db, which
    // may still be null if initTestCase() stopped early.
    UserIdentity::instance().setLogonSource({});
    UserIdentity::instance().setDbConnection(DbConnection());
    UserIdentity::instance().reset();
}

void tst_CommandInterpreter::init()
{
    QVERIFY(m_db);
    // Empties the rows but keeps the dossier types. Tests read the RefId of a new dossier back
    // instead of counting on a certain number.
    QVERIFY(m_db->exec({QStringLiteral("delete from tblDossierReference"), QStringLiteral("delete from tblDossierRefTabs"),
                        QStringLiteral("delete from tblDocument")}));
    // Both settings are stored in the database, where a rights or size test may have left its own
    // value. They go back to rights not in use and no limit set.
    setShared(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("0"));
    setShared(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey, QString());
    UserIdentity::instance().reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_state = std::make_unique<MainState>();
    m_state->glbConnection = connection();
    m_target.calls.clear();
    // The viewers go before the log is cleared, so nothing noted while they go can end up in the
    // log of the next test.
    m_windows.glbViewer.reset();
    m_windows.glbEarlierViewers.clear();
    m_viewerLog.clear();
    m_viewersMade = 0;
    // Built last, as it takes the state, the prompts and the windows made ready above. It works on
    // the same state object the test holds, so a test can still add rights or a translation to
    // m_state afterwards.
    m_interpreter = std::make_unique<CommandInterpreter>(*m_state, m_target, m_factories, m_windows, *m_prompts);
}

void tst_CommandInterpreter::cleanup()
{
    // The interpreter was made with the prompts and the state, so it goes first. init() can then
    // replace both with no interpreter left that refers to the old ones.
    m_interpreter.reset();
    m_prompts.reset();
}

void tst_CommandInterpreter::setShared(const QString &section, const QString &key, const QString &value)
{
    clsSettings settings;
    settings.setDbConnection(connection());
    // A failed QVERIFY in a helper returns from the helper alone: the test is marked as failed,
    // but its next lines still run.
    QVERIFY(settings.SaveSetting(section, key, value));
}

// Without a name each call writes the same command.edf again, so only the last such file can be
// read later. Returns an empty path if the file could not be written.
QString tst_CommandInterpreter::writeFile(const QByteArray &content, const QString &name)
{
    const QString path = m_files.filePath(name);
    if (!writeTestFile(path, content))
        return {};
    return path;
}

void tst_CommandInterpreter::run(const QByteArray &content)
{
    const QString path = writeFile(content);
    QVERIFY(!path.isEmpty());
    // The 0 says nothing about success, as a refused command returns 0 too. What happened has to
    // be read from errors(), the calls, the database or the ending.
    QCOMPARE(m_interpreter->fncHandleInputString(QStringLiteral("open=") + path), 0);
}

// Makes a dossier without going through a command, with "eerst" as its Value1, so a test has
// something for its command to find or to leave alone. Returns the RefId, or 0 if the dossier
// could not be made.
qint32 tst_CommandInterpreter::makeDossier(const QString &key, const QString &type)
{
    RecordsetPtr made;
    DbError error;
    if (modDossierFunctions::fncCreateDossierRecord(connection(), type, key, QStringList{QStringLiteral("eerst")}, true,
                                                    nullptr, made, QString(), &error)
        != 0)
        return 0;
    return made->Fields(QStringLiteral("RefId")).Value().toInt();
}

// Puts the rows of both tables into one text, in order of Id, so two snapshots are equal when the
// rows are. Of the values it reads Value1 to Value3; a test that writes a higher one needs that
// column added to the query.
QString tst_CommandInterpreter::snapshot() const
{
    QStringList rows;
    for (const QString &sql :
         {QStringLiteral("select Id, RefId, DossierId, DossierIdText, DossierType, RefGuid, Value1, Value2, Value3, "
                         "SaveSettings from tblDossierReference order by Id"),
          QStringLiteral("select Id, RefTabId, DossierReferenceId, TabType, TabDescription, intOrder "
                         "from tblDossierRefTabs order by Id")}) {
        RecordsetPtr rs = modData::fncOpenRecordset(sql, ado::adCmdText, connection());
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList fields;
            for (int i = 0; i < rs->fieldCount(); ++i)
                fields << (rs->Fields(i).Value().isNull() ? QStringLiteral("NULL") : rs->Fields(i).Value().toString());
            rows << fields.join(QLatin1Char('|'));
        }
    }
    return rows.join(QLatin1Char('\n'));
}

QStringList tst_CommandInterpreter::tabsOf(qint32 refId) const
{
    QStringList tabs;
    // Two tabs may hold the same intOrder; the Id then decides, so the list comes out the same on
    // each call.
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select intOrder, TabType, TabDescription from tblDossierRefTabs where DossierReferenceId = ? "
                       "order by intOrder, Id"),
        ado::adCmdText, connection(), {refId});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        tabs << QStringLiteral("%1:%2:%3").arg(rs->Fields(0).Value().toString(), rs->Fields(1).Value().toString(),
                                               rs->Fields(2).Value().toString());
    return tabs;
}

QStringList tst_CommandInterpreter::errors() const
{
    QStringList texts;
    for (const ScriptedPrompts::Shown &shown : m_prompts->shown()) {
        if (shown.title == kErrorTitle) {
            // An extra entry instead of a check: a message with the wrong icon makes the list
            // longer, so any test that compares its size or content fails and shows why.
            if (prompt::iconOf(shown.style) != prompt::Critical)
                texts << QStringLiteral("(not critical)");
            texts << shown.text;
        }
    }
    return texts;
}

// Commands given as one string, without a file. The last column says whether the user gets an
// error message; an unknown command, a missing file and a text without = show none.
void tst_CommandInterpreter::commandStrings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("error");
    QTest::newRow("opendossier in capitals") << "OPENDOSSIER=Relatie;12" << QStringList{"open 12 Relatie"} << false;
    QTest::newRow("opendossier without the id") << "opendossier=Relatie" << QStringList() << true;
    // Text after the number makes the whole id invalid; it must not be read as dossier 1.
    QTest::newRow("opendossier id no whole number") << "opendossier=Relatie;1 or 1=1" << QStringList() << true;
    QTest::newRow("opendossier negative id") << "opendossier=Relatie;-3" << QStringList() << true;
    // The id 0 stands for a dossier that does not exist yet. The string names a type and no key,
    // so no row is made and only the window is asked for.
    QTest::newRow("createdossier") << "CreateDossier=Relatie" << QStringList{"open 0 Relatie"} << false;
    QTest::newRow("createdossier of an unknown type") << "createdossier=Niets" << QStringList() << true;
    // The argument plays no part: the string form opens the menu's dialog, whereas a SearchDossier
    // file with a type opens the search of that type.
    QTest::newRow("searchdossier") << "searchdossier=x" << QStringList{"menu open"} << false;
    QTest::newRow("openpostboxes") << "openpostboxes=" << QStringList{"postboxes"} << false;
    // Shows nothing, as it always has; its sender hears it failed.
    QTest::newRow("open of a file that is not there") << "open=/nowhere/x.edf" << QStringList() << false;
    QTest::newRow("unknown command") << "format=c:" << QStringList() << false;
    QTest::newRow("no =") << "openpostboxes" << QStringList() << false;
}

void tst_CommandInterpreter::commandStrings()
{
    QFETCH(QString, text);
    QFETCH(QStringList, calls);
    QFETCH(bool, error);
    QCOMPARE(m_interpreter->fncHandleInputString(text), 0);
    QCOMPARE(m_target.calls, calls);
    QCOMPARE(errors().size(), error ? 1 : 0);
    // Counts the messages under any title, so a row without an error also proves that nothing else
    // was shown.
    QCOMPARE(m_prompts->shown().size(), error ? 1 : 0);
}

void tst_CommandInterpreter::openOrCreateWithoutKeyCreatesEveryTime()
{
    // Key= is there but empty, so there is nothing to look up and each run makes a dossier. With a
    // key, the second run would find the first dossier.
    const QByteArray file("Command=OpenOrCreateDossier\r\nType=Relatie\r\nKey=\r\nTabToOpen=Brieven\r\nStatus=Nieuw\r\n"
                          "Value1=Jansen\r\nValue2=a;b\r\n");
    run(file);
    run(file);
    QCOMPARE(errors(), QStringList());
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 2);
    // The ids rise, so the lowest belongs to the first run and the highest to the second. That
    // gives the order of the two openings expected below.
    const qint32 first = value(QStringLiteral("select min(RefId) from tblDossierReference")).toInt();
    const qint32 second = value(QStringLiteral("select max(RefId) from tblDossierReference")).toInt();
    QVERIFY(first != second);
    QCOMPARE(m_target.calls, (QStringList{QStringLiteral("open %1 Relatie Brieven Nieuw").arg(first),
                                          QStringLiteral("open %1 Relatie Brieven Nieuw").arg(second)}));
    // The values by position: a ";" inside a value shifts nothing.
    QCOMPARE(value(QStringLiteral("select Value2 from tblDossierReference where RefId = ?"), {first}).toString(),
             QStringLiteral("a;b"));
    QCOMPARE(value(QStringLiteral("select Value3 from tblDossierReference where RefId = ?"), {first}),
             QVariant(QMetaType(QMetaType::QString)));
}

void tst_CommandInterpreter::createOnExistingKeyUpdatesAndAddsTabs()
{
    const qint32 refId = makeDossier(QStringLiteral("100"));
    QVERIFY(refId > 0);
    // Noted before the command, so the check at the end shows both that the old tabs kept their
    // place and what was added after them.
    const QStringList before = tabsOf(refId);
    QCOMPARE(before, (QStringList{"1:Dossier:Dossier", "2:Brief:Brieven"}));

    // Three Tab lines, one new tab: Brief;Brieven is already there, and the second Memo;Notities
    // repeats the first. Compare a new dossier, where each Tab line makes a tab even if it repeats
    // another.
    run("Command=CreateDossier\r\nType=Relatie\r\nKey=100\r\nValue2=nieuw\r\nTab=Brief;Brieven\r\n"
        "Tab=Memo;Notities\r\nTab=Memo;Notities\r\n");
    QCOMPARE(errors(), QStringList());
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 1);
    // The file names Value2 and no Value1, so the text given by makeDossier() must still be there.
    QCOMPARE(value(QStringLiteral("select Value1 from tblDossierReference")).toString(), QStringLiteral("eerst"));
    QCOMPARE(value(QStringLiteral("select Value2 from tblDossierReference")).toString(), QStringLiteral("nieuw"));
    QCOMPARE(tabsOf(refId), before + QStringList{"3:Memo:Notities"});
    // A CreateDossier command opens nothing.
    QCOMPARE(m_target.calls, QStringList());
}

void tst_CommandInterpreter::tabsOfNewDossier_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("tabs");
    QTest::newRow("the type's own tabs") << QByteArray("Command=CreateDossier\nType=Relatie\nKey=1\n")
                                         << QStringList{"1:Dossier:Dossier", "2:Brief:Brieven"};
    QTest::newRow("a type without tabs: the default tab") << QByteArray("Command=CreateDossier\nType=Kaal\nKey=1\n")
                                                          << QStringList{"1:Kaal:Dossier"};
    // Tab lines replace the type's own tabs, so neither Dossier nor Brief appears, and the
    // repeated line gives a second tab. On an existing dossier the same two lines would add one.
    QTest::newRow("tab lines instead, twice the same")
        << QByteArray("Command=CreateDossier\nType=Relatie\nKey=1\nTab=Memo;Notities\nTab=Memo;Notities\n")
        << QStringList{"1:Memo:Notities", "2:Memo:Notities"};
}

void tst_CommandInterpreter::tabsOfNewDossier()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, tabs);
    run(content);
    QCOMPARE(errors(), QStringList());
    const qint32 refId = value(QStringLiteral("select RefId from tblDossierReference")).toInt();
    QVERIFY(refId > 0);
    // DossierId holds the key from the file, not the internal id, which is RefId.
    QCOMPARE(value(QStringLiteral("select DossierId from tblDossierReference")).toInt(), 1);
    QCOMPARE(tabsOf(refId), tabs);
}

void tst_CommandInterpreter::openDossierFile_data()
{
    // "@" stands for the internal id of the dossier of key 100, "#" for
    // that id plus 1000 (no dossier).
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QVariant>("value2");
    QTest::addColumn<bool>("error");
    // The text openDossierFile() puts in Value2 before the command runs; a row that expects it
    // says that the command wrote nothing there.
    const QVariant unchanged(QStringLiteral("twee"));
    const QVariant null{QMetaType(QMetaType::QString)};
    QTest::newRow("existing, no values: opened unchanged")
        << QByteArray("Command=OpenDossier\nType=Relatie\nKey=100\nTabToOpen=Brieven\nStatus=\n")
        << QStringList{"open @ Relatie Brieven"} << unchanged << false;
    QTest::newRow("a value written first") << QByteArray("Command=OpenDossier\nType=Relatie\nKey=100\nValue2=abc\n")
                                           << QStringList{"open @ Relatie"} << QVariant(QStringLiteral("abc")) << false;
    // Value2= with nothing after it is an order to clear the column. That differs from a file
    // without a Value2 line, which leaves the column as it was.
    QTest::newRow("an empty value is null") << QByteArray("Command=OpenDossier\nType=Relatie\nKey=100\nValue2=\n")
                                            << QStringList{"open @ Relatie"} << null << false;
    QTest::newRow("by internal id") << QByteArray("Command=OpenDossier\nType=Relatie\nInternalId=@\n")
                                    << QStringList{"open @ Relatie"} << unchanged << false;
    QTest::newRow("dossier shortcut opens by internal id")
        << QByteArray("[Input]\r\nCommand=opendossier\r\nParam=Relatie;@\r\n") << QStringList{"open @ Relatie"}
        << unchanged << false;
    // An internal id from a shortcut is looked up first: with no such dossier the command fails
    // and the window is not even asked for.
    QTest::newRow("shortcut of a dossier that is gone")
        << QByteArray("[Input]\r\nCommand=opendossier\r\nParam=Relatie;#\r\n") << QStringList() << unchanged << true;
    // No dossier has the key 57, so the number is passed on as an internal id. Whether that
    // dossier exists is for the dossier window to say, and the recorder here accepts it.
    QTest::newRow("numeric key not found: taken as the internal id")
        << QByteArray("Command=OpenDossier\nType=Relatie\nKey=57\n") << QStringList{"open 57 Relatie"} << unchanged
        << false;
    // A text cannot be an internal id, so there is nothing left to try and the command fails.
    QTest::newRow("text key not found") << QByteArray("Command=OpenDossier\nType=Relatie\nKey=AB-7\n") << QStringList()
                                        << unchanged << true;
    QTest::newRow("no key: an empty new dossier window")
        << QByteArray("Command=OpenDossier\nType=Relatie\nKey=\n") << QStringList{"open 0 Relatie"} << unchanged << false;
    QTest::newRow("unknown type") << QByteArray("Command=OpenDossier\nType=Niets\nKey=100\n") << QStringList()
                                  << unchanged << true;
    QTest::newRow("search of a type") << QByteArray("Command=SearchDossier\nType=Relatie\n")
                                      << QStringList{"search Relatie '' 1"} << unchanged << false;
    QTest::newRow("postboxes, command in lower case") << QByteArray("command=openpostboxes\n")
                                                      << QStringList{"postboxes"} << unchanged << false;
}

void tst_CommandInterpreter::openDossierFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, calls);
    QFETCH(QVariant, value2);
    QFETCH(bool, error);
    const qint32 refId = makeDossier(QStringLiteral("100"));
    // Sets the one dossier there is, so a Value2 that was changed or cleared by the command can be
    // seen.
    QVERIFY(!dbExecute(connection(), QStringLiteral("update tblDossierReference set Value2 = 'twee'")).isError());
    // The placeholders can only be filled in now, since the id is not known when the rows are
    // made. For id 41, "@" becomes 41 and "#" becomes 1041.
    run(content.replace("#", QByteArray::number(refId + 1000)).replace("@", QByteArray::number(refId)));
    QCOMPARE(m_target.calls.replaceInStrings(QStringLiteral("@"), QString::number(refId)),
             calls.replaceInStrings(QStringLiteral("@"), QString::number(refId)));
    QCOMPARE(errors().size(), error ? 1 : 0);
    QCOMPARE(value(QStringLiteral("select Value2 from tblDossierReference")), value2);
    // None of these commands may make a dossier, not even those that find none.
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 1);
}

// Files that must be refused as a whole. Most of them also carry a line that would be valid by
// itself, such as Value1=x, so a command that did half its work would show up in the snapshot.
void tst_CommandInterpreter::hostileFilesChangeNothing_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("key 1 or 1=1") << QByteArray("Command=OpenDossier\nType=Relatie\nKey=1 or 1=1\nValue1=x\n");
    QTest::newRow("internal id 1 or 1=1")
        << QByteArray("Command=OpenOrCreateDossier\nType=Relatie\nInternalId=1 or 1=1\nValue1=x\n");
    QTest::newRow("type with a quote") << QByteArray("Command=OpenOrCreateDossier\nType=Relatie' or '1'='1\nKey=100\n"
                                                     "Value1=x\n");
    QTest::newRow("key with a quote and a backslash")
        << QByteArray("Command=OpenDossier\nType=Relatie\nKey=100' or ''='\\\nValue1=x\n");
    // Value1=x stands before the line that is not allowed, and must not have been written when
    // RefId is refused.
    QTest::newRow("column line naming RefId")
        << QByteArray("Command=OpenOrCreateDossier\nType=Relatie\nKey=100\nValue1=x\nRefId=1\n");
    // These are real columns of the table, but no file may write them. "Value1 " with its trailing
    // space is not the column Value1, as names are not trimmed.
    for (const char *column : {"DossierType", "RefGuid", "Id", "DossierId", "DossierIdText", "Value1 "})
        QTest::newRow(qPrintable(QStringLiteral("column line naming %1").arg(QLatin1String(column))))
            << "Command=CreateDossier\nType=Relatie\nKey=100\n" + QByteArray(column) + "=7\n";
    // Lines are counted, not different names: 31 times the same Value1 is still one line over the
    // thirty allowed.
    QTest::newRow("31 columns") << "Command=OpenOrCreateDossier\nType=Relatie\nKey=100\n"
                                       + QByteArray("Value1=x\n").repeated(31);
    QTest::newRow("101 tabs") << "Command=OpenOrCreateDossier\nType=Relatie\nKey=100\n"
                                     + QByteArray("Tab=Memo;Notities\n").repeated(101);
    // One character more than fits. The good Value1 in front of it has to stay unwritten as well.
    QTest::newRow("value longer than its column")
        << "Command=CreateDossier\nType=Relatie\nKey=100\nValue1=x\nValue2=" + QByteArray(101, 'y') + "\n";
    // The key 200 does not exist yet, so this row checks that a dossier that could not be
    // completed leaves neither a row nor tabs behind.
    QTest::newRow("new dossier with a value longer than its column")
        << "Command=CreateDossier\nType=Relatie\nKey=200\nValue2=" + QByteArray(101, 'y') + "\n";
}

void tst_CommandInterpreter::hostileFilesChangeNothing()
{
    QFETCH(QByteArray, content);
    // The rows mostly aim at key 100, so it must exist: otherwise an unchanged database would
    // prove little.
    makeDossier(QStringLiteral("100"));
    const QString before = snapshot();
    run(content);
    QCOMPARE(snapshot(), before);
    QCOMPARE(errors().size(), 1);
    QCOMPARE(m_target.calls, QStringList());
    // One message, in the user's words: the reader's English stays in the
    // log.
    QCOMPARE(m_prompts->shown().size(), 1);
    // Picks out the row with 101 tabs, the one row with that many. Its message has to name the
    // limit in Dutch.
    if (content.count("Tab=") > 100)
        QVERIFY2(errors().constFirst().contains(QStringLiteral("meer dan 100 tabbladen")), qPrintable(errors().constFirst()));
}

void tst_CommandInterpreter::quoteAndBackslashStoredAsWritten()
{
    // Holds what could end or change an SQL text: a quote, a backslash, a statement end, a comment
    // sign, and a backslash as its last character.
    const QString awkward = QStringLiteral("O'Brien \\ 'x'; --\\");
    const qint32 refId = makeDossier(QStringLiteral("100"));
    run("Command=OpenOrCreateDossier\nType=Relatie\nKey=100\nValue3=" + awkward.toUtf8() + "\n");
    QCOMPARE(errors(), QStringList());
    QCOMPARE(value(QStringLiteral("select Value3 from tblDossierReference where RefId = ?"), {refId}).toString(), awkward);
    // A new dossier whose text key holds them.
    run("Command=CreateDossier\nType=Relatie\nKey=" + awkward.toUtf8() + "\n");
    // The second run has to find the dossier of the first by this same text. If the key were
    // stored or looked up in a changed form, a second dossier would be made and the count would be
    // 2.
    run("Command=CreateDossier\nType=Relatie\nKey=" + awkward.toUtf8() + "\n");
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference where DossierIdText = ?"), {awkward}).toInt(), 1);
}

// For each of three actions there is one row in which the user holds just the right it needs, and
// one in which he holds the two others but not that one. So a right that is checked in the wrong
// place makes a row fail.
void tst_CommandInterpreter::rightsWhileInUse_data()
{
    QTest::addColumn<QStringList>("held"); // rights the user holds
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("allowed");
    const QByteArray create("Command=CreateDossier\nType=Relatie\nKey=200\n");
    const QByteArray update("Command=CreateDossier\nType=Relatie\nKey=100\nValue2=nieuw\n");
    const QByteArray addTab("Command=CreateDossier\nType=Relatie\nKey=100\nTab=Memo;Notities\n");
    QTest::newRow("create with the right") << QStringList{"CreateDossiers"} << create << true;
    QTest::newRow("create without it") << QStringList{"UpdateVoorblad", "CreateTabs"} << create << false;
    QTest::newRow("values with the right") << QStringList{"UpdateVoorblad"} << update << true;
    QTest::newRow("values without it") << QStringList{"CreateDossiers", "CreateTabs"} << update << false;
    QTest::newRow("tabs with the right") << QStringList{"CreateTabs"} << addTab << true;
    QTest::newRow("tabs without it") << QStringList{"CreateDossiers", "UpdateVoorblad"} << addTab << false;
}

void tst_CommandInterpreter::rightsWhileInUse()
{
    QFETCH(QStringList, held);
    QFETCH(QByteArray, content);
    QFETCH(bool, allowed);
    makeDossier(QStringLiteral("100"));
    // The state gets its rights object after the interpreter was made; the interpreter finds it
    // there when the command runs.
    m_state->glbUserAuth = std::make_unique<clsUserAuth>();
    clsUserAuth &rights = *m_state->glbUserAuth;
    rights.setDbConnection(connection());
    rights.setUserName(QStringLiteral("tester"));
    // A right the user lacks is given to another user, not left open, so that it is really
    // withheld from this one.
    for (const char *right : {"CreateDossiers", "UpdateVoorblad", "CreateTabs"})
        QVERIFY(rights.SaveRight(QLatin1String(right), held.contains(QLatin1String(right)) ? QStringLiteral("tester")
                                                                                          : QStringLiteral("anna")));
    // Loaded after the last SaveRight(), so the object holds the rights as they now stand in the
    // database.
    QCOMPARE(rights.LoadRights(), 0);

    const QString before = snapshot();
    // Switched on only after the dossier and the rights are in place, so just the command under
    // test runs under it. init() switches it off again for the next test.
    setShared(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("1"));
    run(content);
    QCOMPARE(errors().size(), allowed ? 0 : 1);
    // Works both ways: an allowed command must have changed something, and a refused one must have
    // left every row the snapshot reads as it was.
    QCOMPARE(snapshot() == before, !allowed);
}

void tst_CommandInterpreter::filesNamingFiles()
{
    // A file that names the next: read, up to a small depth.
    const QString last = writeFile("Command=OpenPostboxes\n", QStringLiteral("last.edf"));
    const QString first = writeFile(("Command=open\nParam=" + last).toUtf8(), QStringLiteral("first.edf"));
    QCOMPARE(m_interpreter->fncHandleInputString(QStringLiteral("open=") + first), 0);
    QCOMPARE(m_target.calls, QStringList{"postboxes"});

    // A file that names itself.
    const QString self = m_files.filePath(QStringLiteral("self.edf"));
    QVERIFY(writeTestFile(self, ("Command=open\r\nParam=" + self).toUtf8()));
    QCOMPARE(m_interpreter->fncHandleInputString(QStringLiteral("open=") + self), 0);
    QCOMPARE(errors().size(), 1);
    QVERIFY(errors().constLast().contains(QStringLiteral("verwijst naar zichzelf")));

    // A chain longer than the bound.
    QString next = last;
    // chain1 names last.edf, chain2 names chain1 and so on; next ends as the path of the last link
    // made. From there the bound's number of files lies before last.edf is reached, one file too
    // many.
    for (int i = 1; i <= CommandInterpreter::kMostNestedFiles; ++i)
        next = writeFile(("Command=open\nParam=" + next).toUtf8(), QStringLiteral("chain%1.edf").arg(i));
    // Drops the "postboxes" of the first part, so an empty list below means that the end of the
    // chain was not carried out.
    m_target.calls.clear();
    QCOMPARE(m_interpreter->fncHandleInputString(QStringLiteral("open=") + next), 0);
    QCOMPARE(m_target.calls, QStringList());
    // One message for the file that names itself and one more for the chain.
    QCOMPARE(errors().size(), 2);

    // The interpreter stays able to read later files.
    QCOMPARE(m_interpreter->fncHandleInputString(QStringLiteral("open=") + first), 0);
    QCOMPARE(m_target.calls, QStringList{"postboxes"});
}

void tst_CommandInterpreter::storeDocumentWaits()
{
    const QString a = writeFile("a", QStringLiteral("a.pdf"));
    const QString b = writeFile("b", QStringLiteral("b.pdf"));
    const QString c = writeFile("c", QStringLiteral("c.docx"));
    // The command stores nothing yet: it sets glbDocumentsWaiting and puts the paths in
    // glbWaitingFiles in the order of the file, until a dossier is chosen for them.
    run(("Command=StoreDocument\r\nDocument=" + a + "\r\nDocument=" + b + "\r\n").toUtf8());
    QVERIFY(m_state->glbDocumentsWaiting);
    QCOMPARE(m_state->glbWaitingFiles, (QStringList{a, b}));
    // A second file adds to them; nothing else happens.
    run(("Command=StoreDocument\r\nDocument1=" + c + "\r\n").toUtf8());
    QCOMPARE(m_state->glbWaitingFiles, (QStringList{a, b, c}));
    // A file handed over again waits once: it must be stored once.
    run(("Command=StoreDocument\r\nDocument1=" + b + "\r\nDocument2=" + QFileInfo(a).path()
         + QStringLiteral("/./") + QFileInfo(a).fileName() + "\r\n")
            .toUtf8());
    QCOMPARE(m_state->glbWaitingFiles, (QStringList{a, b, c}));
    QCOMPARE(m_target.calls, QStringList());
    QCOMPARE(m_prompts->shown().size(), 0);
}

// A row has either a command file or a command string, never both. In the number column -1 means
// any number but 0, and an empty text is found in every ending.
void tst_CommandInterpreter::theSenderHearsHowItEnded_data()
{
    QTest::addColumn<QByteArray>("file");     // the command file, or none
    QTest::addColumn<QString>("command");     // the command string without a file
    QTest::addColumn<qint32>("openResult");   // what the dossier hub answers
    QTest::addColumn<bool>("done");
    QTest::addColumn<qint32>("number");
    QTest::addColumn<QString>("text");        // what the ending's text holds
    QTest::addColumn<int>("errorsShown");

    QTest::newRow("a new dossier is made")
        << QByteArray("Command=CreateDossier\r\nType=Relatie\r\nKey=990003\r\nValue1=990003\r\n") << QString() << 0
        << true << 0 << "made" << 0;
    QTest::newRow("a type that does not exist is refused")
        << QByteArray("Command=CreateDossier\r\nType=Geentype\r\nKey=990003\r\nValue1=x\r\n") << QString() << 0
        << false << 3021 << "Geentype" << 1;
    QTest::newRow("a value longer than its column is refused")
        << (QByteArray("Command=CreateDossier\r\nType=Relatie\r\nKey=990004\r\nValue1=") + QByteArray(70000, 'x')
            + "\r\n")
        << QString() << 0 << false << -1 << "" << 1;
    QTest::newRow("a dossier is opened") << QByteArray() << "opendossier=Relatie;12" << 0 << true << 0 << "opened" << 0;
    // The hub's reason, said as it stands once the sender knows it.
    QTest::newRow("the hub opens nothing") << QByteArray() << "opendossier=Relatie;987654" << -1 << false << 3021
                                           << "bestaat niet" << 0;
    // DOC is replaced by the path of a real file when the test runs.
    QTest::newRow("documents wait for a dossier")
        << QByteArray("Command=StoreDocument\r\nDocument=DOC\r\n") << QString() << 0 << true << 0 << "waiting" << 0;
    QTest::newRow("a command file that is gone") << QByteArray() << "open=/nowhere/gone.edf" << 0 << false << 53
                                                 << "/nowhere/gone.edf" << 0;
    // The outer file exists; the ending must name the inner one, which is what is missing.
    QTest::newRow("a file naming a command file that is gone")
        << QByteArray("Command=open\r\nParam=/nowhere/gone.edf\r\n") << QString() << 0 << false << 53
        << "/nowhere/gone.edf" << 0;
}

// A sender hears how its command ended, before a message about it keeps
// the program waiting on its user.
void tst_CommandInterpreter::theSenderHearsHowItEnded()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, command);
    QFETCH(qint32, openResult);
    QFETCH(bool, done);
    QFETCH(qint32, number);
    QFETCH(QString, text);
    QFETCH(int, errorsShown);

    m_target.openResult = openResult;
    m_target.whyNotOpened = QStringLiteral("Dossier 987654 van het type Relaties bestaat niet.");
    QList<InstanceChannel::Ending> endings;
    // Stays -1 until the reply is called. A 0 afterwards therefore proves two things: the sender
    // was told, and no message had been shown by then.
    qsizetype shownWhenTold = -1;
    // A sender that hears the ending tells its own user: the program
    // shows nothing. One that has gone by then leaves it to the program.
    bool senderThere = true;
    // The return value tells the interpreter whether the sender took the ending. With true the
    // program keeps quiet; with false it shows a failure to its own user.
    m_interpreter->setEndingReply([&](const InstanceChannel::Ending &ending) {
        endings << ending;
        shownWhenTold = m_prompts->shown().size();
        return senderThere;
    });
    if (!file.isEmpty()) {
        const QString document = writeFile("brief", QStringLiteral("brief.pdf"));
        // The replacement looks at case, so the "Document" in the command name and the field name
        // stays as it is; only the placeholder in capitals changes.
        command = QStringLiteral("open=") + writeFile(file.replace("DOC", document.toUtf8()));
    }
    QCOMPARE(m_interpreter->fncHandleInputString(command), 0);
    QCOMPARE(endings.size(), 1);
    QCOMPARE(shownWhenTold, 0);
    QCOMPARE(endings.first().kind, done ? InstanceChannel::Ending::Kind::Done : InstanceChannel::Ending::Kind::Failed);
    // A negative number in the row stands for a number that is not fixed, but a failure must still
    // have one.
    if (number >= 0)
        QCOMPARE(endings.first().number, number);
    else
        QVERIFY(endings.first().number != 0);
    QVERIFY2(endings.first().text.contains(text), qPrintable(endings.first().text));
    QCOMPARE(m_prompts->shown().size(), 0);
    // Told once: the next command has no sender that waits.
    QCOMPARE(m_interpreter->fncHandleInputString(QStringLiteral("openpostboxes=x")), 0);
    QCOMPARE(endings.size(), 1);
    if (!done) {
        // The same failure once its sender has gone: the program says it.
        senderThere = false;
        // Set anew because the first reply is used up. senderThere is now false, so the same
        // command has to show its failure itself.
        m_interpreter->setEndingReply([&](const InstanceChannel::Ending &ending) {
            endings << ending;
            return senderThere;
        });
        // The command file is still in its folder and was not written over, so the same text can
        // be handed in a second time.
        QCOMPARE(m_interpreter->fncHandleInputString(command), 0);
        QCOMPARE(endings.size(), 2);
        QCOMPARE(errors().size(), errorsShown);
        // Shown last and word for word, without the introduction that other refused commands get.
        if (openResult < 0)
            QCOMPARE(m_prompts->shown().last().text, m_target.whyNotOpened);
    }
    // init() does not reset this, and the next test expects openings to succeed.
    m_target.openResult = 0;
}

// The limit is a number of megabytes of 1024 * 1024 bytes. With "1", a file of 1048576 bytes is
// taken and one of 1048577 bytes is refused.
void tst_CommandInterpreter::documentsOverTheLimitAreRefused_data()
{
    QTest::addColumn<QString>("limit"); // the setting in megabytes, empty for none
    QTest::addColumn<qint64>("bytes");  // the size of the second of two documents
    QTest::addColumn<bool>("taken");
    constexpr qint64 mb = 1024 * 1024;
    QTest::newRow("two megabytes under the default") << QString() << 2 * mb << true;
    QTest::newRow("over a limit the office set lower") << "1" << 2 * mb << false;
    QTest::newRow("exactly at the limit") << "1" << mb << true;
    QTest::newRow("one byte over the limit") << "1" << mb + 1 << false;
    // "veel" cannot be read as a number; the setting then counts as not made, instead of as a
    // limit of 0 that would refuse all documents.
    QTest::newRow("a setting that is no number keeps the default") << "veel" << 2 * mb << true;
    QTest::newRow("a raised limit takes a file over the default") << "2048" << 1025 * mb << true;
}

// A document larger than the office takes is refused with its size, the
// sender hears why, nothing of the command waits, and the file stays.
void tst_CommandInterpreter::documentsOverTheLimitAreRefused()
{
    QFETCH(QString, limit);
    QFETCH(qint64, bytes);
    QFETCH(bool, taken);
    // Written on each row, also when it is empty, so the row that runs before cannot leave its
    // limit here.
    setShared(DocumentSizeLimit::kSection, DocumentSizeLimit::kKey, limit);
    const QString small = writeFile("brief", QStringLiteral("brief.pdf"));
    // Sparse: the size without the disk space.
    const QString large = m_files.filePath(QStringLiteral("groot.pdf"));
    {
        QFile file(large);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.resize(bytes));
    }
    QList<InstanceChannel::Ending> endings;
    // The sender notes the ending and has gone: the program tells its user.
    m_interpreter->setEndingReply([&](const InstanceChannel::Ending &ending) {
        endings << ending;
        return false;
    });
    // The small document comes first and is within the limit. It must still not be waiting after
    // the large one is refused: the command is taken whole or not at all.
    run(("Command=StoreDocument\r\nDocument1=" + small + "\r\nDocument2=" + large + "\r\n").toUtf8());

    QCOMPARE(endings.size(), 1);
    QCOMPARE(m_state->glbWaitingFiles, taken ? (QStringList{small, large}) : QStringList());
    QCOMPARE(m_state->glbDocumentsWaiting, taken);
    QCOMPARE(endings.first().kind, taken ? InstanceChannel::Ending::Kind::Done : InstanceChannel::Ending::Kind::Failed);
    QCOMPARE(errors().size(), taken ? 0 : 1);
    if (!taken) {
        const QString why = endings.first().text;
        // The reason has to name the file, its size and the limit. The limit can be written as 1
        // MB here because each refused row sets "1".
        QVERIFY2(why.contains(large) && why.contains(DocumentSizeLimit::fncSizeText(bytes))
                     && why.contains(DocumentSizeLimit::fncSizeText(1024 * 1024)),
                 qPrintable(why));
        QVERIFY2(errors().first().contains(why), qPrintable(errors().first()));
    }
    QCOMPARE(QFileInfo(large).size(), bytes);
    QVERIFY(QFile::exists(small));
    // Removed at the end of each row; one row makes it 1025 MB long, which other programs see as
    // its size.
    QVERIFY(QFile::remove(large));
}

void tst_CommandInterpreter::failureSpeaksTheUsersLanguage_data()
{
    QTest::addColumn<qint32>("language");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint32>("number");
    // A type that no test makes, so the command fails in the same way in each language.
    const QString missingType = QStringLiteral("createdossier=Geentype");
    QTest::newRow("Dutch") << qint32(clsTranslate::Dutch) << missingType << "Opdracht niet uitgevoerd"
                           << "De opdracht is niet uitgevoerd.\nHet dossiertype \"Geentype\" bestaat niet."
                           << qint32(3021);
    QTest::newRow("English") << qint32(clsTranslate::English) << missingType << "Command not carried out"
                             << "The command was not carried out.\nThe dossier type \"Geentype\" does not exist."
                             << qint32(3021);
    QTest::newRow("German") << qint32(clsTranslate::German) << missingType << "Befehl nicht ausgeführt"
                            << "Der Befehl wurde nicht ausgeführt.\nDer Dossiertyp \"Geentype\" existiert nicht."
                            << qint32(3021);
    // The reason why a file is no command file comes from below the
    // translation; it must not stay English in a Dutch or German message.
    const QString device = QStringLiteral("open=/dev/null");
    QTest::newRow("a device as command file, Dutch")
        << qint32(clsTranslate::Dutch) << device << "Opdracht niet uitgevoerd"
        << "De opdracht is niet uitgevoerd.\n/dev/null is geen opdrachtbestand: het is geen gewoon bestand."
        << qint32(54);
    QTest::newRow("a device as command file, English")
        << qint32(clsTranslate::English) << device << "Command not carried out"
        << "The command was not carried out.\n/dev/null is not a command file: it is no plain file." << qint32(54);
    QTest::newRow("a device as command file, German")
        << qint32(clsTranslate::German) << device << "Befehl nicht ausgeführt"
        << "Der Befehl wurde nicht ausgeführt.\n/dev/null ist keine Befehlsdatei: es ist keine gewöhnliche Datei."
        << qint32(54);
    // A command gives a dossier the key another dossier of its type holds:
    // named by type and key, never by an internal number.
    const QString takenKey = QStringLiteral("taken key");
    QTest::newRow("a key another dossier holds, Dutch")
        << qint32(clsTranslate::Dutch) << takenKey << "Opdracht niet uitgevoerd"
        << "De opdracht is niet uitgevoerd.\nEr bestaat al een dossier van het type Project met het kenmerk 1002. "
           "De gegevens zijn niet opgeslagen."
        << qint32(-1);
    QTest::newRow("a key another dossier holds, English")
        << qint32(clsTranslate::English) << takenKey << "Command not carried out"
        << "The command was not carried out.\nA binder of the type Project with the key 1002 already exists. "
           "The data have not been saved."
        << qint32(-1);
    QTest::newRow("a key another dossier holds, German")
        << qint32(clsTranslate::German) << takenKey << "Befehl nicht ausgeführt"
        << "Der Befehl wurde nicht ausgeführt.\nEs gibt bereits eine Akte vom Typ Project mit dem Aktenzeichen 1002. "
           "Die Daten wurden nicht gespeichert."
        << qint32(-1);
}

// The message of a refused command: in the user's language, a title that
// says what failed, the number apart from the reason.
void tst_CommandInterpreter::failureSpeaksTheUsersLanguage()
{
    QFETCH(qint32, language);
    QFETCH(QString, command);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(qint32, number);
    // Until here the state has no translation, and the other tests get Dutch messages. Set before
    // the command runs, as the text is made when the command fails.
    m_state->glbTranslate = std::make_unique<clsTranslate>();
    m_state->glbTranslate->setDbConnection(connection());
    m_state->glbTranslate->setLanguage(language);
    if (command == QLatin1String("taken key")) {
        QVERIFY(makeDossier(QStringLiteral("1001"), QStringLiteral("Project")) > 0);
        QVERIFY(makeDossier(QStringLiteral("1002"), QStringLiteral("Project")) > 0);
        // Finds the Project with key 1001 and gives its first field the value 1002. That field is
        // the type's key, so the command tries to take over the key of the second dossier.
        command = QStringLiteral("open=")
            + writeFile("Command=CreateDossier\r\nType=Project\r\nKey=1001\r\nValue1=1002\r\n");
    }
    QList<InstanceChannel::Ending> endings;
    // The sender notes the ending and has gone: the program tells its user.
    m_interpreter->setEndingReply([&](const InstanceChannel::Ending &ending) {
        endings << ending;
        return false;
    });

    QCOMPARE(m_interpreter->fncHandleInputString(command), 0);
    QCOMPARE(m_prompts->shown().size(), 1);
    // Read straight from the prompts: errors() knows only the Dutch title and would find nothing
    // in the English and German rows.
    const ScriptedPrompts::Shown &shown = m_prompts->shown().first();
    QCOMPARE(shown.title, title);
    QCOMPARE(shown.text, text);
    QCOMPARE(prompt::iconOf(shown.style), prompt::Critical);
    // The sender hears the same reason, its number apart.
    QCOMPARE(endings.size(), 1);
    // Compared as it is: a -1 in these rows is the number itself, not a stand for any number as in
    // theSenderHearsHowItEnded().
    QCOMPARE(endings.first().number, number);
    // The sender gets the reason without the opening sentence, so its text has to be a part of the
    // message, not equal to it.
    QVERIFY2(text.contains(endings.first().text), qPrintable(endings.first().text));
}

// A row with an error expects an empty log: no viewer may even have been made by the time the
// command fails.
void tst_CommandInterpreter::openDocument_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("itemId");
    QTest::addColumn<bool>("readRight");
    QTest::addColumn<QString>("file"); // "stored", "gone", "bad date", "no store"
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("error"); // part of the message, empty for none
    // The tif log ends with "window" and the pdf log does not: a file that goes to the default
    // program needs no window of the viewer.
    QTest::newRow("tif in the viewer window")
        << "tif" << "77" << true << "stored"
        << QStringList{"1: scroll 0", "1: show 77.tif tif brief 0 1 0 1 ''", "1: window"} << "";
    QTest::newRow("pdf to the default program")
        << "pdf" << "77" << true << "stored" << QStringList{"1: scroll 0", "1: show 77.pdf pdf brief 0 1 0 1 ''"} << "";
    QTest::newRow("unknown id") << "pdf" << "78" << true << "stored" << QStringList() << "niet gevonden";
    // 5 is the Id of the row and 77 its DocId. A command that looked at the Id would find a
    // document here and open it.
    QTest::newRow("by its stable id, not its key") << "pdf" << "5" << true << "stored" << QStringList() << "niet gevonden";
    QTest::newRow("a program is never handed on") << "desktop" << "77" << true << "stored" << QStringList() << "desktop";
    QTest::newRow("a Windows program neither") << "EXE" << "77" << true << "stored" << QStringList() << "EXE";
    QTest::newRow("without the right to read dossiers")
        << "pdf" << "77" << false << "stored" << QStringList() << "niet lezen";
    // Said by the command, to its sender, not by a viewer opened on nothing.
    QTest::newRow("its file is not there")
        << "pdf" << "77" << true << "gone" << QStringList() << "Het bestand van document \"brief\" is niet gevonden.";
    // The message names the number 77 and not the description, unlike the row above it, where the
    // path is known but the file is gone.
    QTest::newRow("its file cannot be named") << "pdf" << "77" << true << "bad date" << QStringList()
                                              << "Het bestand van document 77 kan niet worden bepaald.";
    QTest::newRow("no store is set") << "pdf" << "77" << true << "no store" << QStringList()
                                     << "Er is geen map voor de documenten ingesteld.";
}

// A document of a command opens in a viewer of its own; one that cannot be
// opened is the command's failure, told to its sender before any message.
void tst_CommandInterpreter::openDocument()
{
    QFETCH(QString, type);
    QFETCH(QString, itemId);
    QFETCH(bool, readRight);
    QFETCH(QString, file);
    QFETCH(QStringList, log);
    QFETCH(QString, error);
    // Key 5, stable id 77: they differ after an import.
    const int insertDate = file == QLatin1String("bad date") ? 2024013 : 20240131;
    QVERIFY(!dbExecute(connection(),
                       QStringLiteral("insert into tblDocument (Id, DocId, InsertDate, Type, Description) "
                                      "values (5, 77, ?, ?, 'brief')"),
                       {insertDate, type})
                 .isError());
    // The store keeps a document under date, type and DocId; both %2 are filled by one argument.
    // For a pdf this ends in 20240131/pdf/77.pdf.
    const QString stored = QStringLiteral("%1/20240131/%2/77.%2").arg(m_store, type);
    QVERIFY(QDir().mkpath(QFileInfo(stored).path()));
    // The folder is there in each row. Where the row says "gone" the file alone is missing.
    if (file == QLatin1String("stored"))
        QVERIFY(writeTestFile(stored, "stored document"));
    if (file == QLatin1String("no store"))
        QVERIFY(!dbExecute(connection(), QStringLiteral("delete from tblSettings where Section = 'Storage'")).isError());
    if (!readRight) {
        m_state->glbUserAuth = std::make_unique<clsUserAuth>();
        m_state->glbUserAuth->setDbConnection(connection());
        m_state->glbUserAuth->setUserName(QStringLiteral("tester"));
        // The right to read belongs to another user, so the user of this test does not have it
        // once rights are in use.
        QVERIFY(m_state->glbUserAuth->SaveRight(QStringLiteral("ReadDossiers"), QStringLiteral("anna")));
        QCOMPARE(m_state->glbUserAuth->LoadRights(), 0);
        setShared(QStringLiteral("Rights"), QStringLiteral("Use"), QStringLiteral("1"));
    }
    QList<InstanceChannel::Ending> endings;
    qsizetype shownWhenTold = -1;
    m_interpreter->setEndingReply([&](const InstanceChannel::Ending &ending) {
        endings << ending;
        shownWhenTold = m_prompts->shown().size();
        return false;
    });
    // The last line has no line end and must be read all the same.
    run(("Command=OpenDocument\r\nItemId=" + itemId).toUtf8());
    // Put back before the first check, because a failed check leaves the function at once and the
    // rows after it need the store.
    if (file == QLatin1String("no store"))
        setShared(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), m_store);
    // Also done before the checks, so a row that fails cannot leave its file for a later row that
    // expects none. The part for successful rows writes the file again.
    QFile::remove(stored);
    QCOMPARE(m_viewerLog, log);
    // A document that could not be opened must leave no viewer behind in the shared windows.
    QCOMPARE(bool(m_windows.glbViewer), !log.isEmpty());
    QCOMPARE(endings.size(), 1);
    QCOMPARE(shownWhenTold, 0);
    QCOMPARE(endings.first().kind,
             error.isEmpty() ? InstanceChannel::Ending::Kind::Done : InstanceChannel::Ending::Kind::Failed);
    if (error.isEmpty()) {
        QCOMPARE(errors(), QStringList());
        QVERIFY(writeTestFile(stored, "stored document"));
        // The next document gets a window of its own; the earlier one
        // stays until the user closes it.
        run(("Command=OpenDocument\r\nItemId=" + itemId).toUtf8());
        // The first entry after those of the first run. It comes from viewer 2, so the second
        // document did not reuse viewer 1.
        QCOMPARE(m_viewerLog.mid(log.size(), 1), QStringList{"2: scroll 0"});
        QVERIFY(!m_viewerLog.contains(QStringLiteral("1: unload")));
        QCOMPARE(m_viewersMade, 2);
        // Viewer 2 is now glbViewer, and viewer 1 has moved to the earlier ones.
        QCOMPARE(m_windows.glbEarlierViewers.size(), size_t(1));
        // Closed by the user: let go at the next command, the others kept.
        static_cast<RecordingViewer &>(*m_windows.glbEarlierViewers.front()).open = false;
        run(("Command=OpenDocument\r\nItemId=" + itemId).toUtf8());
        QCOMPARE(m_viewersMade, 3);
        // Still one, but another one: the closed viewer 1 was dropped and viewer 2 took its place
        // when viewer 3 was made.
        QCOMPARE(m_windows.glbEarlierViewers.size(), size_t(1));
        QVERIFY(!m_viewerLog.contains(QStringLiteral("2: unload")));
        QFile::remove(stored);
    } else {
        QCOMPARE(m_viewersMade, 0);
        QVERIFY2(endings.first().text.contains(error), qPrintable(endings.first().text));
        QCOMPARE(errors().size(), 1);
        QVERIFY2(errors().constFirst().contains(error), qPrintable(errors().constFirst()));
    }
}

// A program killed after its document's row was committed and before the
// file took its name: the next start puts the file in place before any
// command opens a document, with no store in between.
void tst_CommandInterpreter::documentOfAKilledStoreOpensAfterAStart()
{
    const QString source = m_files.filePath(QStringLiteral("in/scan.pdf"));
    QVERIFY(QDir().mkpath(QFileInfo(source).path()));
    QVERIFY(writeTestFile(source, "the killed store's scan"));
    // Runs the store in a separate program on the same database and has it killed at the named
    // point. Only a real end of the process leaves the files and rows as they would be after a
    // crash.
    const ChildRun killed =
        runChild(QStringLiteral(DOSSIER_WORK_CHILD),
                 {connection().databaseName(), QStringLiteral("store"), QStringLiteral("Relatie;TabId;1"), source,
                  QStringLiteral("--kill-at"), QStringLiteral("place-before")});
    QVERIFY2(killed.killed, qPrintable(killed.output));
    // The child stores under its own name, which sets its row apart from rows made here. The row
    // can be read because it was committed before the kill.
    const qint32 docId = value(QStringLiteral("select DocId from tblDocument where InsertedBy = 'child'")).toInt();
    QVERIFY(docId > 0);
    const QString command = QStringLiteral("Command=OpenDocument\r\nItemId=%1").arg(docId);

    // As the killed program left it: the row without its file.
    run(command.toUtf8());
    QCOMPARE(m_viewersMade, 0);
    QCOMPARE(errors().size(), 1);

    RecordingHost host;
    MainStartUp startUp(*m_state, host, *m_prompts, MainStartUp::Services());
    // Runs this one step of the start-up and not the steps around it. Go means that the start may
    // continue.
    QCOMPARE(startUp.run(StartStep::StoreRecovery).kind, StepResult::Go);
    run(command.toUtf8());
    QCOMPARE(m_viewerLog, (QStringList{"1: scroll 0", QStringLiteral("1: show %1.pdf pdf scan 0 1 0 1 ''").arg(docId)}));
    // Still the one message of the first attempt; the second added none.
    QCOMPARE(errors().size(), 1);
    // Built from the date in the row, because the child set it and the test does not know it.
    const QString file = QStringLiteral("%1/%2/pdf/%3.pdf")
                             .arg(m_store, value(QStringLiteral("select InsertDate from tblDocument where DocId = ?"),
                                                 {docId})
                                               .toString())
                             .arg(docId);
    QFile placed(file);
    QVERIFY(placed.open(QIODevice::ReadOnly));
    QCOMPARE(placed.readAll(), QByteArray("the killed store's scan"));
    // The half-stored file must have been moved out of the staging folder, not copied. Hidden
    // files are listed too, so that a leftover with a leading dot would be seen.
    QCOMPARE(QDir(ArchivonDocumentStore::stagingFolder(m_store)).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_CommandInterpreter::startUpQueueOverTheSocket()
{
    // Set before the instance is claimed, so the socket is looked for in the folder of this test
    // and a program already running for the same user does not answer. Otherwise claim() might not
    // return First.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_files.path()));
    SingleInstance instance;
    QCOMPARE(instance.claim(), SingleInstance::Claim::First);
    CommandIntake intake(m_interpreter.get());
    // The receiver passes the command to the intake, and its answer goes back to the sender. The
    // intake queues the command, which is why OK can come before anything is carried out.
    instance.setReceiver([&intake](const QString &command) { return intake.LinkExecute(command); });

    const qint32 refId = makeDossier(QStringLiteral("100"));
    const QString search = writeFile("Command=SearchDossier\r\nType=Relatie\r\n", QStringLiteral("search.edf"));
    // The name holds a =, so the command line has two of them and must be split at the first.
    const QString open = writeFile("Command=OpenDossier\r\nType=Relatie\r\nKey=100\r\n", QStringLiteral("o=pen.edf"));
    QLocalSocket sender;
    sender.connectToServer(instance.socketPath());
    QVERIFY(sender.waitForConnected(2000));
    // Four commands in one write, each ended by a line feed. The receiving side has to split the
    // stream by lines, not by what arrives in one go.
    sender.write(("open=" + search + "\nopendossier=Relatie;12\nopen=" + open + "\nopenpostboxes=\n").toUtf8());
    // Four answers of three bytes, "OK" and a line feed, make 12.
    QTRY_VERIFY(sender.bytesAvailable() >= 12);
    QCOMPARE(sender.readAll(), QByteArray("OK\nOK\nOK\nOK\n"));
    // The sender deletes its files once they were taken.
    QVERIFY(QFile::remove(search));
    QVERIFY(QFile::remove(open));
    // The commands were accepted but none has run: until the timer is enabled the program counts
    // as still starting.
    QCOMPARE(m_target.calls, QStringList());

    // Starts the work on the queue. The files are gone by now, so the two open commands can
    // succeed only from copies the intake made when it took them.
    intake.enableTimer();
    QTRY_VERIFY(intake.startUpEnded());
    // The order in which they were sent, files and plain strings mixed.
    QCOMPARE(m_target.calls, (QStringList{"search Relatie '' 1", "open 12 Relatie",
                                          QStringLiteral("open %1 Relatie").arg(refId), "postboxes"}));
    QCOMPARE(errors(), QStringList());
    // The copies in the temporary folder are gone too.
    QCOMPARE(intake.glbDdeQueue().size(), 0);
}

void tst_CommandInterpreter::twoCommandsAddEachTabOnce()
{
    // Two programs hand the same tabs to one existing dossier at the same
    // moment, for dossier after dossier.
    constexpr int kDossiers = 12;
    for (int dossier = 1; dossier <= kDossiers; ++dossier) {
        const QString key = QString::number(500 + dossier);
        const qint32 refId = makeDossier(key);
        QVERIFY(refId > 0);
        const QString path = writeFile("Command=CreateDossier\r\nType=Relatie\r\nKey=" + key.toUtf8()
                                           + "\r\nTab=Memo;Notities\r\nTab=Brief;Post in\r\n",
                                       QStringLiteral("tabs-%1.edf").arg(dossier));
        QVERIFY(!path.isEmpty());
        // One entry for each of the two programs, made beforehand; each writes its own entry and
        // the list does not grow while they run.
        QList<QStringList> shown(2);
        runAtOnce(*m_db, 2, [&](const DbConnection &on, int program) {
            if (on.isNull())
                return;
            // Each program has its own state, target, windows and prompts, as separate processes
            // would. They meet only in the database, which is where the double tabs have to be
            // prevented.
            MainState state;
            state.glbConnection = on;
            RecordingTarget target;
            WindowFactories factories;
            SharedWindowSet windows;
            OwnPrompts prompts;
            CommandInterpreter interpreter(state, target, factories, windows, prompts);
            interpreter.fncHandleInputString(QStringLiteral("open=") + path);
            shown[program] = prompts.shown;
        });
        QCOMPARE(shown, (QList<QStringList>{{}, {}}));
        // Each tab once and with its own number. Brief;Post in is a new tab although Brief exists,
        // since type and description together make a tab.
        QCOMPARE(tabsOf(refId), (QStringList{"1:Dossier:Dossier", "2:Brief:Brieven", "3:Memo:Notities", "4:Brief:Post in"}));
    }
}

void tst_CommandInterpreter::dossierMadeByHandFoundByCommands_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("opens");
    // A key of digits and a key with letters, as commands treat the two differently: only a number
    // can also be taken for an internal id.
    for (const char *key : {"7777", "TX-77"}) {
        QTest::addRow("%s, OpenDossier", key) << key << "OpenDossier" << true;
        QTest::addRow("%s, OpenOrCreateDossier", key) << key << "OpenOrCreateDossier" << true;
        QTest::addRow("%s, CreateDossier", key) << key << "CreateDossier" << false;
    }
}

// A dossier a person made in the dossier window is the one every command
// of its key reaches; none makes it a second time.
void tst_CommandInterpreter::dossierMadeByHandFoundByCommands()
{
    QFETCH(QString, key);
    QFETCH(QString, command);
    QFETCH(bool, opens);
    CoverSheet sheet(*m_prompts);
    sheet.setDbConnection(connection());
    sheet.setDossierType(QStringLiteral("Project"));
    QVERIFY(sheet.AddNew());
    // Fields are counted from 1 here. The first field of a Project is its key, so typing it makes
    // this the dossier of that key.
    sheet.setValue(1, key);
    sheet.setValue(2, QStringLiteral("Jansen"));
    QVERIFY(sheet.fncSave());
    // Read before the sheet is closed; it is the id the command is expected to open.
    const qint32 refId = sheet.Id();
    QVERIFY(sheet.CloseObject());

    run(QStringLiteral("Command=%1\r\nType=Project\r\nKey=%2\r\n").arg(command, key).toUtf8());
    QCOMPARE(errors(), QStringList());
    QCOMPARE(value(QStringLiteral("select count(*) from tblDossierReference")).toInt(), 1);
    // CreateDossier finds the dossier as well, but opens nothing by its nature.
    QCOMPARE(m_target.calls, opens ? QStringList{QStringLiteral("open %1 Project").arg(refId)} : QStringList());
    // The command gives no values, so what the person typed must still be there.
    QCOMPARE(value(QStringLiteral("select Value2 from tblDossierReference")).toString(), QStringLiteral("Jansen"));
}

void tst_CommandInterpreter::keyOfACommandOnTheCoverSheet_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("number key") << "8888";
    QTest::newRow("text key") << "TX-88";
}

// A dossier a command made with a key and no values shows its key in its
// key field, and a person cannot give that key to another dossier.
void tst_CommandInterpreter::keyOfACommandOnTheCoverSheet()
{
    QFETCH(QString, key);
    // No Value1 line: the key reaches the key field only if the command itself fills it in.
    run(QStringLiteral("Command=CreateDossier\r\nType=Project\r\nKey=%1\r\n").arg(key).toUtf8());
    QCOMPARE(errors(), QStringList());
    const qint32 refId = value(QStringLiteral("select RefId from tblDossierReference")).toInt();
    QVERIFY(refId > 0);

    CoverSheet sheet(*m_prompts);
    sheet.setDbConnection(connection());
    sheet.setDossierType(QStringLiteral("Project"));
    sheet.setId(refId);
    QCOMPARE(sheet.OpenObject(), CoverSheet::kOpened);
    // rows() counts from 0 and setValue() from 1, so this is the same key field that setValue(1,
    // ...) writes below.
    QCOMPARE(sheet.rows().value(0).value, key);
    QCOMPARE(sheet.ExternalId(), key);
    // The description is made from the fields. Kenmerk comes first and Naam is empty, which can
    // leave spaces at the end.
    QCOMPARE(sheet.Description().trimmed(), key);
    QVERIFY(sheet.CloseObject());

    CoverSheet other(*m_prompts);
    other.setDbConnection(connection());
    other.setDossierType(QStringLiteral("Project"));
    QVERIFY(other.AddNew());
    other.setValue(1, key);
    // The save has to fail because of the key alone, and the person is told once why.
    QVERIFY(!other.fncSave());
    QCOMPARE(m_prompts->shown().size(), 1);
}


void tst_CommandInterpreter::aCommandWaitsForAnOpenUnit_data()
{
    QTest::addColumn<bool>("commit");
    QTest::newRow("the unit around it is rolled back") << false;
    QTest::newRow("the unit around it is committed") << true;
}

// A command that reaches the program while work of its own holds a unit
// open (a box inside the unit, a loop that lets events in) waits until that
// unit has ended: it never joins it, to be undone with it after its sender
// heard it was done. Its sender hears "done" once its dossier is there for
// every program.
void tst_CommandInterpreter::aCommandWaitsForAnOpenUnit()
{
    QFETCH(bool, commit);
    ModalJobs jobs;
    // The intake gets its own ModalJobs, so work left over elsewhere in the process cannot hold
    // the command back.
    CommandIntake intake(m_interpreter.get(), nullptr, jobs);
    intake.enableTimer();
    // The start-up queue has to be finished first; from then on a command is carried out as soon
    // as nothing holds it up.
    QTRY_VERIFY(intake.startUpEnded());
    QString why;
    // A second connection sees committed rows only. It stands for the other programs: what it can
    // count has really been stored.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    const QString count = QStringLiteral("select count(*) from tblDossierReference where DossierId = 99123");

    QList<InstanceChannel::Ending> endings;
    qint32 seenWhenTold = -1;
    const QString path = writeFile("Command=CreateDossier\r\nType=Relatie\r\nKey=99123\r\nValue1=99123\r\n");
    {
        // The same connection the interpreter works on, so a command carried out now would become
        // part of this unit.
        DbTransaction unit(connection());
        QVERIFY(unit.isActive());
        // LinkExecute() returns true when the command is accepted; the ending comes later through
        // the callback.
        QVERIFY(intake.LinkExecute(QStringLiteral("open=") + path, [&](const InstanceChannel::Ending &ending) {
            endings << ending;
            // Counted at the moment the sender is told. A 1 shows that the dossier was committed
            // before "done" was said, not shortly after.
            seenWhenTold = scalar(other, count).toInt();
            return true;
        }));
        // The event loop runs meanwhile, as it does under an open box.
        QTest::qWait(4 * CommandIntake::kUnitWaitMs);
        QCOMPARE(endings.size(), 0);
        // The command is still in the queue, neither dropped nor refused.
        QCOMPARE(intake.glbDdeQueue().size(), 1);
        if (commit)
            QVERIFY(unit.commit());
        else
            unit.rollback();
    }
    // Whether the unit was committed or rolled back, its end lets the command go, and the command
    // then succeeds in a unit of its own.
    QTRY_COMPARE(endings.size(), 1);
    QCOMPARE(endings.first().kind, InstanceChannel::Ending::Kind::Done);
    QCOMPARE(seenWhenTold, 1);
    // In the row with the rollback this proves that the new dossier was not undone along with the
    // unit.
    QCOMPARE(scalar(other, count).toInt(), 1);
    QCOMPARE(m_prompts->shown().size(), 0);

    // Reached inside a unit all the same (not through the intake), it is
    // refused and changes nothing.
    endings.clear();
    {
        DbTransaction unit(connection());
        QVERIFY(unit.isActive());
        // Called straight on the interpreter, past the waiting of the intake, while the unit is
        // open. The interpreter has its own check for this.
        m_interpreter->setEndingReply([&](const InstanceChannel::Ending &ending) {
            endings << ending;
            return true;
        });
        QCOMPARE(m_interpreter->fncHandleInputString(
                     QStringLiteral("open=") + writeFile("Command=CreateDossier\r\nType=Relatie\r\nKey=99124\r\n")),
                 0);
    }
    QCOMPARE(endings.size(), 1);
    QCOMPARE(endings.first().kind, InstanceChannel::Ending::Kind::Failed);
    QCOMPARE(endings.first().number, CommandInterpreter::kErrBusy);
    QCOMPARE(scalar(other, QStringLiteral("select count(*) from tblDossierReference where DossierId = 99124")).toInt(), 0);
}

void tst_CommandInterpreter::aRefusedCommandHoldsNoLaterOne_data()
{
    QTest::addColumn<bool>("heard");
    QTest::newRow("its sender hears the refusal") << true;
    QTest::newRow("its sender has gone: the program says it") << false;
}

// A command that is refused leaves no box that holds the commands after
// it: the next caller's command is carried out at once, whether the
// refusal went to its sender or to the program's user.
void tst_CommandInterpreter::aRefusedCommandHoldsNoLaterOne()
{
    QFETCH(bool, heard);
    ModalJobs jobs;
    CommandIntake intake(m_interpreter.get(), nullptr, jobs);
    intake.enableTimer();
    QTRY_VERIFY(intake.startUpEnded());
    // Makes the hub refuse the first command. The key 999999 belongs to no dossier, so it is
    // passed on as an internal id, and the hub answers with its reason.
    m_target.openResult = -1;
    m_target.whyNotOpened = QStringLiteral("Dossier 999999 van het type Relatie bestaat niet.");

    QList<InstanceChannel::Ending> first, second;
    bool secondWhileShown = false;
    // Called while the message is on the screen, that is, before the first command has returned.
    // It plays the part of a second program that sends its command just then.
    m_prompts->whileShown = [&](const ScriptedPrompts::Shown &) {
        // Another program's command while the box is open.
        m_target.openResult = 0;
        QVERIFY(intake.LinkExecute(QStringLiteral("openpostboxes=x"), [&](const InstanceChannel::Ending &ending) {
            second << ending;
            return true;
        }));
        // Waits inside the open box, so the second ending has to come without the box being
        // closed. If the box held the queue, the two seconds would run out.
        QTRY_COMPARE_WITH_TIMEOUT(second.size(), 1, 2000);
        // A failed check inside this function leaves only the function, not the test. The flag is
        // reached when all went well, and is checked at the end.
        secondWhileShown = true;
    };
    QVERIFY(intake.LinkExecute(QStringLiteral("open=")
                                   + writeFile("Command=OpenDossier\r\nType=Relatie\r\nKey=999999\r\n"),
                               [&](const InstanceChannel::Ending &ending) {
                                   // The row decides what the first sender answers: true keeps the
                                   // box away, false makes the program show it and so calls
                                   // whileShown.
                                   first << ending;
                                   return heard;
                               }));
    QTRY_COMPARE(first.size(), 1);
    QCOMPARE(first.first().kind, InstanceChannel::Ending::Kind::Failed);
    QVERIFY2(first.first().text.contains(m_target.whyNotOpened), qPrintable(first.first().text));
    // No box appears when the sender heard the refusal, so the second command is sent here, right
    // after the first has ended.
    if (heard) {
        QCOMPARE(m_prompts->shown().size(), 0);
        m_target.openResult = 0;
        QVERIFY(intake.LinkExecute(QStringLiteral("openpostboxes=x"), [&](const InstanceChannel::Ending &ending) {
            second << ending;
            return true;
        }));
        QTRY_COMPARE(second.size(), 1);
    } else {
        // Waits for the box, because the sender is told before the message is shown.
        QTRY_COMPARE(m_prompts->shown().size(), 1);
        QCOMPARE(m_prompts->shown().first().text, m_target.whyNotOpened);
        QVERIFY(secondWhileShown);
    }
    QCOMPARE(second.first().kind, InstanceChannel::Ending::Kind::Done);
    // The refused opening was noted as a call too, so the last one is looked at, not the whole
    // list.
    QCOMPARE(m_target.calls.last(), QStringLiteral("postboxes"));
    QVERIFY(intake.glbDdeQueue().isEmpty());
    // The function refers to local variables of this test, while m_prompts lives until cleanup().
    // It has to go before they do.
    m_prompts->whileShown = {};
    m_target.openResult = 0;
}

// As the class stands in this source file, its moc code is included right after the entry point.
// Without that include the class with Q_OBJECT would not link.
ARCHIVON_TEST_GUILESS_MAIN(tst_CommandInterpreter)
#include "tst_CommandInterpreter.moc"
