#include "ArchivonDocumentStore.h"
#include "CabinetOffice.h"
#include "DocumentView.h"
#include "DossierWindowLogic.h"
#include "FileHandling.h"
#include "RecordingHost.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "StartUp.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "clsSettings.h"
#include "modData.h"
#include "modDossierFunctions.h"
#include "modKeyIndexes.h"
#include "../worklink/OfflineOffice.h"
#include "clsTranslate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

// The start-up on a real database: a SQLite file named in the INI file,
// or the MariaDB server reached through a data source in odbc.ini.
class tst_MainStartUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startsOnTheDatabase();
    void newFileOfficeFromNothing();
    void noDocumentFolderIsSaid();
    void serverPasswordIsAskedOnce();
    void identifierIsWrittenOnce();
    void interruptedImportIsSaid();
    void upgradeThatStopsEndsTheStart();
    void importOffer_data();
    void importOffer();
    void localDossiers_data();
    void localDossiers();
    void offlineWorkIsKept_data();
    void offlineWorkIsKept();
    void unreadableWaitingListIsSaid();

private:
    // Points the program at the test database: the INI file for SQLite, a
    // data source for MariaDB (withPassword: the source names its password).
    // A file database is brought to the current schema first unless
    // asIs is set.
    void configure(bool withPassword, bool asIs = false);
    QString identifiers(const DbConnection &connection) const;
    // Stores a letter into the first tab of a new dossier through the
    // document view and store the dossier window uses: AddFiles' result,
    // or -1 when the dossier could not be made.
    qint32 storeALetter(const DbConnection &connection, clsTranslate *translate, PromptService &prompts);
    // The start-up's services: the test's INI file, no daily backup.
    MainStartUp::Services services() const
    {
        MainStartUp::Services services;
        services.dbSeams = m_seams;
        return services;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<TestDatabase> m_db;
    DbLocation::Seams m_seams;
};

void tst_MainStartUp::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    qputenv("HOME", QFile::encodeName(m_dir->path()));
    qputenv("ODBCINI", QFile::encodeName(m_dir->filePath(QStringLiteral("odbc.ini"))));
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    UserIdentity::instance().reset();
    UserIdentity::instance().setDbConnection(DbConnection());
    QString why;
    m_db = TestDatabase::create(&why);
    QVERIFY2(m_db, qPrintable(why));
    m_seams = DbLocation::Seams();
    m_seams.iniPath = m_dir->filePath(QStringLiteral("archivondesk.ini"));
    m_seams.fixDatabase = [](const QString &) { return 0; };
}

void tst_MainStartUp::cleanup()
{
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
    m_db.reset();
}

