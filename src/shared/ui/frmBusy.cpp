#include "frmBusy.h"

#include "ProgramHolds.h"
#include "Twips.h"
#include "modwindowOnTop.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

namespace {

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips::toPixels(left), twips::toPixels(top), twips::toPixels(width), twips::toPixels(height));
}

} // namespace

frmBusy::frmBusy(QWidget *owner)
    // No parent: whoever made the box owns it. An owner window that is
    // closed while the work runs must not take the box with it.
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_owner(owner)
    , m_lblText(new QLabel(this))
    , m_cmdCancel(new QPushButton(QStringLiteral("Annuleren"), this))
{
    setObjectName(QStringLiteral("frmBusy"));
    m_lblText->setObjectName(QStringLiteral("lblText"));
    m_lblText->setGeometry(twipsRect(120, 120, 5040, 555));
    m_lblText->setWordWrap(true);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    m_cmdCancel->setGeometry(twipsRect(1935, 840, 1455, 375));
    m_cmdCancel->hide();
    connect(m_cmdCancel, &QPushButton::clicked, this, [this] {
        m_cancelIssued = true;
        Q_EMIT EvCancelIssued();
    });

    setFixedWidth(twips::toPixels(5325));
    applyHeight();

    // Centred on the primary screen, its top twice its own height down,
    // wherever the calling window is.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        const int outerHeight = twips::toPixels(heightWithoutCancel);
        move(area.x() + (area.width() - width()) / 2, area.y() + 2 * outerHeight);
    }
}

void frmBusy::applyHeight()
{
    // The stored heights are outer heights; the title bar and border take
    // their share of them.
    const int outer = twips::toPixels(m_allowCancel ? heightWithCancel : heightWithoutCancel);
    const int decoration = isVisible() ? frameGeometry().height() - height() : 0;
    setFixedHeight(outer - decoration);
}

void frmBusy::showBusy()
{
    // The window system keeps the box with its owner window while both
    // are there.
    if (m_owner) {
        winId();
        if (QWindow *ownerWindow = m_owner->window()->windowHandle())
            windowHandle()->setTransientParent(ownerWindow);
    }
    if (!m_job)
        m_job.emplace();
    show();
    refresh();
}

void frmBusy::refresh()
{
    setWindowTitle(m_caption);
    m_lblText->setText(m_text);
    m_cmdCancel->setVisible(m_allowCancel);
    applyHeight();
    repaint();
    // Pending events run here, between the caller's steps, and never from
    // inside a paint event, where a nested event loop could paint or
    // delete the box while it is being painted.
    // What runs there may delete this box (its maker reacting to a closed
    // window); then there is nothing left to put on top.
    // While the program holds a unit of work or a lock of the office,
    // what the person clicks or types waits until it has ended: work
    // started from here would join the open unit, and a box it showed
    // would hold every other program of the office.
    const QPointer<frmBusy> alive(this);
    QCoreApplication::processEvents(ProgramHolds::any() ? QEventLoop::ExcludeUserInputEvents
                                                        : QEventLoop::AllEvents);
    if (!alive)
        return;
    modwindowOnTop::fncSetWindowOnTop(this);
}

void frmBusy::closeBusy()
{
    hide();
    m_job.reset();
}

void frmBusy::closeEvent(QCloseEvent *event)
{
    // The box has no close button: it goes when the work that showed it
    // ends, not when the user asks the window system to close it.
    if (event->spontaneous())
        event->ignore();
    else
        QWidget::closeEvent(event);
}
