#include "XcbWindowSystem.h"

#include "XcbReply.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcXcb, "archivon.xcb")

using xcbutil::internAtom;
using xcbutil::Reply;

namespace {

WindowSystem *g_windows = nullptr;

// Enough for any title a person would read; longer properties are cut.
constexpr uint32_t maxPropertyLongs = 4096;

xcb_get_property_cookie_t askProperty(xcb_connection_t *c, xcb_window_t window, xcb_atom_t property,
                                      xcb_atom_t type)
{
    return xcb_get_property(c, 0, window, property, type, 0, maxPropertyLongs);
}

// The value of a property reply, or nothing when the window lacks it.
QByteArray propertyBytes(xcb_get_property_reply_t *reply)
{
    if (!reply || reply->type == XCB_ATOM_NONE)
        return QByteArray();
    const int length = xcb_get_property_value_length(reply);
    return QByteArray(static_cast<const char *>(xcb_get_property_value(reply)), length);
}

// The children of the root that are shown. Programs keep windows of their
// own that are never shown (the toolkit's helper windows, windows made
// ahead of time); without a window manager to list the real ones, those
// must not count.
std::vector<xcb_window_t> shownRootChildren(xcb_connection_t *c, xcb_window_t root)
{
    std::vector<xcb_window_t> shown;
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr));
    if (!tree)
        return shown;
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        cookies.push_back(xcb_get_window_attributes(c, children[i]));
    for (int i = 0; i < count; ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies[size_t(i)], nullptr));
        if (attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED)
            shown.push_back(children[i]);
    }
    return shown;
}

} // namespace

WindowSystem &WindowSystem::instance()
{
    static XcbWindowSystem x11;
    return g_windows ? *g_windows : x11;
}

void WindowSystem::setInstance(WindowSystem *windows)
{
    g_windows = windows;
}

struct XcbWindowSystem::Connection {
    xcb_connection_t *c = nullptr;
    xcb_window_t root = XCB_WINDOW_NONE;
    xcb_atom_t clientListStacking = XCB_ATOM_NONE;
    xcb_atom_t netWmName = XCB_ATOM_NONE;
    xcb_atom_t utf8String = XCB_ATOM_NONE;
    xcb_atom_t frameExtents = XCB_ATOM_NONE;

    ~Connection()
    {
        if (c)
            xcb_disconnect(c);
    }
};

XcbWindowSystem::XcbWindowSystem(const QByteArray &displayName)
    : m_displayName(displayName)
{
}

XcbWindowSystem::~XcbWindowSystem() = default;

