/*
 * Fills one test database with two dossier types and twelve dossiers, then searches it through a
 * model and compares the reference ids that come back. Typed box texts go through the model's
 * query to a condition, the condition goes to the model's search, and the rows found are read back
 * as ids. The database and model are set up once and shared, so the data-driven tests rely on the
 * rows staying as they were inserted. The last test needs neither: it builds a statement for SQL
 * Server and compares its text and bound values.
 */
#include "DossierSearchModel.h"
#include "DossierSearchQuery.h"
#include "SchemaFixture.h"
#include "SearchFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"

#include <QTest>

#include <algorithm>

// The statements of a cabinet's search, run on the engine: what the boxes
// find, and that nothing typed becomes part of a statement.
class tst_DossierSearchQuery : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void boxesFind_data();
    void boxesFind();
    void hostileTextsFindAndChangeNothing_data();
    void hostileTextsFindAndChangeNothing();
    void serverStatementBindsEverything();

private:
    QList<qint32> found(const DossierSearchQuery::Condition &condition);

    // Declared before the model on purpose: members are destroyed in reverse order, so the model
    // goes while the database it was given a connection to still exists.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<DossierSearchModel> m_model;
};

// Qt Test calls this once, before the first test. When a check in it fails, the tests are not run,
// so they can use both members without testing for null.
void tst_DossierSearchQuery::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    const DbConnection connection = m_db->connection();
    // Search fields 1, 3 and 12: the boxes show value columns 1, 3 and 12.
    QStringList fields{QStringLiteral("Naam*"), QStringLiteral("Adres"), QStringLiteral("Plaats*")};
    // Names for fields 4 to 11, so that the next one appended becomes the twelfth. With fewer of
    // them, Code would not be field 12 and the third box would miss it.
    for (int n = 4; n <= 11; ++n)
        fields << QStringLiteral("Veld%1").arg(n);
    fields << QStringLiteral("Code*");
    const qint32 klant = searchfixture::makeType(connection, QStringLiteral("Klant"), fields);
    // The second type has a name field of its own, so its Jansen would turn up in the results if
    // the search did not filter on type.
    const qint32 ander = searchfixture::makeType(connection, QStringLiteral("Ander"), {QStringLiteral("Naam*")});
    QVERIFY(klant > 0 && ander > 0);
    struct Row {
        qint32 refId;
        QVariant name, place, code;
        qint32 type;
    };
    // Several rows differ in one respect from a row that should be found: 4 has a leading blank, 8
    // has another character where 7 has an underscore, 10 is deleted, 11 is of the other type and
    // 12 has a null name. Changing a value here changes the expected ids below.
    const QList<Row> rows{
        {1, QStringLiteral("Jansen"), QStringLiteral("Amsterdam"), QStringLiteral("A1"), klant},
        {2, QStringLiteral("Janssen"), QStringLiteral("Utrecht"), QStringLiteral("B2"), klant},
        {3, QStringLiteral("O'Brien"), QStringLiteral("Den Haag"), QStringLiteral("C3"), klant},
        {4, QStringLiteral(" Jansen"), QStringLiteral("Leiden"), QStringLiteral("D4"), klant},
        {5, QStringLiteral("100%"), QStringLiteral("Delft"), QStringLiteral("E5"), klant},
        {6, QStringLiteral("1000"), QStringLiteral("Delft"), QStringLiteral("E6"), klant},
        {7, QStringLiteral("a_b"), QStringLiteral("Breda"), QStringLiteral("F7"), klant},
        {8, QStringLiteral("axb"), QStringLiteral("Breda"), QStringLiteral("F8"), klant},
        {9, QStringLiteral("C:\\temp\\"), QStringLiteral("Zwolle"), QStringLiteral("G9"), klant},
        // Deleted: the type's id negated.
        {10, QStringLiteral("jansen"), QStringLiteral("Amsterdam"), QStringLiteral("A10"), -klant},
        {11, QStringLiteral("Jansen"), QStringLiteral("Amsterdam"), QStringLiteral("A11"), ander},
        {12, QVariant(), QStringLiteral("Amsterdam"), QStringLiteral("H12"), klant},
    };
    for (const Row &row : rows)
        QVERIFY(searchfixture::addDossier(connection, row.type, row.refId,
                                          {{1, row.name}, {3, row.place}, {12, row.code}}));
    m_model = std::make_unique<DossierSearchModel>();
    m_model->setDbConnection(connection);
    // The order of this list ties boxes to columns: the first box searches value column 1, the
    // second 3 and the third 12.
    m_model->setSearchColumns(QStringLiteral("Klant"), {1, 3, 12});
    m_model->setSortOrder(1, false);
}

