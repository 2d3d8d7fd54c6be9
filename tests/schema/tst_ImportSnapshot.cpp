#include "DatabaseImport.h"
#include "ImportOffice.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTemporaryDir>
#include <QTest>

// An import reads one state of its source, whatever another program
// commits to it meanwhile: a dossier taken out whole, and another put in
// whole, while the tables are read one after another, leave the target
// with the source's rows as they stood when the import began, and no row
// of it without what it refers to.
class tst_ImportSnapshot : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void writtenWhileImported_data();
    void writtenWhileImported();

private:
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
};

namespace {

// Dossier 750 of the office with everything that belongs to it: its link,
// tab, checklist row, documents' key, relation, tree, tree items and
// document. Children first.
const QList<std::pair<const char *, const char *>> &wholeDossier()
{
    static const QList<std::pair<const char *, const char *>> rows{
        {"tblDossierLinks", "DossierFrom = 750"},  {"tblCheckListRefFields", "TabRefId = 801"},
        {"tblTreeItem", "TreeItemId in (1000, 1001)"}, {"tblTree", "TreeId = 971"},
        {"tblDossierRelations", "RelId = 961"},      {"tblDossierDbRelation", "DbRelId = 951"},
        {"tblDocument", "DocId = 901"},              {"tblDossierRefTabs", "RefTabId = 801"},
        {"tblDossierReference", "RefId = 750"},
    };
    return rows;
}

// A second dossier of its own, put in whole.
QList<importoffice::Row> anotherDossier()
{
    using importoffice::guid;
    return {
        {"tblDossierReference", {"DossierId", "DossierType", "Description", "RefId", "DossierIdText", "RefGuid"},
         {14, 700, "14 Bakker", 752, "14", guid()}},
        {"tblDossierRefTabs", {"DossierReferenceId", "TabDescription", "TabType", "RefTabId", "RefTabGuid"},
         {752, "Brieven", "Brieven", 802, guid()}},
        {"tblCheckListRefFields", {"TabRefId", "intOrder", "FieldDescription", "FieldType", "CLGuid"},
         {802, 1, "Offerte", "string", guid()}},
        {"tblDossierLinks", {"DossierFrom", "DossierTo"}, {752, 751}},
    };
}

// Another program's work on the source, one commit at a time: dossier 750
// goes whole, then another comes whole. Counts the commits it made.
struct Writer {
    DbConnection connection;
    int step = 0;
    int committed = 0;
    int refused = 0;

    void work()
    {
        DbTransaction unit(connection);
        if (!unit.isActive()) {
            ++refused;
            return;
        }
        QString why;
        bool done = true;
        if (step % 2 == 0) {
            for (const auto &[table, where] : wholeDossier())
                done = done
                    && !dbExecute(connection, QStringLiteral("delete from %1 where %2").arg(QLatin1String(table), QLatin1String(where)))
                            .isError();
        } else {
            for (const importoffice::Row &row : anotherDossier())
                done = done && importoffice::insert(connection, row, &why);
        }
        if (done && unit.commit()) {
            ++committed;
            ++step;
        } else {
            ++refused;
        }
    }
};

} // namespace

void tst_ImportSnapshot::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_ImportSnapshot::cleanup()
{
    m_db.reset();
    m_dir.reset();
}

void tst_ImportSnapshot::writtenWhileImported_data()
{
    // The source: a file in the rollback journal's mode or in the
    // write-ahead log's mode, which the import reads through a copy of its
    // own while the writer commits (the writer waits only while the copy is
    // taken, before the import); a server database, read in one snapshot
    // while the writer commits. The target is the engine under test.
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("probe");
    QTest::newRow("file, rollback journal") << "delete" << true;
    // Opened as the program opens its own database: the import takes its
    // copy itself.
    QTest::newRow("file, rollback journal, opened where it lies") << "delete in place" << true;
    QTest::newRow("file, write-ahead log") << "wal" << true;
    QTest::newRow("file, write-ahead log, every row copied") << "wal" << false;
    // Opened where it lies, its tables copied by the engine where they can
    // be: a table read through another connection would see the writer's
    // commits.
    QTest::newRow("file, write-ahead log, opened where it lies") << "wal in place" << true;
    QTest::newRow("server") << "server" << true;
}

void tst_ImportSnapshot::writtenWhileImported()
{
    QFETCH(QString, source);
    QFETCH(bool, probe);
    QString why;
    std::unique_ptr<TestDatabase> server;
    DbConnection from;
    Writer writer;
    if (source == QLatin1String("server")) {
        if (m_db->engine() != DbEngine::MySql)
            QSKIP("A server source is read where the server is under test.");
        server = TestDatabase::create(&why);
        QVERIFY2(server, qPrintable(why));
        QVERIFY2(bringToCurrentSchema(server->connection(), &why), qPrintable(why));
        for (const importoffice::Row &row : importoffice::rows())
            QVERIFY2(importoffice::insert(server->connection(), row, &why), qPrintable(why));
        from = server->connection();
        writer.connection = server->openAnother(&why);
    } else {
        const QString path = m_dir->filePath(QStringLiteral("source.db"));
        {
            const DbConnection made = importoffice::make(path, &why);
            QVERIFY2(!made.isNull(), qPrintable(why));
            QVERIFY(!dbExecute(made, QStringLiteral("PRAGMA journal_mode = ") + source.section(QLatin1Char(' '), 0, 0))
                         .isError());
        }
        writer.connection = DbConnection::openSqlite(path, &why);
        // The writer gives up at once where the import's read holds it off.
        QVERIFY(!dbExecute(writer.connection, QStringLiteral("PRAGMA busy_timeout = 0")).isError());
        from = source.endsWith(QLatin1String("in place"))
            ? DbConnection::openSqlite(path, &why)
            : DbConnection::openSqlite(path, &why, {.readOnly = true, .privateCopyFolder = m_dir->filePath(QStringLiteral("own"))});
    }
    QVERIFY2(!from.isNull() && !writer.connection.isNull(), qPrintable(why));
    const DbConnection to = m_db->connection();
    const auto before = importoffice::snapshot(to);
    const auto offered = importoffice::snapshot(from);

    // The writer commits between the import's steps: while the keys are
    // matched, and between the units of every table copied.
    DatabaseImport import(from, to);
    import.setUnitLimits(1, 60000);
    import.setEngineCopyFrom(0);
    import.setProgress([&writer](const DatabaseImport::Progress &) { writer.work(); });
    const QList<DatabaseImport::TableResult> results = import.fncImport(probe);
    QCOMPARE(results.size(), DatabaseImport::tables().size());
    for (const DatabaseImport::TableResult &result : results)
        QVERIFY2(!result.failure.isError() && result.refused == 0 && result.dependants == 0, qPrintable(result.table));

    // The writer committed while the import ran, with no time to wait.
    QVERIFY2(writer.committed > 2, qPrintable(QString::number(writer.committed)));
    QCOMPARE(writer.refused, 0);
    IMPORTOFFICE_COMPARE(importoffice::snapshot(to), importoffice::expected(before, offered));
    const QStringList dangling = importoffice::danglingReferences(to);
    QVERIFY2(dangling.isEmpty(), qPrintable(dangling.join(QLatin1Char('\n'))));
    // The import's read is over: the writer commits again.
    const int committed = writer.committed;
    writer.work();
    QCOMPARE(writer.committed, committed + 1);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ImportSnapshot)
#include "tst_ImportSnapshot.moc"
