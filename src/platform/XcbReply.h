#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

// Small helpers for the xcb code of the platform layer.
namespace xcbutil {

template <typename T>
struct FreeReply {
    void operator()(T *reply) const { std::free(reply); }
};
// xcb hands out replies and errors that the caller frees.
template <typename T>
using Reply = std::unique_ptr<T, FreeReply<T>>;

// The atom of name, made on the server when no client has named it yet:
// an atom asked for "only if it exists" would be none on a fresh server and
// stay none after another program starts to use the name.
inline xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name);
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(c, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// A connection to a display and its default screen.
struct Display {
    xcb_connection_t *c = nullptr;
    xcb_screen_t *screen = nullptr;
};

// Connects to the display named (an empty name: $DISPLAY); both null when
// there is no display to reach. The caller disconnects.
inline Display connectDisplay(const QByteArray &displayName)
{
    if (displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return {};
    int screenNumber = 0;
    xcb_connection_t *c = xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(c) != 0) {
        xcb_disconnect(c);
        return {};
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0) {
        xcb_disconnect(c);
        return {};
    }
    return {c, it.data};
}

// Yes when the server carried out a checked request without an error.
inline bool succeeded(xcb_connection_t *c, xcb_void_cookie_t cookie)
{
    Reply<xcb_generic_error_t> error(xcb_request_check(c, cookie));
    return !error;
}

// Waits until the server has carried out everything sent so far, so that a
// change is in force (for other clients too) when the caller returns.
inline void roundTrip(xcb_connection_t *c)
{
    Reply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace xcbutil
