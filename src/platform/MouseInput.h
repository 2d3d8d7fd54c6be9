#pragma once

#include <QByteArray>
#include <QSize>

#include <memory>

// The mouse as a program drives it: one call moves the pointer, presses or
// releases buttons or turns the wheel, as the flags say, in the order
// move, left, right, middle, wheel.
class MouseInput {
public:
    enum Flag : quint32 {
        Move = 1,
        LeftDown = 2,
        LeftUp = 4,
        RightDown = 8,
        RightUp = 16,
        MiddleDown = 32,
        MiddleUp = 64,
        Wheel = 2048,
        // With Move: dx and dy run from 0 to 65535 over the whole screen,
        // instead of a move by that many pixels.
        Absolute = 32768,
    };

    virtual ~MouseInput() = default;

    // data is the wheel's turn, 120 for each notch away from the user and
    // negative toward the user. False when nothing could be sent.
    virtual bool send(quint32 flags, qint32 dx, qint32 dy, qint32 data) = 0;
    // The screen's size in pixels; empty without a display.
    virtual QSize screenSize() = 0;

    // The mouse in force: the X11 display's, unless a test installed
    // another.
    static MouseInput &instance();
    // Takes no ownership; nullptr restores the display's.
    static void setInstance(MouseInput *input);
};

// The X11 display's pointer, driven through the XTest extension as if a
// person moved it.
class XTestMouseInput final : public MouseInput {
public:
    // An empty display name means $DISPLAY.
    explicit XTestMouseInput(const QByteArray &displayName = QByteArray());
    ~XTestMouseInput() override;

    bool send(quint32 flags, qint32 dx, qint32 dy, qint32 data) override;
    QSize screenSize() override;

private:
    struct Connection;
    Connection *connection();

    QByteArray m_displayName;
    std::unique_ptr<Connection> m_connection;
};
