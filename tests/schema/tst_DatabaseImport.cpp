#include "DatabaseImport.h"
#include "DocumentTree.h"
#include "ImportOffice.h"
#include "ImportRun.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTranslate.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// The import of another database of the system: from a file database into
// the engine under test (file or server), with and without the probe for
// rows already there, twice, with hostile values, stopped part-way and run
// again; and the import window's work without the window.
class tst_DatabaseImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void importsEveryRow_data();
    void importsEveryRow();
    void secondImportFindsRowsPresent();
    void hostileValues();
    void manyStatementsOneRowRefused_data();
    void manyStatementsOneRowRefused();
    void keysInMemoryFindTheSameRows_data();
    void keysInMemoryFindTheSameRows();
    void probesInBatchesFindEveryKeyOnce();
    void refusesTheSource_data();
    void refusesTheSource();
    void typesNumberedApart_data();
    void typesNumberedApart();
    void typeOfOtherFieldsRefused();
    void killedPartWayThenRunAgain_data();
    void killedPartWayThenRunAgain();
    void engineCopyMatchesRowByRow_data();
    void engineCopyMatchesRowByRow();
    void windowWork_data();
    void windowWork();
    void refusedRowTakesWhatBelongsToIt_data();
    void refusedRowTakesWhatBelongsToIt();

private:
    DbConnection source();
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

namespace {

using TableResults = QList<DatabaseImport::TableResult>;

const DatabaseImport::TableResult *resultOf(const TableResults &results, const QString &table)
{
    for (const DatabaseImport::TableResult &result : results) {
        if (result.table == table)
            return &result;
    }
    return nullptr;
}

qint64 stableIdOfNewRow(const DbConnection &connection, const char *table, const QStringList &columns,
                        const QVariantList &values, const char *guid, const char *stable)
{
    DbError error;
    const qint32 key = DocumentTree::insertWithStableId(connection, QLatin1String(table), columns, values,
                                                        QStringLiteral("Id"), QLatin1String(guid),
                                                        QLatin1String(stable), &error);
    return key ? scalar(connection, QStringLiteral("select %1 from %2 where Id = ?").arg(QLatin1String(stable),
                                                                                          QLatin1String(table)),
                        {key})
                     .toLongLong()
               : -1;
}

// A second office, numbered apart from importoffice's: its type KLANT has
// the id 1, and the ids 700 (a type) and 751 (a dossier) that the first
// office gives to other records are its own. The source gets a type
// PROJECT with the id 1 and a dossier of it.
QList<importoffice::Row> officeNumberedApart()
{
    using importoffice::guid;
    return {
        {"tblDossierTypes", {"DossierType", "DossierDescription", "TypeId", "TypeGuid"}, {"klant", "Klanten", 1, guid()}},
        {"tblDossierTypes", {"DossierType", "DossierDescription", "TypeId", "TypeGuid"},
         {"LEVERANCIER", "Leveranciers", 700, guid()}},
        {"tblDossierFields", {"DossierId", "intOrder", "FieldDescription", "FieldType"}, {1, 1, "Klantnummer", "string"}},
        {"tblDossierFields", {"DossierId", "intOrder", "FieldDescription", "FieldType"}, {1, 2, "naam", "string"}},
        {"tblDossierTabs", {"DossierTypeId", "TabDescription", "TabType", "TabId", "TabGuid"},
         {1, "Brieven", "Brieven", 5, guid()}},
        {"tblDossierTabs", {"DossierTypeId", "TabDescription", "TabType", "TabId", "TabGuid"},
         {700, "Facturen", "Facturen", 720, guid()}},
        {"tblDossierReference", {"DossierId", "DossierType", "Description", "RefId", "DossierIdText", "RefGuid"},
         {12, 1, "12 Jansen", 751, "12", guid()}},
        {"tblDossierRefTabs", {"DossierReferenceId", "TabDescription", "TabType", "RefTabId", "RefTabGuid"},
         {751, "Brieven", "Brieven", 3, guid()}},
        {"tblDocument", {"Description", "Type", "DocId", "DocGuid"}, {"Eigen brief", "pdf", 901, guid()}},
    };
}

QList<importoffice::Row> projectRows()
{
    using importoffice::guid;
    return {
        {"tblDossierTypes", {"DossierType", "DossierDescription", "TypeId", "TypeGuid"}, {"PROJECT", "Projecten", 1, guid()}},
        {"tblDossierFields", {"DossierId", "intOrder", "FieldDescription", "FieldType"}, {1, 1, "Projectnummer", "string"}},
        {"tblDossierTabs", {"DossierTypeId", "TabDescription", "TabType", "TabId", "TabGuid"},
         {1, "Stukken", "Stukken", 721, guid()}},
        {"tblDossierReference", {"DossierId", "DossierType", "Description", "RefId", "DossierIdText", "RefGuid"},
         {12, 1, "12 Nieuwbouw", 760, "12", guid()}},
    };
}

bool fill(const DbConnection &connection, const QList<importoffice::Row> &rows, QString *why)
{
    for (const importoffice::Row &row : rows) {
        if (!importoffice::insert(connection, row, why))
            return false;
    }
    return true;
}

// Keys a table holds more than once.
QStringList doubledKeys(const DbConnection &connection, const QString &table, const QString &key)
{
    QStringList doubled;
    const RecordsetPtr rs = modData::fncOpenRecordset(
        QStringLiteral("select %1, count(*) from %2 group by %1 having count(*) > 1").arg(key, table), ado::adCmdText,
        connection);
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        doubled << rs->Fields(0).Value().toString();
    return doubled;
}

// Every row of every table as stored, the autonumber and each value's
// kind included: two copies that differ in a value's type differ here.
QStringList storedRows(const DbConnection &connection)
{
    QStringList rows;
    for (const DatabaseImport::Table &table : DatabaseImport::tables()) {
        const RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select * from %1 order by 1").arg(table.name), ado::adCmdText, connection);
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList values{table.name};
            for (int i = 0; i < rs->fieldCount(); ++i) {
                const QVariant value = rs->Fields(i).Value();
                values << (value.isNull() ? QStringLiteral("<null>")
                                          : QLatin1String(value.typeName()) + QLatin1Char(':') + value.toString());
            }
            rows << values.join(QLatin1Char('|'));
        }
    }
    return rows;
}

