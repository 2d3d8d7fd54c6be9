#pragma once

#include <QIODevice>
#include <QString>

#include <memory>

// Opens files as devices to read or write. The program's own opens them on
// the disk; a test hands in devices that fail part-way, which fail for
// whoever runs the tests (file modes do not stop the administrator).
class FileDevices {
public:
    virtual ~FileDevices() = default;

    // The file at prmPath, open in prmMode; nullptr with the reason in
    // *prmError when it cannot be opened, and *prmNoRight set when the
    // reason is that the user may not (the reason's text is in the
    // system's words and language, no thing to tell it by).
    [[nodiscard]] virtual std::unique_ptr<QIODevice> open(const QString &prmPath, QIODevice::OpenMode prmMode,
                                                          QString *prmError = nullptr, bool *prmNoRight = nullptr) = 0;

    // The disk's files.
    static FileDevices &system();
};
