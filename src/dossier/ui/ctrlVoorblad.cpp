/*
 * Draws the cover sheet and passes typing on to CoverSheet, which holds the record. When the sheet
 * reports recordShown, showRecord makes the rows it lacks, fills them and the memo, and lays
 * everything out; edits go back through setValue and setMemo, and saveVisibleChanged brings the
 * Save button in or out. Three nested frames do the scrolling: m_frmLine is the border,
 * m_frmVisible the part that shows, and m_frmPage the page that moves behind it. layoutSheet
 * computes in twips, and placeTwips turns the results into pixels.
 */
#include "ctrlVoorblad.h"

#include "DossierUiHelpers.h"
#include "Twips.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

// Rows, in twips.
constexpr int kLabelLeft = 0;
constexpr int kLabelWidth = 2040;
constexpr int kRowHeight = 315;
constexpr int kRowGap = 10;
constexpr int kTextLeft = 2220;
constexpr int kTextWidth = 3000;
constexpr int kFirstRowTop = 120;
constexpr int kMemoHeight = 1050;
constexpr int kButtonWidth = 1215;
constexpr int kButtonHeight = 375;
constexpr int kInset = 120;

// Rows count from 1: row 1 starts at 120, row 2 at 445 and row 3 at 770 twips.
int rowTop(qint32 n)
{
    return kFirstRowTop + (kRowHeight + kRowGap) * (n - 1);
}

} // namespace

ctrlVoorblad::ctrlVoorblad(QWidget *parent)
    : QWidget(parent)
    , m_sheet(new CoverSheet(PromptService::instance(), this))
    , m_frmLine(new QFrame(this))
    , m_frmVisible(new QFrame(m_frmLine))
    , m_frmPage(new QFrame(m_frmVisible))
    , m_txtMemo(new QPlainTextEdit(m_frmPage))
    , m_vScroll(new QScrollBar(Qt::Vertical, this))
    , m_cmdSave(new QPushButton(QStringLiteral("Opslaan"), this))
    , m_lblId(new QLabel(QStringLiteral("Id"), this))
    , m_txtId(new QLineEdit(this))
{
    setObjectName(QStringLiteral("ctrlVoorblad"));
    m_frmLine->setObjectName(QStringLiteral("frmLine"));
    m_frmLine->setFrameShape(QFrame::Box);
    m_frmVisible->setObjectName(QStringLiteral("frmVisible"));
    m_frmVisible->setFrameShape(QFrame::NoFrame);
    m_frmPage->setObjectName(QStringLiteral("frmPage"));
    m_frmPage->setFrameShape(QFrame::NoFrame);
    m_txtMemo->setObjectName(QStringLiteral("txtMemo"));
    m_txtMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_vScroll->setObjectName(QStringLiteral("vScroll"));
    m_vScroll->hide();
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdSave->hide();
    m_lblId->setObjectName(QStringLiteral("lblId"));
    m_lblId->hide();
    m_txtId->setObjectName(QStringLiteral("txtId"));
    m_txtId->setReadOnly(true);
    m_txtId->setStyleSheet(QStringLiteral("background: lightgrey"));
    m_txtId->hide();
    placeTwips(m_frmVisible, kInset, kInset, 5400, 3000);
    // Row 1 exists from the start, so fncPlaceMemo, which takes at least one row, has a text box
    // to begin the tab order with.
    fncLoadFieldRow(1);
    fncPlaceMemo();

    connect(m_sheet, &CoverSheet::recordShown, this, &ctrlVoorblad::showRecord);
    connect(m_sheet, &CoverSheet::saveVisibleChanged, this, &ctrlVoorblad::showSaveButton);
    connect(m_cmdSave, &QPushButton::clicked, this, &ctrlVoorblad::cmdSave_Click);
    // The bar counts in twips, so a value of 600 moves the page 600 twips up inside m_frmVisible.
    connect(m_vScroll, &QScrollBar::valueChanged, this,
            [this](int value) { m_frmPage->move(0, twips::toPixels(-value)); });
    connect(m_txtMemo, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_sheet->setMemo(m_txtMemo->toPlainText());
    });
}

ctrlVoorblad::~ctrlVoorblad() = default;

void ctrlVoorblad::placeTwips(QWidget *control, int left, int top, int width, int height)
{
    control->setGeometry(dossierui::twipsRect(left, top, width, height));
}

