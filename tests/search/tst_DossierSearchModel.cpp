#include "DossierRecords.h"
#include "DossierSearchModel.h"
#include "PostboxDossier.h"
#include "TestMain.h"
#include "modKeyIndexes.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "SearchFixture.h"
#include "TestDatabase.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

namespace {

// More matches than any test office has.
constexpr qint64 kNever = 1000000;

// The RefIds of the whole sorted statement, as the engine lists them.
QList<qint64> wholeResult(const DbConnection &connection, const DossierSearchQuery::Statement &whole)
{
    QSqlQuery query(connection.database());
    query.prepare(whole.sql);
    for (int i = 0; i < whole.values.size(); ++i)
        query.bindValue(i, whole.values.at(i));
    QList<qint64> ids;
    if (!query.exec())
        return ids;
    while (query.next())
        ids << query.value(0).toLongLong();
    return ids;
}

// The model every case searches with: the "Lijst" cabinet's first two
// columns on the connection, in pages of first and then next rows.
void searchLijst(DossierSearchModel &model, const DbConnection &connection, int first, int next)
{
    model.setDbConnection(connection);
    model.setSearchColumns(QStringLiteral("Lijst"), {1, 2});
    model.setPageSize(first, next);
}

} // namespace

// The grid's result, a few rows at a time: read forwards, backwards or by
// jumps, it lists exactly the rows of the whole sorted statement, in its
// order, and never holds more than a few pages.
class tst_DossierSearchModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pagesListTheWholeResult_data();
    void pagesListTheWholeResult();
    void replacedBaseStatement();
    void aSearchInTheSameOrderResetsTheGridOnce();
    void searchesOneAfterAnotherListTheirOwnRows_data();
    void searchesOneAfterAnotherListTheirOwnRows();
    void aSearchGoesOnWhenTheServerDropsItsConnection_data();
    void aSearchGoesOnWhenTheServerDropsItsConnection();
    void othersWriteOnceTheEventLoopTurns_data();
    void othersWriteOnceTheEventLoopTurns();
    void aNumberKeyIsOneKeyOnEveryRoad_data();
    void aNumberKeyIsOneKeyOnEveryRoad();

private:
    std::unique_ptr<TestDatabase> m_db;
    // A dossier of the type "Nummers" that a command made with the key
    // "00123".
    qint32 m_numberKeyed = 0;
};

void tst_DossierSearchModel::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    const DbConnection connection = m_db->connection();
    const qint32 type = searchfixture::makeType(connection, QStringLiteral("Lijst"),
                                                {QStringLiteral("Naam*"), QStringLiteral("Plaats*")});
    QVERIFY(type > 0);
    // Equal values, values equal but for case, and empty fields, so that
    // pages end in the middle of each.
    const QList<QVariant> names{QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("Abd"), QVariant(),
                                QStringLiteral("b"),   QStringLiteral("abc"), QStringLiteral("zeta"), QVariant(),
                                QStringLiteral("B")};
    const QList<QVariant> places{QStringLiteral("Amsterdam"), QStringLiteral("Assen"), QStringLiteral("Breda"),
                                 QVariant(), QStringLiteral("amsterdam")};
    for (int i = 1; i <= 61; ++i)
        QVERIFY(searchfixture::addDossier(connection, type, 1000 + i,
                                          {{1, names.at(i % names.size())}, {2, places.at(i % places.size())}}));
}

