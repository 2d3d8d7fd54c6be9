/*
 * Checks where a user's setting is stored and found: first in the user's own ini store, then in
 * the shared database under a section that ends in the user's name, and last in the default the
 * caller gives. It also checks the machine-wide values, which come from two ini files named by
 * environment variables. Each test row gets a new directory and store, which init installs for the
 * whole process and cleanup takes out again. The user is fixed as anna and the identity has no
 * connection, so a test that wants the database passes its connection along.
 */
#include "General.h"
#include "RefusingStore.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "basRegistry.h"
#include "clsSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_UserSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void storeComparesWithoutCase_data();
    void storeComparesWithoutCase();
    void fileWrittenByHand();
    void absentMarkerAndDatabaseFallback();
    void writesThatCannotBeStored();
    void machineValues_data();
    void machineValues();

private:
    // Declared before m_store, so that on destruction the store goes first and its directory after
    // it.
    std::unique_ptr<QTemporaryDir> m_home;
    std::unique_ptr<IniUserSettingsStore> m_store;
};

void tst_UserSettings::init()
{
    m_home = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_home->path());
    UserSettingsStore::setInstance(m_store.get());
    UserIdentity::instance().reset();
    UserIdentity::instance().setDbConnection(DbConnection());
    // The logon name becomes part of the section in the database, as in
    // ArchivonDesk\Settings\anna, so the tests need one that is known beforehand.
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("anna"); });
}

// Runs after each row, so the raw pointer to the store is gone before the next init replaces
// m_store.
void tst_UserSettings::cleanup()
{
    UserSettingsStore::setInstance(nullptr);
    UserIdentity::instance().setLogonSource({});
}

// Each row writes in one spelling and reads in another. The last one has a backslash and a slash
// in the key, which have to stay part of the key and not divide it.
void tst_UserSettings::storeComparesWithoutCase_data()
{
    QTest::addColumn<QString>("writeApp");
    QTest::addColumn<QString>("writeSection");
    QTest::addColumn<QString>("writeKey");
    QTest::addColumn<QString>("readApp");
    QTest::addColumn<QString>("readSection");
    QTest::addColumn<QString>("readKey");
    QTest::newRow("section in capitals") << "ArchivonDesk" << "SETTINGS" << "Top" << "ArchivonDesk" << "Settings" << "top";
    QTest::newRow("application in lower case") << "karvel" << "Mail" << "Client" << "Karvel" << "mail" << "CLIENT";
    QTest::newRow("slashes inside a key") << "ArchivonDesk" << "MRU" << "c:\\docs/a" << "ARCHIVONDESK" << "mru"
                                          << "C:\\DOCS/A";
}

void tst_UserSettings::storeComparesWithoutCase()
{
    QFETCH(QString, writeApp);
    QFETCH(QString, writeSection);
    QFETCH(QString, writeKey);
    QFETCH(QString, readApp);
    QFETCH(QString, readSection);
    QFETCH(QString, readKey);
    QCOMPARE(General::fncSaveSetting(writeApp, writeSection, writeKey, QStringLiteral("value 1"), DbConnection()), 0);
    QCOMPARE(General::fncGetSetting(readApp, readSection, readKey, QStringLiteral("default")).toString(),
             QStringLiteral("value 1"));
    // A key that only differs after the slash is another key.
    QCOMPARE(General::fncGetSetting(readApp, readSection, readKey + QStringLiteral("x"), 5), QVariant(5));
    // The section is removed in the spelling used for reading, and after that the value is gone
    // under the spelling used for writing too.
    QVERIFY(m_store->removeSection(readApp, readSection));
    QCOMPARE(General::fncGetSetting(writeApp, writeSection, writeKey, QStringLiteral("gone")).toString(),
             QStringLiteral("gone"));
}

void tst_UserSettings::fileWrittenByHand()
{
    // The language of a first start is set by hand, in the spelling a
    // person writes.
    const QString file = m_store->fileFor(QStringLiteral("ArchivonDesk"));
    // The store only names the file; its directory may not exist yet and has to be made before the
    // file can be opened.
    QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[Settings]\nCountry=UK\n");
    ini.close();
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                                    QStringLiteral("NL"))
                 .toString(),
             QStringLiteral("UK"));
    // The options page's choice replaces it, and the file keeps one value.
    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                                     QStringLiteral("GE"), DbConnection()),
             0);
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("SETTINGS"), QStringLiteral("country"),
                                    QStringLiteral("NL"))
                 .toString(),
             QStringLiteral("GE"));
    // Counts the equals signs in the file. A save that added country=GE beside Country=UK would
    // leave two, and which one is read would then depend on their order.
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(ini.readAll()).count(QStringLiteral("=")), 1);
}

