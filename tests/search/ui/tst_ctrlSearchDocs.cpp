/*
 * Drives the document search window through its widgets, found by object name, and checks the
 * grids, the preview pane, the messages and what goes out to mail and print. initTestCase fills
 * one database and store for all tests, while each test makes its own window and, except for
 * datePopup, hands it a connection through setContext. Most then call searchTheDay, turn a
 * description into a row with rowOf and mark rows with select. Messages are caught by a
 * ScriptedPrompts; mail and external programs go to fakes that are installed for one test and
 * taken out again.
 */
#include "ArchivonDocs.h"
#include "DocChain.h"
#include "DocumentFixtures.h"
#include "FakeMailClient.h"
#include "FakeProcessRunner.h"
#include "PrintDlg.h"
#include "ResultGridModel.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "clsTranslate.h"
#include "SearchOffice.h"
#include "ctlSplitPanel.h"
#include "ctlViewer.h"
#include "ctrlSearchDocs.h"
#include "frmDate.h"
#include "frmSearchFiles.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRect>
#include <QSet>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWidget>

// The document search window on a database of two dossiers: what a search
// shows or says, and what is done with the documents selected.
class tst_ctrlSearchDocs : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls initTestCase once before the tests, and init before each test function and
    // each of its data rows.
    void initTestCase();
    void init();
    void searchShowsOrSaysWhy();
    void dossierRowsComeInStages();
    void openDossiersOncePerDossier();
    void showDocument();
    void previewFollowsTheCurrentRow();
    void shownAgainKeepsTheChoices();
    void laidOutForItsTexts_data();
    void laidOutForItsTexts();
    void mailSelected();
    void printSelected();
    void datePopup_data();
    void datePopup();

private:
    // Searches the day of the fixture in dossier mode.
    void searchTheDay(ctrlSearchDocs &control);
    // Gives the row in the model of the current mode, counted from 0, or -1 when no row has the
    // description. A row found before a new search, a sort or a change of mode may no longer fit.
    int rowOf(const ctrlSearchDocs &control, const QString &description) const;
    void select(ctrlSearchDocs &control, const QList<int> &rows) const;

    // Shared by the tests and filled once, so a test must not change its documents or close its
    // connection.
    SearchOffice m_office;
    // Keys of the two dossiers, kept so that openDossiersOncePerDossier can tell which one a
    // signal names.
    qint32 m_refA = 0;
    qint32 m_refB = 0;
};

void tst_ctrlSearchDocs::initTestCase()
{
    QString why;
    QVERIFY2(m_office.open(&why), qPrintable(why));
    const DbConnection connection = m_office.connection();

    DocChain chain(connection, 0, 1);
    const qint32 type = chain.addType(QStringLiteral("Relatie"));
    m_refA = chain.addDossier(type, {QStringLiteral("Jansen")});
    m_refB = chain.addDossier(type, {QStringLiteral("Pietersen")});
    const qint32 topA = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(m_refA, QStringLiteral("Correspondentie"))));
    const qint32 topB = chain.addTree(DocChain::tabKey(QStringLiteral("Relatie"), chain.addTab(m_refB, QStringLiteral("Offertes"))));
    // Adds a document of 5 March 2005 under the given tab and, if asked, its file. It returns
    // nothing because QVERIFY leaves a function with a bare return.
    const auto stored = [&](qint32 top, const QString &type, const QString &description, bool withFile) {
        const qint32 docId = chain.addDocument(type, 20050305, description);
        chain.file(top, docId, description);
        const QString file = ArchivonDocs::fncBuildDocumentFileName(docId, type, QStringLiteral("20050305"), connection,
                                                                    m_office.store.path());
        // Without a file the row and its tree item still exist, so the document is found by a
        // search but cannot be opened, mailed or printed.
        if (!withFile)
            return;
        if (type == QLatin1String("tif")) {
            // The page count serves as a fingerprint: three pages mean "Brief" and two mean
            // "Factuur", in the viewer as well as in the PDFs made from them.
            QVERIFY(DocumentFixtures::writeTiff(file, 3));
        } else {
            QFile text(file);
            QVERIFY(text.open(QIODevice::WriteOnly));
            text.write("tekst\r\n");
        }
    };
    stored(topA, QStringLiteral("tif"), QStringLiteral("Brief"), true);
    // A day later, out of the day the other tests search.
    {
        const qint32 docId = chain.addDocument(QStringLiteral("tif"), 20050306, QStringLiteral("Factuur"));
        chain.file(topB, docId, QStringLiteral("Factuur"));
        QVERIFY(DocumentFixtures::writeTiff(ArchivonDocs::fncBuildDocumentFileName(
                                                docId, QStringLiteral("tif"), QStringLiteral("20050306"), connection,
                                                m_office.store.path()),
                                            2));
    }
    // The day now gets its other three documents, which with "Brief" makes the four rows the tests
    // count. The order Brief, Offerte, Contract, Notitie is not alphabetical, so
    // dossierRowsComeInStages can see that a sort took place.
    stored(topB, QStringLiteral("pdf"), QStringLiteral("Offerte"), false);
    stored(topA, QStringLiteral("txt"), QStringLiteral("Contract"), true);
    stored(topB, QStringLiteral("txt"), QStringLiteral("Notitie"), true);
    QVERIFY2(chain.ok(), qPrintable(chain.error()));
}