// Rows a source made elsewhere may hold, in the tables the engine copies:
// blanks of every kind around texts, texts in number columns, yes/no
// values as texts, a text too long for the target, a key twice in one
// table (in another case, with blanks, empty), and a NUL in a text.
bool fillAwkwardRows(const DbConnection &source)
{
    const QString nbsp = QStringLiteral("\u00a0Brief\u3000");
    const QList<QStringList> statements{
        {QStringLiteral("PRAGMA ignore_check_constraints = ON")},
        {QStringLiteral("insert into tblDocument (Description, InsertDate, InsertTime, ReadOnly, Type, DocId) "
                        "values (?, ' 20240103 ', '  ', 'false', ' pdf', 903)"),
         nbsp},
        {QStringLiteral("insert into tblDocument (Description, InsertDate, ReadOnly, Type, DocId) "
                        "values (?, '', 'FALSE', '', 904)"),
         QStringLiteral("\u3000\t")},
        {QStringLiteral("insert into tblDocument (Description, ReadOnly, DocId) values ('x', ' 0', 905)")},
        {QStringLiteral("insert into tblDocument (Description, ReadOnly, DocId) values ('tweede 905', 2, 905)")},
        {QStringLiteral("insert into tblDocument (Description, ReadOnly, DocId) values (?, 'ja', 906)"),
         QString(300, QLatin1Char('x'))},
        {QStringLiteral("insert into tblDocument (Description, ReadOnly, DocId) values ('0', '0', 907)")},
        {QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values ('klant;tabid;801', 953)")},
        {QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values ('  KLANT;TabId;801 ', 954)")},
        {QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values ('', 955)")},
        {QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values (null, 956)")},
        {QStringLiteral("insert into tblDossierRelations (DossierId, Type, DossierDescription, RelId) "
                        "values (951, 'Tree', 'a' || char(0) || 'b', 962)")},
        {QStringLiteral("insert into tblTree (Description, NewEnabled, DeleteEnabled, UpdateEnabled, TreeId) "
                        "values (' ', 'true', '', null, 972)")},
    };
    for (const QStringList &statement : statements) {
        QVariantList values;
        for (qsizetype i = 1; i < statement.size(); ++i)
            values << statement.at(i);
        if (const DbError error = dbExecute(source, statement.first(), values); error.isError()) {
            qWarning().noquote() << statement.first() << error.text();
            return false;
        }
    }
    return true;
}

int attachedSources = 0;
int engineInserts = 0;

using importoffice::danglingReferences;

} // namespace

void tst_DatabaseImport::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_DatabaseImport::cleanup()
{
    m_prompts.reset();
    m_db.reset();
    m_dir.reset();
}

DbConnection tst_DatabaseImport::source()
{
    QString why;
    const DbConnection connection = importoffice::make(m_dir->filePath(QStringLiteral("source.db")), &why);
    if (connection.isNull())
        qWarning().noquote() << why;
    return connection;
}

void tst_DatabaseImport::importsEveryRow_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("rows already there probed") << true;
    QTest::newRow("every row copied") << false;
}

void tst_DatabaseImport::importsEveryRow()
{
    QFETCH(bool, check);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    const DbConnection to = m_db->connection();
    const auto before = importoffice::snapshot(to);
    const auto offered = importoffice::snapshot(from);

    DatabaseImport import(from, to);
    QVERIFY(!import.fncCheckSource().isRefused());
    QList<DatabaseImport::Progress> told;
    import.setProgress([&told, &to](const DatabaseImport::Progress &progress) {
        // Nothing is left open while the window may let its events run.
        QVERIFY(!to.inTransaction());
        told << progress;
    });
    const TableResults results = import.fncImport(check);

    QCOMPARE(results.size(), 16);
    IMPORTOFFICE_COMPARE(importoffice::snapshot(to), importoffice::expected(before, offered));
    for (const DatabaseImport::TableResult &result : results) {
        QVERIFY2(!result.failure.isError(), qPrintable(result.table + QLatin1String(": ") + result.failure.text()));
        QCOMPARE(result.refused, 0);
        QCOMPARE(result.present, 0);
        QCOMPARE(result.inserted + result.skipped, qint64(offered.value(result.table).size()));
    }
    // The source's schema version, identifier and document folder stay its
    // own.
    QCOMPARE(resultOf(results, QStringLiteral("tblSettings"))->skipped, 3);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblSettings where Section = 'Build'")).toInt(), 1);
    // Every table said where it stood, last with all of its rows.
    QCOMPARE(told.last().table, QStringLiteral("tblTreeItem"));
    QCOMPARE(told.last().done, told.last().total);

    // A row made afterwards never takes an imported row's stable id.
    QVERIFY(stableIdOfNewRow(to, "tblDossierTypes", {QStringLiteral("DossierType")}, {QStringLiteral("NIEUW")},
                             "TypeGuid", "TypeId")
            > 700);
    QVERIFY(stableIdOfNewRow(to, "tblTreeItem", {QStringLiteral("Description")}, {QStringLiteral("map")},
                             "TreeItemGuid", "TreeItemId")
            > 1001);
    QVERIFY(stableIdOfNewRow(to, "tblDocument", {QStringLiteral("Type")}, {QStringLiteral("pdf")}, "DocGuid", "DocId")
            > 902);
}

void tst_DatabaseImport::secondImportFindsRowsPresent()
{
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    const DbConnection to = m_db->connection();
    const auto offered = importoffice::snapshot(from);
    for (const DatabaseImport::TableResult &result : DatabaseImport(from, to).fncImport(true))
        QVERIFY2(!result.failure.isError(), qPrintable(result.failure.text()));
    const auto once = importoffice::snapshot(to);

    const TableResults again = DatabaseImport(from, to).fncImport(true);
    IMPORTOFFICE_COMPARE(importoffice::snapshot(to), once);
    for (const DatabaseImport::TableResult &result : again) {
        QCOMPARE(result.inserted, 0);
        QCOMPARE(result.present + result.skipped, qint64(offered.value(result.table).size()));
    }
}

void tst_DatabaseImport::hostileValues()
{
    const QString path = m_dir->filePath(QStringLiteral("hostile.db"));
    QString why;
    const DbConnection from = DbConnection::openSqlite(path, &why, {.createIfMissing = true});
    QVERIFY2(!from.isNull() && bringToCurrentSchema(from, &why), qPrintable(why));
    // A source made elsewhere may hold what this program's own file would
    // refuse: a text longer than the target's column.
    QVERIFY(!dbExecute(from, QStringLiteral("PRAGMA ignore_check_constraints = ON")).isError());
    const QString quote = QStringLiteral("O'Brien'); drop table tblDocument; --");
    const QString backslashes = QStringLiteral("\\\\server\\share\\ \\' \\0 \\");
    const QString foreign = QStringLiteral("Ünïcödé ✓ 😀 日本 \"dubbel\"");
    const QString breaks = QStringLiteral("regel 1\r\nregel 2\ttab");
    const QString overlong(300, QLatin1Char('x'));
    const QList<importoffice::Row> rows{
        {"tblDocument", {"Description", "ExternalId", "Type", "DocId"}, {quote, backslashes, "pdf", 901}},
        {"tblDocument", {"Description", "InsertedBy", "Type", "DocId"}, {foreign, breaks, "tif", 902}},
        {"tblDocument", {"Description", "InsertedBy", "Type", "DocId"}, {overlong, "jan", "pdf", 903}},
        {"tblDocument", {"Description", "InsertedBy", "Type", "DocId"}, {"   ", "", "pdf", 904}},
        // A key column that is empty.
        {"tblDossierDbRelation", {"dbKey", "DbRelId"}, {"", 951}},
        {"tblDossierDbRelation", {"dbKey", "DbRelId"}, {QVariant(), 952}},
    };
    for (const importoffice::Row &row : rows)
        QVERIFY2(importoffice::insert(from, row, &why), qPrintable(why));
    const DbConnection to = m_db->connection();

    const TableResults results = DatabaseImport(from, to).fncImport(true);
    const DatabaseImport::TableResult *documents = resultOf(results, QStringLiteral("tblDocument"));
    // The target refuses the long text alone, says so once in its own
    // words, and takes the others.
    QCOMPARE(documents->refused, 1);
    QCOMPARE(documents->inserted, 3);
    QVERIFY(!documents->refusal.description.isEmpty());
    const auto value = [&to](const char *column, int docId) {
        return scalar(to, QStringLiteral("select %1 from tblDocument where DocId = ?").arg(QLatin1String(column)),
                      {docId});
    };
    QCOMPARE(value("Description", 901).toString(), quote);
    QCOMPARE(value("ExternalId", 901).toString(), backslashes);
    QCOMPARE(value("Description", 902).toString(), foreign);
    QCOMPARE(value("InsertedBy", 902).toString(), breaks);
    // Blanks only, or nothing, arrive as null.
    QVERIFY(value("Description", 904).isNull());
    QVERIFY(value("InsertedBy", 904).isNull());
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument")).toInt(), 3);

    // An empty key is stored as null and probed as null: the second row
    // with an empty key finds the first, and a second import finds both.
    const DatabaseImport::TableResult *relations = resultOf(results, QStringLiteral("tblDossierDbRelation"));
    QCOMPARE(relations->inserted, 1);
    QCOMPARE(relations->present, 1);
    const TableResults again = DatabaseImport(from, to).fncImport(true);
    relations = resultOf(again, QStringLiteral("tblDossierDbRelation"));
    QCOMPARE(relations->inserted, 0);
    QCOMPARE(relations->present, 2);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierDbRelation")).toInt(), 1);
}

void tst_DatabaseImport::manyStatementsOneRowRefused_data()
{
    QTest::addColumn<bool>("check");
    QTest::newRow("rows already there probed") << true;
    QTest::newRow("every row copied") << false;
}

// More rows than several whole insert statements hold, one in the middle
// refused by the target itself (a trigger of its own): the statement that
// holds it goes in row by row, that row alone is refused, and every other
// row is there once.
void tst_DatabaseImport::manyStatementsOneRowRefused()
{
    QFETCH(bool, check);
    constexpr int documents = 1300;
    constexpr int refused = 700;
    const QString path = m_dir->filePath(QStringLiteral("many.db"));
    QString why;
    const DbConnection from = DbConnection::openSqlite(path, &why, {.createIfMissing = true});
    QVERIFY2(!from.isNull() && bringToCurrentSchema(from, &why), qPrintable(why));
    {
        DbTransaction unit(from);
        QVERIFY(unit.isActive());
        for (int k = 1; k <= documents; ++k) {
            const importoffice::Row row{"tblDocument",
                                        {"Description", "InsertedBy", "Type", "DocId"},
                                        {QStringLiteral("Brief %1").arg(k), QStringLiteral("jan"), QStringLiteral("pdf"),
                                         5000 + k}};
            QVERIFY2(importoffice::insert(from, row, &why), qPrintable(why));
        }
        QVERIFY(unit.commit());
    }
    const DbConnection to = m_db->connection();
    const QString refuse = to.engine() == DbEngine::MySql
        ? QStringLiteral("CREATE TRIGGER axRefuseOne BEFORE INSERT ON tblDocument FOR EACH ROW BEGIN IF NEW.DocId = %1 "
                         "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'geweigerd'; END IF; END")
        : QStringLiteral("CREATE TRIGGER axRefuseOne BEFORE INSERT ON tblDocument WHEN new.DocId = %1 BEGIN "
                         "SELECT RAISE(ABORT, 'geweigerd'); END");
    QVERIFY(!dbExecute(to, refuse.arg(5000 + refused)).isError());
    const TableResults results = DatabaseImport(from, to).fncImport(check);
    const DatabaseImport::TableResult *copied = resultOf(results, QStringLiteral("tblDocument"));
    QVERIFY2(!copied->failure.isError(), qPrintable(copied->failure.text()));
    QCOMPARE(copied->refused, 1);
    QCOMPARE(copied->inserted, documents - 1);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument")).toInt(), documents - 1);
    QCOMPARE(scalar(to, QStringLiteral("select count(distinct DocId) from tblDocument")).toInt(), documents - 1);
    QCOMPARE(scalar(to, QStringLiteral("select sum(DocId) from tblDocument")).toLongLong(),
             qint64(documents) * 5000 + qint64(documents) * (documents + 1) / 2 - (5000 + refused));
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument where DocId = ?"), {5000 + refused}).toInt(), 0);
}

void tst_DatabaseImport::keysInMemoryFindTheSameRows_data()
{
    // The keys of the source rows and of the rows the target holds before
    // (null: an empty key), and how many keys the copy may keep.
    QTest::addColumn<QString>("table");
    QTest::addColumn<QList<QVariantList>>("offered");
    QTest::addColumn<QList<QVariantList>>("held");
    QTest::addColumn<qint64>("limit");
    using Keys = QList<QVariantList>;
    const QVariant none;
    QTest::newRow("a key twice") << "tblDocument" << Keys{{901}, {901}, {902}} << Keys{} << qint64(1000);
    QTest::newRow("an empty key twice") << "tblDocument" << Keys{{none}, {901}, {none}} << Keys{} << qint64(1000);
    QTest::newRow("keys the target holds") << "tblDocument" << Keys{{901}, {902}, {903}, {none}}
                                           << Keys{{902}, {none}} << qint64(1000);
    QTest::newRow("more keys than kept") << "tblDocument" << Keys{{901}, {902}, {903}, {901}, {902}} << Keys{{903}}
                                         << qint64(2);
    QTest::newRow("a key that is no whole number")
        << "tblDocument" << Keys{{901}, {903.5}, {901}, {903.5}, {904}, {904}} << Keys{} << qint64(1000);
    QTest::newRow("two key columns") << "tblDossierLinks"
                                     << Keys{{1, 2}, {1, 2}, {1, none}, {1, none}, {2, 1}, {none, none}}
                                     << Keys{{2, 1}} << qint64(1000);
}

void tst_DatabaseImport::keysInMemoryFindTheSameRows()
{
    QFETCH(QString, table);
    QFETCH(QList<QVariantList>, offered);
    QFETCH(QList<QVariantList>, held);
    QFETCH(qint64, limit);
    const bool links = table == QLatin1String("tblDossierLinks");
    const QStringList keys = links ? QStringList{QStringLiteral("DossierFrom"), QStringLiteral("DossierTo")}
                                   : QStringList{QStringLiteral("DocId")};
    const QString path = m_dir->filePath(QStringLiteral("keys.db"));
    QString why;
    const DbConnection from = DbConnection::openSqlite(path, &why, {.createIfMissing = true});
    QVERIFY2(!from.isNull() && bringToCurrentSchema(from, &why), qPrintable(why));
    const auto fill = [&](const DbConnection &connection, const QList<QVariantList> &rows) {
        for (const QVariantList &row : rows) {
            if (!importoffice::insert(connection, {links ? "tblDossierLinks" : "tblDocument", keys, row}, &why))
                return false;
        }
        return true;
    };
    QVERIFY2(fill(from, offered), qPrintable(why));
    const DbConnection to = m_db->connection();
    const QString order = keys.join(QLatin1Char(','));
    const auto rowsOf = [&] {
        QStringList seen;
        const RecordsetPtr rs = modData::fncOpenRecordset(
            QStringLiteral("select %1 from %2 order by %1").arg(order, table), ado::adCmdText, to);
        for (; rs->isOpen() && !rs->Eof(); rs->MoveNext()) {
            QStringList values;
            for (int i = 0; i < rs->fieldCount(); ++i)
                values << (rs->Fields(i).Value().isNull() ? QStringLiteral("null") : rs->Fields(i).Value().toString());
            seen << values.join(QLatin1Char('/'));
        }
        return seen;
    };
    const DatabaseImport::Table copied{table, order, links ? QString() : QStringLiteral("DocId")};

    // The same copy twice on the same target rows: with the keys kept in
    // memory, and with a probe for every row.
    QList<DatabaseImport::TableResult> results;
    QList<QStringList> after;
    for (const qint64 kept : {limit, qint64(0)}) {
        QVERIFY(!dbExecute(to, QStringLiteral("delete from ") + table).isError());
        QVERIFY2(fill(to, held), qPrintable(why));
        DatabaseImport import(from, to);
        import.setKnownKeysLimit(kept);
        results << import.fncCopyTable(copied, DatabaseImport::Mode::Merge);
        after << rowsOf();
    }
    QCOMPARE(after.at(0), after.at(1));
    QCOMPARE(results.at(0).inserted, results.at(1).inserted);
    QCOMPARE(results.at(0).present, results.at(1).present);
    QCOMPARE(results.at(0).refused, results.at(1).refused);
    QVERIFY(results.at(0).present > 0);
}

void tst_DatabaseImport::probesInBatchesFindEveryKeyOnce()
{
    // Text keys, which only the target can compare: more rows than one
    // probe asks about, a key repeated within a batch and across batches,
    // in another case and with blanks around it, empty keys, and keys the
    // target holds before.
    const QString path = m_dir->filePath(QStringLiteral("batches.db"));
    QString why;
    const DbConnection from = DbConnection::openSqlite(path, &why, {.createIfMissing = true});
    QVERIFY2(!from.isNull() && bringToCurrentSchema(from, &why), qPrintable(why));
    const DbConnection to = m_db->connection();
    const auto fill = [](const DbConnection &connection, const QList<QVariant> &keys, int firstId) {
        DbTransaction unit(connection);
        int id = firstId;
        for (const QVariant &key : keys) {
            if (dbExecute(connection, QStringLiteral("insert into tblDossierDbRelation (dbKey, DbRelId) values (?, ?)"),
                          {key, id++})
                    .isError())
                return false;
        }
        return unit.commit();
    };
    QList<QVariant> offered;
    for (int i = 0; i < 450; ++i)
        offered << QStringLiteral("KLANT;TabId;%1").arg(i % 300);
    offered[20] = QStringLiteral("klant;tabid;19");
    offered[301] = QStringLiteral("klant;tabid;1");
    offered[302] = QStringLiteral("  KLANT;TabId;2 ");
    offered[10] = offered[11] = offered[420] = QVariant();
    offered[12] = QString();
    QVERIFY(fill(from, offered, 1));
    // The first batch's only key held is held in another case: the look-up
    // of a batch's keys at once must compare them as the target does.
    QVERIFY(fill(to, {QStringLiteral("klant;tabid;7"), QStringLiteral("KLANT;TabId;299"), QStringLiteral("ANDER")}, 900001));
    const auto count = [&to](const char *sql) { return scalar(to, QLatin1String(sql)).toLongLong(); };
    const qint64 held = count("select count(*) from tblDossierDbRelation");

    DatabaseImport import(from, to);
    const DatabaseImport::Table table{QStringLiteral("tblDossierDbRelation"), QStringLiteral("DbKey"), QString()};
    static int statements = 0;
    statements = 0;
    setStatementHook([](const QString &) { ++statements; });
    const DatabaseImport::TableResult result = import.fncCopyTable(table, DatabaseImport::Mode::Merge);
    setStatementHook(nullptr);
    // The probes went together, not one statement to a row.
    QVERIFY2(statements < offered.size() / 4, qPrintable(QString::number(statements)));
    QVERIFY(!result.failure.isError());
    QCOMPARE(result.refused, 0);
    QCOMPARE(result.inserted + result.present, qint64(offered.size()));
    QCOMPARE(count("select count(*) from tblDossierDbRelation"), held + result.inserted);
    // Every key once, as the target compares keys, and one empty key.
    QCOMPARE(count("select count(*) from (select dbKey from tblDossierDbRelation group by dbKey having count(*) > 1) d"),
             0);
    QCOMPARE(count("select count(*) from tblDossierDbRelation where dbKey is null"), 1);
    // 297 keys, three made again in the second round and one empty, less
    // the two held: a key in another case is the same key.
    QCOMPARE(result.inserted, 299);

    // A second run finds every row.
    const DatabaseImport::TableResult again = DatabaseImport(from, to).fncCopyTable(table, DatabaseImport::Mode::Merge);
    QCOMPARE(again.inserted, 0);
    QCOMPARE(again.present, qint64(offered.size()));
}

void tst_DatabaseImport::refusesTheSource_data()
{
    QTest::addColumn<QString>("source"); // "old", "none", "same", "another"
    QTest::addColumn<QString>("told");
    QTest::newRow("older than 1.0.6") << "old" << "De gekozen database heeft versie 1.0.5;";
    QTest::newRow("no schema version") << "none" << "De gekozen database heeft versie ?;";
    QTest::newRow("the target itself") << "same" << "De gekozen database is de database waarmee u werkt;";
    QTest::newRow("the target through another connection") << "another"
                                                            << "De gekozen database is de database waarmee u werkt;";
    QTest::newRow("a foreign file claiming the version")
        << "foreign" << "De gekozen database is geen database van dit programma (versie 1.1.8). Ontbreekt: tblChecklistFields, ";
    QTest::newRow("a column the program does not know") << "unknown column" << "De gekozen database is geen database";
}

void tst_DatabaseImport::refusesTheSource()
{
    QFETCH(QString, source);
    QFETCH(QString, told);
    DbConnection from;
    if (source == QLatin1String("same")) {
        from = m_db->connection();
    } else if (source == QLatin1String("another")) {
        QString why;
        from = m_db->openAnother(&why);
        QVERIFY2(!from.isNull(), qPrintable(why));
    } else if (source == QLatin1String("foreign")) {
        // Only a settings table with a version row, one that points the
        // document folder elsewhere, and a dossier table of its own making
        // with a large text.
        QString why;
        from = DbConnection::openSqlite(m_dir->filePath(QStringLiteral("foreign.db")), &why, {.createIfMissing = true});
        QVERIFY2(!from.isNull(), qPrintable(why));
        for (const QString &statement :
             {QStringLiteral("create table tblSettings (Id integer primary key, Section text, SKey text, Value text)"),
              QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('Build', 'DbVersion', '1.1.8')"),
              QStringLiteral("insert into tblSettings (Section, SKey, Value) values ('Storage', 'DocumentPath2', '/elders')"),
              QStringLiteral("create table tblDossierReference (Id integer primary key, RefId integer, Verzonnen text)"),
              QStringLiteral("insert into tblDossierReference (RefId, Verzonnen) values (1, ?)")})
            QVERIFY(!dbExecute(from, statement, statement.contains(QLatin1Char('?'))
                                                    ? QVariantList{QString(20 * 1024 * 1024, QLatin1Char('x'))}
                                                    : QVariantList{})
                         .isError());
    } else {
        from = this->source();
        QVERIFY(!from.isNull());
        if (source == QLatin1String("unknown column"))
            QVERIFY(!dbExecute(from, QStringLiteral("alter table tblDossierReference add column Verzonnen text")).isError());
        else if (source == QLatin1String("old"))
            QVERIFY(!dbExecute(from, QStringLiteral("update tblSettings set Value = '1.0.5' where Section = 'Build'"))
                         .isError());
        else
            QVERIFY(!dbExecute(from, QStringLiteral("delete from tblSettings where Section = 'Build'")).isError());
    }
    const QByteArray before = importoffice::stateOf(m_db->connection());
    const DatabaseImport::Refusal refusal = DatabaseImport(from, m_db->connection()).fncCheckSource();
    QVERIFY(refusal.isRefused());
    const QString text = clsTranslate::fillParameters(refusal.text, refusal.parameters);
    QVERIFY2(text.startsWith(told), qPrintable(text));
    if (source == QLatin1String("foreign") || source == QLatin1String("unknown column"))
        QVERIFY2(text.endsWith(QLatin1String("Onbekend: tblDossierReference.Verzonnen.")), qPrintable(text));

    // The window says so instead of asking, and may be closed.
    ImportRun run(*m_prompts);
    run.tmrStartImport_Timer(from, m_db->connection());
    QCOMPARE(m_prompts->shown().size(), 1);
    QCOMPARE(m_prompts->shown().first().text, text);
    QVERIFY(run.canClose());
    QVERIFY(run.lstOutput().isEmpty());
    // Nothing of the target changed, not a byte of its file.
    QCOMPARE(importoffice::stateOf(m_db->connection()), before);
}

void tst_DatabaseImport::typesNumberedApart_data()
{
    QTest::addColumn<bool>("intoFile"); // from the engine under test into a file, else the other way
    QTest::addColumn<bool>("check");
    QTest::newRow("file into the engine, rows already there probed") << false << true;
    QTest::newRow("file into the engine, every row copied") << false << false;
    QTest::newRow("engine into a file, rows already there probed") << true << true;
}

void tst_DatabaseImport::typesNumberedApart()
{
    QFETCH(bool, intoFile);
    QFETCH(bool, check);
    QString why;
    const DbConnection file =
        DbConnection::openSqlite(m_dir->filePath(QStringLiteral("other.db")), &why, {.createIfMissing = true});
    QVERIFY2(!file.isNull() && bringToCurrentSchema(file, &why), qPrintable(why));
    const DbConnection from = intoFile ? m_db->connection() : file;
    const DbConnection to = intoFile ? file : m_db->connection();
    QVERIFY2(fill(from, importoffice::rows(), &why) && fill(from, projectRows(), &why), qPrintable(why));
    QVERIFY2(fill(to, officeNumberedApart(), &why), qPrintable(why));

    DatabaseImport import(from, to);
    QVERIFY(!import.fncCheckSource().isRefused());
    const DatabaseImport::Refusal planned = import.fncPlanKeys();
    QVERIFY2(!planned.isRefused(), qPrintable(clsTranslate::fillParameters(planned.text, planned.parameters)));
    const TableResults results = import.fncImport(check);
    QCOMPARE(results.size(), 16);

    // No key twice: a type's name, a type's tab type, a dossier's number
    // within its type, a dossier's tab type.
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierTypes"), QStringLiteral("DossierType")), QStringList());
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierTypes"), QStringLiteral("TypeId")), QStringList());
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierTabs"), QStringLiteral("DossierTypeId, TabType")), QStringList());
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierReference"), QStringLiteral("DossierType, DossierIdText")),
             QStringList());
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierReference"), QStringLiteral("RefId")), QStringList());
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierRefTabs"), QStringLiteral("DossierReferenceId, TabType")),
             QStringList());
    QCOMPARE(doubledKeys(to, QStringLiteral("tblDossierFields"), QStringLiteral("DossierId, intOrder")), QStringList());
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 3);

    // Every dossier under the right type, and what refers to a dossier or
    // a dossier's tab refers to the one it referred to in the source.
    const auto typeOf = [&to](const char *description) {
        return scalar(to, QStringLiteral("select t.DossierType from tblDossierReference r, tblDossierTypes t "
                                         "where r.DossierType = t.TypeId and r.Description = ?"),
                      {QLatin1String(description)})
            .toString();
    };
    QCOMPARE(typeOf("12 Jansen"), QStringLiteral("klant"));
    QCOMPARE(typeOf("13 De Vries"), QStringLiteral("klant"));
    QCOMPARE(typeOf("12 Nieuwbouw"), QStringLiteral("PROJECT"));
    const qint64 deVries =
        scalar(to, QStringLiteral("select RefId from tblDossierReference where Description = '13 De Vries'")).toLongLong();
    QVERIFY(deVries > 760);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierLinks where DossierFrom = 751 and DossierTo = ?"),
                    {deVries})
                 .toInt(),
             1);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblCheckListRefFields where TabRefId = 3")).toInt(), 1);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierDbRelation where dbKey = 'KLANT;TabId;3'")).toInt(),
             1);
    const qint64 project =
        scalar(to, QStringLiteral("select TypeId from tblDossierTypes where DossierType = 'PROJECT'")).toLongLong();
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierTabs where TabType = 'Stukken' and "
                                       "DossierTypeId = ?"),
                    {project})
                 .toInt(),
             1);
    QCOMPARE(scalar(to, QStringLiteral("select FieldDescription from tblDossierFields where DossierId = ?"), {project})
                 .toString(),
             QStringLiteral("Projectnummer"));

    // Renumbered and not copied rows are counted and named.
    const DatabaseImport::TableResult *types = resultOf(results, QStringLiteral("tblDossierTypes"));
    QCOMPARE(types->present, 1);
    QCOMPARE(types->renumbered, 1);
    QCOMPARE(types->renumberedIds, QStringList{QStringLiteral("1 > %1").arg(project)});
    const DatabaseImport::TableResult *dossiers = resultOf(results, QStringLiteral("tblDossierReference"));
    QCOMPARE(dossiers->renumbered, 1);
    QCOMPARE(dossiers->renumberedIds, QStringList{QStringLiteral("751 > %1").arg(deVries)});
    QCOMPARE(dossiers->merged, 1);
    QCOMPARE(dossiers->mergedIds, QStringList{QStringLiteral("12 > 751")});
    // A document whose id is another's here comes under a new one, and its
    // tree item with it.
    const DatabaseImport::TableResult *documents = resultOf(results, QStringLiteral("tblDocument"));
    QCOMPARE(documents->clashed, 0);
    QCOMPARE(documents->renumbered, 1);
    const qint64 offerte =
        scalar(to, QStringLiteral("select DocId from tblDocument where Description = 'Offerte Jansen'")).toLongLong();
    QVERIFY(offerte > 902);
    QCOMPARE(documents->renumberedIds, QStringList{QStringLiteral("901 > %1").arg(offerte)});
    // Whole, for a caller that names the documents' files by their ids.
    QCOMPARE(documents->renumberedMap, (QHash<qint64, qint64>{{901, offerte}}));
    QCOMPARE(scalar(to, QStringLiteral("select Description from tblDocument where DocId = 901")).toString(),
             QStringLiteral("Eigen brief"));
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblTreeItem where ItemId = ?"), {offerte}).toInt(), 1);
    const QStringList dangling = importoffice::danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n'))));

    // A second run finds everything there.
    const auto once = importoffice::snapshot(to);
    const TableResults again = DatabaseImport(from, to).fncImport(true);
    IMPORTOFFICE_COMPARE(importoffice::snapshot(to), once);
    for (const DatabaseImport::TableResult &result : again)
        QVERIFY2(result.inserted == 0 && result.renumbered == 0, qPrintable(result.table));
}

