// The sample office of `make run MARIADB=…` on the MariaDB server that
// `make test` starts.

#include "DatabaseImport.h"
#include "PrivateProfile.h"
#include "SampleOffice.h"
#include "SchemaFixture.h"
#include "TestMain.h"
#include "modDataBase_maintenance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

// The tests share the server account read in initTestCase and one temporary folder, where each
// takes a subfolder of its own so that no INI is met by another test. A database that a test makes
// gets its name from newName, which notes it for cleanup. QtTest calls cleanup after each test
// function and each data row, also when a check in it failed.
class tst_SampleServer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void makesTheSampleOnceOnTheServer();
    void aDatabaseThatHoldsTablesIsLeftAlone();
    void fileSampleImportedIntoServerSample();
    void refusesWhatItMustNotTouch_data();
    void refusesWhatItMustNotTouch();

private:
    QString newName();
    int scalarOn(const QString &database, const QString &sql);

    MySqlParams m_server;
    // Names given out since the last cleanup, whether or not a database was made under them.
    QStringList m_made;
    QTemporaryDir m_folder;
};

// QtTest runs this before the tests and skips them all when it fails, so a missing host is
// reported once here. Port 3306 stands in just for a variable that is not set; one that holds no
// number becomes 0.
void tst_SampleServer::initTestCase()
{
    m_server.host = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_HOST");
    m_server.port = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_PORT", QStringLiteral("3306")).toInt();
    m_server.user = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_USER");
    m_server.password = qEnvironmentVariable("ARCHIVON_TEST_MYSQL_PASSWORD");
    QVERIFY2(!m_server.host.isEmpty(), "No MariaDB server for the tests (ARCHIVON_TEST_MYSQL_HOST is not set)");
}

// Connects with m_server, in which no database name is ever filled in, so the connection does not
// depend on a database it is about to drop. IF EXISTS covers a test that stopped between taking a
// name and making the database.
void tst_SampleServer::cleanup()
{
    QString why;
    const DbConnection server = DbConnection::openMySql(m_server, &why);
    for (const QString &name : std::as_const(m_made))
        // A database left behind goes with the test server's data folder.
        (void)dbExecute(server, QStringLiteral("DROP DATABASE IF EXISTS `%1`").arg(name));
    m_made.clear();
}

// The name is noted before the caller can use it, so a test that fails right after making the
// database still has it dropped. The number is a random 32-bit one, as in sample_305419896, which
// keeps the names of separate runs on one server apart.
QString tst_SampleServer::newName()
{
    m_made << QStringLiteral("sample_%1").arg(QRandomGenerator::global()->generate());
    return m_made.last();
}

// Opens a connection of its own for each call, so the answer does not lean on the state of an
// earlier one. A failed connection gives -1, which no count can be, so a check for 0 rows cannot
// pass because the server was out of reach.
int tst_SampleServer::scalarOn(const QString &database, const QString &sql)
{
    MySqlParams params = m_server;
    params.database = database;
    QString why;
    const DbConnection db = DbConnection::openMySql(params, &why);
    return db.isNull() ? -1 : scalar(db, sql).toInt();
}

