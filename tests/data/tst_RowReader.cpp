/*
 * Checks RowReader, and the RowPage that keeps its rows, against QSqlQuery: the same statement
 * runs through both, and nulls, types, values and column names must agree. One database is shared
 * by all tests; initTestCase fills tblRows with fifty rows once, and later tests count on exactly
 * that number. Where a page is involved, rows go from reader to page while the reader still stands
 * on them, and are compared again from the page. The last tests turn to what surrounds a read:
 * refused statements, the lock it holds, a connection closed under it, and whether the server's
 * client library is loaded.
 */
#include "MysqlClient.h"
#include "RowPage.h"
#include "RowReader.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include <dlfcn.h>

// The rows a search reads: each value as Qt's query class gives it, on
// both engines, whichever road reads them.
class tst_RowReader : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Qt Test runs a slot once for each row its _data slot of the same name adds, so a new case
    // usually needs a row there and no new code.
    void valuesAsTheQueryClassGivesThem_data();
    void valuesAsTheQueryClassGivesThem();
    void rowsAndNamesOfATable();
    void columnsOfEveryKind_data();
    void columnsOfEveryKind();
    void aPageHoldsWhatTheReaderGave();
    void refusedStatements_data();
    void refusedStatements();
    void othersWriteOnceTheReadHasEnded_data();
    void othersWriteOnceTheReadHasEnded();
    void theConnectionClosesWithAReaderOpen();
    void theServersClientLibraryOnlyWhereAServerIs();

private:
    // Lives as long as the test object, so changes made by one test are seen by the next. A test
    // may change amounts, as the write test does, but must leave fifty rows in tblRows with Ids 1
    // to 50.
    std::unique_ptr<TestDatabase> m_db;
};

void tst_RowReader::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    m_db = std::move(db);
    QString why;
    // The insert below gives no Id: the engine numbers the rows itself, and tests that ask for "Id
    // > 40" and expect ten rows rely on it counting from 1 without gaps.
    QVERIFY2(m_db->exec({m_db->dialect(QStringLiteral("CREATE TABLE tblRows (Id #ID, Name #TEXT, Amount DOUBLE, "
                                                       "Number INTEGER)"))},
                        &why),
             qPrintable(why));
    for (int i = 1; i <= 50; ++i) {
        QSqlQuery insert(m_db->connection().database());
        QVERIFY(insert.prepare(QStringLiteral("insert into tblRows (Name, Amount, Number) values (?, ?, ?)")));
        // Nulls fall at different steps in two columns: Name is null in rows 7, 14 up to 49,
        // Number in rows 5, 10 up to 50, and row 35 has both. So a null follows a value and the
        // other way round, which would show a value left over from the row before.
        insert.addBindValue(i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("naam %1 é").arg(i)));
        // Multiples of 1.25 are exact in binary, so amounts can be compared for equality without a
        // tolerance.
        insert.addBindValue(i * 1.25);
        insert.addBindValue(i % 5 == 0 ? QVariant() : QVariant(qint64(i) * 1000003));
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
}

void tst_RowReader::valuesAsTheQueryClassGivesThem_data()
{
    QTest::addColumn<QVariant>("bound");
    QTest::newRow("whole number") << QVariant(42);
    // This is 2^53 + 1, the first whole number a double cannot hold: a road through a double would
    // give 9007199254740992.
    QTest::newRow("number beyond 32 bits") << QVariant(qint64(9007199254740993LL));
    QTest::newRow("negative") << QVariant(qint64(-7));
    QTest::newRow("yes/no") << QVariant(true);
    QTest::newRow("real") << QVariant(2.5);
    QTest::newRow("text beyond ASCII") << QVariant(QStringLiteral("Zoë's café \u2713 \U0001F600"));
    // Must stay text: a reader that judged the type by the content would give the number 7.
    QTest::newRow("digits with a leading zero") << QVariant(QStringLiteral("007"));
    QTest::newRow("empty text") << QVariant(QStringLiteral(""));
    QTest::newRow("null text") << QVariant(QString());
    QTest::newRow("null") << QVariant();
    // The length is given because the literal has a zero inside; without it the array would end
    // after "a".
    QTest::newRow("bytes with a zero") << QVariant(QByteArray("a\0b", 3));
    QTest::newRow("moment") << QVariant(QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6, 789)));
    QTest::newRow("date") << QVariant(QDate(2024, 2, 29));
}

