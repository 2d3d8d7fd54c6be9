#include "ArchivonDocumentStore.h"

#include "ArchivonDocs.h"
#include "FileHandling.h"
#include "General.h"
#include "modShellFunctions.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A stored document is a plain file with the modes a new file gets, so
// that the office can read it, and never an execute bit. The process's umask, read without changing it (022 when it cannot be).
mode_t documentMode()
{
    mode_t mask = 022;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    mask = mode_t(value);
                break;
            }
        }
    }
    return 0666 & ~mask;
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
    // Hidden, and made exclusively: nobody else's file, and nothing a
    // reader of the folder takes for a document.
    QString staged;
    if (const int why = FileHandling::copyBeside(prmSource, prmFolder + QStringLiteral("/staged"), staged))
        return why;
    if (::chmod(QFile::encodeName(staged).constData(), documentMode()) != 0) {
        const int why = errno;
        ::unlink(QFile::encodeName(staged).constData());
        return why;
    }
    prmStaged = staged;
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

QString ArchivonDocumentStore::safePathIn(const QString &prmFolder, const QString &prmName)
{
    return FileHandling::safePathIn(prmFolder, prmName);
}

bool ArchivonDocumentStore::isInsideFolder(const QString &prmPath, const QString &prmFolder)
{
    return FileHandling::isInsideFolder(prmPath, prmFolder);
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
