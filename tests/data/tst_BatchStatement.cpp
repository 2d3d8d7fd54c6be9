#include "BatchStatement.h"
#include "PreparedStatement.h"
#include "Recordset.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QDateTime>
#include <QTest>

// Many rows written in one statement: every value stored as a statement of
// the query class stores it, a row the engine refuses told as such, and a
// connection closed or dropped under the statement handled as every
// statement handles it.
class tst_BatchStatement : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void storesWhatAPreparedStatementStores_data();
    void storesWhatAPreparedStatementStores();
    void refusals();
    void answersInWholeNumbers();
    void theConnectionGoesUnderIt();
    void startedThenFinished();

private:
    QList<QVariantList> rows(const QString &table) const;

    std::unique_ptr<TestDatabase> m_db;
};

void tst_BatchStatement::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    m_db = std::move(db);
    QString why;
    for (const QString &table : {QStringLiteral("tblBulk"), QStringLiteral("tblEach")}) {
        QVERIFY2(m_db->exec({m_db->dialect(QStringLiteral("CREATE TABLE %1 (Id INTEGER PRIMARY KEY, Name #TEXT, "
                                                          "Amount DOUBLE, Moment DATETIME, Day DATE, Flag BIGINT, "
                                                          "Bytes LONGBLOB)")
                                               .arg(table))},
                            &why),
                 qPrintable(why));
    }
}

void tst_BatchStatement::init()
{
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblBulk")).isError());
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblEach")).isError());
}

QList<QVariantList> tst_BatchStatement::rows(const QString &table) const
{
    QList<QVariantList> found;
    RecordsetPtr read = Recordset::open(
        m_db->connection(), QStringLiteral("select Id, Name, Amount, Moment, Day, Flag, Bytes from %1 order by Id").arg(table));
    for (; read->isOpen() && !read->Eof(); read->MoveNext()) {
        QVariantList values;
        for (int c = 0; c < 7; ++c)
            values << read->Fields(c).Value();
        found << values;
    }
    return found;
}

void tst_BatchStatement::storesWhatAPreparedStatementStores_data()
{
    QTest::addColumn<QVariantList>("row");
    const QDateTime moment(QDate(2024, 2, 29), QTime(13, 45, 6));
    QTest::newRow("all there") << QVariantList{QStringLiteral("Zoë's café \u2713 \U0001F600"), 2.5, moment,
                                               QDate(2023, 12, 31), true, QByteArray("a\0b", 3)};
    QTest::newRow("all empty") << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()};
    // Null texts, bytes and moments are stored empty, as the query class
    // stores them.
    QTest::newRow("null texts, a backslash and quotes, numbers as they come")
        << QVariantList{QStringLiteral("a\\b 'c' \"d\""), 7, QDateTime(), QDate(), qint64(9007199254740993LL),
                        QByteArray()};
    QTest::newRow("null text") << QVariantList{QString(), 1, QVariant(), QVariant(), 0, QVariant()};
    // A time of day has no date: the text column takes it as the server
    // writes a time.
    QTest::newRow("a time of day alone")
        << QVariantList{QTime(13, 45, 6, 789), 1, QVariant(), QVariant(), 0, QVariant()};
    QTest::newRow("whole numbers of every size")
        << QVariantList{QStringLiteral(""), qint64(-7), moment.addMSecs(789), QDate(1, 1, 1), uint(4000000000U),
                        QByteArray("x")};
}