// A value bound and read back: the type and the value the query class gives.
void tst_RowReader::valuesAsTheQueryClassGivesThem()
{
    QFETCH(QVariant, bound);
    // The server's reader is the query class itself, whose client cannot
    // type a bare placeholder's column.
    if (TestDatabase::engineUnderTest() == DbEngine::MySql)
        QSKIP("Read through the query class on a server.");
    const DbConnection connection = m_db->connection();
    const QString sql = QStringLiteral("select ?");
    QSqlQuery query(connection.database());
    QVERIFY(query.prepare(sql));
    query.addBindValue(bound);
    QVERIFY2(query.exec() && query.next(), qPrintable(query.lastError().text()));
    // The value is taken from the query class first and serves as the measure; nothing here states
    // by itself what type an engine should give back.
    const QVariant expected = query.value(0);

    const std::unique_ptr<RowReader> reader = RowReader::prepare(connection, sql);
    QVERIFY2(reader->isPrepared(), qPrintable(reader->lastError().text()));
    QVERIFY2(reader->exec({bound}), qPrintable(reader->lastError().text()));
    QVERIFY(reader->next());
    const QVariant read = reader->value(0);
    // Null and type are compared apart from the value, since equality of two variants does not
    // settle them: QVariant counts an int 42 and a 64-bit 42 as equal.
    QCOMPARE(read.isNull(), expected.isNull());
    QCOMPARE(read.metaType(), expected.metaType());
    QCOMPARE(read, expected);
    // Held in a page, the value comes back as it was read.
    RowPage page;
    // Copies the row the reader stands on, so it has to come before the next() that ends the
    // result. The same holds for the raw value taken further down.
    page.appendRow(*reader);
    QCOMPARE(page.value(0, 0).metaType(), read.metaType());
    QCOMPARE(page.value(0, 0), read);
    QCOMPARE(page.isNull(0, 0), read.isNull());
    QCOMPARE(page.text(0, 0), read.toString());
    // And handed over again as the reader handed it.
    const RowReader::Raw given = reader->raw(0);
    const RowReader::Raw held = page.raw(0, 0);
    QCOMPARE(int(held.kind), int(given.kind));
    QCOMPARE(held.integer, given.integer);
    QCOMPARE(held.real, given.real);
    // The size of a raw value counts units, not bytes: "007" as UTF-16 has size 3 and takes 6
    // bytes. Without the factor only the first half of such a text would be compared.
    const qsizetype unit = given.kind == RowReader::Raw::Kind::Utf16 ? 2 : 1;
    QCOMPARE(QByteArray(static_cast<const char *>(held.data), held.size * unit),
             QByteArray(static_cast<const char *>(given.data), given.size * unit));
    // The variant is a pointer that may be null. The values pointed to are compared, not the
    // addresses, and no variant counts as an invalid one.
    QCOMPARE(held.variant ? *held.variant : QVariant(), given.variant ? *given.variant : QVariant());
    // next() gives false at the end and on a failure alike; only the error tells them apart, hence
    // the check that follows.
    QVERIFY(!reader->next());
    QVERIFY(!reader->lastError().isValid());
}