// Runs a condition through the shared model and returns the ids in ascending order, so expected
// lists don't depend on the model's sort order. Ids are not made unique, so a dossier listed twice
// makes the comparison fail.
QList<qint32> tst_DossierSearchQuery::found(const DossierSearchQuery::Condition &condition)
{
    m_model->search(condition);
    // The loop below runs up to rowCount, so the count is fetched first.
    m_model->fetchCountNow();
    QList<qint32> ids;
    for (int row = 0; row < m_model->rowCount(); ++row)
        ids << m_model->value(row, QStringLiteral("RefId")).toInt();
    std::sort(ids.begin(), ids.end());
    return ids;
}

void tst_DossierSearchQuery::boxesFind_data()
{
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<bool>("showAll");
    QTest::addColumn<QList<qint32>>("expected");

    using L = QList<qint32>;
    QTest::newRow("begins with, deleted and other types left out") << QStringList{"Jans"} << false << false << L{1, 2};
    QTest::newRow("without case") << QStringList{"jANS"} << false << false << L{1, 2};
    // Janssen drops out here because its fifth letter is s, not e.
    QTest::newRow("a whole value begins with itself") << QStringList{"jansen"} << false << false << L{1};
    QTest::newRow("quote in a value") << QStringList{"O'Br"} << false << false << L{3};
    QTest::newRow("blanks only") << QStringList{"   "} << false << false << L{};
    QTest::newRow("leading blank kept") << QStringList{" Jan"} << false << false << L{4};
    QTest::newRow("percent is a wildcard") << QStringList{"%rien"} << false << false << L{3};
    // The underscore matches one character of any kind, so axb is found along with a_b.
    QTest::newRow("underscore is a wildcard") << QStringList{"a_b"} << false << false << L{7, 8};
    QTest::newRow("backslash is a character") << QStringList{"C:\\te"} << false << false << L{9};
    QTest::newRow("backslash at end") << QStringList{"C:\\temp\\"} << false << false << L{9};
    // Row 12 is found although its name is null: an empty box puts no condition on its field.
    QTest::newRow("second box is field 3") << QStringList{"", "Amst"} << false << false << L{1, 12};
    // The places in Breda also begin with B. They stay out because the third box looks at the
    // code, where B2 is the one match.
    QTest::newRow("third box is field 12") << QStringList{"", "", "B"} << false << false << L{2};
    QTest::newRow("two boxes") << QStringList{"Jans", "Utr"} << false << false << L{2};
    QTest::newRow("exact") << QStringList{"Jansen"} << true << false << L{1};
    QTest::newRow("exact wants the whole value") << QStringList{"Jans"} << true << false << L{};
    // Row 12 is the one live Klant dossier missing, because its name is null.
    QTest::newRow("show all leaves out an empty first field")
        << QStringList{"", ""} << false << true << L{1, 2, 3, 4, 5, 6, 7, 8, 9};
    QTest::newRow("show all with a box filled") << QStringList{"Jans"} << false << true << L{1, 2};
}

void tst_DossierSearchQuery::boxesFind()
{
    QFETCH(QStringList, boxes);
    QFETCH(bool, exact);
    QFETCH(bool, showAll);
    QFETCH(QList<qint32>, expected);

    const DossierSearchQuery::Condition condition = m_model->query().condition(boxes, exact, showAll);
    QCOMPARE(found(condition), expected);
    // The model must be bound exactly when the condition says it lists rows, also for input that
    // finds nothing.
    QCOMPARE(m_model->isBound(), condition.listsRows);
    // A failed statement could look like an empty result, so the error is checked as well.
    QVERIFY2(!m_model->lastError().isError(), qPrintable(m_model->lastError().text()));
    // What was typed reaches the engine as a value, never as statement text.
    const QString sql = m_model->query().countStatement(condition).sql;
    for (const QString &text : boxes) {
        // Short texts are skipped because they can occur in a statement by chance, and an empty
        // string is contained in any text.
        if (text.trimmed().size() >= 3)
            QVERIFY2(!sql.contains(text.trimmed()), qPrintable(sql));
    }
}

