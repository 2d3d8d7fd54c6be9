/*
 * Lists, reads and switches the modes of an X11 display's monitors through RandR, and holds the
 * pointer inside a rectangle with XFixes barriers. Public calls start at connection(), which makes
 * or reuses one Connection and records there what the server supports. The mode calls then turn a
 * monitor's name into an output with findOutput() and look its mode ids up in a freshly fetched
 * resource list, so nothing about monitors is kept between calls. What does stay is the connection
 * and the ids of the barriers, which clipCursor() and the destructor remove.
 */
#include "RandrDisplay.h"

#include "XcbReply.h"

#include <QLoggingCategory>

#include <xcb/randr.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <vector>

Q_LOGGING_CATEGORY(lcRandr, "archivon.randr")

using xcbutil::Reply;

namespace {

// RandR's rotations are bits: 0, 90, 180 and 270 degrees.
constexpr uint16_t rotationBits[] = {XCB_RANDR_ROTATION_ROTATE_0, XCB_RANDR_ROTATION_ROTATE_90,
                                     XCB_RANDR_ROTATION_ROTATE_180, XCB_RANDR_ROTATION_ROTATE_270};

// Tests bits instead of comparing values, because the same word can also carry reflection bits: 90
// degrees (2) with a reflection (16) still gives 1.
qint32 quarterTurns(uint16_t rotation)
{
    for (qint32 turns = 0; turns < 4; ++turns) {
        if (rotation & rotationBits[turns])
            return turns;
    }
    return 0;
}

// The refresh rate a mode's timings give, in whole Hz; 0 where the server
// gives no timings (a virtual screen has none).
qint32 frequencyOf(const xcb_randr_mode_info_t &info)
{
    // Full-HD timings as an example: a dot clock of 148500000 over 2200 x 1125 dots gives 60 Hz.
    double lines = info.vtotal;
    if (info.mode_flags & XCB_RANDR_MODE_FLAG_DOUBLE_SCAN)
        lines *= 2;
    // An interlaced mode draws half the lines per field, so this gives the field rate. The double
    // keeps the half line: 1125 becomes 562.5.
    if (info.mode_flags & XCB_RANDR_MODE_FLAG_INTERLACE)
        lines /= 2;
    const double dots = double(info.htotal) * lines;
    // The test guards the division where timings are zero. Rounding makes 59.94 Hz and 60 Hz both
    // 60, so two modes of a monitor can look alike from here on.
    return dots > 0 ? qRound(info.dot_clock / dots) : 0;
}

// Width and height stay those of the unturned mode whatever the orientation, which is just
// recorded beside them. setMode() relies on this when it compares modes.
Screens::Mode modeOf(const xcb_randr_mode_info_t &info, qint32 bitsPerPixel, qint32 orientation)
{
    Screens::Mode mode;
    mode.width = info.width;
    mode.height = info.height;
    mode.depth = bitsPerPixel;
    mode.frequency = frequencyOf(info);
    mode.orientation = orientation;
    return mode;
}

// The pointer returned leads into the reply, so the reply must be kept alive while it is used. An
// id the list does not hold gives nullptr.
const xcb_randr_mode_info_t *findModeInfo(const xcb_randr_get_screen_resources_current_reply_t *resources,
                                          xcb_randr_mode_t id)
{
    const xcb_randr_mode_info_t *infos = xcb_randr_get_screen_resources_current_modes(resources);
    const int count = xcb_randr_get_screen_resources_current_modes_length(resources);
    for (int i = 0; i < count; ++i) {
        if (infos[i].id == id)
            return &infos[i];
    }
    return nullptr;
}

using Resources = Reply<xcb_randr_get_screen_resources_current_reply_t>;

// The outputs, controllers and modes as the server has them now.
Resources resourcesOf(xcb_connection_t *c, xcb_window_t root)
{
    // The "current" request returns what the server already knows, without probing the outputs
    // again, which can take noticeably long.
    return Resources(
        xcb_randr_get_screen_resources_current_reply(c, xcb_randr_get_screen_resources_current(c, root), nullptr));
}

// X coordinates are 16 bits and never negative.
uint16_t coordinate(int value)
{
    // Clamping before the cast prevents wrapping: 70000 becomes 65535 where a bare cast would give
    // 4464, and -5 becomes 0.
    return uint16_t(std::clamp(value, 0, 0xFFFF));
}

} // namespace