// Many rows, run twice with other values: the same rows, names and values
// as the query class reads.
void tst_RowReader::rowsAndNamesOfATable()
{
    const DbConnection connection = m_db->connection();
    // The names are chosen to differ in form: a plain column, an alias, an alias with a dot in it
    // that must not be taken for a table's prefix, and a column written with its table.
    const QString sql = QStringLiteral("select Id, Name as \"Naam\", Amount as \"t.Bedrag\", tblRows.Number "
                                       "from tblRows where Id > ? order by Id");
    const std::unique_ptr<RowReader> reader = RowReader::prepare(connection, sql);
    QVERIFY2(reader->isPrepared(), qPrintable(reader->lastError().text()));
    // One prepared reader runs three times, for 50, 10 and 0 rows. The last run shows that an
    // empty result still has its column count and names, and that nothing of the run before is
    // left.
    for (const int after : {0, 40, 50}) {
        QSqlQuery query(connection.database());
        query.setForwardOnly(true);
        QVERIFY(query.prepare(sql));
        query.addBindValue(after);
        QVERIFY(query.exec());
        QVERIFY2(reader->exec({after}), qPrintable(reader->lastError().text()));
        QCOMPARE(reader->columnCount(), query.record().count());
        // The names are asked before the first next(), so they must be known as soon as the
        // statement has run.
        for (int c = 0; c < reader->columnCount(); ++c)
            QCOMPARE(reader->columnName(c), query.record().fieldName(c));
        int rows = 0;
        while (query.next()) {
            QVERIFY(reader->next());
            for (int c = 0; c < reader->columnCount(); ++c) {
                QCOMPARE(reader->value(c).metaType(), query.value(c).metaType());
                QCOMPARE(reader->value(c), query.value(c));
            }
            ++rows;
        }
        QVERIFY(!reader->next());
        QVERIFY(!reader->lastError().isValid());
        // Counted against a fixed number, because two roads that both gave no rows would agree
        // with each other as well.
        QCOMPARE(rows, 50 - after);
    }
}

// A column of each kind a table of the program can have, stored and read
// back: the same values and types as the query class reads, also held in a
// page, with an empty value among them, and the statement run again.
void tst_RowReader::columnsOfEveryKind_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariantList>("stored");
    // In UTF-8 each é takes two bytes, so this is 140000 bytes, more than the 65535 a plain TEXT
    // column of the server holds. In its row below it stands between two short texts, so a length
    // or buffer kept from the long one would show in the text after it.
    const QString longText(70000, QChar(u'é'));
    QTest::newRow("tiny") << "TINYINT" << QVariantList{-128, 127, 0};
    QTest::newRow("tiny unsigned") << "TINYINT UNSIGNED" << QVariantList{255, 0};
    QTest::newRow("yes/no") << "BOOLEAN" << QVariantList{true, false};
    QTest::newRow("small") << "SMALLINT" << QVariantList{-32768, 32767};
    QTest::newRow("small unsigned") << "SMALLINT UNSIGNED" << QVariantList{65535};
    QTest::newRow("medium") << "MEDIUMINT" << QVariantList{-8388608, 8388607};
    // The lowest int is written as a subtraction because 2147483648 does not fit an int, and the
    // minus sign would only be applied afterwards.
    QTest::newRow("whole number") << "INTEGER" << QVariantList{-2147483647 - 1, 2147483647};
    QTest::newRow("whole number unsigned") << "INT UNSIGNED" << QVariantList{qint64(4294967295LL)};
    QTest::newRow("big") << "BIGINT" << QVariantList{qint64(-9007199254740993LL), qint64(1) << 62};
    // The highest signed 64-bit number, about half of what the unsigned column can hold.
    QTest::newRow("big unsigned") << "BIGINT UNSIGNED" << QVariantList{qint64(9223372036854775807LL)};
    QTest::newRow("fixed text") << "CHAR(12)" << QVariantList{QStringLiteral("ab  "), QString(), QStringLiteral("Zoë")};
    QTest::newRow("text") << "VARCHAR(255)"
                          << QVariantList{QStringLiteral("Zoë's café \u2713 \U0001F600"), QStringLiteral(""),
                                          QStringLiteral("007")};
    QTest::newRow("long text") << "MEDIUMTEXT" << QVariantList{QStringLiteral("kort"), longText, QStringLiteral("b")};
    // Empty bytes are stored beside the null that the test adds itself, so the two must remain
    // distinct in the reader and in the page.
    QTest::newRow("bytes") << "VARBINARY(20)" << QVariantList{QByteArray("a\0b", 3), QByteArray("")};
    QTest::newRow("blob") << "BLOB" << QVariantList{QByteArray(3000, 'x'), QByteArray("\xff\x00", 2)};
    QTest::newRow("date") << "DATE" << QVariantList{QDate(2024, 2, 29), QDate(1900, 1, 1)};
    QTest::newRow("moment") << "DATETIME" << QVariantList{QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6))};
    QTest::newRow("moment to the millisecond")
        << "DATETIME(3)" << QVariantList{QDateTime(QDate(2024, 2, 29), QTime(13, 45, 6, 789))};
    QTest::newRow("stamp") << "TIMESTAMP NULL" << QVariantList{QDateTime(QDate(2020, 6, 1), QTime(8, 0))};
    // Read by the query class on a server: the statement goes there whole.
    QTest::newRow("real") << "DOUBLE" << QVariantList{2.5, -1e300};
    QTest::newRow("time of day") << "TIME" << QVariantList{QTime(23, 59, 58)};
}