// Three rows in one statement and the same rows one at a time through a
// prepared statement: the same values come back.
void tst_BatchStatement::storesWhatAPreparedStatementStores()
{
    QFETCH(QVariantList, row);
    const DbConnection connection = m_db->connection();
    const QString columns = QStringLiteral("(Id, Name, Amount, Moment, Day, Flag, Bytes)");
    const QString oneRow = QStringLiteral("(?,?,?,?,?,?,?)");
    BatchStatement bulk(connection, QStringLiteral("insert into tblBulk ") + columns + QStringLiteral(" values ")
                                    + QStringList(3, oneRow).join(QLatin1Char(',')));
    QVERIFY2(bulk.isPrepared(), qPrintable(bulk.lastError().text()));
    PreparedStatement each(connection, QStringLiteral("insert into tblEach ") + columns + QStringLiteral(" values ")
                                           + oneRow);
    QVariantList values;
    for (int id = 1; id <= 3; ++id) {
        values << id << row;
        QVERIFY2(each.exec(QVariantList{id} + row), qPrintable(each.lastError().text()));
    }
    QVERIFY2(bulk.exec(values), qPrintable(bulk.lastError().text()));
    QCOMPARE(bulk.rowsAffected(), 3);
    const QList<QVariantList> stored = rows(QStringLiteral("tblEach"));
    QCOMPARE(stored.size(), 3);
    QCOMPARE(rows(QStringLiteral("tblBulk")), stored);
}

// A row the engine refuses fails the statement, says why, and leaves
// nothing behind; so does a text holding a NUL; a wrong number of values
// is refused before it reaches the engine.
void tst_BatchStatement::refusals()
{
    const DbConnection connection = m_db->connection();
    BatchStatement bulk(connection, QStringLiteral("insert into tblBulk (Id, Name) values (?,?),(?,?)"));
    QVERIFY(bulk.exec({1, QStringLiteral("een"), 2, QStringLiteral("twee")}));
    QVERIFY(!bulk.exec({3, QStringLiteral("drie"), 2, QStringLiteral("weer twee")}));
    QVERIFY(bulk.lastError().isError());
    QVERIFY(!bulk.lastError().text().isEmpty());
    QVERIFY(!bulk.exec({4, QStringLiteral("vier") + QChar(u'\0'), 5, QStringLiteral("vijf")}));
    QVERIFY(bulk.lastError().text().contains(QStringLiteral("NUL")));
    QVERIFY(!bulk.exec({6, QStringLiteral("zes")}));
    QVERIFY(bulk.exec({7, QStringLiteral("zeven"), 8, QStringLiteral("acht")}));
    QList<qint64> ids;
    for (const QVariantList &values : rows(QStringLiteral("tblBulk")))
        ids << values.at(0).toLongLong();
    QCOMPARE(ids, (QList<qint64>{1, 2, 7, 8}));

    const BatchStatement wrong(connection, QStringLiteral("insert into tblNothing (Id) values (?)"));
    QVERIFY(!wrong.isPrepared());
    QVERIFY(wrong.lastError().isError());
}

// A look-up of many keys at once: the first column of each row it
// answers, in order, an empty one as 0; run again with other keys.
void tst_BatchStatement::answersInWholeNumbers()
{
    const DbConnection connection = m_db->connection();
    BatchStatement insert(connection, QStringLiteral("insert into tblBulk (Id, Name, Flag) values (?,?,?),(?,?,?)"));
    QVERIFY(insert.exec({1, QStringLiteral("een"), 10, 2, QStringLiteral("twee"), QVariant()}));
    const QString dual = connection.engine() == DbEngine::MySql ? QStringLiteral(" from dual") : QString();
    BatchStatement lookUp(connection,
                          QStringLiteral("select 0%1 where exists (select 1 from tblBulk where Name = ?) union all "
                                         "select Flag from tblBulk where Id = ? union all "
                                         "select 2%1 where exists (select 1 from tblBulk where Id = ?)")
                              .arg(dual));
    QVERIFY2(lookUp.isPrepared(), qPrintable(lookUp.lastError().text()));
    QList<qint64> numbers{99};
    QVERIFY2(lookUp.exec({QStringLiteral("twee"), 1, 3}, &numbers), qPrintable(lookUp.lastError().text()));
    QCOMPARE(numbers, (QList<qint64>{0, 10}));
    QVERIFY(lookUp.exec({QStringLiteral("drie"), 2, 1}, &numbers));
    QCOMPARE(numbers, (QList<qint64>{0, 2}));
    QVERIFY(lookUp.exec({QStringLiteral("vier"), 4, 4}, &numbers));
    QVERIFY(numbers.isEmpty());
}