void tst_MainStartUp::configure(bool withPassword, bool asIs)
{
    if (m_db->engine() == DbEngine::Sqlite) {
        // The program opens its own connection to the file.
        const QString file = m_db->connection().databaseName();
        QString why;
        if (!asIs)
            QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
        QFile ini(m_seams.iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[settings]\narchivondb=" + QFile::encodeName(file) + "\n");
        return;
    }
    QFile odbc(m_dir->filePath(QStringLiteral("odbc.ini")));
    QVERIFY(odbc.open(QIODevice::WriteOnly));
    QByteArray text = "[ArchivonDb]\nDriver=MariaDB Unicode\nServer=" + qgetenv("ARCHIVON_TEST_MYSQL_HOST")
        + "\nPort=" + qgetenv("ARCHIVON_TEST_MYSQL_PORT") + "\nDatabase="
        + m_db->connection().databaseName().toUtf8() + "\nUser=" + qgetenv("ARCHIVON_TEST_MYSQL_USER") + "\n";
    if (withPassword)
        text += "Password=" + qgetenv("ARCHIVON_TEST_MYSQL_PASSWORD") + "\n";
    // An external server that opens, as the one dossiers would be
    // forwarded to.
    text += "[ArchivonExS]\nDriver=MariaDB Unicode\nServer=" + qgetenv("ARCHIVON_TEST_MYSQL_HOST") + "\nPort="
        + qgetenv("ARCHIVON_TEST_MYSQL_PORT") + "\nDatabase=" + m_db->connection().databaseName().toUtf8()
        + "\nUser=" + qgetenv("ARCHIVON_TEST_MYSQL_USER") + "\nPassword=" + qgetenv("ARCHIVON_TEST_MYSQL_PASSWORD")
        + "\n";
    odbc.write(text);
}

qint32 tst_MainStartUp::storeALetter(const DbConnection &connection, clsTranslate *translate, PromptService &prompts)
{
    // A new dossier of a new type, and the view of its first tab.
    QString why;
    if (!CabinetOffice::addTypes(connection, {{"Klant", "Klanten", "", "", "", ""}}, &why))
        return -1;
    RecordsetPtr row;
    if (modDossierFunctions::fncCreateDossierRecord(connection, QStringLiteral("Klant"), QStringLiteral("1001"),
                                                    QStringList{QStringLiteral("Jansen")}, true, nullptr, row, QString())
        != 0)
        return -1;
    const qint32 tab = scalar(connection, QStringLiteral("select RefTabId from tblDossierRefTabs where DossierReferenceId = ?"),
                              {row->Fields(QStringLiteral("RefId")).Value()})
                           .toInt();
    const QString letter = m_dir->filePath(QStringLiteral("brief.txt"));
    QFile written(letter);
    if (tab <= 0 || !written.open(QIODevice::WriteOnly) || written.write("Beste klant") <= 0)
        return -1;
    written.close();
    ArchivonDocumentStore store;
    DocumentView view(prompts);
    view.setDocumentStore(&store);
    view.setContext({.connection = connection, .translate = translate});
    if (view.OpenOrCreate(dossierwindow::fncTreeKey(QStringLiteral("Klant"), tab), QStringLiteral("t"), {}, {}, {}) != 0)
        return -1;
    return view.AddFiles({letter});
}

QString tst_MainStartUp::identifiers(const DbConnection &connection) const
{
    QStringList values;
    RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select Value from tblSettings where Section = 'Unique' and SKey = 'Identifier'"), ado::adCmdText,
        connection);
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        values << rs->Fields(0).Value().toString();
    return values.join(QLatin1Char('|'));
}

void tst_MainStartUp::startsOnTheDatabase()
{
    configure(true);
    ScriptedPrompts prompts;
    // An empty server database gets its schema now and offers an import,
    // which is declined here.
    prompts.answerNext(prompt::Cancel);
    MainState state;
    RecordingHost host;
    MainStartUp startUp(state, host, prompts, services());

    const LoadOutcome outcome = startUp.Form_Load();
    QCOMPARE(int(outcome.kind), int(LoadOutcome::Running));
    const bool server = m_db->engine() == DbEngine::MySql;
    QCOMPARE(state.glbDbMode, 3);
    QCOMPARE(state.glbIsServerDb, server);
    QCOMPARE(state.glbIsMySql, server);
    QCOMPARE(startUp.newDatabase(), server);
    QVERIFY(state.glbConnection.isOpen());
    // The identity and the rights work on the one connection from the start.
    QVERIFY(UserIdentity::instance().dbConnection() == state.glbConnection);
    QVERIFY(state.glbUserAuth && state.glbUserAuth->dbConnection() == state.glbConnection);
    QVERIFY(state.glbTranslate && state.glbTranslate->Loaded());
    // The external server opens, but nothing here can forward a dossier
    // to it: the dossiers do not offer it.
    QVERIFY(!state.glbExServerActive);

    QCOMPARE(scalar(state.glbConnection, QStringLiteral("select Value from tblSettings where Section = 'Build' "
                                                        "and SKey = 'DbVersion'"))
                 .toString(),
             QStringLiteral("1.1.8"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(identifiers(state.glbConnection)).hasMatch());
    bool found = false;
    QCOMPARE(m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("SETTINGS"), QStringLiteral("UPW"), &found),
             QStringLiteral("1"));

    QCOMPARE(host.caption, QStringLiteral("Archivon elektronische dossiers voor"));
    QCOMPARE(host.userName, UserIdentity::instance().logonName());
    QCOMPARE(host.placement.top, 500);
    QCOMPARE(host.placement.height, 2000);
    QVERIFY(!host.tray);
    QCOMPARE(host.calls.last(), QStringLiteral("translateCaptions"));
    QCOMPARE(prompts.shown().size(), server ? 1 : 0);
    if (server)
        QCOMPARE(prompts.shown().first().text, QStringLiteral("Wilt u een SQL-database importeren?"));
}