// Everything learned from one server connection. It is replaced as a whole, so capability flags
// and barrier ids cannot be carried over to another connection.
struct RandrDisplay::Connection {
    xcb_connection_t *c = nullptr;
    // Set for a connection opened by connection() itself; a borrowed one must stay open when this
    // object goes.
    bool owned = false;
    xcb_window_t root = XCB_WINDOW_NONE;
    // Pixel sizes are at least 1 because setMode() divides by them. They date from the
    // connection's setup and do not follow later resizes.
    uint16_t widthMm = 0, heightMm = 0, width = 1, height = 1; // for the screen's size in mm
    qint32 bitsPerPixel = 0;
    bool randr = false;    // modes and controllers (1.2)
    bool monitors = false; // monitors (1.5)
    bool barriers = false; // XFixes pointer barriers (5)
    std::vector<xcb_xfixes_barrier_t> barrierIds;

    ~Connection()
    {
        if (owned && c)
            xcb_disconnect(c);
    }
};

// A snapshot of one output, taken by findOutput(). crtc is XCB_NONE while no controller drives the
// output, and the mode ids mean nothing without the server's resource list.
struct RandrDisplay::Output {
    xcb_randr_output_t id = XCB_NONE;
    xcb_randr_crtc_t crtc = XCB_NONE;
    std::vector<xcb_randr_mode_t> modes;
    int preferred = 0; // the first this many modes are the preferred ones
};

// Nothing is connected yet; connection() does that at the first query.
RandrDisplay::RandrDisplay(const QByteArray &displayName)
    : m_displayName(displayName)
{
}

RandrDisplay::RandrDisplay(xcb_connection_t *borrowed)
    : m_borrowed(borrowed)
{
}

// The body runs before m_connection is destroyed, so the barriers are deleted while the connection
// is still open. An own connection is closed after that, by ~Connection().
RandrDisplay::~RandrDisplay()
{
    // Barriers belong to the connection; on a connection of another's they
    // would outlive this object.
    if (m_connection && !m_connection->barrierIds.empty() && xcb_connection_has_error(m_connection->c) == 0)
        removeBarriers(*m_connection);
}

// Const although it connects, since m_connection is mutable and filled on demand. The pointer
// stays valid until a later call finds the connection broken and replaces it, so callers should
// fetch it anew and not store it. After nullptr, an own connection is tried again at the next
// call.
RandrDisplay::Connection *RandrDisplay::connection() const
{
    if (m_connection && xcb_connection_has_error(m_connection->c) == 0)
        return m_connection.get();
    // A connection of another's cannot be made again; an own one whose
    // server went away is replaced.
    if (m_connection && m_borrowed)
        return nullptr;
    // The broken connection is closed first. The new one is built in a local and moved into
    // m_connection at the very end, so the early returns below leave no half-filled state behind.
    m_connection.reset();

    auto conn = std::make_unique<Connection>();
    // Stays 0 for a borrowed connection, which therefore works on the first screen of its display.
    int screenNumber = 0;
    if (m_borrowed) {
        conn->c = m_borrowed;
    } else {
        // A null name makes xcb_connect() read $DISPLAY itself; with neither set there is nothing
        // to connect to.
        if (m_displayName.isEmpty() && qEnvironmentVariableIsEmpty("DISPLAY"))
            return nullptr;
        conn->c = xcb_connect(m_displayName.isEmpty() ? nullptr : m_displayName.constData(), &screenNumber);
        // Set before the error check: xcb_connect() returns an object even when it fails, and that
        // object must be released with xcb_disconnect() too.
        conn->owned = true;
    }
    if (!conn->c || xcb_connection_has_error(conn->c) != 0) {
        qCInfo(lcRandr) << "no X11 display for display modes";
        return nullptr;
    }
    xcb_connection_t *c = conn->c;
    const xcb_setup_t *setup = xcb_get_setup(c);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // xcb hands the screens out by iterator, so screen 1 of ":0.1" is reached by one step. Running
    // out of screens leaves rem at 0, which is caught below.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i)
        xcb_screen_next(&it);
    if (it.rem == 0)
        return nullptr;
    conn->root = it.data->root;
    conn->width = std::max<uint16_t>(it.data->width_in_pixels, 1);
    conn->height = std::max<uint16_t>(it.data->height_in_pixels, 1);
    conn->widthMm = it.data->width_in_millimeters;
    conn->heightMm = it.data->height_in_millimeters;
    // Modes speak of bits per pixel, as an image of the screen holds them
    // (32 for the usual depth of 24).
    conn->bitsPerPixel = it.data->root_depth;
    // The format whose depth equals the root's gives the bits per pixel; where none matches, the
    // depth set above remains.
    const xcb_format_t *formats = xcb_setup_pixmap_formats(setup);
    for (int i = 0; i < xcb_setup_pixmap_formats_length(setup); ++i) {
        if (formats[i].depth == it.data->root_depth)
            conn->bitsPerPixel = formats[i].bits_per_pixel;
    }

    // This reply belongs to xcb's own cache and must not be freed, hence the plain pointer in
    // place of a Reply.
    const xcb_query_extension_reply_t *randr = xcb_get_extension_data(c, &xcb_randr_id);
    if (randr && randr->present) {
        // The server answers with the highest version both sides know, up to the 1.5 asked for.
        // Monitors need 1.5, while modes already work from 1.2.
        Reply<xcb_randr_query_version_reply_t> version(
            xcb_randr_query_version_reply(c, xcb_randr_query_version(c, 1, 5), nullptr));
        conn->randr = version && version->major_version == 1 && version->minor_version >= 2;
        conn->monitors = conn->randr && version->minor_version >= 5;
    }
    const xcb_query_extension_reply_t *xfixes = xcb_get_extension_data(c, &xcb_xfixes_id);
    if (xfixes && xfixes->present) {
        // Besides telling the version, this request announces the client's own, which XFixes wants
        // before its other requests are used.
        Reply<xcb_xfixes_query_version_reply_t> version(
            xcb_xfixes_query_version_reply(c, xcb_xfixes_query_version(c, 5, 0), nullptr));
        conn->barriers = version && version->major_version >= 5;
    }
    m_connection = std::move(conn);
    return m_connection.get();
}

