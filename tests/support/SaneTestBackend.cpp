// A scanner for the scan tests, loaded by SANE's own loader as the backend
// "archivon" (libsane-archivon.so.1 in a folder the test puts on
// LD_LIBRARY_PATH, "archivon" in the test's dll.conf). The program's scanner
// code reaches it through the same calls as a real device.
//
// SANE's own test device is not used for scanning: it reads every page on a
// thread that it cancels asynchronously as the last block is read, and when
// the cancel lands while that thread frees its buffer the heap lock stays
// taken and the scan hangs for good (seen on a loaded two-core machine).
// This one answers each call at once, on the caller's thread.
//
// Devices:
//   archivon:scanner  a flatbed, and a feeder that holds three pages each
//                     time the device is opened
//   archivon:empty    the same with an empty feeder
// Options: mode ("Color", "Gray", "Lineart"), resolution (25 to 600 dpi),
// source ("Flatbed", "Automatic Document Feeder"). A page is 2 by 3 inches
// of a grey or colour ramp, handed out in blocks of at most 4,000 bytes.

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kFeederPages = 3;
constexpr SANE_Int kBlock = 4000;

// The values are the option numbers of the SANE calls and the indexes into Handle::options. SANE
// wants the number of options at 0, and OptionCount, here 4, counts that entry too.
enum Option { NumOptions, Mode, Resolution, Source, OptionCount };

// The closing null ends the list for inList() and for whoever reads the option's constraint.
SANE_String_Const kModes[] = {SANE_VALUE_SCAN_MODE_COLOR, SANE_VALUE_SCAN_MODE_GRAY, SANE_VALUE_SCAN_MODE_LINEART,
                              nullptr};
SANE_String_Const kSources[] = {"Flatbed", "Automatic Document Feeder", nullptr};
const SANE_Range kResolutions = {25, 600, 1};

// The names lack the "archivon:" part, which SANE's loader puts in front when it lists devices and
// takes off again before it calls open.
const SANE_Device kScanner = {"scanner", "Archivon", "test scanner", "flatbed scanner"};
const SANE_Device kEmpty = {"empty", "Archivon", "test scanner, empty feeder", "flatbed scanner"};
const SANE_Device *kDevices[] = {&kScanner, &kEmpty, nullptr};

// One opened device: its option values, its feeder and the page being read. descriptors in options
// are handed out by pointer, so a Handle lives on the heap and stays in place until it is closed.
struct Handle {
    bool emptyFeeder = false;
    int feederLeft = 0;
    // describe() reports the sizes of mode and source as the option sizes, so they also tell a
    // caller how large a buffer to pass.
    char mode[16] = SANE_VALUE_SCAN_MODE_GRAY;
    SANE_Int resolution = 100;
    char source[32] = "Flatbed";
    bool scanning = false;
    // The page's layout as fixed by start, which read works from; offset is the number of its
    // bytes already handed out.
    SANE_Parameters parameters{};
    long long offset = 0;
    SANE_Option_Descriptor options[OptionCount]{};
};

// Owns the open handles. Entries are added by open and deleted by close or exit.
std::vector<Handle *> g_handles;

// Compares the pointer without following it, so a handle that is already closed or was never given
// out can be refused before it is used.
bool known(SANE_Handle handle)
{
    return std::find(g_handles.begin(), g_handles.end(), static_cast<Handle *>(handle)) != g_handles.end();
}

// Fills in the descriptors. The number of options lacks SANE_CAP_SOFT_SELECT, as control_option
// refuses to set it. The constraints point to static tables, so they outlive the handle.
void describe(Handle &h)
{
    h.options[NumOptions] = {SANE_NAME_NUM_OPTIONS, SANE_TITLE_NUM_OPTIONS, SANE_DESC_NUM_OPTIONS, SANE_TYPE_INT,
                             SANE_UNIT_NONE, sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {}};
    h.options[Mode] = {SANE_NAME_SCAN_MODE, SANE_TITLE_SCAN_MODE, SANE_DESC_SCAN_MODE, SANE_TYPE_STRING,
                       SANE_UNIT_NONE, sizeof(h.mode), SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT,
                       SANE_CONSTRAINT_STRING_LIST, {}};
    h.options[Mode].constraint.string_list = kModes;
    h.options[Resolution] = {SANE_NAME_SCAN_RESOLUTION, SANE_TITLE_SCAN_RESOLUTION, SANE_DESC_SCAN_RESOLUTION,
                             SANE_TYPE_INT, SANE_UNIT_DPI, sizeof(SANE_Word),
                             SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_RANGE, {}};
    h.options[Resolution].constraint.range = &kResolutions;
    h.options[Source] = {SANE_NAME_SCAN_SOURCE, SANE_TITLE_SCAN_SOURCE, SANE_DESC_SCAN_SOURCE, SANE_TYPE_STRING,
                         SANE_UNIT_NONE, sizeof(h.source), SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT,
                         SANE_CONSTRAINT_STRING_LIST, {}};
    h.options[Source].constraint.string_list = kSources;
}

