/*
 * Runs the database access functions against a test database and compares the results with literal
 * expected values. A slot ending in _data fills a table of cases, and Qt Test then calls the slot
 * of the same name once per case, which picks up its cells with QFETCH. The usual path is to take
 * a database through ARCHIVON_TEST_DATABASE, create a table, write rows by one road (plain SQL,
 * bound values, a record set or a prepared statement) and read them back through a new query, so
 * that stored data is judged and not a cached copy. Expectations are shared by both engines except
 * where the code branches on DbEngine::MySql. Tests about sessions work on a second connection
 * from openAnother.
 */
#include "DbRows.h"
#include "General.h"
#include "PreparedStatement.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "modData.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTest>

using namespace modData;

// Qt Test runs what stands under private Q_SLOTS, apart from the _data slots, which only feed
// their namesakes. The helpers stand under plain private so that they are not run as tests
// themselves.
class tst_modData : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sqlString_data();
    void sqlString();
    void engineOfConnection();
    void openStatement_data();
    void openStatement();
    void readRowsOneByOne_data();
    void readRowsOneByOne();
    void fieldToSql_data();
    void fieldToSql();
    void backslashAndQuoteSurvive_data();
    void backslashAndQuoteSurvive();
    void yesNoColumn_data();
    void yesNoColumn();
    void writeBackByKey_data();
    void writeBackByKey();
    void boundValuesAreNotStatementText();
    void nulInAValueIsRefused();
    void longTextRoundTrip();
    void writeBackRows();
    void updateConflictBetweenTwoSets();
    void movesAndSort();
    void preparedReadOutlivesADroppedSession();
    void keptPreparedReadIsPreparedOnce();
    void numbersAndTextsWithoutVariants();
    void keptReadGivesWhatAReadOnceGives();

private:
    bool createSample(const TestDatabase &db);
    // A failed QVERIFY inside this helper returns from the helper only, not from the test that
    // called it. Callers therefore have to ask QTest::currentTestFailed() before they use program.
    void openProgramOnTwoRows(TestDatabase &db, DbConnection &program);
    // A read whose second row overflows while the rows are fetched.
    static QString overflowingRead(const TestDatabase &db);
};

void tst_modData::sqlString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("quote");
    QTest::addColumn<QString>("expected");
    // Empty text becomes the bare word null even when quoting is asked for, so it never turns into
    // a quoted empty string.
    QTest::newRow("empty quoted is null") << QString() << true << QStringLiteral("null");
    QTest::newRow("empty bare is null") << QString() << false << QStringLiteral("null");
    QTest::newRow("quote in text, quoted") << QStringLiteral("it's") << true << QStringLiteral("'it''s'");
    QTest::newRow("quote in text, bare") << QStringLiteral("it's") << false << QStringLiteral("it''s");
    QTest::newRow("plain bare") << QStringLiteral("abc") << false << QStringLiteral("abc");
    // Three blanks have a length, so they stay as they are and are quoted; nothing is trimmed at
    // this stage, unlike in fncFieldToSql.
    QTest::newRow("blanks are not empty") << QStringLiteral("   ") << true << QStringLiteral("'   '");
    // The C++ literal stands for c:\a%"b. Only the single quote is doubled; a backslash goes into
    // the statement once, so the connection has to read it as an ordinary character.
    QTest::newRow("backslash and percent untouched")
        << QStringLiteral("c:\\a%\"b") << true << QStringLiteral("'c:\\a%\"b'");
    // Two quotes double to four and the enclosing pair makes six.
    QTest::newRow("only quotes") << QStringLiteral("''") << true << QStringLiteral("''''''");
}

void tst_modData::sqlString()
{
    QFETCH(QString, text);
    QFETCH(bool, quote);
    QFETCH(QString, expected);
    QCOMPARE(fncSqlString(text, quote), expected);
    // Checked on the same cases, whatever quote says: empty text gives 0, while three blanks are
    // not empty and come back unchanged.
    QCOMPARE(fncZeroIfEmpty(text), text.isEmpty() ? QStringLiteral("0") : text);
}

// The type words #ID and #TEXT are not SQL, so the statement depends on TestDatabase::exec putting
// the engine's own types in their place. Tests insert without naming Id and count on the engine
// numbering the rows from 1. A failure is printed and returned as false, which callers turn into a
// test failure with QVERIFY.
bool tst_modData::createSample(const TestDatabase &db)
{
    QString why;
    const bool made = db.exec({QStringLiteral("CREATE TABLE tblSample (Id #ID, Name #TEXT, Amount INTEGER, "
                                              "Price REAL, Memo TEXT, Flag BIT)")},
                              &why);
    if (!made)
        qWarning("%s", qPrintable(why));
    return made;
}

// The sample table with rows a (1) and b (2), and a program's own
// connection to it.
void tst_modData::openProgramOnTwoRows(TestDatabase &db, DbConnection &program)
{
    QVERIFY(createSample(db));
    QVERIFY(db.exec({QStringLiteral("insert into tblSample (Name, Amount) values ('a', 1), ('b', 2)")}));
    QString why;
    program = db.openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));
}

