/*
 * Reads the facts of one file system entry into fields and can change its access time,
 * modification time and write permission. Setting a path makes it absolute and runs Refresh, which
 * does the reading and stores the resolved path. The setters change the entry on disk and then run
 * Refresh again, so the fields come from the disk and not from the value asked for. The two Format
 * functions use no stored state and turn a date or a size into text for the current locale.
 */
#include "clsFileInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMimeDatabase>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QDateTime toLocal(const struct statx_timestamp &stamp)
{
    // To the second, as the facts have always been.
    return QDateTime::fromSecsSinceEpoch(stamp.tv_sec).toLocalTime();
}

bool hasWildcard(const QString &name)
{
    return name.contains(QLatin1Char('*')) || name.contains(QLatin1Char('?'));
}

} // namespace

void clsFileInfo::setFullPathName(const QString &NewVal)
{
    // An empty path or one with a null character is ignored, and the facts of the previous path
    // stay.
    if (NewVal.isEmpty() || NewVal.contains(QChar(0)))
        return;
    m_fullPathName = QDir::cleanPath(QDir::current().absoluteFilePath(NewVal));
    // A trailing "/" names no entry, as a search for it finds none.
    if (NewVal.endsWith(QLatin1Char('/')) && m_fullPathName != QLatin1String("/"))
        m_fullPathName += QLatin1Char('/');
    Refresh();
}