void tst_DatabaseImport::typeOfOtherFieldsRefused()
{
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    const DbConnection to = m_db->connection();
    QString why;
    QList<importoffice::Row> office = officeNumberedApart();
    office[3].values[2] = QStringLiteral("Achternaam");
    QVERIFY2(fill(to, office, &why), qPrintable(why));
    const QByteArray before = importoffice::stateOf(to);

    ImportRun run(*m_prompts);
    run.tmrStartImport_Timer(from, to);
    QCOMPARE(m_prompts->shown().size(), 1);
    QVERIFY2(m_prompts->shown().first().text.contains(QLatin1String("andere velden: KLANT.")),
             qPrintable(m_prompts->shown().first().text));
    QVERIFY(run.canClose());
    QVERIFY(DatabaseImport(from, to).fncImport(true).isEmpty());
    QCOMPARE(importoffice::stateOf(to), before);
}

void tst_DatabaseImport::killedPartWayThenRunAgain_data()
{
    QTest::addColumn<int>("killBefore");
    QTest::addColumn<bool>("checkFirst");
    QTest::addColumn<bool>("byEngine"); // tables the engine can copy itself copied so
    // A whole run with the probe runs about 160 to 175 statements (with the
    // engine's own copy about 230), some 65 to 85 of them first reading both
    // databases before anything is written.
    QTest::newRow("while the keys are matched") << 3 << true << false;
    QTest::newRow("in the first tables") << 90 << true << false;
    QTest::newRow("in the middle") << 100 << true << false;
    QTest::newRow("near the end") << 135 << true << false;
    QTest::newRow("a run without the probe stopped in the middle") << 90 << false << false;
    QTest::newRow("copied by the engine, stopped in the first tables") << 90 << true << true;
    QTest::newRow("copied by the engine, stopped in the middle") << 120 << true << true;
}