bool RandrDisplay::hasModes() const
{
    const Connection *conn = connection();
    return conn && conn->randr;
}

// Searches the monitors by name first, then the outputs, and ends both ways with one query for the
// output's details. The name must match exactly; nullopt means no match, no usable output or a
// failed request.
std::optional<RandrDisplay::Output> RandrDisplay::findOutput(Connection &conn, const QString &name) const
{
    if (!conn.randr)
        return std::nullopt;
    xcb_connection_t *c = conn.c;
    xcb_randr_output_t outputId = XCB_NONE;
    bool found = false;

    if (conn.monitors) {
        // The last argument asks for active monitors only, so one that is switched off is not
        // found here and is looked for among the outputs below.
        Reply<xcb_randr_get_monitors_reply_t> reply(
            xcb_randr_get_monitors_reply(c, xcb_randr_get_monitors(c, conn.root, 1), nullptr));
        if (reply) {
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0 && !found;
                 xcb_randr_monitor_info_next(&it)) {
                // A monitor's name is an atom, so reading it costs one round trip per monitor. The
                // text has no terminating zero, which is why its length is passed along.
                Reply<xcb_get_atom_name_reply_t> atomName(
                    xcb_get_atom_name_reply(c, xcb_get_atom_name(c, it.data->name), nullptr));
                if (!atomName
                    || QString::fromUtf8(xcb_get_atom_name_name(atomName.get()),
                                         xcb_get_atom_name_name_length(atomName.get()))
                        != name)
                    continue;
                found = true;
                // A monitor made of no output has no modes of its own.
                if (xcb_randr_monitor_info_outputs_length(it.data) == 0)
                    return std::nullopt;
                outputId = xcb_randr_monitor_info_outputs(it.data)[0];
            }
        }
    }
    // Reached when the server has no monitor list, when that request failed, or when no monitor
    // bears the name.
    if (!found) {
        const Resources resources = resourcesOf(c, conn.root);
        if (!resources)
            return std::nullopt;
        const xcb_randr_output_t *outputs = xcb_randr_get_screen_resources_current_outputs(resources.get());
        const int count = xcb_randr_get_screen_resources_current_outputs_length(resources.get());
        for (int i = 0; i < count && !found; ++i) {
            Reply<xcb_randr_get_output_info_reply_t> info(xcb_randr_get_output_info_reply(
                c, xcb_randr_get_output_info(c, outputs[i], resources->config_timestamp), nullptr));
            if (info
                && QString::fromUtf8(reinterpret_cast<const char *>(xcb_randr_get_output_info_name(info.get())),
                                     xcb_randr_get_output_info_name_length(info.get()))
                    == name) {
                outputId = outputs[i];
                found = true;
            }
        }
    }
    if (!found)
        return std::nullopt;

    // Asked here for both ways, as the monitor list yields nothing but the output's id.
    Reply<xcb_randr_get_output_info_reply_t> info(
        xcb_randr_get_output_info_reply(c, xcb_randr_get_output_info(c, outputId, XCB_CURRENT_TIME), nullptr));
    if (!info)
        return std::nullopt;
    Output output;
    output.id = outputId;
    output.crtc = info->crtc;
    const xcb_randr_mode_t *modes = xcb_randr_get_output_info_modes(info.get());
    // The ids are copied because the reply holding them is freed on return.
    output.modes.assign(modes, modes + xcb_randr_get_output_info_modes_length(info.get()));
    output.preferred = info->num_preferred;
    return output;
}

