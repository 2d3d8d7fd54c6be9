/*
 * Lets a person search the dossiers of one type by typing in boxes, one for each indexed field,
 * and choose a row from the grid. The caller sets the context first, because setDossierType and
 * PaintForm read settings through its connection; PaintForm then builds the boxes and columns. A
 * changed box runs fncRunSearch, which turns the texts into a condition for the model, sorts, and
 * puts the grid on its first row. The choice leaves through signals, and Unload stores the
 * placement and returns the window to its unpainted state. The flags m_painting and m_painted keep
 * searches from running while the boxes are being changed or before the window is painted.
 */
#include "frmSearch.h"

#include "DossierSearchModel.h"
#include "DossierUiHelpers.h"
#include "General.h"
#include "SimpelFunc.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "modScreenFunc_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSizeGrip>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kSearchSection = QStringLiteral("Search");

// The design, in twips.
constexpr int kLabelLeft = 120, kLabelTop = 240, kLabelWidth = 2040, kBoxHeight = 315;
constexpr int kBoxLeft = 2220, kBoxWidth = 4200;
constexpr int kGridLeft = 120, kGridTop = 720, kGridWidth = 6255, kGridHeight = 4095;
constexpr int kButtonWidth = 1000, kButtonHeight = 375;
constexpr int kGripWidth = 735, kGripHeight = 255;
constexpr int kFormWidth = 8805, kFormHeight = 5865;
// The placement a type has before its window was ever closed.
constexpr int kDefaultTop = 0, kDefaultLeft = 0, kDefaultHeight = 6500, kDefaultWidth = 8900;

using dossierui::twipsRect;

QString placementKey(const QString &word, const QString &type)
{
    // The word and the type's key without a separator; the settings store
    // keeps a slash or backslash in the key as a character.
    return word + type;
}

} // namespace

