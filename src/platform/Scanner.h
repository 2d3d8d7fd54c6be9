#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// The scanners of the machine and one page scanned from them. The
// program's implementation goes through SANE; tests use a scanner of their
// own behind SANE, or a fake.
class Scanner {
public:
    struct Device {
        QString name;   // what a scan asks for, e.g. "test:0"
        QString vendor;
        QString model;
        QString type;
    };

    // How a page is scanned. An empty mode or a resolution of 0 leaves the
    // device's own choice.
    struct Options {
        qint32 resolution = 0; // dots per inch
        QString mode;          // "Color", "Gray", "Lineart" as the device names them
        bool feeder = false;   // from the document feeder, where the device has one
    };

    // One scanned page: lines of bytesPerLine bytes, top to bottom.
    struct Page {
        enum Format { Gray, Rgb };
        Format format = Gray;
        qint32 width = 0;  // pixels
        qint32 height = 0; // lines
        qint32 depth = 8;  // bits per sample: 1, 8 or 16
        qint32 bytesPerLine = 0;
        qint32 resolution = 0; // dots per inch, 0 when the device did not tell
        bool fromFeeder = false; // the feeder was chosen: more pages may follow
        QByteArray data;
        bool isNull() const { return width <= 0 || height <= 0 || data.isEmpty(); }
    };

    enum class Status {
        Done,
        NoDocument, // the feeder is empty
        Cancelled,
        Failed,
    };

    // Called between the blocks of a scan with the bytes read so far and the
    // page's size in bytes (0 when unknown); answering false cancels.
    using Progress = std::function<bool(qint64 done, qint64 total)>;

    virtual ~Scanner() = default;

    // The devices found; an empty list with *why set when none can be asked.
    [[nodiscard]] virtual QList<Device> devices(QString *why) = 0;
    // Each page scanned goes to onPage, which answers false to stop. With
    // the feeder chosen the device scans until its feeder is empty,
    // otherwise one page. Done when at least one page came, NoDocument when
    // the feeder was empty from the start.
    using PageTaker = std::function<bool(const Page &page)>;
    [[nodiscard]] virtual Status scanPages(const QString &device, const Options &options, const PageTaker &onPage,
                                           QString *why, const Progress &progress = {}) = 0;

    // The scanner in force: SANE, unless a test installed another. Takes no
    // ownership; nullptr restores SANE.
    static Scanner &instance();
    static void setInstance(Scanner *scanner);
};
