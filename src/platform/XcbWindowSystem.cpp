#include "XcbWindowSystem.h"

#include "XcbReply.h"

#include <QLoggingCategory>

#include <xcb/xcb.h>

#include <cstring>
#include <deque>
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

// A title: the UTF-8 one of newer programs, else the old property in the
// encoding it names.
QString titleOf(xcb_get_property_reply_t *netName, xcb_get_property_reply_t *name, xcb_atom_t utf8String)
{
    const QByteArray utf8Title = propertyBytes(netName);
    if (!utf8Title.isEmpty())
        return QString::fromUtf8(utf8Title);
    const QByteArray title = propertyBytes(name);
    return name && name->type == utf8String ? QString::fromUtf8(title) : QString::fromLatin1(title);
}

// WM_CLASS holds the instance name and then the class name, each ended by
// a NUL.
QString classOf(xcb_get_property_reply_t *wmClass)
{
    const QList<QByteArray> classParts = propertyBytes(wmClass).split('\0');
    return classParts.size() >= 2 ? QString::fromLatin1(classParts.at(1)) : QString();
}

// The first 32-bit value of a property, 0 when it has none.
uint32_t firstValue(xcb_get_property_reply_t *reply)
{
    const QByteArray bytes = propertyBytes(reply);
    uint32_t value = 0;
    if (reply && reply->format == 32 && bytes.size() >= qsizetype(sizeof value))
        std::memcpy(&value, bytes.constData(), sizeof value);
    return value;
}

// How deep the program looks into a window tree: far more than any real
// program nests, little enough that a broken tree cannot hold it up.
constexpr int maxDepth = 64;

} // namespace

bool WindowSystem::waylandWithoutX11()
{
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY");
}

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
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;

    Reply<xcb_get_property_reply_t> property(xcb_window_t window, xcb_atom_t name, xcb_atom_t type) const
    {
        return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(c, askProperty(c, window, name, type), nullptr));
    }
    // Yes for a program's own top-level window: the window manager marks
    // the windows it manages.
    bool managed(xcb_window_t window) const
    {
        if (wmState == XCB_ATOM_NONE)
            return false;
        Reply<xcb_get_property_reply_t> state(
            xcb_get_property_reply(c, xcb_get_property(c, 0, window, wmState, XCB_GET_PROPERTY_TYPE_ANY, 0, 1), nullptr));
        return state && state->type != XCB_ATOM_NONE;
    }
    // The window a window lies in, XCB_WINDOW_NONE when it is gone.
    xcb_window_t xParent(xcb_window_t window) const
    {
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        return tree ? tree->parent : xcb_window_t(XCB_WINDOW_NONE);
    }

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

    const xcbutil::Display display = xcbutil::connectDisplay(m_displayName);
    if (!display.c) {
        qCInfo(lcXcb) << "no X11 display to look for windows on";
        return nullptr;
    }
    auto conn = std::make_unique<Connection>();
    conn->c = display.c;
    conn->root = display.screen->root;
    conn->clientListStacking = internAtom(conn->c, "_NET_CLIENT_LIST_STACKING");
    conn->netWmName = internAtom(conn->c, "_NET_WM_NAME");
    conn->utf8String = internAtom(conn->c, "UTF8_STRING");
    conn->frameExtents = internAtom(conn->c, "_NET_FRAME_EXTENTS");
    conn->wmState = internAtom(conn->c, "WM_STATE");
    conn->netWmPid = internAtom(conn->c, "_NET_WM_PID");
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
        window.title = titleOf(netName.get(), name.get(), conn->utf8String);
        window.className = classOf(wmClass.get());
        window.owned = firstValue(transientFor.get()) != XCB_WINDOW_NONE;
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

std::optional<QPoint> XcbWindowSystem::pointerPosition()
{
    Connection *conn = connection();
    if (!conn)
        return std::nullopt;
    Reply<xcb_query_pointer_reply_t> pointer(
        xcb_query_pointer_reply(conn->c, xcb_query_pointer(conn->c, conn->root), nullptr));
    if (!pointer)
        return std::nullopt;
    return QPoint(pointer->root_x, pointer->root_y);
}