void tst_modData::engineOfConnection()
{
    // A connection that was never opened is neither engine, so a no from one function does not
    // imply a yes from the other. Only for an open connection are the two answers opposites, as
    // checked below.
    QVERIFY(!fncIsMySql(DbConnection()));
    QVERIFY(!General::fncIsMsAccess(DbConnection()));
    ARCHIVON_TEST_DATABASE(db);
    const bool mysql = db->engine() == DbEngine::MySql;
    QCOMPARE(fncIsMySql(db->connection()), mysql);
    QCOMPARE(General::fncIsMsAccess(db->connection()), !mysql);
}

void tst_modData::openStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("open");
    // Kept apart from open because a closed set has two meanings: an update leaves it closed with
    // no error, a refused statement leaves it closed with one.
    QTest::addColumn<bool>("failed");
    QTest::addColumn<int>("rows");
    QTest::newRow("rows") << QStringLiteral("select * from tblSample order by Id") << true << false << 2;
    QTest::newRow("no match is open and empty")
        << QStringLiteral("select * from tblSample where Id = -1") << true << false << 0;
    QTest::newRow("update gives closed set without error")
        << QStringLiteral("update tblSample set Amount = 7 where Name = 'a'") << false << false << 0;
    QTest::newRow("syntax error keeps the engine's error")
        << QStringLiteral("selec * frm tblSample") << false << true << 0;
    QTest::newRow("missing table keeps the engine's error")
        << QStringLiteral("select * from tblNothing") << false << true << 0;
    // The second row's value overflows while the rows are fetched: the
    // first row alone must not pass for the answer.
    QTest::newRow("a row that cannot be fetched keeps the engine's error") << QStringLiteral("overflow") << false
                                                                          << true << 0;
}

void tst_modData::openStatement()
{
    QFETCH(QString, sql);
    QFETCH(bool, open);
    QFETCH(bool, failed);
    QFETCH(int, rows);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (Name, Amount) values ('a', 1)"),
                      QStringLiteral("insert into tblSample (Name, Amount) values ('b', 2)")}));
    // The word overflow is a marker and not SQL. The real statement differs per engine, and the
    // engine is known only here, once the test has its database.
    if (sql == QLatin1String("overflow"))
        sql = overflowingRead(*db);

    // Even a refused statement has to give back an object, since the error is read from it; a null
    // pointer would leave the caller without a reason.
    RecordsetPtr rs = fncOpenRecordset(sql, ado::adCmdText, db->connection());
    QVERIFY(rs);
    QCOMPARE(rs->State(), open ? ado::adStateOpen : ado::adStateClosed);
    QCOMPARE(rs->lastError().isError(), failed);
    if (failed)
        QVERIFY(!rs->lastError().description.isEmpty());
    QCOMPARE(rs->RecordCount(), rows);
    // A set without rows stands before its first and after its last row at once, so loops that
    // test either end stop immediately.
    if (open && rows == 0) {
        QVERIFY(rs->Eof());
        QVERIFY(rs->Bof());
    }
    if (sql.startsWith(QLatin1String("update"))) {
        // The closed set says nothing about whether the update took place, so the row is read
        // again.
        RecordsetPtr check = fncOpenRecordset(QStringLiteral("select Amount from tblSample where Name = 'a'"),
                                              ado::adCmdText, db->connection());
        // The column is Amount but is asked for as amount: the lookup by name has to ignore case.
        QCOMPARE(check->Fields(QStringLiteral("amount")).Value().toInt(), 7);
    }
}

// Works only when the rows have Id 1 and 2, so callers insert exactly two rows into a new table.
// On the server 9223372036854775806 + 1 is the largest signed 64-bit number and + 2 passes it. On
// the file database Id 2 gives 2 - 9223372036854775807 - 3 = -9223372036854775808, whose absolute
// value has no 64-bit integer; Id 1 gives one less, which no longer fits an integer at all and
// does not fail.
QString tst_modData::overflowingRead(const TestDatabase &db)
{
    // The file database fails on the second row only; the server fails the
    // statement before it hands over a row.
    return db.engine() == DbEngine::MySql
        ? QStringLiteral("select Id, 9223372036854775806 + Id from tblSample order by Id")
        : QStringLiteral("select Id, abs(Id - 9223372036854775807 - 3) from tblSample order by Id");
}

void tst_modData::readRowsOneByOne_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("failed");
    QTest::newRow("rows in order, a value bound")
        << QStringLiteral("select Name, Amount from tblSample where Amount >= ? order by Id") << QVariantList{1}
        << QStringList{"a\\1", "b'\\2"} << false;
    // The statement holds 'a\' with the backslash right before the closing quote. MySQL's default
    // reading would take that pair as an escaped quote and run on past the end of the value.
    QTest::newRow("a backslash in the statement")
        << QStringLiteral("select Name, Amount from tblSample where Name = 'a\\' order by Id") << QVariantList{}
        << QStringList{"a\\1"} << false;
    QTest::newRow("no match") << QStringLiteral("select Name, Amount from tblSample where Amount > ?")
                              << QVariantList{9} << QStringList{} << false;
    QTest::newRow("a refused statement keeps the engine's error") << QStringLiteral("selec * frm tblSample")
                                                                 << QVariantList{} << QStringList{} << true;
    QTest::newRow("a row that cannot be fetched keeps the engine's error")
        << QStringLiteral("overflow") << QVariantList{} << QStringList{} << true;
}

