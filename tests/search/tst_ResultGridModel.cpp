/*
 * Checks sorting in a grid model that holds its rows in memory. Each case builds a new three-row
 * model, replays a list of header clicks on it, and compares the order of the row keys and the
 * header texts with what is expected. No state passes from one case to the next.
 */
#include "ResultGridModel.h"
#include "TestMain.h"

#include <QTest>

// Sorting a result grid by its headers: the marker follows the clicks, the
// date sorts on its hidden column, and every row keeps its key.
class tst_ResultGridModel : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sortCycles_data();
    void sortCycles();
};

namespace {

// Columns: description, date shown, date yyyymmdd (hidden), number.
ResultGridModel *makeModel(QObject *parent)
{
    auto *model = new ResultGridModel(parent);
    model->setHeaders({QStringLiteral("Omschrijving"), QStringLiteral("Toevoegdatum"), QString(), QStringLiteral("Nr")});
    // Clicks on column 1 sort by the cells of column 2, while the marker still appears on header
    // 1.
    model->setSortColumn(1, 2);
    QList<ResultGridModel::Row> rows;
    // Date and number are stored as integers, not text, which is what lets them sort by size.
    const auto row = [](const char *description, const char *shown, int date, int number, const char *key) {
        return ResultGridModel::Row{{QString::fromUtf8(description), QString::fromUtf8(shown), date, number},
                                    QString::fromUtf8(key)};
    };
    // The starting order k1, k2, k3 matches none of the expected orders, so a sort that does
    // nothing fails each case.
    rows << row("beta", "01-02-2006", 20060201, 10, "k1") << row("Alfa", "31-12-2005", 20051231, 9, "k2")
         << row("gamma", "15-01-2006", 20060115, 100, "k3");
    model->setRows(rows);
    return model;
}

} // namespace

void tst_ResultGridModel::sortCycles_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("headers");

    QTest::newRow("one click sorts ascending, without case") << QList<int>{0} << QStringList{"k2", "k1", "k3"}
                                                             << QStringList{"Omschrijving (oplopend)", "Toevoegdatum", "", "Nr"};
    QTest::newRow("a second click descending") << QList<int>{0, 0} << QStringList{"k3", "k1", "k2"}
                                               << QStringList{"Omschrijving (aflopend)", "Toevoegdatum", "", "Nr"};
    QTest::newRow("a third click ascending again") << QList<int>{0, 0, 0} << QStringList{"k2", "k1", "k3"}
                                                   << QStringList{"Omschrijving (oplopend)", "Toevoegdatum", "", "Nr"};
    QTest::newRow("another header takes the marker, ascending") << QList<int>{0, 0, 3} << QStringList{"k2", "k1", "k3"}
                                                                << QStringList{"Omschrijving", "Toevoegdatum", "", "Nr (oplopend)"};
    // As text the dates would give k1, k3, k2, since 01 comes before 15 and 31. By yyyymmdd the
    // 2005 date comes first.
    QTest::newRow("the date sorts on yyyymmdd, not on its text") << QList<int>{1} << QStringList{"k2", "k3", "k1"}
                                                                 << QStringList{"Omschrijving", "Toevoegdatum (oplopend)", "", "Nr"};
    // Descending by size gives 100, 10, 9. As text it would be 9, 100, 10, so k2 would come first.
    QTest::newRow("numbers as numbers") << QList<int>{3, 3} << QStringList{"k3", "k1", "k2"}
                                        << QStringList{"Omschrijving", "Toevoegdatum", "", "Nr (aflopend)"};
}

void tst_ResultGridModel::sortCycles()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, headers);
    ResultGridModel *model = makeModel(this);
    // Each click must return 0; the sort state builds up from one click to the next.
    for (const int column : clicks)
        QCOMPARE(model->fncSortColumn(column), 0);
    QStringList sorted;
    for (int row = 0; row < model->rowCount(); ++row)
        sorted << model->key(row);
    QCOMPARE(sorted, keys);
    // The whole list is compared, so a marker left behind on an earlier header fails too.
    QCOMPARE(model->headers(), headers);
    // The cells went with their keys.
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->key(row) == QLatin1String("k2"))
            QCOMPARE(model->cell(row, 0).toString(), QStringLiteral("Alfa"));
    }
    // A failed comparison returns before this line; the model is then freed by its parent, the
    // test object.
    delete model;
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ResultGridModel)
#include "tst_ResultGridModel.moc"
