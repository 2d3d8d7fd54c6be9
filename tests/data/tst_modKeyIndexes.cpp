#include "Recordset.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "modKeyIndexes.h"

#include <QtTest>

class tst_modKeyIndexes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void madeOnceBesideTheSchemasOwn();
};

namespace {

// The names of the indexes on tblDossierReference, in lower case.
QStringList indexesOfReferences(const DbConnection &connection)
{
    const QString sql = connection.engine() == DbEngine::MySql
        ? QStringLiteral("select distinct lower(index_name) from information_schema.statistics where table_schema = "
                         "database() and lower(table_name) = 'tbldossierreference' order by 1")
        : QStringLiteral("select lower(name) from sqlite_master where type = 'index' and "
                         "lower(tbl_name) = 'tbldossierreference' order by 1");
    QStringList names;
    RecordsetPtr rs = Recordset::open(connection, sql);
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        names << rs->Fields(0).Value().toString();
    return names;
}

} // namespace

// The look-up indexes come beside the schema's own, once, however often
// they are asked for.
void tst_modKeyIndexes::madeOnceBesideTheSchemasOwn()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    const QStringList schemas = indexesOfReferences(db->connection());
    QVERIFY2(!modKeyIndexes::fncEnsureKeyIndexes(db->connection()).isError(), "first call");
    QVERIFY2(!modKeyIndexes::fncEnsureKeyIndexes(db->connection()).isError(), "second call");

    QStringList expected = schemas;
    for (const QString &name : modKeyIndexes::fncKeyIndexNames()) {
        QVERIFY(!schemas.contains(name.toLower()));
        expected << name.toLower();
    }
    expected.sort();
    QCOMPARE(indexesOfReferences(db->connection()), expected);
}

QTEST_APPLESS_MAIN(tst_modKeyIndexes)
#include "tst_modKeyIndexes.moc"
