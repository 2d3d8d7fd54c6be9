/*
 * Starts an Xvfb process and works on it as an X client over one xcb connection. start() must
 * succeed before the rest: it sets the display name, the connection and the root screen, which the
 * other methods here use without checking them. Those methods wait for the server's reply or error
 * before they return, so it has dealt with their requests by then. Replies are allocated by xcb
 * and have to be freed here.
 */
#include "PrivateXServer.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

#include <xcb/xcbext.h>

#include <sys/uio.h>

#include <cstdlib>
#include <cstring>

PrivateXServer::~PrivateXServer()
{
    // After a start() that could not connect, m_c is null again and there is nothing to close.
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
    // Waits in steps of 200 ms, up to 20 seconds, for a whole line, since a number read half
    // written would name another display. The number 99 becomes ":99".
    while (!m_server.canReadLine() && !deadline.hasExpired())
        m_server.waitForReadyRead(200);
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb did not report its display");
    m_display = ':' + number;

    // Seen once on a loaded machine: the first connection refused although
    // the server had reported its display; a few more tries while it runs.
    for (int tries = 0;; ++tries) {
        m_c = xcb_connect(m_display.constData(), nullptr);
        if (xcb_connection_has_error(m_c) == 0)
            break;
        // xcb_connect returns an object even when it fails, and that too must be released with
        // xcb_disconnect. The null keeps the destructor from releasing it a second time.
        xcb_disconnect(m_c);
        m_c = nullptr;
        // Tries count from 0, so the 51st failure is the last one, after 50 pauses of 100 ms,
        // about five seconds.
        if (tries == 50 || m_server.state() != QProcess::Running)
            return QStringLiteral("cannot connect to Xvfb on %1: %2")
                .arg(QString::fromLatin1(m_display), QString::fromLocal8Bit(m_server.readAllStandardError()));
        QThread::msleep(100);
    }
    // The screen record lies inside the connection's setup data: it is not freed, and it is valid
    // only until xcb_disconnect.
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    // Tells the server which RandR version this client speaks; the monitors that setMonitor()
    // makes need 1.5. The answer itself is not looked at.
    std::free(xcb_randr_query_version_reply(m_c, xcb_randr_query_version(m_c, 1, 5), nullptr));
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
    // Any request with a reply would do: the server handles one client's requests in order, so
    // this answer comes after the earlier ones are done.
    std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

// Looks at the direct children of the root window, in the server's stacking order, bottom first. A
// window that vanishes during the search yields no reply and is passed over.
QList<xcb_window_t> PrivateXServer::shownWindows(const QByteArray &title)
{
    const xcb_atom_t netName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    QList<xcb_window_t> found;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_screen->root), nullptr);
    if (!tree)
        return found;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
        const bool shown = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        std::free(attributes);
        if (!shown)
            continue;
        // The length counts 32-bit units, so at most 1,024 bytes of the title are fetched. A
        // property of another type than UTF8_STRING comes back without a value.
        xcb_get_property_reply_t *name =
            xcb_get_property_reply(m_c, xcb_get_property(m_c, 0, children[i], netName, utf8, 0, 256), nullptr);
        if (name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)),
                               xcb_get_property_value_length(name))
                        == title)
            found << children[i];
        std::free(name);
    }
    std::free(tree);
    return found;
}

