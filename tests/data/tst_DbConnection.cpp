#include "DatabaseFileLock.h"
#include "DbRows.h"
#include "PreparedStatement.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsTable.h"

#include <QSqlQuery>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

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

bool insert(const DbConnection &connection, const QString &name, Prepare prepare = Prepare::Once)
{
    return !dbExecute(connection, QStringLiteral("insert into tblItems (Name) values (?)"), {name}, nullptr, prepare)
                .isError();
}

// Every item, by a statement kept prepared on the connection.
const QString kKeptRead = QStringLiteral("select Id, Name from tblItems order by Name");

// The names of the items whose name is one of the two given, read with a
// statement kept prepared on the connection.
QStringList namesKept(const DbConnection &connection, const QString &one, const QString &other)
{
    QStringList names;
    const RecordsetPtr rs =
        Recordset::open(connection, QStringLiteral("select Name from tblItems where Name in (?, ?) order by Name"),
                        {one, other}, Prepare::Kept);
    for (; rs->isOpen() && !rs->Eof(); rs->MoveNext())
        names << rs->Fields(0).Value().toString();
    return names;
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
    void connectionDroppedByServer_data();
    void connectionDroppedByServer();
    void keptStatementsRunAgain();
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
    DbError outerCommitError;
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
        if (outerCommits) {
            outerResult = outer.commit();
            outerCommitError = outer.error();
        }
    }
    QVERIFY(!connection.inTransaction());
    QCOMPARE(outerResult, committed);
    // A unit that did not save says why, so that its caller can pass it on.
    QCOMPARE(outerCommitError.isError(), outerCommits && !committed);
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

void tst_DbConnection::connectionDroppedByServer_data()
{
    // What the program does next after the server dropped its connection
    // (as an idle time-out or a restart does; here a KILL of its thread),
    // and whether its statement was kept prepared on the old connection.
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a unit of work") << "unit" << false;
    QTest::newRow("a read outside a unit") << "read" << false;
    QTest::newRow("rows read one by one outside a unit") << "rows" << false;
    QTest::newRow("a write of bound values outside a unit") << "write" << false;
    QTest::newRow("the rest of a unit that was open") << "inside" << false;
    QTest::newRow("a unit of work, its statement kept") << "unit" << true;
    QTest::newRow("a write outside a unit, its statement kept") << "write" << true;
    QTest::newRow("rows read outside a unit, their statement kept") << "keptRows" << true;
}

void tst_DbConnection::connectionDroppedByServer()
{
    QFETCH(QString, next);
    QFETCH(bool, kept);
    if (TestDatabase::engineUnderTest() != DbEngine::MySql)
        QSKIP("The file database has no server connection to drop.");
    ScriptedPrompts prompts;
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(db->exec({QStringLiteral("CREATE TABLE tblItems (Id #ID, Name #TEXT)")}));
    QString why;
    const DbConnection program = db->openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));
    const DbConnection server = db->connection();
    const Prepare prepare = kept ? Prepare::Kept : Prepare::Once;
    if (kept) {
        DbTransaction unit(program);
        QVERIFY(unit.isActive());
        QVERIFY(insert(program, QStringLiteral("kept"), prepare));
        unit.rollback();
        PreparedStatement read(program, kKeptRead, Prepare::Kept);
        QVERIFY2(read.exec(), qPrintable(read.lastError().text()));
    }
    auto dropProgram = [&]() {
        const RecordsetPtr id = Recordset::open(program, QStringLiteral("select CONNECTION_ID()"));
        QVERIFY(id->isOpen() && !id->Eof());
        const DbError killed = dbExecute(server, QStringLiteral("KILL %1").arg(id->Fields(0).Value().toLongLong()));
        QVERIFY2(!killed.isError(), qPrintable(killed.text()));
    };
    const quint64 generation = program.generation();

    if (next == QLatin1String("inside")) {
        // The unit fails whole: nothing of it is written, and no statement
        // of it runs on a new connection (autocommitted, half of it would
        // stand).
        DbTransaction unit(program);
        QVERIFY(unit.isActive());
        QVERIFY(insert(program, QStringLiteral("first half")));
        dropProgram();
        QVERIFY(!insert(program, QStringLiteral("second half")));
        QVERIFY(!unit.commit());
        QVERIFY(unit.error().isError());
        QCOMPARE(count(server), 0);
        QCOMPARE(program.generation(), generation);
    } else {
        dropProgram();
    }

    // What comes next works, on a connection made again, and nobody is told.
    const bool reads = next == QLatin1String("read") || next == QLatin1String("rows") || next == QLatin1String("keptRows");
    if (next == QLatin1String("read")) {
        QCOMPARE(count(program), 0);
    } else if (next == QLatin1String("rows")) {
        int rows = 0;
        const DbError read =
            dbReadRows(program, QStringLiteral("select Id from tblItems"), {}, [&rows](const QSqlQuery &) { ++rows; });
        QVERIFY2(!read.isError(), qPrintable(read.text()));
        QCOMPARE(rows, 0);
    } else if (next == QLatin1String("keptRows")) {
        PreparedStatement read(program, kKeptRead, Prepare::Kept);
        QVERIFY2(read.exec(), qPrintable(read.lastError().text()));
        QVERIFY(!read.next());
        QVERIFY(!read.lastError().isError());
    } else if (next == QLatin1String("write")) {
        QVERIFY(insert(program, QStringLiteral("written"), prepare));
    } else {
        DbTransaction unit(program);
        QVERIFY(unit.isActive());
        QVERIFY(insert(program, QStringLiteral("written"), prepare));
        QVERIFY(unit.commit());
    }
    QCOMPARE(program.generation(), generation + 1);
    QCOMPARE(count(server, QStringLiteral("Name = 'written'")), reads ? 0 : 1);
    QCOMPARE(count(program), count(server));
    QVERIFY(prompts.shown().isEmpty());
    // Units take the server's named locks again.
    DbTransaction unit(program);
    QVERIFY(unit.isActive());
    DbError locked;
    QVERIFY2(program.lockForUnit(QStringLiteral("after-reconnect"), &locked), qPrintable(locked.text()));
    QVERIFY(unit.commit());
}