void tst_DossierSearchModel::pagesListTheWholeResult_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<int>("sortColumn");
    QTest::addColumn<bool>("descending");
    // Matches from which a page walks the sort column's index: 0 always,
    // kNever never (the engine sorts the matches).
    QTest::addColumn<qint64>("walkFrom");
    // Rows of the first page and of the pages after it.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("next");

    for (const bool descending : {false, true}) {
        const char *how = descending ? "down" : "up";
        QTest::addRow("show all on its column, %s", how) << QStringList() << true << 1 << descending << qint64(0) << 5 << 7;
        QTest::addRow("show all on another column with empty fields, %s", how)
            << QStringList() << true << 2 << descending << qint64(0) << 5 << 7;
        QTest::addRow("begins with on the sort column, %s", how)
            << QStringList{QStringLiteral("a")} << false << 1 << descending << qint64(0) << 5 << 7;
        QTest::addRow("begins with on another column, walking, %s", how)
            << QStringList{QString(), QStringLiteral("A")} << false << 1 << descending << qint64(0) << 5 << 7;
        QTest::addRow("begins with on another column, sorted by the engine, %s", how)
            << QStringList{QString(), QStringLiteral("A")} << false << 1 << descending << kNever << 5 << 7;
        // Counted up to the walk, and found to reach it.
        QTest::addRow("begins with on another column, more matches than the walk needs, %s", how)
            << QStringList{QString(), QStringLiteral("A")} << false << 1 << descending << qint64(10) << 5 << 7;
        QTest::addRow("two boxes, %s", how)
            << QStringList{QStringLiteral("A"), QStringLiteral("a")} << false << 2 << descending << qint64(0) << 5 << 7;
        // More than ten first pages, fewer than the held pages take.
        QTest::addRow("begins with on another column, sorted by the engine, in held pages, %s", how)
            << QStringList{QString(), QStringLiteral("A")} << false << 1 << descending << kNever << 2 << 20;
    }
}

void tst_DossierSearchModel::pagesListTheWholeResult()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, showAll);
    QFETCH(int, sortColumn);
    QFETCH(bool, descending);
    QFETCH(qint64, walkFrom);
    QFETCH(int, first);
    QFETCH(int, next);

    DossierSearchModel model;
    searchLijst(model, m_db->connection(), first, next);
    model.setWalkFrom(walkFrom);
    model.setSortOrder(sortColumn, descending);
    const DossierSearchQuery::Condition condition = model.query().condition(boxes, false, showAll);

    // What the engine lists for the whole statement.
    const QList<qint64> expected =
        wholeResult(m_db->connection(), model.query().fullStatement(condition, sortColumn, descending));
    QVERIFY(expected.size() > model.firstPageSize() + model.pageSize());

    const auto read = [&model](int row) { return model.value(row, QStringLiteral("RefId")).toLongLong(); };
    QList<int> orders[3];
    for (int row = 0; row < expected.size(); ++row) {
        orders[0] << row;
        orders[1].prepend(row);
        // Jumps that land between pages, back and forth.
        orders[2] << (row * 23) % int(expected.size());
    }
    // On a server, a result the client may hold whole goes in one pass,
    // a larger one by its keys or page by page.
    QList<qint64> passes{DossierSearchModel::kServerPassUpTo};
    if (TestDatabase::engineUnderTest() == DbEngine::MySql)
        passes << 0;
    for (const qint64 passUpTo : std::as_const(passes)) {
        model.setServerPassUpTo(passUpTo);
        for (const QList<int> &order : orders) {
            model.search(condition);
            model.fetchCountNow();
            QCOMPARE(model.rowCount(), int(expected.size()));
            for (const int row : order) {
                QCOMPARE(read(row), expected.at(row));
                QVERIFY(model.pagesHeld() <= DossierSearchModel::kPagesHeld);
            }
            QVERIFY2(!model.lastError().isError(), qPrintable(model.lastError().text()));
        }
    }
}

// A base statement set from outside is searched as it stands.
void tst_DossierSearchModel::replacedBaseStatement()
{
    DossierSearchModel model;
    searchLijst(model, m_db->connection(), 3, 4);
    model.setBaseStatement(model.query().baseStatement() + QStringLiteral(" and RefId > 1050"));
    model.setSortOrder(1, true);
    model.search(model.query().condition({}, false, true));
    model.fetchCountNow();
    QList<QString> names;
    for (int row = 0; row < model.rowCount(); ++row) {
        QVERIFY(model.value(row, QStringLiteral("RefId")).toInt() > 1050);
        names << model.data(model.index(row, 1)).toString();
    }
    QCOMPARE(names.size(), int(scalar(m_db->connection(), QStringLiteral("select count(*) from tblDossierReference "
                                                                         "where RefId > 1050 and Value1 is not null"))
                                    .toInt()));
    QCOMPARE(names.first().toLower(), QStringLiteral("zeta"));
}

