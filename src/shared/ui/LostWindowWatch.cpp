#include "LostWindowWatch.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

Q_LOGGING_CATEGORY(lcLostWindow, "archivon.lostwindow")

bool LostWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if ((event->response_type & ~0x80) != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = static_cast<const xcb_destroy_notify_event_t *>(message);
    // A window the program destroys itself is no longer known by its id
    // by then; only one that is still a shown window of ours was lost.
    QWidget *window = QWidget::find(WId(destroyed->window));
    if (!window || !window->isWindow() || !window->isVisible())
        return false;
    qCWarning(lcLostWindow).noquote() << "The window system took away the window" << window->windowTitle();
    // Not inside the window system's event: the closing may ask questions.
    QPointer<QWidget> guard(window);
    QTimer::singleShot(0, window, [guard] {
        if (guard)
            fncWindowLost(guard);
    });
    return false;
}

void LostWindowWatch::fncWindowLost(QWidget *prmWindow)
{
    if (!prmWindow || !prmWindow->isWindow() || !prmWindow->isVisible())
        return;
    QPointer<QWidget> window(prmWindow);
    const Qt::WindowStates state = window->windowState();
    // Hidden and with its native window let go of, the window gets a new
    // one when it is shown, so that a refused close leaves a window to see.
    window->hide();
    if (QWindow *handle = window->windowHandle())
        handle->destroy();
    window->setWindowState(state);
    window->show();
    if (window)
        window->close();
}
