#include "ArchivonDocumentStore.h"

#include "ArchivonDocs.h"
#include "FileHandling.h"
#include "General.h"
#include "SimpelFunc.h"
#include "modShellFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stored document is a plain file with the modes a new file gets, so
// that the office can read it, and never an execute bit.
mode_t documentMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

int writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= written;
    }
    return 0;
}

} // namespace

QString ArchivonDocumentStore::documentPath(const DbConnection &prmDbConnection)
{
    return ArchivonDocs::fncGetDocumentPath(prmDbConnection);
}

QString ArchivonDocumentStore::documentFolder(const QString &prmType, const QString &prmFolder,
                                              const DbConnection &prmDbConnection, const QString &prmDocumentPath)
{
    return ArchivonDocs::fncBuildDocumentFolder(prmType, prmFolder, prmDbConnection, prmDocumentPath);
}

QString ArchivonDocumentStore::documentFileName(qint32 prmDocId, const QString &prmType, const QString &prmFolder,
                                                const DbConnection &prmDbConnection, const QString &prmDocumentPath)
{
    return ArchivonDocs::fncBuildDocumentFileName(prmDocId, prmType, prmFolder, prmDbConnection, prmDocumentPath);
}

qint32 ArchivonDocumentStore::stageFile(const QString &prmSource, const QString &prmFolder, QString &prmStaged)
{
    prmStaged.clear();
    QFile source(prmSource);
    if (!source.open(QIODevice::ReadOnly))
        return EACCES;
    // Hidden, and made exclusively: nobody else's file, and nothing a
    // reader of the folder takes for a document.
    QByteArray name = QFile::encodeName(prmFolder + QStringLiteral("/.archivon-XXXXXX"));
    const int fd = ::mkstemp(name.data());
    if (fd < 0)
        return errno;
    int why = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 got = source.read(buffer, sizeof buffer);
        if (got < 0) {
            why = EIO;
            break;
        }
        if (got == 0)
            break;
        if ((why = writeAll(fd, buffer, got)) != 0)
            break;
    }
    if (why == 0 && ::fchmod(fd, documentMode()) != 0)
        why = errno;
    if (why == 0 && ::fsync(fd) != 0)
        why = errno;
    if (::close(fd) != 0 && why == 0)
        why = errno;
    if (why != 0) {
        ::unlink(name.constData());
        return why;
    }
    prmStaged = QFile::decodeName(name);
    return 0;
}

qint32 ArchivonDocumentStore::placeFile(const QString &prmStaged, const QString &prmTarget)
{
    return FileHandling::placeFile(prmStaged, prmTarget, false);
}

qint32 ArchivonDocumentStore::copyFile(const QString &prmSource, const QString &prmTarget)
{
    if (!QFileInfo(prmSource).isFile())
        return ENOENT;
    return FileHandling::fncCopyFile(prmSource, prmTarget, true) == 1 ? 0 : EIO;
}

void ArchivonDocumentStore::removeFile(const QString &prmFile)
{
    FileHandling::fncDeleteFileIfExists(prmFile);
}

QString ArchivonDocumentStore::safeFileName(const QString &prmName)
{
    return SimpelFunc::fncSafeFileName(prmName);
}

QString ArchivonDocumentStore::temporaryFolder()
{
    QString folder;
    return FileHandling::fncGetTempPath(folder) == 0 ? folder : QString();
}

QString ArchivonDocumentStore::userName()
{
    return General::fncGetUserName();
}

qint32 ArchivonDocumentStore::openFile(const QString &prmFile)
{
    return modShellFunctions::fncShellExecute(QStringLiteral("open"), prmFile) == 1 ? 0 : ENOENT;
}
