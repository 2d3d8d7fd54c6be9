/*
 * Checks the options page against the places it keeps its values: the settings table in the shared
 * database, the per-user store and, for the local database, an INI file. init() sets up a
 * temporary home and registers the per-user store and the identity for the whole process;
 * options() then builds a page and loads it. A test changes values through edit(), saves with
 * cmdSaveFileLocations_Click() and reads the result straight from the stores through shared() and
 * perUser(), so that it does not rely on what the page says of itself. Questions are answered from
 * a queue that has to be filled before the call that asks.
 */
#include "DocumentSizeLimit.h"
#include "PrivateProfile.h"
#include "ProgramOptions.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "clsSettings.h"
#include "modDataBase.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

// The page "Overigen": what it shows of the stores, what a save writes
// where, the folder buttons and their questions, and who may change it.
class tst_ProgramOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void loadShowsTheStores_data();
    void loadShowsTheStores();
    void saveWritesBothStores();
    void emptyPathsKeepTheStoredOnes();
    void documentLimit_data();
    void documentLimit();
    void missingFoldersAreSaid_data();
    void missingFoldersAreSaid();
    void folderButtons();
    void needsTheRights();
    void localDatabase_data();
    void localDatabase();
    void localDocumentFolderIsItsOwn();

private:
    // Both readers return "<absent>" for a key that is not there, so that a missing value can be
    // told from one stored empty.
    QString shared(const char *section, const char *key) const;
    QString perUser(const char *application, const char *section, const char *key) const;
    void setShared(const char *section, const char *key, const QString &value);
    void setPerUser(const char *key, const QString &value);
    // The page keeps the pointer in its callback, so a bool passed here has to outlive the page.
    std::unique_ptr<ProgramOptions> options(bool *pending = nullptr);

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_home;
    // Owned here, while UserSettingsStore holds a plain pointer to it. That pointer has to be
    // cleared before this object goes.
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_ProgramOptions::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_home = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_home->path());
    // From here on, code that asks for the process-wide store gets the one in the temporary home,
    // not the settings of the person running the tests.
    UserSettingsStore::setInstance(m_store.get());
    UserIdentity::instance().reset();
    // The identity is shared by the whole process too, so it gets this test's database and a fixed
    // logon name after the reset.
    UserIdentity::instance().setDbConnection(m_db->connection());
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("anna"); });
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_ProgramOptions::cleanup()
{
    m_prompts.reset();
    // The process-wide pointers are cleared first and the objects behind them destroyed
    // afterwards. The other way round, the shared instances would for a while refer to a store and
    // a database that are gone.
    UserSettingsStore::setInstance(nullptr);
    UserIdentity::instance().setLogonSource({});
    UserIdentity::instance().setDbConnection(DbConnection());
    UserIdentity::instance().reset();
    m_store.reset();
    m_home.reset();
    m_db.reset();
}

QString tst_ProgramOptions::shared(const char *section, const char *key) const
{
    // A fresh settings object per read, tied to the test database, so the value does not come from
    // an object the page has been using.
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QString value;
    return settings.GetSetting(QLatin1String(section), QLatin1String(key), value, true) ? value : QStringLiteral("<absent>");
}

QString tst_ProgramOptions::perUser(const char *application, const char *section, const char *key) const
{
    bool found = false;
    const QString value = m_store->value(QLatin1String(application), QLatin1String(section), QLatin1String(key), &found);
    return found ? value : QStringLiteral("<absent>");
}

void tst_ProgramOptions::setShared(const char *section, const char *key, const QString &value)
{
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    // A QVERIFY in a helper returns from the helper only. The test is marked as failed but runs
    // on.
    QVERIFY(settings.SaveSetting(QLatin1String(section), QLatin1String(key), value));
}

void tst_ProgramOptions::setPerUser(const char *key, const QString &value)
{
    // The application and section are the ones options() hands to setRegistry(). If they differed,
    // the page would not see the values stored here.
    QVERIFY(m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QLatin1String(key), value));
}

