/*
 * Searches stored documents by the criteria on screen and shows the hits in one of two grids, from
 * which they can be viewed, printed, mailed or opened by dossier. Without dossiers the whole
 * result is read in one go. In dossier mode fncSearchDocuments fills the first rows and leaves the
 * rest in m_stages, which a timer works off stage by stage. An empty m_stages means that no search
 * is running, so whatever cancels or finishes one resets it. Anything that needs the complete
 * result calls finishRows first.
 */
#include "ctrlSearchDocs.h"

#include "ArchivonDocs.h"
#include "DeferredIconStyle.h"
#include "DossierUiHelpers.h"
#include "PrintDlg.h"
#include "PromptService.h"
#include "ResultGridModel.h"
#include "SearchUiHelpers.h"
#include "SimpelFunc.h"
#include "Twips.h"
#include "clsDocument.h"
#include "clsTranslate.h"
#include "ctlSplitPanel.h"
#include "ctlViewer.h"
#include "frmDate.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

using dossierui::twipsRect;

namespace {

// Dossier mode: the rows of a stage as the grid shows them.
QList<ResultGridModel::Row> gridRows(const QList<DocSearch::DossierRow> &prmFound)
{
    QList<ResultGridModel::Row> rows;
    for (const DocSearch::DossierRow &dossier : prmFound) {
        ResultGridModel::Row row;
        const DocSearch::DocumentRow &document = dossier.document;
        // The seven fixed cells follow the order of kGridHeaders; the dossier values come after
        // them. The date stands here twice, as a plain number to sort on and in the form shown.
        row.cells = {QString(), QString::number(document.insertDate), document.description, document.type,
                     document.dateFormatted(), document.insertedBy, dossier.tabDescription};
        for (const QString &value : dossier.values)
            row.cells << value;
        row.key = dossier.key();
        rows << row;
    }
    return rows;
}

// Both words pass through the translator before they go to the models, so the headers carry them
// in the user's language.
const QString kAscending = QStringLiteral("(oplopend)");
const QString kDescending = QStringLiteral("(aflopend)");

// Flex grid headers and widths in twips, columns 0 to 6; every value
// column after them is 600 wide.
const char *const kGridHeaders[] = {"", "", "Omschrijving", "Type", "Toevoegdatum", "Toegevoegd door", "Tabblad"};
// One width for each fixed column; fncInitGrids uses this table for the columns before
// GridFirstValue.
const int kGridWidths[] = {250, 0, 1000, 540, 1200, 1400, 600};
// The order has to match the cells that fncSearchDocuments puts in a row. Id, TreeItemId and Date
// are hidden by fncInitGrids.
const char *const kResultHeaders[] = {"Id", "Omschrijving", "Type", "Toevoegdatum", "Toegevoegd door", "TreeItemId", "Date"};
// Shares of the data grid's width of its visible columns 1 to 4.
const double kResultShares[] = {0.45, 0.08, 0.16, 0.25};

// A restored cursor however the search ends.
struct WaitCursor {
    // Qt stacks override cursors, so each one set needs exactly one restore; the destructor gives
    // it on every return path.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

QTableView *makeGrid(QWidget *parent, const QString &name, ResultGridModel *model)
{
    auto *view = new QTableView(parent);
    view->setObjectName(name);
    view->setModel(model);
    // selectedRows() reports a row only when it is selected across its columns, which selecting by
    // rows ensures.
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->verticalHeader()->hide();
    // A twip is 1/1440 inch, so 225 of them are 15 pixels at 96 dots per inch.
    view->verticalHeader()->setDefaultSectionSize(twips::toPixels(225));
    view->horizontalHeader()->setSectionsClickable(true);
    view->horizontalHeader()->setHighlightSections(false);
    return view;
}

} // namespace

// The set-up steps depend on each other. layCriteria makes the grid layout that the next two steps
// fill, connectControls needs the views made in layGrids, and the last two calls need all controls
// in place. m_frame starts without a parent and is handed to m_split in setUpPanels.
ctrlSearchDocs::ctrlSearchDocs(QWidget *parent)
    : QWidget(parent)
    , m_split(new ctlSplitPanel(this))
    , m_frame(new QFrame)
    , m_viewer(new ctlViewer(this))
    , m_txtTab(new QLineEdit(m_frame))
    , m_txtDescription(new QLineEdit(m_frame))
    , m_cmbType(new QComboBox(m_frame))
    , m_cmdPrint(new QPushButton(m_frame))
    , m_cmdOpenDossier(new QPushButton(m_frame))
    , m_cmdMail(new QPushButton(m_frame))
    , m_cmdExpand(new QToolButton(m_frame))
    , m_cmdSearch(new QPushButton(QStringLiteral("Zoeken"), m_frame))
    , m_cmdClearScreen(new QPushButton(QStringLiteral("Scherm wissen"), m_frame))
    , m_resultModel(new ResultGridModel(this))
    , m_gridModel(new ResultGridModel(this))
    , m_prgBar(new QProgressBar(this))
{
    // The pictures live in this static library's resources.
    Q_INIT_RESOURCE(search_ui);
    setObjectName(QStringLiteral("ctrlSearchDocs"));
    resize(twipsRect(0, 0, 10470, 5550).size());
    // Kept as a function and called at each print, so a printer installed while the window is open
    // counts.
    m_hasPrinters = [] { return !QPrinterInfo::availablePrinterNames().isEmpty(); };
    setUpStageTimer();
    setUpPanels();
    QGridLayout *grid = layCriteria();
    layButtons(grid);
    layGrids(grid);
    connectControls();
    fncInitGrids();
    fncSetSearchMode(true);
}

void ctrlSearchDocs::setUpStageTimer()
{
    // One timer for the stages: a search that replaces another restarts
    // it, so no stage of the one before is ever run.
    m_stageTimer = new QTimer(this);
    m_stageTimer->setSingleShot(true);
    // An interval of 0 fires once the waiting events are handled, so the window answers the user
    // between two stages.
    m_stageTimer->setInterval(0);
    connect(m_stageTimer, &QTimer::timeout, this, [this] {
        // The search may have been cleared or finished since the timer was started, hence the
        // test. When a stage fails, nextStage has already ended the search and nothing more is
        // scheduled.
        if (m_stages && nextStage(m_laterStage) == 0)
            scheduleStage();
    });
}

void ctrlSearchDocs::setUpPanels()
{
    m_frame->setObjectName(QStringLiteral("frmMain"));
    m_viewer->setObjectName(QStringLiteral("ctlViewer"));
    searchui::useDesktopServices(m_viewer);
    m_split->setObjectName(QStringLiteral("ctlSplitPanel"));
    m_split->setminpanelsize(1000);
    m_split->setFirstPanel(m_frame);
    // The viewer gets its half of the window only when fncShowDocument has pages to show.
    m_split->setSecondPanel(nullptr);
    m_viewer->hide();
    m_split->setSplitPosition(5200);
}

QGridLayout *ctrlSearchDocs::layCriteria()
{
    // The criteria stand in a grid that sizes itself to its texts: the
    // labels and buttons are as wide as their captions in the user's
    // language, and the right-hand boxes take the window's width.
    auto *grid = new QGridLayout(m_frame);
    const int margin = twips::toPixels(120);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setHorizontalSpacing(twips::toPixels(90));
    grid->setVerticalSpacing(twips::toPixels(60));
    const auto label = [this](const char *name, const char *text) {
        auto *lbl = new QLabel(QString::fromUtf8(text), m_frame);
        lbl->setObjectName(QLatin1String(name));
        return lbl;
    };
    // A date: its box and the button of its calendar side by side.
    const auto dateBox = [this](int i) {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(0);
        m_meDate[i] = new QLineEdit(m_frame);
        m_meDate[i]->setObjectName(QStringLiteral("meDate%1").arg(i));
        // Room for dd-mm-yyyy.
        m_meDate[i]->setMinimumWidth(m_meDate[i]->fontMetrics().horizontalAdvance(QStringLiteral("00-00-00000"))
                                     + twips::toPixels(120));
        m_cmdDate[i] = new QToolButton(m_frame);
        m_cmdDate[i]->setObjectName(QStringLiteral("cmdDate%1").arg(i));
        m_cmdDate[i]->setArrowType(Qt::DownArrow);
        // The index is captured by value, because the click comes long after dateBox has returned.
        connect(m_cmdDate[i], &QToolButton::clicked, this, [this, i] { cmdDate_Click(i); });
        pair->addWidget(m_meDate[i], 1);
        pair->addWidget(m_cmdDate[i]);
        return pair;
    };
    // Columns: 0 label, 1 from-date, 2 label, 3 until-date | 4 combo, 5 box.
    grid->addWidget(label("lblDate", "Datum vanaf:"), 0, 0);
    grid->addLayout(dateBox(0), 0, 1);
    grid->addWidget(label("lblUntill", "tot en met:"), 0, 2);
    grid->addLayout(dateBox(1), 0, 3);
    grid->addWidget(label("lblTab", "Dossiertab:"), 0, 4);
    m_txtTab->setObjectName(QStringLiteral("txtTab"));
    m_txtTab->setMinimumWidth(twips::toPixels(1500));
    grid->addWidget(m_txtTab, 0, 5);
    grid->addWidget(label("lblDescription", "Omschrijving:"), 1, 0);
    m_txtDescription->setObjectName(QStringLiteral("txtDescription"));
    grid->addWidget(m_txtDescription, 1, 1, 1, 3);
    grid->addWidget(label("lblType", "Type:"), 2, 0);
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    m_cmbType->setEditable(true);
    // A typed text must not become a list entry: criteria() tells typed texts from chosen entries.
    m_cmbType->setInsertPolicy(QComboBox::NoInsert);
    grid->addWidget(m_cmbType, 2, 1, 1, 3);
    for (int i = 0; i < 3; ++i) {
        m_cmbDossierData[i] = new QComboBox(m_frame);
        m_cmbDossierData[i]->setObjectName(QStringLiteral("cmbDossierData%1").arg(i));
        m_cmbDossierData[i]->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The three dossier fields take rows 1 to 3 of the right-hand columns, beside description,
        // type and buttons.
        grid->addWidget(m_cmbDossierData[i], 1 + i, 4);
        m_txtDossierData[i] = new QLineEdit(m_frame);
        m_txtDossierData[i]->setObjectName(QStringLiteral("txtDossierData%1").arg(i));
        m_txtDossierData[i]->setMinimumWidth(twips::toPixels(1500));
        grid->addWidget(m_txtDossierData[i], 1 + i, 5);
    }
    // Spare width goes to the boxes in the ratio 1 : 1 : 2; the label columns get none.
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 2);
    return grid;
}