// An INI that names a file in an empty folder: a newcomer who presses Enter
// at each question gets a new office with its schema and a document folder
// beside it, is not led into an import, and stores a first document with
// no further step.
void tst_MainStartUp::newFileOfficeFromNothing()
{
    if (m_db->engine() != DbEngine::Sqlite)
        QSKIP("The file database is the same on either engine's run.");
    const QString file = m_dir->filePath(QStringLiteral("kantoor/archivon.db"));
    const QString documents = m_dir->filePath(QStringLiteral("kantoor/Documenten"));
    QVERIFY(QDir().mkpath(QFileInfo(file).path()));
    QFile ini(m_seams.iniPath);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[settings]\narchivondb=" + QFile::encodeName(file) + "\n");
    ini.close();
    // Nothing scripted: every question takes its default, every dialog is
    // cancelled.
    ScriptedPrompts prompts;
    MainState state;
    RecordingHost host;
    MainStartUp startUp(state, host, prompts, services());

    const LoadOutcome outcome = startUp.Form_Load();
    QCOMPARE(int(outcome.kind), int(LoadOutcome::Running));
    QVERIFY(startUp.newDatabase());
    QCOMPARE(state.glbConnection.databaseName(), file);
    QCOMPARE(scalar(state.glbConnection, QStringLiteral("select Value from tblSettings where Section = 'Build' "
                                                        "and SKey = 'DbVersion'"))
                 .toString(),
             QStringLiteral("1.1.8"));
    // The document folder was asked for with the folder beside the file as
    // its default, made as the store makes its root, and recorded.
    QCOMPARE(prompts.asked().size(), 1);
    QVERIFY(prompts.asked().first().contains(file));
    QVERIFY(QFileInfo(documents).isDir());
    QCOMPARE(QFileInfo(documents).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
    QCOMPARE(scalar(state.glbConnection, QStringLiteral("select Value from tblSettings where Section = 'Storage' "
                                                        "and SKey = 'DocumentPath'"))
                 .toString(),
             documents);
    // Enter at the import question imports nothing: no server name is
    // asked for and no file chooser opens.
    QCOMPARE(prompts.shown().size(), 2);
    QVERIFY(prompts.shown().at(0).text.startsWith(QLatin1String("De database bestaat nog niet.")));
    QCOMPARE(prompts.shown().at(1).text, QStringLiteral("Wilt u een SQL-database importeren?"));
    QCOMPARE(prompt::defaultAnswer(prompts.shown().at(1).style), int(prompt::Cancel));
    QCOMPARE(prompts.fileDialogs().size(), 0);
    QVERIFY(!host.calls.contains(QStringLiteral("showImport")));

    // The first document goes into the store at once.
    const qsizetype before = prompts.shown().size();
    QCOMPARE(storeALetter(state.glbConnection, state.glbTranslate.get(), prompts), 0);
    QCOMPARE(prompts.shown().size(), before);
    const qint32 docId = scalar(state.glbConnection, QStringLiteral("select max(DocId) from tblDocument")).toInt();
    QVERIFY(docId > 0);
    const QString insertDate =
        scalar(state.glbConnection, QStringLiteral("select InsertDate from tblDocument where DocId = ?"), {docId}).toString();
    QFile stored(QStringLiteral("%1/%2/txt/%3.txt").arg(documents, insertDate).arg(docId));
    QVERIFY2(stored.open(QIODevice::ReadOnly), qPrintable(stored.fileName()));
    QCOMPARE(stored.readAll(), QByteArray("Beste klant"));
}

// A database without a document folder says so in the user's language,
// and says where to set it.
void tst_MainStartUp::noDocumentFolderIsSaid()
{
    QString why;
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
    clsTranslate english;
    english.setDbConnection(m_db->connection());
    english.setLanguage(clsTranslate::English);
    QCOMPARE(english.Load(), 0);
    ScriptedPrompts prompts;
    const qint32 stored = storeALetter(m_db->connection(), &english, prompts);
    QVERIFY(stored != 0 && stored != -1);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().text,
             QStringLiteral("No folder for the documents has been set. Set it under Tools, Settings, page Other, "
                            "\"Path for images\"."));
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select count(*) from tblDocument")).toInt(), 0);
}

