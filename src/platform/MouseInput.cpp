/*
 * Turns one flag-coded mouse call into XTest events on an X11 display. Both send() and
 * screenSize() go through connection(), which opens the display on first use and again after the
 * connection broke. send() then issues motion, button and wheel events in that order and waits for
 * the server before it reports the outcome.
 */
#include "MouseInput.h"

#include "XcbReply.h"

#include <QLoggingCategory>
#include <QtMath>

#include <xcb/xtest.h>

Q_LOGGING_CATEGORY(lcMouse, "archivon.mouse")

namespace {

MouseInput *g_input = nullptr;

// The buttons as X11 numbers them.
constexpr uint8_t kLeft = 1;
constexpr uint8_t kMiddle = 2;
constexpr uint8_t kRight = 3;
constexpr uint8_t kWheelAway = 4;
constexpr uint8_t kWheelToward = 5;
// One notch of the wheel.
constexpr int kNotch = 120;

} // namespace

MouseInput &MouseInput::instance()
{
    // Constructing this stores only a display name, so an installed replacement never causes a
    // connection here.
    static XTestMouseInput display;
    return g_input ? *g_input : display;
}

void MouseInput::setInstance(MouseInput *input)
{
    g_input = input;
}

struct XTestMouseInput::Connection {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    QSize size;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

XTestMouseInput::XTestMouseInput(const QByteArray &displayName) : m_displayName(displayName) { }

XTestMouseInput::~XTestMouseInput() = default;

XTestMouseInput::Connection *XTestMouseInput::connection()
{
    if (m_connection && xcb_connection_has_error(m_connection->c) == 0)
        return m_connection.get();
    // Drops a broken connection before a new try, so a failed try leaves none behind.
    m_connection.reset();
    const xcbutil::Display display = xcbutil::connectDisplay(m_displayName);
    if (!display.c) {
        qCInfo(lcMouse) << "no X11 display to drive the mouse on";
        return nullptr;
    }
    // From here the struct owns the connection, so the early return below disconnects it. It moves
    // to m_connection only once XTest has answered.
    auto conn = std::make_unique<Connection>();
    conn->c = display.c;
    conn->root = display.screen->root;
    // Read once per connection; send() scales absolute moves with it until a reconnect.
    conn->size = QSize(display.screen->width_in_pixels, display.screen->height_in_pixels);
    xcbutil::Reply<xcb_test_get_version_reply_t> version(
        xcb_test_get_version_reply(conn->c, xcb_test_get_version(conn->c, 2, 2), nullptr));
    if (!version) {
        qCInfo(lcMouse) << "the X11 display cannot take mouse input from programs (no XTest)";
        return nullptr;
    }
    m_connection = std::move(conn);
    return m_connection.get();
}

QSize XTestMouseInput::screenSize()
{
    Connection *conn = connection();
    return conn ? conn->size : QSize();
}

bool XTestMouseInput::send(quint32 flags, qint32 dx, qint32 dy, qint32 data)
{
    Connection *conn = connection();
    if (!conn)
        return false;
    xcb_connection_t *c = conn->c;
    const auto fake = [c, conn](uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, conn->root, x, y, 0);
    };
    if (flags & Move) {
        if (flags & Absolute) {
            // 0 to 65535 spans the screen from its first pixel to its last.
            const auto scaled = [](qint32 value, int pixels) {
                // Out-of-range values are clamped to the edges. With 1920 pixels, 65535 gives 1919
                // and 32768 gives 959.5, rounded to 960.
                return int16_t(qRound(qBound(0, value, 65535) * double(pixels - 1) / 65535.0));
            };
            fake(XCB_MOTION_NOTIFY, 0, scaled(dx, conn->size.width()), scaled(dy, conn->size.height()));
        } else {
            // For motion, detail 1 makes x and y an offset from the pointer; 0 above makes them a
            // position.
            fake(XCB_MOTION_NOTIFY, 1, int16_t(dx), int16_t(dy));
        }
    }
    // Each press stands before its release, so LeftDown and LeftUp in one call make a click.
    const struct {
        quint32 flag;
        uint8_t type;
        uint8_t button;
    } buttons[] = {
        {LeftDown, XCB_BUTTON_PRESS, kLeft},     {LeftUp, XCB_BUTTON_RELEASE, kLeft},
        {RightDown, XCB_BUTTON_PRESS, kRight},   {RightUp, XCB_BUTTON_RELEASE, kRight},
        {MiddleDown, XCB_BUTTON_PRESS, kMiddle}, {MiddleUp, XCB_BUTTON_RELEASE, kMiddle},
    };
    for (const auto &each : buttons) {
        if (flags & each.flag)
            fake(each.type, each.button);
    }
    if ((flags & Wheel) && data != 0) {
        // X11 turns the wheel as a click of one of two buttons per notch.
        const uint8_t button = data > 0 ? kWheelAway : kWheelToward;
        // A turn below one notch still counts as one, and a remainder is dropped: 40 gives 1, 300
        // gives 2.
        const int notches = qMax(1, qAbs(data) / kNotch);
        for (int i = 0; i < notches; ++i) {
            fake(XCB_BUTTON_PRESS, button);
            fake(XCB_BUTTON_RELEASE, button);
        }
    }
    // In force for every program when this returns.
    xcbutil::roundTrip(c);
    // A connection lost during the sends yields false here, and the next call reconnects.
    return xcb_connection_has_error(c) == 0;
}
