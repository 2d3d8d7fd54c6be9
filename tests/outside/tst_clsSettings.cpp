/*
 * Checks that settings are stored by section and key, found again without regard to case, and
 * searched with a pattern. Most tests make just the settings table and work on that; the last one
 * lets the program create a file database and uses the table found there. Values are written
 * through SaveSetting, so writing and reading are tested together.
 */
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "modDataBase.h"

#include <QTest>

class tst_clsSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saveAndGet();
    void findWithOnlyPercentAsWildcard_data();
    void findWithOnlyPercentAsWildcard();
    void oldKeyColumn();
};

// Makes only the one table these tests use, without the rest of the schema.
static bool makeSettingsTable(const TestDatabase &db)
{
    return db.exec({QStringLiteral("CREATE TABLE tblSettings (Id #ID, Section #TEXT, SKey #TEXT, Value #TEXT)")});
}

void tst_clsSettings::saveAndGet()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(makeSettingsTable(*db));
    clsSettings settings;
    settings.setDbConnection(db->connection());
    // A lookup that finds nothing must leave the caller's value alone, so a default put there
    // beforehand survives.
    QString value = QStringLiteral("untouched");
    QVERIFY(!settings.GetSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), value));
    QCOMPARE(value, QStringLiteral("untouched"));
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), QStringLiteral("c:\\docs\\it's")));
    // The same section and key in another case must overwrite the first row, not add one: the
    // count below stays 1.
    QVERIFY(settings.SaveSetting(QStringLiteral("STORAGE"), QStringLiteral("documentpath"), QStringLiteral("d:\\new")));
    QVERIFY(settings.GetSetting(QStringLiteral("storage"), QStringLiteral("DOCUMENTPATH"), value));
    QCOMPARE(value, QStringLiteral("d:\\new"));
    QCOMPARE(scalar(db->connection(), QStringLiteral("select count(*) from tblSettings")).toInt(), 1);
    // An empty value is a value, not a missing row.
    QVERIFY(settings.SaveSetting(QStringLiteral("Rights"), QStringLiteral("Use"), QString()));
    QVERIFY(settings.GetSetting(QStringLiteral("Rights"), QStringLiteral("Use"), value));
    QCOMPARE(value, QString());
}

void tst_clsSettings::findWithOnlyPercentAsWildcard_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("sections");
    QTest::newRow("percent matches a run") << QStringLiteral("%Description") << QStringLiteral("Counter")
                                           << QStringList{QStringLiteral("A\\Description"), QStringLiteral("A_B Description")};
    QTest::newRow("underscore is a plain character") << QStringLiteral("A_B%") << QStringLiteral("Counter")
                                                     << QStringList{QStringLiteral("A_B Description")};
    // The pattern alone matches all three sections written; the key Other leaves one.
    QTest::newRow("key is matched too") << QStringLiteral("%") << QStringLiteral("Other")
                                        << QStringList{QStringLiteral("AXB Description")};
    QTest::newRow("nothing found") << QStringLiteral("Z%") << QStringLiteral("Counter") << QStringList();
}

void tst_clsSettings::findWithOnlyPercentAsWildcard()
{
    QFETCH(QString, pattern);
    QFETCH(QString, key);
    QFETCH(QStringList, sections);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(makeSettingsTable(*db));
    clsSettings writer;
    writer.setDbConnection(db->connection());
    QVERIFY(writer.SaveSetting(QStringLiteral("A\\Description"), QStringLiteral("Counter"), QStringLiteral("1")));
    QVERIFY(writer.SaveSetting(QStringLiteral("A_B Description"), QStringLiteral("Counter"), QStringLiteral("2")));
    QVERIFY(writer.SaveSetting(QStringLiteral("AXB Description"), QStringLiteral("Other"), QStringLiteral("3")));

    clsSettings search;
    search.setDbConnection(db->connection());
    QString value, section, foundKey;
    QStringList found;
    // FindSetting gives the first match and FindNextSetting each later one, until false ends the
    // loop. The section is noted before the next call overwrites it, and the list compared below
    // also fixes the order.
    for (bool more = search.FindSetting(pattern, key, value, section, foundKey, false); more;
         more = search.FindNextSetting(value, section, foundKey))
        found << section;
    QCOMPARE(found, sections);
    // Unlike GetSetting, a search that has run out clears the value: in the first row it held "1",
    // then "2", and ends empty.
    QVERIFY(value.isEmpty());
    search.CloseObject();
}

void tst_clsSettings::oldKeyColumn()
{
    ARCHIVON_TEST_DATABASE(db);
    if (db->engine() != DbEngine::Sqlite)
        QSKIP("Only a file database is old enough to name the column Key.");
    QVERIFY(!modDataBase::fncCreateFileDatabase(db->connection()).isError());
    clsSettings settings;
    settings.setDbConnection(db->connection());
    // The object is given only the connection, so it has to cope with the key column's name by
    // itself, in writing as well as in reading.
    QVERIFY(settings.SaveSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), QStringLiteral("1.0.1")));
    QString value;
    QVERIFY(settings.GetSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), value));
    QCOMPARE(value, QStringLiteral("1.0.1"));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsSettings)
#include "tst_clsSettings.moc"