void ctrlSearchDocs::layButtons(QGridLayout *grid)
{
    auto *buttons = new QHBoxLayout;
    m_cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    m_cmdSearch->setDefault(true);
    m_cmdSearch->setAutoDefault(true);
    m_cmdClearScreen->setObjectName(QStringLiteral("cmdClearScreen"));
    buttons->addWidget(m_cmdSearch);
    buttons->addWidget(m_cmdClearScreen);
    buttons->addStretch(1);
    const QSize picture(twips::toPixels(495), twips::toPixels(495));
    // The window is made at every start: its pictures are read when drawn.
    const auto pictureButton = [&](QPushButton *button, const char *name, const char *file) {
        button->setObjectName(QLatin1String(name));
        const QString path = QStringLiteral(":/search/") + QLatin1String(file);
        // The path is copied into the function, since the icon is read after this lambda's own
        // variables are gone.
        button->setIcon(deferredIcon([path] { return QIcon(path); }));
        // At 96 dots per inch 495 twips are 33 pixels, which leaves a picture of 22 within the
        // button.
        button->setIconSize(picture * 2 / 3);
        button->setFixedSize(picture);
        buttons->addWidget(button);
    };
    pictureButton(m_cmdPrint, "cmdPrint", "print.png");
    pictureButton(m_cmdOpenDossier, "cmdOpenDossier", "opendossier.png");
    pictureButton(m_cmdMail, "cmdMail", "mail.png");
    m_cmdExpand->setObjectName(QStringLiteral("cmdExpand"));
    m_cmdExpand->setFixedSize(twips::toPixels(350), picture.height());
    buttons->addWidget(m_cmdExpand);
    // Spans columns 0 to 3 only; the third dossier field uses columns 4 and 5 of the same row.
    grid->addLayout(buttons, 3, 0, 1, 4);
}

