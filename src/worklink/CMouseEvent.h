#pragma once

#include "MouseInput.h"
#include "WindowSystem.h"

#include <QtGlobal>

// Drives the mouse as a person would: moves, clicks, presses, releases
// and turns the wheel, in screen pixels.
class CMouseEvent {
public:
    enum Button : qint32 { Left = 1, Right = 2, Middle = 4 };
    // One notch of the wheel, and the direction a turn takes by default.
    static constexpr qint32 kWheelUp = 120;
    static constexpr qint32 kWheelDown = -120;

    // Reads the screen's size now.
    explicit CMouseEvent(MouseInput &prmInput = MouseInput::instance(),
                         WindowSystem &prmWindows = WindowSystem::instance());

    // The pause between pressing and releasing in Click, in milliseconds;
    // a negative value is ignored.
    void setClickDelay(qint32 prmDelay);
    qint32 ClickDelay() const { return m_clickDelay; }

    // Presses or releases a button by its code; other codes do nothing.
    void ButtonPress(qint32 Button);
    void ButtonRelease(qint32 Button);
    // The left button, pressed and released after ClickDelay, during
    // which the program's own events are handled first.
    void Click();
    void ClickAbsolute(qint32 x, qint32 y);
    void ClickWindow(WindowSystem::WindowId hWnd);
    // Absolute: to the point x, y; else by x and y pixels.
    void MoveTo(qint32 x, qint32 y, bool Absolute);
    // To the centre of a window.
    void MoveToWindow(WindowSystem::WindowId hWnd);
    // Notches × Direction; a direction other than one notch up or down
    // turns down.
    void TurnWheel(qint32 Notches, qint32 Direction);

    qint32 screenWidth() const { return m_screenWidth; }
    qint32 screenHeight() const { return m_screenHeight; }

private:
    MouseInput &m_input;
    WindowSystem &m_windows;
    qint32 m_screenWidth = 0;
    qint32 m_screenHeight = 0;
    qint32 m_clickDelay = 250;
};