void ctrlVoorblad::setTranslate(clsTranslate *prmTranslate)
{
    m_sheet->setTranslate(prmTranslate);
    dossierui::translateCaptions(this, prmTranslate,
                                 {QStringLiteral("cmb"), QStringLiteral("lst"), QStringLiteral("prg"),
                                  QStringLiteral("img"), QStringLiteral("ctl"), QStringLiteral("txt"),
                                  QStringLiteral("vsc")},
                                 false);
}

// Adds rows until there are n and does not remove any; showRecord hides the ones a shorter record
// leaves over. Each text box captures its own row number, which is the number the sheet knows it
// by.
void ctrlVoorblad::fncLoadFieldRow(qint32 n)
{
    while (m_lblText.size() < n) {
        const qint32 row = qint32(m_lblText.size()) + 1;
        auto *label = new QLabel(m_frmPage);
        label->setObjectName(QStringLiteral("lblText"));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont font(QStringLiteral("Arial"));
        font.setPointSizeF(8.25);
        font.setBold(true);
        label->setFont(font);
        dossierui::markAsData(label);
        placeTwips(label, kLabelLeft, rowTop(row), kLabelWidth, kRowHeight);

        auto *text = new QLineEdit(m_frmPage);
        text->setObjectName(QStringLiteral("txtText"));
        // No limit of its own: a longer paste would be cut without a word;
        // the sheet refuses it at the save and says why.
        placeTwips(text, kTextLeft, rowTop(row), kTextWidth, kRowHeight);
        text->installEventFilter(this);
        connect(text, &QLineEdit::textEdited, this, [this, row](const QString &typed) { m_sheet->setValue(row, typed); });
        // The Save button is the default button: Enter in a row saves.
        connect(text, &QLineEdit::returnPressed, this, [this] {
            if (!m_cmdSave->isHidden())
                cmdSave_Click();
        });
        if (!m_txtText.isEmpty())
            setTabOrder(m_txtText.last(), text);
        m_lblText.append(label);
        m_txtText.append(text);
    }
}

void ctrlVoorblad::fncPlaceMemo()
{
    const qint32 rows = std::max<qint32>(1, qint32(m_sheet->rows().size()));
    if (m_sheet->usesMemo()) {
        // With three rows the memo starts at 770 + 315 + 30 = 1115 twips.
        m_memoTop = rowTop(rows) + kRowHeight + 30;
        m_txtMemo->show();
        m_txtMemo->setFocusPolicy(Qt::StrongFocus);
        setTabOrder(m_txtText.value(rows - 1), m_txtMemo);
        setTabOrder(m_txtMemo, m_cmdSave);
        m_cmdSave->setFocusPolicy(Qt::StrongFocus);
    } else {
        m_txtMemo->hide();
        m_txtMemo->setFocusPolicy(Qt::NoFocus);
        setTabOrder(m_txtText.value(rows - 1), m_cmdSave);
        m_cmdSave->setFocusPolicy(Qt::NoFocus);
    }
}

void ctrlVoorblad::showRecord()
{
    const QList<CoverSheet::Row> &rows = m_sheet->rows();
    fncLoadFieldRow(qint32(rows.size()));
    for (qint32 n = 1; n <= rowCount(); ++n) {
        const bool shown = n <= rows.size();
        lblText(n)->setVisible(shown);
        txtText(n)->setVisible(shown);
        if (!shown)
            continue;
        lblText(n)->setText(rows.at(n - 1).label);
        // setText does not emit textEdited, so filling a row is not reported to the sheet as
        // typing. The memo has no such signal and needs m_filling.
        txtText(n)->setText(rows.at(n - 1).value);
        txtText(n)->setEnabled(rows.at(n - 1).editable);
    }
    m_filling = true;
    m_txtMemo->setPlainText(m_sheet->memo());
    m_filling = false;
    m_txtMemo->setEnabled(m_sheet->memoEditable());
    m_txtId->setText(m_sheet->shownId());
    // fncPlaceMemo sets m_memoTop, which layoutSheet reads, so it comes first.
    fncPlaceMemo();
    layoutSheet();
}