// Keeps the server's order and skips ids without a description. Modes that differ by a fraction of
// a hertz appear as equal entries.
QList<Screens::Mode> RandrDisplay::displayModes(const QString &name) const
{
    Connection *conn = connection();
    const std::optional<Output> output = conn ? findOutput(*conn, name) : std::nullopt;
    if (!output)
        return {};
    xcb_connection_t *c = conn->c;
    const Resources resources = resourcesOf(c, conn->root);
    if (!resources)
        return {};
    QList<Screens::Mode> result;
    for (const xcb_randr_mode_t id : output->modes) {
        if (const xcb_randr_mode_info_t *info = findModeInfo(resources.get(), id))
            result.append(modeOf(*info, conn->bitsPerPixel, 0));
    }
    return result;
}

// The mode and rotation come from the controller, not the output. A 1920 x 1080 monitor turned by
// 90 degrees is reported as 1920 x 1080 with orientation 1, not as 1080 x 1920.
std::optional<Screens::Mode> RandrDisplay::currentMode(const QString &name) const
{
    Connection *conn = connection();
    const std::optional<Output> output = conn ? findOutput(*conn, name) : std::nullopt;
    if (!output || output->crtc == XCB_NONE)
        return std::nullopt;
    xcb_connection_t *c = conn->c;
    const Resources resources = resourcesOf(c, conn->root);
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(
        xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr));
    // A controller can be assigned and still have no mode, in which case it shows nothing.
    if (!resources || !crtc || crtc->mode == XCB_NONE)
        return std::nullopt;
    const xcb_randr_mode_info_t *info = findModeInfo(resources.get(), crtc->mode);
    if (!info)
        return std::nullopt;
    return modeOf(*info, conn->bitsPerPixel, quarterTurns(crtc->rotation));
}

// RandR puts an output's preferred modes at the front of its list, so the first one is taken. A
// count of 0 means the first mode is not a preference, and the result is nullopt.
std::optional<Screens::Mode> RandrDisplay::preferredMode(const QString &name) const
{
    Connection *conn = connection();
    const std::optional<Output> output = conn ? findOutput(*conn, name) : std::nullopt;
    if (!output || output->preferred == 0 || output->modes.empty())
        return std::nullopt;
    xcb_connection_t *c = conn->c;
    const Resources resources = resourcesOf(c, conn->root);
    const xcb_randr_mode_info_t *info = resources ? findModeInfo(resources.get(), output->modes.front()) : nullptr;
    if (!info)
        return std::nullopt;
    return modeOf(*info, conn->bitsPerPixel, 0);
}