frmSearch::frmSearch(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_menuBar(new QMenuBar(this))
    , m_mnuOptions(new QMenu(QStringLiteral("Opties"), m_menuBar))
    , m_mnuShowAll(new QAction(QStringLiteral("Alle records tonen"), this))
    , m_mnuLeaveCabOpen(new QAction(QStringLiteral("Kast open laten staan na kiezen dossier"), this))
    , m_mnuMarkForCopy(new QAction(QStringLiteral("Markeer voor kopieren"), this))
    , m_client(new QWidget(this))
    , m_frmAll(new QGroupBox(m_client))
    , m_grid(new QTableView(m_frmAll))
    , m_cmdSelect(new QPushButton(QStringLiteral("Selecteer"), m_client))
    , m_cmdNew(new QPushButton(QStringLiteral("Nieuw"), m_client))
    , m_cmdCancel(new QPushButton(QStringLiteral("Annuleer"), m_client))
    , m_lblStatusBar(new QLabel(m_client))
    , m_lblFakeSize(new QSizeGrip(m_client))
    , m_model(new DossierSearchModel(this))
{
    setObjectName(QStringLiteral("frmSearch"));
    setWindowTitle(QStringLiteral("Zoeken dossier"));

    m_mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    m_mnuShowAll->setObjectName(QStringLiteral("mnuShowAll"));
    m_mnuShowAll->setCheckable(true);
    m_mnuLeaveCabOpen->setObjectName(QStringLiteral("mnuLeaveCabOpen"));
    m_mnuLeaveCabOpen->setCheckable(true);
    m_mnuMarkForCopy->setObjectName(QStringLiteral("mnuMarkForCopy"));
    m_mnuMarkForCopy->setVisible(false);
    m_mnuOptions->addAction(m_mnuShowAll);
    m_mnuOptions->addAction(m_mnuLeaveCabOpen);
    m_menuBar->addMenu(m_mnuOptions);
    m_menuBar->addAction(m_mnuMarkForCopy);
    // The Dutch captions are kept per control as the source for translateCaptions. Translating the
    // shown text instead would fail the second time, when it is no longer Dutch.
    for (QObject *control : std::initializer_list<QObject *>{m_mnuShowAll, m_mnuLeaveCabOpen, m_mnuMarkForCopy,
                                                             m_cmdSelect, m_cmdNew, m_cmdCancel})
        m_dutch.insert(control, control->property("text").toString());
    m_dutch.insert(m_mnuOptions, m_mnuOptions->title());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_client);

    m_frmAll->setObjectName(QStringLiteral("frmAll"));
    m_frmAll->setGeometry(twipsRect(0, 0, 8775, 4695));
    // The first box must exist before the focus proxy is set below. It is never removed later,
    // since removeSurplusBoxes is called with at least 1.
    addSearchBox();

    m_grid->setObjectName(QStringLiteral("DataGrid1"));
    m_grid->setGeometry(twipsRect(kGridLeft, kGridTop, kGridWidth, kGridHeight));
    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->verticalHeader()->hide();
    // The view does not sort by itself: a click on a header goes to fncSortOnColumn, which passes
    // the order to the model.
    m_grid->setSortingEnabled(false);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this, &frmSearch::fncSortOnColumn);
    connect(m_grid, &QTableView::doubleClicked, this, [this] { chooseRow(); });

    for (QPushButton *button : {m_cmdSelect, m_cmdNew, m_cmdCancel})
        button->resize(twips::toPixels(kButtonWidth), twips::toPixels(kButtonHeight));
    m_cmdSelect->setObjectName(QStringLiteral("cmdSelect"));
    m_cmdNew->setObjectName(QStringLiteral("cmdNew"));
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdNew->setEnabled(false);
    m_lblStatusBar->setObjectName(QStringLiteral("lblStatusBar"));
    m_lblStatusBar->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_lblFakeSize->setObjectName(QStringLiteral("lblFakeSize"));
    m_lblFakeSize->resize(twips::toPixels(kGripWidth), twips::toPixels(kGripHeight));

    connect(m_cmdSelect, &QPushButton::clicked, this, [this] { chooseRow(); });
    connect(m_cmdNew, &QPushButton::clicked, this, &frmSearch::cmdNew_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &frmSearch::cmdCancel_Click);
    connect(m_mnuMarkForCopy, &QAction::triggered, this, &frmSearch::mnuMarkForCopy_Click);
    connect(m_mnuShowAll, &QAction::triggered, this, &frmSearch::mnuShowAll_Click);
    connect(m_mnuLeaveCabOpen, &QAction::triggered, this, &frmSearch::mnuLeaveCabOpen_Click);
    // The count may become known after the search has returned; the status line is then filled by
    // this signal.
    connect(m_model, &DossierSearchModel::counted, this, &frmSearch::showStatus);

    // The client area reports its own resizing through eventFilter, which calls layoutForm.
    m_client->installEventFilter(this);
    // Whoever gives the window the focus gives it to the first box.
    setFocusProxy(txtText(1));
    resize(twips::toPixels(kFormWidth), twips::toPixels(kFormHeight));
}

frmSearch::~frmSearch() = default;

// Labels and boxes are numbered from 1; a number outside the present boxes gives null.
QLabel *frmSearch::lblText(int prmIndex) const
{
    return prmIndex >= 1 && prmIndex <= m_lblText.size() ? m_lblText.at(prmIndex - 1) : nullptr;
}

QLineEdit *frmSearch::txtText(int prmIndex) const
{
    return prmIndex >= 1 && prmIndex <= m_txtText.size() ? m_txtText.at(prmIndex - 1) : nullptr;
}

QString frmSearch::setting(const QString &key, const QString &otherwise) const
{
    return General::fncGetSetting(glbRegAppl, kSearchSection, key, otherwise, m_connection).toString();
}

// Captions do not change here. PaintForm translates them once, and again only after Unload has
// reset m_translated.
void frmSearch::setContext(const AppContext &prmContext)
{
    m_translate = prmContext.translate;
    m_connection = prmContext.connection;
    m_model->setDbConnection(m_connection);
}