// Rows handed over one at a time are those of a record set of the same
// statement; a failure, also part-way through the rows, comes back.
void tst_modData::readRowsOneByOne()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, values);
    QFETCH(QStringList, expected);
    QFETCH(bool, failed);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    // Bound values put the trailing backslash into the table without depending on how statement
    // text is quoted, which is what one of the cases then tests.
    QVERIFY(!dbExecute(db->connection(), QStringLiteral("insert into tblSample (Name, Amount) values (?, ?)"),
                       {QStringLiteral("a\\"), 1})
                 .isError());
    QVERIFY(!dbExecute(db->connection(), QStringLiteral("insert into tblSample (Name, Amount) values (?, ?)"),
                       {QStringLiteral("b'\\"), 2})
                 .isError());
    if (sql == QLatin1String("overflow"))
        sql = overflowingRead(*db);

    QStringList read;
    // The row is the query's current position, so the callback copies what it needs while it runs
    // instead of keeping the reference.
    const DbError error = dbReadRows(db->connection(), sql, values, [&read](const QSqlQuery &row) {
        read << row.value(0).toString() + row.value(1).toString();
    });
    QCOMPARE(error.isError(), failed);
    // The rows read so far are not compared after a failure: the error may come after the first
    // row was already handed over, and the engines differ in that.
    if (failed) {
        QVERIFY(!error.description.isEmpty());
        return;
    }
    QCOMPARE(read, expected);
    // The same statement with the same values goes through the record set as well, so both ways of
    // reading have to agree on the number of rows.
    const RecordsetPtr rs = fncOpenRecordset(sql, ado::adCmdText, db->connection(), values);
    QCOMPARE(rs->RecordCount(), read.size());
}

void tst_modData::fieldToSql_data()
{
    QTest::addColumn<QString>("column");
    // This is an SQL literal placed in the insert, not the text itself: 'it''s' is stored as it's
    // and has to come out with its quote doubled again.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("null text") << QStringLiteral("Name") << QStringLiteral("null") << QStringLiteral("null");
    QTest::newRow("null number") << QStringLiteral("Amount") << QStringLiteral("null") << QStringLiteral("null");
    // Storing an empty text and turning the field into SQL gives null, so the difference between
    // the two is not kept on this road.
    QTest::newRow("empty text is null") << QStringLiteral("Name") << QStringLiteral("''") << QStringLiteral("null");
    QTest::newRow("blanks trimmed") << QStringLiteral("Name") << QStringLiteral("' x '") << QStringLiteral("'x'");
    QTest::newRow("quote doubled") << QStringLiteral("Memo") << QStringLiteral("'it''s'")
                                   << QStringLiteral("'it''s'");
    QTest::newRow("number bare") << QStringLiteral("Amount") << QStringLiteral("42") << QStringLiteral("42");
    QTest::newRow("negative number") << QStringLiteral("Amount") << QStringLiteral("-3") << QStringLiteral("-3");
    // In the Dutch locale the number would be written 2,5, which in a list of SQL values reads as
    // two numbers.
    QTest::newRow("fraction in C locale") << QStringLiteral("Price") << QStringLiteral("2.5")
                                          << QStringLiteral("2.5");
}

void tst_modData::fieldToSql()
{
    QFETCH(QString, column);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    // A Dutch user's decimal comma must never reach a statement.
    QLocale::setDefault(QLocale(QLocale::Dutch, QLocale::Netherlands));
    // The two-argument form of arg fills both places in one pass, so a percent sign in the column
    // or value could not be taken for a further place.
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (%1) values (%2)").arg(column, stored)}));
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select * from tblSample"), ado::adCmdText, db->connection());
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(fncFieldToSql(rs->Fields(column)), expected);
    QLocale::setDefault(QLocale::c());
}

void tst_modData::backslashAndQuoteSurvive_data()
{
    QTest::addColumn<bool>("throughRecordset");
    QTest::newRow("through the record-set function") << true;
    QTest::newRow("through a statement without rows") << false;
}

// A quoted value is safe on every road a statement takes, also one that
// ends in a backslash.
void tst_modData::backslashAndQuoteSurvive()
{
    QFETCH(bool, throughRecordset);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    const QString path = QStringLiteral("c:\\a\\it's\\");
    const QString insert = QStringLiteral("insert into tblSample (Name) values (%1)").arg(fncSqlString(path, true));
    // Both roads get the identical statement, so a difference in outcome can only come from how
    // each one hands it to the engine.
    const DbError error = throughRecordset ? fncOpenRecordset(insert, ado::adCmdText, db->connection())->lastError()
                                           : dbExecute(db->connection(), insert);
    QVERIFY2(!error.isError(), qPrintable(error.text()));
    // Finding the row by the quoted value tests the where clause as well as the insert; comparing
    // the field afterwards shows that nothing was added or lost on the way.
    RecordsetPtr rs = fncOpenRecordset(
        QStringLiteral("select Name from tblSample where Name = %1").arg(fncSqlString(path, true)), ado::adCmdText,
        db->connection());
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->Fields(0).Value().toString(), path);
}

