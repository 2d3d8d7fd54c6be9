/*
 * Drives the dossier search window against a real database with three dossier types: Klant with
 * two search fields and four dossiers, Kort with one search field, and Leeg with none but two
 * dossiers. The database is filled once, before the first test function. The user settings and the
 * logged-on name are made anew before each function and each data row, so a saved placement or
 * option cannot reach the next one. A test gets an unshown window from window(), which has
 * prepare() load the type, then types or clicks and reads the outcome from the window's model, its
 * labels and signal spies.
 */
#include "../SearchFixture.h"
#include "DossierSearchModel.h"
#include "General.h"
#include "SchemaFixture.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "frmSearch.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QRect>
#include <QSignalSpy>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

class tst_frmSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void silentSearch_data();
    void silentSearch();
    void headerSortCycleKeptByLaterSearches();
    void statusTexts_data();
    void statusTexts();
    void placementPerType();
    void shownWindowIsReadyForTyping();
    void keyOfTheQuickOpenBar_data();
    void keyOfTheQuickOpenBar();
    void boxesFollowTheType();
    void buttonsReport();
    void optionsAreSaved();

private:
    std::unique_ptr<frmSearch> window(const QString &type);
    void prepare(frmSearch &window, const QString &type);
    QStringList column(frmSearch &window, int column);
    QString caption(frmSearch &window, int column);

    // Filled once by initTestCase(). The tests count on its ids 1 to 6 and on its number of rows
    // per type, so a test that adds or removes a dossier would upset the others.
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_home;
    // Declared after m_home, so that at the end it is destroyed before the folder it was given.
    std::unique_ptr<IniUserSettingsStore> m_store;
};

void tst_frmSearch::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    const DbConnection connection = m_db->connection();
    // A star after a field name gives that field a search box and a result column. Adres has none,
    // so Plaats is field 3 of the type but box 2 and column 2 of the window.
    const qint32 klant = searchfixture::makeType(
        connection, QStringLiteral("Klant"), {QStringLiteral("Naam*"), QStringLiteral("Adres"), QStringLiteral("Plaats*")});
    const qint32 kort = searchfixture::makeType(connection, QStringLiteral("Kort"), {QStringLiteral("Naam*")});
    const qint32 leeg = searchfixture::makeType(connection, QStringLiteral("Leeg"), {QStringLiteral("Naam")});
    QVERIFY(klant > 0 && kort > 0 && leeg > 0);
    // Jansen and Janssen part at the fifth letter: "Jans" finds both, "Jansen" only the first.
    // Amsterdam occurs twice, for a search on Plaats with two rows.
    const QList<QPair<QString, QString>> klanten{{QStringLiteral("Jansen"), QStringLiteral("Amsterdam")},
                                                 {QStringLiteral("Janssen"), QStringLiteral("Utrecht")},
                                                 {QStringLiteral("Pietersen"), QStringLiteral("Amsterdam")},
                                                 {QStringLiteral("Bakker"), QStringLiteral("Delft")}};
    // The ids are i + 1: Jansen 1, Janssen 2, Pietersen 3, Bakker 4. All four have "Straat" in
    // Adres, so a search that did use that field would give four rows and not none.
    for (int i = 0; i < klanten.size(); ++i)
        QVERIFY(searchfixture::addDossier(connection, klant, i + 1,
                                          {{1, klanten.at(i).first}, {2, QStringLiteral("Straat")},
                                           {3, klanten.at(i).second}}));
    // Leeg has dossiers but no search field, which tells typing (finds nothing) from "show all"
    // (finds both).
    QVERIFY(searchfixture::addDossier(connection, leeg, 5, {{1, QStringLiteral("X")}}));
    QVERIFY(searchfixture::addDossier(connection, leeg, 6, {{1, QStringLiteral("Y")}}));
}

void tst_frmSearch::init()
{
    QVERIFY(m_db);
    m_home = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_home->path());
    // The registered instance is a bare pointer into m_store. cleanup() withdraws it, so that
    // nothing reads settings through it once the next init() replaces the store.
    UserSettingsStore::setInstance(m_store.get());
    UserIdentity::instance().reset();
    UserIdentity::instance().setLogonSource([] { return QStringLiteral("anna"); });
}

void tst_frmSearch::cleanup()
{
    UserSettingsStore::setInstance(nullptr);
    UserIdentity::instance().setLogonSource({});
}

