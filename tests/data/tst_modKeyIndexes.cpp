#include "Recordset.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "modKeyIndexes.h"

#include <QSet>
#include <QTest>

class tst_modKeyIndexes : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void madeOnceBesideTheSchemasOwn();
    void searchIndexesForTheSearchFields();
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

// A search index for every value column some type searches on, and for
// no other: the place among the type's fields decides the column.
void tst_modKeyIndexes::searchIndexesForTheSearchFields()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    const DbConnection connection = db->connection();
    // Type 5 searches its first and third field (stored out of order, with
    // a gap in the numbering); type 6 its second.
    const QList<QVariantList> fields{{5, 30, 1}, {5, 10, 1}, {5, 20, 0}, {6, 1, 0}, {6, 2, 1}, {6, 3, 0}};
    for (const QVariantList &field : fields)
        QVERIFY(!dbExecute(connection,
                           QStringLiteral("insert into tblDossierFields (DossierId, intOrder, FieldDescription, "
                                          "FieldType, IsExternal, IsIndex, InDescription) values (?, ?, 'x', "
                                          "'string', 0, ?, 0)"),
                           field)
                     .isError());
    QCOMPARE(modKeyIndexes::fncSearchFieldNumbers(connection), (QList<qint32>{1, 2, 3}));

    const QStringList schemas = indexesOfReferences(connection);
    QVERIFY(modKeyIndexes::fncExistingSearchIndexes(connection).isEmpty());
    QVERIFY2(!modKeyIndexes::fncEnsureSearchIndexes(connection).isError(), "first call");
    QVERIFY2(!modKeyIndexes::fncEnsureSearchIndexes(connection).isError(), "second call");
    QCOMPARE(modKeyIndexes::fncExistingSearchIndexes(connection), (QSet<qint32>{1, 2, 3}));
    QStringList expected = schemas;
    for (const qint32 n : {1, 2, 3})
        expected << modKeyIndexes::fncSearchIndexName(n).toLower();
    expected.sort();
    QCOMPARE(indexesOfReferences(connection), expected);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_modKeyIndexes)
#include "tst_modKeyIndexes.moc"
