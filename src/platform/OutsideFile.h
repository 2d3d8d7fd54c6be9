#pragma once

#include <QByteArray>
#include <QString>

// A file that another program names to this one: a command file, or a
// document a command file asks to have stored. Such a name is outside
// input. It may name a pipe that never ends, a device, a sparse file of
// gigabytes, a folder, a link to someone's private file or a secret kept
// in the home. OutsideFile looks at what the name is before it opens
// anything, opens only a plain file, never waits while opening, and keeps
// the descriptor, so that what is then read or copied is exactly the file
// that was looked at, whatever happens to the name meanwhile.
class OutsideFile {
public:
    enum class Kind {
        // A command file: a link to one is followed (a shortcut may be a
        // link), and a relative name is taken from the current folder.
        CommandFile,
        // A document to be stored: named by its full path, not a link,
        // nothing hidden in the home (".ssh", ".gnupg", ".netrc" and the
        // like hold what no dossier should) and nothing of the system's
        // own folders. The one hidden place taken is the program's own
        // waiting folder (UserFolders::waitingFolder), where the add-ins
        // save their copies: a file right in it, not hidden itself, that
        // belongs to the user and lies there by its real path.
        Document,
        // A file this program left for itself in its private folder, which
        // may lie in the home under a hidden name: named by its full path,
        // not a link.
        OwnFile,
    };

    // Why a file was not opened, for a text in the user's language;
    // errorText() says it in English, with the names, for the log.
    enum class Refusal {
        None,
        NoName,        // no file was named, or the name holds a NUL character
        NotFullPath,   // a document or own file not named by its full path
        Missing,       // nothing of that name
        HiddenInHome,  // a document hidden in the home
        Link,          // a link where none may be
        NotPlainFile,  // a pipe, a device, a folder
        SystemFile,    // a file of the system's own folders
        NotOwn,        // in the program's own waiting folder, but another's
        TooLarge,      // larger than the limit given
        Changed,       // another file took the name while it was opened
        SystemError,   // the system refused it: errorNumber() says why
    };

    OutsideFile() = default;
    ~OutsideFile();
    OutsideFile(const OutsideFile &) = delete;
    OutsideFile &operator=(const OutsideFile &) = delete;

    // Opens prmPath for reading: 0, or the error number with the reason in
    // errorText() and refusal(). ENOENT: nothing of that name. ELOOP: a link where a
    // document or an own file was asked for. EINVAL: no plain file (a pipe,
    // a device, a folder), a document or own file not named by its full
    // path, or a name holding a NUL character. EACCES: a document hidden in
    // the home, one in the program's own waiting folder that is not the
    // user's, or a file of the system.
    // EFBIG: larger than prmMostBytes (when that is 0 or more).
    [[nodiscard]] int open(const QString &prmPath, Kind prmKind, qint64 prmMostBytes = -1);
    void close();

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    qint64 size() const { return m_size; }
    // Where the open file lies, every link resolved.
    QString realPath() const { return m_realPath; }
    // A name that opens the very file that was looked at, for a copy that
    // is made by name.
    QString descriptorPath() const;
    // Reads the whole file (never more than the limit given to open): 0 or
    // the error number.
    [[nodiscard]] int readAll(QByteArray &prmContent);
    QString errorText() const { return m_error; }
    Refusal refusal() const { return m_refusal; }
    // The error number of the last failing open or read; 0 after success.
    int errorNumber() const { return m_errorNumber; }

    // Whether prmPath lies below the user's home with a hidden name on the
    // way there (a name that starts with ".").
    static bool isHiddenInHome(const QString &prmPath);
    // Whether prmPath lies in the system's own folders: those where it
    // shows its processes, devices and kernel as files (/proc, /sys, /dev)
    // and those of its settings, its start and its state (/etc, /boot,
    // /var/lib, /var/log, /var/backups). Every document another program
    // names, handed over or listed to wait, is checked against this one
    // list.
    static bool isSystemFile(const QString &prmPath);

private:
    int fail(int number, Refusal refusal, const QString &text);

    int m_fd = -1;
    qint64 m_size = 0;
    qint64 m_mostBytes = -1;
    QString m_realPath;
    QString m_error;
    Refusal m_refusal = Refusal::None;
    int m_errorNumber = 0;
};