void tst_SampleServer::makesTheSampleOnceOnTheServer()
{
    const QString program = m_folder.filePath(QStringLiteral("once/archivondesk"));
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    MySqlParams params = m_server;
    params.database = newName();
    const SampleOffice::ServerLayout layout = SampleOffice::serverLayoutFor(program, params.database);
    // Keys a person added to the INI stay through every run, whichever
    // database the sample names.
    {
        QFile ini(layout.iniPath);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("; mine\n[Settings]\narchivonlocaldb=/home/jan/lokaal.db\nHelpAddress=http://help\n");
    }
    // Reads the INI anew at each call, so it sees what the latest run wrote. The section stands in
    // the file as [Settings] and is asked for as settings, so the check also needs a lookup that
    // ignores case.
    const auto keptMine = [&layout] {
        const PrivateProfile ini(layout.iniPath);
        return ini.value(QStringLiteral("settings"), QStringLiteral("archivonlocaldb")) == QLatin1String("/home/jan/lokaal.db")
            && ini.value(QStringLiteral("settings"), QStringLiteral("HelpAddress")) == QLatin1String("http://help");
    };
    QString message;
    // The database does not exist yet: it is made and filled.
    QCOMPARE(SampleOffice::prepareServer(layout, params, &message), SampleOffice::Outcome::Created);
    QVERIFY(keptMine());
    QCOMPARE(scalarOn(params.database, QStringLiteral("select count(*) from tblDossierTypes")), 3);
    // Kept for the second run below, which must find exactly this number again; 24 is just the
    // lower bound.
    const int dossiers = scalarOn(params.database, QStringLiteral("select count(*) from tblDossierReference"));
    QVERIFY(dossiers >= 24);
    QVERIFY(QFileInfo(layout.documentPath).isDir());
    QVERIFY(QFileInfo(layout.importPath).isDir());
    QCOMPARE(scalarOn(params.database, QStringLiteral("select count(*) from tblSettings where Section = "
                                                      "'DossierSettings' and SKey = 'ImportDocumentsPath'")),
             1);

    // The program finds it through the data source, not through the INI.
    qputenv("ODBCINI", QFile::encodeName(layout.odbcIniPath));
    // The lookup is led to the layout's file by ODBCINI, set just above. The variable stays set
    // for the rest of the program.
    const modDataBase::DataSourceEntry source = modDataBase::fncReadDataSource(QStringLiteral("ArchivonDb"));
    QCOMPARE(int(source.kind), int(modDataBase::DataSourceKind::MySql));
    QCOMPARE(source.server.database, params.database);
    QCOMPARE(source.server.host, params.host);
    QCOMPARE(source.server.port, params.port);
    QCOMPARE(source.server.user, params.user);
    // A password is kept nowhere: the program asks for it, and with it
    // the source opens.
    QCOMPARE(source.hasPassword, params.password.isEmpty());
    // With a password on the test account hasPassword is false, and the password goes into a copy
    // as if a person had typed it. With none, hasPassword is true and the copy equals what was
    // read.
    modDataBase::DataSourceEntry asked = source;
    asked.server.password = params.password;
    DbError why;
    QVERIFY2(!modDataBase::fncOpenDataSource(asked, QString(), &why).isNull(), qPrintable(why.description));
    QVERIFY(!SampleOffice::isConfigured(layout.iniPath));
    // Masks out all but the read bits of group and others; the result must be empty, so neither
    // may read the file that names the server and the account.
    QCOMPARE(QFile::permissions(layout.odbcIniPath) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());

    // A second run finds tables and leaves the database as it is.
    QCOMPARE(SampleOffice::prepareServer(layout, params, &message), SampleOffice::Outcome::Pointed);
    QCOMPARE(scalarOn(params.database, QStringLiteral("select count(*) from tblDossierReference")), dossiers);

    // Back to the file sample: a run without the switch names it again.
    QCOMPARE(SampleOffice::prepare(SampleOffice::layoutFor(program), &message), SampleOffice::Outcome::Created);
    // The run above gave Created because no file database existed under this program path until
    // then. The INI now names that file, which turns isConfigured from false to true.
    QVERIFY(SampleOffice::isConfigured(layout.iniPath));
    QVERIFY(keptMine());
    // ...and the server sample may come back over it.
    QCOMPARE(SampleOffice::prepareServer(layout, params, &message), SampleOffice::Outcome::Pointed);
    // The outcome was Pointed, not Created, as the server database still holds its tables; just
    // the INI had to give up the file database.
    QVERIFY(!SampleOffice::isConfigured(layout.iniPath));
    QVERIFY(keptMine());
}

// Two offices made apart number their types, tabs and dossiers apart: the
// file sample imported into the server sample with the probe brings no
// cabinet, tab or dossier a second time.
void tst_SampleServer::fileSampleImportedIntoServerSample()
{
    const QString program = m_folder.filePath(QStringLiteral("both/archivondesk"));
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    MySqlParams params = m_server;
    params.database = newName();
    QString message;
    QCOMPARE(SampleOffice::prepareServer(SampleOffice::serverLayoutFor(program, params.database), params, &message),
             SampleOffice::Outcome::Created);
    QCOMPARE(SampleOffice::prepare(SampleOffice::layoutFor(program), &message), SampleOffice::Outcome::Created);
    QString why;
    // The layout is worked out again from the same program path, which leads to the file that
    // prepare has just made.
    const DbConnection file = DbConnection::openSqlite(SampleOffice::layoutFor(program).databasePath, &why);
    QVERIFY2(!file.isNull(), qPrintable(why));
    const DbConnection server = DbConnection::openMySql(params, &why);
    QVERIFY2(!server.isNull(), qPrintable(why));
    const auto count = [&server](const char *sql) { return scalar(server, QLatin1String(sql)).toInt(); };
    // These counts are taken before the import, as the measure for the same three counts after it.
    const int types = count("select count(*) from tblDossierTypes");
    const int tabs = count("select count(*) from tblDossierTabs");
    const int dossiers = count("select count(*) from tblDossierReference");

    // The source comes first and the target second: rows go from the file into the server. The
    // source is checked and the keys are planned before anything is imported, and a refusal at
    // either step ends the test.
    DatabaseImport import(file, server);
    QVERIFY(!import.fncCheckSource().isRefused());
    QVERIFY(!import.fncPlanKeys().isRefused());
    QCOMPARE(import.fncImport(true).size(), 16);
    QCOMPARE(count("select count(*) from tblDossierTypes"), types);
    QCOMPARE(count("select count(*) from tblDossierTabs"), tabs);
    // Equal totals alone could hide a doubled dossier, so the next query groups by type, number
    // and text. Two rows that agree in all three form one group with a count of 2, which makes the
    // result 1 instead of 0.
    QCOMPARE(count("select count(*) from tblDossierReference"), dossiers);
    // The sample's dossiers have their number, not its text.
    QCOMPARE(count("select count(*) from (select DossierType, DossierId, DossierIdText from tblDossierReference "
                   "group by DossierType, DossierId, DossierIdText having count(*) > 1) doubled"),
             0);
}

