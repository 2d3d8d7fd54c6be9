/*
 * Turns mouse events on the cabinet buttons and their scroll area into signals that carry a button
 * index and a position in twips. A press clears the drag mark, the owner may set it while the
 * mouse moves, and the release reads it to decide on a click. The scroll area takes the index of a
 * dropped button from the drag's own data format.
 */
#include "CabinetButton.h"

#include "Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>

namespace {

QPoint inTwips(const QPointF &point)
{
    return QPoint(twips::fromPixels(qRound(point.x())), twips::fromPixels(qRound(point.y())));
}

} // namespace

CabinetButton::CabinetButton(qint32 index, QWidget *parent)
    : QLabel(parent)
    , m_index(index)
{
    setObjectName(QStringLiteral("imgButton%1").arg(index));
}

void CabinetButton::mousePressEvent(QMouseEvent *event)
{
    m_dragStarted = false;
    Q_EMIT MouseDown(m_index, inTwips(event->position()));
}

void CabinetButton::mouseMoveEvent(QMouseEvent *event)
{
    Q_EMIT MouseMove(m_index, event->buttons(), inTwips(event->position()));
}

void CabinetButton::mouseReleaseEvent(QMouseEvent *event)
{
    // Only a left release over the button counts as a click, so sliding off before letting go
    // cancels it.
    if (m_dragStarted || event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
        return;
    Q_EMIT Click(m_index);
}

const QString CabinetScroll::kMimeType = QStringLiteral("application/x-archivon-cabinet");

CabinetScroll::CabinetScroll(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmScroll"));
    setAcceptDrops(true);
}

bool CabinetScroll::freeAt(const QPoint &point) const
{
    return childAt(point) == nullptr;
}

void CabinetScroll::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasFormat(kMimeType))
        event->acceptProposedAction();
}

void CabinetScroll::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData()->hasFormat(kMimeType) && freeAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void CabinetScroll::dropEvent(QDropEvent *event)
{
    const QPoint point = event->position().toPoint();
    if (!event->mimeData()->hasFormat(kMimeType) || !freeAt(point))
        return;
    bool ok = false;
    // The index travels as decimal text, so data that is no number leaves ok false and the drop is
    // ignored.
    const qint32 index = event->mimeData()->data(kMimeType).toInt(&ok);
    if (!ok)
        return;
    event->acceptProposedAction();
    Q_EMIT DragDrop(index, inTwips(event->position()));
}