void ctrlSearchDocs::layGrids(QGridLayout *grid)
{
    m_resultModel->setObjectName(QStringLiteral("lclRecordset"));
    // The shown dates start with the day, so as texts 01-02-2024 would come before 31-01-2023. The
    // hidden numbers 20240201 and 20230131 sort in the right order.
    m_resultModel->setSortColumn(ResultShownDate, ResultDate);
    m_gridModel->setSortColumn(GridShownDate, GridDate);
    m_grdResult = makeGrid(m_frame, QStringLiteral("grdResult"), m_resultModel);
    m_grid = makeGrid(m_frame, QStringLiteral("Grid"), m_gridModel);
    // The two grids lie over each other below the criteria; the search
    // mode shows one.
    grid->addWidget(m_grdResult, 4, 0, 1, 6);
    grid->addWidget(m_grid, 4, 0, 1, 6);
    grid->setRowStretch(4, 1);
    m_grid->hide();

    // The bar is in no layout; fncSearchDocuments places it along the bottom edge each time it is
    // needed.
    m_prgBar->setObjectName(QStringLiteral("prgBar"));
    m_prgBar->hide();
}

void ctrlSearchDocs::connectControls()
{
    // Lets eventFilter see the frame's own resizes, which moving the splitter can cause without
    // this widget changing size.
    m_frame->installEventFilter(this);
    connect(m_split, &ctlSplitPanel::EvResized, this, [this](int) { layoutGrids(); });
    connect(m_cmdSearch, &QPushButton::clicked, this, [this] {
        // The viewer leaves the split before the search starts, so no document of the earlier
        // result stays beside the new one and the grid gets the full width.
        m_split->setSecondPanel(nullptr);
        m_viewer->hide();
        layoutGrids();
        fncSearchDocuments();
    });
    // Enter goes through the button's click, so it closes the viewer just as a mouse click does.
    for (QLineEdit *box : {m_meDate[0], m_meDate[1], m_txtTab, m_txtDescription, m_txtDossierData[0],
                           m_txtDossierData[1], m_txtDossierData[2]})
        connect(box, &QLineEdit::returnPressed, m_cmdSearch, &QPushButton::click);
    connect(m_cmdClearScreen, &QPushButton::clicked, this, &ctrlSearchDocs::fncClearScreen);
    connect(m_cmdExpand, &QToolButton::clicked, this, [this] { fncSetSearchMode(!m_searchDossiers); });
    connect(m_cmdPrint, &QPushButton::clicked, this, &ctrlSearchDocs::fncPrintSelected);
    connect(m_cmdMail, &QPushButton::clicked, this, &ctrlSearchDocs::fncMailSelected);
    connect(m_cmdOpenDossier, &QPushButton::clicked, this, [this] {
        if (!selectedRows(m_grid).isEmpty())
            fncOpenSelectedDossiers();
    });
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &index) { fncShowDocument(index.row()); });
    connect(m_grdResult, &QTableView::doubleClicked, this,
            [this](const QModelIndex &index) { fncShowDocument(index.row()); });
    // While a document is shown, the viewer shows the document of the row
    // the user moves to, by a click or by the keys.
    for (QTableView *view : {m_grid, m_grdResult}) {
        const auto follow = [this, view](const QModelIndex &current) {
            // The cast holds because makeGrid gives both views a ResultGridModel.
            const auto *model = static_cast<const ResultGridModel *>(view->model());
            // A click on another row arrives twice, as a change of row and as a click. The first
            // shows the document and stores its key, so the second finds the keys equal and does
            // nothing.
            if (current.isValid() && view->isVisible() && m_split->SecondPanel() == m_viewer
                && model->key(current.row()) != m_previewKey)
                fncShowDocument(current.row());
        };
        // The selection model was made when makeGrid set the view's model. Setting another model
        // would replace it and lose this connection.
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, follow);
        // A click on the row that is already current changes no row, so the click has to be
        // followed as well.
        connect(view, &QTableView::clicked, this, follow);
    }
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &ctrlSearchDocs::fncSortGridColumn);
    connect(m_grdResult->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ctrlSearchDocs::fncSortResultColumn);
}