// Closed under it, the statement fails and lets go of the connection's
// handle; a session the server dropped outside a unit of work is made
// again and the statement prepared anew on it.
void tst_BatchStatement::theConnectionGoesUnderIt()
{
    QString why;
    DbConnection program = m_db->openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));
    BatchStatement bulk(program, QStringLiteral("insert into tblBulk (Id, Name) values (?,?)"));
    QVERIFY(bulk.exec({1, QStringLiteral("een")}));
    if (TestDatabase::engineUnderTest() == DbEngine::MySql) {
        const RecordsetPtr id = Recordset::open(program, QStringLiteral("select CONNECTION_ID()"));
        QVERIFY(id->isOpen() && !id->Eof());
        QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("KILL %1").arg(id->Fields(0).Value().toLongLong()))
                     .isError());
        // The first statement meets the dropped session; the next one runs
        // on a session made again.
        if (!bulk.exec({2, QStringLiteral("twee")}))
            QVERIFY2(bulk.exec({2, QStringLiteral("twee")}), qPrintable(bulk.lastError().text()));
    } else {
        QVERIFY(bulk.exec({2, QStringLiteral("twee")}));
    }
    program.close();
    QVERIFY(!bulk.exec({3, QStringLiteral("drie")}));
    QVERIFY(bulk.lastError().isError());
    QCOMPARE(rows(QStringLiteral("tblBulk")).size(), 2);
}

// Started and finished in two steps: the values handed over stay whatever
// becomes of the caller's list, a refused run says so at its finish and
// leaves nothing behind, nothing else starts while one runs, and a
// statement let go of while it runs still ends its run. Another connection
// sees the rows once they are committed.
void tst_BatchStatement::startedThenFinished()
{
    const DbConnection connection = m_db->connection();
    auto bulk = std::make_unique<BatchStatement>(connection,
                                                 QStringLiteral("insert into tblBulk (Id, Name) values (?,?),(?,?)"));
    {
        const QVariantList values{1, QStringLiteral("een"), 2, QStringLiteral("twee")};
        QVERIFY2(bulk->start(values), qPrintable(bulk->lastError().text()));
    }
    QVERIFY(bulk->isRunning());
    QVERIFY(!bulk->start({3, QStringLiteral("drie"), 4, QStringLiteral("vier")}));
    QVERIFY(!bulk->exec({3, QStringLiteral("drie"), 4, QStringLiteral("vier")}));
    QVERIFY(bulk->lastError().isError());
    QVERIFY2(bulk->finish(), qPrintable(bulk->lastError().text()));
    QVERIFY(!bulk->isRunning());
    QCOMPARE(bulk->rowsAffected(), 2);

    // A key taken already: the run fails at its end and stores neither row.
    QVERIFY(bulk->start({5, QStringLiteral("vijf"), 2, QStringLiteral("weer twee")}));
    QVERIFY(!bulk->finish());
    QVERIFY(bulk->lastError().isError());
    // Refused before it reaches the engine.
    QVERIFY(!bulk->start({6, QStringLiteral("zes") + QChar(u'\0'), 7, QStringLiteral("zeven")}));
    QVERIFY(!bulk->isRunning());

    {
        DbTransaction unit(connection);
        QVERIFY(unit.isActive());
        QVERIFY(bulk->start({8, QStringLiteral("acht"), 9, QStringLiteral("negen")}));
        bulk.reset();
        QVERIFY(unit.commit());
    }
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));
    const RecordsetPtr names = Recordset::open(other, QStringLiteral("select Name from tblBulk order by Id"));
    QStringList found;
    for (; names->isOpen() && !names->Eof(); names->MoveNext())
        found << names->Fields(0).Value().toString();
    QCOMPARE(found, (QStringList{QStringLiteral("een"), QStringLiteral("twee"), QStringLiteral("acht"),
                                 QStringLiteral("negen")}));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_BatchStatement)
#include "tst_BatchStatement.moc"