void tst_MainStartUp::serverPasswordIsAskedOnce()
{
    if (m_db->engine() != DbEngine::MySql)
        QSKIP("A file database has no password.");
    configure(false);
    ScriptedPrompts prompts;
    const QString password = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_PASSWORD");
    prompts.typeNext(password);
    MainState state;
    RecordingHost host;
    MainStartUp startUp(state, host, prompts, services());
    QCOMPARE(int(startUp.run(StartStep::Databases).kind), int(StepResult::Go));
    QVERIFY(state.glbConnection.isOpen());
    QCOMPARE(prompts.asked().size(), 1);
    // A second look-up in the same session does not ask again.
    QCOMPARE(int(startUp.location().fncOpenDatabases().kind), int(DbLocation::Opened::Open));
    QCOMPARE(prompts.asked().size(), 1);
    // Never written where the program keeps its own things.
    QFile settings(m_store->fileFor(QStringLiteral("ArchivonDesk")));
    QVERIFY(!settings.open(QIODevice::ReadOnly) || !settings.readAll().contains(password.toUtf8()));
    for (const auto &shown : prompts.shown())
        QVERIFY(!shown.text.contains(password));
}

void tst_MainStartUp::identifierIsWrittenOnce()
{
    QString why;
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
    MainState first;
    first.glbConnection = m_db->connection();
    RecordingHost host;
    ScriptedPrompts prompts;
    MainStartUp one(first, host, prompts, {});
    QCOMPARE(one.fncEnsureDbIdentifier(), 0);
    const QString written = identifiers(m_db->connection());
    QCOMPARE(written.size(), 38);

    // Another program on the same database, and this one again: the
    // identifier stays what it is.
    MainState second;
    second.glbConnection = m_db->openAnother(&why);
    QVERIFY2(second.glbConnection.isOpen(), qPrintable(why));
    MainStartUp two(second, host, prompts, {});
    QCOMPARE(two.fncEnsureDbIdentifier(), 0);
    QCOMPARE(one.fncEnsureDbIdentifier(), 0);
    QCOMPARE(identifiers(m_db->connection()), written);
}

// An import that was stopped part-way is said at the start, with how to
// finish it, until an import finishes.
void tst_MainStartUp::interruptedImportIsSaid()
{
    QString why;
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("insert into tblSettings (Section, SKey, Value) "
                                                          "values ('Import', 'Interrupted', '/srv/oud.db')"))
                 .isError());
    ScriptedPrompts prompts;
    MainState state;
    state.glbConnection = m_db->connection();
    RecordingHost host;
    MainStartUp startUp(state, host, prompts, services());
    QCOMPARE(int(startUp.run(StartStep::ImportOffer).kind), int(StepResult::Go));
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().first().text.startsWith(QLatin1String("Een eerdere import uit /srv/oud.db is onderbroken")));
}

