/*
 * Turns mouse actions in screen pixels into calls of MouseInput::send. ClickAbsolute and
 * ClickWindow move first and then use Click, which is a press, a pause and a release of the left
 * button. MoveToWindow works out a centre and leaves the scaling to MoveTo, which uses the screen
 * size read once in the constructor.
 */
#include "CMouseEvent.h"

#include <QThread>

#include <cmath>

CMouseEvent::CMouseEvent(MouseInput &prmInput, WindowSystem &prmWindows) : m_input(prmInput), m_windows(prmWindows)
{
    const QSize size = m_input.screenSize();
    m_screenWidth = size.width();
    m_screenHeight = size.height();
}

void CMouseEvent::setClickDelay(qint32 prmDelay)
{
    if (prmDelay >= 0)
        m_clickDelay = prmDelay;
}

void CMouseEvent::ButtonPress(qint32 Button)
{
    // Codes are compared whole, not as flags: 3 does not press left and right together.
    switch (Button) {
    case Left:
        m_input.send(MouseInput::LeftDown, 0, 0, 0);
        break;
    case Right:
        m_input.send(MouseInput::RightDown, 0, 0, 0);
        break;
    case Middle:
        m_input.send(MouseInput::MiddleDown, 0, 0, 0);
        break;
    default:
        break;
    }
}

void CMouseEvent::ButtonRelease(qint32 Button)
{
    switch (Button) {
    case Left:
        m_input.send(MouseInput::LeftUp, 0, 0, 0);
        break;
    case Right:
        m_input.send(MouseInput::RightUp, 0, 0, 0);
        break;
    case Middle:
        m_input.send(MouseInput::MiddleUp, 0, 0, 0);
        break;
    default:
        break;
    }
}

void CMouseEvent::Click()
{
    // The pause blocks the calling thread, 250 ms unless setClickDelay changed it.
    ButtonPress(Left);
    // The other program sees the press before the release; its events are
    // its own, so this program runs none of its own meanwhile.
    if (m_clickDelay != 0)
        QThread::msleep(ulong(m_clickDelay));
    ButtonRelease(Left);
}

void CMouseEvent::ClickAbsolute(qint32 x, qint32 y)
{
    MoveTo(x, y, true);
    Click();
}

void CMouseEvent::ClickWindow(WindowSystem::WindowId hWnd)
{
    MoveToWindow(hWnd);
    Click();
}

void CMouseEvent::MoveTo(qint32 x, qint32 y, bool Absolute)
{
    // A relative move goes out unscaled, so it needs no screen size.
    if (!Absolute) {
        m_input.send(MouseInput::Move, x, y, 0);
        return;
    }
    if (m_screenWidth <= 0 || m_screenHeight <= 0)
        return;
    // The whole screen runs from 0 to 65535; halves go to the even number.
    const auto scaled = [](qint32 value, qint32 pixels) {
        // The cast comes first because a whole-number division would give 0 for nearly every
        // point. With 960 of 1920 pixels the result is 32767.5, which goes to 32768.
        return qint32(std::nearbyint(double(value) / pixels * 65535.0));
    };
    m_input.send(MouseInput::Move | MouseInput::Absolute, scaled(x, m_screenWidth), scaled(y, m_screenHeight), 0);
}

void CMouseEvent::MoveToWindow(WindowSystem::WindowId hWnd)
{
    const std::optional<WindowSystem::Geometry> geometry = m_windows.windowGeometry(hWnd);
    if (!geometry)
        return;
    const QRect &r = geometry->frame;
    // right and bottom lie just outside the window, as a window rectangle
    // gives them.
    const qint32 right = r.x() + r.width();
    const qint32 bottom = r.y() + r.height();
    // Halves are cut off: x 100 and width 301 give 250.
    MoveTo(r.x() + (right - r.x()) / 2, r.y() + (bottom - r.y()) / 2, true);
}

void CMouseEvent::TurnWheel(qint32 Notches, qint32 Direction)
{
    // The direction already holds the size of a notch, so 3 notches down send -360, and a
    // direction of 1 counts as down.
    if (Direction != kWheelUp && Direction != kWheelDown)
        Direction = kWheelDown;
    m_input.send(MouseInput::Wheel, 0, 0, Notches * Direction);
}