void tst_RowReader::columnsOfEveryKind()
{
    QFETCH(QString, type);
    QFETCH(QVariantList, stored);
    const DbConnection connection = m_db->connection();
    QString why;
    // The table is made anew for each kind, so its Ids start again. The server's type names serve
    // the file database too: SQLite accepts any type name and derives the column's affinity from
    // it.
    QVERIFY2(m_db->exec({QStringLiteral("DROP TABLE IF EXISTS tblKinds"),
                         m_db->dialect(QStringLiteral("CREATE TABLE tblKinds (Id #ID, Kind ") + type + QLatin1Char(')'))},
                        &why),
             qPrintable(why));
    // Every kind gets a null as its last row, after real values: "tiny" stores three values and
    // reads back four rows.
    stored << QVariant();
    for (const QVariant &value : std::as_const(stored)) {
        QSqlQuery insert(connection.database());
        QVERIFY(insert.prepare(QStringLiteral("insert into tblKinds (Kind) values (?)")));
        insert.addBindValue(value);
        QVERIFY2(insert.exec(), qPrintable(insert.lastError().text()));
    }
    // The same column is selected twice, with the Id between, so each place in the row must
    // deliver its value independently of the other.
    const QString sql = QStringLiteral("select Kind, Id, Kind as \"Naam\" from tblKinds where Id > ? order by Id");
    // Held whole, and streamed (a long text beyond what its column's buffer
    // holds is read again whole).
    for (const RowReader::Answer answer : {RowReader::Answer::Held, RowReader::Answer::Streamed}) {
        const std::unique_ptr<RowReader> reader = RowReader::prepare(connection, sql, answer);
        QVERIFY2(reader->isPrepared(), qPrintable(reader->lastError().text()));
        // The second run leaves out the first row: "tiny" gives four rows, then three. It also
        // shows that the reader can run again after reaching its end.
        for (const int after : {0, 1}) {
            QSqlQuery query(connection.database());
            query.setForwardOnly(true);
            QVERIFY(query.prepare(sql));
            query.addBindValue(after);
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
            QVERIFY2(reader->exec({after}), qPrintable(reader->lastError().text()));
            QCOMPARE(reader->columnCount(), 3);
            for (int c = 0; c < 3; ++c) {
                QCOMPARE(reader->columnName(c), query.record().fieldName(c));
                // The file database's reader knows its columns by name alone.
                if (TestDatabase::engineUnderTest() != DbEngine::MySql)
                    continue;
                // Beyond the value, the description of the column must match: its type, the
                // driver's own type number, its length and the table it comes from.
                const QSqlField field = reader->field(c);
                const QSqlField expected = query.record().field(c);
                QCOMPARE(field.metaType(), expected.metaType());
                QCOMPARE(field.typeID(), expected.typeID());
                QCOMPARE(field.length(), expected.length());
                QCOMPARE(field.tableName(), expected.tableName());
            }
            RowPage page;
            // Values are set aside while reading, because the page is compared only after the
            // reader has passed its last row. By then the page has to stand on its own copy.
            QList<QVariantList> expected;
            while (query.next()) {
                QVERIFY(reader->next());
                QVariantList values;
                for (int c = 0; c < 3; ++c) {
                    const QVariant read = reader->value(c);
                    QCOMPARE(read.metaType(), query.value(c).metaType());
                    QCOMPARE(read.isNull(), query.value(c).isNull());
                    QCOMPARE(read, query.value(c));
                    values << read;
                }
                expected << values;
                page.appendRow(*reader);
            }
            QVERIFY(!reader->next());
            QVERIFY(!reader->lastError().isValid());
            QCOMPARE(expected.size(), stored.size() - after);
            for (qsizetype row = 0; row < page.size(); ++row) {
                for (int c = 0; c < 3; ++c) {
                    QCOMPARE(page.value(row, c).metaType(), expected.at(row).at(c).metaType());
                    QCOMPARE(page.value(row, c), expected.at(row).at(c));
                    QCOMPARE(page.isNull(row, c), expected.at(row).at(c).isNull());
                }
            }
        }
    }
}

