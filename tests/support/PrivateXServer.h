#pragma once

#include <QByteArray>
#include <QList>
#include <QProcess>
#include <QRect>
#include <QString>

#include <xcb/randr.h>
#include <xcb/xcb.h>

// An Xvfb server of a test's own on a free display, stopped when the object
// goes. The object's client connection makes windows, monitors and modes;
// the server forgets the monitors and modes it made when that connection
// closes, so they last as long as the object.
class PrivateXServer {
public:
    PrivateXServer() = default;
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    // Starts Xvfb with one screen of that size; empty on success, else what
    // went wrong.
    QString start(const QSize &size);

    QByteArray display() const { return m_display; }
    xcb_connection_t *connection() const { return m_c; }
    xcb_screen_t *screen() const { return m_screen; }

    // The atom of name, made when no client has named it yet.
    xcb_atom_t atom(const char *name);
    // A round trip: the server has carried out everything sent before.
    void sync();
    // The shown top-level windows whose title (_NET_WM_NAME) is title.
    QList<xcb_window_t> shownWindows(const QByteArray &title);
    // Asks the window to close, as a window manager's close button does.
    void askToClose(xcb_window_t window);

    // The server's one output (Xvfb has one, called "screen").
    xcb_randr_output_t output();
    // Makes a mode with timings that give exactly refreshHz and offers it
    // on the output; yes when the server took it.
    bool addMode(int width, int height, int refreshHz);
    // A RandR monitor over rect, made of the output or of none.
    bool setMonitor(const char *name, const QRect &rect, bool primary, bool ofTheOutput);

private:
    QProcess m_server;
    QByteArray m_display;
    xcb_connection_t *m_c = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