std::unique_ptr<ProgramOptions> tst_ProgramOptions::options(bool *pending)
{
    auto made = std::make_unique<ProgramOptions>(*m_prompts);
    made->setContext({.connection = m_db->connection()});
    made->setRegistry(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"));
    // The callback is attached before the load, so a test can also see what loading itself
    // reports.
    if (pending)
        made->setChanged([pending](bool changed) { *pending = changed; });
    made->fncLoad();
    return made;
}

void tst_ProgramOptions::loadShowsTheStores_data()
{
    // In the three text columns a null string means "store nothing", which differs from storing an
    // empty text.
    QTest::addColumn<QString>("tray");
    QTest::addColumn<QString>("doubles");
    QTest::addColumn<QString>("country");
    QTest::addColumn<bool>("inTray");
    QTest::addColumn<int>("openOption");
    QTest::addColumn<int>("countryOption");

    // The defaults: not in the tray, open choice 2 and country 1, which is NL.
    QTest::newRow("nothing stored: the defaults") << QString() << QString() << QString() << false << 2 << 1;
    QTest::newRow("tray, ask, UK") << "1" << "0" << "UK" << true << 0 << 2;
    // The rows together show the country numbers: NL is 1, UK 2, GE 3 and FR 4, with 0 for a code
    // that is not listed.
    QTest::newRow("any number but 0 is the tray; country in any case") << "7" << "1" << "fr" << true << 1 << 4;
    QTest::newRow("a country not listed selects none") << "0" << "2" << "de" << false << 2 << 0;
    // The valid open choices are 0 to 2, so 5 falls back to 2.
    QTest::newRow("an open choice out of range shows the default") << "0" << "5" << "GE" << false << 2 << 3;
    // A failed conversion to a number gives 0, and 0 is a valid open choice ("ask"). The text has
    // to be recognised as no number, or "abc" would quietly select it.
    QTest::newRow("an open choice that is no number shows the default") << "x" << "abc" << "NL" << false << 2 << 1;
}

void tst_ProgramOptions::loadShowsTheStores()
{
    QFETCH(QString, tray);
    QFETCH(QString, doubles);
    QFETCH(QString, country);
    QFETCH(bool, inTray);
    QFETCH(int, openOption);
    QFETCH(int, countryOption);
    // isNull() and not isEmpty(): a row without a value must leave the key out of the store
    // altogether.
    if (!tray.isNull())
        setPerUser("ShowInSysTray", tray);
    if (!doubles.isNull())
        setPerUser("OpenDoubles", doubles);
    if (!country.isNull())
        setPerUser("Country", country);
    setShared("Storage", "DocumentPath", QStringLiteral("/srv/documenten"));
    // Stored under a name in lower case, while the save test reads the same setting as "Karvel".
    // The store finds names in either case.
    QVERIFY(m_store->setValue(QStringLiteral("karvel"), QStringLiteral("Mail"), QStringLiteral("Subject"),
                              QStringLiteral("Uw dossier")));

    // Starts as true on purpose. It ends as false only if the load really calls the callback with
    // false; had it started as false, a callback that never came would pass as well.
    bool pending = true;
    const auto page = options(&pending);
    const ProgramOptions::Values &v = page->values();
    QCOMPARE(v.optSysTray, inTray);
    QCOMPARE(v.optOpenDossier, openOption);
    QCOMPARE(v.optCountry, countryOption);
    QCOMPARE(v.txtDir, QStringLiteral("/srv/documenten"));
    QCOMPARE(v.txtImportPath, QString());
    QCOMPARE(v.txtSubject, QStringLiteral("Uw dossier"));
    QVERIFY(!v.chkUsers);
    // Opening the page and leaving it asks nothing.
    QVERIFY(!pending);
    // The box with the document folder starts locked. folderButtons() shows what unlocks it.
    QVERIFY(!page->txtDirEnabled());
}

void tst_ProgramOptions::saveWritesBothStores()
{
    bool pending = false;
    const auto page = options(&pending);
    // All the changes are made in one edit(), which reports through the callback once the values
    // differ.
    page->edit([](ProgramOptions::Values &v) {
        v.txtTemplatePath = QStringLiteral("/srv/sjablonen");
        v.txtQueuePath = QStringLiteral("/srv/scans");
        v.optSysTray = true;
        v.chkUsers = true;
        v.chkSpeedOpen = true;
        v.optOpenDossier = 0;
        v.optCountry = 3;
        v.txtSubject = QStringLiteral("Onderwerp 'x'");
        v.txtBody = QStringLiteral("Regel 1\nRegel 2");
        v.txtMailFolder = QStringLiteral("Verzonden");
    });
    QVERIFY(pending);
    QVERIFY(page->cmdSaveFileLocations_Click());
    QVERIFY(!pending);
    // A new language takes effect at the next start, and the user is told.
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.contains(QStringLiteral("Archivon")));
    m_prompts->clear();

    // The folders go to the shared table, where they hold for everyone. The display choices and
    // the mail texts go to the user's own store.
    QCOMPARE(shared("Template", "Path"), QStringLiteral("/srv/sjablonen"));
    QCOMPARE(shared("DossierSettings", "ScanQueue"), QStringLiteral("/srv/scans"));
    QCOMPARE(perUser("ArchivonDesk", "Settings", "ShowInSysTray"), QStringLiteral("1"));
    QCOMPARE(perUser("ArchivonDesk", "Settings", "ShowDistCont"), QStringLiteral("1"));
    QCOMPARE(perUser("ArchivonDesk", "Settings", "ShowSpeedOpen"), QStringLiteral("1"));
    QCOMPARE(perUser("ArchivonDesk", "Settings", "OpenDoubles"), QStringLiteral("0"));
    // The country is stored as its code and not as the number on the page: 3 becomes GE.
    QCOMPARE(perUser("ArchivonDesk", "Settings", "Country"), QStringLiteral("GE"));
    // The apostrophe and, in the body below, the line break have to come back unchanged, so
    // neither may be cut off or altered on its way to the store and back.
    QCOMPARE(perUser("Karvel", "Mail", "Subject"), QStringLiteral("Onderwerp 'x'"));
    QCOMPARE(perUser("Karvel", "Mail", "Body"), QStringLiteral("Regel 1\nRegel 2"));
    QCOMPARE(perUser("karvel", "mail", "Folder"), QStringLiteral("Verzonden"));

    // Read back as another window would.
    const auto again = options();
    // Compares all values of a newly loaded page with those of the one that saved. A field written
    // under one key and read from another would show up here.
    QCOMPARE(again->values(), page->values());
    // The same language again says nothing.
    page->edit([](ProgramOptions::Values &v) { v.chkUsers = false; });
    QVERIFY(page->cmdSaveFileLocations_Click());
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_ProgramOptions::emptyPathsKeepTheStoredOnes()
{
    setShared("DossierSettings", "ImportDocumentsPath", QStringLiteral("/srv/import"));
    setPerUser("Country", QStringLiteral("de"));
    QVERIFY(m_store->setValue(QStringLiteral("karvel"), QStringLiteral("Mail"), QStringLiteral("Subject"),
                              QStringLiteral("oud")));
    const auto page = options();
    // The code "de" is not on the list, so no country is selected. That 0 has to mean "leave the
    // stored one alone" at the save below.
    QCOMPARE(page->values().optCountry, 0);
    page->edit([](ProgramOptions::Values &v) {
        v.txtImportPath.clear();
        v.txtSubject.clear();
    });
    QVERIFY(page->cmdSaveFileLocations_Click());
    // An empty path box never clears a path; an empty subject is written;
    // a country the page does not know stays as it was.
    QCOMPARE(shared("DossierSettings", "ImportDocumentsPath"), QStringLiteral("/srv/import"));
    // Empty and not "<absent>": the key is still there, with an empty text. Clearing the subject
    // is a real choice, unlike clearing a path.
    QCOMPARE(perUser("karvel", "Mail", "Subject"), QString());
    QCOMPARE(perUser("ArchivonDesk", "Settings", "Country"), QStringLiteral("de"));

    // Without a stored country the page shows NL, and a save writes it.
    QVERIFY(m_store->remove(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country")));
    const auto fresh = options();
    QCOMPARE(fresh->values().optCountry, 1);
    fresh->edit([](ProgramOptions::Values &v) { v.chkUsers = true; });
    QVERIFY(fresh->cmdSaveFileLocations_Click());
    QCOMPARE(perUser("ArchivonDesk", "Settings", "Country"), QStringLiteral("NL"));
}

void tst_ProgramOptions::documentLimit_data()
{
    QTest::addColumn<QString>("stored"); // the setting before, null for none
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("storedAfter");
    // Saving the default unchanged writes no setting, so the table does not fix a number that
    // nobody chose.
    QTest::newRow("none set shows the default") << QString() << "1024" << "1024" << true << "<absent>";
    // Blanks around the number are dropped before it is checked and stored.
    QTest::newRow("a new limit is stored") << QString() << "1024" << " 200 " << true << "200";
    QTest::newRow("a stored limit is shown") << "50" << "50" << "4096" << true << "4096";
    QTest::newRow("a stored text that is no number shows the default") << "veel" << "1024" << "10" << true << "10";
    QTest::newRow("zero is refused") << "50" << "50" << "0" << false << "50";
    // The text has to be a whole number from end to end. Reading just the leading 1 would set a
    // limit of one megabyte.
    QTest::newRow("no number is refused") << "50" << "50" << "1 GB" << false << "50";
    // The limit is used in bytes: 99999999999999 times 1048576 is about 10 to the power 20, while
    // a signed 64-bit number ends near 9.2 times 10 to the power 18. The product would overflow,
    // so the input is refused before it is stored.
    QTest::newRow("more than a size can hold is refused") << "50" << "50" << "99999999999999" << false << "50";
}

// The largest document the office stores: shown on the page, the default
// while none is set, and stored only as a whole number of megabytes.
void tst_ProgramOptions::documentLimit()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, typed);
    QFETCH(bool, saved);
    QFETCH(QString, storedAfter);
    if (!stored.isNull())
        setShared("Storage", "MaxDocumentMB", stored);
    const auto page = options();
    QCOMPARE(page->values().txtMaxDocumentMB, shown);
    page->edit([&typed](ProgramOptions::Values &v) { v.txtMaxDocumentMB = typed; });
    // A refused number stops the save and leaves the old setting in place, with one message to say
    // so.
    QCOMPARE(page->cmdSaveFileLocations_Click(), saved);
    QCOMPARE(shared("Storage", "MaxDocumentMB"), storedAfter);
    QCOMPARE(m_prompts->shown().size(), saved ? 0 : 1);
    // The limit as other code reads it, in bytes: a typed 200 gives 209715200. In the row that
    // stores nothing the same function has to return the default, 1024 megabytes.
    if (saved)
        QCOMPARE(DocumentSizeLimit::fncMostBytes(m_db->connection()),
                 typed.trimmed().toLongLong() * 1024 * 1024);
}

void tst_ProgramOptions::missingFoldersAreSaid_data()
{
    QTest::addColumn<QString>("box");   // "dir" or "import"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    // Yes saves the path although the folder is missing, and No stops the save. The question is a
    // warning, not a ban.
    QTest::newRow("image folder missing, kept anyway") << "dir" << int(prompt::Yes) << true;
    QTest::newRow("image folder missing, not saved") << "dir" << int(prompt::No) << false;
    QTest::newRow("import folder missing, not saved") << "import" << int(prompt::No) << false;
}

void tst_ProgramOptions::missingFoldersAreSaid()
{
    QFETCH(QString, box);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    // A path inside the temporary home that is not created, so it is certain to be missing on any
    // machine.
    const QString missing = m_home->filePath(QStringLiteral("not-there"));
    bool pending = false;
    const auto page = options(&pending);
    page->edit([&](ProgramOptions::Values &v) {
        (box == QLatin1String("dir") ? v.txtDir : v.txtImportPath) = missing;
    });
    m_prompts->answerNext(answer);
    QCOMPARE(page->cmdSaveFileLocations_Click(), saved);
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY(m_prompts->shown().first().text.startsWith(QStringLiteral("De map %1 bestaat niet.").arg(missing)));
    // After No the change is still waiting on the page, so the person can correct the path and
    // save again.
    QCOMPARE(pending, !saved);
    QCOMPARE(shared(box == QLatin1String("dir") ? "Storage" : "DossierSettings",
                    box == QLatin1String("dir") ? "DocumentPath" : "ImportDocumentsPath"),
             saved ? missing : QStringLiteral("<absent>"));

    // A folder that is there is taken without a word.
    m_prompts->clear();
    // Both boxes are filled, because either may still hold the missing folder from the first half
    // and would bring the question back.
    page->edit([this](ProgramOptions::Values &v) { v.txtDir = m_home->path(); v.txtImportPath = m_home->path(); });
    QVERIFY(page->cmdSaveFileLocations_Click());
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_ProgramOptions::folderButtons()
{
    bool pending = false;
    const auto page = options(&pending);
    // The image folder: a question first; No opens no picker and leaves the
    // box locked.
    m_prompts->answerNext(prompt::No);
    page->btnSelectImagePath_Click();
    QVERIFY(m_prompts->folderDialogs().isEmpty());
    QVERIFY(!page->txtDirEnabled());
    QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Bevestigen wijzigen pad voor images"));
    QCOMPARE(m_prompts->shown().first().text,
             QStringLiteral("Indien u dit pad wijzigt kunnen oude documenten verloren gaan.\r\n"
                            "Weet u zeker dat u dit pad wilt aanpassen?"));
    // Yes unlocks the box; a cancelled picker changes nothing.
    m_prompts->answerNext(prompt::Yes);
    page->btnSelectImagePath_Click();
    QVERIFY(page->txtDirEnabled());
    QCOMPARE(m_prompts->folderDialogs().last().title,
             QStringLiteral("Selecteer de map waarin de mappen met images zich bevinden"));
    // Unlocking the box is not a change in itself, so leaving the page now would not ask to save.
    QVERIFY(!pending);
    // A chosen folder fills its box and marks the page.
    m_prompts->chooseFolderNext(QStringLiteral("/srv/scans"));
    // The folders chosen from here on need not exist. Picking one only fills the box; the check on
    // missing folders belongs to the save, which this test does not do.
    page->btnSelectQueuePath_Click();
    QCOMPARE(page->values().txtQueuePath, QStringLiteral("/srv/scans"));
    QVERIFY(pending);
    // The import folder has a question of its own before the picker, so an answer is queued as
    // well as a folder.
    m_prompts->answerNext(prompt::Yes);
    m_prompts->chooseFolderNext(QStringLiteral("/srv/import"));
    page->btnImportPath_Click();
    QCOMPARE(page->values().txtImportPath, QStringLiteral("/srv/import"));
    QCOMPARE(m_prompts->shown().last().title, QStringLiteral("Bevestigen wijzigen importpad"));
    m_prompts->chooseFolderNext(QStringLiteral("/srv/sjablonen"));
    page->btnSelectPath_Click();
    QCOMPARE(page->values().txtTemplatePath, QStringLiteral("/srv/sjablonen"));
}

void tst_ProgramOptions::needsTheRights()
{
    setShared("Template", "Path", QStringLiteral("/srv/oud"));
    bool pending = false;
    const auto page = options(&pending);
    // Without "UpdateDossierType" the template path stays.
    page->setAllowUpdate(false);
    page->edit([](ProgramOptions::Values &v) { v.txtTemplatePath = QStringLiteral("/srv/nieuw"); });
    // The edit touched nothing but the template path. The page keeps the old value, so there is no
    // difference to report.
    QVERIFY(!pending);
    page->btnSelectPath_Click();
    QVERIFY(m_prompts->folderDialogs().isEmpty());
    // Without "EditSettings" nothing changes and a save is refused.
    page->setAllowEdit(false);
    // The lambda may set what it likes: without the right the page does not take over the result,
    // as the check on chkUsers below shows.
    page->edit([](ProgramOptions::Values &v) { v.chkUsers = true; });
    QVERIFY(!pending);
    QVERIFY(!page->values().chkUsers);
    QVERIFY(!page->cmdSaveFileLocations_Click());
    QCOMPARE(m_prompts->shown().last().text, QStringLiteral("U heeft geen recht om de instellingen te wijzigen."));
    QCOMPARE(perUser("ArchivonDesk", "Settings", "ShowDistCont"), QStringLiteral("<absent>"));
    // Neither the edit without the one right nor the save without the other has reached the shared
    // table.
    QCOMPARE(shared("Template", "Path"), QStringLiteral("/srv/oud"));
}

void tst_ProgramOptions::localDatabase_data()
{
    // "missing" creates no file at all, while "empty" creates one of zero bytes. Both are turned
    // into a database, but a file with other content is not.
    QTest::addColumn<QString>("file"); // "missing", "empty", "program's", "letter", "shared"
    // The button sets the database at once, whereas a typed path waits for the save. Both ways
    // have to apply the same checks.
    QTest::addColumn<bool>("typed");   // typed into the box and saved, else chosen with the button
    QTest::addColumn<bool>("named");
    QTest::newRow("a new file: made and named") << "missing" << false << true;
    QTest::newRow("a new file typed into the box: made and named") << "missing" << true << true;
    QTest::newRow("an empty file: made and named") << "empty" << false << true;
    QTest::newRow("a database of the program: named as it is") << "program's" << false << true;
    QTest::newRow("a database of the program typed into the box") << "program's" << true << true;
    QTest::newRow("a letter: refused and left alone") << "letter" << false << false;
    QTest::newRow("a letter typed into the box: refused, still pending") << "letter" << true << false;
    QTest::newRow("the shared database itself: refused") << "shared" << false << false;
}

void tst_ProgramOptions::localDatabase()
{
    QFETCH(QString, file);
    QFETCH(bool, typed);
    QFETCH(bool, named);
    // The INI starts with a key of its own, so that the end of the test can show it is kept when
    // the local database is added.
    const QString ini = m_home->filePath(QStringLiteral("archivondesk.ini"));
    {
        // The inner block closes the file, so its text is on disk before the page reads it.
        QFile written(ini);
        QVERIFY(written.open(QIODevice::WriteOnly));
        written.write("[settings]\narchivondb=/srv/kantoor.db\n");
    }
    QString path = m_home->filePath(QStringLiteral("lokaal.db"));
    QByteArray content;
    if (file == QLatin1String("letter"))
        content = "Beste klant,\n";
    if (file == QLatin1String("empty") || file == QLatin1String("letter")) {
        QFile made(path);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.write(content);
    } else if (file == QLatin1String("program's")) {
        // One made before a local database got a document folder of its
        // own: it gets one now.
        QString why;
        const DbConnection made = DbConnection::openSqlite(path, &why, {.createIfMissing = true});
        QVERIFY2(bringToCurrentSchema(made, &why), qPrintable(why));
    } else if (file == QLatin1String("shared")) {
        // Choosing the working database itself is possible only when that is a file. On a server
        // engine the row is skipped, not passed.
        if (m_db->engine() != DbEngine::Sqlite)
            QSKIP("A server database is no file.");
        path = m_db->connection().databaseName();
    }
    // Takes path by reference and so follows the change made for "shared" above. A file that does
    // not exist gives empty bytes.
    const auto bytes = [&path] {
        QFile read(path);
        return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray();
    };
    const QByteArray before = bytes();

    bool pending = false;
    std::unique_ptr<ProgramOptions> page = options(&pending);
    // options() has already loaded the page without this INI file, so it has to be loaded again
    // after the path is set.
    page->setIniPath(ini);
    page->fncLoad();
    QVERIFY(page->localDatabase().isEmpty());
    QVERIFY(page->values().txtLocalDb.isEmpty());
    // Enter at the question for the document folder.
    if (typed) {
        page->edit([&path](ProgramOptions::Values &v) { v.txtLocalDb = path; });
        QVERIFY(pending);
        // The save as a whole succeeds or fails with the local database: a refused file makes it
        // return false and leaves the page pending.
        QCOMPARE(page->cmdSaveFileLocations_Click(), named);
        // Refused, the typed path stays on the page to be mended.
        QCOMPARE(pending, !named);
        QCOMPARE(page->values().txtLocalDb, path);
    } else {
        m_prompts->chooseFileNext(path);
        QCOMPARE(page->cmdLocalDatabase_Click(), named);
    }
    // One message either way: the confirmation or the reason for the refusal.
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(page->localDatabase(), named ? path : QString());
    if (!named) {
        // A refused file must be the same to the last byte, for it may be someone's letter or the
        // office's shared database.
        QCOMPARE(bytes(), before);
        return;
    }
    QCOMPARE(page->values().txtLocalDb, path);
    // Said when it takes effect; made at the current version; the INI's
    // other keys kept.
    QVERIFY2(m_prompts->shown().first().text.contains(QLatin1String("vanaf de volgende start")),
             qPrintable(m_prompts->shown().first().text));
    QString why;
    // Opened without createIfMissing, so this succeeds only if the page has made the file.
    const DbConnection local = DbConnection::openSqlite(path, &why);
    QVERIFY2(!local.isNull(), qPrintable(why));
    // The number is written out here and has to move along when the schema gets a new version.
    QCOMPARE(schemaVersion(local), QStringLiteral("1.1.8"));
    QCOMPARE(PrivateProfile(ini).value(QStringLiteral("settings"), QStringLiteral("archivondb")),
             QStringLiteral("/srv/kantoor.db"));
    // Its own document folder, beside it, asked for with that default.
    QCOMPARE(m_prompts->asked().size(), 1);
    const QString documents = m_home->filePath(QStringLiteral("Documenten"));
    QCOMPARE(scalar(local, QStringLiteral("select Value from tblSettings where Section = 'Storage' and SKey = 'DocumentPath'"))
                 .toString(),
             documents);
    // The folder is not only recorded in the local database's settings but also created on disk.
    QVERIFY(QFileInfo(documents).isDir());
}

// A local database whose document folder would be the working database's:
// another folder is proposed, one typed that lies in the shared store is
// refused, and a question left without an answer names no local database.
void tst_ProgramOptions::localDocumentFolderIsItsOwn()
{
    const QString ini = m_home->filePath(QStringLiteral("archivondesk.ini"));
    // This local variable hides the member function shared(), which therefore cannot be called by
    // its short name in this test.
    const QString shared = m_home->filePath(QStringLiteral("Documenten"));
    // The working database already uses "Documenten" in the same folder as the new file, which is
    // just what localDatabase() sees proposed. The proposal has to step aside here.
    setShared("Storage", "DocumentPath", shared);
    std::unique_ptr<ProgramOptions> page = options();
    page->setIniPath(ini);
    const QString path = m_home->filePath(QStringLiteral("ArchivonLocalDb.db"));

    m_prompts->typeNext(QString()); // the question cancelled
    // Without a document folder the whole choice is dropped: the call returns false, and no local
    // database is named.
    QVERIFY(!page->fncSetLocalDatabase(path));
    QCOMPARE(m_prompts->asked().size(), 1);
    QVERIFY(page->localDatabase().isEmpty());
    QVERIFY2(m_prompts->shown().last().text.contains(QLatin1String("geen map voor documenten")),
             qPrintable(m_prompts->shown().last().text));

    m_prompts->clear();
    // Not the shared folder itself but one inside it. A check on equal paths alone would let this
    // through and mix local documents into the shared store.
    m_prompts->typeNext(shared + QStringLiteral("/lokaal"));
    // Then Enter: the folder proposed.
    QVERIFY(page->fncSetLocalDatabase(path));
    // The refused folder and the accepted one: after a refusal the question is put again instead
    // of giving up.
    QCOMPARE(m_prompts->asked().size(), 2);
    QVERIFY2(m_prompts->shown().first().text.contains(QLatin1String("gedeelde database")),
             qPrintable(m_prompts->shown().first().text));
    // The check comes before the folder is made, so a refused path leaves nothing behind in the
    // shared store.
    QVERIFY(!QFileInfo::exists(shared + QStringLiteral("/lokaal")));
    QString why;
    const DbConnection local = DbConnection::openSqlite(path, &why);
    // The name proposed instead is the usual one with the file's base name added:
    // ArchivonLocalDb.db gives "Documenten ArchivonLocalDb".
    QCOMPARE(scalar(local, QStringLiteral("select Value from tblSettings where Section = 'Storage' and SKey = 'DocumentPath'"))
                 .toString(),
             m_home->filePath(QStringLiteral("Documenten ArchivonLocalDb")));
    QCOMPARE(page->localDatabase(), path);
}

ARCHIVON_TEST_GUI_MAIN(tst_ProgramOptions)
#include "tst_ProgramOptions.moc"