void tst_modData::yesNoColumn_data()
{
    // A case runs left to right: stored is the literal inserted, value what is read back, asSql
    // what fncFieldToSql makes of it, written what is then set in the field, and storedAfter what
    // a new read finds.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("asSql");
    QTest::addColumn<QVariant>("written");
    QTest::addColumn<int>("storedAfter");
    QTest::newRow("yes") << "1" << QVariant(1) << "-1" << QVariant(false) << 0;
    // Writing back -1, the SQL form of yes, has to be stored as 1 and not as -1.
    QTest::newRow("no") << "0" << QVariant(0) << "0" << QVariant(-1) << 1;
    // The text True counts as yes too, and a column that was null can be given a value.
    QTest::newRow("null") << "null" << QVariant() << "null" << QVariant(QStringLiteral("True")) << 1;
}

// A yes/no column is a number on every engine, written into SQL as -1 or
// 0 and stored as 1 or 0.
void tst_modData::yesNoColumn()
{
    QFETCH(QString, stored);
    QFETCH(QVariant, value);
    QFETCH(QString, asSql);
    QFETCH(QVariant, written);
    QFETCH(int, storedAfter);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (Name, Flag) values ('a', %1)").arg(stored)}));
    // Id is selected although the test does not read it: Update finds the row by the table's key
    // and refuses a set that lacks it, as writeBackByKey shows.
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select Id, Flag from tblSample"), ado::adCmdText, db->connection());
    Field flag = rs->Fields(QStringLiteral("Flag"));
    QCOMPARE(flag.Type(), ado::adBoolean);
    // Null is compared on its own because toInt() of a null value is 0, which would pass for a no.
    QCOMPARE(flag.Value().isNull(), value.isNull());
    if (!value.isNull())
        QCOMPARE(flag.Value().toInt(), value.toInt());
    QCOMPARE(fncFieldToSql(flag), asSql);

    QVERIFY(flag.setValue(written));
    QVERIFY2(rs->Update(), qPrintable(rs->lastError().text()));
    RecordsetPtr check = fncOpenRecordset(QStringLiteral("select Flag from tblSample"), ado::adCmdText, db->connection());
    QCOMPARE(check->Fields(0).Value().toInt(), storedAfter);
}

void tst_modData::writeBackByKey_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("deleting");
    QTest::addColumn<bool>("written");
    QTest::addColumn<int>("rowsLeft");
    // Counts rows whose Description became changed. It is 1 for an update that went through and 0
    // for a delete or a refusal, so a write that reached several of the five rows would show.
    QTest::addColumn<int>("rowsChanged");
    QTest::newRow("first column no key: update reaches one row")
        << "select Type, Description, Id from tblKinds order by Id" << false << true << 5 << 1;
    QTest::newRow("first column no key: delete removes one row")
        << "select Type, Description, Id from tblKinds order by Id" << true << true << 4 << 0;
    // Type is the same in all five rows, so without Id nothing in the key's sense singles out a
    // row; the write has to be refused, not attempted on a guess.
    QTest::newRow("set without the key: update refused")
        << "select Type, Description from tblKinds order by Id" << false << false << 5 << 0;
    QTest::newRow("set without the key: delete refused")
        << "select Type, Description from tblKinds order by Id" << true << false << 5 << 0;
    QTest::newRow("through a table alias") << "select k.Id, k.Description from tblKinds k order by k.Id" << false
                                           << true << 5 << 1;
    // The key stands second here and the other column has no alias before it, so neither the
    // position nor the prefix may decide which column is the key.
    QTest::newRow("through an alias with as") << "select Description, k.Id from tblKinds as k order by k.Id" << true
                                              << true << 4 << 0;
}

// Five rows share their first column: a row is written back by its
// table's key, never by whatever column comes first.
void tst_modData::writeBackByKey()
{
    QFETCH(QString, sql);
    QFETCH(bool, deleting);
    QFETCH(bool, written);
    QFETCH(int, rowsLeft);
    QFETCH(int, rowsChanged);
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(db->exec({QStringLiteral("CREATE TABLE tblKinds (Id #ID, Type #TEXT, Description #TEXT)")}));
    for (int i = 1; i <= 5; ++i)
        QVERIFY(db->exec({QStringLiteral("insert into tblKinds (Type, Description) values ('brief', 'd%1')").arg(i)}));
    RecordsetPtr rs = fncOpenRecordset(sql, ado::adCmdText, db->connection());
    // A set without its key still opens and reads normally; only writing is refused.
    QVERIFY(rs->isOpen() && !rs->Eof());
    bool done = false;
    if (deleting) {
        done = rs->Delete();
    } else {
        // Setting the value succeeds in every case, also without the key. The refusal comes with
        // Update, which returns false and leaves adErrFeatureNotAvailable in lastError.
        QVERIFY(rs->Fields(QStringLiteral("Description")).setValue(QStringLiteral("changed")));
        done = rs->Update();
    }
    QCOMPARE(done, written);
    if (!written)
        QCOMPARE(rs->lastError().number, qint32(ado::adErrFeatureNotAvailable));
    // Counts with a new statement each time, so the answer is what the table holds and not what rs
    // believes. The condition 1 = 1 takes in all rows.
    auto count = [&](const QString &where) {
        RecordsetPtr c = fncOpenRecordset(QStringLiteral("select count(*) from tblKinds where ") + where, ado::adCmdText,
                                          db->connection());
        return c->Fields(0).Value().toInt();
    };
    QCOMPARE(count(QStringLiteral("1 = 1")), rowsLeft);
    QCOMPARE(count(QStringLiteral("Description = 'changed'")), rowsChanged);
    // The set is ordered by Id and stands on its first row when opened, so d1 is the row that must
    // be gone; the total alone would not tell which one went.
    if (written && deleting)
        QCOMPARE(count(QStringLiteral("Description = 'd1'")), 0);
}