void tst_ctrlSearchDocs::init()
{
    // The printer object is shared by the whole process. printSelected sets it to PDF output, and
    // this puts it back before the next test.
    PrintDlg::currentPrinter().setOutputFormat(QPrinter::NativeFormat);
}

void tst_ctrlSearchDocs::searchTheDay(ctrlSearchDocs &control)
{
    // Only the first date box is filled. With the second left empty the search covers that single
    // day, which is why "Factuur" of 6 March stays out. A new window starts in dossier mode, so
    // the mode is not set here.
    control.findChild<QLineEdit *>(QStringLiteral("meDate0"))->setText(QStringLiteral("05-03-2005"));
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
}

int tst_ctrlSearchDocs::rowOf(const ctrlSearchDocs &control, const QString &description) const
{
    // Each mode has its own model and its own column numbers, so both are picked by the same
    // condition; a column of one grid means something else in the other.
    const ResultGridModel *model = control.SearchDossiers() ? control.GridModel() : control.ResultModel();
    const int column = control.SearchDossiers() ? int(ctrlSearchDocs::GridDescription)
                                                : int(ctrlSearchDocs::ResultDescription);
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->cell(row, column).toString() == description)
            return row;
    }
    return -1;
}

void tst_ctrlSearchDocs::select(ctrlSearchDocs &control, const QList<int> &rows) const
{
    // The view must be the one of the current mode, as the actions work on its selection. Rows are
    // added one at a time in the order given, so a test can select them in another order than they
    // are shown.
    QTableView *view = control.SearchDossiers() ? control.findChild<QTableView *>(QStringLiteral("Grid"))
                                                : control.findChild<QTableView *>(QStringLiteral("grdResult"));
    view->clearSelection();
    // The indexes come from the view's own model, since a selection model accepts no others.
    // Calling select leaves the current row where it was, so this does not act as a move to
    // another row.
    for (const int row : rows)
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

void tst_ctrlSearchDocs::searchShowsOrSaysWhy()
{
    // The prompts are not passed to the window: making the object is enough for the messages to
    // land in shown(). It is declared first so that it outlives the window.
    ScriptedPrompts prompts;
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    // A connection of its own, because this test closes it further down and the shared one must
    // stay open for the others.
    const DbConnection another = m_office.db->openAnother();
    window.setContext({.connection = another});

    searchTheDay(control);
    QVERIFY(prompts.shown().isEmpty());
    QCOMPARE(control.GridModel()->rowCount(), 4);
    const int brief = rowOf(control, QStringLiteral("Brief"));
    // fncGetGridText counts the header as row 0, so model row brief is text row brief + 1. The
    // last of these checks reads row 0 and gets the column title.
    QCOMPARE(control.fncGetGridText(ctrlSearchDocs::GridShownDate, brief + 1), QStringLiteral("05-03-2005"));
    QCOMPARE(control.fncGetGridText(ctrlSearchDocs::GridTab, brief + 1), QStringLiteral("Correspondentie"));
    QCOMPARE(control.fncGetGridText(ctrlSearchDocs::GridFirstValue, brief + 1), QStringLiteral("Jansen"));
    QCOMPARE(control.fncGetGridText(ctrlSearchDocs::GridTab, 0), QStringLiteral("Tabblad"));

    // The plain grid, sorted on the tree item.
    control.fncSetSearchMode(false);
    // The date box still holds 05-03-2005, so the same four documents are found in the other grid.
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(control.ResultModel()->rowCount(), 4);
    QCOMPARE(control.ResultModel()->header(ctrlSearchDocs::ResultId), QStringLiteral("Id (oplopend)"));
    // The dossier grid keeps what it showed.
    QCOMPARE(control.GridModel()->rowCount(), 4);

    // Nothing found: the grid is emptied and the user is told.
    control.findChild<QLineEdit *>(QStringLiteral("meDate0"))->setText(QStringLiteral("01-01-1999"));
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(control.ResultModel()->rowCount(), 0);
    // shown() keeps adding up during the test: one message here, two after the failing search
    // below.
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().first().text, QStringLiteral("Geen documenten gevonden"));

    // A search that fails empties the grid and shows the error.
    control.fncSetSearchMode(true);
    control.findChild<QLineEdit *>(QStringLiteral("meDate0"))->setText(QStringLiteral("05-03-2005"));
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    // The grid is filled again first; otherwise the zero rows after the failure would prove
    // nothing.
    QCOMPARE(control.GridModel()->rowCount(), 4);
    // another is const, so a copy is closed. The copy stands for the same connection as the one
    // the window holds, which makes the next search fail.
    DbConnection(another).close();
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(control.GridModel()->rowCount(), 0);
    QCOMPARE(prompts.shown().size(), 2);
    // The person reads what happened; the procedure is for the log.
    QCOMPARE(prompts.shown().last().title, PromptService::applicationTitle());
    QVERIFY(!prompts.shown().last().text.contains(QLatin1String("fncSearchDocuments")));
}

