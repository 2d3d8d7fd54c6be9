#include "WaitingDocuments.h"

#include "DocumentSizeLimit.h"
#include "FileHandling.h"
#include "OutsideFile.h"
#include "UserFolders.h"
#include "clsTranslate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcWaiting, "archivon.waiting")

namespace WaitingDocuments {

namespace {

// The list an older version of the program left in the private temporary
// folder at its ending. A leading dot: no name the add-in gives a copy
// begins with one.
const QString kOldKeptList = QStringLiteral(".waiting-documents");
// A list is a few lines; anything larger is not one.
constexpr qint64 kMostListBytes = 1024 * 1024;

// The private temporary folder by its real path; empty when there is none
// (its failure is logged).
QString privateFolder()
{
    QString temp;
    if (FileHandling::fncGetTempPath(temp) != 0)
        return {};
    return QFileInfo(temp).canonicalFilePath();
}

// The folder of waiting copies by its real path; empty when there is none
// (its failure is logged).
QString waitingFolder()
{
    QString folder;
    if (FileHandling::fncGetWaitingPath(folder) != 0)
        return {};
    return QFileInfo(folder).canonicalFilePath();
}

// The list and its lock lie beside the waiting copies, in the program's own
// state folder, never among them.
QString listPath(const QString &prmWaitingFolder)
{
    return QFileInfo(prmWaitingFolder).path() + QStringLiteral("/waiting-documents");
}

// Holds the list for one change: two programs of the user (a copy that
// took over from one that hung) never write over each other's change.
class ListLock {
public:
    explicit ListLock(const QString &prmList)
        : m_fd(::open(QFile::encodeName(prmList + QStringLiteral(".lock")).constData(),
                      O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
        if (m_fd >= 0)
            ::flock(m_fd, LOCK_EX);
    }
    ~ListLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    ListLock(const ListLock &) = delete;
    ListLock &operator=(const ListLock &) = delete;

private:
    int m_fd;
};

// The list's lines as written; an empty list when there is none. A list
// that is there but cannot be read whole (no right to read it, a folder, a
// link, larger than any list) is an error: what it names is not known, so
// nothing may be written over it.
DbError readList(const QString &prmList, QStringList &prmLines)
{
    prmLines.clear();
    struct stat named {};
    if (::lstat(QFile::encodeName(prmList).constData(), &named) != 0) {
        if (errno == ENOENT)
            return {};
        return FileHandling::errnoError(errno, prmList);
    }
    OutsideFile file;
    QByteArray content;
    int why = file.open(prmList, OutsideFile::Kind::OwnFile, kMostListBytes);
    if (why == 0)
        why = file.readAll(content);
    const QString fault = file.errorText();
    file.close();
    if (why != 0) {
        qCWarning(lcWaiting).noquote() << "The list of the documents that wait to be stored cannot be read:"
                                       << (fault.isEmpty() ? QString::number(why) : fault);
        return fault.isEmpty() ? FileHandling::errnoError(why, prmList) : DbError{why, fault, {}};
    }
    for (const QByteArray &line : content.split('\n')) {
        if (!line.isEmpty())
            prmLines << QFile::decodeName(line);
    }
    return {};
}

// Puts the list in place whole, under a new name first and synced, then
// renamed over the old one and the folder synced: after a crash or a power
// cut the disk holds the old list or the new one, never half of either.
// An empty list removes it.
DbError writeList(const QString &prmList, const QStringList &prmFiles)
{
    const QString folder = QFileInfo(prmList).path();
    if (prmFiles.isEmpty()) {
        if (::unlink(QFile::encodeName(prmList).constData()) != 0 && errno != ENOENT)
            return FileHandling::errnoError(errno, prmList);
    } else {
        QByteArray text;
        for (const QString &file : prmFiles)
            text += QFile::encodeName(file) + '\n';
        QString written;
        if (const DbError made = FileHandling::createHiddenFile(folder, QString(), written); made.isError())
            return made;
        QFile file(written);
        DbError failed;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.flush()
            || ::fsync(file.handle()) != 0)
            failed = DbError{EIO, QStringLiteral("%1: %2").arg(written, file.errorString()), {}};
        file.close();
        if (!failed.isError())
            failed = FileHandling::placeFile(written, prmList, true);
        if (failed.isError()) {
            (void)FileHandling::fncDeleteFileIfExists(written);
            FileHandling::releaseHiddenFile(written);
            return failed;
        }
    }
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return FileHandling::errnoError(errno, folder);
    const int synced = ::fsync(fd);
    const int why = errno;
    ::close(fd);
    return synced == 0 ? DbError() : FileHandling::errnoError(why, folder);
}

// Changes the list under its lock: prmChange gets the list as the disk
// holds it and says whether it changed anything. A list that cannot be
// read is left as it is.
DbError changeList(const std::function<bool(QStringList &)> &prmChange)
{
    const QString folder = waitingFolder();
    if (folder.isEmpty())
        return FileHandling::errnoError(ENOENT, QStringLiteral("The folder of the documents that wait"));
    const QString list = listPath(folder);
    const ListLock lock(list);
    QStringList files;
    if (const DbError read = readList(list, files); read.isError())
        return read;
    if (!prmChange(files))
        return {};
    return writeList(list, files);
}

// Whether prmFile lies right in prmFolder (a real path), a plain file and
// no link.
bool liesRightIn(const QString &prmFile, const QString &prmFolder)
{
    const QFileInfo info(prmFile);
    return !prmFolder.isEmpty() && !info.isSymLink() && info.isFile()
        && QFileInfo(info.canonicalFilePath()).path() == prmFolder;
}

// The documents an older version listed in the temporary folder at its
// ending: taken once, and only what that ending would have listed itself
// (a copy right in that folder, by its real path). The list goes.
QStringList takeOldList()
{
    const QString folder = privateFolder();
    if (folder.isEmpty())
        return {};
    const QString list = folder + QLatin1Char('/') + kOldKeptList;
    const QByteArray listName = QFile::encodeName(list);
    struct stat named {};
    if (::lstat(listName.constData(), &named) != 0)
        return {};
    OutsideFile file;
    QByteArray content;
    int why = file.open(list, OutsideFile::Kind::OwnFile, kMostListBytes);
    if (why == 0)
        why = file.readAll(content);
    const QString fault = file.errorText().isEmpty() ? QString::number(why) : file.errorText();
    file.close();
    // Taken once, whatever it held: read again later, it would bring back
    // what was stored or let go meanwhile. A link goes, not what it names.
    if (!S_ISDIR(named.st_mode) && ::unlink(listName.constData()) != 0)
        qCWarning(lcWaiting).noquote() << "The list of the documents kept at the last ending could not be removed:"
                                       << list;
    if (why != 0) {
        qCWarning(lcWaiting).noquote() << "The list of the documents kept at the last ending is not taken:" << fault;
        return {};
    }
    QStringList again;
    for (const QByteArray &line : content.split('\n')) {
        if (line.isEmpty())
            continue;
        const QString path = QFile::decodeName(line);
        OutsideFile document;
        QString refusal;
        if (document.open(path, OutsideFile::Kind::Document) != 0)
            refusal = document.errorText();
        else if (document.realPath() != path || QFileInfo(path).path() != folder)
            refusal = QStringLiteral("%1 does not lie in the temporary folder %2.").arg(path, folder);
        document.close();
        if (!refusal.isEmpty()) {
            qCWarning(lcWaiting).noquote() << "Kept at the last ending, but not taken:" << refusal;
            continue;
        }
        again << path;
    }
    return again;
}

} // namespace

QString fncCanonical(const QString &prmFile)
{
    // By its first character: Qt also counts a name that starts with ":"
    // as absolute.
    if (!prmFile.startsWith(QLatin1Char('/')))
        return prmFile;
    return QDir::cleanPath(prmFile);
}

void fncAdd(MainState &prmState, const QStringList &prmFiles)
{
    QStringList files;
    for (const QString &file : prmFiles) {
        const QString name = fncCanonical(file);
        if (prmState.glbWaitingFiles.contains(name) || files.contains(name)) {
            qCInfo(lcWaiting).noquote() << "Already waiting, not added again:" << file;
            continue;
        }
        files << name;
    }
    prmState.glbWaitingFiles.append(files);
    prmState.glbDocumentsWaiting = !prmState.glbWaitingFiles.isEmpty();
    // A hand-over taken from another program is on the list already; a
    // command line's is not.
    if (const DbError failed = fncRecord(files); failed.isError())
        qCWarning(lcWaiting).noquote() << "Waiting, but not kept for a later start if the program ends first:"
                                       << failed.text();
}

void fncRelease(MainState &prmState, const QStringList &prmFiles)
{
    QStringList files;
    for (const QString &file : prmFiles) {
        const QString name = fncCanonical(file);
        prmState.glbWaitingFiles.removeIf([&name](const QString &waiting) { return fncCanonical(waiting) == name; });
        // A copy of the program's own is in the dossier now.
        if (fncIsOwnCopy(name))
            (void)FileHandling::fncDeleteFileIfExists(name);
        files << name;
    }
    if (const DbError failed = fncForget(files); failed.isError())
        qCWarning(lcWaiting).noquote() << "The list of the documents that wait still names documents let go:"
                                       << failed.text();
    if (!prmState.glbWaitingFiles.isEmpty())
        return;
    prmState.glbWaitingDescription.clear();
    prmState.glbWaitingRename = false;
    prmState.glbDocumentsWaiting = false;
}

void fncRelease(MainState &prmState)
{
    fncRelease(prmState, QStringList(prmState.glbWaitingFiles));
}

void fncDiscard(MainState &prmState, const QStringList &prmFiles)
{
    for (const QString &file : prmFiles) {
        const QString name = fncCanonical(file);
        if (fncIsOwnCopy(name))
            (void)FileHandling::fncDeleteFile(name); // one that stays is the program's own and harms nobody
        else
            qCInfo(lcWaiting).noquote() << "Waiting document forgotten, not deleted:" << file;
    }
    fncRelease(prmState, prmFiles);
}

void fncDiscard(MainState &prmState)
{
    fncDiscard(prmState, QStringList(prmState.glbWaitingFiles));
}

DbError fncRecord(const QStringList &prmFiles)
{
    QStringList files;
    for (const QString &file : prmFiles) {
        // A line break would split the name into two lines of the list.
        if (file.contains(QLatin1Char('\n')))
            return DbError{EINVAL, QStringLiteral("%1: a name holding a line break cannot be listed.").arg(file), {}};
        const QString name = fncCanonical(file);
        if (!name.startsWith(QLatin1Char('/'))) {
            qCInfo(lcWaiting).noquote() << "Not named by its full path, not listed:" << file;
            continue;
        }
        if (!files.contains(name))
            files << name;
    }
    if (files.isEmpty())
        return {};
    return changeList([&files](QStringList &list) {
        QStringList listed;
        for (const QString &line : std::as_const(list))
            listed << fncCanonical(line);
        const qsizetype before = list.size();
        for (const QString &file : std::as_const(files)) {
            if (!listed.contains(file))
                list << file;
        }
        return list.size() != before;
    });
}

QString fncNotListedText(bool prmUnreadable, const DbError &prmFault, const clsTranslate *prmTranslate)
{
    // Where the list lies, or would lie when its folder cannot be made.
    const QString folder = waitingFolder();
    const QString list = fncShownName(listPath(folder.isEmpty() ? UserFolders::waitingFolder() : folder));
    if (prmUnreadable)
        return translatedText(prmTranslate,
                              QStringLiteral("De lijst met documenten die wachten om te worden opgeslagen kan niet "
                                             "worden gelezen. Zolang dat zo is, neemt Archivon geen documenten aan "
                                             "om op te slaan. De lijst staat hier: $%$"),
                              {list});
    return translatedText(prmTranslate,
                          QStringLiteral("De documenten konden niet worden toegevoegd aan de lijst met documenten die "
                                         "wachten om te worden opgeslagen (foutnummer $%$), en worden daarom niet "
                                         "aangenomen. De lijst staat hier: $%$"),
                          {QString::number(prmFault.number), list});
}

DbError fncForget(const QStringList &prmFiles)
{
    if (prmFiles.isEmpty())
        return {};
    QStringList files;
    for (const QString &file : prmFiles)
        files << fncCanonical(file);
    // A line another version wrote in another form goes as well.
    return changeList([&files](QStringList &list) {
        return list.removeIf([&files](const QString &line) { return files.contains(fncCanonical(line)); }) > 0;
    });
}

QStringList fncRecorded(DbError *prmFault)
{
    if (prmFault)
        *prmFault = {};
    const QString folder = waitingFolder();
    if (folder.isEmpty()) {
        if (prmFault)
            *prmFault = FileHandling::errnoError(ENOENT, QStringLiteral("The folder of the documents that wait"));
        return {};
    }
    const QString list = listPath(folder);
    const ListLock lock(list);
    QStringList lines;
    const DbError read = readList(list, lines);
    if (prmFault)
        *prmFault = read;
    QStringList files;
    for (const QString &line : std::as_const(lines)) {
        const QString name = fncCanonical(line);
        if (!files.contains(name))
            files << name;
    }
    return files;
}

bool fncIsOwnCopy(const QString &prmFile)
{
    return liesRightIn(prmFile, waitingFolder()) || liesRightIn(prmFile, privateFolder());
}

QStringList fncTakeKept(MainState &prmState, KeptReport *prmReport)
{
    KeptReport report;
    if (const QStringList old = takeOldList(); !old.isEmpty()) {
        if (const DbError failed = fncRecord(old); failed.isError())
            qCWarning(lcWaiting).noquote() << "The documents an older version kept could not be listed:"
                                           << failed.text();
        fncAdd(prmState, old);
    }
    QStringList again;
    bool read = false;
    const DbError checked = changeList([&again, &report, &read](QStringList &lines) {
        read = true;
        // Each line by its canonical name, once: a line written in another
        // form, or twice, would come back at every start.
        QStringList seen;
        bool changed = false;
        for (const QString &line : std::as_const(lines)) {
            const QString name = fncCanonical(line);
            changed = changed || name != line;
            if (seen.contains(name)) {
                changed = true;
                continue;
            }
            seen << name;
            // Listed at a hand-over, it passes a hand-over's checks again:
            // a plain file by its full path, no link, nothing of the
            // system's and nothing hidden in the home, and not what a link
            // or a pipe put in its place meanwhile.
            OutsideFile document;
            const int why = document.open(name, OutsideFile::Kind::Document);
            const QString reason = document.errorText();
            document.close();
            if (why == 0) {
                again << name;
                continue;
            }
            changed = true;
            if (why == ENOENT || why == ENOTDIR) {
                qCWarning(lcWaiting).noquote()
                    << "A document that waited to be stored is gone, and waits no more:" << name << reason;
                report.gone << name;
            } else {
                qCWarning(lcWaiting).noquote()
                    << "A document on the list of those that wait is not taken, and goes off the list:" << reason;
                report.refused << name;
            }
        }
        if (changed)
            lines = again;
        return changed;
    });
    if (checked.isError() && read) {
        // What checked out waits; the rest is told again at the next start.
        qCWarning(lcWaiting).noquote() << "The list of the documents that wait could not be written back:"
                                       << checked.text();
    } else if (checked.isError()) {
        // Nothing of a list that cannot be read waits, and the list stays
        // as it is: the person hears where it is.
        const QString folder = waitingFolder();
        report.unreadableList = folder.isEmpty() ? checked.description : listPath(folder);
    }
    fncAdd(prmState, again);
    for (const QString &path : std::as_const(again))
        qCInfo(lcWaiting).noquote() << "Waiting again to be stored, as when the program last ended:" << path;
    if (prmReport)
        *prmReport = report;
    return again;
}

QString fncKeptReportText(const KeptReport &prmReport, const clsTranslate *prmTranslate)
{
    QStringList parts;
    if (!prmReport.unreadableList.isEmpty())
        parts << translatedText(prmTranslate,
                                QStringLiteral("De lijst met documenten die wachten om te worden opgeslagen kan niet "
                                               "worden gelezen. Zolang dat zo is, neemt Archivon geen documenten aan "
                                               "om op te slaan. De lijst staat hier: $%$"),
                                {fncShownName(prmReport.unreadableList)});
    if (!prmReport.gone.isEmpty())
        parts << translatedText(prmTranslate, QStringLiteral("Deze documenten wachtten om te worden opgeslagen, maar "
                                                             "zijn er niet meer:"))
                + QStringLiteral("\n\n") + fncShownNames(prmReport.gone);
    if (!prmReport.refused.isEmpty())
        parts << translatedText(prmTranslate, QStringLiteral("Deze documenten wachtten om te worden opgeslagen, maar "
                                                             "worden niet aangenomen:"))
                + QStringLiteral("\n\n") + fncShownNames(prmReport.refused);
    return parts.join(QStringLiteral("\n\n"));
}

QString fncShownName(const QString &prmFile)
{
    // Long enough for any real path, short enough for one line of a box.
    constexpr qsizetype kMostShown = 160;
    constexpr qsizetype kHead = 60;
    QString shown;
    for (const char32_t code : prmFile.toUcs4()) {
        // A backslash is shown doubled: a name holding the text \x1B is
        // then never taken for one holding the character.
        if (code == U'\\')
            shown += QStringLiteral("\\\\");
        else if (QChar::isPrint(code))
            shown += QString::fromUcs4(&code, 1);
        else if (code < 0x100)
            shown += QStringLiteral("\\x") + QString::number(uint(code), 16).toUpper().rightJustified(2, u'0');
        else
            shown += QStringLiteral("\\u{") + QString::number(uint(code), 16).toUpper().rightJustified(4, u'0')
                + QLatin1Char('}');
    }
    if (shown.size() <= kMostShown)
        return shown;
    // Never half of a character made of two.
    qsizetype head = kHead;
    if (shown.at(head - 1).isHighSurrogate())
        --head;
    qsizetype tail = kMostShown - kHead - 1;
    if (shown.at(shown.size() - tail).isLowSurrogate())
        --tail;
    return shown.left(head) + QStringLiteral("…") + shown.right(tail);
}

QString fncShownNames(const QStringList &prmFiles)
{
    constexpr qsizetype kMostLines = 15;
    QStringList lines;
    for (const QString &file : prmFiles.mid(0, kMostLines))
        lines << fncShownName(file);
    if (prmFiles.size() > kMostLines)
        lines << QStringLiteral("… (+%1)").arg(prmFiles.size() - kMostLines);
    return lines.join(QLatin1Char('\n'));
}

QString fncListWithSizes(const QStringList &prmFiles)
{
    QStringList lines;
    for (const QString &file : prmFiles) {
        const QFileInfo info(file);
        lines << (info.isFile()
                      ? QStringLiteral("%1 (%2)").arg(fncShownName(file), DocumentSizeLimit::fncSizeText(info.size()))
                      : fncShownName(file));
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace WaitingDocuments