ctrlSearchDocs::~ctrlSearchDocs()
{
    closeDateScreen();
}

void ctrlSearchDocs::setContext(const AppContext &prmContext)
{
    // The captions and the type choices are only set anew for another
    // translator: the choices made stay when the window is shown again.
    if (prmContext.translate != m_translate)
        fncTakeTranslate(prmContext.translate);
    // Comes after the translator, because fncInitGrids translates the headers with it. A usable
    // connection also empties both grids.
    fncTakeConnection(prmContext.connection);
}

void ctrlSearchDocs::fncTakeTranslate(clsTranslate *prmTranslate)
{
    m_translate = prmTranslate;
    if (!m_translate)
        return;
    m_viewer->setTranslate(m_translate);
    dossierui::translateCaptions(m_frame, m_translate,
                                 {QStringLiteral("txt"), QStringLiteral("cmb"), QStringLiteral("lst"),
                                  QStringLiteral("prg"), QStringLiteral("img"), QStringLiteral("ctl"),
                                  QStringLiteral("med"), QStringLiteral("gri"), QStringLiteral("map")},
                                 false);
    translateToolTips();
    m_cmbType->clear();
    const QList<DocSearch::DocType> &types = DocSearch::fncDocTypes();
    // Each entry carries its row in the list of types as data, which criteria() passes on as
    // typeRow.
    for (int row = 0; row < types.size(); ++row)
        m_cmbType->addItem(translatedText(m_translate, types.at(row).text), row);
    // Qt selects the first entry added to an empty box. Without this step, a search would be
    // limited to that type unasked.
    m_cmbType->setCurrentIndex(-1);
    m_cmbType->setEditText(QString());
    m_resultModel->setMarkers(translatedText(m_translate, kAscending), translatedText(m_translate, kDescending));
    m_gridModel->setMarkers(translatedText(m_translate, kAscending), translatedText(m_translate, kDescending));
    // Applied again with the same mode to put the expand button's tooltip in the new language.
    fncSetSearchMode(m_searchDossiers);
}

void ctrlSearchDocs::translateToolTips()
{
    m_cmdPrint->setToolTip(translatedText(m_translate, QStringLiteral("Afdrukken van geselecteerde documenten")));
    m_cmdOpenDossier->setToolTip(translatedText(
        m_translate, QStringLiteral("Openen van de dossiers waartoe de geselecteerde documenten horen")));
    m_cmdMail->setToolTip(translatedText(m_translate, QStringLiteral("Mailen geselecteerde documenten")));
}

void ctrlSearchDocs::fncTakeConnection(const DbConnection &prmDbConnection)
{
    m_connection = prmDbConnection;
    // Without a connection the grids stay as they are, and fncSearchDocuments returns before it
    // queries anything.
    if (m_connection.isNull())
        return;
    fncInitGrids();
    DbError why;
    // The root of the store is looked up once here and reused for viewing, printing and mailing.
    m_documentPath = ArchivonDocs::fncGetDocumentPath(m_connection, &why);
    if (m_documentPath.isEmpty())
        PromptService::instance().msgBox(translatedText(m_translate, why.description), prompt::OkOnly,
                                         PromptService::applicationTitle());
}

void ctrlSearchDocs::fncInitGrids()
{
    QStringList result;
    for (const char *header : kResultHeaders)
        result << translatedText(m_translate, QString::fromUtf8(header));
    m_resultModel->setHeaders(result);
    m_resultModel->clearRows();
    // Hiding has to follow setHeaders, since the view ignores columns that do not exist yet.
    for (const int hidden : {int(ResultId), int(ResultTreeItemId), int(ResultDate)})
        m_grdResult->setColumnHidden(hidden, true);

    QStringList grid;
    // An empty caption is not sent to the translator.
    for (const char *header : kGridHeaders)
        grid << (*header ? translatedText(m_translate, QString::fromUtf8(header)) : QString());
    // Numbered from 1, as the choices in the dossier boxes below are, so a choice points to the
    // column with the same caption.
    for (int n = 1; n <= DocSearch::kValueColumns; ++n)
        grid << translatedText(m_translate, QStringLiteral("Dossierdata")) + QString::number(n);
    m_gridModel->setHeaders(grid);
    m_gridModel->clearRows();
    for (int column = 0; column < GridColumns; ++column) {
        const int width = twips::toPixels(column < GridFirstValue ? kGridWidths[column] : 600);
        // A column with a header is never narrower than its header's text,
        // in whatever language that is.
        const bool headed = !grid.value(column).isEmpty();
        // For example, 540 twips are 36 pixels at 96 dots per inch; a header that needs 50 gets
        // 50.
        m_grid->setColumnWidth(column, headed ? qMax(width, m_grid->horizontalHeader()->sectionSizeHint(column)) : width);
    }
    m_grid->setColumnHidden(GridDate, true);

    for (QComboBox *combo : m_cmbDossierData) {
        combo->clear();
        // The item data is the field number that criteria() reads back. After refilling, each box
        // stands on the first field.
        for (int n = 1; n <= DocSearch::kValueColumns; ++n)
            combo->addItem(translatedText(m_translate, QStringLiteral("Dossierdata")) + QString::number(n), n);
    }
    layoutGrids();
}

