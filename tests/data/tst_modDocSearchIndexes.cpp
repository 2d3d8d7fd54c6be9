#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "modDocSearchIndexes.h"

#include <QtTest>

class tst_modDocSearchIndexes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void madeOnceBesideTheSchemasOwn();
};

// The search's indexes come beside the schema's own, under names of their
// own, once however often they are asked for; the schema's indexes stay as
// they were.
void tst_modDocSearchIndexes::madeOnceBesideTheSchemasOwn()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    const QMap<QString, QString> schemas = actualIndexes(db->connection());
    QVERIFY2(!modDocSearchIndexes::fncEnsureDocSearchIndexes(db->connection()).isError(), "first call");
    QVERIFY2(!modDocSearchIndexes::fncEnsureDocSearchIndexes(db->connection()).isError(), "second call");

    // Index names come back in lower case.
    QMap<QString, QString> expected = schemas;
    const QStringList names = modDocSearchIndexes::fncDocSearchIndexNames();
    const QStringList columns{"tbldocument:insertdate,type",
                              "tbltreeitem:itemid",
                              "tbltree:topitemid,treeid",
                              "tbltreeitem:treeitemid,parentid",
                              "tbldossierrelations:treeid,dossierid",
                              "tbldossierdbrelation:dbrelid,dbkey",
                              "tbldossierreftabs:reftabid,dossierreferenceid,tabdescription"};
    QCOMPARE(names.size(), columns.size());
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(!schemas.contains(names.at(i).toLower()));
        expected.insert(names.at(i).toLower(), columns.at(i));
    }
    QCOMPARE(actualIndexes(db->connection()), expected);
}

QTEST_APPLESS_MAIN(tst_modDocSearchIndexes)
#include "tst_modDocSearchIndexes.moc"
