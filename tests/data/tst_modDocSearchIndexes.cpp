#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "Recordset.h"
#include "TestMain.h"
#include "modDocSearchIndexes.h"

#include <QMap>
#include <QTest>

class tst_modDocSearchIndexes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void madeOnceBesideTheSchemasOwn();
    void textIndexFollowsTheItems();
};

namespace {

// The items the text index gives for a pattern, by description, sorted.
QStringList fromTextIndex(const DbConnection &connection, const QString &pattern)
{
    QStringList found;
    RecordsetPtr rs = Recordset::open(connection,
                                      QStringLiteral("select i.Description from axTreeItemText x inner join tblTreeItem i "
                                                     "on i.Id = x.rowid where x.Description like ?"),
                                      {pattern});
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        found << rs->Fields(0).Value().toString();
    found.sort();
    return found;
}

bool execute(const DbConnection &connection, const QString &sql, const QVariantList &values = {})
{
    const DbError error = dbExecute(connection, sql, values);
    if (error.isError())
        qWarning("%s: %s", qPrintable(sql), qPrintable(error.text()));
    return !error.isError();
}

} // namespace

// The text index of the descriptions is kept by the items' own writes,
// from this program or any other, and is made whole again where a part of
// it was lost; the server has none.
void tst_modDocSearchIndexes::textIndexFollowsTheItems()
{
    ARCHIVON_TEST_DATABASE(db);
    const DbConnection connection = db->connection();
    QString why;
    QVERIFY2(bringToCurrentSchema(connection, &why), qPrintable(why));
    const QString insert = QStringLiteral("insert into tblTreeItem (Type, ItemId, ParentId, Description, TreeItemId) "
                                          "values ('Document', 1, 0, ?, 1)");
    QVERIFY(execute(connection, insert, {QStringLiteral("Offerte dakkapel")}));
    QVERIFY(!modDocSearchIndexes::fncEnsureDocSearchIndexes(connection).isError());
    if (connection.engine() != DbEngine::Sqlite) {
        QVERIFY(!modDocSearchIndexes::fncHasTextIndex(connection));
        return;
    }
    QVERIFY(modDocSearchIndexes::fncHasTextIndex(connection));
    // Filled from the items that were there.
    QCOMPARE(fromTextIndex(connection, QStringLiteral("%fert%")), QStringList{"Offerte dakkapel"});

    QVERIFY(execute(connection, insert, {QStringLiteral("Brief over de offerte")}));
    QVERIFY(execute(connection, insert, {QStringLiteral("Nota")}));
    QVERIFY(execute(connection, QStringLiteral("update tblTreeItem set Description = 'Nota dakkapel' where Description = 'Nota'")));
    QVERIFY(execute(connection, QStringLiteral("delete from tblTreeItem where Description like 'Brief%'")));
    QCOMPARE(fromTextIndex(connection, QStringLiteral("%dakkapel%")), (QStringList{"Nota dakkapel", "Offerte dakkapel"}));
    QCOMPARE(fromTextIndex(connection, QStringLiteral("%offerte%")), QStringList{"Offerte dakkapel"});
    QCOMPARE(fromTextIndex(connection, QStringLiteral("%Nota")), QStringList{});

    // A trigger lost (as when the table is made again): the index is made
    // whole and filled again, the changes it missed included.
    QVERIFY(execute(connection, QStringLiteral("drop trigger axTreeItemTextUpdate")));
    QVERIFY(execute(connection, QStringLiteral("update tblTreeItem set Description = 'Factuur' where Description = 'Nota dakkapel'")));
    QVERIFY(!modDocSearchIndexes::fncHasTextIndex(connection));
    QVERIFY(!modDocSearchIndexes::fncEnsureDocSearchIndexes(connection).isError());
    QVERIFY(modDocSearchIndexes::fncHasTextIndex(connection));
    QCOMPARE(fromTextIndex(connection, QStringLiteral("%dakkapel%")), QStringList{"Offerte dakkapel"});
    QCOMPARE(fromTextIndex(connection, QStringLiteral("%factuur%")), QStringList{"Factuur"});
    QCOMPARE(scalar(connection, QStringLiteral("select count(*) from tblTreeItem")).toInt(), 2);
}

// The search's indexes come beside the schema's own, under names of their
// own, once however often they are asked for; the schema's indexes stay as
// they were.
void tst_modDocSearchIndexes::madeOnceBesideTheSchemasOwn()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    const QMap<QString, QString> schemas = actualIndexes(db->connection());
    QVERIFY(!modDocSearchIndexes::fncHasItemIndex(db->connection()));
    QVERIFY2(!modDocSearchIndexes::fncEnsureDocSearchIndexes(db->connection()).isError(), "first call");
    QVERIFY2(!modDocSearchIndexes::fncEnsureDocSearchIndexes(db->connection()).isError(), "second call");
    QVERIFY(modDocSearchIndexes::fncHasItemIndex(db->connection()));

    // Index names come back in lower case.
    QMap<QString, QString> expected = schemas;
    const QStringList names = modDocSearchIndexes::fncDocSearchIndexNames();
    const QStringList columns{"tbldocument:insertdate,type",
                              "tbltreeitem:itemid",
                              "tbltree:topitemid,treeid",
                              "tbltreeitem:treeitemid,parentid",
                              "tbldossierrelations:treeid,dossierid",
                              "tbldossierdbrelation:dbrelid,dbkey",
                              "tbldossierreftabs:reftabid,dossierreferenceid,tabdescription",
                              "tbldossierdbrelation:dbkey"};
    QCOMPARE(names.size(), columns.size());
    for (int i = 0; i < names.size(); ++i) {
        QVERIFY(!schemas.contains(names.at(i).toLower()));
        expected.insert(names.at(i).toLower(), columns.at(i));
    }
    QCOMPARE(actualIndexes(db->connection()), expected);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_modDocSearchIndexes)
#include "tst_modDocSearchIndexes.moc"