// Switches between searching documents alone and searching through dossiers. Nearly everything
// that handles a row reads m_searchDossiers to pick its grid, so the visible grid and the flag
// change together here.
qint32 ctrlSearchDocs::fncSetSearchMode(bool prmMode)
{
    m_searchDossiers = prmMode;
    m_cmdExpand->setArrowType(prmMode ? Qt::LeftArrow : Qt::RightArrow);
    m_cmdExpand->setToolTip(prmMode ? translatedText(m_translate, QStringLiteral("Gebruik geen dossiers om te zoeken"))
                                    : translatedText(m_translate, QStringLiteral("Ook zoeken op dossiers")));
    m_grid->setVisible(prmMode);
    m_grdResult->setVisible(!prmMode);
    // Opening dossiers, the tab criterion and mailing are available in dossier mode only.
    for (QWidget *control : {static_cast<QWidget *>(m_cmdOpenDossier), static_cast<QWidget *>(m_txtTab),
                             static_cast<QWidget *>(m_cmdMail)})
        control->setEnabled(prmMode);
    for (int i = 0; i < 3; ++i) {
        m_cmbDossierData[i]->setEnabled(prmMode);
        m_txtDossierData[i]->setEnabled(prmMode);
        // Emptied when the mode goes off, so that old criteria do not return unnoticed when it is
        // switched on again.
        if (!prmMode)
            m_txtDossierData[i]->clear();
    }
    if (!prmMode)
        m_txtTab->clear();
    return 0;
}

DocSearch::Criteria ctrlSearchDocs::criteria() const
{
    DocSearch::Criteria c;
    c.fromDate = m_meDate[0]->text();
    c.untilDate = m_meDate[1]->text();
    c.description = m_txtDescription->text();
    // A text typed by hand is compared whole; a chosen entry stands for
    // its extensions.
    const int index = m_cmbType->currentIndex();
    // Typing in an editable box can leave currentIndex on the entry chosen before. The entry
    // therefore counts only while the text still equals it; otherwise the text itself is the
    // criterion.
    if (index >= 0 && m_cmbType->currentText() == m_cmbType->itemText(index))
        c.typeRow = m_cmbType->itemData(index).toInt();
    else
        c.typeText = m_cmbType->currentText().trimmed();
    // Outside dossier mode the dossier fields keep their defaults.
    if (m_searchDossiers) {
        c.tab = m_txtTab->text();
        for (int i = 0; i < 3; ++i) {
            c.dossierData[i].field = m_cmbDossierData[i]->currentData().toInt();
            c.dossierData[i].text = m_txtDossierData[i]->text();
        }
    }
    return c;
}

// Runs a search from the criteria on screen: 0 when it ran, also without hits, otherwise an error
// number or -1. In dossier mode it returns as soon as the first rows are shown, while later stages
// are still to come.
qint32 ctrlSearchDocs::fncSearchDocuments()
{
    const WaitCursor wait;
    // A search still in stages gives way to this one.
    m_stages.reset();
    m_viewer->CloseImage(true);
    if (m_connection.isNull())
        return 0;
    const DocSearch::Criteria c = criteria();
    const DocSearch::DateRange dates = DocSearch::fncDateRange(c.fromDate, c.untilDate);
    // A box whose date the range does not use is emptied, so the screen agrees with what is
    // searched.
    if (dates.clearFrom)
        m_meDate[0]->clear();
    if (dates.clearUntil)
        m_meDate[1]->clear();

    // A search that finds nothing, or fails, leaves no earlier result on
    // screen as if it were this one's, and says so.
    const auto nothing = [this] {
        (m_searchDossiers ? m_gridModel : m_resultModel)->clearRows();
        PromptService::instance().msgBox(translatedText(m_translate, QStringLiteral("Geen documenten gevonden")),
                                         int(prompt::OkOnly) | prompt::Information, PromptService::applicationTitle());
        return 0;
    };
    const auto failed = [this](const DbError &error) {
        (m_searchDossiers ? m_gridModel : m_resultModel)->clearRows();
        m_prgBar->hide();
        showError(QStringLiteral("fncSearchDocuments"), error.description, error.number);
        // An error without a number becomes -1, so that a failure is never returned as 0.
        return error.number ? error.number : -1;
    };

    DbError error;
    if (!m_searchDossiers) {
        QList<DocSearch::DocumentRow> documents;
        if (DocSearch::fncFindDocuments(m_connection, c, dates, documents, &error) != 0)
            return failed(error);
        if (documents.isEmpty())
            return nothing();
        QList<ResultGridModel::Row> rows;
        for (const DocSearch::DocumentRow &document : std::as_const(documents)) {
            ResultGridModel::Row row;
            row.cells = {document.treeItemId, document.description, document.type, document.dateFormatted(),
                         document.insertedBy, document.treeItemId, document.insertDate};
            // The key joins document and tree item and ends in 0 for the dossier part: document 12
            // in tree item 34 gives "12;34;0;". fncParseRowKey takes it apart again when the row
            // is used.
            row.key = QStringLiteral("%1;%2;0;").arg(document.id).arg(document.treeItemId);
            rows << row;
        }
        m_resultModel->setRows(rows);
        // Puts back the plain header, which takes away a marker left by the search before. With
        // the ascending marker still there, the sort below would turn descending on every second
        // search.
        m_resultModel->setHeader(ResultId, translatedText(m_translate, QStringLiteral("Id")));
        fncSortResultColumn(ResultId);
        return 0;
    }

    // The dossiers of the first documents first: what the grid shows at
    // once. The others follow stage by stage while the grid can be used;
    // a search on dates finds the documents themselves stage by stage too.
    std::unique_ptr<DocSearch::DossierRowStages> stages;
    // The stages stay in a local variable at first; m_stages remains empty until the events below
    // have been handled.
    if (DocSearch::DossierRowStages::fncFind(m_connection, c, dates, stages, &error, m_firstStage) != 0)
        return failed(error);
    if (stages->documentCount() == 0)
        return nothing();
    // Placed by hand at the bottom, over the grid and as wide as the window.
    m_prgBar->setGeometry(0, height() - m_prgBar->sizeHint().height(), width(), m_prgBar->sizeHint().height());
    // Busy until the stage after the first has counted the documents.
    m_prgBar->setRange(0, stages->countKnown() ? int(stages->documentCount()) : 0);
    m_prgBar->setValue(0);
    m_prgBar->show();
    m_prgBar->raise();
    // Lets the bar be painted before the first stage blocks. User input is held back, so no second
    // search or clearing can start halfway through this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Taken on only now: a stage of the search before that was still due
    // has found none to run while the events were handled.
    m_stages = std::move(stages);
    QList<DocSearch::DossierRow> found;
    // A stage can pass documents that yield no row. The loop goes on until there is something to
    // show or nothing is left, so the grid does not appear empty while hits are still to come.
    while (found.isEmpty() && !m_stages->done()) {
        // The first size applies until a document has been handled; every stage after that takes
        // the later size.
        const int stage = m_stages->documentsDone() == 0 ? m_firstStage : m_laterStage;
        if (m_stages->next(stage, found, &error) != 0) {
            m_stages.reset();
            return failed(error);
        }
    }
    // Documents were found but none gave a row, which the user sees as an empty result.
    if (found.isEmpty()) {
        m_stages.reset();
        m_prgBar->hide();
        return nothing();
    }
    // Replaces the rows of the earlier search; later stages only append.
    m_gridModel->setRows(gridRows(found));
    scheduleStage();
    return 0;
}