// Dossier mode shows the rows of the first documents at once and the rest
// as the event loop turns; a sort waits for the whole result.
void tst_ctrlSearchDocs::dossierRowsComeInStages()
{
    ScriptedPrompts prompts;
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    window.setContext({.connection = m_office.connection()});
    // With a first stage of one document, one of the four rows is there when the click returns.
    control.setDossierStages(1, 2);

    searchTheDay(control);
    QCOMPARE(control.GridModel()->rowCount(), 1);
    // QTRY_COMPARE keeps the event loop running until the value fits or its time is up, which lets
    // the later stages arrive. A plain QCOMPARE would still see one row.
    QTRY_COMPARE(control.GridModel()->rowCount(), 4);
    QVERIFY(prompts.shown().isEmpty());

    searchTheDay(control);
    QCOMPARE(control.GridModel()->rowCount(), 1);
    // Called while three rows are still to come. The sort must fetch them itself before it
    // returns, as no event loop runs between this call and the count below.
    control.fncSortGridColumn(ctrlSearchDocs::GridDescription);
    QCOMPARE(control.GridModel()->rowCount(), 4);
    QStringList shown;
    for (int row = 0; row < 4; ++row)
        shown << control.GridModel()->cell(row, ctrlSearchDocs::GridDescription).toString();
    QCOMPARE(shown, (QStringList{"Brief", "Contract", "Notitie", "Offerte"}));
    // Nothing more comes after the sort.
    QCoreApplication::processEvents();
    QCOMPARE(control.GridModel()->rowCount(), 4);
}

