#pragma once

#include <QWidget>

class QSplitter;

// Two panes side by side: the first holds the host's lists, the second a
// control such as the viewer, or nothing, when the first pane has the
// whole width. Sizes are in twips, as the hosts give them.
class ctlSplitPanel final : public QWidget {
    Q_OBJECT

public:
    explicit ctlSplitPanel(QWidget *parent = nullptr);

    QWidget *FirstPanel() const { return m_first; }
    void setFirstPanel(QWidget *prmPanel);
    // The control shown in the second pane; nullptr hides the pane. A
    // control given here is kept by the panel until the panel goes.
    QWidget *SecondPanel() const { return m_second; }
    void setSecondPanel(QWidget *prmPanel);

    // The width of the first pane while the second is shown.
    int SplitPosition() const { return m_splitPosition; }
    void setSplitPosition(int prmTwips);
    // The least width of each pane.
    int minpanelsize() const { return m_minPanelSize; }
    void setminpanelsize(int prmTwips);
    // Whether the user may move the divider.
    bool allowmove() const { return m_allowMove; }
    void setallowmove(bool prmAllow);

Q_SIGNALS:
    // The panes changed size: the first pane's width in twips.
    void EvResized(int prmFirstWidth);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void applySizes();

    QSplitter *m_splitter;
    QWidget *m_first = nullptr;
    QWidget *m_second = nullptr;
    int m_splitPosition = 0;
    int m_minPanelSize = 0;
    bool m_allowMove = true;
};