void tst_DatabaseImport::killedPartWayThenRunAgain()
{
    QFETCH(int, killBefore);
    QFETCH(bool, checkFirst);
    QFETCH(bool, byEngine);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    const DbConnection to = m_db->connection();
    const auto before = importoffice::snapshot(to);
    const auto offered = importoffice::snapshot(from);

    QProcess child;
    QStringList args{m_dir->filePath(QStringLiteral("source.db")), to.databaseName(), QStringLiteral("--kill-before"),
                     QString::number(killBefore)};
    if (checkFirst)
        args << QStringLiteral("--check");
    if (byEngine)
        args << QStringLiteral("--by-engine");
    child.start(QStringLiteral(IMPORT_CHILD), args);
    QVERIFY(child.waitForFinished(120000));
    QVERIFY2(child.exitStatus() == QProcess::CrashExit,
             qPrintable(QStringLiteral("not stopped: ") + QString::fromUtf8(child.readAllStandardOutput())));

    // A stopped run that wrote rows left its mark: the next import and
    // the next start say how to finish it.
    auto stopped = importoffice::snapshot(to);
    stopped.remove(QStringLiteral("tblSettings"));
    auto untouched = before;
    untouched.remove(QStringLiteral("tblSettings"));
    const QString mark = DatabaseImport::fncInterruptedImport(to);
    // Past the matching of the keys the stopped run has written rows; before
    // it nothing.
    QCOMPARE(stopped != untouched, killBefore >= 90);
    if (stopped != untouched) {
        QCOMPARE(mark, m_dir->filePath(QStringLiteral("source.db")));
        m_prompts->answerNext(prompt::Cancel);
        ImportRun asked(*m_prompts);
        asked.tmrStartImport_Timer(from, to);
        QVERIFY(m_prompts->shown().last().text.endsWith(ImportRun::fncInterruptedNotice(mark, nullptr)));
        QVERIFY(m_prompts->shown().last().text.contains(QLatin1String("Een eerdere import uit")));
    }

    // What the stopped run left is whole rows; the next run with the probe
    // brings over the rest, and nothing twice.
    const TableResults results = DatabaseImport(from, to).fncImport(true);
    QCOMPARE(DatabaseImport::fncInterruptedImport(to), QString());
    for (const DatabaseImport::TableResult &result : results)
        QVERIFY2(!result.failure.isError() && result.refused == 0, qPrintable(result.table));
    IMPORTOFFICE_COMPARE(importoffice::snapshot(to), importoffice::expected(before, offered));
    QVERIFY(stableIdOfNewRow(to, "tblDossierTypes", {QStringLiteral("DossierType")}, {QStringLiteral("NIEUW")},
                             "TypeGuid", "TypeId")
            > 700);
}