// An upgrade that stops short ends the start cleanly once it has said why:
// nothing more is done to the half-upgraded database (no indexes, no
// identifier, no import) and no window is made. The next start finishes.
void tst_MainStartUp::upgradeThatStopsEndsTheStart()
{
    const DbConnection c = m_db->connection();
    QString why;
    QVERIFY2(createStartingSchema(c, &why), qPrintable(why));
    // Something in the way of the translation table.
    QVERIFY(m_db->exec({QStringLiteral("CREATE VIEW tblTranslations AS SELECT 1 AS x")}));
    configure(true, true);
    auto keyIndexes = [&c] {
        QStringList made;
        const QMap<QString, QString> indexes = actualIndexes(c);
        for (const QString &name : modKeyIndexes::fncKeyIndexNames()) {
            if (indexes.contains(name.toLower()))
                made << name;
        }
        return made;
    };

    ScriptedPrompts prompts;
    MainState state;
    RecordingHost host;
    {
        MainStartUp startUp(state, host, prompts, services());
        const LoadOutcome outcome = startUp.Form_Load();
        QCOMPARE(int(outcome.kind), int(LoadOutcome::EndCleanly));
        QVERIFY(outcome.exitCode != 0);
    }
    QCOMPARE(prompts.shown().size(), 1);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().first().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().first().text.contains(QLatin1String("fncUpdateDb")));
    QVERIFY(!host.calls.contains(QStringLiteral("makeSharedWindows")));
    // The steps before the one that failed stay done.
    QVERIFY(schemaVersion(c) != QStringLiteral("1.1.8"));
    QCOMPARE(keyIndexes(), QStringList());
    QCOMPARE(identifiers(c), QString());

    QVERIFY(m_db->exec({QStringLiteral("DROP VIEW tblTranslations")}));
    prompts.clear();
    MainState again;
    RecordingHost secondHost;
    MainStartUp second(again, secondHost, prompts, services());
    QCOMPARE(int(second.Form_Load().kind), int(LoadOutcome::Running));
    QVERIFY2(prompts.shown().isEmpty(), qPrintable(prompts.shown().value(0).text));
    QCOMPARE(schemaVersion(c), QStringLiteral("1.1.8"));
    QCOMPARE(identifiers(c).size(), 38);
    QCOMPARE(keyIndexes(), modKeyIndexes::fncKeyIndexNames());
}

void tst_MainStartUp::importOffer_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("typed");   // the server name, or the file chosen ("db", "junk")
    QTest::addColumn<QString>("told");    // the start of the last message; empty: only the question
    QTest::addColumn<bool>("importShown");
    QTest::addColumn<bool>("importWindow"); // the host has one
    QTest::addColumn<QString>("country");   // the user's language

    QTest::newRow("cancelled") << int(prompt::Cancel) << QString() << QString() << false << true << "NL";
    QTest::newRow("no server name: the import was left, and that is said")
        << int(prompt::Yes) << QString("") << "Er is niets geïmporteerd" << false << true << "NL";
    QTest::newRow("no file chosen: said in the user's language")
        << int(prompt::No) << QString() << "Es wurde nichts importiert" << false << true << "GE";
    QTest::newRow("server that does not open: reported, start-up goes on")
        << int(prompt::Yes) << "no-such-server.invalid" << "De database no-such-server.invalid kan niet worden geopend"
        << false << true << "NL";
    QTest::newRow("server that does not open, in German")
        << int(prompt::Yes) << "no-such-server.invalid"
        << "Die Datenbank no-such-server.invalid kann nicht geöffnet werden" << false << true << "GE";
    QTest::newRow("file that holds no database: reported") << int(prompt::No) << "junk"
                                                           << "De database" << false << true << "NL";
    QTest::newRow("database of the program: the import window shows it")
        << int(prompt::No) << "db" << QString() << true << true << "NL";
    QTest::newRow("without an import window nothing is offered")
        << int(prompt::No) << "db" << QString() << false << false << "NL";
}