void tst_modData::boundValuesAreNotStatementText()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    // Placed in statement text, this would close the value and the bracket, delete the rows and
    // turn the rest into a comment. Bound, it has to be stored and found as plain characters.
    const QString hostile = QStringLiteral("x'); delete from tblSample; --\\");
    RecordsetPtr insert = fncOpenRecordset(QStringLiteral("insert into tblSample (Name, Amount) values (?, ?)"),
                                           ado::adCmdText, db->connection(), {hostile, 5});
    QVERIFY2(!insert->lastError().isError(), qPrintable(insert->lastError().text()));
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select Name, Amount from tblSample where Name = ?"),
                                       ado::adCmdText, db->connection(), {hostile});
    QCOMPARE(rs->RecordCount(), 1);
    QCOMPARE(rs->Fields(QStringLiteral("Name")).Value().toString(), hostile);
    QCOMPARE(rs->Fields(QStringLiteral("Amount")).Value().toInt(), 5);
}

void tst_modData::nulInAValueIsRefused()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    // This row is exactly what the text below would become if it were cut at its NUL, so a wrong
    // match or a shortened copy cannot go unnoticed.
    QVERIFY(!dbExecute(db->connection(), QStringLiteral("insert into tblSample (Name) values (?)"), {QStringLiteral("abc")})
                 .isError());
    const QString withNul = QStringLiteral("abc") + QChar(u'\0') + QStringLiteral("def");
    // Looked for, such a text would find "abc" on one engine and nothing
    // on the other; written, it would be cut on one of them.
    RecordsetPtr found = fncOpenRecordset(QStringLiteral("select Name from tblSample where Name = ?"), ado::adCmdText,
                                          db->connection(), {withNul});
    // A closed set with an error is required here. An open, empty one would look like an honest
    // answer of no match.
    QVERIFY(!found->isOpen());
    QCOMPARE(found->lastError().number, qint32(ado::adErrDataOverflow));
    const DbError written =
        dbExecute(db->connection(), QStringLiteral("insert into tblSample (Name) values (?)"), {withNul});
    QCOMPARE(written.number, qint32(ado::adErrDataOverflow));
    // Reads the whole column again after each group of refused attempts; the list must stay at the
    // single abc. If the read itself fails the list is empty, and the comparison fails too.
    auto names = [&db] {
        QStringList all;
        RecordsetPtr rows = fncOpenRecordset(QStringLiteral("select Name from tblSample"), ado::adCmdText, db->connection());
        for (; rows->isOpen() && !rows->Eof(); rows->MoveNext())
            all << rows->Fields(0).Value().toString();
        return all;
    };
    QCOMPARE(names(), QStringList{QStringLiteral("abc")});
    // Through the table class's write of a row as well.
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select * from tblSample"), ado::adCmdText, db->connection());
    // The field accepts the value; the check comes when the row is written.
    QVERIFY(rs->Fields(QStringLiteral("Name")).setValue(withNul));
    QVERIFY(!rs->Update());
    QCOMPARE(names(), QStringList{QStringLiteral("abc")});
    // And through a statement prepared once for many rows.
    PreparedStatement insert(db->connection(), QStringLiteral("insert into tblSample (Name) values (?)"));
    // Preparing succeeds because no value is known yet. The refusal belongs to exec, and it must
    // hold for a select as well as for an insert.
    QVERIFY(insert.isPrepared());
    QVERIFY(!insert.exec({withNul}));
    QCOMPARE(insert.lastError().number, qint32(ado::adErrDataOverflow));
    PreparedStatement look(db->connection(), QStringLiteral("select Name from tblSample where Name = ?"));
    QVERIFY(!look.exec({withNul}));
    QCOMPARE(look.lastError().number, qint32(ado::adErrDataOverflow));
    QCOMPARE(names(), QStringList{QStringLiteral("abc")});
}

void tst_modData::longTextRoundTrip()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    QString text;
    // Adds pieces until the text has at least 40000 characters. The first piece is 12 characters
    // long, and each has a quote and a line break, so doubling and line ends are tested over the
    // whole length.
    for (int i = 0; text.size() < 40000; ++i)
        text += QStringLiteral("line %1 it's\n").arg(i);
    RecordsetPtr insert = fncOpenRecordset(
        QStringLiteral("insert into tblSample (Memo) values (%1)").arg(fncSqlString(text, true)), ado::adCmdText,
        db->connection());
    QVERIFY2(!insert->lastError().isError(), qPrintable(insert->lastError().text()));
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select Memo from tblSample"), ado::adCmdText, db->connection());
    QCOMPARE(rs->Fields(0).Value().toString(), text);
}