// Every row of a result in a page, on both engines: the values as the
// reader gave them, also when rows are copied from page to page, cut out
// and turned round, as a grid's pages are.
void tst_RowReader::aPageHoldsWhatTheReaderGave()
{
    const DbConnection connection = m_db->connection();
    // Id comes last, as column 3, where the comparison below reads it through integer().
    const std::unique_ptr<RowReader> reader =
        RowReader::prepare(connection, QStringLiteral("select Name, Amount, Number, Id from tblRows order by Id"));
    QVERIFY2(reader->exec({}), qPrintable(reader->lastError().text()));
    QList<QVariantList> expected;
    RowPage page;
    while (reader->next()) {
        QVariantList values;
        for (int c = 0; c < reader->columnCount(); ++c)
            values << reader->value(c);
        expected << values;
        page.appendRow(*reader);
    }
    QCOMPARE(page.size(), 50);
    QCOMPARE(page.columnCount(), 4);
    // Gives a bool rather than using QCOMPARE inside: those macros leave the enclosing function
    // with a bare return, which a lambda that returns a value cannot have. The caller does the
    // verifying.
    const auto sameAs = [&](const RowPage &rows, qsizetype row, const QVariantList &values) {
        for (int c = 0; c < values.size(); ++c) {
            if (rows.value(row, c).metaType() != values.at(c).metaType() || rows.value(row, c) != values.at(c)
                || rows.isNull(row, c) != values.at(c).isNull() || rows.text(row, c) != values.at(c).toString())
                return false;
        }
        return rows.integer(row, 3) == values.at(3).toLongLong();
    };
    for (qsizetype row = 0; row < page.size(); ++row)
        QVERIFY2(sameAs(page, row, expected.at(row)), qPrintable(QString::number(row)));

    // Rows 10 to 19, turned round, then added to a page of their own.
    RowPage part = page.mid(10, 10);
    // After the turn, row 0 of the part is row 19 of the page and row 9 is row 10, hence the 19 -
    // row below.
    part.reverse();
    QCOMPARE(part.size(), 10);
    RowPage copied;
    // The first row goes in alone and then the whole part, so page row 19 stands in the copy
    // twice, at 0 and at 1, and row r of the part is found at r + 1.
    copied.appendRow(part, 0);
    copied.append(part);
    QCOMPARE(copied.size(), 11);
    for (qsizetype row = 0; row < part.size(); ++row) {
        QVERIFY(sameAs(part, row, expected.at(19 - row)));
        QVERIFY(sameAs(copied, row + 1, expected.at(19 - row)));
    }
    QVERIFY(sameAs(copied, 0, expected.at(19)));
    // A cut that runs past the end is shortened: from row 45 only 45 to 49 remain.
    QCOMPARE(page.mid(45, 10).size(), 5);
    // Counting starts at 0, so row 50 and column 4 are each one past the last. Such a place reads
    // as null instead of failing.
    QVERIFY(page.value(50, 0).isNull() && page.text(0, 4).isNull());
}

void tst_RowReader::refusedStatements_data()
{
    QTest::addColumn<QString>("sql");
    QTest::newRow("unknown table") << QStringLiteral("select Nothing from tblNone");
    QTest::newRow("a second statement after the first")
        << QStringLiteral("select Id from tblRows; delete from tblRows");
}

