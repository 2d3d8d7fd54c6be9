#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// A D-Bus session bus of a test's own, on which the desktop's
// accessibility bus starts when it is first asked for; stopped when the
// object goes. Programs started with environment() talk on it.
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    // Whether the packages it needs are installed; *why says which is not.
    static bool available(QString *why);
    // Starts the bus for programs on the X display given; empty on
    // success, else what went wrong. Sets DBUS_SESSION_BUS_ADDRESS for this
    // process, so that it must run before the process first uses D-Bus.
    QString start(const QByteArray &display);

    QString address() const { return m_address; }
    // The environment of a program on this bus and display.
    QProcessEnvironment environment() const;

private:
    QProcess m_daemon;
    QString m_address;
    QByteArray m_display;
};