// A search typed after another in the same order is one new result for
// the grid; a new order before it drops the old result first, and the
// search lists in the new order.
void tst_DossierSearchModel::aSearchInTheSameOrderResetsTheGridOnce()
{
    DossierSearchModel model;
    searchLijst(model, m_db->connection(), 3, 4);
    model.setSortOrder(1, false);
    model.search(model.query().condition({QStringLiteral("a")}, false, false));
    QVERIFY(model.rowCount() > 1);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    const auto name = [&model](int row) { return model.data(model.index(row, 1)).toString().toLower(); };

    // The places beginning with "a", sorted on the name.
    const QStringList places{QString(), QStringLiteral("a")};
    model.setSortOrder(1, false, false);
    QVERIFY(model.isBound());
    model.search(model.query().condition(places, false, false));
    QCOMPARE(resets.count(), 1);
    model.fetchCountNow();
    const int rows = model.rowCount();
    QVERIFY(rows > 1);
    const QString first = name(0), last = name(rows - 1);
    QVERIFY(first != last);

    model.setSortOrder(1, true, false);
    QVERIFY(!model.isBound());
    QCOMPARE(resets.count(), 2);
    model.search(model.query().condition(places, false, false));
    model.fetchCountNow();
    QCOMPARE(model.rowCount(), rows);
    QCOMPARE(name(0), last);
    QCOMPARE(name(rows - 1), first);
}

void tst_DossierSearchModel::searchesOneAfterAnotherListTheirOwnRows_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<bool>("walk");
    QTest::addRow("the sort column's box, walking") << 1 << true;
    QTest::addRow("another box, walking") << 2 << true;
    QTest::addRow("another box, sorted by the engine") << 2 << false;
}

// A letter more, a letter less or another text in the same box runs the
// statements of the search before with other values, some of them left
// part-way: each search lists its own rows, not those of the text its
// statements ran with before.
void tst_DossierSearchModel::searchesOneAfterAnotherListTheirOwnRows()
{
    QFETCH(int, box);
    QFETCH(bool, walk);
    DossierSearchModel model;
    searchLijst(model, m_db->connection(), 2, 3);
    model.setWalkFrom(walk ? 0 : 1000000);
    model.setSortOrder(1, false);
    const QStringList texts{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("ab"), QStringLiteral("abd"),
                            QStringLiteral("x"), QStringLiteral("A"), QStringLiteral("br"), QStringLiteral("a")};
    for (const QString &text : texts) {
        QStringList boxes(box, QString());
        boxes[box - 1] = text;
        const DossierSearchQuery::Condition condition = model.query().condition(boxes, false, false);
        const QList<qint64> expected =
            wholeResult(m_db->connection(), model.query().fullStatement(condition, 1, false));
        model.search(condition);
        model.fetchCountNow();
        QCOMPARE(model.rowCount(), int(expected.size()));
        // Every other search is left after its first page.
        const int rows = (&text - texts.constData()) % 2 ? qMin(2, int(expected.size())) : int(expected.size());
        for (int row = 0; row < rows; ++row)
            QCOMPARE(model.value(row, QStringLiteral("RefId")).toLongLong(), expected.at(row));
        QVERIFY2(!model.lastError().isError(), qPrintable(model.lastError().text()));
    }
}

void tst_DossierSearchModel::aSearchGoesOnWhenTheServerDropsItsConnection_data()
{
    // The pages read before the server drops the connection (as an idle
    // time-out or a restart does; here a KILL of its thread): the first
    // only, so that the keys of the result are read next, or two, so that
    // a page is read next by its keys. A result of a few first pages is
    // read whole with its first page, its keys with it.
    // A result the client may hold whole is read after its first page in
    // one pass; the others go by their keys.
    QTest::addColumn<int>("firstPage");
    QTest::addColumn<int>("pagesBefore");
    QTest::addColumn<bool>("pass");
    QTest::newRow("before the keys are read") << 2 << 1 << false;
    QTest::newRow("before a page is read by its keys") << 2 << 2 << false;
    QTest::newRow("after a small result was read whole") << 5 << 2 << false;
    QTest::newRow("before the pass") << 2 << 1 << true;
}