void tst_DossierSearchQuery::hostileTextsFindAndChangeNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exact");
    // Four texts, each tried as an exact and as a begins-with search, give eight cases. Pasted
    // between quotes, the first would close the string and add a condition that is true for all
    // rows; bound as a value, it is just a name nobody has.
    for (const bool exact : {false, true}) {
        const char *how = exact ? "exact" : "begins with";
        QTest::addRow("quote breaking out, %s", how) << QStringLiteral("x' or '1'='1") << exact;
        QTest::addRow("backslash at end, %s", how) << QStringLiteral("abc\\") << exact;
        QTest::addRow("statement after, %s", how)
            << QStringLiteral("x'; delete from tblDossierReference; --") << exact;
        QTest::addRow("escaped quote, %s", how) << QStringLiteral("x\\' or 1=1 -- ") << exact;
    }
}

void tst_DossierSearchQuery::hostileTextsFindAndChangeNothing()
{
    QFETCH(QString, typed);
    QFETCH(bool, exact);
    const DbConnection connection = m_db->connection();
    const QVariant before = scalar(connection, QStringLiteral("select count(*) from tblDossierReference"));
    // The same text goes into the first, second and third box in turn, so each of the three
    // columns is tried.
    for (const QStringList &boxes : {QStringList{typed}, QStringList{QString(), typed}, QStringList{QString(), QString(), typed}})
        QCOMPARE(found(m_model->query().condition(boxes, exact, false)), QList<qint32>());
    QVERIFY2(!m_model->lastError().isError(), qPrintable(m_model->lastError().text()));
    // Equal counts before and after show that no dossier row was added or removed; the two types
    // are those made in initTestCase.
    QCOMPARE(scalar(connection, QStringLiteral("select count(*) from tblDossierReference")), before);
    QCOMPARE(scalar(connection, QStringLiteral("select count(*) from tblDossierTypes")).toInt(), 2);
}

// SQL Server cannot run here; its page statement is checked as text.
void tst_DossierSearchQuery::serverStatementBindsEverything()
{
    DossierSearchQuery query;
    query.setEngine(DbEngine::SqlServer);
    query.setTypeIds({7});
    query.setColumns({1, 3});
    const DossierSearchQuery::Condition condition = query.condition({QStringLiteral("Jans"), QStringLiteral("Am'st")},
                                                                    false, false);
    DossierSearchQuery::Page page;
    page.sortColumn = 1;
    page.descending = true;
    // The page continues after the row with value Jansen and id 12. Descending, that means a
    // smaller value, or the same value with a smaller id: Jansen with id 11 still comes, Jansen
    // with id 12 or 13 does not.
    page.keyset = DossierSearchQuery::Keyset::AfterValue;
    page.anchorValue = QStringLiteral("Jansen");
    page.anchorId = 12;
    page.limit = 500;
    page.useSortIndex = true;
    const DossierSearchQuery::Statement statement = query.pageStatement(condition, page);
    QCOMPARE(statement.sql,
             QStringLiteral("Select tblDossierReference.RefId,Value1,Value3,tblDossierReference.Id FROM "
                            "tblDossierReference WITH (INDEX(axRefTypeVal1)) where tblDossierReference.DossierType = ? "
                            "and Value1 like ? and Value3 like ? and Value1 <= ? and (Value1 < ? or "
                            "tblDossierReference.Id < ?) ORDER BY Value1 DESC, tblDossierReference.Id DESC "
                            "OFFSET ? ROWS FETCH NEXT ? ROWS ONLY"));
    // Eight values for eight question marks, in the order they stand in the text. The anchor value
    // appears twice because it is compared twice, the quote in Am'st is passed on undoubled, and
    // the offset is 0 because the anchor already does the skipping.
    QCOMPARE(statement.values, (QVariantList{7, QStringLiteral("Jans%"), QStringLiteral("Am'st%"),
                                             QStringLiteral("Jansen"), QStringLiteral("Jansen"), 12, qint64(0),
                                             qint64(500)}));
}

// The moc include that follows is needed because a class with Q_OBJECT is declared in this source
// file rather than in a header.
ARCHIVON_TEST_GUILESS_MAIN(tst_DossierSearchQuery)
#include "tst_DossierSearchQuery.moc"