void tst_DatabaseImport::engineCopyMatchesRowByRow_data()
{
    QTest::addColumn<bool>("check");
    QTest::addColumn<bool>("held");    // the target holds another office's rows first
    QTest::addColumn<qint64>("unitRows");
    // Tables offered to the engine: all but the settings and the tables
    // with a row refused before the copy (the documents with a text too
    // long, the relations with a NUL); into an office that holds a type and
    // a dossier tab of the source, also not the type's fields, the
    // documents' keys and the dossiers (one merged into the target's), which
    // are judged row by row.
    QTest::addColumn<int>("attached");
    QTest::newRow("every row copied") << false << false << qint64(20000) << 13;
    QTest::newRow("rows already there probed") << true << false << qint64(20000) << 13;
    QTest::newRow("probed, units of three rows") << true << false << qint64(3) << 13;
    QTest::newRow("into an office numbered apart, probed") << true << true << qint64(20000) << 10;
    QTest::newRow("into an office numbered apart, every row copied") << false << true << qint64(2) << 10;
}

void tst_DatabaseImport::engineCopyMatchesRowByRow()
{
    // The same import into two file databases: by the engine for every
    // table it can copy, and row by row. Rows, values, counts, names and
    // refusals must be the same.
    QFETCH(bool, check);
    QFETCH(bool, held);
    QFETCH(qint64, unitRows);
    QFETCH(int, attached);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    QString why;
    QVERIFY2(fill(from, projectRows(), &why), qPrintable(why));
    QVERIFY(fillAwkwardRows(from));

    const QList<importoffice::Row> office = officeNumberedApart();
    QList<TableResults> results;
    QList<QStringList> stored;
    for (const bool byEngine : {true, false}) {
        const DbConnection to = DbConnection::openSqlite(
            m_dir->filePath(byEngine ? QStringLiteral("engine.db") : QStringLiteral("rows.db")), &why,
            {.createIfMissing = true});
        QVERIFY2(!to.isNull() && bringToCurrentSchema(to, &why), qPrintable(why));
        if (held)
            QVERIFY2(fill(to, office, &why), qPrintable(why));
        DatabaseImport import(from, to);
        import.setUnitLimits(unitRows, 60000);
        import.setEngineCopyFrom(byEngine ? 0 : std::numeric_limits<qint64>::max());
        attachedSources = 0;
        engineInserts = 0;
        setStatementHook([](const QString &sql) {
            if (sql.startsWith(QLatin1String("attach"), Qt::CaseInsensitive))
                ++attachedSources;
            if (sql.startsWith(QLatin1String("insert into main."), Qt::CaseInsensitive))
                ++engineInserts;
        });
        results << import.fncImport(check);
        setStatementHook(nullptr);
        // A table with a row refused before the copy went row by row.
        QCOMPARE(attachedSources, byEngine ? attached : 0);
        // The source was attached (for reading only) and the engine copied.
        QCOMPARE(engineInserts >= attached, byEngine);
        stored << storedRows(to);
        // A second run with the probe finds every row there, by the engine
        // too (its units then go in with the probe).
        DatabaseImport second(from, to);
        second.setEngineCopyFrom(byEngine ? 0 : std::numeric_limits<qint64>::max());
        for (const DatabaseImport::TableResult &again : second.fncImport(true))
            QVERIFY2(again.inserted == 0, qPrintable(again.table));
    }
    QCOMPARE(stored.at(0), stored.at(1));
    QCOMPARE(results.at(0).size(), 16);
    QCOMPARE(results.at(0).size(), results.at(1).size());
    for (qsizetype i = 0; i < results.at(0).size(); ++i) {
        const DatabaseImport::TableResult &engine = results.at(0).at(i);
        const DatabaseImport::TableResult &rows = results.at(1).at(i);
        const QByteArray table = engine.table.toUtf8();
        QVERIFY2(engine.inserted == rows.inserted && engine.present == rows.present && engine.refused == rows.refused
                     && engine.skipped == rows.skipped && engine.clashed == rows.clashed
                     && engine.renumbered == rows.renumbered && engine.dependants == rows.dependants
                     && engine.merged == rows.merged,
                 table.constData());
        QCOMPARE(engine.clashedIds, rows.clashedIds);
        QCOMPARE(engine.dependantIds, rows.dependantIds);
        QCOMPARE(engine.renumberedIds, rows.renumberedIds);
        QCOMPARE(engine.renumberedMap, rows.renumberedMap);
        QCOMPARE(engine.refusal.description, rows.refusal.description);
        QVERIFY2(!engine.failure.isError() && !rows.failure.isError(), table.constData());
    }
    // The awkward rows did reach the tables they were meant for.
    const DatabaseImport::TableResult *documents = resultOf(results.at(0), QStringLiteral("tblDocument"));
    QCOMPARE(documents->refused, 1);
    if (check)
        QCOMPARE(resultOf(results.at(0), QStringLiteral("tblDossierDbRelation"))->present, 3);
    if (held) {
        // A document whose number is another's there comes under a new one,
        // and its tree item stands for it.
        QCOMPARE(documents->clashed, 0);
        QCOMPARE(documents->renumbered, 1);
        QCOMPARE(documents->renumberedMap.size(), 1);
        QCOMPARE(resultOf(results.at(0), QStringLiteral("tblTreeItem"))->dependants, 0);
    }
}