// The main window's preparation for a cabinet.
void tst_frmSearch::prepare(frmSearch &window, const QString &type)
{
    clsDossierType model;
    model.setDbConnection(m_db->connection());
    // A failed check returns from prepare() only. The calling test goes on with a window that has
    // no fields, so look at this message first when later checks fail too.
    QCOMPARE(model.GetType(type), 0);
    window.glbRegAppl = QStringLiteral("ArchivonDesk");
    window.glbRegSection = QStringLiteral("Settings");
    window.setIdField(QStringLiteral("RefId"));
    window.setDossierType(type);
    window.setDossierDescription(model.DossierDescription());
    window.setFields(model.DossierFields());
    window.setAllowNew(true);
    // Comes last, once the type, its description and its fields are set. Running prepare() again
    // on the same window is allowed and is how the tests change type.
    window.PaintForm();
}

// The window comes back prepared but not shown, so that each test picks its own way in: hidden
// with a search string, by show(), or by showForSearch().
std::unique_ptr<frmSearch> tst_frmSearch::window(const QString &type)
{
    auto window = std::make_unique<frmSearch>();
    window->setContext({.connection = m_db->connection()});
    prepare(*window, type);
    return window;
}

// Takes the texts in row order, so comparing the list checks the sorting as well as the rows
// found. Column 0 is hidden in the grid; column 1 belongs to the first box.
QStringList tst_frmSearch::column(frmSearch &window, int column)
{
    QStringList values;
    const DossierSearchModel *model = window.model();
    for (int row = 0; row < model->rowCount(); ++row)
        values << model->data(model->index(row, column)).toString();
    return values;
}

QString tst_frmSearch::caption(frmSearch &window, int column)
{
    return window.model()->headerData(column, Qt::Horizontal).toString();
}

// "chosen" is the id of the dossier taken, empty when none is; "boxes" holds the expected texts of
// boxes 1 and 2. The items of a search string are split by semicolons and count the type's fields,
// not the boxes: in ";;Utrecht" the third item is for field 3, Plaats, and lands in box 2.
void tst_frmSearch::silentSearch_data()
{
    QTest::addColumn<QString>("searchString");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<int>("rows");

    QTest::newRow("one exact hit is chosen unseen") << "Jansen" << "1" << false << QStringList{"Jansen", ""} << 1;
    QTest::newRow("two prefix hits show the window") << "Jans" << "" << true << QStringList{"Jans", ""} << 2;
    QTest::newRow("one prefix hit is chosen unseen") << "Piet" << "3" << false << QStringList{"Piet", ""} << 1;
    QTest::newRow("third item goes to the box of field 3")
        << ";;Utrecht" << "2" << false << QStringList{"", "Utrecht"} << 1;
    // Item 2 is for Adres, which has no box. It is left out rather than moved to another box, so
    // nothing is searched and the window appears empty.
    QTest::newRow("item of a field without box is dropped") << ";Straat" << "" << true << QStringList{"", ""} << 0;
    QTest::newRow("blanks and separators search nothing") << " ; ; " << "" << true << QStringList{"", ""} << 0;
}

// Starts a search while the window is hidden. Exactly one hit is reported by RecordSelected and
// the window stays hidden; none or several make it appear for the user to go on. fncStartSearch()
// returns 0 in all these cases, so its result does not tell whether a dossier was found.
void tst_frmSearch::silentSearch()
{
    QFETCH(QString, searchString);
    QFETCH(QString, chosen);
    QFETCH(bool, shown);
    QFETCH(QStringList, boxes);
    QFETCH(int, rows);

    auto search = window(QStringLiteral("Klant"));
    QSignalSpy selected(search.get(), &frmSearch::RecordSelected);
    search->hide();
    search->setSearchString(searchString);
    QCOMPARE(search->fncStartSearch(), 0);

    QCOMPARE(selected.size(), chosen.isEmpty() ? 0 : 1);
    if (!chosen.isEmpty()) {
        QCOMPARE(selected.at(0).at(0).toString(), chosen);
        QCOMPARE(selected.at(0).at(1).toString(), QStringLiteral("Klant"));
        QCOMPARE(search->Id(), chosen);
    }
    QCOMPARE(search->isVisible(), shown);
    // A window chosen from unseen stays loaded: its boxes keep the search.
    QCOMPARE(search->txtText(1)->text(), boxes.at(0));
    QCOMPARE(search->txtText(2)->text(), boxes.at(1));
    QCOMPARE(search->model()->rowCount(), rows);
    // The search string is used up by the search; only the boxes still show what was looked for.
    QVERIFY(search->SearchString().isEmpty());
}