void tst_ctrlSearchDocs::openDossiersOncePerDossier()
{
    ScriptedPrompts prompts;
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    window.setContext({.connection = m_office.db->connection()});
    searchTheDay(control);
    // Listens on the window and not on the control, so the signal is also shown to be passed on.
    QSignalSpy opened(&window, &frmSearchFiles::OpenDossier);
    // Three rows of two dossiers, selected from the bottom up.
    select(control, {rowOf(control, QStringLiteral("Notitie")), rowOf(control, QStringLiteral("Contract")),
                     rowOf(control, QStringLiteral("Brief"))});
    control.findChild<QPushButton *>(QStringLiteral("cmdOpenDossier"))->click();
    QCOMPARE(opened.count(), 2);
    QSet<QString> keys;
    // as_const keeps the range loop from detaching the spy's list, which would copy it.
    for (const QList<QVariant> &event : std::as_const(opened)) {
        // The signal carries the dossier key as text, the dossier type and the tab. "Brief" and
        // "Contract" share dossier A, "Notitie" is in B, so three rows give two signals. Keys go
        // into a set because their order is not laid down here.
        keys << event.at(0).toString();
        QCOMPARE(event.at(1).toString(), QStringLiteral("Relatie"));
        QCOMPARE(event.at(2).toString(), event.at(0).toInt() == m_refA ? QStringLiteral("Correspondentie")
                                                                     : QStringLiteral("Offertes"));
    }
    QCOMPARE(keys, (QSet<QString>{QString::number(m_refA), QString::number(m_refB)}));
}

void tst_ctrlSearchDocs::showDocument()
{
    ScriptedPrompts prompts;
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    window.setContext({.connection = m_office.db->connection()});
    searchTheDay(control);
    QCOMPARE(control.findChild<ctlSplitPanel *>(QStringLiteral("ctlSplitPanel"))->SecondPanel(), nullptr);

    // A missing file is told to the user, yet the call returns 0: the result does not say whether
    // a document is shown. The pane stays closed.
    QCOMPARE(control.fncShowDocument(rowOf(control, QStringLiteral("Offerte"))), 0);
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(control.findChild<ctlSplitPanel *>(QStringLiteral("ctlSplitPanel"))->SecondPanel(), nullptr);

    QCOMPARE(control.fncShowDocument(rowOf(control, QStringLiteral("Brief"))), 0);
    // Three pages identify "Brief". The viewer must also have been put in the second pane, which
    // was empty until now.
    QCOMPARE(control.findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 3);
    QCOMPARE(control.findChild<ctlSplitPanel *>(QStringLiteral("ctlSplitPanel"))->SecondPanel(),
             control.findChild<ctlViewer *>(QStringLiteral("ctlViewer")));
    // A new search lets go of the document and empties the pane.
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    QCOMPARE(control.findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 0);
    QCOMPARE(control.findChild<ctlSplitPanel *>(QStringLiteral("ctlSplitPanel"))->SecondPanel(), nullptr);
}

void tst_ctrlSearchDocs::previewFollowsTheCurrentRow()
{
    ScriptedPrompts prompts;
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    window.setContext({.connection = m_office.db->connection()});
    window.show();
    // Mouse clicks need a window that is laid out and on screen, as visualRect gives the place of
    // a cell in the visible grid.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    control.findChild<QLineEdit *>(QStringLiteral("meDate0"))->setText(QStringLiteral("05-03-2005"));
    // Both boxes are filled here, so the search takes in 6 March and finds "Factuur" too. Two
    // documents with different page counts are needed to see the preview change.
    control.findChild<QLineEdit *>(QStringLiteral("meDate1"))->setText(QStringLiteral("06-03-2005"));
    control.findChild<QPushButton *>(QStringLiteral("cmdSearch"))->click();
    QTableView *grid = control.findChild<QTableView *>(QStringLiteral("Grid"));
    // A real mouse event on the middle of the description cell. It goes to the viewport, since
    // that is the widget in which the table receives its clicks.
    const auto click = [&](int row) {
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                          grid->visualRect(grid->model()->index(row, ctrlSearchDocs::GridDescription)).center());
    };
    // Without a document shown, a click on a row shows none.
    click(rowOf(control, QStringLiteral("Factuur")));
    QCOMPARE(control.findChild<ctlSplitPanel *>(QStringLiteral("ctlSplitPanel"))->SecondPanel(), nullptr);

    const int brief = rowOf(control, QStringLiteral("Brief"));
    // The signal is sent by hand in place of a double click; this opens the pane, and from then on
    // the preview follows.
    Q_EMIT grid->doubleClicked(grid->model()->index(brief, ctrlSearchDocs::GridDescription));
    QCOMPARE(control.findChild<ctlSplitPanel *>(QStringLiteral("ctlSplitPanel"))->SecondPanel(),
             control.findChild<ctlViewer *>(QStringLiteral("ctlViewer")));
    QCOMPARE(control.findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 3);
    // A single click on another row shows that row's document, and so does
    // a move with the keys.
    click(rowOf(control, QStringLiteral("Factuur")));
    QCOMPARE(control.findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 2);
    // Stands for a move with the keys: the current row changes without a mouse event.
    grid->setCurrentIndex(grid->model()->index(brief, ctrlSearchDocs::GridDescription));
    QCOMPARE(control.findChild<ctlViewer *>(QStringLiteral("ctlViewer"))->pageCount(), 3);
}