WindowSystem::WindowId XcbWindowSystem::windowAt(const QPoint &point)
{
    Connection *conn = connection();
    if (!conn)
        return 0;
    xcb_connection_t *c = conn->c;
    // Down from the root, each time into the shown child that holds the
    // point, as far as it goes.
    std::vector<xcb_window_t> path;
    xcb_window_t window = conn->root;
    for (int depth = 0; depth < maxDepth; ++depth) {
        Reply<xcb_translate_coordinates_reply_t> at(xcb_translate_coordinates_reply(
            c, xcb_translate_coordinates(c, conn->root, window, int16_t(point.x()), int16_t(point.y())), nullptr));
        if (!at || at->child == XCB_WINDOW_NONE)
            break;
        window = at->child;
        path.push_back(window);
    }
    if (path.empty())
        return 0;
    // Inside a program's window, or the program's window itself.
    for (const xcb_window_t each : path) {
        if (conn->managed(each))
            return path.back();
    }
    // On a window manager's frame (its caption or border): the program's
    // window that the frame holds counts, as a caption belongs to its
    // window.
    std::deque<std::pair<xcb_window_t, int>> queue{{path.front(), 0}};
    while (!queue.empty()) {
        const auto [each, depth] = queue.front();
        queue.pop_front();
        if (conn->managed(each))
            return each;
        if (depth >= maxDepth)
            continue;
        Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, each), nullptr));
        if (!tree)
            continue;
        const xcb_window_t *children = xcb_query_tree_children(tree.get());
        for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
            queue.emplace_back(children[i], depth + 1);
    }
    // No window manager: the root's child is the program's window.
    return path.back();
}

WindowSystem::WindowId XcbWindowSystem::parentOf(WindowId id)
{
    Connection *conn = connection();
    if (!conn || id == 0)
        return 0;
    const auto window = xcb_window_t(id);
    const xcb_window_t parent = conn->xParent(window);
    if (parent == XCB_WINDOW_NONE)
        return 0;
    // A top-level window lies on the root, or in the frame of a window
    // manager that marks it as managed; above it is only its owner.
    if (parent == conn->root || conn->managed(window)) {
        Reply<xcb_get_property_reply_t> owner = conn->property(window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW);
        return firstValue(owner.get());
    }
    return parent;
}

QList<WindowSystem::WindowId> XcbWindowSystem::childrenOf(WindowId id)
{
    Connection *conn = connection();
    if (!conn || id == 0)
        return {};
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(conn->c, xcb_query_tree(conn->c, xcb_window_t(id)), nullptr));
    if (!tree)
        return {};
    // The server lists them from the bottom up.
    const xcb_window_t *children = xcb_query_tree_children(tree.get());
    QList<WindowId> result;
    for (int i = xcb_query_tree_children_length(tree.get()) - 1; i >= 0; --i)
        result.append(children[i]);
    return result;
}

QString XcbWindowSystem::windowText(WindowId id)
{
    Connection *conn = connection();
    if (!conn || id == 0)
        return QString();
    const auto window = xcb_window_t(id);
    const xcb_get_property_cookie_t netName = askProperty(conn->c, window, conn->netWmName, conn->utf8String);
    const xcb_get_property_cookie_t name = askProperty(conn->c, window, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY);
    Reply<xcb_get_property_reply_t> netNameReply(xcb_get_property_reply(conn->c, netName, nullptr));
    Reply<xcb_get_property_reply_t> nameReply(xcb_get_property_reply(conn->c, name, nullptr));
    return titleOf(netNameReply.get(), nameReply.get(), conn->utf8String);
}

QString XcbWindowSystem::windowClass(WindowId id)
{
    Connection *conn = connection();
    if (!conn || id == 0)
        return QString();
    Reply<xcb_get_property_reply_t> wmClass = conn->property(xcb_window_t(id), XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    return classOf(wmClass.get());
}

qint64 XcbWindowSystem::processId(WindowId id)
{
    Connection *conn = connection();
    if (!conn || id == 0)
        return 0;
    Reply<xcb_get_property_reply_t> pid = conn->property(xcb_window_t(id), conn->netWmPid, XCB_ATOM_CARDINAL);
    return qint64(firstValue(pid.get()));
}
