/*
 * Shows two panes in a horizontal QSplitter and translates between the hosts' twips and Qt's
 * pixels. Changes of pane, split position or panel size all end in applySizes, which works out the
 * widths anew from the stored position. Dragging the divider goes the other way: it updates the
 * stored position and tells the host through EvResized.
 */
#include "ctlSplitPanel.h"

#include <QResizeEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

constexpr int kTwipsPerPixel = 15;

// Rounds to the nearest pixel for sizes from 0 up: 22 twips give 29 / 15 = 1, 23 give 30 / 15 = 2.
// A whole number of pixels survives the trip through twips and back.
int pixels(int twips)
{
    return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel;
}

int twips(int pixels)
{
    return pixels * kTwipsPerPixel;
}

} // namespace

ctlSplitPanel::ctlSplitPanel(QWidget *parent)
    : QWidget(parent)
    , m_splitter(new QSplitter(Qt::Horizontal, this))
{
    m_splitter->setChildrenCollapsible(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    // QSplitter sends this for moves of the divider, not for setSizes, so applySizes cannot
    // overwrite the stored position with a width it had to cut down.
    connect(m_splitter, &QSplitter::splitterMoved, this, [this](int position, int) {
        if (m_second)
            m_splitPosition = twips(position);
        Q_EMIT EvResized(twips(position));
    });
}

void ctlSplitPanel::setFirstPanel(QWidget *prmPanel)
{
    if (prmPanel == m_first)
        return;
    if (m_first)
        m_first->hide();
    m_first = prmPanel;
    if (m_first) {
        m_splitter->insertWidget(0, m_first);
        m_first->setMinimumWidth(pixels(m_minPanelSize));
        m_first->show();
    }
    applySizes();
}

void ctlSplitPanel::setSecondPanel(QWidget *prmPanel)
{
    // Giving the same control again makes it visible once more if it was hidden in the meantime.
    if (prmPanel == m_second) {
        if (m_second)
            m_second->show();
        return;
    }
    if (m_second)
        m_second->hide();
    m_second = prmPanel;
    if (m_second) {
        m_splitter->addWidget(m_second);
        m_second->setMinimumWidth(pixels(m_minPanelSize));
        m_second->show();
    }
    applySizes();
}

void ctlSplitPanel::setSplitPosition(int prmTwips)
{
    m_splitPosition = prmTwips;
    applySizes();
}

void ctlSplitPanel::setminpanelsize(int prmTwips)
{
    m_minPanelSize = prmTwips;
    if (m_first)
        m_first->setMinimumWidth(pixels(prmTwips));
    if (m_second)
        m_second->setMinimumWidth(pixels(prmTwips));
}

void ctlSplitPanel::setallowmove(bool prmAllow)
{
    m_allowMove = prmAllow;
    for (int i = 0; i < m_splitter->count(); ++i)
        m_splitter->handle(i)->setEnabled(prmAllow);
}

void ctlSplitPanel::applySizes()
{
    // Each widget added to the splitter brings a new, enabled handle, so the setting has to be
    // applied again.
    setallowmove(m_allowMove);
    const int width = m_splitter->width();
    QList<int> sizes;
    for (int i = 0; i < m_splitter->count(); ++i) {
        QWidget *pane = m_splitter->widget(i);
        // In a splitter 800 pixels wide, a position of 3000 twips gives 200 and 600. At 150 pixels
        // the first pane is held to 150 and the second gets 0, before minimum widths count.
        if (pane == m_first)
            sizes << (m_second ? qMin(pixels(m_splitPosition), width) : width);
        else if (pane == m_second)
            sizes << qMax(0, width - pixels(m_splitPosition));
        else
            sizes << 0;
    }
    m_splitter->setSizes(sizes);
}

void ctlSplitPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applySizes();
    Q_EMIT EvResized(m_first ? twips(m_first->width()) : 0);
}