void ctrlSearchDocs::setDossierStages(int prmFirst, int prmLater)
{
    // At least one document for each stage: the loops that run until done() count on every stage
    // making progress.
    m_firstStage = qMax(1, prmFirst);
    m_laterStage = qMax(1, prmLater);
}

void ctrlSearchDocs::scheduleStage()
{
    // Also reached right after the first rows when these were all, so a small result ends here
    // without the timer.
    if (!m_stages || m_stages->done()) {
        m_stages.reset();
        m_prgBar->hide();
        return;
    }
    // Turns the busy bar into a real one as soon as the total is known.
    if (m_stages->countKnown())
        m_prgBar->setRange(0, int(m_stages->documentCount()));
    m_prgBar->setValue(int(m_stages->documentsDone()));
    m_stageTimer->start();
}

// Runs one stage and appends its rows. On a result other than 0 the search has already been ended
// and reported here, so the caller must not use m_stages any more.
qint32 ctrlSearchDocs::nextStage(int prmDocuments)
{
    QList<DocSearch::DossierRow> found;
    DbError error;
    if (const qint32 result = m_stages->next(prmDocuments, found, &error)) {
        // The rows found so far stay; the user hears that the rest is
        // missing.
        m_stages.reset();
        m_prgBar->hide();
        showError(QStringLiteral("fncSearchDocuments"), error.description, error.number);
        return result;
    }
    // Appending keeps the selection and the scroll position, so the user can go on working in the
    // grid while it grows.
    m_gridModel->appendRows(gridRows(found));
    return 0;
}

// Runs the remaining stages in one go, without returning to the event loop. A timer still due
// afterwards finds m_stages empty and does nothing.
void ctrlSearchDocs::finishRows()
{
    while (m_stages && !m_stages->done()) {
        // nextStage has then reset the search, hidden the bar and told the user; the rows read so
        // far stay.
        if (nextStage(m_laterStage) != 0)
            return;
    }
    m_stages.reset();
    m_prgBar->hide();
}

void ctrlSearchDocs::fncClearScreen()
{
    // Ends a search that is still running, so that its timer adds no more rows.
    m_stages.reset();
    m_prgBar->hide();
    m_resultModel->clearRows();
    m_meDate[0]->clear();
    m_meDate[1]->clear();
    m_txtDescription->clear();
    m_cmbType->setCurrentIndex(-1);
    m_cmbType->setEditText(QString());
}

qint32 ctrlSearchDocs::fncSortResultColumn(int prmColumn)
{
    // Without rows no marker is set or turned, so a click on an empty list does not affect the
    // next sort.
    if (m_resultModel->rowCount() == 0)
        return 0;
    return m_resultModel->fncSortColumn(prmColumn);
}

qint32 ctrlSearchDocs::fncSortGridColumn(int prmColumn)
{
    // A sort orders the whole result.
    finishRows();
    return m_gridModel->fncSortColumn(prmColumn);
}

