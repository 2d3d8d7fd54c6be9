#include "FileDevices.h"

#include <QFile>

namespace {

class DiskFiles final : public FileDevices {
public:
    std::unique_ptr<QIODevice> open(const QString &prmPath, QIODevice::OpenMode prmMode, QString *prmError) override
    {
        auto file = std::make_unique<QFile>(prmPath);
        if (!file->open(prmMode)) {
            if (prmError)
                *prmError = file->errorString();
            return nullptr;
        }
        return file;
    }
};

} // namespace

FileDevices &FileDevices::system()
{
    static DiskFiles files;
    return files;
}