// The order is shown in the header text: "(oplopend)" for ascending, "(aflopend)" for descending,
// no addition for a column not sorted on. A first search sorts ascending on column 1, and each
// click on that header turns the order round.
void tst_frmSearch::headerSortCycleKeptByLaterSearches()
{
    auto search = window(QStringLiteral("Klant"));
    search->show();
    // Clicks the header itself, 5 pixels inside the left edge of the section, so that the grid's
    // own handling of clicks is tested too.
    const auto click = [&search](int column) {
        QHeaderView *header = search->findChild<QTableView *>(QStringLiteral("DataGrid1"))->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    };
    search->txtText(1)->setText(QStringLiteral("J"));
    QCOMPARE(caption(*search, 1), QStringLiteral("Naam (oplopend)"));
    QCOMPARE(column(*search, 1), (QStringList{"Jansen", "Janssen"}));
    click(1);
    QCOMPARE(caption(*search, 1), QStringLiteral("Naam (aflopend)"));
    QCOMPARE(column(*search, 1), (QStringList{"Janssen", "Jansen"}));
    click(1);
    QCOMPARE(caption(*search, 1), QStringLiteral("Naam (oplopend)"));
    QCOMPARE(column(*search, 1), (QStringList{"Jansen", "Janssen"}));
    // Leaves the order descending, the one a new search would not start with. Only so can the next
    // search show that the order was kept.
    click(1);
    QCOMPARE(caption(*search, 1), QStringLiteral("Naam (aflopend)"));

    // A later search lists in the order the header shows.
    search->txtText(1)->setText(QStringLiteral("Jans"));
    QCOMPARE(caption(*search, 1), QStringLiteral("Naam (aflopend)"));
    QCOMPARE(column(*search, 1), (QStringList{"Janssen", "Jansen"}));

    search->txtText(1)->clear();
    search->txtText(2)->setText(QStringLiteral("A"));
    click(2);
    // Sorting on another column starts ascending again and takes the addition off the earlier one:
    // there is one sort column at a time.
    QCOMPARE(caption(*search, 1), QStringLiteral("Naam"));
    QCOMPARE(caption(*search, 2), QStringLiteral("Plaats (oplopend)"));
    QCOMPARE(column(*search, 2), (QStringList{"Amsterdam", "Amsterdam"}));
}

void tst_frmSearch::statusTexts_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("status");
    QTest::newRow("no rows") << "Zwart" << "";
    QTest::newRow("one row") << "Bakker" << "1 dossier gevonden";
    QTest::newRow("two rows") << "Jans" << "2 dossiers gevonden";
    QTest::newRow("no box filled") << "" << "";
}

// Typing that finds nothing leaves the status line empty, unlike a search by key, which reports "0
// dossiers gevonden".
void tst_frmSearch::statusTexts()
{
    QFETCH(QString, typed);
    QFETCH(QString, status);
    auto search = window(QStringLiteral("Klant"));
    // A line edit signals a change only when its text differs. Without this first text, the row
    // that types an empty string would start no search and would prove nothing.
    search->txtText(1)->setText(QStringLiteral("x"));
    search->txtText(1)->setText(typed);
    QTRY_COMPARE(search->findChild<QLabel *>(QStringLiteral("lblStatusBar"))->text(), status);
}

// Placement is kept per dossier type, under keys that end in the type name. It is stored by
// Unload() and read back by setDossierType(), so changing the type of a window moves it.
void tst_frmSearch::placementPerType()
{
    auto search = window(QStringLiteral("Klant"));
    const QRect klant(30, 40, 500, 320);
    search->setGeometry(klant);
    search->Unload();
    // Stored positions count 15 to a pixel: a top of 40 pixels is kept as 600.
    QCOMPARE(General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Search"), QStringLiteral("TopKlant"), 0)
                 .toInt(),
             40 * 15);

    // A type never closed before stands where the defaults put it.
    search->setDossierType(QStringLiteral("Klant/Oud"));
    // The defaults are in the same measure: 8900 / 15 gives 593 pixels wide, 6500 / 15 gives 433
    // high.
    QCOMPARE(search->frameGeometry(), QRect(0, 0, 8900 / 15, 6500 / 15));
    const QRect oud(60, 70, 450, 300);
    search->setGeometry(oud);
    search->Unload();

    // Going back and forth between the two types shows that closing the one did not overwrite the
    // placement of the other, though one name begins with the other.
    search->setDossierType(QStringLiteral("Klant"));
    QCOMPARE(search->frameGeometry(), klant);
    search->setDossierType(QStringLiteral("Klant/Oud"));
    QCOMPARE(search->frameGeometry(), oud);
}