// A statement kept prepared runs each time with the values it is given,
// and between runs holds nothing that keeps another program from writing
// or changing the table.
void tst_DbConnection::keptStatementsRunAgain()
{
    ScriptedPrompts prompts;
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(db->exec({QStringLiteral("CREATE TABLE tblItems (Id #ID, Name #TEXT)")}));
    const DbConnection program = db->connection();
    QString why;
    const DbConnection other = db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));

    // Writes are kept within units of work.
    const auto insertKept = [&program](const QString &name) {
        DbTransaction unit(program);
        return unit.isActive() && insert(program, name, Prepare::Kept) && unit.commit();
    };
    QVERIFY(insertKept(QStringLiteral("a")));
    QVERIFY(insertKept(QStringLiteral("b")));
    QCOMPARE(namesKept(program, QStringLiteral("a"), QStringLiteral("x")), QStringList{QStringLiteral("a")});
    // The other program writes while the read stands kept.
    QVERIFY(insert(other, QStringLiteral("c")));
    QCOMPARE(namesKept(program, QStringLiteral("b"), QStringLiteral("c")),
             (QStringList{QStringLiteral("b"), QStringLiteral("c")}));
    {
        DbTransaction unit(other);
        QVERIFY(unit.isActive());
        QVERIFY(insert(other, QStringLiteral("d")));
        QVERIFY(unit.commit());
    }
    // Another program changes the table: the kept statements go on.
    QVERIFY(!dbExecute(other, QStringLiteral("ALTER TABLE tblItems ADD Note INTEGER")).isError());
    QVERIFY(insertKept(QStringLiteral("e")));
    QCOMPARE(namesKept(program, QStringLiteral("d"), QStringLiteral("e")),
             (QStringList{QStringLiteral("d"), QStringLiteral("e")}));
    QCOMPARE(count(other), 5);
    // A kept read of rows left after its first lets go of the rest when it
    // goes, and the connection runs the next statement; run again, it
    // reads every row.
    for (const int read : {1, 5}) {
        {
            PreparedStatement names(program, kKeptRead, Prepare::Kept);
            QVERIFY2(names.exec(), qPrintable(names.lastError().text()));
            QStringList seen;
            while (seen.size() < read && names.next())
                seen << names.value(1).toString();
            QCOMPARE(seen, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                        QStringLiteral("d"), QStringLiteral("e")})
                               .mid(0, read));
            QCOMPARE(names.fieldName(1), QStringLiteral("Name"));
        }
        QCOMPARE(count(program), 5);
    }
    // A connection let go of with the statements it keeps closes: they
    // do not keep it open for good.
    QString name;
    {
        DbConnection another = db->openAnother(&why);
        QVERIFY2(!another.isNull(), qPrintable(why));
        name = another.database().connectionName();
        DbTransaction unit(another);
        QVERIFY(unit.isActive() && insert(another, QStringLiteral("f"), Prepare::Kept) && unit.commit());
        QCOMPARE(namesKept(another, QStringLiteral("f"), QStringLiteral("x")), QStringList{QStringLiteral("f")});
    }
    QVERIFY2(!QSqlDatabase::contains(name), qPrintable(name));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_DbConnection)
#include "tst_DbConnection.moc"
