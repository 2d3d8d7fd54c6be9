/*
 * Runs a dbus-daemon as a child process and gets the accessibility bus to start on it. start()
 * reads the daemon's address from its output, keeps it together with the display, and then calls
 * org.a11y.Bus through dbus-send. environment() builds on those two values, so it describes this
 * bus only once start() has read the address. available() needs no object and can be asked
 * beforehand.
 */
#include "PrivateSessionBus.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>

namespace {

// libexec is not normally on the search path, so available() looks for these two by full path;
// start() does not run them itself.
const char *const kLauncher = "/usr/libexec/at-spi-bus-launcher";
const char *const kRegistry = "/usr/libexec/at-spi2-registryd";

} // namespace

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished();
    }
}

bool PrivateSessionBus::available(QString *why)
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty()) {
        *why = QStringLiteral("dbus-daemon is not installed (tools/install-deps.sh installs it)");
        return false;
    }
    if (!QFile::exists(QString::fromLatin1(kLauncher)) || !QFile::exists(QString::fromLatin1(kRegistry))) {
        *why = QStringLiteral("the accessibility bus (at-spi2-core) is not installed (tools/install-deps.sh "
                              "installs it)");
        return false;
    }
    if (!QFile::exists(QStringLiteral("/usr/share/dbus-1/session.conf"))) {
        *why = QStringLiteral("the session bus's configuration is not installed (dbus-session-bus-common)");
        return false;
    }
    return true;
}

QProcessEnvironment PrivateSessionBus::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_display));
    // With these left in, a program could go to the accessibility bus or the Wayland display of
    // the surrounding desktop instead of the ones set here.
    environment.remove(QStringLiteral("AT_SPI_BUS_ADDRESS"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return environment;
}

QString PrivateSessionBus::start(const QByteArray &display)
{
    m_display = display;
    // Services that the daemon starts inherit its environment: they need this display, and must
    // not be handed the address of another session bus.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    m_daemon.setProcessEnvironment(environment);
    // --nofork keeps the daemon the very process that m_daemon started, so the destructor's
    // terminate() reaches it; descriptor 1 is the output read below.
    m_daemon.start(QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                    QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted())
        return QStringLiteral("dbus-daemon did not start");
    QDeadlineTimer deadline(20000);
    while (!m_daemon.canReadLine() && !deadline.hasExpired())
        m_daemon.waitForReadyRead(200);
    m_address = QString::fromLatin1(m_daemon.readLine().trimmed());
    if (m_address.isEmpty())
        return QStringLiteral("dbus-daemon did not report its address");
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLatin1());
    qunsetenv("AT_SPI_BUS_ADDRESS");
    // The accessibility bus starts now, as a desktop starts it, so that the
    // programs started on this bus find it at once.
    QProcess ask;
    // this-> is needed because the local variable environment hides the method.
    ask.setProcessEnvironment(this->environment());
    ask.start(QStandardPaths::findExecutable(QStringLiteral("dbus-send")),
              {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.a11y.Bus"),
               QStringLiteral("/org/a11y/bus"), QStringLiteral("org.a11y.Bus.GetAddress")});
    // --print-reply makes dbus-send wait for the answer, so exit code 0 means the accessibility
    // bus gave its address.
    if (!ask.waitForFinished(20000) || ask.exitCode() != 0)
        return QStringLiteral("the accessibility bus did not start: ") + QString::fromLocal8Bit(ask.readAllStandardError());
    return QString();
}