void PrivateXServer::askToClose(xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = atom("WM_PROTOCOLS");
    event.data.data32[0] = atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The sync() after it waits for the server, not for that program to act on the
    // request.
    xcb_send_event(m_c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
    sync();
}

xcb_randr_output_t PrivateXServer::output()
{
    xcb_randr_get_screen_resources_reply_t *resources
        = xcb_randr_get_screen_resources_reply(m_c, xcb_randr_get_screen_resources(m_c, m_screen->root), nullptr);
    xcb_randr_output_t result = XCB_NONE;
    if (resources && xcb_randr_get_screen_resources_outputs_length(resources) > 0)
        result = xcb_randr_get_screen_resources_outputs(resources)[0];
    std::free(resources);
    return result;
}

bool PrivateXServer::addMode(int width, int height, int refreshHz)
{
    const QByteArray name = QByteArray::number(width) + 'x' + QByteArray::number(height) + '@'
        + QByteArray::number(refreshHz);
    xcb_randr_mode_info_t info{};
    info.width = uint16_t(width);
    info.height = uint16_t(height);
    info.htotal = uint16_t(width + 160);
    info.hsync_start = uint16_t(width + 40);
    info.hsync_end = uint16_t(width + 80);
    info.vtotal = uint16_t(height + 30);
    info.vsync_start = uint16_t(height + 3);
    info.vsync_end = uint16_t(height + 8);
    // The refresh rate is the dot clock divided by both totals. For 800x600 at 60 Hz that is 960 *
    // 630 * 60 = 36,288,000, which gives back exactly 60.
    info.dot_clock = uint32_t(info.htotal) * info.vtotal * uint32_t(refreshHz);
    info.name_len = uint16_t(name.size());
    xcb_randr_create_mode_reply_t *mode = xcb_randr_create_mode_reply(
        m_c, xcb_randr_create_mode(m_c, m_screen->root, info, uint32_t(name.size()), name.constData()), nullptr);
    if (!mode)
        return false;
    // Creating a mode does not yet offer it anywhere; it has to be added to an output by the id in
    // the reply, so the reply is freed only after this.
    xcb_generic_error_t *error = xcb_request_check(m_c, xcb_randr_add_output_mode_checked(m_c, output(), mode->mode));
    std::free(mode);
    std::free(error);
    return !error;
}

bool PrivateXServer::setMonitor(const char *name, const QRect &rect, bool primary, bool ofTheOutput)
{
    // Sent by hand: xcb-randr's own function for this request gets its
    // length wrong, and xcb closes the connection.
    struct {
        xcb_window_t window;
        xcb_randr_monitor_info_t monitor;
        xcb_randr_output_t output;
    } body{};
    body.window = m_screen->root;
    body.monitor.name = atom(name);
    body.monitor.primary = primary;
    // Says how many output ids follow the monitor record, so it must agree with the length given
    // to parts[3].
    body.monitor.nOutput = ofTheOutput ? 1 : 0;
    body.monitor.x = int16_t(rect.x());
    body.monitor.y = int16_t(rect.y());
    body.monitor.width = uint16_t(rect.width());
    body.monitor.height = uint16_t(rect.height());
    // Four pixels to the millimetre: 1920 pixels give 480 mm, about 102 dpi.
    body.monitor.width_in_millimeters = uint32_t(rect.width() / 4);
    body.monitor.height_in_millimeters = uint32_t(rect.height() / 4);
    body.output = ofTheOutput ? output() : XCB_NONE;

    static const xcb_protocol_request_t request = {2, &xcb_randr_id, XCB_RANDR_SET_MONITOR, 1};
    char header[4] = {};
    // xcb_send_request uses the two entries before the first part for itself, so the request
    // starts at parts + 2. It also writes the opcodes and the length into header.
    struct iovec parts[4];
    parts[2].iov_base = header;
    parts[2].iov_len = sizeof header;
    parts[3].iov_base = &body;
    // With an output the request is 4 + 32 = 36 bytes; without one the id is left off and 32 bytes
    // go out.
    parts[3].iov_len = sizeof body - (ofTheOutput ? 0 : sizeof body.output);
    xcb_void_cookie_t cookie;
    cookie.sequence = xcb_send_request(m_c, XCB_REQUEST_CHECKED, parts + 2, &request);
    xcb_generic_error_t *error = xcb_request_check(m_c, cookie);
    std::free(error);
    return !error && xcb_connection_has_error(m_c) == 0;
}