// The main window hands the search its translator once and its whole
// context each time it shows it: only another translator sets the type
// choices anew.
void tst_ctrlSearchDocs::shownAgainKeepsTheChoices()
{
    ScriptedPrompts prompts;
    clsTranslate translate;
    translate.setDbConnection(m_office.db->connection());
    translate.setLanguage(2);
    QCOMPARE(translate.Load(), 0);
    frmSearchFiles window;
    // First the translator without a connection, then both, as the main window does. Both calls
    // pass the same translator, so the second is no reason to fill the choices again.
    window.setContext({.translate = &translate});
    window.setContext({.connection = m_office.db->connection(), .translate = &translate});
    auto *type = window.findChild<QComboBox *>(QStringLiteral("cmbType"));
    QVERIFY(type);
    // Index 1 is chosen next, and it exists only when there are at least two choices.
    QVERIFY(type->count() > 1);
    type->setCurrentIndex(1);
    const QString chosen = type->currentText();

    window.setContext({.connection = m_office.db->connection(), .translate = &translate});
    QCOMPARE(type->currentIndex(), 1);
    QCOMPARE(type->currentText(), chosen);

    // Nothing is loaded into this one; being another object is enough to set the choices anew, and
    // -1 means that none is chosen.
    clsTranslate dutch;
    window.setContext({.connection = m_office.db->connection(), .translate = &dutch});
    QCOMPARE(type->currentIndex(), -1);
    QVERIFY(prompts.shown().isEmpty());
}

void tst_ctrlSearchDocs::laidOutForItsTexts_data()
{
    // The numbers are the ones setLanguage takes. Texts differ in length per language, so the
    // layout is checked again for each.
    QTest::addColumn<int>("language");
    QTest::newRow("Dutch") << 1;
    QTest::newRow("English") << 2;
    QTest::newRow("German") << 3;
    QTest::newRow("French") << 4;
}

void tst_ctrlSearchDocs::laidOutForItsTexts()
{
    QFETCH(int, language);
    clsTranslate translate;
    translate.setDbConnection(m_office.db->connection());
    translate.setLanguage(language);
    QCOMPARE(translate.Load(), 0);
    frmSearchFiles window;
    window.setContext({.connection = m_office.db->connection(), .translate = &translate});
    // Shown before measuring: isVisible() is false for the children of a window that is not shown,
    // and the loops below would then skip the labels and controls they should test.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    QWidget *frame = control.findChild<QWidget *>(QStringLiteral("frmMain"));
    QVERIFY(frame);
    // Every label and button shows its text whole...
    for (const QLabel *label : frame->findChildren<QLabel *>()) {
        if (label->isVisible())
            QVERIFY2(label->width() >= label->fontMetrics().horizontalAdvance(label->text()), qPrintable(label->text()));
    }
    for (const QPushButton *button : frame->findChildren<QPushButton *>()) {
        // Buttons without text are the picture buttons; the last loop of this test looks at those.
        if (!button->text().isEmpty())
            QVERIFY2(button->width() >= button->fontMetrics().horizontalAdvance(button->text()),
                     qPrintable(button->text()));
    }
    // ...no control covers another...
    QList<const QWidget *> controls;
    // Direct children only, because geometry() is relative to the parent and can be compared
    // between siblings alone. The result tables are left out of the comparison.
    for (const QWidget *child : frame->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !qobject_cast<const QTableView *>(child))
            controls << child;
    }
    for (int i = 0; i < controls.size(); ++i) {
        // Starting at i + 1 takes each pair once and no control with itself. Touching edges are
        // allowed: a box at x 0 of width 100 covers 0 to 99 and does not meet one that starts at
        // 100.
        for (int j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!controls.at(i)->geometry().intersects(controls.at(j)->geometry()),
                     qPrintable(controls.at(i)->objectName() + QLatin1Char('/') + controls.at(j)->objectName()));
    }
    // ...the boxes on the right stand inside the window...
    for (const char *name : {"txtTab", "txtDossierData0", "txtDossierData1", "txtDossierData2"}) {
        const QWidget *box = frame->findChild<QWidget *>(name);
        QVERIFY(box);
        // The box lies in nested widgets, so its corner is first turned into window coordinates;
        // the whole rectangle must then fit, not just the corner.
        QVERIFY2(window.rect().contains(QRect(box->mapTo(&window, QPoint(0, 0)), box->size())), qPrintable(name));
    }
    // ...and the picture buttons have their pictures, theme or no theme.
    for (const char *name : {"cmdPrint", "cmdOpenDossier", "cmdMail"}) {
        const auto *button = frame->findChild<QPushButton *>(name);
        QVERIFY(button);
        QVERIFY2(!button->icon().pixmap(button->iconSize()).isNull(), qPrintable(name));
    }
}