// Rows count from 1 here and row 0 is the header, so row 3 is row 2 of the model. Positions
// outside the grid are ignored.
void ctrlSearchDocs::fncSetGridText(int prmColumn, int prmRow, const QString &prmText)
{
    finishRows();
    if (prmRow == 0) {
        m_gridModel->setHeader(prmColumn, prmText);
        return;
    }
    if (prmRow < 1 || prmRow > m_gridModel->rowCount())
        return;
    // The model has no way to set one cell, so the rows are copied, changed and set as a whole.
    // That resets the model and clears the selection.
    QList<ResultGridModel::Row> rows;
    for (int row = 0; row < m_gridModel->rowCount(); ++row)
        rows << m_gridModel->row(row);
    if (prmColumn >= 0 && prmColumn < rows[prmRow - 1].cells.size())
        rows[prmRow - 1].cells[prmColumn] = prmText;
    m_gridModel->setRows(rows);
}

QString ctrlSearchDocs::fncGetGridText(int prmColumn, int prmRow) const
{
    // Counts as fncSetGridText does. A position outside the grid gives an empty text.
    if (prmRow == 0)
        return m_gridModel->header(prmColumn);
    return m_gridModel->cell(prmRow - 1, prmColumn).toString();
}

QList<int> ctrlSearchDocs::selectedRows(QTableView *prmView) const
{
    QList<int> rows;
    if (!prmView->selectionModel())
        return rows;
    for (const QModelIndex &index : prmView->selectionModel()->selectedRows())
        rows << index.row();
    // However the selection was made, upwards or downwards, it is walked
    // from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QList<DocActions::Selected> ctrlSearchDocs::selectedDocuments() const
{
    QList<DocActions::Selected> documents;
    if (m_searchDossiers) {
        for (const int row : selectedRows(m_grid)) {
            const DocSearch::RowKey key = DocSearch::fncParseRowKey(m_gridModel->key(row));
            // A row whose key names no document has nothing to print or mail.
            if (key.documentId != 0)
                documents << DocActions::Selected{key.documentId, m_gridModel->cell(row, GridType).toString(),
                                                  m_gridModel->cell(row, GridDescription).toString()};
        }
    } else {
        for (const int row : selectedRows(m_grdResult)) {
            const DocSearch::RowKey key = DocSearch::fncParseRowKey(m_resultModel->key(row));
            if (key.documentId != 0)
                documents << DocActions::Selected{key.documentId, m_resultModel->cell(row, ResultType).toString(),
                                                  m_resultModel->cell(row, ResultDescription).toString()};
        }
    }
    return documents;
}

qint32 ctrlSearchDocs::fncShowDocument(int prmRow)
{
    ResultGridModel *model = m_searchDossiers ? m_gridModel : m_resultModel;
    if (prmRow < 0 || prmRow >= model->rowCount())
        return 0;
    const DocSearch::RowKey key = DocSearch::fncParseRowKey(model->key(prmRow));
    // A row without a document leaves the viewer as it is.
    if (key.documentId == 0)
        return 0;
    std::unique_ptr<clsDocument> document;
    // Works on a copy, so m_documentPath stays as it was.
    QString root = m_documentPath;
    DbError why;
    const QString file = ArchivonDocs::fncGetDocumentFileName(key.documentId, m_connection, document, root, &why);
    if (why.isError())
        PromptService::instance().msgBox(why.description, prompt::OkOnly, PromptService::applicationTitle());
    if (!m_viewer->Translate() && m_translate)
        m_viewer->setTranslate(m_translate);
    const QString type = model->cell(prmRow, m_searchDossiers ? int(GridType) : int(ResultType)).toString();
    const QString description =
        model->cell(prmRow, m_searchDossiers ? int(GridDescription) : int(ResultDescription)).toString();
    // Cleared before the attempt: if nothing can be shown, no row counts as previewed and a new
    // click on the row tries again.
    m_previewKey.clear();
    // Only a document with pages opens the second panel. Once that has happened, the viewer
    // follows the current row.
    if (m_viewer->ShowItem(file, type, description) && m_viewer->pageCount() > 0) {
        m_split->setSecondPanel(m_viewer);
        m_previewKey = model->key(prmRow);
    }
    return 0;
}

qint32 ctrlSearchDocs::fncPrintSelected()
{
    if (!m_hasPrinters()) {
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Er zijn geen printers geïnstalleerd op deze machine.")),
            int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
        return 0;
    }
    const QList<DocActions::Selected> documents = selectedDocuments();
    if (documents.isEmpty()) {
        PromptService::instance().msgBox(
            translatedText(m_translate, QStringLiteral("Er zijn geen documenten geselecteerd om te worden afgedrukt.")),
            int(prompt::OkOnly) | prompt::Exclamation, PromptService::applicationTitle());
        return 0;
    }
    qint16 copies = 1;
    QPrinter *hdc = nullptr;
    // A 0 from the dialog ends here without printing.
    if (PrintDlg::fncChoosePrinter(copies, m_printerName, hdc) == 0)
        return 0;
    // The window is disabled during printing, so no second print or search can start from it. The
    // selection was read beforehand.
    setEnabled(false);
    // fncPrintDocument adds to this list for each document, so the user gets one report at the end
    // instead of a message for every missing file.
    m_missing.clear();
    for (const DocActions::Selected &document : documents)
        fncPrintDocument(document.id, document.type, document.description, copies, hdc);
    setEnabled(true);
    DocActions::fncReportMissing(m_missing, m_translate, PromptService::instance());
    m_missing.clear();
    return 0;
}

qint32 ctrlSearchDocs::fncPrintDocument(qint32 prmId, const QString &prmType, const QString &prmDescription,
                                        qint16 prmCopies, QPrinter *prmHdc)
{
    QStringList missing;
    const QList<DocActions::Located> located =
        DocActions::fncLocate(m_connection, {DocActions::Selected{prmId, prmType, prmDescription}}, m_documentPath,
                              missing, PromptService::instance());
    m_missing << missing;
    // Nothing is printed when the file was not located; the loop in fncPrintSelected goes on with
    // the next document.
    if (located.isEmpty())
        return -1;
    // Every document goes to the printer chosen in the dialog, whatever
    // its type.
    PrintDlg::fncPrintDocument(located.first().file, prmType, prmDescription, prmCopies, QString(), prmHdc,
                               m_printerName);
    return 0;
}

qint32 ctrlSearchDocs::fncMailSelected()
{
    QStringList missing;
    const QList<DocActions::Located> located =
        DocActions::fncLocate(m_connection, selectedDocuments(), m_documentPath, missing, PromptService::instance());
    // Reported before mailing, so the user knows what is left out; the documents that were located
    // are still mailed.
    DocActions::fncReportMissing(missing, m_translate, PromptService::instance());
    if (located.isEmpty())
        return 0;
    return DocActions::fncMailDocuments(m_connection, located, m_translate, PromptService::instance());
}

qint32 ctrlSearchDocs::fncOpenSelectedDossiers()
{
    // The two lists run side by side: entry i of both comes from the same selected row.
    QList<DocSearch::RowKey> keys;
    QStringList tabs;
    for (const int row : selectedRows(m_grid)) {
        keys << DocSearch::fncParseRowKey(m_gridModel->key(row));
        tabs << m_gridModel->cell(row, GridTab).toString();
    }
    // Which dossiers to open is worked out from all keys together, then the signal goes out once
    // for each of them.
    for (const DocSearch::DossierToOpen &dossier : DocSearch::fncDossiersToOpen(keys, tabs))
        fncRaiseOpenDossier(QString::number(dossier.refId), dossier.typeName, dossier.tabDescription);
    return 0;
}

qint32 ctrlSearchDocs::fncRaiseOpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTab)
{
    Q_EMIT OpenDossier(prmKey, prmType, prmTab);
    return 0;
}