// Works in two parts: up to the testOnly return it just reads from the server and checks, and
// after it come the requests that change something.
bool RandrDisplay::setMode(const QString &name, const Screens::Mode &mode, const std::optional<QPoint> &position,
                           bool testOnly) const
{
    Connection *conn = connection();
    const std::optional<Output> output = conn ? findOutput(*conn, name) : std::nullopt;
    // A monitor that is switched off has no controller to switch.
    if (!output || output->crtc == XCB_NONE || mode.orientation < 0 || mode.orientation > 3)
        return false;
    xcb_connection_t *c = conn->c;
    const Resources resources = resourcesOf(c, conn->root);
    Reply<xcb_randr_get_crtc_info_reply_t> crtc(
        xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, output->crtc, XCB_CURRENT_TIME), nullptr));
    Reply<xcb_randr_get_screen_size_range_reply_t> range(
        xcb_randr_get_screen_size_range_reply(c, xcb_randr_get_screen_size_range(c, conn->root), nullptr));
    if (!resources || !crtc || !range)
        return false;

    // Only a mode the monitor offers, exactly as it offers it.
    xcb_randr_mode_t modeId = XCB_NONE;
    const xcb_randr_mode_info_t *modeInfo = nullptr;
    for (const xcb_randr_mode_t id : output->modes) {
        const xcb_randr_mode_info_t *info = findModeInfo(resources.get(), id);
        // The offered mode is built with the orientation asked for, so that cannot make the two
        // differ. A turned monitor is therefore asked for by its unturned size, 1920 x 1080 with
        // orientation 1. Among modes that look alike the first listed wins.
        if (info && modeOf(*info, conn->bitsPerPixel, mode.orientation) == mode) {
            modeId = id;
            modeInfo = info;
            break;
        }
    }
    // The index is within the table because orientations outside 0 to 3 were turned away above.
    const uint16_t rotation = rotationBits[mode.orientation];
    if (modeId == XCB_NONE || !(crtc->rotations & rotation))
        return false;

    // Without a position the monitor stays where its controller has it now.
    const QPoint origin = position.value_or(QPoint(crtc->x, crtc->y));
    if (origin.x() < 0 || origin.y() < 0)
        return false;
    // Orientations 1 and 3 swap the sides: a 1920 x 1080 mode then covers 1080 x 1920 of the
    // screen.
    const bool turned = mode.orientation % 2 == 1;
    const QRect placed(origin, turned ? QSize(modeInfo->height, modeInfo->width)
                                      : QSize(modeInfo->width, modeInfo->height));

    // Every monitor must still lie on a screen the server can make.
    QRect needed = placed;
    // The controller being switched is left out, since its old area no longer counts, and so are
    // those without a mode. The sizes the others report already include their rotation.
    const xcb_randr_crtc_t *crtcs = xcb_randr_get_screen_resources_current_crtcs(resources.get());
    for (int i = 0; i < xcb_randr_get_screen_resources_current_crtcs_length(resources.get()); ++i) {
        if (crtcs[i] == output->crtc)
            continue;
        Reply<xcb_randr_get_crtc_info_reply_t> other(
            xcb_randr_get_crtc_info_reply(c, xcb_randr_get_crtc_info(c, crtcs[i], XCB_CURRENT_TIME), nullptr));
        if (other && other->mode != XCB_NONE)
            needed |= QRect(other->x, other->y, other->width, other->height);
    }
    // QRect's right() and bottom() name the last pixel inside, hence the + 1: monitors 1920 and
    // 1280 wide side by side end at 3199 and need 3200.
    const QSize screenSize(std::max<int>(needed.right() + 1, range->min_width),
                           std::max<int>(needed.bottom() + 1, range->min_height));
    if (screenSize.width() > range->max_width || screenSize.height() > range->max_height)
        return false;
    if (testOnly)
        return true;

    // Asked anew because the size in conn dates from connecting, and the screen may have been
    // resized since.
    Reply<xcb_get_geometry_reply_t> rootSize(xcb_get_geometry_reply(c, xcb_get_geometry(c, conn->root), nullptr));
    const QSize current = rootSize ? QSize(rootSize->width, rootSize->height) : QSize(conn->width, conn->height);
    // The screen keeps its dots per millimetre.
    const auto resize = [&](const QSize &size) {
        // Scales the millimetres with the pixels: a screen set up as 1920 pixels and 508 mm wide
        // becomes 1016 mm at 3840 pixels.
        xcb_randr_set_screen_size(c, conn->root, uint16_t(size.width()), uint16_t(size.height()),
                                  uint32_t(size.width() * conn->widthMm / conn->width),
                                  uint32_t(size.height() * conn->heightMm / conn->height));
    };
    // The monitor must fit the screen at every step: grow it first,
    // shrink it after.
    QSize now = current;
    if (screenSize.width() > now.width() || screenSize.height() > now.height()) {
        // Takes the larger of old and new on each axis. Going from 1920 x 1080 to 1080 x 1920
        // passes through 1920 x 1920, which holds the monitor both before and after the switch.
        now = now.expandedTo(screenSize);
        resize(now);
    }
    // The controller is given back the same outputs it had, so monitors mirrored on it keep their
    // picture.
    const xcb_randr_output_t *outputs = xcb_randr_get_crtc_info_outputs(crtc.get());
    // The timestamp ties the request to the configuration read above; if that has changed
    // meanwhile, the server answers with a status other than success.
    Reply<xcb_randr_set_crtc_config_reply_t> reply(xcb_randr_set_crtc_config_reply(
        c,
        xcb_randr_set_crtc_config(c, output->crtc, XCB_CURRENT_TIME, resources->config_timestamp,
                                  int16_t(origin.x()), int16_t(origin.y()), modeId, rotation,
                                  uint32_t(xcb_randr_get_crtc_info_outputs_length(crtc.get())), outputs),
        nullptr));
    if (!reply || reply->status != XCB_RANDR_SET_CONFIG_SUCCESS) {
        qCWarning(lcRandr).noquote() << "the display server refused mode" << mode.width << "x" << mode.height
                                     << "for" << name;
        return false;
    }
    // Differs where an axis must shrink. That has to wait until the controller is switched,
    // because the server refuses a screen that cuts off an active one.
    if (now != screenSize)
        resize(screenSize);
    // Resizing has no reply and may still sit in xcb's output buffer, hence a round trip before
    // reporting success.
    xcbutil::roundTrip(c);
    return true;
}

