#include "FileDevices.h"

#include <QFile>

#include <cerrno>
#include <unistd.h>

namespace {

class DiskFiles final : public FileDevices {
public:
    std::unique_ptr<QIODevice> open(const QString &prmPath, QIODevice::OpenMode prmMode, QString *prmError,
                                    bool *prmNoRight) override
    {
        auto file = std::make_unique<QFile>(prmPath);
        if (!file->open(prmMode)) {
            if (prmError)
                *prmError = file->errorString();
            // The file's own error kind says only that it did not open: the
            // system is asked again whether the user may.
            if (prmNoRight) {
                const int wanted = (prmMode & QIODevice::ReadOnly ? R_OK : 0) | (prmMode & QIODevice::WriteOnly ? W_OK : 0);
                *prmNoRight = QFile::exists(prmPath) && ::access(QFile::encodeName(prmPath).constData(), wanted) != 0
                    && (errno == EACCES || errno == EPERM || errno == EROFS);
            }
            return nullptr;
        }
        if (prmNoRight)
            *prmNoRight = false;
        return file;
    }
};

} // namespace

FileDevices &FileDevices::system()
{
    static DiskFiles files;
    return files;
}