bool inList(const SANE_String_Const *list, const char *value)
{
    for (; *list; ++list) {
        if (std::strcmp(*list, value) == 0)
            return true;
    }
    return false;
}

// Works out the layout from mode and resolution. At 100 dpi a page is 200 pixels by 300 lines,
// with 600 bytes a line in colour, 200 in grey and 25 in lineart.
SANE_Parameters parametersOf(const Handle &h)
{
    SANE_Parameters p{};
    p.pixels_per_line = 2 * h.resolution;
    p.lines = 3 * h.resolution;
    // Colour comes as one RGB frame instead of three separate ones, so a single start covers the
    // whole page.
    p.last_frame = SANE_TRUE;
    if (std::strcmp(h.mode, SANE_VALUE_SCAN_MODE_COLOR) == 0) {
        p.format = SANE_FRAME_RGB;
        p.depth = 8;
        p.bytes_per_line = 3 * p.pixels_per_line;
    } else if (std::strcmp(h.mode, SANE_VALUE_SCAN_MODE_LINEART) == 0) {
        p.format = SANE_FRAME_GRAY;
        p.depth = 1;
        // Eight pixels to the byte, rounded up: at 25 dpi a line has 50 pixels and takes 7 bytes.
        p.bytes_per_line = (p.pixels_per_line + 7) / 8;
    } else {
        p.format = SANE_FRAME_GRAY;
        p.depth = 8;
        p.bytes_per_line = p.pixels_per_line;
    }
    return p;
}

} // namespace

extern "C" {

SANE_Status sane_archivon_init(SANE_Int *version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 1);
    return SANE_STATUS_GOOD;
}

// Deletes handles that were left open as well; after this known() refuses them.
void sane_archivon_exit()
{
    for (Handle *h : g_handles)
        delete h;
    g_handles.clear();
}

SANE_Status sane_archivon_get_devices(const SANE_Device ***list, SANE_Bool)
{
    *list = kDevices;
    return SANE_STATUS_GOOD;
}

// An empty name opens the device with the filled feeder, following SANE's rule that it stands for
// the first device. An unknown name leaves *handle untouched.
SANE_Status sane_archivon_open(SANE_String_Const name, SANE_Handle *handle)
{
    const bool empty = std::strcmp(name, kEmpty.name) == 0;
    if (!empty && std::strcmp(name, kScanner.name) != 0 && name[0] != '\0')
        return SANE_STATUS_INVAL;
    auto *h = new Handle;
    h->emptyFeeder = empty;
    h->feederLeft = empty ? 0 : kFeederPages;
    describe(*h);
    g_handles.push_back(h);
    *handle = h;
    return SANE_STATUS_GOOD;
}

// A handle that is not in the list is ignored, so closing one twice does nothing the second time.
void sane_archivon_close(SANE_Handle handle)
{
    const auto it = std::find(g_handles.begin(), g_handles.end(), static_cast<Handle *>(handle));
    if (it == g_handles.end())
        return;
    delete *it;
    g_handles.erase(it);
}

// Valid numbers are 0 to 3; the null beyond them is SANE's sign that there is no such option.
const SANE_Option_Descriptor *sane_archivon_get_option_descriptor(SANE_Handle handle, SANE_Int option)
{
    if (!known(handle) || option < 0 || option >= OptionCount)
        return nullptr;
    return &static_cast<Handle *>(handle)->options[option];
}