// Expects a connection without error. The list is emptied so that no id is deleted twice; calling
// it with an empty list does no harm.
void RandrDisplay::removeBarriers(Connection &conn) const
{
    for (const xcb_xfixes_barrier_t id : conn.barrierIds)
        xcb_xfixes_delete_pointer_barrier(conn.c, id);
    conn.barrierIds.clear();
    xcbutil::roundTrip(conn.c);
}

// The old walls go first whatever is asked, so no area simply means release. An empty area and a
// refused wall also leave the pointer free, but answer false.
bool RandrDisplay::clipCursor(const std::optional<QRect> &area) const
{
    Connection *conn = connection();
    if (!conn || !conn->barriers)
        return false;
    removeBarriers(*conn);
    if (!area)
        return true;
    if (area->width() <= 0 || area->height() <= 0)
        return false;

    xcb_connection_t *c = conn->c;
    // Four walls on the rectangle's edges, each letting the pointer pass
    // only inwards. The right and bottom edges lie just outside the area.
    const uint16_t left = coordinate(area->left());
    const uint16_t top = coordinate(area->top());
    // Built from left plus width, since QRect's right() is one less. An area at 100,50 of 200 x
    // 100 gets walls at x 100 and 300 and y 50 and 150, and its last pixel is 299,149.
    const uint16_t right = coordinate(area->left() + area->width());
    const uint16_t bottom = coordinate(area->top() + area->height());
    struct Wall {
        uint16_t x1, y1, x2, y2;
        // The direction in which motion may cross the wall; the opposite one is blocked.
        uint32_t passes;
    };
    const Wall walls[] = {
        {left, top, left, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_X},
        {right, top, right, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_X},
        {left, top, right, top, XCB_XFIXES_BARRIER_DIRECTIONS_POSITIVE_Y},
        {left, bottom, right, bottom, XCB_XFIXES_BARRIER_DIRECTIONS_NEGATIVE_Y},
    };
    bool made = true;
    for (const Wall &wall : walls) {
        const xcb_xfixes_barrier_t id = xcb_generate_id(c);
        if (!xcbutil::succeeded(c, xcb_xfixes_create_pointer_barrier_checked(c, id, conn->root, wall.x1, wall.y1,
                                                                             wall.x2, wall.y2, wall.passes, 0,
                                                                             nullptr))) {
            made = false;
            break;
        }
        // Recorded after the server accepted it, so removeBarriers() does not delete ids that were
        // never made.
        conn->barrierIds.push_back(id);
    }
    // Fewer than four walls would leave a gap, so those already standing are taken down again.
    if (!made) {
        qCWarning(lcRandr) << "the display server refused to confine the pointer";
        removeBarriers(*conn);
        return false;
    }

    // The walls hold the pointer only where it is inside already.
    Reply<xcb_query_pointer_reply_t> pointer(xcb_query_pointer_reply(c, xcb_query_pointer(c, conn->root), nullptr));
    if (pointer) {
        // For the area above, a pointer at 500,20 is moved to 299,50. The inner max keeps the
        // upper bound from falling below the lower one when both edges were clamped to the same
        // coordinate, which std::clamp does not allow.
        const int x = std::clamp<int>(pointer->root_x, left, std::max<int>(left, right - 1));
        const int y = std::clamp<int>(pointer->root_y, top, std::max<int>(top, bottom - 1));
        if (x != pointer->root_x || y != pointer->root_y)
            xcb_warp_pointer(c, XCB_NONE, conn->root, 0, 0, 0, 0, int16_t(x), int16_t(y));
    }
    xcbutil::roundTrip(c);
    return true;
}