// Restores the placement kept for this type, which is stored in twips under keys that end in the
// type. The type is assigned first because the lambda builds its keys from the member.
void frmSearch::setDossierType(const QString &prmType)
{
    m_dossierType = prmType;
    const auto stored = [this](const QString &word, int otherwise) {
        bool ok = false;
        const double value = setting(placementKey(word, m_dossierType), QString::number(otherwise)).toDouble(&ok);
        // A stored text that is not a number falls back to the default; a fraction is rounded.
        return ok ? qRound(value) : otherwise;
    };
    const int top = stored(QStringLiteral("Top"), kDefaultTop);
    const int left = stored(QStringLiteral("Left"), kDefaultLeft);
    const int height = stored(QStringLiteral("Height"), kDefaultHeight);
    const int width = stored(QStringLiteral("Width"), kDefaultWidth);
    // The stored rectangle is the window's outer one; the window's own is
    // inside the frame, as it was the last time the window was seen (a
    // window that opens and closes must not creep or grow).
    const QRect outer(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
    if (m_frameMargins.isNull()) {
        // Never seen yet: the window system puts the frame where the window
        // is moved to.
        move(outer.topLeft());
        resize(outer.size());
    } else {
        // Subtracting the margins turns the outer rectangle into the inner one. With margins of 8
        // left, right and below and 31 above, an outer 600 by 400 at (100, 100) becomes 584 by 361
        // at (108, 131). Unload adds the same margins again before saving.
        setGeometry(outer - m_frameMargins);
    }
    modScreenFunc::fncKeepFormOnScreen(this);
}

void frmSearch::setAllowNew(bool prmAllowNew)
{
    m_allowNew = prmAllowNew;
    m_cmdNew->setEnabled(prmAllowNew);
}

void frmSearch::setAllowCopyToLocal(bool prmAllowCopyToLocal)
{
    m_allowCopyToLocal = prmAllowCopyToLocal;
    m_mnuMarkForCopy->setVisible(prmAllowCopyToLocal);
}

QString frmSearch::Sql() const
{
    // Empty until the window is painted, unless the base statement was replaced; fncRunSearch
    // takes an empty statement as the sign not to search.
    return m_painted || m_model->query().baseReplaced() ? m_model->query().baseStatement() : QString();
}

void frmSearch::setSql(const QString &prmSql)
{
    m_model->setBaseStatement(prmSql);
}

// Needs a translator; PaintForm checks for one before calling.
void frmSearch::translateCaptions()
{
    setWindowTitle(m_translate->GetText(QStringLiteral("Zoeken dossier")));
    for (auto it = m_dutch.constBegin(); it != m_dutch.constEnd(); ++it) {
        const QString translated = m_translate->GetText(it.value());
        // A menu keeps its caption in its title and has no text property, so it is handled apart
        // from the actions and buttons.
        if (auto *menu = qobject_cast<QMenu *>(it.key()))
            menu->setTitle(translated);
        else
            it.key()->setProperty("text", translated);
    }
}

// Builds the window for the current type and fields. It may run again for another type without an
// Unload in between, so it resets boxes, headers and sort state itself.
void frmSearch::PaintForm()
{
    if (m_translate && !m_translated) {
        m_translated = true;
        translateCaptions();
    }
    // Clearing the boxes below emits textChanged; the flag keeps each of those from starting a
    // search.
    m_painting = true;

    // The window always searches the dossier records. A shared setting
    // SearchExtra<type>/SearchQuery once switched it to an outside source
    // whose statement could never run (no FROM, a trailing comma); it is
    // not read.
    //
    // Grid column k and box k belong to the k-th search field; field n
    // is shown from value column n.
    QList<qint32> numbers;
    QStringList captions;
    for (int n = 1; n <= m_fields.size(); ++n) {
        // Fields that are not indexed get no box and no column. If fields 1 and 3 of three are
        // indexed, numbers becomes 1, 3 and the second box belongs to field 3.
        if (m_fields.at(n - 1).FieldIsIndex() != 1)
            continue;
        numbers << n;
        captions << m_fields.at(n - 1).FieldDescription();
    }
    m_searchFields = int(numbers.size());
    m_model->setSearchColumns(m_dossierType, numbers);
    m_model->setHeaderData(0, Qt::Horizontal, QStringLiteral("RefId"));
    // Boxes of a type searched before would otherwise stay on the window.
    removeSurplusBoxes(qMax(1, m_searchFields));
    for (int k = 1; k <= m_searchFields; ++k) {
        m_model->setHeaderData(k, Qt::Horizontal, captions.at(k - 1));
        fncAddSearchField(k);
        lblText(k)->setText(captions.at(k - 1));
        txtText(k)->clear();
    }
    // Without search fields the first box stays, with an empty label, and the grid returns to its
    // design position. Otherwise fncAddSearchField has set that position.
    if (m_searchFields == 0) {
        lblText(1)->clear();
        txtText(1)->clear();
        m_gridTop = kGridTop;
        layoutForm();
    }
    // The Tab key goes through the boxes in order and then to the grid; new boxes would otherwise
    // come after the controls made earlier.
    QWidget *previous = txtText(1);
    for (int k = 2; k <= searchBoxCount(); ++k) {
        setTabOrder(previous, txtText(k));
        previous = txtText(k);
    }
    setTabOrder(previous, m_grid);
    // Must be set before the search below, because Sql() gives an empty statement for an unpainted
    // window.
    m_painted = true;

    // Column 0 holds the RefId and stays hidden; columns from 1 on are the search fields.
    for (int column = 0; column < m_model->columnCount(); ++column)
        m_grid->setColumnHidden(column, column == 0);
    setWindowTitle(translatedText(m_translate, QStringLiteral("Zoeken dossiers type:")) + QLatin1Char(' ')
                   + m_dossierDescription);

    // Column 0 stands for no sorting yet, so the next search marks the first column. The headers
    // were set anew above and carry no marker.
    m_sortColumn = 0;
    m_sortDescending = false;

    // The grid has its size only once the window shows: until then the
    // widths wait.
    m_fitPending = true;
    if (isVisible())
        fitColumns();

    m_lblStatusBar->clear();
    const bool showAll = setting(QStringLiteral("DefaultShowAll"), QStringLiteral("0")) == QLatin1String("1");
    // setChecked does not emit triggered, so restoring the choice neither saves it again nor
    // starts a search of its own.
    m_mnuShowAll->setChecked(showAll);
    if (showAll)
        fncRunSearch();
    m_mnuLeaveCabOpen->setChecked(setting(QStringLiteral("LeaveCabOpen"), QStringLiteral("0")) == QLatin1String("1"));
    m_painting = false;
}

void frmSearch::fitColumns()
{
    m_fitPending = false;
    if (m_searchFields <= 0)
        return;
    // The share of a grid whose rows need its vertical scroll bar: fitted
    // while a short result leaves the bar out, the columns would overflow a
    // longer one, and every keystroke would bring a horizontal bar and
    // take it away again.
    const QScrollBar *bar = m_grid->verticalScrollBar();
    // The viewport is already narrower while the bar shows, so its width is subtracted only when
    // it is hidden. A viewport of 617 pixels and a bar of 17 leave 600, or 200 for each of three
    // columns. The division rounds down, so the columns cannot exceed the room.
    const int room = m_grid->viewport()->width() - (bar->isVisible() ? 0 : bar->sizeHint().width());
    const int width = room / m_searchFields;
    for (int k = 1; k <= m_searchFields; ++k)
        m_grid->setColumnWidth(k, width);
}

void frmSearch::addSearchBox()
{
    // Box k stands (k - 1) box heights and a little below the first one.
    const int top = kLabelTop + int(m_txtText.size()) * (kBoxHeight + 10);
    auto *label = new QLabel(m_frmAll);
    label->setObjectName(QStringLiteral("lblText"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold(QStringLiteral("Arial"));
    bold.setPointSizeF(8.25);
    bold.setBold(true);
    label->setFont(bold);
    label->setGeometry(twipsRect(kLabelLeft, top, kLabelWidth, kBoxHeight));
    auto *box = new QLineEdit(m_frmAll);
    box->setObjectName(QStringLiteral("txtText"));
    box->setGeometry(twipsRect(kBoxLeft, top, kBoxWidth, kBoxHeight));
    // Each change of the text searches at once, also when the code sets it; itemsIntoBoxes depends
    // on that.
    connect(box, &QLineEdit::textChanged, this, [this] {
        if (!m_painting)
            fncRunSearch();
    });
    // The filter catches the Up and Down keys, which move the focus to the grid.
    box->installEventFilter(this);
    // Label and box are added together, and removed together, so that the same number finds both.
    m_lblText << label;
    m_txtText << box;
}

// Removes from the end, so the numbers of the boxes that stay do not change. Deleting a box also
// ends its connections and its event filter.
void frmSearch::removeSurplusBoxes(int keep)
{
    while (m_txtText.size() > keep) {
        delete m_txtText.takeLast();
        delete m_lblText.takeLast();
    }
}

// Adds boxes until box prmIndex exists and puts the grid right below it. Boxes that exist already
// are kept.
void frmSearch::fncAddSearchField(int prmIndex)
{
    if (prmIndex < 1)
        return;
    while (prmIndex > 1 && m_txtText.size() < prmIndex) {
        addSearchBox();
        // A child added to a window that already shows stays hidden until it is shown explicitly.
        m_lblText.last()->show();
        m_txtText.last()->show();
    }
    if (prmIndex > m_txtText.size())
        return;
    // For box 3 this is 240 + 2 * 325 + 315 + 50 = 1255 twips: the box's bottom plus a small gap.
    m_gridTop = kLabelTop + (prmIndex - 1) * (kBoxHeight + 10) + kBoxHeight + 50;
    layoutForm();
}

// Computes positions in twips from the client's size: the grip and status line at the bottom, the
// grid in the room above, and the buttons in the gap between. It runs on a resize, on showing and
// when the grid's top changes.
void frmSearch::layoutForm()
{
    const int width = twips::fromPixels(m_client->width());
    const int height = twips::fromPixels(m_client->height());
    const int gripLeft = width - (kGripWidth + 40);
    const int gripTop = height - (kGripHeight + 40);
    m_lblFakeSize->setGeometry(twipsRect(gripLeft, gripTop, kGripWidth, kGripHeight));
    const int statusHeight = kGripHeight + 30;
    m_lblStatusBar->setGeometry(twipsRect(0, height - statusHeight, width - kGripWidth, statusHeight));

    QRect grid = m_grid->geometry();
    grid.moveTop(twips::toPixels(m_gridTop));
    QRect frame = m_frmAll->geometry();
    // In a window too narrow or too low for the grid, the last usable width or height stays, so no
    // negative size is set.
    if (width - kGridLeft - 80 > 0) {
        grid.setWidth(twips::toPixels(width - kGridLeft - 80));
        frame.setWidth(twips::toPixels(width));
    }
    // With the design height of 5865 and the grid at 720 this leaves 5865 - 720 - 80 - 510 - 285 =
    // 4270 twips. The 510, two grip heights, is room for the buttons.
    const int gridHeight = height - m_gridTop - 80 - 2 * kGripHeight - statusHeight;
    if (gridHeight > 0) {
        grid.setHeight(twips::toPixels(gridHeight));
        frame.setHeight(twips::toPixels(m_gridTop + gridHeight + 60));
    }
    m_grid->setGeometry(grid);
    m_frmAll->setGeometry(frame);

    // QRect::bottom() is the last row inside the rectangle, hence the 1 for the edge below it.
    const int frameBottom = twips::fromPixels(frame.bottom() + 1);
    // Centres the buttons between the frame and the grip. In the same example the frame ends at
    // 5050 and the grip starts at 5570, so the top is 5050 + 145 / 2 = 5122, rounded down.
    const int buttonTop = frameBottom + (gripTop - frameBottom - kButtonHeight) / 2;
    // A caption longer than the design's button, in another language,
    // widens its button.
    for (QPushButton *button : {m_cmdSelect, m_cmdNew, m_cmdCancel}) {
        const int pad = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                        + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        // The ampersand marks a shortcut and takes no room. It is removed from a copy, so the
        // caption itself keeps it.
        const int needed = button->fontMetrics().horizontalAdvance(button->text().remove(QLatin1Char('&'))) + pad;
        // Starts from the design width each time, so a button also shrinks back when its caption
        // gets shorter.
        button->resize(qMax(twips::toPixels(kButtonWidth), needed), button->height());
    }
    const int top = twips::toPixels(buttonTop);
    m_cmdSelect->move(twips::toPixels(180), top);
    // Placed by its right edge, so a wider caption grows to the left and keeps clear of the grip's
    // column.
    m_cmdCancel->move(twips::toPixels(width - 180 - kGripWidth) - m_cmdCancel->width(), top);
    m_cmdNew->move((m_client->width() - m_cmdNew->width()) / 2, top);
}

// Runs the search for the present box texts. Typing, the show-all menu, painting and fncLoadData
// all come through here, and m_exact decides whether the condition asks for exact matches.
void frmSearch::fncRunSearch()
{
    m_lblStatusBar->clear();
    if (Sql().isEmpty())
        return;
    QStringList texts;
    // The texts are in box order, the order in which PaintForm gave the search columns to the
    // model.
    for (const QLineEdit *box : std::as_const(m_txtText))
        texts << box->text();
    const DossierSearchQuery::Condition condition =
        m_model->query().condition(texts, m_exact, m_mnuShowAll->isChecked());
    // When the condition lists no rows, the old result is released so that the grid does not show
    // dossiers for other texts.
    if (!condition.listsRows) {
        m_model->unbind();
        return;
    }
    // The first result is sorted on the first column; a later one keeps the
    // order its header shows.
    if (m_sortColumn == 0 && m_searchFields >= 1)
        setSortMarker(1);
    m_model->setSortOrder(m_sortColumn, m_sortDescending, false);
    m_model->search(condition);
    currentToFirstRow();
    showStatus();
}

void frmSearch::currentToFirstRow()
{
    // A grid bound to a new result stands on its first row, so that
    // "Selecteer" (and Enter) take the first dossier found; the row is not
    // selected for marking by that.
    if (m_model->rowCount() > 0)
        m_grid->selectionModel()->setCurrentIndex(m_model->index(0, qMin(1, m_model->columnCount() - 1)),
                                                  QItemSelectionModel::NoUpdate);
}

void frmSearch::showStatus()
{
    // No bound result, an unknown count and a count of 0 leave the line empty. The message for 0
    // dossiers comes from fncStartSearch alone.
    if (!m_model->isBound() || !m_model->countKnown() || m_model->resultCount() == 0) {
        m_lblStatusBar->clear();
        return;
    }
    const qint64 rows = m_model->resultCount();
    m_lblStatusBar->setText(translatedText(
        m_translate, rows == 1 ? QStringLiteral("$%$ dossier gevonden") : QStringLiteral("$%$ dossiers gevonden"),
        {QString::number(rows)}));
}

// The header text itself records the direction. A click on "A (oplopend)" makes it "A (aflopend)"
// and a second click turns it back; a click on column B strips the marker from A and gives "B
// (oplopend)". The markers are found by their translated text, so they must be looked up in the
// language that set them.
void frmSearch::setSortMarker(int column)
{
    const QString ascending = translatedText(m_translate, QStringLiteral("(oplopend)"));
    const QString descending = translatedText(m_translate, QStringLiteral("(aflopend)"));
    QString caption = m_model->headerData(column, Qt::Horizontal).toString();
    if (caption.contains(ascending)) {
        m_sortDescending = true;
        caption.replace(ascending, descending);
    } else if (caption.contains(descending)) {
        m_sortDescending = false;
        caption.replace(descending, ascending);
    } else {
        // The sorted column is one at a time: a marker on another column is cut off, together with
        // the space before it.
        for (int other = 1; other < m_model->columnCount(); ++other) {
            if (other == column)
                continue;
            const QString shown = m_model->headerData(other, Qt::Horizontal).toString();
            qsizetype at = shown.indexOf(ascending);
            if (at < 0)
                at = shown.indexOf(descending);
            if (at >= 0)
                m_model->setHeaderData(other, Qt::Horizontal, shown.left(at).trimmed());
        }
        m_sortDescending = false;
        caption += QLatin1Char(' ') + ascending;
    }
    m_model->setHeaderData(column, Qt::Horizontal, caption);
    m_sortColumn = column;
}

void frmSearch::fncSortOnColumn(int prmColumn)
{
    // The hidden column 0 and numbers past the last column are ignored.
    if (prmColumn < 1 || prmColumn >= m_model->columnCount())
        return;
    setSortMarker(prmColumn);
    m_model->setSortOrder(m_sortColumn, m_sortDescending);
    currentToFirstRow();
}

QString frmSearch::fncLoadData()
{
    fncRunSearch();
    return QString();
}

// Item k belongs to field k, so it goes into the box whose value column is k. If fields 1 and 3
// have boxes, "A;B;C" puts A in box 1 and C in box 2, and B is left out. Empty items leave their
// box as it was.
void frmSearch::itemsIntoBoxes(const QString &searchString, bool emptyFirst)
{
    const QString separator = QStringLiteral(";");
    const qint32 items = SimpelFunc::fncCountItems(searchString, separator);
    for (qint32 k = 1; k <= items; ++k) {
        const QString item = SimpelFunc::fncGetItem(searchString, k, separator).trimmed();
        if (item.isEmpty())
            continue;
        // An item for a field that is not searched on has no box.
        for (int box = 1; box <= m_searchFields && box <= searchBoxCount(); ++box) {
            if (m_model->query().columnValueNumber(box) != k)
                continue;
            // Setting the text a box already holds emits no textChanged. Emptying it first makes
            // the change real, so the search runs again.
            if (emptyFirst)
                txtText(box)->clear();
            txtText(box)->setText(item);
            break;
        }
    }
}

// Tries the pending search text twice: first for exact matches, then in the ordinary way. Exactly
// one row is chosen at once; otherwise the window shows with the second result. It returns 0 in
// each case.
qint32 frmSearch::fncStartSearch()
{
    if (m_searchString.trimmed().isEmpty())
        return 0;
    // A window the person sees stays shown while it searches: hidden
    // without its unload it would be left out of sight with its choice,
    // and the dossier it opens would not be the window that comes back.
    m_exact = true;
    itemsIntoBoxes(m_searchString, false);
    m_exact = false;
    const auto oneRow = [this] { return m_model->isBound() && m_model->rowCount() == 1; };
    if (oneRow()) {
        // Emptied before the choice is announced, so that showing the window again in response
        // does not start the same search.
        m_searchString.clear();
        chooseRow();
        return 0;
    }
    // The boxes still hold these items from the first pass, hence the emptying; without it no
    // ordinary search would run.
    itemsIntoBoxes(m_searchString, true);
    // Must come before show(), whose show event would otherwise queue this search once more.
    m_searchString.clear();
    if (oneRow()) {
        chooseRow();
    } else {
        show();
        raise();
        activateWindow();
        // The window shows because the key found no dossier: it says so.
        if (m_model->isBound() && m_model->rowCount() == 0)
            m_lblStatusBar->setText(
                translatedText(m_translate, QStringLiteral("$%$ dossiers gevonden"), {QStringLiteral("0")}));
    }
    return 0;
}

void frmSearch::chooseRow()
{
    if (!m_model->isBound() || m_model->rowCount() == 0)
        return;
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    // The id is read before Unload, which releases the result it comes from.
    m_id = m_model->value(current.row(), m_idField).toString();
    Q_EMIT RecordSelected(m_id, m_dossierType);
    // A window that is not visible, because it was never shown or a receiver of the signal closed
    // it, is not unloaded here.
    if (!m_mnuLeaveCabOpen->isChecked() && isVisible())
        Unload();
}

void frmSearch::cmdNew_Click()
{
    // The id "0" stands for a new dossier, while cmdCancel_Click leaves the id empty. The window
    // unloads before the signal goes out, unlike in chooseRow, and Unload keeps m_dossierType for
    // it.
    m_id = QStringLiteral("0");
    if (!m_mnuLeaveCabOpen->isChecked())
        Unload();
    Q_EMIT NewRequest(m_dossierType);
}

void frmSearch::cmdCancel_Click()
{
    m_id = QString();
    Unload();
    Q_EMIT Cancel();
}

void frmSearch::mnuMarkForCopy_Click()
{
    if (!m_model->isBound() || m_model->rowCount() == 0)
        return;
    // The rows are gathered before signals go out. Ranges of the selection can share a row, so
    // each row is added once and announced once. The current row alone does not count as selected.
    QList<int> rows;
    const QItemSelection selection = m_grid->selectionModel()->selection();
    for (const QItemSelectionRange &range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            if (!rows.contains(row))
                rows << row;
        }
    }
    for (const int row : std::as_const(rows))
        Q_EMIT MarkForCopy(m_model->value(row, m_idField).toString(), m_dossierType);
}

// A choice that cannot be kept (fncSaveSetting logs it) holds for this
// session.
void frmSearch::mnuShowAll_Click()
{
    (void)General::fncSaveSetting(glbRegAppl, kSearchSection, QStringLiteral("DefaultShowAll"),
                                  m_mnuShowAll->isChecked() ? QStringLiteral("1") : QStringLiteral("0"), m_connection);
    // The show-all choice is part of the condition, so the present texts are searched again.
    fncRunSearch();
}

void frmSearch::mnuLeaveCabOpen_Click()
{
    // best effort: as the choice above.
    (void)General::fncSaveSetting(glbRegAppl, kSearchSection, QStringLiteral("LeaveCabOpen"),
                                  m_mnuLeaveCabOpen->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                                  m_connection);
}

// Ends the use of the window without destroying it: the placement is saved, and the boxes, the
// result and the painted state are reset. PaintForm has to run before it can search its fields
// again.
void frmSearch::Unload()
{
    m_translated = false;
    // The frame can be measured only while the window shows; for a hidden window the margins
    // measured earlier are used.
    if (isVisible()) {
        const QRect frame = frameGeometry();
        const QRect inner = geometry();
        m_frameMargins = QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                                  frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    if (!m_dossierType.isEmpty()) {
        const QRect frame = geometry() + m_frameMargins;
        const QList<QPair<QString, int>> placement{{QStringLiteral("Top"), frame.y()},
                                                    {QStringLiteral("Left"), frame.x()},
                                                    {QStringLiteral("Height"), frame.height()},
                                                    {QStringLiteral("Width"), frame.width()}};
        // Values are saved in twips, as setDossierType reads them. The first one that fails ends
        // the loop, so the remaining ones keep their former values.
        for (const auto &[word, pixels] : placement) {
            if (General::fncSaveSetting(glbRegAppl, kSearchSection, placementKey(word, m_dossierType),
                                        QString::number(twips::fromPixels(pixels)), m_connection)
                != 0)
                break;
        }
    }
    // Loaded again, the window starts from its design: one empty box.
    m_painting = true;
    removeSurplusBoxes(1);
    txtText(1)->clear();
    m_painting = false;
    m_painted = false;
    m_model->unbind();
    m_lblStatusBar->clear();
    hide();
}

// Closing by the title bar saves and resets as the cancel button does, but emits no Cancel and
// leaves m_id as it was.
void frmSearch::closeEvent(QCloseEvent *event)
{
    Unload();
    event->accept();
}

void frmSearch::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Boxes or captions may have changed while the window was hidden, so the positions are
    // computed again.
    layoutForm();
    // The layout has given the grid its size only now.
    if (m_fitPending)
        QTimer::singleShot(0, this, [this] {
            if (m_fitPending)
                fitColumns();
        });
    // The quick-open bar shows the window with a pending search.
    if (!m_searchString.trimmed().isEmpty())
        QTimer::singleShot(0, this, [this] { fncStartSearch(); });
}

void frmSearch::showForSearch()
{
    // Read before show(), after which the window would count as visible in either case. A window
    // that was hidden gets its column fit and pending search from showEvent, so doing them here
    // too would run them twice.
    const bool shown = isVisible();
    show();
    raise();
    activateWindow();
    if (txtText(1))
        txtText(1)->setFocus();
    // A window that shows already gets no show event: its pending search
    // runs here, once the painting is done.
    if (shown) {
        if (m_fitPending)
            fitColumns();
        if (!m_searchString.trimmed().isEmpty())
            QTimer::singleShot(0, this, [this] { fncStartSearch(); });
    }
}

// Enter and Escape press the buttons rather than call their handlers, so the keys and the mouse
// take the same path. A line edit passes these keys on to its parent, so they work from the boxes
// too.
void frmSearch::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_cmdSelect->click();
        return;
    case Qt::Key_Escape:
        m_cmdCancel->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

bool frmSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_client && event->type() == QEvent::Resize) {
        layoutForm();
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // For a watched object that is no line edit the cast gives null, which the list of boxes
        // does not contain.
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && m_txtText.contains(qobject_cast<QLineEdit *>(watched))) {
            m_grid->setFocus();
            // The key is used up here: it moves the focus to the grid but does not also move the
            // current row.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