void tst_MainStartUp::importOffer()
{
    QFETCH(int, answer);
    QFETCH(QString, typed);
    QFETCH(QString, told);
    QFETCH(bool, importShown);
    QFETCH(bool, importWindow);
    QFETCH(QString, country);
    if (m_db->engine() != DbEngine::MySql)
        QSKIP("Only a new server database offers an import.");

    configure(true);
    QVERIFY(m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                              country));
    const bool german = country == QLatin1String("GE");
    ScriptedPrompts prompts;
    prompts.answerNext(answer);
    const QString source = m_dir->filePath(QStringLiteral("source.db"));
    if (typed == QLatin1String("db")) {
        QString why;
        const DbConnection connection = DbConnection::openSqlite(source, &why, {.createIfMissing = true});
        QVERIFY2(bringToCurrentSchema(connection, &why), qPrintable(why));
        prompts.chooseFileNext(source);
    } else if (typed == QLatin1String("junk")) {
        QFile junk(source);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("no database");
        prompts.chooseFileNext(source);
    } else if (!typed.isNull()) {
        prompts.typeNext(typed);
        // The user name and the password for a server.
        prompts.typeNext(QStringLiteral("jan"));
        prompts.typeNext(QStringLiteral("geheim"));
    }
    MainState state;
    RecordingHost host;
    host.importWindow = importWindow;
    MainStartUp startUp(state, host, prompts, services());
    QCOMPARE(int(startUp.run(StartStep::Databases).kind), int(StepResult::Go));
    QVERIFY(startUp.newDatabase());

    QCOMPARE(int(startUp.run(StartStep::ImportOffer).kind), int(StepResult::Go));
    if (!importWindow) {
        QVERIFY(prompts.shown().isEmpty());
        QVERIFY(!host.calls.contains(QStringLiteral("showImport")));
        return;
    }
    // Asked, and told, in the user's language.
    QCOMPARE(prompts.shown().first().text, german ? QStringLiteral("Möchten Sie eine SQL-Datenbank importieren?")
                                                  : QStringLiteral("Wilt u een SQL-database importeren?"));
    QCOMPARE(prompts.shown().last().title, german ? QStringLiteral("Datenbanktyp für den Import auswählen")
                                                  : QStringLiteral("Type database voor import selecteren"));
    QCOMPARE(prompts.shown().size(), told.isEmpty() ? 1 : 2);
    if (!told.isEmpty()) {
        QVERIFY2(prompts.shown().last().text.startsWith(told), qPrintable(prompts.shown().last().text));
        QVERIFY(!prompts.shown().last().text.contains(QStringLiteral("geheim")));
    }
    QCOMPARE(host.calls.contains(QStringLiteral("showImport")), importShown);
    QVERIFY(state.glbConnection.isOpen());
}

void tst_MainStartUp::localDossiers_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("copyList");
    QTest::addColumn<QString>("local");   // below the test folder; the shared root is "shared"
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("deleted");

    QTest::newRow("left behind: Yes deletes") << 2 << false << "local" << int(prompt::Yes) << true << true;
    QTest::newRow("left behind: No keeps") << 2 << false << "local" << int(prompt::No) << true << false;
    QTest::newRow("copy list waiting: not asked") << 2 << true << "local" << int(prompt::Yes) << false << false;
    QTest::newRow("local database only: not asked") << 1 << false << "local" << int(prompt::Yes) << false << false;
    QTest::newRow("the shared folder but for a slash: not asked")
        << 2 << false << "shared/" << int(prompt::Yes) << false << false;
    QTest::newRow("inside the shared folder: refused") << 2 << false << "shared/sub" << int(prompt::Yes) << false
                                                       << false;
    QTest::newRow("a local store that holds nothing yet: not asked")
        << 2 << false << "local/20240131" << int(prompt::Yes) << false << false;
    // A file the office's store lacks, or holds with other bytes, is no copy.
    QTest::newRow("left behind with a file of its own: Yes deletes only the copy")
        << 2 << false << "local" << int(prompt::Yes) << true << false;
}

