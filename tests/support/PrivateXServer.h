#pragma once

#include <QByteArray>
#include <QProcess>
#include <QRect>
#include <QString>

#include <xcb/xcb.h>

// An Xvfb server of a test's own on a free display, stopped when the object
// goes. The object's client connection makes windows and properties.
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

private:
    QProcess m_server;
    QByteArray m_display;
    xcb_connection_t *m_c = nullptr;
    xcb_screen_t *m_screen = nullptr;
};
