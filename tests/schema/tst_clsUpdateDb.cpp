#include "SchemaCatalog.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsSettings.h"
#include "clsUpdateDb.h"
#include "modData.h"
#include "modDataBase.h"

#include <QMap>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <latch>
#include <thread>

class tst_clsUpdateDb : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void freshDatabaseMatchesCatalogue();
    void dispatch_data();
    void dispatch();
    void oldFileDatabaseIsConverted();
    void stepFailingPartWayIsRetried();
    void lockHeldByAnotherProgram();
    void textSizesAreKept();

private:
    QString version(const DbConnection &connection);
    void setVersion(const DbConnection &connection, const QString &value);
    int translationRows(const DbConnection &connection);
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_clsUpdateDb::init()
{
    m_prompts.reset();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

QString tst_clsUpdateDb::version(const DbConnection &connection)
{
    return schemaVersion(connection);
}

void tst_clsUpdateDb::setVersion(const DbConnection &connection, const QString &value)
{
    clsSettings settings;
    settings.setDbConnection(connection);
    QVERIFY(settings.SaveSetting(QStringLiteral("Build"), QStringLiteral("DbVersion"), value));
}

int tst_clsUpdateDb::translationRows(const DbConnection &connection)
{
    return scalar(connection, QStringLiteral("select count(*) from tblTranslations")).toInt();
}

namespace {

// The catalogue's MySQL words as the server reports them back.
QString mySqlReported(QString type)
{
    type = type.toLower();
    if (type.startsWith(QLatin1String("bigint")))
        return QStringLiteral("bigint(20)");
    if (type == QLatin1String("integer"))
        return QStringLiteral("int(11)");
    if (type == QLatin1String("bit"))
        return QStringLiteral("bit(1)");
    // The server picks the smallest text type that holds that many
    // characters of four bytes each.
    if (type.startsWith(QLatin1String("text(")))
        return type.mid(5).chopped(1).toInt() * 4 <= 255 ? QStringLiteral("tinytext") : QStringLiteral("text");
    return type;
}

QString expectedType(const ColumnDef &column, DbEngine engine)
{
    if (engine == DbEngine::MySql)
        return mySqlReported(column.mySqlType);
    return column.fileType.section(QLatin1Char(' '), 0, 0);
}


} // namespace

void tst_clsUpdateDb::freshDatabaseMatchesCatalogue()
{
    ARCHIVON_TEST_DATABASE(db);
    const DbConnection c = db->connection();
    QString why;
    QVERIFY2(buildCurrentSchema(c, &why), qPrintable(why));
    QCOMPARE(translationRows(c), 587);
    // The empty and the blank key are texts, not missing values.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from tblTranslations where strKey is null")).toInt(), 0);
    QVERIFY(scalar(c, QStringLiteral("select count(*) from tblTranslations where strKey = ''")).toInt() >= 1);

    QStringList tables;
    QVERIFY(!modDataBase::fncListTables(c, tables).isError());
    QCOMPARE(tables.size(), SchemaCatalog::tables().size());
    for (const TableDef &t : SchemaCatalog::tables()) {
        QVERIFY2(modDataBase::fncHasTable(tables, t.name), qPrintable(t.name));
        QMap<QString, QString> expected;
        for (const ColumnDef &column : t.columns)
            expected.insert(column.name.toLower(), expectedType(column, db->engine()));
        QMap<QString, QString> actual;
        const QVector<ActualColumn> columns = actualColumns(c, t.name);
        for (const ActualColumn &column : columns)
            actual.insert(column.name.toLower(), column.type.toLower());
        for (auto it = expected.begin(); it != expected.end(); ++it)
            it.value() = it.value().toLower();
        QCOMPARE(actual, expected);
        // The key is the first column: copies skip it.
        QCOMPARE(columns.first().name.toLower(), t.key().name.toLower());
    }

    QMap<QString, QString> expectedIndexes;
    for (const IndexDef &index : SchemaCatalog::indexes())
        expectedIndexes.insert(index.name.toLower(), index.table.toLower() + QLatin1Char(':') + index.columns.join(QLatin1Char(',')).toLower());
    QCOMPARE(actualIndexes(c), expectedIndexes);

    // Keys start at 1 in the file database and at 1000 on a server.
    QVERIFY(db->exec({QStringLiteral("insert into tblDossierTypes (DossierType) values ('A')")}));
    QCOMPARE(scalar(c, QStringLiteral("select Id from tblDossierTypes")).toInt(),
             db->engine() == DbEngine::MySql ? 1000 : 1);
    // Names in other cases reach the same tables and columns.
    QCOMPARE(scalar(c, QStringLiteral("select sKey from TBLSETTINGS where section = 'Build'")).toString(),
             QStringLiteral("DbVersion"));
    QCOMPARE(scalar(c, QStringLiteral("select dossiertype from tblDossiertypes")).toString(), QStringLiteral("A"));
    // Text and memo columns keep text as text.
    QVERIFY(db->exec({QStringLiteral("insert into tblDossierReference (Value1, Memo) values ('007', '007')")}));
    QCOMPARE(scalar(c, QStringLiteral("select Value1 from tblDossierReference")).toString(), QStringLiteral("007"));
    QCOMPARE(scalar(c, QStringLiteral("select Memo from tblDossierReference")).toString(), QStringLiteral("007"));

    // Running the upgrade again changes nothing.
    clsUpdateDb again(*m_prompts);
    again.setDbConnection(c);
    QCOMPARE(again.fncUpdateDb(), 0);
    QCOMPARE(version(c), QStringLiteral("1.1.8"));
    QCOMPARE(translationRows(c), 587);
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_clsUpdateDb::dispatch_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<bool>("ownDatabase");
    QTest::addColumn<QString>("end");
    QTest::addColumn<int>("translations");
    QTest::newRow("version 0 climbs all the way") << QStringLiteral("0") << true << QStringLiteral("1.1.8") << 587;
    QTest::newRow("1.1.3 runs the later steps again") << QStringLiteral("1.1.3") << true << QStringLiteral("1.1.8") << 593;
    QTest::newRow("current version runs nothing") << QStringLiteral("1.1.8") << true << QStringLiteral("1.1.8") << 587;
    QTest::newRow("newer version is left alone") << QStringLiteral("1.2.0") << true << QStringLiteral("1.2.0") << 587;
    QTest::newRow("damaged version is left alone") << QStringLiteral("abc") << true << QStringLiteral("abc") << 587;
    QTest::newRow("empty version runs nothing") << QString() << true << QString() << 587;
    QTest::newRow("not our database") << QStringLiteral("0") << false << QStringLiteral("1.1.8") << 587;
}

void tst_clsUpdateDb::dispatch()
{
    QFETCH(QString, start);
    QFETCH(bool, ownDatabase);
    QFETCH(QString, end);
    QFETCH(int, translations);
    ARCHIVON_TEST_DATABASE(db);
    const DbConnection c = db->connection();
    QString why;
    if (start == QLatin1String("0")) {
        // Only the file database starts below the server creation's 1.0.8.
        if (db->engine() != DbEngine::Sqlite)
            QSKIP("Server databases are born at 1.0.8.");
        QVERIFY(!modDataBase::fncCreateFileDatabase(c).isError());
        if (!ownDatabase)
            QVERIFY(db->exec({QStringLiteral("DROP TABLE tblDossierTypes")}));
    } else {
        QVERIFY2(bringToCurrentSchema(c, &why), qPrintable(why));
        setVersion(c, start);
    }

    clsUpdateDb update(*m_prompts);
    update.setDbConnection(c);
    QCOMPARE(update.fncUpdateDb(), 0);
    QCOMPARE(version(c), end);
    QCOMPARE(translationRows(c), translations);
    QVERIFY(m_prompts->shown().isEmpty());
    if (!ownDatabase) {
        QStringList tables;
        QVERIFY(!modDataBase::fncListTables(c, tables).isError());
        QVERIFY(!modDataBase::fncHasTable(tables, QStringLiteral("tblDossierTabs")));
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from pragma_table_info('tblDocument') where name = 'DocGuid'")).toInt(), 1);
        QCOMPARE(scalar(c, QStringLiteral("select count(*) from pragma_table_info('tblDossierReference') where name = 'RefGuid'")).toInt(), 0);
    }
}

void tst_clsUpdateDb::oldFileDatabaseIsConverted()
{
    ARCHIVON_TEST_DATABASE(db);
    if (db->engine() != DbEngine::Sqlite)
        QSKIP("Only a file database is this old.");
    const DbConnection c = db->connection();
    QVERIFY(!modDataBase::fncCreateFileDatabase(c).isError());
    QVERIFY(db->exec({QStringLiteral("insert into tblSettings (Section, \"Key\", Value) values ('Storage', 'DocumentPath', '/srv/docs')"),
                      QStringLiteral("insert into tblDossierTypes (DossierType) values ('CLIENT')"),
                      QStringLiteral("insert into tblDossierTypes (DossierType) values ('CASE')"),
                      QStringLiteral("insert into tblDossierFields (DossierId, \"Order\", FieldDescription) values (2, 7, 'Name')"),
                      QStringLiteral("insert into tblDocument (Description) values ('letter')")}));
    clsUpdateDb update(*m_prompts);
    update.setDbConnection(c);
    QCOMPARE(update.fncUpdateDb(), 0);
    QCOMPARE(version(c), QStringLiteral("1.1.8"));
    // Old columns moved into the new ones before they went.
    QCOMPARE(scalar(c, QStringLiteral("select Value from tblSettings where SKey = 'DocumentPath'")).toString(),
             QStringLiteral("/srv/docs"));
    QCOMPARE(scalar(c, QStringLiteral("select intOrder from tblDossierFields")).toInt(), 7);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from pragma_table_info('tblSettings') where name = 'Key'")).toInt(), 0);
    // One tab per type, keyed by the type's id where it had no stable id yet.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from tblDossierTabs where TabDescription = 'Dossier' "
                                      "and TabType = 'Dossiertype' and intOrder = 1 and DossierTypeId in (1, 2)")).toInt(),
             2);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from tblDossierTypes where TypeId = Id")).toInt(), 2);
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from tblDossierTabs where TabId = Id")).toInt(), 2);
    // Old documents received their GUID.
    const QString guid = scalar(c, QStringLiteral("select DocGuid from tblDocument")).toString();
    QVERIFY(QRegularExpression(QStringLiteral("^\\{[0-9A-F-]{36}\\}$")).match(guid).hasMatch());
    QCOMPARE(scalar(c, QStringLiteral("select DocId from tblDocument")).toInt(), 1);
}

