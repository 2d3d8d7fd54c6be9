#include "DatabaseFileLock.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "clsTable.h"

#include <QStorageInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

int count(const DbConnection &connection, const QString &where = QStringLiteral("1 = 1"))
{
    RecordsetPtr rs = Recordset::open(connection, QStringLiteral("select count(*) from tblItems where ") + where);
    return rs->isOpen() && !rs->Eof() ? rs->Fields(0).Value().toInt() : -1;
}

QVariant pragma(const DbConnection &connection, const QString &name)
{
    RecordsetPtr rs = Recordset::open(connection, QStringLiteral("PRAGMA ") + name);
    return rs->isOpen() && !rs->Eof() ? rs->Fields(0).Value() : QVariant();
}

bool insert(const DbConnection &connection, const QString &name)
{
    return !dbExecute(connection, QStringLiteral("insert into tblItems (Name) values (?)"), {name}).isError();
}

} // namespace

class tst_DbConnection : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nestedUnits_data();
    void nestedUnits();
    void tableDeleteJoinsTheCallersUnit();
    void fileLockMarksOpenDatabase();
    void largeCacheSeesOtherProgramsCommits();
};

void tst_DbConnection::nestedUnits_data()
{
    QTest::addColumn<bool>("innerWrites");
    QTest::addColumn<bool>("innerCommits");
    QTest::addColumn<bool>("outerCommits");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("committed");
    QTest::newRow("both commit") << true << true << true << 2 << true;
    QTest::newRow("inner rollback undoes the outer work too") << true << false << true << 0 << false;
    QTest::newRow("outer rollback undoes the inner commit") << true << true << false << 0 << false;
    // An answer such as "exists" ends its unit without writing: the
    // caller's work stands.
    QTest::newRow("inner unit that wrote nothing leaves the outer work whole") << false << false << true << 1 << true;
}

// A unit begun inside another must not commit the outer one early (a
// second START TRANSACTION on MySQL does just that).
void tst_DbConnection::nestedUnits()
{
    QFETCH(bool, innerWrites);
    QFETCH(bool, innerCommits);
    QFETCH(bool, outerCommits);
    QFETCH(int, rows);
    QFETCH(bool, committed);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(db->exec({QStringLiteral("CREATE TABLE tblItems (Id #ID, Name #TEXT)")}));
    DbConnection connection = db->connection();
    DbConnection other = db->openAnother();
    QVERIFY(!other.isNull());

    bool outerResult = false;
    {
        DbTransaction outer(connection);
        QVERIFY(outer.isActive());
        QVERIFY(insert(connection, QStringLiteral("outer")));
        {
            DbTransaction inner(connection);
            QVERIFY(inner.isActive());
            if (innerWrites)
                QVERIFY(insert(connection, QStringLiteral("inner")));
            else
                QCOMPARE(count(connection, QStringLiteral("Name = 'missing'")), 0);
            if (innerCommits)
                QVERIFY(inner.commit());
        }
        QVERIFY(connection.inTransaction());
        if (db->engine() == DbEngine::MySql)
            QCOMPARE(count(other), 0); // nothing visible before the outer unit ends
        if (outerCommits)
            outerResult = outer.commit();
    }
    QVERIFY(!connection.inTransaction());
    QCOMPARE(outerResult, committed);
    QCOMPARE(count(connection), rows);
    QCOMPARE(count(other), rows);
}

void tst_DbConnection::tableDeleteJoinsTheCallersUnit()
{
    ScriptedPrompts prompts;
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(db->exec({QStringLiteral("CREATE TABLE tblItems (Id #ID, Name #TEXT)")}));
    DbConnection connection = db->connection();
    QVERIFY(insert(connection, QStringLiteral("a")) && insert(connection, QStringLiteral("b")));
    {
        DbTransaction unit(connection);
        clsTable table;
        table.setDbConnection(connection);
        table.setTableName(QStringLiteral("tblItems"));
        QVERIFY(insert(connection, QStringLiteral("c")));
        QVERIFY(table.OpenDbConnection());
        QVERIFY(table.DeleteCurrentRow());
        unit.rollback();
    }
    QCOMPARE(count(connection, QStringLiteral("Name = 'a'")), 1);
    QCOMPARE(count(connection, QStringLiteral("Name = 'c'")), 0);
}

void tst_DbConnection::fileLockMarksOpenDatabase()
{
    if (TestDatabase::engineUnderTest() != DbEngine::Sqlite)
        QSKIP("The lock belongs to the file database.");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ArchivonDb.db"));
    DatabaseFileLock::Outcome outcome = DatabaseFileLock::Outcome::Failed;
    {
        DbConnection connection = DbConnection::openSqlite(path, nullptr, {.createIfMissing = true});
        QVERIFY(!connection.isNull());
        QVERIFY(!DatabaseFileLock::acquire(path, DatabaseFileLock::Mode::Exclusive, 0, &outcome));
        QCOMPARE(outcome, DatabaseFileLock::Outcome::Busy);
        // Other programs may have it open at the same time.
        DbConnection second = DbConnection::openSqlite(path);
        QVERIFY(!second.isNull());
    }
    {
        auto maintenance = DatabaseFileLock::acquire(path, DatabaseFileLock::Mode::Exclusive, 0, &outcome);
        QVERIFY(maintenance);
        QString why;
        QVERIFY(DbConnection::openSqlite(path, &why, {.maintenanceWaitMs = 0}).isNull());
        QVERIFY(why.contains(QStringLiteral("maintained")));
    }
    QVERIFY(!DbConnection::openSqlite(path).isNull());
}

// A file database is read through a large page cache and, on a disk of
// this computer, a memory map; neither may hide a row another program
// committed since it was last read.
void tst_DbConnection::largeCacheSeesOtherProgramsCommits()
{
    if (TestDatabase::engineUnderTest() != DbEngine::Sqlite)
        QSKIP("The page cache belongs to the file database.");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("ArchivonDb.db"));
    DbConnection reader = DbConnection::openSqlite(path, nullptr, {.createIfMissing = true});
    QVERIFY(!reader.isNull());
    QCOMPARE(pragma(reader, QStringLiteral("cache_size")).toInt(), -65536);
    if (QStringList{"ext4", "xfs", "btrfs", "tmpfs", "overlay"}.contains(
            QString::fromLatin1(QStorageInfo(folder.path()).fileSystemType())))
        QVERIFY(pragma(reader, QStringLiteral("mmap_size")).toLongLong() > 0);
    QVERIFY(!dbExecute(reader, QStringLiteral("create table tblItems (Id INTEGER PRIMARY KEY, Name TEXT)")).isError());
    QVERIFY(insert(reader, QStringLiteral("a")));
    QCOMPARE(count(reader, QStringLiteral("Name = 'a'")), 1);

    DbConnection writer = DbConnection::openSqlite(path);
    QVERIFY(!writer.isNull());
    QVERIFY(!dbExecute(writer, QStringLiteral("update tblItems set Name = 'b'")).isError());
    for (int i = 0; i < 200; ++i)
        QVERIFY(insert(writer, QStringLiteral("row %1").arg(i)));
    QCOMPARE(count(reader, QStringLiteral("Name = 'a'")), 0);
    QCOMPARE(count(reader, QStringLiteral("Name = 'b'")), 1);
    QCOMPARE(count(reader), 201);
}

QTEST_APPLESS_MAIN(tst_DbConnection)
#include "tst_DbConnection.moc"