void tst_DossierSearchModel::aSearchGoesOnWhenTheServerDropsItsConnection()
{
    QFETCH(int, firstPage);
    QFETCH(int, pagesBefore);
    QFETCH(bool, pass);
    if (TestDatabase::engineUnderTest() != DbEngine::MySql)
        QSKIP("The file database has no server connection to drop.");
    QString why;
    const DbConnection program = m_db->openAnother(&why);
    QVERIFY2(!program.isNull(), qPrintable(why));

    DossierSearchModel model;
    searchLijst(model, program, firstPage, 7);
    if (!pass)
        model.setServerPassUpTo(0);
    model.setSortOrder(1, false);
    // A box on another column than the sort's: pages beyond the first are
    // read in a pass or by the keys of the whole result.
    const DossierSearchQuery::Condition condition =
        model.query().condition({QString(), QStringLiteral("A")}, false, false);
    const QList<qint64> expected = wholeResult(m_db->connection(), model.query().fullStatement(condition, 1, false));
    const int dropAt = pagesBefore == 1 ? model.firstPageSize() : model.firstPageSize() + model.pageSize();
    QVERIFY(expected.size() > dropAt + model.pageSize());

    model.search(condition);
    model.fetchCountNow();
    QCOMPARE(model.rowCount(), int(expected.size()));
    const auto read = [&model](int row) { return model.value(row, QStringLiteral("RefId")).toLongLong(); };
    for (int row = 0; row < dropAt; ++row)
        QCOMPARE(read(row), expected.at(row));

    const quint64 generation = program.generation();
    const RecordsetPtr id = Recordset::open(program, QStringLiteral("select CONNECTION_ID()"));
    QVERIFY(id->isOpen() && !id->Eof());
    const DbError killed =
        dbExecute(m_db->connection(), QStringLiteral("KILL %1").arg(id->Fields(0).Value().toLongLong()));
    QVERIFY2(!killed.isError(), qPrintable(killed.text()));

    // The rest of the result comes, on a connection made again.
    for (int row = dropAt; row < expected.size(); ++row)
        QCOMPARE(read(row), expected.at(row));
    QVERIFY2(!model.lastError().isError(), qPrintable(model.lastError().text()));
    QCOMPARE(program.generation(), generation + 1);
}

void tst_DossierSearchModel::othersWriteOnceTheEventLoopTurns_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("walk");
    QTest::addColumn<bool>("indexes");
    QTest::newRow("begins with on the sort column") << QStringList{QStringLiteral("a")} << true << false;
    QTest::newRow("another column, sorted by the engine") << QStringList{QString(), QStringLiteral("A")} << false
                                                          << false;
    QTest::newRow("another column, walking") << QStringList{QString(), QStringLiteral("A")} << true << false;
    // Last: the indexes stay.
    QTest::newRow("another column, with the search indexes")
        << QStringList{QString(), QStringLiteral("A")} << false << true;
    QTest::newRow("the sort column, with the search indexes") << QStringList{QStringLiteral("a")} << true << true;
}

// The grid is read beyond its first page and by jumps, the event loop
// turns, another program writes, and the grid goes on: the write does not
// wait for the grid, and the rows stay those of the whole sorted
// statement.
void tst_DossierSearchModel::othersWriteOnceTheEventLoopTurns()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, walk);
    QFETCH(bool, indexes);
    const DbConnection connection = m_db->connection();
    if (indexes) {
        const DbError made = modKeyIndexes::fncEnsureSearchIndexes(connection, {1, 2});
        QVERIFY2(!made.isError(), qPrintable(made.text()));
    }
    QString why;
    const DbConnection other = m_db->openAnother(&why);
    QVERIFY2(!other.isNull(), qPrintable(why));

    DossierSearchModel model;
    searchLijst(model, connection, 5, 7);
    model.setWalkFrom(walk ? 0 : 1000000);
    model.setSortOrder(1, false);
    const DossierSearchQuery::Condition condition = model.query().condition(boxes, false, false);
    const QList<qint64> expected = wholeResult(connection, model.query().fullStatement(condition, 1, false));
    // Beyond the first page, a jump ahead and on to the page after it,
    // then back to where the walk was and on: in one turn of the loop.
    const int first = model.firstPageSize();
    const int page = model.pageSize();
    QVERIFY(expected.size() > first + 3 * page);
    QList<int> before;
    for (int row = 0; row < first + page; ++row)
        before << row;
    for (int row = first + 2 * page; row <= first + 3 * page; ++row)
        before << row;
    for (int row = first + page; row < first + 2 * page + 1; ++row)
        before << row;

    model.search(condition);
    model.fetchCountNow();
    QCOMPARE(model.rowCount(), int(expected.size()));
    const auto read = [&model](int row) { return model.value(row, QStringLiteral("RefId")).toLongLong(); };
    for (const int row : std::as_const(before))
        QCOMPARE(read(row), expected.at(row));
    QCoreApplication::processEvents();
    // A value the grid does not show.
    const DbError wrote = dbExecute(other, QStringLiteral("update tblDossierReference set Value3 = ? where RefId = ?"),
                                    {QStringLiteral("gewijzigd"), expected.first()});
    QVERIFY2(!wrote.isError(), qPrintable(wrote.text()));
    for (int row = 0; row < expected.size(); ++row)
        QCOMPARE(read(row), expected.at(row));
    // And back again.
    for (int row = int(expected.size()) - 1; row >= 0; --row)
        QCOMPARE(read(row), expected.at(row));
    QVERIFY2(!model.lastError().isError(), qPrintable(model.lastError().text()));
}