void tst_DatabaseImport::windowWork_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("copied");
    QTest::newRow("Cancel copies nothing") << int(prompt::Cancel) << false;
    QTest::newRow("Yes probes") << int(prompt::Yes) << true;
    QTest::newRow("No copies every row") << int(prompt::No) << true;
}

void tst_DatabaseImport::windowWork()
{
    QFETCH(int, answer);
    QFETCH(bool, copied);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    const DbConnection to = m_db->connection();
    const qint64 documents = scalar(to, QStringLiteral("select count(*) from tblDocument")).toLongLong();
    ImportRun run(*m_prompts);
    int changes = 0;
    bool closableWhileRunning = false;
    connect(&run, &ImportRun::changed, this, [&] {
        ++changes;
        closableWhileRunning = closableWhileRunning || (run.isRunning() && run.canClose());
        // A tick that comes while it runs starts nothing.
        run.tmrStartImport_Timer(from, to);
    });
    QSignalSpy ended(&run, &ImportRun::ended);
    m_prompts->answerNext(answer);
    QVERIFY(!run.canClose());
    run.tmrStartImport_Timer(from, to);
    run.tmrStartImport_Timer(from, to);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);

    QCOMPARE(m_prompts->shown().size(), 1);
    // The question says that the document files stay where they are.
    const QString notice = QStringLiteral("Alleen de gegevens worden geïmporteerd; de bestanden van de documenten blijven "
                                          "in de documentenmap van de gekozen database: \\\\server\\share\\docs\\");
    QCOMPARE(m_prompts->shown().first().text,
             QStringLiteral("Wilt u controleren op het al aanwezig zijn van records en deze dan overslaan?\n\n") + notice);
    QCOMPARE(m_prompts->shown().first().title, QStringLiteral("Bevestigen starten import"));
    QVERIFY(run.canClose());
    QVERIFY(!closableWhileRunning);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDocument")).toLongLong(), documents + (copied ? 2 : 0));
    if (!copied) {
        QVERIFY(run.lstOutput().isEmpty());
        return;
    }
    // A line per table, one that names the source's own settings left out,
    // and the notice.
    QCOMPARE(run.lstOutput().size(), 18);
    QCOMPARE(run.lstOutput().at(1), QStringLiteral("tblSettings: 3 instellingen niet overgenomen, omdat zij bij de "
                                                   "gekozen database zelf horen: Build, DbVersion; Storage, "
                                                   "DocumentPath; Unique, Identifier"));
    QCOMPARE(run.lstOutput().at(4), QStringLiteral("tblDocument, 2 gekopieerd, 0 al aanwezig."));
    QCOMPARE(run.lstOutput().last(), notice);
    QCOMPARE(run.lblText(), QStringLiteral("Importeren gereed."));
    QVERIFY(changes > 16);
}