void tst_UserSettings::absentMarkerAndDatabaseFallback()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    clsSettings shared;
    shared.setDbConnection(db->connection());
    // Puts values in the database under the section that fncGetSetting looks in for anna. Width is
    // stored empty and Height as 300, to tell an empty value from an absent one.
    QVERIFY(shared.SaveSetting(QStringLiteral("ArchivonDesk\\Settings\\anna"), QStringLiteral("Width"), QStringLiteral("")));
    QVERIFY(shared.SaveSetting(QStringLiteral("ArchivonDesk\\Settings\\anna"), QStringLiteral("Height"), QStringLiteral("300")));

    // An empty value in the user's store is a value.
    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Left"), QString()), 0);
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Left"), 7, db->connection()),
             QVariant(QString()));
    // The marker, with blanks around it, counts as absent: the database answers.
    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Height"), QStringLiteral(" $%$ ")), 0);
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Height"), 1, db->connection()),
             QVariant(QStringLiteral("300")));
    // Width was never written to the user's store, so the database answers. Its empty value wins
    // over the default 1.
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Width"), 1, db->connection()),
             QVariant(QString()));
    // Absent everywhere: the default, of its own type.
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Depth"), 42, db->connection()),
             QVariant(42));
    // A closed connection is not consulted.
    DbConnection closed = db->openAnother();
    closed.close();
    // Height has the marker in the store and 300 in the database. With the open connection the
    // answer was 300; with the closed one the default 1 is left.
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Height"), 1, closed),
             QVariant(1));
}

void tst_UserSettings::writesThatCannotBeStored()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    // A store that takes no values, put in place of the one from init, forces the save to find
    // another place.
    RefusingStore refusing;
    UserSettingsStore::setInstance(&refusing);
    // With a connection the database takes the value, in the user's section.
    QCOMPARE(General::fncSaveSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Client"), 3, db->connection()), 0);
    // Reads the table directly, to show that the section was extended with the user's name. The
    // number 3 is stored as text, and the read below returns it as text too.
    QCOMPARE(scalar(db->connection(), QStringLiteral("select Value from tblSettings where Section = ? and SKey = 'Client'"),
                    {QStringLiteral("Karvel\\Mail\\anna")}).toString(),
             QStringLiteral("3"));
    QCOMPARE(General::fncGetSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Client"), 0, db->connection()),
             QVariant(QStringLiteral("3")));
    // Without one it is reported, not counted as stored.
    QVERIFY(General::fncSaveSetting(QStringLiteral("Karvel"), QStringLiteral("Mail"), QStringLiteral("Client"), 4) != 0);
}

// A key under ODBC.INI is looked up by its last part, so ArchivonDb is a section of the odbc file.
// Other keys are sections of the machine file under their full path. What is missing gives an
// invalid QVariant.
void tst_UserSettings::machineValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("data source driver") << "SOFTWARE\\ODBC\\ODBC.INI\\ArchivonDb" << "driver" << QVariant(QStringLiteral("MariaDB"));
    QTest::newRow("value names without case") << "SOFTWARE\\ODBC\\ODBC.INI\\ArchivonDb" << "Server" << QVariant(QStringLiteral("db.local"));
    QTest::newRow("missing data source") << "SOFTWARE\\ODBC\\ODBC.INI\\Other" << "Driver" << QVariant();
    // An empty name asks for the default value of the key, which the file writes as @.
    QTest::newRow("default value of a key") << "Software\\Clients\\Mail" << "" << QVariant(QStringLiteral("Thunderbird"));
    // The file holds dword:0000001a, which is hexadecimal: 1 * 16 + 10 = 26, returned as a number
    // and not as text.
    QTest::newRow("number") << "Software\\Archivon" << "Count" << QVariant(qint32(26));
    QTest::newRow("missing value") << "Software\\Archivon" << "Nothing" << QVariant();
}

void tst_UserSettings::machineValues()
{
    QFETCH(QString, key);
    QFETCH(QString, name);
    QFETCH(QVariant, expected);
    QFile odbc(m_home->filePath(QStringLiteral("odbc.ini")));
    QVERIFY(odbc.open(QIODevice::WriteOnly));
    // The blanks around the first equals sign and the capitals of SERVER are on purpose: the rows
    // expect MariaDB without blanks, and find the value under the name Server.
    odbc.write("; a data source\n[ArchivonDb]\nDriver = MariaDB\nSERVER=db.local\n");
    // Closing writes the buffered text to disk; the lookup opens the file by its name and has to
    // find it complete.
    odbc.close();
    QFile machine(m_home->filePath(QStringLiteral("machine.ini")));
    QVERIFY(machine.open(QIODevice::WriteOnly));
    machine.write("[Software\\Clients\\Mail]\n@=Thunderbird\n[Software\\Archivon]\nCount=dword:0000001a\n");
    machine.close();
    // The lookup finds both files through these variables, so they are set before the call and
    // removed after it, to keep them from the next row.
    qputenv("ODBCINI", odbc.fileName().toLocal8Bit());
    qputenv("ARCHIVON_MACHINE_INI", machine.fileName().toLocal8Bit());
    QCOMPARE(basRegistry::fncQueryValue(basRegistry::HKEY_LOCAL_MACHINE, key, name), expected);
    qunsetenv("ODBCINI");
    qunsetenv("ARCHIVON_MACHINE_INI");
}

ARCHIVON_TEST_APPLESS_MAIN(tst_UserSettings)
#include "tst_UserSettings.moc"