void tst_MainStartUp::localDossiers()
{
    QFETCH(int, mode);
    QFETCH(bool, copyList);
    QFETCH(QString, local);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, deleted);

    QString why;
    QVERIFY2(bringToCurrentSchema(m_db->connection(), &why), qPrintable(why));
    const QString shared = m_dir->filePath(QStringLiteral("shared"));
    QVERIFY(QDir().mkpath(shared + QStringLiteral("/sub")));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("local/20240131"))));
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("documentPath"), shared));

    const bool ownFiles = QByteArray(QTest::currentDataTag()).contains("of its own");
    const QString copy = QStringLiteral("20240131/pdf/5.pdf");
    const QStringList own{QStringLiteral("20240131/pdf/6.pdf"), QStringLiteral("20240131/pdf/7.pdf")};
    if (ownFiles) {
        const QDir localDir(m_dir->filePath(QStringLiteral("local")));
        QVERIFY(offlineoffice::writeFile(localDir.filePath(copy), "kopie"));
        QVERIFY(offlineoffice::writeFile(QDir(shared).filePath(copy), "kopie"));
        QVERIFY(offlineoffice::writeFile(localDir.filePath(own.at(0)), "eigen"));
        QVERIFY(offlineoffice::writeFile(localDir.filePath(own.at(1)), "lokaal"));
        QVERIFY(offlineoffice::writeFile(QDir(shared).filePath(own.at(1)), "kantoor"));
    }

    ScriptedPrompts prompts;
    prompts.answerNext(answer);
    MainState state;
    state.glbConnection = m_db->connection();
    state.glbDbMode = mode;
    state.glbLocalDocumentPath = m_dir->filePath(local);
    RecordingHost host;
    host.dossiersToCopy = copyList;
    MainStartUp startUp(state, host, prompts, {});
    QCOMPARE(int(startUp.run(StartStep::LocalDossiers).kind), int(StepResult::Go));
    QCOMPARE(prompts.shown().size(), asked ? 1 : 0);
    if (asked) {
        QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("Er staan nog dossiers lokaal.")));
        QVERIFY(prompts.shown().first().text.contains(state.glbLocalDocumentPath));
        // Enter keeps the local dossiers.
        QVERIFY(prompts.shown().first().style & int(prompt::DefaultButton2));
    }
    QCOMPARE(QFileInfo::exists(state.glbLocalDocumentPath), !deleted);
    QVERIFY(QFileInfo::exists(shared + QStringLiteral("/sub")));
    if (ownFiles) {
        // The question names what stays; only the copy went.
        const QDir localDir(state.glbLocalDocumentPath);
        for (const QString &file : own) {
            QVERIFY2(prompts.shown().first().text.contains(file), qPrintable(prompts.shown().first().text));
            QVERIFY(QFileInfo::exists(localDir.filePath(file)));
        }
        QVERIFY(!QFileInfo::exists(localDir.filePath(copy)));
        QCOMPARE(offlineoffice::readFile(QDir(shared).filePath(copy)), QByteArray("kopie"));
    }
}

// Both databases open after work away from the office: the start names
// the dossier and the document made offline and offers to bring them home.
// Enter at every question brings them and deletes nothing of them; No keeps
// everything local, asks nothing more, and the next start asks again.
void tst_MainStartUp::offlineWorkIsKept_data()
{
    QTest::addColumn<QList<int>>("answers"); // empty: Enter at every question
    QTest::addColumn<bool>("home");

    QTest::newRow("Enter at every question") << QList<int>{} << true;
    QTest::newRow("the offer declined") << QList<int>{int(prompt::No)} << false;
}