void tst_clsUpdateDb::stepFailingPartWayIsRetried()
{
    ARCHIVON_TEST_DATABASE(db);
    const DbConnection c = db->connection();
    QString why;
    QVERIFY2(createStartingSchema(c, &why), qPrintable(why));
    // Something in the way of the translation table: the table cannot be
    // made and its rows cannot go in.
    QVERIFY(db->exec({QStringLiteral("CREATE VIEW tblTranslations AS SELECT 1 AS x")}));
    clsUpdateDb update(*m_prompts);
    update.setDbConnection(c);
    // The caller learns that the database is not at the newest version.
    const qint32 result = update.fncUpdateDb();
    QVERIFY(result != 0);
    QCOMPARE(version(c), QStringLiteral("1.0.8"));
    QVERIFY(update.lastError().isError());
    if (update.lastError().number != 0)
        QCOMPARE(result, update.lastError().number);
    QCOMPARE(m_prompts->shown().size(), 1);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(m_prompts->shown().first().title, PromptService::applicationTitle());
    QVERIFY(!m_prompts->shown().first().text.contains(QLatin1String("fncUpdateDb")));

    QVERIFY(db->exec({QStringLiteral("DROP VIEW tblTranslations")}));
    clsUpdateDb retry(*m_prompts);
    retry.setDbConnection(c);
    QCOMPARE(retry.fncUpdateDb(), 0);
    QCOMPARE(version(c), QStringLiteral("1.1.8"));
    QCOMPARE(translationRows(c), 587);
}