XcbWindowSystem::Connection *XcbWindowSystem::connection()
{
    // A connection whose server went away is replaced on the next call.
    if (m_connection && xcb_connection_has_error(m_connection->c) == 0)
        return m_connection.get();
    m_connection.reset();

    if (m_displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
        return nullptr;
    auto conn = std::make_unique<Connection>();
    int screenNumber = 0;
    conn->c = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
    if (xcb_connection_has_error(conn->c) != 0) {
        qCInfo(lcXcb) << "no X11 display to look for windows on";
        return nullptr;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(conn->c));
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return nullptr;
    conn->root = it.data->root;
    conn->clientListStacking = internAtom(conn->c, "_NET_CLIENT_LIST_STACKING");
    conn->netWmName = internAtom(conn->c, "_NET_WM_NAME");
    conn->utf8String = internAtom(conn->c, "UTF8_STRING");
    conn->frameExtents = internAtom(conn->c, "_NET_FRAME_EXTENTS");
    m_connection = std::move(conn);
    return m_connection.get();
}

QList<WindowSystem::Window> XcbWindowSystem::topLevelWindows()
{
    Connection *conn = connection();
    if (!conn)
        return {};
    xcb_connection_t *c = conn->c;

    // The window manager's list holds the programs' own windows (not its
    // frames) from the bottom up; without a window manager the root's
    // children, also from the bottom up, are the top-level windows.
    std::vector<xcb_window_t> windows;
    if (conn->clientListStacking != XCB_ATOM_NONE) {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            c, askProperty(c, conn->root, conn->clientListStacking, XCB_ATOM_WINDOW), nullptr));
        if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32) {
            const auto *ids = static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
            windows.assign(ids, ids + xcb_get_property_value_length(reply.get()) / 4);
        }
    }
    if (windows.empty())
        windows = shownRootChildren(c, conn->root);

    // All questions first, then the answers: one round trip for the lot.
    struct Pending {
        xcb_window_t id;
        xcb_get_property_cookie_t netName, name, wmClass, transientFor;
    };
    std::vector<Pending> pending;
    pending.reserve(windows.size());
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
        pending.push_back({*w,
                           askProperty(c, *w, conn->netWmName, conn->utf8String),
                           askProperty(c, *w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY),
                           askProperty(c, *w, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING),
                           askProperty(c, *w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW)});
    }

    QList<Window> result;
    result.reserve(qsizetype(pending.size()));
    for (const Pending &p : pending) {
        Reply<xcb_get_property_reply_t> netName(xcb_get_property_reply(c, p.netName, nullptr));
        Reply<xcb_get_property_reply_t> name(xcb_get_property_reply(c, p.name, nullptr));
        Reply<xcb_get_property_reply_t> wmClass(xcb_get_property_reply(c, p.wmClass, nullptr));
        Reply<xcb_get_property_reply_t> transientFor(xcb_get_property_reply(c, p.transientFor, nullptr));

        Window window;
        window.id = p.id;
        const QByteArray utf8Title = propertyBytes(netName.get());
        if (!utf8Title.isEmpty()) {
            window.title = QString::fromUtf8(utf8Title);
        } else {
            const QByteArray title = propertyBytes(name.get());
            window.title = name && name->type == conn->utf8String ? QString::fromUtf8(title)
                                                                    : QString::fromLatin1(title);
        }
        // WM_CLASS holds the instance name and then the class name, each
        // ended by a NUL.
        const QList<QByteArray> classParts = propertyBytes(wmClass.get()).split('\0');
        if (classParts.size() >= 2)
            window.className = QString::fromLatin1(classParts.at(1));
        const QByteArray owner = propertyBytes(transientFor.get());
        xcb_window_t ownerId = XCB_WINDOW_NONE;
        if (owner.size() >= qsizetype(sizeof ownerId))
            std::memcpy(&ownerId, owner.constData(), sizeof ownerId);
        window.owned = ownerId != XCB_WINDOW_NONE;
        result.append(window);
    }
    return result;
}

std::optional<WindowSystem::Geometry> XcbWindowSystem::windowGeometry(WindowId id)
{
    Connection *conn = connection();
    if (!conn)
        return std::nullopt;
    xcb_connection_t *c = conn->c;
    const auto window = xcb_window_t(id);
    const xcb_get_geometry_cookie_t sizeCookie = xcb_get_geometry(c, window);
    const xcb_translate_coordinates_cookie_t originCookie
        = xcb_translate_coordinates(c, window, conn->root, 0, 0);
    const xcb_get_property_cookie_t extentsCookie = askProperty(c, window, conn->frameExtents, XCB_ATOM_CARDINAL);
    Reply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, sizeCookie, nullptr));
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(c, originCookie, nullptr));
    Reply<xcb_get_property_reply_t> extents(xcb_get_property_reply(c, extentsCookie, nullptr));
    if (!size || !origin)
        return std::nullopt;

    Geometry geometry;
    geometry.client = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
    // The window manager's frame lies around the client area; it names its
    // borders left, right, top and bottom. Without one the window has only
    // its own border.
    const QByteArray frame = propertyBytes(extents.get());
    if (extents && extents->format == 32 && frame.size() >= qsizetype(4 * sizeof(uint32_t))) {
        uint32_t border[4];
        std::memcpy(border, frame.constData(), sizeof border);
        geometry.frame = geometry.client.adjusted(-int(border[0]), -int(border[2]), int(border[1]), int(border[3]));
    } else {
        const int b = size->border_width;
        geometry.frame = geometry.client.adjusted(-b, -b, b, b);
    }
    return geometry;
}
