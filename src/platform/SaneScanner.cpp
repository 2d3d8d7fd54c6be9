/*
 * Lists scanners and scans pages through SANE, whose functions are looked up at run time into one
 * table shared by the program. start() must succeed before a device is listed or opened, so
 * devices() and scanPages() both begin with it. scanPages() opens the device, sets its options and
 * calls readPage() for one page after another, handing each finished page to the caller until the
 * feeder is empty, the caller declines or a step fails. The reason for a failure is written to
 * why.
 */
#include "SaneScanner.h"

#include "LateLibrary.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QLoggingCategory>

#include <cstring>
#include <vector>

Q_LOGGING_CATEGORY(lcScanner, "archivon.scanner")

namespace {

// SANE's library, opened when a scanner is first asked for rather than
// with the program: it brings some twenty libraries of its own that every
// start of the program would load for nothing.
struct SaneLibrary {
    // decltype only reads the declared type, so naming the functions here does not make the
    // program need the library at link time. A pointer stays null where its function was not
    // found.
    decltype(&::sane_init) init = nullptr;
    decltype(&::sane_exit) exit = nullptr;
    decltype(&::sane_get_devices) get_devices = nullptr;
    decltype(&::sane_open) open = nullptr;
    decltype(&::sane_close) close = nullptr;
    decltype(&::sane_get_option_descriptor) get_option_descriptor = nullptr;
    decltype(&::sane_control_option) control_option = nullptr;
    decltype(&::sane_get_parameters) get_parameters = nullptr;
    decltype(&::sane_start) start = nullptr;
    decltype(&::sane_read) read = nullptr;
    decltype(&::sane_cancel) cancel = nullptr;
    decltype(&::sane_strstatus) strstatus = nullptr;
    // Why it could not be opened; empty when it was.
    QString error;
};

// Loaded once, at the first call, by the initialiser of a static local, which C++ also guards
// against threads arriving together. A failure is kept as well, so it is not tried again while the
// program runs. The pointers outlive the LateLibrary object and are usable only while the library
// stays loaded.
const SaneLibrary &sane()
{
    static const SaneLibrary opened = [] {
        SaneLibrary library;
        LateLibrary file(QStringLiteral("sane"), 1);
        file.resolve(library.init, "sane_init");
        file.resolve(library.exit, "sane_exit");
        file.resolve(library.get_devices, "sane_get_devices");
        file.resolve(library.open, "sane_open");
        file.resolve(library.close, "sane_close");
        file.resolve(library.get_option_descriptor, "sane_get_option_descriptor");
        file.resolve(library.control_option, "sane_control_option");
        file.resolve(library.get_parameters, "sane_get_parameters");
        file.resolve(library.start, "sane_start");
        file.resolve(library.read, "sane_read");
        file.resolve(library.cancel, "sane_cancel");
        file.resolve(library.strstatus, "sane_strstatus");
        library.error = file.failure(QStringLiteral("SANE's"));
        return library;
    }();
    return opened;
}

// Falls back to the bare number when the library gave no function for the text.
QString statusText(SANE_Status status)
{
    return sane().strstatus ? QString::fromLocal8Bit(sane().strstatus(status)) : QString::number(int(status));
}

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// The number of an option by its well-known name; -1 when the device has
// none.
SANE_Int optionNumber(SANE_Handle handle, const char *name, const SANE_Option_Descriptor **found)
{
    SANE_Int count = 0;
    // Option 0 of a SANE device holds the number of its options, itself included, so the loop
    // below runs from 1 to count - 1.
    if (sane().control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        // Inactive or read-only options are passed over, so -1 can also mean that the option
        // exists but cannot be set now. found is written on success alone; callers must check the
        // number before using it.
        const SANE_Option_Descriptor *option = sane().get_option_descriptor(handle, i);
        if (option && option->name && std::strcmp(option->name, name) == 0 && SANE_OPTION_IS_ACTIVE(option->cap)
            && SANE_OPTION_IS_SETTABLE(option->cap)) {
            *found = option;
            return i;
        }
    }
    return -1;
}

// Sets the options asked for; an option the device lacks or refuses stays
// as the device has it, which is logged, not fatal.
void applyOptions(SANE_Handle handle, const Scanner::Options &options)
{
    const SANE_Option_Descriptor *option = nullptr;
    if (!options.mode.isEmpty()) {
        const SANE_Int number = optionNumber(handle, SANE_NAME_SCAN_MODE, &option);
        if (number > 0 && option->type == SANE_TYPE_STRING) {
            // The buffer has the option's full size because the device may write the value it
            // settled on back into it. Copying at most size - 1 bytes into zeros keeps the end
            // marked: size 6 holds "Color" and its zero, and longer text is cut.
            std::vector<char> value(size_t(qMax<SANE_Int>(option->size, 1)), '\0');
            const QByteArray mode = options.mode.toUtf8();
            std::strncpy(value.data(), mode.constData(), value.size() - 1);
            const SANE_Status status =
                sane().control_option(handle, number, SANE_ACTION_SET_VALUE, value.data(), nullptr);
            if (status != SANE_STATUS_GOOD)
                qCInfo(lcScanner).noquote() << "Mode" << options.mode << "not taken:" << statusText(status);
        }
    }
    if (options.resolution > 0) {
        // Looked up after the mode was set, since setting one option can change which others are
        // active.
        const SANE_Int number = optionNumber(handle, SANE_NAME_SCAN_RESOLUTION, &option);
        if (number > 0 && (option->type == SANE_TYPE_INT || option->type == SANE_TYPE_FIXED)) {
            // SANE's fixed-point words carry 16 fraction bits, so 300 dpi is passed as 300 x 65536
            // = 19660800. The device may round the value; readResolution() later fetches what it
            // took.
            SANE_Word value = option->type == SANE_TYPE_INT ? SANE_Word(options.resolution)
                                                            : SANE_FIX(double(options.resolution));
            const SANE_Status status = sane().control_option(handle, number, SANE_ACTION_SET_VALUE, &value, nullptr);
            if (status != SANE_STATUS_GOOD)
                qCInfo(lcScanner).noquote() << "Resolution" << options.resolution
                                            << "not taken:" << statusText(status);
        }
    }
}

// Chooses the document feeder as the source, where the device names one
// ("ADF", "Automatic Document Feeder" and the like): yes when chosen.
bool chooseFeeder(SANE_Handle handle)
{
    const SANE_Option_Descriptor *option = nullptr;
    const SANE_Int number = optionNumber(handle, SANE_NAME_SCAN_SOURCE, &option);
    // Without a list of source names there is nothing to choose from, and the device keeps the
    // source it has.
    if (number <= 0 || option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    // The list ends with a null pointer. The first name that fits decides the result; if the
    // device refuses it, later names are not tried.
    for (const SANE_String_Const *source = option->constraint.string_list; source && *source; ++source) {
        const QString name = QString::fromLocal8Bit(*source);
        if (!name.contains(QLatin1String("adf"), Qt::CaseInsensitive)
            && !name.contains(QLatin1String("feeder"), Qt::CaseInsensitive))
            continue;
        std::vector<char> value(size_t(qMax<SANE_Int>(option->size, 1)), '\0');
        // Copies the device's own bytes, not the converted QString, so that it gets back exactly
        // the name it listed.
        std::strncpy(value.data(), *source, value.size() - 1);
        return sane().control_option(handle, number, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
    }
    return false;
}

// Gives the resolution in force in dots per inch, or 0 when it cannot be read. As optionNumber()
// passes over options that cannot be set, a device with a fixed resolution gives 0 too.
qint32 readResolution(SANE_Handle handle)
{
    const SANE_Option_Descriptor *option = nullptr;
    const SANE_Int number = optionNumber(handle, SANE_NAME_SCAN_RESOLUTION, &option);
    if (number <= 0 || option->size < SANE_Int(sizeof(SANE_Word)))
        return 0;
    SANE_Word value = 0;
    if (sane().control_option(handle, number, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return 0;
    // Adding 0.5 before cutting off the fraction rounds to the nearest: 299.9 becomes 300.
    return option->type == SANE_TYPE_FIXED ? qint32(SANE_UNFIX(value) + 0.5) : qint32(value);
}

// Closes the device on every road out of a scan.
struct OpenDevice {
    SANE_Handle handle = nullptr;
    // Set through readPage()'s reference once a scan has started, so that a device which never
    // started is closed without a cancel.
    bool started = false;
    ~OpenDevice()
    {
        // The cancel must come before the close, as the handle is no longer valid afterwards.
        if (started)
            sane().cancel(handle);
        if (handle)
            sane().close(handle);
    }
};

} // namespace

SaneScanner::~SaneScanner()
{
    if (m_started)
        sane().exit();
}

// Safe to repeat: once it has succeeded it returns at once. A failed sane_init() is tried again at
// the next call, whereas a failed load stays failed because sane() keeps its error.
bool SaneScanner::start(QString *why)
{
    if (m_started)
        return true;
    if (!sane().error.isEmpty()) {
        setWhy(why, QStringLiteral("SANE could not be loaded: %1").arg(sane().error));
        return false;
    }
    SANE_Int version = 0;
    const SANE_Status status = sane().init(&version, nullptr);
    if (status != SANE_STATUS_GOOD) {
        setWhy(why, QStringLiteral("SANE could not be started: %1").arg(statusText(status)));
        return false;
    }
    m_started = true;
    return true;
}

QList<Scanner::Device> SaneScanner::devices(QString *why)
{
    QList<Device> found;
    if (!start(why))
        return found;
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for scanners reached over the network as well as local ones.
    const SANE_Status status = sane().get_devices(&list, SANE_FALSE);
    // A good status with no devices is not a failure: the result is empty and why stays untouched,
    // which tells the two apart.
    if (status != SANE_STATUS_GOOD || !list) {
        setWhy(why, QStringLiteral("The scanners could not be listed: %1").arg(statusText(status)));
        return found;
    }
    // The list ends with a null pointer. It belongs to SANE and holds until the next listing or
    // sane_exit(), so its texts are copied out.
    for (int i = 0; list[i]; ++i) {
        found.append({QString::fromLocal8Bit(list[i]->name), QString::fromLocal8Bit(list[i]->vendor),
                      QString::fromLocal8Bit(list[i]->model), QString::fromLocal8Bit(list[i]->type)});
    }
    return found;
}

namespace {

// Reads one page, its frames joined, from a device whose scan has started
// once already (started tells the caller to cancel it at the end).
Scanner::Status readPage(SANE_Handle handle, bool &started, Scanner::Page &page, QString *why,
                         const Scanner::Progress &progress)
{
    using Page = Scanner::Page;
    using Status = Scanner::Status;
    std::vector<SANE_Byte> buffer(64 * 1024);
    QByteArray rgb; // the three frames of a three-pass colour scan, joined
    bool last = false;
    while (!last) {
        // Each frame needs a start of its own: a grey or one-pass colour page takes one round of
        // this loop, a three-pass page three.
        SANE_Status status = sane().start(handle);
        // Kept apart from the other failures because scanPages() takes it as the normal end of a
        // stack once it has a page.
        if (status == SANE_STATUS_NO_DOCS) {
            setWhy(why, statusText(status));
            return Status::NoDocument;
        }
        if (status != SANE_STATUS_GOOD) {
            setWhy(why, QStringLiteral("The scan could not start: %1").arg(statusText(status)));
            return status == SANE_STATUS_CANCELLED ? Status::Cancelled : Status::Failed;
        }
        started = true;
        SANE_Parameters parameters{};
        // Asked after the start, since before it SANE gives no more than an estimate.
        status = sane().get_parameters(handle, &parameters);
        if (status != SANE_STATUS_GOOD) {
            setWhy(why, QStringLiteral("The scanner gave no page size: %1").arg(statusText(status)));
            return Status::Failed;
        }
        // The line length is a divisor further down, so zero must not get past here.
        if (parameters.bytes_per_line <= 0 || parameters.pixels_per_line <= 0
            || (parameters.depth != 1 && parameters.depth != 8 && parameters.depth != 16)) {
            setWhy(why, QStringLiteral("The scanner gave a page this program cannot read (depth %1).")
                            .arg(parameters.depth));
            return Status::Failed;
        }
        // A device that does not know the page's height in advance reports -1 lines; expected is
        // then 0, and progress is given 0 as the total.
        const qint64 expected = parameters.lines > 0 ? qint64(parameters.lines) * parameters.bytes_per_line : 0;
        QByteArray frame;
        if (expected > 0)
            frame.reserve(expected);
        for (;;) {
            SANE_Int length = 0;
            status = sane().read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
            // The end of the frame arrives as a status of its own; data read before it is already
            // in frame.
            if (status == SANE_STATUS_EOF)
                break;
            if (status != SANE_STATUS_GOOD) {
                setWhy(why, QStringLiteral("The scan broke off: %1").arg(statusText(status)));
                return status == SANE_STATUS_CANCELLED ? Status::Cancelled : Status::Failed;
            }
            frame.append(reinterpret_cast<const char *>(buffer.data()), length);
            // Counts the bytes of this frame alone, so on a three-pass page the progress starts
            // over with each colour.
            if (progress && !progress(frame.size(), expected)) {
                setWhy(why, QStringLiteral("The scan was cancelled."));
                return Status::Cancelled;
            }
        }
        // An incomplete last line is dropped: 1000 bytes at 300 a line give 3 lines, and the frame
        // is cut to 900 bytes.
        const qint32 lines = qint32(frame.size() / parameters.bytes_per_line);
        frame.truncate(qint64(lines) * parameters.bytes_per_line);
        page.width = parameters.pixels_per_line;
        page.height = lines;
        page.depth = parameters.depth;
        switch (parameters.format) {
        case SANE_FRAME_GRAY:
        case SANE_FRAME_RGB:
            page.format = parameters.format == SANE_FRAME_GRAY ? Page::Gray : Page::Rgb;
            page.bytesPerLine = parameters.bytes_per_line;
            page.data = frame;
            break;
        case SANE_FRAME_RED:
        case SANE_FRAME_GREEN:
        case SANE_FRAME_BLUE: {
            // One colour per pass: each sample goes to its place among the three.
            if (parameters.depth == 1) {
                setWhy(why, QStringLiteral("The scanner gave a page this program cannot read (three-pass line art)."));
                return Status::Failed;
            }
            // Bytes per sample, 1 or 2. Depth 1 has left above, since 1 / 8 would give 0 here.
            const int sample = parameters.depth / 8;
            // SANE numbers the red, green and blue frames consecutively, so this gives 0, 1 or 2
            // whichever order the passes come in.
            const int channel = parameters.format - SANE_FRAME_RED;
            const qint32 rgbLine = parameters.pixels_per_line * 3 * sample;
            // The first pass sets the size of the joined picture. A later pass that is longer has
            // its extra lines dropped by the qMin below.
            if (rgb.isEmpty())
                rgb = QByteArray(qint64(lines) * rgbLine, '\0');
            const qint32 rows = qMin<qint32>(lines, qint32(rgb.size() / rgbLine));
            for (qint32 y = 0; y < rows; ++y) {
                for (qint32 x = 0; x < parameters.pixels_per_line; ++x) {
                    // With 16-bit samples, the blue one of pixel 5 moves from bytes 10 and 11 of
                    // its line to (5 x 3 + 2) x 2 = 34 and 35 of the joined line.
                    for (int b = 0; b < sample; ++b)
                        rgb[qint64(y) * rgbLine + (x * 3 + channel) * sample + b] =
                            frame[qint64(y) * parameters.bytes_per_line + x * sample + b];
                }
            }
            page.format = Page::Rgb;
            page.bytesPerLine = rgbLine;
            page.height = rows;
            page.data = rgb;
            break;
        }
        default:
            setWhy(why, QStringLiteral("The scanner gave a page this program cannot read."));
            return Status::Failed;
        }
        // Set for a page that comes as a single frame, and for the last pass of a three-pass one.
        last = parameters.last_frame != SANE_FALSE;
    }
    if (page.isNull()) {
        setWhy(why, QStringLiteral("The scanner gave an empty page."));
        return Status::Failed;
    }
    return Status::Done;
}

} // namespace

Scanner::Status SaneScanner::scanPages(const QString &device, const Options &options, const PageTaker &onPage,
                                       QString *why, const Progress &progress)
{
    if (!start(why))
        return Status::Failed;
    OpenDevice open;
    const SANE_Status status = sane().open(device.toLocal8Bit().constData(), &open.handle);
    if (status != SANE_STATUS_GOOD) {
        // After a failed open the handle means nothing, and null keeps ~OpenDevice() from closing
        // it.
        open.handle = nullptr;
        setWhy(why, QStringLiteral("The scanner %1 could not be opened: %2").arg(device, statusText(status)));
        return Status::Failed;
    }
    applyOptions(open.handle, options);
    const bool fromFeeder = options.feeder && chooseFeeder(open.handle);
    // Read after the mode, resolution and source are set, as any of them can change the value in
    // force.
    const qint32 resolution = readResolution(open.handle);
    for (qint32 pages = 0;; ++pages) {
        Page page;
        const Status read = readPage(open.handle, open.started, page, why, progress);
        // An empty feeder ends the scan well once a page has been read; on the first page it is
        // returned as NoDocument.
        if (read == Status::NoDocument && pages > 0)
            return Status::Done;
        if (read != Status::Done)
            return read;
        page.resolution = resolution;
        page.fromFeeder = fromFeeder;
        // A caller that wants no more pages also ends with Done. Without a chosen feeder the loop
        // stops after one page, as a flatbed would scan the same sheet again and again.
        if (!onPage(page) || !fromFeeder)
            return Status::Done;
    }
}