void tst_MainStartUp::offlineWorkIsKept()
{
    QFETCH(QList<int>, answers);
    QFETCH(bool, home);

    const QString sharedStore = m_dir->filePath(QStringLiteral("office store"));
    const QString localStore = m_dir->filePath(QStringLiteral("local store"));
    const QString localPath = m_dir->filePath(QStringLiteral("local.db"));
    QVERIFY(QDir().mkpath(sharedStore));
    QString why;
    DbConnection local = offlineoffice::makeOffice(m_db->connection(), sharedStore, localPath, localStore, &why);
    QVERIFY2(!local.isNull(), qPrintable(why));
    QVERIFY2(offlineoffice::workOffline(local, localStore, &why), qPrintable(why));
    local.close();
    const QString localFile = QDir(localStore).filePath(offlineoffice::kDocumentFile);
    const QString officeFile = QDir(sharedStore).filePath(offlineoffice::kDocumentFile);

    for (int start = 1; start <= 2; ++start) {
        ScriptedPrompts prompts;
        for (const int answer : answers)
            prompts.answerNext(answer);
        MainState state;
        state.glbConnection = m_db->connection();
        state.glbDbMode = 2;
        state.glbLocalDatabasePath = localPath;
        state.glbLocalDocumentPath = localStore;
        RecordingHost host;
        MainStartUp startUp(state, host, prompts, {});
        QCOMPARE(int(startUp.run(StartStep::LocalDossiers).kind), int(StepResult::Go));
        QVERIFY(!prompts.shown().isEmpty());
        const QString offer = prompts.shown().first().text;
        if (start == 1 || !home) {
            QVERIFY2(offer.contains(offlineoffice::kDossier) && offer.contains(offlineoffice::kDocument), qPrintable(offer));
            QVERIFY(offer.contains(localPath));
        }
        // Nothing made offline is gone, whatever was answered.
        QCOMPARE(offlineoffice::readFile(home ? officeFile : localFile), offlineoffice::documentBytes());
        if (!home)
            QCOMPARE(offlineoffice::readFile(localFile), offlineoffice::documentBytes());
        const DbConnection kept = DbConnection::openSqlite(localPath);
        QCOMPARE(scalar(kept, QStringLiteral("select count(*) from tblDossierReference where DossierIdText = ?"),
                        {offlineoffice::kDossierKey})
                     .toInt(),
                 1);
        QCOMPARE(scalar(m_db->connection(), QStringLiteral("select count(*) from tblDossierReference where DossierIdText = ?"),
                        {offlineoffice::kDossierKey})
                     .toInt(),
                 home ? 1 : 0);
        // Declined: only the offer, and no question about deleting.
        if (!home)
            QCOMPARE(prompts.shown().size(), 1);
        // Any question about deleting takes No with Enter.
        for (const ScriptedPrompts::Shown &shown : prompts.shown()) {
            if (shown.text.startsWith(QLatin1String("Er staan nog dossiers lokaal.")))
                QVERIFY(shown.style & int(prompt::DefaultButton2));
        }
    }
}

// A list of the documents that wait which cannot be read is said at the
// start, in the person's language, with where it lies; nothing of it
// waits, and it stays as it is.
void tst_MainStartUp::unreadableWaitingListIsSaid()
{
    QString waiting;
    QCOMPARE(FileHandling::fncGetWaitingPath(waiting), 0);
    const QString list = QFileInfo(QFileInfo(waiting).canonicalFilePath()).path() + QStringLiteral("/waiting-documents");
    QVERIFY(QDir().mkpath(list));
    const auto removeList = qScopeGuard([&list] { QDir(list).removeRecursively(); });
    MainState state;
    state.glbTranslate = std::make_unique<clsTranslate>();
    state.glbTranslate->setLanguage(clsTranslate::German);
    RecordingHost host;
    ScriptedPrompts prompts;
    MainStartUp startUp(state, host, prompts, {});
    QCOMPARE(int(startUp.run(StartStep::KeptDocuments).kind), int(StepResult::Go));
    QVERIFY(!state.glbDocumentsWaiting);
    QCOMPARE(prompts.shown().size(), 1);
    const QString told = prompts.shown().first().text;
    QVERIFY2(told.startsWith(QStringLiteral("Die Liste der Dokumente")) && told.endsWith(list), qPrintable(told));
    QVERIFY(QFileInfo(list).isDir());
}

ARCHIVON_TEST_GUI_MAIN(tst_MainStartUp)
#include "tst_MainStartUp.moc"