void tst_modData::writeBackRows()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select * from tblSample"), ado::adCmdText, db->connection());
    QVERIFY(rs->AddNew());
    QVERIFY(rs->Fields(QStringLiteral("Name")).setValue(QStringLiteral("first")));
    QVERIFY2(rs->Update(), qPrintable(rs->lastError().text()));
    // After Update the current row has to hold the Id the engine gave it, since later writes to
    // this row find it by that key.
    const int id = rs->Fields(QStringLiteral("Id")).Value().toInt();
    QVERIFY(id > 0);
    // No Update follows for this row: the move to the first row is what writes it.
    QVERIFY(rs->AddNew());
    QVERIFY(rs->Fields(QStringLiteral("Name")).setValue(QStringLiteral("second")));
    // Moving off a changed row writes it, as the program's code expects.
    QVERIFY(rs->MoveFirst());
    QVERIFY(rs->Fields(QStringLiteral("Amount")).setValue(9));
    QVERIFY2(rs->Update(), qPrintable(rs->lastError().text()));

    // Two rows here prove that the move wrote the second one, and the 9 in the first row proves
    // that the later change went to the row moved to.
    RecordsetPtr check = fncOpenRecordset(QStringLiteral("select Name, Amount from tblSample order by Id"),
                                          ado::adCmdText, db->connection());
    QCOMPARE(check->RecordCount(), 2);
    QCOMPARE(check->Fields(0).Value().toString(), QStringLiteral("first"));
    QCOMPARE(check->Fields(1).Value().toInt(), 9);

    QVERIFY(rs->MoveFirst());
    // The set stays on the deleted row until it is moved. MoveNext then reaches second; had Delete
    // already moved on, the same call would have run past the end.
    QVERIFY(rs->Delete());
    QVERIFY(rs->MoveNext());
    QVERIFY(!rs->Eof());
    QCOMPARE(rs->Fields(QStringLiteral("Name")).Value().toString(), QStringLiteral("second"));
    // check still holds the two rows it read before the delete; running its statement again brings
    // it down to one.
    QVERIFY(check->Requery());
    QCOMPARE(check->RecordCount(), 1);
}

void tst_modData::updateConflictBetweenTwoSets()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (Name, Amount) values ('a', 1)")}));
    QString why;
    DbConnection other = db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    const QString sql = QStringLiteral("select * from tblSample");
    // Both sets read Amount as 1 before either writes. Theirs stores 2, so when mine tries to
    // write 3 the row no longer has the value mine started from, and the write is refused as a
    // conflict.
    RecordsetPtr mine = fncOpenRecordset(sql, ado::adCmdText, db->connection());
    RecordsetPtr theirs = fncOpenRecordset(sql, ado::adCmdText, other);
    QVERIFY(theirs->Fields(QStringLiteral("Amount")).setValue(2));
    QVERIFY(theirs->Update());
    QVERIFY(mine->Fields(QStringLiteral("Amount")).setValue(3));
    QVERIFY(!mine->Update());
    QVERIFY(mine->lastError().isConflict());
    // Writing a value equal to the one stored is no conflict (found rows, not changed rows).
    QVERIFY(theirs->Fields(QStringLiteral("Amount")).setValue(2));
    // By default MySQL reports zero affected rows for an update that changes nothing. Taken as it
    // is, that would look the same as a row changed by someone else.
    QVERIFY2(theirs->Update(), qPrintable(theirs->lastError().text()));
}

void tst_modData::movesAndSort()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (Name, Amount) values ('b', 2)"),
                      QStringLiteral("insert into tblSample (Name, Amount) values ('A', 3)"),
                      QStringLiteral("insert into tblSample (Name, Amount) values ('c', 1)")}));
    RecordsetPtr rs = fncOpenRecordset(QStringLiteral("select * from tblSample order by Id"), ado::adCmdText,
                                       db->connection());
    QCOMPARE(rs->AbsolutePosition(), 1);
    QVERIFY(rs->MoveLast());
    // Stepping off the last row is allowed and ends at Eof. Only the next step, taken from Eof,
    // fails with adErrNoCurrentRecord.
    QVERIFY(rs->MoveNext());
    QVERIFY(rs->Eof());
    QVERIFY(!rs->MoveNext());
    QCOMPARE(rs->lastError().number, int(ado::adErrNoCurrentRecord));
    // A field read while there is no current row gives null.
    QVERIFY(rs->Fields(QStringLiteral("Name")).Value().isNull());
    // Sorting leaves the set on the first row of the new order, even when it stood at Eof before:
    // c, b, A descending.
    QVERIFY(rs->setSort(QStringLiteral("Name DESC")));
    QCOMPARE(rs->Fields(QStringLiteral("Name")).Value().toString(), QStringLiteral("c"));
    // The column is named in lower case this time and has to be found all the same; ascending
    // order puts A first.
    QVERIFY(rs->setSort(QStringLiteral("name")));
    QCOMPARE(rs->Fields(QStringLiteral("Name")).Value().toString(), QStringLiteral("A"));
    // An unknown name gives an invalid Field, with the reason in the set's lastError, so callers
    // can test the field before using it.
    QVERIFY(!rs->Fields(QStringLiteral("NoSuchField")).isValid());
    QCOMPARE(rs->lastError().number, int(ado::adErrItemNotFound));
}