void tst_DatabaseImport::refusedRowTakesWhatBelongsToIt_data()
{
    // What is done to the source (its check constraints off, as in a file
    // made elsewhere), the row refused for it, and the rows refused with it
    // ("table: their keys"), table by table.
    QTest::addColumn<QString>("broken");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("dependants");
    const QStringList ofTab{QStringLiteral("tblChecklistRefFields: 801, Offerte"), QStringLiteral("tblDocument: 901"),
                            QStringLiteral("tblDossierDbRelation: KLANT;TabId;801"), QStringLiteral("tblDossierRelations: 961"),
                            QStringLiteral("tblTree: 971"), QStringLiteral("tblTreeItem: 1000; 1001")};
    QTest::newRow("a NUL in a dossier's description")
        << "update tblDossierReference set Description = 'a' || char(0) || 'b' where RefId = 750"
        << "tblDossierReference: 750 (een NUL-teken in kolom Description)"
        << QStringList{QStringLiteral("tblDossierLinks: 750, 751"), QStringLiteral("tblDossierRefTabs: 801")} + ofTab;
    QTest::newRow("a dossier's number as text")
        << "update tblDossierReference set RefId = 'x-1' where RefId = 750"
        << "tblDossierReference: x-1 (geen geheel getal in kolom RefId)"
        << QStringList{QStringLiteral("tblDossierLinks: 750, 751"), QStringLiteral("tblDossierRefTabs: 801")} + ofTab;
    QTest::newRow("a text where a dossier's number goes")
        << "update tblDossierReference set DossierId = 'abc' where RefId = 751"
        << "tblDossierReference: 751 (geen geheel getal in kolom DossierId)"
        << QStringList{QStringLiteral("tblDossierLinks: 750, 751")};
    // Ids far beyond any a database gives: the smallest 64-bit number has
    // no positive counterpart, and the largest leaves no number after it.
    QTest::newRow("the smallest 64-bit number as a dossier's type")
        << "update tblDossierReference set DossierType = -9223372036854775808 where RefId = 751"
        << "tblDossierReference: 751 (een getal buiten het bereik van kolom DossierType)"
        << QStringList{QStringLiteral("tblDossierLinks: 750, 751")};
    QTest::newRow("the largest 64-bit number as a dossier's id")
        << "update tblDossierReference set RefId = 9223372036854775807 where RefId = 751"
        << "tblDossierReference: 9223372036854775807 (een getal buiten het bereik van kolom RefId)"
        << QStringList{QStringLiteral("tblDossierLinks: 750, 751")};
    QTest::newRow("a text where a tab names its dossier")
        << "update tblDossierRefTabs set DossierReferenceId = 'nope' where RefTabId = 801"
        << "tblDossierRefTabs: 801 (geen geheel getal in kolom DossierReferenceId)" << ofTab;
    // The file database's one-letter column; the server's takes 255 bytes.
    QTest::newRow("a number too long for a tab's one-letter column")
        << "update tblDossierRefTabs set TabChanged = 12345 where RefTabId = 801"
        << "tblDossierRefTabs: 801 (een tekst van meer dan 1 tekens in kolom TabChanged)" << ofTab;
    QTest::newRow("a fraction where a document's date goes")
        << "update tblDocument set InsertDate = 20100101.5 where DocId = 901"
        << "tblDocument: 901 (geen geheel getal in kolom InsertDate)" << QStringList{QStringLiteral("tblTreeItem: 1001")};
    QTest::newRow("binary data where a document's date goes")
        << "update tblDocument set InsertDate = x'01' where DocId = 901"
        << "tblDocument: 901 (binaire gegevens in kolom InsertDate)" << QStringList{QStringLiteral("tblTreeItem: 1001")};
    QTest::newRow("a type whose name is too long")
        << "update tblDossierTypes set DossierType = printf('%.300c', 'K') where TypeId = 700"
        << "tblDossierTypes: 700 (een tekst van meer dan 255 tekens in kolom DossierType)"
        << QStringList{QStringLiteral("tblChecklistFields: KLANT^Brieven, Offerte; KLANT^Brieven, Contract"),
                       QStringLiteral("tblSettings: Cabinet KLANT, Color"),
                       QStringLiteral("tblDossierFields: 700, Klantnummer, 1; 700, Naam, 2"),
                       QStringLiteral("tblDossierLinks: 750, 751"), QStringLiteral("tblDossierRefTabs: 801"),
                       QStringLiteral("tblDossierReference: 750; 751"), QStringLiteral("tblDossierTabs: 720"),
                       QStringLiteral("tblScreenSettings: 990"), QStringLiteral("tblScreens: 980")}
            + ofTab;
}