SANE_Status sane_archivon_control_option(SANE_Handle handle, SANE_Int option, SANE_Action action, void *value,
                                         SANE_Int *info)
{
    if (!known(handle) || option < 0 || option >= OptionCount || !value)
        return SANE_STATUS_INVAL;
    auto &h = *static_cast<Handle *>(handle);
    // Options can be neither read nor changed during a scan. The scan ends when read reports the
    // end of the page, or by cancel.
    if (h.scanning)
        return SANE_STATUS_DEVICE_BUSY;
    if (info)
        *info = 0;
    if (action == SANE_ACTION_GET_VALUE) {
        switch (option) {
        case NumOptions: *static_cast<SANE_Word *>(value) = OptionCount; break;
        // Copies the text with its closing zero; the caller's buffer must have the size the
        // descriptor gives, 16 bytes for the mode and 32 for the source.
        case Mode: std::strcpy(static_cast<char *>(value), h.mode); break;
        case Resolution: *static_cast<SANE_Word *>(value) = h.resolution; break;
        case Source: std::strcpy(static_cast<char *>(value), h.source); break;
        }
        return SANE_STATUS_GOOD;
    }
    // Setting an option automatically is refused here too, as no option offers it.
    if (action != SANE_ACTION_SET_VALUE || option == NumOptions)
        return SANE_STATUS_INVAL;
    if (option == Resolution) {
        const SANE_Word dpi = *static_cast<SANE_Word *>(value);
        // Both ends are allowed: 25 and 600 are taken, 24 and 601 are refused and the old
        // resolution stays.
        if (dpi < kResolutions.min || dpi > kResolutions.max)
            return SANE_STATUS_INVAL;
        h.resolution = dpi;
    } else {
        const char *text = static_cast<const char *>(value);
        char *target = option == Mode ? h.mode : h.source;
        const size_t size = option == Mode ? sizeof(h.mode) : sizeof(h.source);
        // The text must match a list entry exactly, capitals included, and fit with its closing
        // zero. The longest, "Automatic Document Feeder", needs 26 of the 32 bytes.
        if (!inList(h.options[option].constraint.string_list, text) || std::strlen(text) >= size)
            return SANE_STATUS_INVAL;
        std::strcpy(target, text);
    }
    // Line length and line count follow from the options, so the caller is told to ask for the
    // parameters again.
    if (info)
        *info = SANE_INFO_RELOAD_PARAMS;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_archivon_get_parameters(SANE_Handle handle, SANE_Parameters *parameters)
{
    if (!known(handle) || !parameters)
        return SANE_STATUS_INVAL;
    // Before a scan this is worked out from the current options; during one it is the layout fixed
    // at the start.
    auto &h = *static_cast<Handle *>(handle);
    *parameters = h.scanning ? h.parameters : parametersOf(h);
    return SANE_STATUS_GOOD;
}

SANE_Status sane_archivon_start(SANE_Handle handle)
{
    if (!known(handle))
        return SANE_STATUS_INVAL;
    auto &h = *static_cast<Handle *>(handle);
    // Checked before the feeder, so that a start refused as busy does not use up a page.
    if (h.scanning)
        return SANE_STATUS_DEVICE_BUSY;
    // The page leaves the feeder at the start, even if the scan is cancelled later. After one
    // open, three starts from the feeder succeed and the fourth reports no documents; the flatbed
    // does not run out.
    if (std::strcmp(h.source, "Flatbed") != 0) {
        if (h.feederLeft == 0)
            return SANE_STATUS_NO_DOCS;
        --h.feederLeft;
    }
    h.parameters = parametersOf(h);
    h.offset = 0;
    h.scanning = true;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_archivon_read(SANE_Handle handle, SANE_Byte *data, SANE_Int maxLength, SANE_Int *length)
{
    if (!known(handle) || !data || !length)
        return SANE_STATUS_INVAL;
    auto &h = *static_cast<Handle *>(handle);
    *length = 0;
    if (!h.scanning)
        return SANE_STATUS_INVAL;
    const long long total = (long long)h.parameters.lines * h.parameters.bytes_per_line;
    // The end is reported by a read of its own with length 0. It also ends the scan, so the next
    // page can be started without a cancel.
    if (h.offset >= total) {
        h.scanning = false;
        return SANE_STATUS_EOF;
    }
    // The smallest of the caller's buffer, the block size and what is left. A grey page at 100 dpi
    // has 60,000 bytes: 15 full blocks, then the end on the 16th read.
    const SANE_Int count = SANE_Int(std::min<long long>({maxLength, kBlock, total - h.offset}));
    for (SANE_Int i = 0; i < count; ++i) {
        const long long at = h.offset + i;
        const long long line = at / h.parameters.bytes_per_line;
        const long long column = at % h.parameters.bytes_per_line;
        data[i] = SANE_Byte((line + column) & 0xff);
    }
    h.offset += count;
    *length = count;
    return SANE_STATUS_GOOD;
}

// The rest of the page is dropped: read then returns SANE_STATUS_INVAL until the next start. The
// feeder does not get the page back.
void sane_archivon_cancel(SANE_Handle handle)
{
    if (known(handle))
        static_cast<Handle *>(handle)->scanning = false;
}

// Blocking reads are the one mode there is; asking for it succeeds and changes nothing.
SANE_Status sane_archivon_set_io_mode(SANE_Handle handle, SANE_Bool nonBlocking)
{
    if (!known(handle))
        return SANE_STATUS_INVAL;
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

// There is no descriptor to wait on, so a caller has to fetch the data by calling read.
SANE_Status sane_archivon_get_select_fd(SANE_Handle, SANE_Int *)
{
    return SANE_STATUS_UNSUPPORTED;
}

} // extern "C"
