#include "ArchivonDocs.h"

#include "FileHandling.h"
#include "clsDocument.h"
#include "clsSettings.h"
#include "clsTranslate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcDocs, "archivon.documents.store")

namespace ArchivonDocs {

namespace {

// A root is the folder every document lies under; an empty or relative
// one would put documents wherever the program happens to run.
bool isRoot(const QString &path)
{
    return !path.isEmpty() && QDir::isAbsolutePath(path);
}

QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool isInsertDate(const QString &folder)
{
    if (folder.size() != 8)
        return false;
    for (const QChar c : folder) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

bool isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(u'\0'));
}

// The error goes to the caller, who shows it, or to the log when the
// caller takes none.
void tell(DbError *to, DbError error)
{
    if (to)
        *to = std::move(error);
    else
        qCWarning(lcDocs).noquote() << error.description;
}

} // namespace

QString fncGetDocumentPath(const DbConnection &prmDbConnection, DbError *prmError)
{
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    QString path;
    if (settings.GetSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), path, true) && isRoot(path))
        return withSlash(path);
    // A Dutch text, which the window that shows it translates: where the
    // folder is set is the one thing the person can do about it.
    tell(prmError, {ENOENT, QString::fromUtf8(kNoDocumentFolder), {}});
    return {};
}

unsigned fncStoreFolderMode(const QString &prmRoot)
{
    struct stat st {};
    if (::stat(QFile::encodeName(prmRoot).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0700;
    return st.st_mode & 02777;
}

void fncConformFolders(const QString &prmRoot, const QString &prmFolder)
{
    const QString root = QDir::cleanPath(prmRoot);
    const mode_t mode = fncStoreFolderMode(root);
    for (QString folder = QDir::cleanPath(prmFolder); folder.startsWith(root + QLatin1Char('/'));
         folder = QFileInfo(folder).path()) {
        // Opened without following a link: the bits go to the folder
        // itself, never to where a link put in its place leads.
        const QByteArray name = QFile::encodeName(folder);
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && (st.st_mode & 02777) != mode
            && ::fchmod(fd, mode) != 0)
            qCWarning(lcDocs, "The modes of the store folder %s could not be set.", name.constData());
        ::close(fd);
    }
}

namespace {

// Makes and enters the folders prmRelative below the folder prmTop, never
// through a link: whoever may write in a shared store could otherwise
// send everyone's documents wherever the link leads. 0, or -1 with the
// error.
qint32 makeRealFolders(const QString &prmTop, const QString &prmRelative, DbError *prmError, int *prmFolder = nullptr)
{
    // Made with no more than the root's bits, so that nobody the root
    // keeps out can enter them before they are conformed.
    const DbError made =
        FileHandling::realFolderBelow(prmTop, prmRelative, true, prmFolder, fncStoreFolderMode(prmTop) & 0777);
    if (!made.isError()) {
        fncConformFolders(prmTop, withSlash(prmTop) + prmRelative);
        return 0;
    }
    const QString folder = withSlash(prmTop) + prmRelative;
    if (made.number == ELOOP) {
        // The description names the place the link stands in.
        const QString place = made.description.section(QStringLiteral(": "), 0, -2);
        tell(prmError, {made.number,
                        translatedText(nullptr,
                                       QStringLiteral("In de documentopslag staat een koppeling op de plaats van de map "
                                                      "$%$; die wordt niet gevolgd, en er wordt niets opgeslagen of "
                                                      "gelezen."),
                                       {place.isEmpty() ? folder : place}),
                        {}});
    } else {
        tell(prmError, {-1, QStringLiteral("The folder %1 could not be made (-1)").arg(folder), {}});
    }
    return -1;
}

} // namespace

qint32 fncCheckFolder(const QString &prmFolderPath, const QString &prmSubFolder, DbError *prmError, int *prmFolder)
{
    if (prmFolder)
        *prmFolder = -1;
    if (!isPlainName(prmSubFolder))
        return 52;
    return makeRealFolders(prmFolderPath, prmSubFolder, prmError, prmFolder);
}

QString fncBuildDocumentFolder(const QString &prmType, const QString &prmFolder, const DbConnection &prmDbConnection,
                               const QString &prmDocumentPath, DbError *prmError)
{
    // The row's own values become folder names: only those that cannot
    // lead out of the store do.
    if (!FileHandling::isPlainExtension(prmType) || !isInsertDate(prmFolder))
        return {};
    const QString root = prmDocumentPath.isEmpty() ? fncGetDocumentPath(prmDbConnection, prmError) : prmDocumentPath;
    if (!isRoot(root))
        return {};
    // A folder that could not be made, or stands where a link does, is no
    // folder to store in or read from (the check said why).
    if (makeRealFolders(root, prmFolder + QLatin1Char('/') + prmType, prmError) != 0)
        return {};
    return withSlash(root) + prmFolder + QLatin1Char('/') + prmType;
}

QString fncBuildDocumentFileName(qint32 prmDocumentNumber, const QString &prmType, const QString &prmFolder,
                                 const DbConnection &prmDbConnection, const QString &prmDocumentPath,
                                 DbError *prmError)
{
    if (prmDocumentNumber <= 0)
        return {};
    const QString folder = fncBuildDocumentFolder(prmType, prmFolder, prmDbConnection, prmDocumentPath, prmError);
    if (folder.isEmpty())
        return {};
    return QStringLiteral("%1/%2.%3").arg(folder).arg(prmDocumentNumber).arg(prmType);
}

QString fncGetDocumentFileName(qint32 prmDocumentId, const DbConnection &prmDbConnection,
                               std::unique_ptr<clsDocument> &prmDocument, QString &prmDocumentPath,
                               DbError *prmError)
{
    if (!prmDocument)
        prmDocument = std::make_unique<clsDocument>();
    prmDocument->setDbConnection(prmDbConnection);
    if (!prmDocumentPath.isEmpty())
        prmDocument->setDocumentPath(prmDocumentPath);
    else
        prmDocumentPath = prmDocument->DocumentPath();
    prmDocument->setId(prmDocumentId);
    // A document that cannot be read has no file name, as one that is not
    // there: the record then reads as at its end.
    (void)prmDocument->SelectDocument();
    prmDocument->ReadRecord();
    if (prmDocument->Eof())
        return {};
    return fncBuildDocumentFileName(prmDocument->DocId(), prmDocument->DocType(), prmDocument->Folder(),
                                    prmDbConnection, prmDocumentPath, prmError);
}

} // namespace ArchivonDocs