namespace {

// Ends the program's session on the server as an idle time-out would.
void dropSession(TestDatabase &db, const DbConnection &program)
{
    // The number has to be asked for on the program's own connection, because CONNECTION_ID()
    // names the session that runs it. The KILL then goes over the test's connection, so that its
    // own session stays up.
    const RecordsetPtr id = fncOpenRecordset(QStringLiteral("select CONNECTION_ID()"), ado::adCmdText, program);
    QVERIFY(id->isOpen() && !id->Eof());
    const DbError killed = dbExecute(db.connection(), QStringLiteral("KILL %1").arg(id->Fields(0).Value().toLongLong()));
    QVERIFY2(!killed.isError(), qPrintable(killed.text()));
}

// On failure the list holds the error text as its only entry, so the caller's QCOMPARE fails and
// prints the engine's message. Rows are read to the end, which leaves the statement ready for
// another run.
QStringList namesOf(PreparedStatement &statement, const QVariantList &values)
{
    QStringList names;
    if (!statement.exec(values))
        return QStringList{statement.lastError().text()};
    while (statement.next())
        names << statement.value(0).toString();
    return names;
}

} // namespace

// A statement prepared once for many runs reads on after the server
// dropped the program's session (an idle time-out; here a KILL of its
// thread), whether it meets the drop itself, is prepared after it, or
// another statement made the session again first.
void tst_modData::preparedReadOutlivesADroppedSession()
{
    if (TestDatabase::engineUnderTest() != DbEngine::MySql)
        QSKIP("The file database has no server connection to drop.");
    ARCHIVON_TEST_DATABASE(db);
    DbConnection program;
    openProgramOnTwoRows(*db, program);
    if (QTest::currentTestFailed())
        return;
    const auto dropProgram = [&] { dropSession(*db, program); };
    PreparedStatement prepared(program, QStringLiteral("select Name from tblSample where Amount >= ? order by Id"));
    QCOMPARE(namesOf(prepared, {1}), (QStringList{"a", "b"}));
    // The generation goes up by one each time the session is made again. Comparing it after each
    // drop shows that the drop was real and that it led to one new session, not several.
    const quint64 generation = program.generation();

    dropProgram();
    // Here the prepared statement itself is the first to meet the dead session. MySQL keeps
    // prepared statements per session, so it has to be prepared again before it can run.
    QCOMPARE(namesOf(prepared, {2}), QStringList{"b"});
    QCOMPARE(program.generation(), generation + 1);
    dropProgram();
    // Prepared while the session is already gone, so this time the preparing has to bring it back.
    // Only a, with Amount 1, is below 2.
    PreparedStatement later(program, QStringLiteral("select Name from tblSample where Amount < ? order by Id"));
    QCOMPARE(namesOf(later, {2}), QStringList{"a"});
    QCOMPARE(program.generation(), generation + 2);

    // Another statement made the session again: the prepared one follows.
    dropProgram();
    QVERIFY(!fncOpenRecordset(QStringLiteral("select 1"), ado::adCmdText, program)->lastError().isError());
    QCOMPARE(program.generation(), generation + 3);
    // The session works again, but the earlier statement is not known to it. It has to prepare
    // itself anew instead of using what belonged to the old session.
    QCOMPARE(namesOf(prepared, {1}), (QStringList{"a", "b"}));
}

// A read kept prepared is prepared once per session, whichever of its
// objects runs it, and reads as a new one does, also on a session made
// again.
void tst_modData::keptPreparedReadIsPreparedOnce()
{
    ARCHIVON_TEST_DATABASE(db);
    DbConnection program;
    openProgramOnTwoRows(*db, program);
    if (QTest::currentTestFailed())
        return;
    const bool server = TestDatabase::engineUnderTest() == DbEngine::MySql;
    // Reads the session's count of prepared statements; the status row is a name followed by its
    // value, hence field 1. It runs on program because the count is per session, and the
    // comparison further down needs this reading to add no prepare of its own.
    const auto prepares = [&] {
        const RecordsetPtr status =
            fncOpenRecordset(QStringLiteral("show session status like 'Com_stmt_prepare'"), ado::adCmdText, program);
        return status->isOpen() && !status->Eof() ? status->Fields(1).Value().toLongLong() : -1;
    };
    const QString sql = QStringLiteral("select Name from tblSample where Amount >= ? order by Id");
    // Builds and destroys a statement object on each call, so what is kept has to outlive the
    // object that first prepared it.
    const auto keptNames = [&](const QVariantList &values) {
        PreparedStatement statement(program, sql, Prepare::Kept);
        return namesOf(statement, values);
    };
    QCOMPARE(keptNames({1}), (QStringList{"a", "b"}));
    // Taken after the first read, which may prepare. From here on the three further objects must
    // leave the count as it is.
    const qint64 before = server ? prepares() : 0;
    QCOMPARE(keptNames({2}), QStringList{"b"});
    // Left part-way, the next one starts from its first row all the same.
    {
        // Goes out of scope with one of its two rows read. The next object on the same kept
        // statement must not go on with the second row.
        PreparedStatement partly(program, sql, Prepare::Kept);
        QVERIFY(partly.exec({1}) && partly.next());
    }
    QCOMPARE(keptNames({1}), (QStringList{"a", "b"}));
    if (server) {
        QCOMPARE(prepares(), before);
        dropSession(*db, program);
        // The kept statement went with the session, so it is prepared once more. The count is not
        // compared here, since a new session counts from its own start.
        QCOMPARE(keptNames({2}), QStringList{"b"});
    }
}