void ctrlVoorblad::showSaveButton(bool visible)
{
    // Taken before layoutSheet, which puts the bar back to 0. A sheet scrolled to 600 goes to 600
    // + 375 + 70 = 1045, as far as the new range allows, which keeps the lower rows in view when
    // the button takes its space.
    const int target = visible ? m_vScroll->value() + kButtonHeight + 70 : 0;
    m_cmdSave->setVisible(visible);
    layoutSheet();
    if (!m_vScroll->isHidden())
        m_vScroll->setValue(std::min(target, m_vScroll->maximum()));
}

// Works from the outside in: border height, Save button, visible part, page, then widths and memo.
// The guarded sizes keep their former value when they would come out at 0 or less, as in a tiny
// window. A height of 5000 twips gives a border of 4925, or 4480 with the Save button below it,
// and then a visible part of 4240.
void ctrlVoorblad::layoutSheet()
{
    const int innerWidth = twips::fromPixels(width());
    const int innerHeight = twips::fromPixels(height());
    const int bottom = m_sheet->usesMemo() ? m_memoTop + kMemoHeight + 35 : m_memoTop;

    if (innerHeight - 75 > 0)
        m_lineHeight = innerHeight - 75;
    if (!m_cmdSave->isHidden()) {
        if (m_lineHeight - kButtonHeight - 70 > 0)
            m_lineHeight -= kButtonHeight + 70;
        placeTwips(m_cmdSave, innerWidth / 2 - kButtonWidth / 2, m_lineTop + m_lineHeight + 35, kButtonWidth,
                   kButtonHeight);
    }
    if (m_lineHeight - 2 * kInset > 0)
        m_visibleHeight = m_lineHeight - 2 * kInset;
    m_pageHeight = std::max(m_visibleHeight, bottom);

    if (m_visibleHeight >= m_pageHeight) {
        m_vScroll->hide();
        m_pageTop = kInset;
        m_lineWidth = innerWidth;
    } else {
        const int barWidth = twips::fromPixels(m_vScroll->sizeHint().width());
        m_lineWidth = innerWidth - barWidth - 50 > 0 ? innerWidth - barWidth - 50 : innerWidth;
        placeTwips(m_vScroll, m_lineWidth + 50, m_lineTop, barWidth, m_lineHeight);
        // A page of 5000 twips in a visible part of 4240 leaves 760 to scroll: one page step
        // covers it all, a single step 152.
        const int most = m_pageHeight - m_visibleHeight;
        m_vScroll->setRange(0, most);
        m_vScroll->setPageStep(most);
        m_vScroll->setSingleStep(qRound(most / 5.0));
        m_vScroll->setValue(0);
        m_vScroll->show();
        m_pageTop = 0;
    }
    if (m_lineWidth - 2 * kInset > 0)
        m_visibleWidth = m_lineWidth - 2 * kInset;
    if (m_visibleWidth - 50 > 0)
        m_memoWidth = m_visibleWidth - 50;
    // The memo takes the height left under the rows, but at least 1050 twips: on a page of 4240
    // with the memo at 1115 it gets 2985.
    m_memoHeight = std::max(kMemoHeight, m_pageHeight - m_memoTop - 140);

    placeTwips(m_frmLine, 0, m_lineTop, m_lineWidth, m_lineHeight);
    placeTwips(m_frmVisible, kInset, kInset, m_visibleWidth, m_visibleHeight);
    placeTwips(m_frmPage, 0, m_pageTop, m_visibleWidth, m_pageHeight);
    placeTwips(m_txtMemo, 0, m_memoTop, m_memoWidth, m_memoHeight);
}

void ctrlVoorblad::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutSheet();
}

void ctrlVoorblad::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // While nothing is pending, the sheet puts the cursor in its first row.
    QLineEdit *first = txtText(1);
    if (!m_cmdSave->isHidden() || !first || !first->isEnabled() || first->isHidden())
        return;
    // Focus that is already somewhere in the sheet stays where it is.
    const QWidget *focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus))
        first->setFocus();
}

bool ctrlVoorblad::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        auto *text = qobject_cast<QLineEdit *>(watched);
        // Selected only after the current event: a mouse press that brings the focus also sets the
        // cursor, which would undo a selection made here.
        if (text && !text->text().isEmpty())
            QTimer::singleShot(0, text, &QLineEdit::selectAll);
    }
    return QWidget::eventFilter(watched, event);
}

void ctrlVoorblad::cmdSave_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_sheet->fncSave();
    QApplication::restoreOverrideCursor();
}