void tst_ctrlSearchDocs::mailSelected()
{
    ScriptedPrompts prompts;
    FakeMailClient mail;
    // A process-wide pointer to a local object; it has to be taken back before mail goes out of
    // scope.
    MailClient::setInstance(&mail);
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    window.setContext({.connection = m_office.db->connection()});
    searchTheDay(control);
    select(control, {rowOf(control, QStringLiteral("Contract")), rowOf(control, QStringLiteral("Offerte")),
                     rowOf(control, QStringLiteral("Brief"))});
    control.findChild<QPushButton *>(QStringLiteral("cmdMail"))->click();
    // Taken back before the checks, since a failing QCOMPARE returns at once and would skip it.
    MailClient::setInstance(nullptr);

    // The document without its file is left out, and said.
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().first().text.contains(QStringLiteral("Offerte")));
    QCOMPARE(mail.composedMessages.size(), 1);
    const MailMessage &message = mail.composedMessages.first().message;
    // "Contract" was selected first, but "Brief" gives the subject and is the first attachment:
    // the order of selecting does not count.
    QCOMPARE(message.subject, QStringLiteral("Emailing: Brief"));
    QStringList names;
    for (const QString &attachment : message.attachments)
        names << QFileInfo(attachment).fileName();
    // The files are named after the descriptions. The scan is sent as a PDF, with its three pages
    // counted below, and the text file keeps its own type.
    QCOMPARE(names, (QStringList{"Brief.pdf", "Contract.txt"}));
    QCOMPARE(DocumentFixtures::pdfPageCount(message.attachments.first()), 3);
}

void tst_ctrlSearchDocs::printSelected()
{
    ScriptedPrompts prompts;
    FakeProcessRunner runner;
    // Makes the fake know lp, so that the text file can be handed to it.
    runner.addProgram(QStringLiteral("lp"));
    ProcessRunner::setInstance(&runner);
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    window.setContext({.connection = m_office.db->connection()});
    searchTheDay(control);

    // Nothing is selected yet, but the message is about printers: that check comes before the one
    // on the selection.
    control.setPrinterCheck([] { return false; });
    control.fncPrintSelected();
    QCOMPARE(prompts.shown().size(), 1);
    QCOMPARE(prompts.shown().last().text, QStringLiteral("Er zijn geen printers geïnstalleerd op deze machine."));

    control.setPrinterCheck([] { return true; });
    control.fncPrintSelected();
    QCOMPARE(prompts.shown().last().text, QStringLiteral("Er zijn geen documenten geselecteerd om te worden afgedrukt."));
    // Without a selection the call must end before the print dialog opens.
    QVERIFY(prompts.printDialogs().isEmpty());

    // The scan is drawn on the printer chosen, the text goes to the print
    // system, the missing PDF is said.
    const QString output = m_office.store.filePath(QStringLiteral("printed.pdf"));
    // A reference to the same shared object that the control prints on, so the scan ends up in a
    // PDF file whose pages can be counted.
    QPrinter &printer = PrintDlg::currentPrinter();
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(output);
    prompt::PrintDialogAnswer answer;
    answer.printerName = printer.printerName();
    // The answer to the dialog is queued before fncPrintSelected, which asks for it while it runs.
    prompts.choosePrintNext(answer);
    select(control, {rowOf(control, QStringLiteral("Contract")), rowOf(control, QStringLiteral("Offerte")),
                     rowOf(control, QStringLiteral("Brief"))});
    control.fncPrintSelected();
    ProcessRunner::setInstance(nullptr);
    // Three documents, one dialog: the printer is chosen once for the whole selection. The single
    // run counted below is the text file, as the scan needs no program and the PDF has no file.
    QCOMPARE(prompts.printDialogs().size(), 1);
    QCOMPARE(DocumentFixtures::pdfPageCount(output), 3);
    QCOMPARE(runner.runs().size(), 1);
    QVERIFY(prompts.shown().last().text.contains(QStringLiteral("Offerte")));
    // The control must be usable again after printing, also when a document was left out.
    QVERIFY(control.isEnabled());
}

