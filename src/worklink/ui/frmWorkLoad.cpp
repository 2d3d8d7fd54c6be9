/*
 * Shows the open dossiers in a grid, with a type chooser above it and a refresh button below.
 * m_logic holds the rows, the chooser's entries and the sorting, and the window passes the user's
 * actions on to it. Results come back through two signals: chooserChanged runs fillChooser, and
 * gridChanged runs showGrid, which picks between the grid, the not-found label and an error
 * message. Sorting differs, since its result is returned straight to the header's click handler.
 */
#include "frmWorkLoad.h"

#include "DeferredIconStyle.h"
#include "PromptService.h"
#include "Twips.h"
#include "clsTranslate.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QResizeEvent>
#include <QStyle>
#include <QTableView>
#include <QToolButton>

namespace {

// Each value is converted by itself, at 15 twips to the pixel: (360, 360, 1215, 255) becomes a
// place of 24, 24 and a size of 81 by 17.
QRect twipRect(int left, int top, int width, int height)
{
    return QRect(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

} // namespace

frmWorkLoad::frmWorkLoad(PromptService &prmPrompts, QWidget *parent) : QWidget(parent), m_prompts(prmPrompts)
{
    setObjectName(QStringLiteral("frmWorkLoad"));
    setWindowTitle(QStringLiteral("Dossiers die nog niet volledig afgehandeld zijn"));
    m_frmForm = new QGroupBox(QStringLiteral("Openstaande dossiers"), this);
    m_frmForm->setObjectName(QStringLiteral("frmForm"));
    m_frmForm->setGeometry(twipRect(0, 0, 10335, 5295));
    m_lblTypes = new QLabel(QStringLiteral("Dosiertype:"), m_frmForm);
    m_lblTypes->setObjectName(QStringLiteral("lblTypes"));
    m_lblTypes->setGeometry(twipRect(360, 360, 1215, 255));
    m_cmbTypes = new QComboBox(m_frmForm);
    m_cmbTypes->setObjectName(QStringLiteral("cmbTypes"));
    m_cmbTypes->setGeometry(twipRect(1440, 360, 1935, 315));
    m_lblTypes->setBuddy(m_cmbTypes);
    m_grdDossiers = new QTableView(m_frmForm);
    m_grdDossiers->setObjectName(QStringLiteral("grdDossiers"));
    m_grdDossiers->setGeometry(twipRect(120, 840, 10215, 4335));
    // The view does not take over the model, which stays the logic's.
    m_grdDossiers->setModel(m_logic.model());
    m_grdDossiers->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdDossiers->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdDossiers->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdDossiers->verticalHeader()->hide();
    m_grdDossiers->horizontalHeader()->setSectionsClickable(true);
    // A caption wider than its fifth of the grid keeps its start in view.
    m_grdDossiers->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_lblNotFound = new QLabel(QStringLiteral("Geen openstaande dossiers gevonden."), m_frmForm);
    m_lblNotFound->setObjectName(QStringLiteral("lblNotFound"));
    // Starts at the same height in the frame as the grid, 840 twips down; showGrid decides what is
    // seen there.
    m_lblNotFound->setGeometry(twipRect(240, 840, 9255, 1455));
    m_lblNotFound->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblNotFound->setWordWrap(true);
    m_lblNotFound->hide();
    m_cmdrefresh = new QToolButton(this);
    m_cmdrefresh->setObjectName(QStringLiteral("cmdrefresh"));
    m_cmdrefresh->setGeometry(twipRect(4800, 5400, 735, 615));
    // The icon is twelve pixels smaller than the button each way: 735 by 615 twips is 49 by 41
    // pixels, so the icon is 37 by 29.
    m_cmdrefresh->setIconSize(QSize(twips::toPixels(735) - 12, twips::toPixels(615) - 12));
    // The style looks its icons up in the desktop's icon themes, a walk
    // through folders that the program's start would otherwise wait for:
    // the window is made with the main window and shown far later, if at
    // all.
    m_cmdrefresh->setIcon(deferredIcon([button = QPointer<QToolButton>(m_cmdrefresh)] {
        // The QPointer turns null when the button is destroyed, so a late lookup gives an empty
        // icon instead of reaching through a dead pointer.
        return button ? button->style()->standardIcon(QStyle::SP_BrowserReload) : QIcon();
    }));
    // Makes this a window of its own even when it has a parent.
    setWindowFlag(Qt::Window);
    resize(twips::toPixels(10425), twips::toPixels(6060));

    connect(&m_logic, &WorkLoad::chooserChanged, this, &frmWorkLoad::fillChooser);
    connect(&m_logic, &WorkLoad::gridChanged, this, &frmWorkLoad::showGrid);
    // activated comes only from a choice by the user, unlike currentIndexChanged, which
    // setCurrentIndex would also set off.
    connect(m_cmbTypes, &QComboBox::activated, this, [this](int index) {
        m_logic.fncChooseType(index);
    });
    connect(m_grdDossiers->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // A refused sort leaves the rows and their captions; it says why.
        if (const DbError refused = m_logic.fncSortColumn(section); refused.isError()) {
            showError(m_prompts, QStringLiteral("fncSortColumn"), refused.description, refused.number);
            return;
        }
        // The sort has succeeded here; the view must hear of the changed captions before
        // layoutColumns measures them.
        m_logic.model()->headersChanged();
        // The sort mark lengthens the caption.
        layoutColumns();
    });
    connect(m_grdDossiers, &QTableView::doubleClicked, this, [this](const QModelIndex &index) {
        // An invalid index is passed on as -1, a number no row has.
        m_logic.fncOpenDossier(index.isValid() ? index.row() : -1);
    });
    connect(m_cmdrefresh, &QToolButton::clicked, this, &frmWorkLoad::fncRefresh);
}

frmWorkLoad::~frmWorkLoad() = default;

void frmWorkLoad::setContext(const AppContext &prmContext)
{
    m_logic.setContext(prmContext);
    m_translate = prmContext.translate;
    // The logic has its context by now either way; without a translator the captions keep the text
    // they have.
    if (!m_translate)
        return;
    setWindowTitle(m_translate->GetText(QStringLiteral("Dossiers die nog niet volledig afgehandeld zijn")));
    // The frame and its labels speak the user's language too.
    m_frmForm->setTitle(m_translate->GetText(QStringLiteral("Openstaande dossiers")));
    m_lblTypes->setText(m_translate->GetText(QStringLiteral("Dosiertype:")));
    m_lblNotFound->setText(m_translate->GetText(QStringLiteral("Geen openstaande dossiers gevonden.")));
    m_grdDossiers->setToolTip(m_translate->GetText(QStringLiteral("Dubbelklik op een regel om het dossier te openen")));
    m_cmdrefresh->setToolTip(m_translate->GetText(QStringLiteral("Ververs de workload")));
}

void frmWorkLoad::FillForm()
{
    m_logic.FillForm();
}

qint32 frmWorkLoad::fncRefresh()
{
    return m_logic.fncRefresh();
}

void frmWorkLoad::fillChooser()
{
    // The chooser mirrors the logic's entries; picking one is the user's
    // doing only when it comes from the box itself.
    const QSignalBlocker blocker(m_cmbTypes);
    // The entries are rebuilt only when their number differs; otherwise only the selection is set.
    if (m_cmbTypes->count() != m_logic.chooser().size()) {
        m_cmbTypes->clear();
        m_cmbTypes->addItems(m_logic.chooser());
    }
    // Set after the refill, because clear drops the current index and addItems on an empty box
    // selects the first entry.
    m_cmbTypes->setCurrentIndex(m_logic.chosen());
}

// Three outcomes: without an error the grid shows and its columns are laid out; NotFound shows the
// label and no message, since an empty workload is an ordinary result; any other error is reported
// in a message.
void frmWorkLoad::showGrid(const DbError &prmFill)
{
    const bool notFound = prmFill.number == WorkLoad::NotFound;
    m_grdDossiers->setVisible(!prmFill.isError());
    m_lblNotFound->setVisible(notFound);
    if (!prmFill.isError())
        layoutColumns();
    else if (!notFound)
        showError(m_prompts, QStringLiteral("fncFillGrid"), prmFill.description, prmFill.number);
}

// Gives the visible columns an equal share of the grid, which fncColumnWidth works out in twips,
// hence the conversion both ways. With a share of 120 pixels, a caption that needs 140 gets 140,
// so the columns together can be wider than the grid. A share of 0 or less leaves the widths as
// they are.
void frmWorkLoad::layoutColumns()
{
    const int width = twips::toPixels(WorkLoad::fncColumnWidth(twips::fromPixels(m_grdDossiers->width())));
    const QHeaderView *header = m_grdDossiers->horizontalHeader();
    for (int column = 0; column < WorkLoad::ColumnCount; ++column) {
        m_grdDossiers->setColumnHidden(column, m_logic.isColumnHidden(column));
        // Never narrower than its caption with the sort mark.
        if (width > 0 && !m_logic.isColumnHidden(column))
            m_grdDossiers->setColumnWidth(column, qMax(width, header->sectionSizeHint(column)));
    }
}

// Works from the outside in, since the grid's size is taken from the frame's. At 695 pixels wide
// the frame, at x 0, gets 695 and the grid, at x 8, gets 695 - 16 = 679. Each step is skipped when
// its result is not above 0, so in a very small window that part keeps its last size or place.
void frmWorkLoad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QRect inner = rect();
    const int frameWidth = inner.width() - 2 * m_frmForm->x();
    if (frameWidth > 0)
        m_frmForm->resize(frameWidth, m_frmForm->height());
    const int gridWidth = m_frmForm->width() - 2 * m_grdDossiers->x();
    if (gridWidth > 0)
        m_grdDossiers->resize(gridWidth, m_grdDossiers->height());
    const int gap = twips::toPixels(25);
    const int buttonTop = inner.height() - m_cmdrefresh->height() - gap;
    if (buttonTop > 0)
        m_cmdrefresh->move(m_cmdrefresh->x(), buttonTop);
    // The same value as buttonTop: the frame starts at 0, so it ends where the button begins.
    const int frameHeight = inner.height() - m_cmdrefresh->height() - gap;
    if (frameHeight > 0)
        m_frmForm->resize(m_frmForm->width(), frameHeight);
    // The room left under the grid equals its left margin: the frame's height less 56 pixels above
    // and 8 below.
    const int gridHeight = m_frmForm->height() - m_grdDossiers->y() - m_grdDossiers->x();
    if (gridHeight > 0)
        m_grdDossiers->resize(m_grdDossiers->width(), gridHeight);
}