void ctrlSearchDocs::cmdDate_Click(int prmIndex)
{
    // One calendar serves both boxes; dateSelected reads this index to know which box to fill.
    m_dateIndex = prmIndex;
    // closeDateScreen sets the pointer to null, so the calendar and its connections are made anew
    // after each closing.
    if (!m_dateScreen) {
        m_dateScreen = new frmDate(this);
        connect(m_dateScreen, &frmDate::DateSelected, this, &ctrlSearchDocs::dateSelected);
        connect(m_dateScreen, &frmDate::LostFocus, this, &ctrlSearchDocs::closeDateScreen);
    }
    QLineEdit *box = m_meDate[prmIndex];
    // The calendar opens on a whole date typed in the box; anything else
    // in it is no date and goes, and the calendar opens on today.
    const qint32 typed = box->text().size() == 10 ? DocSearch::fncDateNumber(box->text()) : 0;
    if (typed != 0) {
        m_dateScreen->setSelDate(QString::number(typed));
    } else {
        box->clear();
        m_dateScreen->setSelDate(QStringLiteral("now"));
    }
    // The lower left corner of the box, in screen coordinates, so the calendar opens right below
    // it.
    m_dateScreen->move(box->mapToGlobal(QPoint(0, box->height())));
    m_dateScreen->show();
    m_dateScreen->activateWindow();
}

void ctrlSearchDocs::dateSelected(const QString &prmDate)
{
    const QString shown = SimpelFunc::fncFormatDate(prmDate);
    m_meDate[m_dateIndex]->setText(shown);
    // A from-date fills an empty until-date as well, so one choice searches a single day. An
    // until-date already entered stays.
    if (m_dateIndex == 0 && m_meDate[1]->text().isEmpty())
        m_meDate[1]->setText(shown);
    closeDateScreen();
}

void ctrlSearchDocs::closeDateScreen()
{
    if (!m_dateScreen)
        return;
    m_dateScreen->hide();
    // The calendar's own signals lead here. Deleting it at once would destroy the sender while it
    // is still emitting.
    m_dateScreen->deleteLater();
    m_dateScreen = nullptr;
}

void ctrlSearchDocs::layoutGrids()
{
    const QWidget *host = window();
    // A minimized window gives no useful width to divide.
    if (host && host->isMinimized())
        return;
    // The frame's layout places the grids; their columns follow the width.
    const int width = m_grdResult->width();
    if (width <= 0)
        return;
    const int columns = ResultDescription;
    // The shares add up to 0.94: a grid 1000 pixels wide gets columns of 450, 80, 160 and 250,
    // which leaves 60 free.
    for (int i = 0; i < 4; ++i)
        m_grdResult->setColumnWidth(columns + i, int(width * kResultShares[i]));
}

QSize ctrlSearchDocs::minimumSizeHint() const
{
    // The frame's layout knows how wide the captions are in the current language, so the window
    // cannot shrink until they are cut off.
    return m_frame->minimumSizeHint();
}

void ctrlSearchDocs::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The splitter is in no layout of this widget and has to be given its size by hand.
    m_split->setGeometry(rect());
    layoutGrids();
}

bool ctrlSearchDocs::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_frame && event->type() == QEvent::Resize)
        layoutGrids();
    // The event is only observed; passing it to the base class lets the frame still handle its own
    // resize.
    return QWidget::eventFilter(watched, event);
}
