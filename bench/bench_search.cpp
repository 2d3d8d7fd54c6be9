// The search window of a cabinet in a large database: the database is
// filled with ARCHIVON_BENCH_DOSSIERS dossiers (a million unless told
// otherwise), 40 % of them in one type whose search fields are value
// columns 1 (a number), 2 (a name) and 12 (a place, beyond the columns the
// schema indexes). For a first keystroke in each box, a rare name and
// "show all", sorted on the number, and for a number sorted on the name, it
// prints the time until the grid shows its first rows, the time until the
// count is in the status line, and the time to read the whole result
// through the grid, next to the same statement run directly on the engine
// and read through the program's row reader, and the floor: what the
// engine alone does for the same result, the statement run with every
// value made the text the grid shows (the window's paint of a new result,
// the grid reset with its rows, the box typed in and the count, is shown
// beside it: a step of the program, never part of the floor); beside the
// first rows the engine alone handing over the first page: each the median
// of kRuns (ARCHIVON_BENCH_SEARCH_RUNS) searches after one not counted, the
// engine going first in every other one.

#include "BenchFill.h"
#include "BenchReport.h"
#include "DossierSearchModel.h"
#include "EngineReader.h"
#include "RowPage.h"
#include "RowReader.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "clsDossierType.h"
#include "frmSearch.h"
#include "modKeyIndexes.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRandomGenerator>
#include <QTableView>

#include <cstdio>