void tst_DossierSearchModel::aNumberKeyIsOneKeyOnEveryRoad_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("its digits") << "123";
    QTest::newRow("as the command gave it") << "00123";
    QTest::newRow("other leading zeros") << "0123";
    QTest::newRow("a plus sign") << "+123";
    QTest::newRow("blanks around it") << " 123 ";
}

// A dossier a command made with the key "00123" is the dossier 123 on
// every road that takes a number key: the commands' look-up, the cabinet
// search (and the quick-open bar, which fills its boxes), exact and
// beginning alike, and the postboxes.
void tst_DossierSearchModel::aNumberKeyIsOneKeyOnEveryRoad()
{
    QFETCH(QString, typed);
    const DbConnection connection = m_db->connection();
    if (m_numberKeyed == 0) {
        // Its first field is its key.
        QVERIFY(searchfixture::makeType(connection, QStringLiteral("Nummers"),
                                        {QStringLiteral("Nummer*"), QStringLiteral("Naam*")})
                > 0);
        clsDossierType nummers;
        nummers.setDbConnection(connection);
        QCOMPARE(nummers.GetType(QStringLiteral("Nummers")), 0);
        QCOMPARE(DossierRecords(connection)
                     .create(nummers, {QStringLiteral("00123"), {QString(), QStringLiteral("Jansen")}, {}, true}, nullptr,
                             DossierRecords::TabOrder::OwnOrder, m_numberKeyed),
                 0);
    }
    QVERIFY(m_numberKeyed > 0);
    const qint32 typeId = scalar(connection, QStringLiteral("select TypeId from tblDossierTypes where DossierType = 'Nummers'")).toInt();
    qint32 found = 0;
    QCOMPARE(DossierRecords(connection).findByKey(typeId, typed, found), 0);
    QCOMPARE(found, m_numberKeyed);

    DossierSearchModel model;
    model.setDbConnection(connection);
    model.setSearchColumns(QStringLiteral("Nummers"), {1, 2});
    model.setPageSize(5, 5);
    for (const bool exact : {true, false}) {
        model.search(model.query().condition({typed}, exact, false));
        model.fetchCountNow();
        QCOMPARE(model.rowCount(), 1);
        QCOMPARE(model.value(0, QStringLiteral("RefId")).toInt(), m_numberKeyed);
        // What the grid shows is the key as the search reads it.
        QCOMPARE(model.value(0, QStringLiteral("Value1")).toString().trimmed(), QStringLiteral("123"));
    }
    QVERIFY2(!model.lastError().isError(), qPrintable(model.lastError().text()));

    ScriptedPrompts prompts;
    qint32 refId = 0;
    QString type, description, why;
    QCOMPARE(PostboxDossier::fncFindDossier(connection, typed, refId, type, description, why, prompts),
             PostboxDossier::Yes);
    QCOMPARE(refId, m_numberKeyed);
    QVERIFY(prompts.shown().isEmpty());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_DossierSearchModel)
#include "tst_DossierSearchModel.moc"