// When nothing is found only m_fileExists is cleared; sizes, times and names keep the values of
// the last successful read, so check existence first.
void clsFileInfo::Refresh()
{
    QString path = m_fullPathName;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString last = path.mid(slash + 1);
    if (hasWildcard(last)) {
        // The first entry the pattern matches, in name order.
        const QDir folder(path.left(slash + 1));
        const QStringList matches = folder.entryList({last}, QDir::AllEntries | QDir::Hidden | QDir::System,
                                                     QDir::Name);
        if (matches.isEmpty()) {
            m_fileExists = false;
            return;
        }
        path = folder.absoluteFilePath(matches.first());
    }
    struct statx st {};
    // An empty last part means the path ended in "/", which counts as no entry. Links are not
    // followed: the facts are those of the link itself.
    if (last.isEmpty() || path.isEmpty()
        || ::statx(AT_FDCWD, QFile::encodeName(path).constData(), AT_SYMLINK_NOFOLLOW,
                   STATX_BASIC_STATS | STATX_BTIME, &st)
            != 0) {
        m_fileExists = false;
        return;
    }
    const quint64 size = st.stx_size;
    // Each 64-bit size is split into two signed halves. 5368709120 bytes gives high 1 and low
    // 1073741824; a low half of 2^31 or more turns negative, so cast it to quint32 before joining
    // the halves.
    m_fileSize = qint32(quint32(size & 0xFFFFFFFFu));
    m_fileSizeHigh = qint32(quint32(size >> 32));
    // st_blocks counts units of 512 bytes whatever the block size of the file system.
    const quint64 onDisk = quint64(st.stx_blocks) * 512;
    m_compressedFileSize = qint32(quint32(onDisk & 0xFFFFFFFFu));
    m_compressedFileSizeHigh = qint32(quint32(onDisk >> 32));
    m_fileExists = true;
    m_pathExists = true;
    // Not every file system records a birth time; without one the time of the last status change
    // stands in.
    m_creationTime = toLocal((st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_ctime);
    m_lastAccessTime = toLocal(st.stx_atime);
    m_modifyTime = toLocal(st.stx_mtime);

    const QFileInfo info(path);
    m_filename = info.fileName();
    m_filePath = info.absolutePath();
    if (!m_filePath.endsWith(QLatin1Char('/')))
        m_filePath += QLatin1Char('/');
    // A wildcard path is replaced here by the entry it matched, so later calls work on that entry.
    m_fullPathName = m_filePath + m_filename;
    // "a.tar.gz" gives "gz", ".profile" gives "profile", and a name without a dot gives an empty
    // extension.
    const qsizetype dot = m_filename.lastIndexOf(QLatin1Char('.'));
    m_fileExtension = dot < 0 ? QString() : m_filename.mid(dot + 1);
    // No short names here: the short forms are the names themselves.
    m_shortName = m_filename;
    m_shortPathName = m_fullPathName;
    m_shortPath = m_filePath;

    qint32 attributes = 0;
    if (S_ISDIR(st.stx_mode))
        attributes |= attrBitDirectory;
    if (!(st.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
        attributes |= attrBitReadOnly;
    if (m_filename.startsWith(QLatin1Char('.')))
        attributes |= attrBitHidden;
    m_attributes = attributes;

    m_displayName = m_filename;
    static const QMimeDatabase mimes;
    // The type is judged by name alone, without reading the content. An unknown "x.abc" becomes
    // "ABC File", and a name without extension just "File".
    const QMimeType type = S_ISDIR(st.stx_mode) ? mimes.mimeTypeForName(QStringLiteral("inode/directory"))
                                                : mimes.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    m_typeName = type.isValid() && !type.isDefault() ? type.comment().trimmed() : QString();
    m_iconName = type.isValid() ? type.iconName() : QString();
    if (m_typeName.isEmpty())
        m_typeName = (m_fileExtension.toUpper() + QStringLiteral(" File")).trimmed();
}

void clsFileInfo::setCreationTime(const QDateTime &NewVal)
{
    if (fncSetFileTime(NewVal, 0))
        Refresh();
}

void clsFileInfo::setLastAccessTime(const QDateTime &NewVal)
{
    if (fncSetFileTime(NewVal, 1))
        Refresh();
}

void clsFileInfo::setModifyTime(const QDateTime &NewVal)
{
    if (fncSetFileTime(NewVal, 2))
        Refresh();
}

// prmWhich is 1 for the access time and 2 for the modification time. The creation time, 0, is
// refused, so setCreationTime leaves everything as it was.
bool clsFileInfo::fncSetFileTime(const QDateTime &prmTime, int prmWhich)
{
    if (!m_fileExists || !prmTime.isValid() || (prmWhich != 1 && prmWhich != 2))
        return false;
    struct timespec times[2];
    // UTIME_OMIT leaves a time untouched; only the chosen slot is then filled, in whole seconds.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_nsec = UTIME_OMIT;
    struct timespec &slot = times[prmWhich == 1 ? 0 : 1];
    slot.tv_sec = prmTime.toSecsSinceEpoch();
    slot.tv_nsec = 0;
    return ::utimensat(AT_FDCWD, QFile::encodeName(m_fullPathName).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

void clsFileInfo::setAttributes(qint32 NewVal)
{
    if (NewVal == m_attributes)
        return;
    if (fncSetAttributes(NewVal))
        Refresh();
}

void clsFileInfo::setBit(qint32 bit, bool on)
{
    setAttributes(on ? (m_attributes | bit) : (m_attributes & ~bit));
}

bool clsFileInfo::fncSetAttributes(qint32 prmAttributes)
{
    if (!m_fileExists)
        return false;
    // Only read-only has a counterpart here: the write permissions.
    const bool readOnly = prmAttributes & attrBitReadOnly;
    // With read-only unchanged there is nothing to write, so a change to other bits alone is
    // dropped.
    if (readOnly == attrReadOnly())
        return false;
    struct stat st {};
    const QByteArray path = QFile::encodeName(m_fullPathName);
    // chmod follows links and would change the target, so a link is refused.
    if (::lstat(path.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    mode_t mode = st.st_mode & 07777;
    // Read-only takes write permission from everyone, but clearing it gives it back to the owner
    // alone: 0664 becomes 0444, then 0644.
    mode = readOnly ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    return ::chmod(path.constData(), mode) == 0;
}

QString clsFileInfo::FormatFileDate(const QDateTime &dt)
{
    const QLocale locale;
    return locale.toString(dt.date(), QLocale::LongFormat) + QLatin1Char(' ')
        + locale.toString(dt.time(), QLocale::LongFormat);
}

// The unit follows the whole kilobytes n, and decimals shrink as the number grows. 1536 gives n =
// 1 and "1.50KB (1,536 bytes)" in an English locale; 1024000 gives n = 1000 and already shows as
// "0.98MB".
QString clsFileInfo::FormatFileSize(qint32 Size)
{
    const QLocale grouped;
    QLocale plain;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    const QString bytes = grouped.toString(qint64(Size)) + QStringLiteral(" bytes");
    if (Size < 1024)
        return bytes;
    const qint32 n = Size / 1024;
    const double kb = double(Size) / 1024.0;
    const double mb = double(Size) / 1048576.0;
    QString shown;
    if (n < 10)
        shown = plain.toString(kb, 'f', 2) + QStringLiteral("KB");
    else if (n < 100)
        shown = plain.toString(kb, 'f', 1) + QStringLiteral("KB");
    else if (n < 1000)
        shown = plain.toString(kb, 'f', 0) + QStringLiteral("KB");
    else if (n < 10000)
        shown = plain.toString(mb, 'f', 2) + QStringLiteral("MB");
    else if (n < 100000)
        shown = plain.toString(mb, 'f', 1) + QStringLiteral("MB");
    else if (n < 1000000)
        shown = plain.toString(mb, 'f', 0) + QStringLiteral("MB");
    else
        shown = plain.toString(mb / 1024.0, 'f', 2) + QStringLiteral("GB");
    return shown + QStringLiteral(" (") + bytes + QLatin1Char(')');
}