namespace {

constexpr int kOtherTypes = 6;
// Enough that the median of a small result, whose time the grid's paint
// rules, keeps its verdict from one run to the next.
constexpr int kRuns = 15;
constexpr double kGoalRatio = 1.5;
constexpr double kGoalFirstMs = 50.0;

bool fail(const QString &why)
{
    return benchfill::fail("bench_search", why);
}

// A name whose first letter follows Dutch surnames roughly: about one in
// ten begins with an "a"... and a few with "Q".
QString name(QRandomGenerator &random)
{
    static const QString firsts = QStringLiteral("aaaaaaaaaabbbbbbbbbbbbbbbbcccddddddeeefffgggghhhhhhhiijjjjj"
                                                 "kkkkkkkkllllllmmmmmmmnnnooppppprrrrrsssssssssttttvvvvvvvvvwwwwwwyzq");
    QString text(1, firsts.at(random.bounded(int(firsts.size()))).toUpper());
    const int length = 4 + random.bounded(7);
    for (int i = 1; i < length; ++i)
        text += QChar(u'a' + random.bounded(26));
    return text;
}

QString place(QRandomGenerator &random)
{
    static const QStringList places{QStringLiteral("Amsterdam"), QStringLiteral("Rotterdam"), QStringLiteral("Utrecht"),
                                    QStringLiteral("Den Haag"),  QStringLiteral("Eindhoven"), QStringLiteral("Groningen"),
                                    QStringLiteral("Zwolle"),    QStringLiteral("Leiden"),    QStringLiteral("Delft"),
                                    QStringLiteral("Breda")};
    return places.at(random.bounded(int(places.size()))) + QLatin1Char(' ') + QString::number(1 + random.bounded(99));
}

// Two in five dossiers belong to the searched type.
bool fill(const DbConnection &connection, qint32 bigType, const QList<qint32> &others, int dossiers)
{
    QRandomGenerator random(13);
    QString why;
    const bool filled = benchfill::fill(
        connection, dossiers,
        QStringLiteral("DossierId, DossierType, Field1, Field2, Field3, Field12, Value1, Value2, Value3, Value12, "
                       "RefId, Description"),
        [&](int k, QVariantList &values) {
            const qint32 type = k % 5 < 2 ? bigType : others.at(k % others.size());
            values << k << type << QString::number(k) << name(random)
                   << QStringLiteral("Straat %1").arg(1 + random.bounded(300)) << place(random) << k;
            return QStringLiteral("(?,?,'Nummer','Naam','Adres','Plaats',?,?,?,?,?,'1;2')");
        },
        &why);
    return filled || fail(why);
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// The statement as the engine runs it on its own, through its client
// library: every row and value read.
double direct(const DbConnection &connection, const DossierSearchQuery::Statement &statement, qint64 *rows,
              enginereader::Values made = enginereader::Values::AsTheyCome)
{
    QElapsedTimer timer;
    timer.start();
    QString why;
    *rows = enginereader::readAll(connection, statement.sql, statement.values, &why, made);
    const double took = msSince(timer);
    if (*rows < 0)
        fail(why);
    return took;
}

// The same statement read as the program reads it, through its row reader,
// every row's values kept as the model keeps them, a page of rows at a time
// (the model lets go of the pages the grid has passed): what holding the
// rows costs beyond the engine's own reading.
double programRead(const DbConnection &connection, const DossierSearchQuery::Statement &statement, int pageSize)
{
    QElapsedTimer timer;
    timer.start();
    const std::unique_ptr<RowReader> reader = RowReader::prepare(connection, statement.sql);
    if (!reader->isPrepared() || !reader->exec(statement.values))
        return fail(reader->lastError().text()), -1;
    RowPage rows(reader->columnCount());
    while (reader->next()) {
        if (rows.size() == pageSize)
            rows = RowPage(reader->columnCount());
        rows.appendRow(*reader);
    }
    reader->finish();
    return msSince(timer);
}

struct Measure {
    double firstRows = 0;
    double counted = 0;
    double whole = 0;
    double engine = 0;
    // The engine alone handing over the first page, the least of its
    // forms, through its client library, every value made the text the
    // grid shows.
    double engineFirst = 0;
    // The whole statement on the engine alone, every value made the text
    // the grid shows: what any program showing the rows does at least.
    double engineText = 0;
    // The same statement read through the program's row reader, its
    // values kept as the model keeps them.
    double read = 0;
    // The window showing a new result, nothing read: the grid reset, laid
    // out and painting the rows on screen, the box typed in and the status
    // line with the count painted anew.
    double paint = 0;
    qint64 rows = 0;
    qint64 engineRows = 0;
    int pagesHeld = 0;
};

// One search as a user makes it: the text goes into a box (or "show all"
// is ticked), the grid paints, the count arrives, and then every row is
// shown, a screen at a time, from the first to the last. Beside it the
// engine alone runs the same result, before the window in one run and
// after it in the next (engineFirst).
Measure measure(frmSearch &window, int box, const QString &typed, int sortColumn, bool engineFirst,
                bool wholeRead = false)
{
    Measure m;
    DossierSearchModel *model = window.model();
    if (model->sortColumn() != sortColumn)
        window.fncSortOnColumn(sortColumn);
    for (int k = 1; k <= window.searchBoxCount(); ++k)
        window.txtText(k)->blockSignals(true), window.txtText(k)->clear(), window.txtText(k)->blockSignals(false);
    window.findChild<QAction *>(QStringLiteral("mnuShowAll"))->setChecked(box == 0);
    model->unbind();

    QStringList texts;
    for (int k = 1; k <= window.searchBoxCount(); ++k)
        texts << (k == box ? typed : QString());
    const DossierSearchQuery::Condition condition = model->query().condition(texts, false, box == 0);
    const DossierSearchQuery::Statement full =
        model->query().fullStatement(condition, model->sortColumn(), model->sortDescending());
    // A result the window reads whole (a few thousand rows) it reads in
    // its own form (on the server the values sorted with the keys): there
    // the engine's yardstick is the faster of the two forms.
    const DossierSearchQuery::Statement fewRows =
        model->query().fullStatement(condition, model->sortColumn(), model->sortDescending(), true);
    const bool twoForms = wholeRead && fewRows.sql != full.sql;
    // The first page as the engine alone hands it over, the least of its
    // forms: the sorted statement cut to the page, which the engine plans
    // as it sees fit, and the page walking the sort column's index (as the
    // window does for many matches) or found through the boxes' index and
    // sorted (for few), each through its client library.
    QList<DossierSearchQuery::Statement> firstPages{
        {full.sql + QStringLiteral(" LIMIT %1").arg(model->firstPageSize()), full.values}};
    if (twoForms)
        firstPages << DossierSearchQuery::Statement{fewRows.sql + QStringLiteral(" LIMIT %1").arg(model->firstPageSize()),
                                                    fewRows.values};
    for (const bool walk : {true, false}) {
        DossierSearchQuery::Page page;
        page.sortColumn = model->query().columnValueNumber(model->sortColumn()) > 0 ? model->sortColumn() : 0;
        page.descending = model->sortDescending();
        page.limit = model->firstPageSize();
        page.useSortIndex = walk && page.sortColumn > 0;
        page.filtered = !walk;
        firstPages << model->query().pageStatement(condition, page);
    }
    const auto engineTurn = [&] {
        m.engine = direct(window.dbConnection(), full, &m.engineRows);
        if (twoForms) {
            qint64 rows = 0;
            const double took = direct(window.dbConnection(), fewRows, &rows);
            if (rows >= 0)
                m.engine = qMin(m.engine, took);
        }
        qint64 counted = 0;
        m.engineFirst = -1;
        for (const DossierSearchQuery::Statement &firstPage : std::as_const(firstPages)) {
            const double took =
                direct(window.dbConnection(), firstPage, &counted, enginereader::Values::AsText);
            if (counted >= 0)
                m.engineFirst = m.engineFirst < 0 ? took : qMin(m.engineFirst, took);
        }
        m.engineText = direct(window.dbConnection(), full, &counted, enginereader::Values::AsText);
        if (twoForms)
            m.engineText =
                qMin(m.engineText, direct(window.dbConnection(), fewRows, &counted, enginereader::Values::AsText));
        m.read = programRead(window.dbConnection(), full, model->pageSize());
    };
    if (engineFirst)
        engineTurn();

    QElapsedTimer timer;
    timer.start();
    if (box == 0)
        window.fncLoadData();
    else
        window.txtText(box)->setText(typed);
    QTableView *grid = window.findChild<QTableView *>(QStringLiteral("DataGrid1"));
    grid->viewport()->repaint();
    m.firstRows = msSince(timer);
    while (!model->countKnown())
        QCoreApplication::processEvents();
    m.counted = msSince(timer);
    m.rows = model->resultCount();
    // Each row once, as the grid asks for the rows it comes to; the pages
    // hold every value of their rows.
    for (int row = 0; row < m.rows; ++row) {
        model->data(model->index(row, 1));
        m.pagesHeld = qMax(m.pagesHeld, model->pagesHeld());
    }
    m.whole = msSince(timer);
    // The window's paint is measured after what the search came after:
    // where the engine went first, after the engine's turn once more (what
    // it measures is not kept). A search that follows the engine's work
    // finds the processor's caches cold, and one that follows the window's
    // last paint finds them warm: the paint that bounds it is taken alike.
    if (engineFirst) {
        const Measure searched = m;
        engineTurn();
        m = searched;
    }
    // The walk to the last row let go of the first page: it is read back
    // by a first repaint. Then the grid is reset as a new result resets it
    // (the view and its headers forget their layout) and lays out and
    // paints the rows on screen anew, nothing read, with what every search
    // shows beside its rows: the box as typed in and the status line with
    // the count. What showing any result costs the window.
    grid->viewport()->repaint();
    QElapsedTimer painting;
    painting.start();
    grid->reset();
    grid->horizontalHeader()->reset();
    grid->verticalHeader()->reset();
    grid->doItemsLayout();
    if (box > 0)
        window.txtText(box)->update();
    window.findChild<QLabel *>(QStringLiteral("lblStatusBar"))->update();
    grid->viewport()->repaint();
    m.paint = msSince(painting);

    if (!engineFirst)
        engineTurn();
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int dossiers = benchfill::setting("ARCHIVON_BENCH_DOSSIERS", 1000000);
    const int runs = benchfill::setting("ARCHIVON_BENCH_SEARCH_RUNS", kRuns);
    const std::unique_ptr<TestDatabase> db = benchfill::schemaDatabase("bench_search");
    if (!db)
        return 1;
    const DbConnection connection = db->connection();

    clsDossierType big;
    big.setDbConnection(connection);
    if (big.CreateType(QStringLiteral("Klant"), QStringLiteral("Klanten")) != 0)
        return fail(big.lastError().text()), 1;
    for (int n = 1; n <= 12; ++n) {
        static const QStringList labels{QStringLiteral("Nummer"), QStringLiteral("Naam"), QStringLiteral("Adres")};
        const bool searched = n == 1 || n == 2 || n == 12;
        big.CreateField(n, n <= 3 ? labels.at(n - 1) : n == 12 ? QStringLiteral("Plaats") : QStringLiteral("Veld %1").arg(n),
                        n == 1 ? 1 : 0, searched ? 1 : 0, n == 2 ? 1 : 0);
    }
    if (big.UpdateCurrentType() != 0)
        return fail(big.lastError().text()), 1;
    QList<qint32> others;
    for (int t = 0; t < kOtherTypes; ++t) {
        clsDossierType type;
        type.setDbConnection(connection);
        if (type.CreateType(QStringLiteral("Ander%1").arg(t), QStringLiteral("Ander %1").arg(t)) != 0)
            return fail(type.lastError().text()), 1;
        type.CreateField(1, QStringLiteral("Nummer"), 1, 1, 0);
        type.CreateField(2, QStringLiteral("Naam"), 0, 1, 1);
        if (type.UpdateCurrentType() != 0)
            return fail(type.lastError().text()), 1;
        others << type.DossierId();
    }

    QElapsedTimer timer;
    timer.start();
    if (!fill(connection, big.DossierId(), others, dossiers))
        return 1;
    const double filled = timer.elapsed() / 1000.0;
    timer.restart();
    if (const DbError error = modKeyIndexes::fncEnsureKeyIndexes(connection); error.isError())
        return fail(error.text()), 1;
    const double keyIndexing = timer.elapsed() / 1000.0;
    timer.restart();
    if (const DbError error = modKeyIndexes::fncEnsureSearchIndexes(connection); error.isError())
        return fail(error.text()), 1;
    const double searchIndexing = timer.elapsed() / 1000.0;
    std::printf("%s, %d dossiers, %d in the searched type: filled in %.1f s, key indexes made in %.1f s, "
                "search indexes (value columns 1, 2, 12) in %.1f s.\n",
                qPrintable(TestDatabase::engineName()), dossiers, (dossiers + 4) / 5 * 2, filled, keyIndexing,
                searchIndexing);

    frmSearch window;
    window.glbRegAppl = QStringLiteral("ArchivonDeskBench");
    window.glbRegSection = QStringLiteral("Settings");
    window.setContext({.connection = connection});
    window.setIdField(QStringLiteral("RefId"));
    window.setDossierType(QStringLiteral("Klant"));
    window.setDossierDescription(QStringLiteral("Klanten"));
    window.setFields(big.DossierFields());
    window.PaintForm();
    window.show();

    struct Case {
        const char *what;
        int box;
        QString typed;
        int sortColumn;
    };
    const QList<Case> cases{{"number (column 1)  '1'  ", 1, QStringLiteral("1"), 1},
                            {"name (column 2)    'a'  ", 2, QStringLiteral("a"), 1},
                            {"place (column 12)  'Ams'", 3, QStringLiteral("Ams"), 1},
                            {"rare name          'Qa' ", 2, QStringLiteral("Qa"), 1},
                            // More than a first page at a tenth of the size.
                            {"rare letter        'Q'  ", 2, QStringLiteral("Q"), 1},
                            {"show all                ", 0, QString(), 1},
                            {"number '1', on the name ", 1, QStringLiteral("1"), 2},
                            {"place 'Ams', on the name", 3, QStringLiteral("Ams"), 2}};
    using benchreport::highest;
    using benchreport::median;
    std::printf("%-25s %7s %9s %9s %9s %9s %11s %11s %11s %7s %7s %8s %7s %8s %6s\n", "search", "sorted", "rows",
                "first ms", "worst", "engine", "counted ms", "whole ms", "engine ms", "ratio", "worst", "read ms",
                "floor", "paint ms", "pages");
    // A part of the cases (ARCHIVON_BENCH_SEARCH_CASES=1,4: the first and
    // the fourth), for a closer look at them.
    QList<int> only;
    for (const QString &number : qEnvironmentVariable("ARCHIVON_BENCH_SEARCH_CASES").split(QLatin1Char(','), Qt::SkipEmptyParts))
        only << number.toInt();
    for (const Case &c : cases) {
        if (!only.isEmpty() && !only.contains(int(&c - cases.constData()) + 1))
            continue;
        // Once to warm the caches, then the runs measured, the engine going
        // first in every other one.
        const bool wholeRead = measure(window, c.box, c.typed, c.sortColumn, false).rows <= window.model()->wholeReadUpTo();
        QList<double> first, engineFirst, counted, whole, engine, read, paint, floor;
        Measure m;
        const qint64 ranFrom = benchreport::loadMark();
        for (int run = 0; run < runs; ++run) {
            m = measure(window, c.box, c.typed, c.sortColumn, run % 2 == 1, wholeRead);
            first << m.firstRows;
            engineFirst << m.engineFirst;
            counted << m.counted;
            whole << m.whole;
            engine << m.engine;
            read << m.read;
            paint << m.paint;
            floor << m.engineText;
        }
        if (m.rows != m.engineRows)
            fail(QStringLiteral("%1: the grid listed %2 rows, the engine %3")
                     .arg(QLatin1String(c.what))
                     .arg(m.rows)
                     .arg(m.engineRows));
        const QList<double> ratios = benchreport::ratios(whole, engine);
        std::printf("%-25s %7s %9lld %9.1f %9.1f %9.1f %11.1f %11.1f %11.1f %7.2f %7.2f %8.1f %7.2f %8.2f %6d\n",
                    c.what, c.sortColumn == 1 ? "number" : "name", qlonglong(m.rows), median(first), highest(first),
                    median(engineFirst), median(counted), median(whole), median(engine), median(ratios),
                    highest(ratios), median(read), median(floor) / median(engine), median(paint), m.pagesHeld);
        const QString what = QString::fromLatin1(c.what).simplified();
        benchreport::report({.engine = TestDatabase::engineName(),
                             .benchmark = QStringLiteral("search"),
                             .what = QStringLiteral("%1: first rows (floor: the first page, engine alone)").arg(what),
                             .unit = QStringLiteral("ms"),
                             .figure = median(first),
                             .goal = kGoalFirstMs,
                             .floor = median(engineFirst),
                             .ranFrom = ranFrom});
        benchreport::report({.engine = TestDatabase::engineName(),
                             .benchmark = QStringLiteral("search"),
                             .what = QStringLiteral("%1: every row shown / its statement, engine alone (floor: that, "
                                                    "its values made text)")
                                         .arg(what),
                             .unit = QStringLiteral("ms"),
                             .figure = median(whole),
                             .reference = median(engine),
                             .ratio = median(ratios),
                             .goal = kGoalRatio,
                             .floor = median(floor),
                             .ranFrom = ranFrom});
    }
    std::printf("medians and worst of %d searches after one not counted, the engine going first in every other "
                "one.\n",
                runs);
    std::printf("first ms: typed until the grid has painted its first rows; engine: the engine alone handing over "
                "the first page (the least of the sorted statement cut to the page, the page walking the sort "
                "column's index and the page found through the boxes' index, through its client library, every "
                "value made text); counted ms: "
                "until the status line has the count; whole ms: every row shown through the grid, from first to "
                "last; engine ms: the same sorted statement run on the engine through its client library and read "
                "to its end (for a result the window reads whole, on the server the faster of it and its form with "
                "the values sorted along, in which the window reads it); ratio: whole / engine of the runs side by side (median and worst); read ms: the same "
                "statement read through the program's row reader (the engine's own interface on the file database, "
                "Qt's query class on a server), every value kept as the model keeps it; floor: what the engine alone "
                "does for the same result, the statement with every value made the text the grid shows, over the "
                "engine ms; paint ms: the window painting a new result (nothing read: the grid reset with the rows on "
                "screen, the box typed in and the status line), a step of the program and no part of the floor; "
                "pages: the most pages the grid held at once (the first "
                "of %d rows, the others of %d).\n",
                window.model()->firstPageSize(), window.model()->pageSize());
    window.Unload();
    return 0;
}