void tst_ctrlSearchDocs::datePopup_data()
{
    QTest::addColumn<int>("box");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shownDay"); // yyyymmdd the calendar opens on
    QTest::addColumn<QString>("kept");     // the box's text while it is open
    QTest::addColumn<QString>("otherBox"); // the other box's text after a day is chosen

    // In the same form as SelDate(), so the two can be compared as text.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QTest::newRow("a whole date opens on its day; the until box follows")
        << 0 << "05-03-2005" << "20050305" << "05-03-2005" << "15-01-2006";
    // As long as a whole date, so a check on length alone would let it through.
    QTest::newRow("ten characters that are no date are emptied") << 0 << "abcdefghij" << today << "" << "15-01-2006";
    // Eight characters: the day and month lack their leading zeros, and the text is not completed
    // but emptied.
    QTest::newRow("a shorter date is emptied, today is shown") << 0 << "5-3-2005" << today << "" << "15-01-2006";
    // A day chosen in the first box is copied to the second, but not the other way round: here the
    // first box stays empty.
    QTest::newRow("the until box leaves the from box alone") << 1 << "" << today << "" << "";
}

void tst_ctrlSearchDocs::datePopup()
{
    QFETCH(int, box);
    QFETCH(QString, typed);
    QFETCH(QString, shownDay);
    QFETCH(QString, kept);
    QFETCH(QString, otherBox);
    frmSearchFiles window;
    ctrlSearchDocs &control = *window.findChild<ctrlSearchDocs *>(QStringLiteral("ctrlSearchDocs1"));
    // Indexed by box, so that 1 - box is the other one: 0 gives 1 and 1 gives 0.
    QLineEdit *boxes[] = {control.findChild<QLineEdit *>(QStringLiteral("meDate0")),
                          control.findChild<QLineEdit *>(QStringLiteral("meDate1"))};
    boxes[box]->setText(typed);
    control.findChild<QToolButton *>(QStringLiteral("cmdDate%1").arg(box))->click();
    // A QPointer turns null when its object is deleted, which the last check relies on; a plain
    // pointer would dangle.
    QPointer<frmDate> popup = control.findChild<frmDate *>();
    QVERIFY(popup);
    QVERIFY(popup->isVisible());
    QCOMPARE(popup->SelDate(), shownDay);
    QCOMPARE(boxes[box]->text(), kept);

    // Sent by hand in place of a click in the calendar. The day travels as yyyymmdd and is written
    // as dd-mm-yyyy.
    Q_EMIT popup->DateSelected(QStringLiteral("20060115"));
    QCOMPARE(boxes[box]->text(), QStringLiteral("15-01-2006"));
    QCOMPARE(boxes[1 - box]->text(), otherBox);
    // The popup may be deleted only once the event loop runs, so this waits for it.
    QTRY_VERIFY(!popup);
}

// As the class with Q_OBJECT stands in this .cpp, its moc output has to be included below it.
ARCHIVON_TEST_WIDGETS_MAIN(tst_ctrlSearchDocs)
#include "tst_ctrlSearchDocs.moc"