void tst_SampleServer::aDatabaseThatHoldsTablesIsLeftAlone()
{
    MySqlParams params = m_server;
    params.database = newName();
    {
        QString why;
        const DbConnection server = DbConnection::openMySql(m_server, &why);
        QVERIFY2(!server.isNull(), qPrintable(why));
        QVERIFY(!dbExecute(server, QStringLiteral("CREATE DATABASE `%1` CHARACTER SET utf8mb4").arg(params.database))
                     .isError());
        // CREATE DATABASE does not select the new database, so the table is made over a second
        // connection that names it.
        MySqlParams inside = m_server;
        inside.database = params.database;
        const DbConnection db = DbConnection::openMySql(inside, &why);
        QVERIFY2(!db.isNull(), qPrintable(why));
        // This table is none of the sample's own: any table at all must be enough to keep the
        // sample out.
        QVERIFY(!dbExecute(db, QStringLiteral("CREATE TABLE klanten (nummer INT)")).isError());
    }
    const QString program = m_folder.filePath(QStringLiteral("tables/archivondesk"));
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    QString message;
    QCOMPARE(SampleOffice::prepareServer(SampleOffice::serverLayoutFor(program, params.database), params, &message),
             SampleOffice::Outcome::Pointed);
    // database() is the one scalarOn connected to, so the count covers this database alone. The 1
    // is klanten; a sample filled in beside it would raise the number.
    QCOMPARE(scalarOn(params.database, QStringLiteral("select count(*) from information_schema.tables where "
                                                      "table_schema = database()")),
             1);
}

void tst_SampleServer::refusesWhatItMustNotTouch_data()
{
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("ini");
    // Where a statement quotes the name in backticks, the backtick after x would end the name and
    // the rest would be read as SQL.
    QTest::newRow("a name that would change the statement") << "x`; drop database mysql; --" << "";
    QTest::newRow("an empty name") << "" << "";
    // From here on the database name is an acceptable one, so the refusal has to come from the
    // INI.
    QTest::newRow("an INI that names another database") << "ok_name" << "[settings]\narchivondb=/srv/office/ArchivonDb.db\n";
    QTest::newRow("an INI that offers a choice") << "ok_name" << "[settings]\nnumberofDb=2\narchivondb1=/a.db\n";
}

void tst_SampleServer::refusesWhatItMustNotTouch()
{
    QFETCH(QString, database);
    QFETCH(QString, ini);
    // The row's tag becomes a folder name, which gives each row its own INI; a tag must therefore
    // hold no slash.
    const QString program = m_folder.filePath(QStringLiteral("refuse/%1/archivondesk").arg(QTest::currentDataTag()));
    QVERIFY(QDir().mkpath(QFileInfo(program).absolutePath()));
    const SampleOffice::ServerLayout layout = SampleOffice::serverLayoutFor(program, database);
    // An empty ini column means that no INI is laid down, as in the two rows about names.
    if (!ini.isEmpty()) {
        QFile file(layout.iniPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }
    MySqlParams params = m_server;
    // This name does not come from newName, so cleanup would not drop a database made under it.
    // The count at the end relies on ok_name being absent from the server.
    params.database = database;
    QString message;
    QCOMPARE(SampleOffice::prepareServer(layout, params, &message), SampleOffice::Outcome::Failed);
    QVERIFY(!message.isEmpty());
    // A refusal must leave no data source file behind either, or the program could still be led to
    // the server.
    QVERIFY(!QFile::exists(layout.odbcIniPath));
    // An INI of the person's own is theirs to change: the message says which
    // keys keep the program from the server.
    if (!ini.isEmpty())
        QVERIFY2(message.contains(QLatin1String("archivondb=")) && message.contains(QLatin1String("numberofDb=")),
                 qPrintable(message));
    // The whole text is compared, so even a reordered key or a changed line ending would show.
    if (!ini.isEmpty()) {
        QFile file(layout.iniPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(file.readAll()), ini);
    }
    // Nothing was made on the server.
    QCOMPARE(scalarOn(QString(), QStringLiteral("select count(*) from information_schema.schemata where schema_name = '%1'")
                                     .arg(QStringLiteral("ok_name"))),
             0);
}

// Registers the class under its own name, so the program runs these tests when its first argument
// is tst_SampleServer.
ARCHIVON_TEST_GUILESS_MAIN(tst_SampleServer)
#include "tst_SampleServer.moc"