void tst_RowReader::refusedStatements()
{
    QFETCH(QString, sql);
    const DbConnection connection = m_db->connection();
    const std::unique_ptr<RowReader> reader = RowReader::prepare(connection, sql);
    // Refused when prepared, or at the latest when run.
    const bool ran = reader->isPrepared() && reader->exec({});
    QVERIFY(!ran);
    QVERIFY(reader->lastError().isValid());
    QVERIFY(!reader->lastError().text().trimmed().isEmpty());
    // This constructor runs the statement at once. Fifty rows still there prove that the delete
    // after the semicolon was not carried out either.
    QSqlQuery rows(QStringLiteral("select count(*) from tblRows"), connection.database());
    QVERIFY(rows.next());
    QCOMPARE(rows.value(0).toInt(), 50);
}

void tst_RowReader::othersWriteOnceTheReadHasEnded_data()
{
    QTest::addColumn<bool>("toTheEnd");
    QTest::newRow("finished part-way") << false;
    QTest::newRow("read to its last row") << true;
}

// A read holds the file's read lock only while it is under way: once it is
// finished or has reached its end, another program writes at once.
void tst_RowReader::othersWriteOnceTheReadHasEnded()
{
    QFETCH(bool, toTheEnd);
    const std::unique_ptr<RowReader> reader =
        RowReader::prepare(m_db->connection(), QStringLiteral("select Id from tblRows order by Id"));
    QVERIFY(reader->exec({}));
    QVERIFY(reader->next());
    if (toTheEnd) {
        // The next() that returns false is what ends the read here; finish() is left out on
        // purpose, so reaching the end alone must release the lock.
        while (reader->next()) {
        }
    } else {
        reader->finish();
    }
    QString why;
    // A connection of its own stands for the other program; a write over the reader's connection
    // would not be held up by the reader's lock.
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    QSqlQuery write(other.database());
    // Adds 1 to the first amount for each data row of this test. Other tests are not disturbed,
    // since they compare amounts with a fresh read and not with a fixed number.
    QVERIFY2(write.exec(QStringLiteral("update tblRows set Amount = Amount + 1 where Id = 1")),
             qPrintable(write.lastError().text()));
    // And the reader runs again.
    QVERIFY(reader->exec({}));
    // Run again without preparing: finishing ends the read but keeps the statement, which starts
    // at the first row again.
    QVERIFY(reader->next());
    QCOMPARE(reader->value(0).toLongLong(), 1);
}

// The driver cannot close a file that still has a statement of the
// engine's own: the reader lets go of it, and says so when run after.
void tst_RowReader::theConnectionClosesWithAReaderOpen()
{
    QString why;
    DbConnection own = m_db->openAnother(&why);
    QVERIFY2(!own.isNull(), qPrintable(why));
    // Declared after the connection, so it is destroyed before it, though after the close() below.
    // Its statement is part-way through the rows when the connection closes.
    const std::unique_ptr<RowReader> reader = RowReader::prepare(own, QStringLiteral("select Id from tblRows"));
    QVERIFY(reader->exec({}));
    QVERIFY(reader->next());
    own.close();
    QVERIFY2(!own.database().lastError().isValid(), qPrintable(own.database().lastError().text()));
    QVERIFY(!own.isOpen());
    QVERIFY(!reader->next());
    // A reader whose connection is gone must refuse with an error instead of reaching for the
    // statement it has let go.
    QVERIFY(!reader->exec({}));
    QVERIFY(reader->lastError().isValid());
}

void tst_RowReader::theServersClientLibraryOnlyWhereAServerIs()
{
    if (m_db->connection().engine() == DbEngine::MySql) {
        // Loaded by the server's driver, and found for the reads of many rows.
        QVERIFY(mysqlclient::handle(m_db->connection()));
        QVERIFY(mysqlclient::loaded());
    } else {
        // A program on a file database never loads it.
        QVERIFY(!mysqlclient::handle(m_db->connection()));
        // With RTLD_NOLOAD dlopen loads nothing and gives a handle only if the library is already
        // in the process. A null handle therefore shows that nothing has loaded it so far, and the
        // check itself does not bring it in.
        QVERIFY(!dlopen(ARCHIVON_MYSQL_LIBRARY, RTLD_NOW | RTLD_NOLOAD));
    }
}

// The class with Q_OBJECT is declared in this source and not in a header, so moc's output has to
// be included after it.
ARCHIVON_TEST_GUILESS_MAIN(tst_RowReader)
#include "tst_RowReader.moc"