// Another program holds the upgrade's lock (on the file, its write lock;
// on the server, the schema lock) for longer than this one waits: this one
// runs nothing, says so and answers that the database is not upgraded.
void tst_clsUpdateDb::lockHeldByAnotherProgram()
{
    ARCHIVON_TEST_DATABASE(db);
    const DbConnection c = db->connection();
    QString why;
    QVERIFY2(createStartingSchema(c, &why), qPrintable(why));
    const QString before = version(c);
    if (db->engine() == DbEngine::Sqlite) {
        // One short try instead of the busy timeout's seconds.
        QVERIFY(db->exec({QStringLiteral("PRAGMA busy_timeout = 50")}));
    }
    // The other program holds the write lock (the schema lock on a server)
    // in a thread of its own, as another program would, until told.
    std::latch held(1);
    std::latch letGo(1);
    bool holding = false;
    std::thread other([&] {
        DbConnection own = db->openAnother();
        std::unique_ptr<modDataBase::SchemaLock> serverLock;
        if (own.engine() == DbEngine::Sqlite) {
            holding = own.beginTransaction();
        } else {
            serverLock = std::make_unique<modDataBase::SchemaLock>(own);
            holding = !serverLock->acquire().isError();
        }
        held.count_down();
        letGo.wait();
        if (own.engine() == DbEngine::Sqlite)
            own.rollbackTransaction();
    });
    auto release = qScopeGuard([&] {
        letGo.count_down();
        other.join();
    });
    held.wait();
    QVERIFY(holding);

    clsUpdateDb update(*m_prompts);
    update.setDbConnection(c);
    update.setLockWait(0);
    QVERIFY(update.fncUpdateDb() != 0);
    QVERIFY(update.lastError().isError());
    QCOMPARE(version(c), before);
    QCOMPARE(m_prompts->shown().size(), 1);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(m_prompts->shown().first().title, PromptService::applicationTitle());
    QVERIFY(!m_prompts->shown().first().text.contains(QLatin1String("fncUpdateDb")));

    // Once the other lets go, the upgrade runs to the end.
    letGo.count_down();
    other.join();
    release.dismiss();
    clsUpdateDb retry(*m_prompts);
    retry.setDbConnection(c);
    QCOMPARE(retry.fncUpdateDb(), 0);
    QCOMPARE(version(c), QStringLiteral("1.1.8"));
}