// A statement's numbers and texts read without a variant are what its
// values give, row after row: a text that comes again, one that changes
// back, an empty one, a null, accents, a yes/no column, a number wider than
// 32 bits; kept prepared or not, and run again.
void tst_modData::numbersAndTextsWithoutVariants()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    // Dossier comes twice, then a text of the same length with one letter changed, then Dossier
    // again, then an empty one. A reader that reuses its last text and looks only at the length
    // would give a wrong name in the third row.
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (Name, Amount, Price, Memo, Flag) values "
                                     "('Dossier', 1, 1.5, 'r\u00e9sum\u00e9', 1), ('Dossier', 2, null, null, 0), "
                                     "('Doss\u00ecer', -3, 2.25, '', null), ('Dossier', 4, 0, 'x', 1), "
                                     "('', 5, 1, 'x', 0)")}));
    QString why;
    const DbConnection program = db->openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));
    // The second without the real and the yes/no column, which the server's
    // own reader leaves to the driver.
    const QStringList statements{QStringLiteral("select Id, Name, Amount, Price, Memo, Flag, Amount * 3000000000 "
                                                "from tblSample where Amount > ? order by Id"),
                                 QStringLiteral("select Id, Name, Amount, Memo, Amount * 3000000000 "
                                                "from tblSample where Amount > ? order by Id")};
    for (const auto &[sql, prepare] : {std::pair{statements.at(0), Prepare::Kept}, std::pair{statements.at(0), Prepare::Once},
                                       std::pair{statements.at(1), Prepare::Kept}, std::pair{statements.at(1), Prepare::Once}}) {
        PreparedStatement statement(program, sql, prepare);
        // The second run uses the same object, so anything remembered from the last row of the
        // first run must not leak into the new first row.
        for (int run = 0; run < 2; ++run) {
            // The bound -10 lies below the smallest amount, -3, so all five rows come back.
            QVERIFY2(statement.exec({-10}), qPrintable(statement.lastError().text()));
            int rows = 0;
            while (statement.next()) {
                ++rows;
                for (int column = 0; column < statement.fieldCount(); ++column) {
                    const QVariant value = statement.value(column);
                    const QString where = QStringLiteral("row %1, column %2").arg(rows).arg(column);
                    // Holds for columns that are not numbers too: a name or a null has to give 0,
                    // as the variant's own conversion does.
                    QVERIFY2(statement.integer(column) == value.toLongLong(), qPrintable(where));
                    const QString text = statement.text(column);
                    QVERIFY2(text == value.toString(), qPrintable(where + QStringLiteral(": ") + text));
                    // Qt counts a null string and an empty one as equal, so the comparison above
                    // would not notice a null that came back as empty text.
                    QVERIFY2(text.isNull() == value.toString().isNull(), qPrintable(where));
                }
            }
            // next() returns false at the end of the rows and also when fetching fails; only
            // lastError tells the two apart.
            QVERIFY(!statement.lastError().isError());
            QCOMPARE(rows, 5);
        }
    }
}

// A read kept prepared goes another way to the engine than one prepared
// once; the columns are typed alike and the values come out alike: a
// yes/no column as 1 or 0, a real, a null, accents, a computed number.
void tst_modData::keptReadGivesWhatAReadOnceGives()
{
    ARCHIVON_TEST_DATABASE(db);
    QVERIFY(createSample(*db));
    QVERIFY(db->exec({QStringLiteral("insert into tblSample (Name, Amount, Price, Memo, Flag) values "
                                     "('Doss\u00ecer', 1, 1.5, null, 1), ('', -2, null, 'x', 0), "
                                     "('Dossier', 3, 0, '', null)")}));
    QString why;
    const DbConnection program = db->openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));
    const QString sql = QStringLiteral("select Id, Name, Amount, Price, Memo, Flag, Amount * 2 as Twice "
                                       "from tblSample where Amount > ? order by Id");
    // Adds the column types to the caller's list and returns the rows. A failed exec gives no
    // rows, which the check for three rows catches.
    const auto read = [&](Prepare prepare, QList<ado::DataType> &types) {
        QList<QVariantList> rows;
        PreparedStatement statement(program, sql, prepare);
        if (!statement.exec({-10}))
            return rows;
        for (int column = 0; column < statement.fieldCount(); ++column)
            types << statement.fieldType(column);
        while (statement.next()) {
            QVariantList row;
            for (int column = 0; column < statement.fieldCount(); ++column)
                row << statement.value(column);
            rows << row;
        }
        return rows;
    };
    QList<ado::DataType> onceTypes;
    const QList<QVariantList> once = read(Prepare::Once, onceTypes);
    // Without this, two reads that both failed would compare as equal empty lists.
    QCOMPARE(once.size(), 3);
    // The first pass may prepare the statement to be kept, while the second finds it already
    // there; both must match the read prepared once.
    for (int run = 0; run < 2; ++run) {
        QList<ado::DataType> keptTypes;
        QCOMPARE(read(Prepare::Kept, keptTypes), once);
        QCOMPARE(keptTypes, onceTypes);
    }
}

// The moc output is included after this because the Q_OBJECT class is declared in a source file
// and not in a header, so the generated code has to be compiled where the class is visible.
ARCHIVON_TEST_APPLESS_MAIN(tst_modData)
#include "tst_modData.moc"