void tst_DatabaseImport::refusedRowTakesWhatBelongsToIt()
{
    QFETCH(QString, broken);
    QFETCH(QString, refused);
    QFETCH(QStringList, dependants);
    const DbConnection from = source();
    QVERIFY(!from.isNull());
    QVERIFY(!dbExecute(from, QStringLiteral("PRAGMA ignore_check_constraints = ON")).isError());
    QVERIFY(!dbExecute(from, broken).isError());
    const DbConnection to = m_db->connection();
    if (to.engine() == DbEngine::MySql && QByteArray(QTest::currentDataTag()).contains("one-letter"))
        QSKIP("The server's column takes the number.");

    // As the window runs it.
    ImportRun run(*m_prompts);
    QSignalSpy ended(&run, &ImportRun::ended);
    m_prompts->answerNext(prompt::Yes);
    run.tmrStartImport_Timer(from, to);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 60000);

    QStringList refusedRows;
    QStringList went;
    for (const DatabaseImport::TableResult &result : run.results()) {
        for (const DatabaseImport::TableResult::RefusedRow &row : result.refusedRows)
            refusedRows << result.table + QStringLiteral(": ") + row.name + QStringLiteral(" (")
                    + clsTranslate::fillParameters(row.reason.text, row.reason.parameters) + QLatin1Char(')');
        if (result.dependants > 0) {
            QCOMPARE(result.dependants, qint64(result.dependantIds.size()));
            went << result.table + QStringLiteral(": ") + result.dependantIds.join(QStringLiteral("; "));
            // Named in the import's lines.
            QVERIFY2(run.lstOutput().contains(
                         QStringLiteral("%1: %2 rijen geweigerd, omdat het record waar zij bij horen niet wordt "
                                        "overgenomen: %3")
                             .arg(result.table, QString::number(result.dependants), result.dependantIds.join(QStringLiteral("; ")))),
                     qPrintable(run.lstOutput().join(QLatin1Char('\n'))));
        }
    }
    QCOMPARE(refusedRows, QStringList{refused});
    went.sort();
    dependants.sort();
    QCOMPARE(went, dependants);
    // Nothing of the target hangs on a row that is not there, and a dossier
    // made now is a dossier of its own.
    const QStringList dangling = danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable((dangling + run.lstOutput()).join(QLatin1Char('\n'))));
    const qint64 made = stableIdOfNewRow(to, "tblDossierReference", {QStringLiteral("Description")},
                                         {QStringLiteral("Nieuw")}, "RefGuid", "RefId");
    QVERIFY(made > 0);
    QCOMPARE(scalar(to, QStringLiteral("select count(*) from tblDossierRefTabs where DossierReferenceId = ?"), {made})
                 .toInt(),
             0);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_DatabaseImport)
#include "tst_DatabaseImport.moc"
