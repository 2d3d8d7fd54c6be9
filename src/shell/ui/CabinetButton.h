#pragma once

#include <QLabel>

// A button of the cabinet window: a picture that reports presses, moves
// and clicks with its index and the mouse position in twips. A press that
// became a drag is no click.
class CabinetButton final : public QLabel {
    Q_OBJECT

public:
    CabinetButton(qint32 index, QWidget *parent);

    qint32 index() const { return m_index; }
    // Set by the owner when a press became a drag.
    void setDragStarted() { m_dragStarted = true; }

Q_SIGNALS:
    void MouseDown(qint32 index, const QPoint &prmTwips);
    void MouseMove(qint32 index, Qt::MouseButtons prmButtons, const QPoint &prmTwips);
    void Click(qint32 index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qint32 m_index;
    bool m_dragStarted = false;
};

// The scroll area of the cabinet window: the one place a dragged button
// may be dropped. A drop onto a button or a caption moves nothing.
class CabinetScroll final : public QWidget {
    Q_OBJECT

public:
    static const QString kMimeType;

    explicit CabinetScroll(QWidget *parent);

Q_SIGNALS:
    // A button was dropped at prmTwips, in the area's own coordinates.
    void DragDrop(qint32 index, const QPoint &prmTwips);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool freeAt(const QPoint &point) const;
};