// Every sized text column takes a text of its size and refuses a longer
// one, on the file database as on the server: a row made on one can be
// copied to the other.
void tst_clsUpdateDb::textSizesAreKept()
{
    ARCHIVON_TEST_DATABASE(db);
    const DbConnection c = db->connection();
    QString why;
    QVERIFY2(bringToCurrentSchema(c, &why), qPrintable(why));
    static const QRegularExpression charSize(QStringLiteral("^CHAR\\((\\d+)\\)$"), QRegularExpression::CaseInsensitiveOption);
    int checked = 0;
    for (const TableDef &t : SchemaCatalog::tables()) {
        for (const ColumnDef &column : t.columns) {
            // The server's TEXT(n) columns hold 255 bytes whatever n says.
            const QRegularExpressionMatch m = charSize.match(column.mySqlType);
            const int size = db->engine() == DbEngine::Sqlite ? column.fileSize : m.hasMatch() ? m.captured(1).toInt() : 0;
            if (size == 0)
                continue;
            const QString insert = QStringLiteral("insert into %1 (%2) values (?)").arg(t.name, column.name);
            const QString where = t.name + QLatin1Char('.') + column.name;
            QVERIFY2(!dbExecute(c, insert, {QString(size, QChar(0x00E9))}).isError(), qPrintable(where));
            QVERIFY2(dbExecute(c, insert, {QString(size + 1, QLatin1Char('x'))}).isError(), qPrintable(where));
            ++checked;
        }
    }
    QVERIFY(checked > 100);
    // What was refused left nothing behind.
    QCOMPARE(scalar(c, QStringLiteral("select count(*) from tblDossierReference where Field1 like 'x%'")).toInt(), 0);
}

ARCHIVON_TEST_GUI_MAIN(tst_clsUpdateDb)
#include "tst_clsUpdateDb.moc"