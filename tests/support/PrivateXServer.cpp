#include "PrivateXServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>

#include <cstdlib>
#include <cstring>

PrivateXServer::~PrivateXServer()
{
    if (m_c)
        xcb_disconnect(m_c);
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        m_server.waitForFinished();
    }
}

QString PrivateXServer::start(const QSize &size)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        return QStringLiteral("Xvfb is not installed (tools/install-deps.sh installs it)");
    // Xvfb picks a free display itself and writes its number to us.
    const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"), screen});
    if (!m_server.waitForStarted())
        return QStringLiteral("Xvfb did not start");
    QDeadlineTimer deadline(20000);
    while (!m_server.canReadLine() && !deadline.hasExpired())
        m_server.waitForReadyRead(200);
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not report its display");
    m_display = ':' + number;

    m_c = xcb_connect(m_display.constData(), nullptr);
    if (xcb_connection_has_error(m_c) != 0)
        return QStringLiteral("cannot connect to Xvfb");
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    return QString();
}

xcb_atom_t PrivateXServer::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

void PrivateXServer::sync()
{
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}