void tst_frmSearch::shownWindowIsReadyForTyping()
{
    auto search = window(QStringLiteral("Klant"));
    search->resize(900, 500);
    search->showForSearch();
    // The application has no focus widget until one of its windows is active, so the focus checks
    // below need this wait.
    QVERIFY(QTest::qWaitForWindowActive(search.get()));
    // The columns share the grid as it is shown, not as it was before the
    // window had its size, and leave room for the vertical scroll bar that
    // a longer result brings, so that it brings no horizontal one.
    QTableView *grid = search->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    QVERIFY(!grid->verticalScrollBar()->isVisible());
    // Two columns are visible, so each gets half of the width left beside the scroll bar. With a
    // viewport of 880 and a bar of 16 that would be 432.
    const int share = (grid->viewport()->width() - grid->verticalScrollBar()->sizeHint().width()) / 2;
    // Guards the test itself: a grid that had stayed small could make the comparison below succeed
    // without showing anything.
    QVERIFY(share > 150);
    QTRY_COMPARE(grid->columnWidth(1), share);
    QCOMPARE(grid->columnWidth(2), share);
    // The first box has the focus: typing finds at once.
    QCOMPARE(QApplication::focusWidget(), search->txtText(1));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Jans"));
    QCOMPARE(column(*search, 1), (QStringList{QStringLiteral("Jansen"), QStringLiteral("Janssen")}));
    search->Unload();
}

void tst_frmSearch::keyOfTheQuickOpenBar_data()
{
    QTest::addColumn<bool>("showing"); // the window shows already, for a search of its own
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("window closed, one dossier") << false << "Bakker" << "4";
    QTest::newRow("window showing, one dossier") << true << "Bakker" << "4";
    QTest::newRow("window showing, no dossier: it says so") << true << "Visser" << "";
}

// A single hit reports its dossier whether or not the window was already showing. Without a hit
// the window stays visible with the key in the first box. The outcome is waited for, as it need
// not be there when showForSearch() returns.
void tst_frmSearch::keyOfTheQuickOpenBar()
{
    QFETCH(bool, showing);
    QFETCH(QString, key);
    QFETCH(QString, chosen);

    auto search = window(QStringLiteral("Klant"));
    QSignalSpy selected(search.get(), &frmSearch::RecordSelected);
    if (showing) {
        search->showForSearch();
        QVERIFY(QTest::qWaitForWindowExposed(search.get()));
    }
    // The main window prepares the cabinet again with the key as the
    // search string and shows it.
    prepare(*search, QStringLiteral("Klant"));
    search->setSearchString(key);
    search->showForSearch();
    if (chosen.isEmpty()) {
        QTRY_COMPARE(search->txtText(1)->text(), key);
        QVERIFY(search->isVisible());
        QCOMPARE(search->findChild<QLabel *>(QStringLiteral("lblStatusBar"))->text(),
                 QStringLiteral("0 dossiers gevonden"));
        QCOMPARE(selected.size(), 0);
    } else {
        QTRY_COMPARE(selected.size(), 1);
        QCOMPARE(selected.first().first().toString(), chosen);
    }
    search->Unload();
}

void tst_frmSearch::boxesFollowTheType()
{
    auto search = window(QStringLiteral("Klant"));
    search->findChild<QAction *>(QStringLiteral("mnuLeaveCabOpen"))->setChecked(true);
    QCOMPARE(search->searchBoxCount(), 2);
    QCOMPARE(search->lblText(2)->text(), QStringLiteral("Plaats"));
    // Hidden in the grid but present in the model, so column counts are one higher than the number
    // of visible columns: 2 for Kort, 1 for Leeg.
    QVERIFY(search->findChild<QTableView *>(QStringLiteral("DataGrid1"))->isColumnHidden(0));
    QCOMPARE(search->windowTitle(), QStringLiteral("Zoeken dossiers type: Klant dossiers"));

    // The boxes of the type before go.
    prepare(*search, QStringLiteral("Kort"));
    QCOMPARE(search->searchBoxCount(), 1);
    QCOMPARE(search->lblText(1)->text(), QStringLiteral("Naam"));
    QCOMPARE(search->model()->columnCount(), 2);

    // Without search fields: one box without a label, no visible column;
    // typing lists nothing, "show all" every dossier of the type.
    prepare(*search, QStringLiteral("Leeg"));
    QCOMPARE(search->searchBoxCount(), 1);
    QVERIFY(search->lblText(1)->text().isEmpty());
    search->txtText(1)->setText(QStringLiteral("X"));
    QCOMPARE(search->model()->rowCount(), 0);
    search->findChild<QAction *>(QStringLiteral("mnuShowAll"))->trigger();
    QCOMPARE(search->model()->rowCount(), 2);
    QCOMPARE(search->model()->columnCount(), 1);
}

