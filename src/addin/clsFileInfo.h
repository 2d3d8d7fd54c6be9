#pragma once

#include <QDateTime>
#include <QString>

// The facts of one file or folder: its names and folder, extension, type
// name, sizes, times and attributes, with the three times and the
// read-only attribute to change, and a size and a date as display texts.
//
// The file system here has no short (8.3) names, no archive, system or
// compressed bits and no hidden bit apart from a name that starts with a
// dot: the short names equal the long ones, and of the attributes only
// read-only (no write permission), hidden (a dot name) and directory are
// ever set. A file's creation time is its birth time where the file system
// keeps one (else its status-change time) and cannot be set.
class clsFileInfo {
public:
    // Attribute bits.
    enum : qint32 {
        attrBitReadOnly = 1,
        attrBitHidden = 2,
        attrBitSystem = 4,
        attrBitDirectory = 16,
        attrBitArchive = 32,
        attrBitTemporary = 256,
        attrBitCompressed = 2048,
    };

    // Resolves NewVal against the current folder (a name with "*" or "?"
    // in its last part names the first matching entry) and refreshes.
    void setFullPathName(const QString &NewVal);
    QString FullPathName() const { return m_fullPathName; }

    QString filename() const { return m_filename; }
    QString FilePath() const { return m_filePath; }
    QString FileExtension() const { return m_fileExtension; }
    QString ShortPathName() const { return m_shortPathName; }
    QString ShortName() const { return m_shortName; }
    QString ShortPath() const { return m_shortPath; }
    QString DisplayName() const { return m_displayName; }
    QString TypeName() const { return m_typeName; }
    bool FileExists() const { return m_fileExists; }
    bool PathExists() const { return m_pathExists; }
    qint32 FileSize() const { return m_fileSize; }
    qint32 FileSizeHigh() const { return m_fileSizeHigh; }
    qint32 CompressedFileSize() const { return m_compressedFileSize; }
    qint32 CompressedFileSizeHigh() const { return m_compressedFileSizeHigh; }

    QDateTime CreationTime() const { return m_creationTime; }
    QDateTime LastAccessTime() const { return m_lastAccessTime; }
    QDateTime ModifyTime() const { return m_modifyTime; }
    // Sets that time of the file (in local time) and refreshes; nothing
    // happens for a file that was not found, nor for the creation time,
    // which the file system keeps itself.
    void setCreationTime(const QDateTime &NewVal);
    void setLastAccessTime(const QDateTime &NewVal);
    void setModifyTime(const QDateTime &NewVal);

    qint32 Attributes() const { return m_attributes; }
    // Sets the attributes the file system can take (read-only) and
    // refreshes; equal attributes change nothing.
    void setAttributes(qint32 NewVal);
    bool attrReadOnly() const { return m_attributes & attrBitReadOnly; }
    bool attrHidden() const { return m_attributes & attrBitHidden; }
    bool attrSystem() const { return m_attributes & attrBitSystem; }
    bool attrArchive() const { return m_attributes & attrBitArchive; }
    bool attrTemporary() const { return m_attributes & attrBitTemporary; }
    bool attrCompressed() const { return m_attributes & attrBitCompressed; }
    void setAttrReadOnly(bool NewVal) { setBit(attrBitReadOnly, NewVal); }
    void setAttrHidden(bool NewVal) { setBit(attrBitHidden, NewVal); }
    void setAttrSystem(bool NewVal) { setBit(attrBitSystem, NewVal); }
    void setAttrArchive(bool NewVal) { setBit(attrBitArchive, NewVal); }
    void setAttrTemporary(bool) {}
    void setAttrCompressed(bool) {}

    // The desktop's icon name for the file's type.
    QString hIcon() const { return m_iconName; }

    // Reads every fact again; a file that is not found only sets
    // FileExists to no and leaves the other facts as they were.
    void Refresh();

    // The date in the user's long date form, a blank and the time in the
    // long time form.
    static QString FormatFileDate(const QDateTime &dt);
    // 500 bytes, 1.50KB (1,536 bytes), 0.98MB (1,024,000 bytes) ... in the
    // user's number format.
    static QString FormatFileSize(qint32 Size);

private:
    void setBit(qint32 bit, bool on);
    [[nodiscard]] bool fncSetAttributes(qint32 prmAttributes);
    // which: 0 creation, 1 last access, 2 last write.
    [[nodiscard]] bool fncSetFileTime(const QDateTime &prmTime, int prmWhich);

    QString m_fullPathName;
    QString m_filename;
    QString m_filePath;
    QString m_fileExtension;
    QString m_displayName;
    QString m_typeName;
    QString m_iconName;
    QString m_shortPathName;
    QString m_shortName;
    QString m_shortPath;
    bool m_fileExists = false;
    bool m_pathExists = false;
    qint32 m_fileSize = 0;
    qint32 m_fileSizeHigh = 0;
    qint32 m_compressedFileSize = 0;
    qint32 m_compressedFileSizeHigh = 0;
    qint32 m_attributes = 0;
    QDateTime m_creationTime;
    QDateTime m_lastAccessTime;
    QDateTime m_modifyTime;
};