// Follows one window through all its ways out. With "leave open" checked, a choice keeps it on
// screen; unchecked, it hides. Id() tells the outcome afterwards: a dossier's id, "0" for a new
// one, empty after cancelling.
void tst_frmSearch::buttonsReport()
{
    auto search = window(QStringLiteral("Klant"));
    search->setAllowCopyToLocal(true);
    search->show();
    QSignalSpy selected(search.get(), &frmSearch::RecordSelected);
    QSignalSpy marked(search.get(), &frmSearch::MarkForCopy);
    QSignalSpy asked(search.get(), &frmSearch::NewRequest);
    QSignalSpy cancelled(search.get(), &frmSearch::Cancel);

    // Enter in a box takes the first dossier found, while the cabinet is
    // left open.
    search->findChild<QAction *>(QStringLiteral("mnuLeaveCabOpen"))->setChecked(true);
    QTest::keyClicks(search->txtText(1), QStringLiteral("Bakker"));
    QTest::keyClick(search->txtText(1), Qt::Key_Return);
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.at(0), (QVariantList{"4", "Klant"}));

    search->txtText(1)->setText(QStringLiteral("Jans"));
    QTableView *grid = search->findChild<QTableView *>(QStringLiteral("DataGrid1"));
    // Row 1 is selected first and row 0 added to it. The ids are then expected as 2 and 1, so the
    // signals do not follow the order of the rows.
    grid->selectRow(1);
    grid->selectionModel()->select(search->model()->index(0, 1),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    search->findChild<QAction *>(QStringLiteral("mnuMarkForCopy"))->trigger();
    QCOMPARE(marked.size(), 2);
    QCOMPARE(marked.at(0), (QVariantList{"2", "Klant"}));
    QCOMPARE(marked.at(1), (QVariantList{"1", "Klant"}));

    grid->setCurrentIndex(search->model()->index(1, 1));
    search->findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
    QCOMPARE(selected.size(), 2);
    QCOMPARE(selected.at(1), (QVariantList{"2", "Klant"}));
    QVERIFY(search->isVisible());

    search->findChild<QAction *>(QStringLiteral("mnuLeaveCabOpen"))->setChecked(false);
    search->findChild<QPushButton *>(QStringLiteral("cmdNew"))->click();
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("Klant"));
    QCOMPARE(search->Id(), QStringLiteral("0"));
    QVERIFY(!search->isVisible());
    QVERIFY(search->txtText(1)->text().isEmpty());

    prepare(*search, QStringLiteral("Klant"));
    search->show();
    search->findChild<QPushButton *>(QStringLiteral("cmdCancel"))->click();
    QCOMPARE(cancelled.size(), 1);
    QCOMPARE(search->Id(), QString());
    QVERIFY(!search->isVisible());
    // Two choices and one request for a new dossier came before; a total still at 3 shows that
    // cancelling sent neither signal.
    QCOMPARE(selected.size() + asked.size(), 3);
}

void tst_frmSearch::optionsAreSaved()
{
    auto search = window(QStringLiteral("Klant"));
    QVERIFY(!search->findChild<QAction *>(QStringLiteral("mnuShowAll"))->isChecked());
    search->findChild<QAction *>(QStringLiteral("mnuShowAll"))->trigger();
    QCOMPARE(search->model()->rowCount(), 4);
    search->findChild<QAction *>(QStringLiteral("mnuLeaveCabOpen"))->trigger();
    // The default "?" tells a key that was never written from one that holds an empty text. The
    // options are kept under "Search", not under the section "Settings" that prepare() gives the
    // window.
    const auto stored = [](const char *key) {
        return General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Search"),
                                      QString::fromLatin1(key), QStringLiteral("?"))
            .toString();
    };
    QCOMPARE(stored("DefaultShowAll"), QStringLiteral("1"));
    QCOMPARE(stored("LeaveCabOpen"), QStringLiteral("1"));

    // An opened cabinet then lists its dossiers at once.
    auto again = window(QStringLiteral("Klant"));
    QVERIFY(again->findChild<QAction *>(QStringLiteral("mnuShowAll"))->isChecked());
    QVERIFY(again->findChild<QAction *>(QStringLiteral("mnuLeaveCabOpen"))->isChecked());
    QCOMPARE(again->model()->rowCount(), 4);
    // The dossiers were added as Jansen, Janssen, Pietersen, Bakker, so Bakker in front shows that
    // the list is sorted from the start.
    QCOMPARE(column(*again, 1), (QStringList{"Bakker", "Jansen", "Janssen", "Pietersen"}));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmSearch)
#include "tst_frmSearch.moc"
