/*
 * Tries the file operations on real files below temporary folders. init() gives each row its own
 * work folder and runtime folder, and the private temporary folder is made inside the latter.
 * Copies and moves are judged by their result code, by the contents afterwards and by a full
 * listing that would reveal a forgotten working file. The last tests follow such a hidden working
 * file through its life: made and held by one program, filled, then put in its place, or swept
 * away once nobody holds it.
 */
#include "FileHandling.h"
#include "ScriptedPrompts.h"
#include "TestFiles.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The marker keeps a file that cannot be opened apart from an empty one. The expected values in
// the tables use the same text.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// lstat does not follow a link, so for a symbolic link this is the mode of the link itself. A
// missing path gives 0.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Whatever a test left in a folder besides the names it expects: a copy
// or move that failed half-way must leave no temporary file behind.
QStringList entries(const QString &folder)
{
    // Hidden is needed because working files start with a dot, and System because it brings in
    // broken links. Sorting by name lets callers compare with a fixed list.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class tst_FileHandling : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void tempFolder_data();
    void tempFolder();
    void tempFolderWithoutRuntimeFolder();
    void tempFile_data();
    void tempFile();
    void tempFileFailsWithoutFolder();
    void copyFile_data();
    void copyFile();
    void moveAndRename_data();
    void moveAndRename();
    void moveAcrossFileSystems();
    void createPath_data();
    void createPath();
    void exists_data();
    void exists();
    void parentFolder_data();
    void parentFolder();
    void deleteAndRemove();
    void safePathIn_data();
    void safePathIn();
    void insideFolder_data();
    void insideFolder();
    void hiddenCopiesSweptOnlyWhenNobodyHoldsThem();
    void copyInProgressSurvivesASweep();
    void hiddenFileFailures_data();
    void hiddenFileFailures();

private:
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    QByteArray m_savedRuntime;
};

void tst_FileHandling::init()
{
    // Saved first, because the tests overwrite or unset the variable and cleanup() has to put it
    // back.
    m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    m_runtime = std::make_unique<QTemporaryDir>();
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid() && m_work->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    // Where the name of a folder made in the place of a squatted one is kept.
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_work->filePath(QStringLiteral("cache"))));
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_FileHandling::cleanup()
{
    qputenv("XDG_RUNTIME_DIR", m_savedRuntime);
    m_prompts.reset();
}

void tst_FileHandling::tempFolder_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("own"); // the folder of the expected name is used
    QTest::newRow("missing folder is made private") << "none" << true;
    QTest::newRow("folder deleted after use is made again") << "deleted" << true;
    QTest::newRow("folder others can enter is closed to them") << "open" << true;
    QTest::newRow("symbolic link in the folder's place is left alone") << "symlink" << false;
    QTest::newRow("plain file in the folder's place is left alone") << "file" << false;
    QTest::newRow("folder another user made first is left alone") << "foreign" << false;
}

// Each row first puts something, or nothing, in the place where the folder belongs. The call must
// succeed in every case and give a folder of mode 0700 owned by this user; the rows differ in
// whether it has the expected name.
void tst_FileHandling::tempFolder()
{
    QFETCH(QString, setup);
    QFETCH(bool, own);
    const QString folder = m_runtime->filePath(QStringLiteral("Archivon"));
    const QString elsewhere = m_work->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // Asks once before deleting, so that a path remembered from the first call would be caught
    // pointing at nothing.
    if (setup == QLatin1String("deleted")) {
        QString first;
        QCOMPARE(FileHandling::fncGetTempPath(first), 0);
        QVERIFY(QDir(folder).removeRecursively());
    } else if (setup == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    } else if (setup == QLatin1String("symlink")) {
        // elsewhere is a real folder this user may write to, so a file made through the link would
        // show up in it.
        QVERIFY(QFile::link(elsewhere, folder));
    } else if (setup == QLatin1String("file")) {
        QVERIFY(writeFile(folder, "x"));
    } else if (setup == QLatin1String("foreign")) {
        // Changing the owner needs root; for anyone else the row is skipped. The folder is open to
        // all, so the owner is what speaks against using it.
        if (::geteuid() != 0)
            QSKIP("Only root can give a folder to another user.");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        QVERIFY(::chown(QFile::encodeName(folder).constData(), 54321, 54321) == 0);
    }
    // Taken before the call, to prove later that the mode of the thing in the way was not changed.
    const mode_t squatMode = modeOf(folder);

    QString path = QStringLiteral("as before");
    QCOMPARE(FileHandling::fncGetTempPath(path), 0);
    QVERIFY(m_prompts->shown().isEmpty());
    QVERIFY(path.endsWith(QLatin1Char('/')));
    // The slash must go: with it, lstat would follow a symbolic link and report on the folder
    // behind it.
    const QString used = path.chopped(1);
    QCOMPARE(modeOf(used), mode_t(0700));
    QVERIFY(QFileInfo(used).isDir() && !QFileInfo(used).isSymLink());
    QCOMPARE(QFileInfo(used).ownerId(), uint(::geteuid()));
    if (own) {
        QCOMPARE(used, folder);
        return;
    }
    // A folder of its own under a unique name beside the other; what holds
    // the name stays as it was, and nothing is written through it.
    QVERIFY(used.startsWith(folder + QLatin1Char('-')));
    QCOMPARE(modeOf(folder), squatMode);
    QVERIFY(entries(elsewhere).isEmpty());
    // Every later ask, as another program of the user would, finds the
    // same folder; a file made there goes there.
    QString again;
    // Finding the same folder again takes a remembered name, since it has a unique ending that
    // cannot be worked out from the runtime folder.
    QCOMPARE(FileHandling::fncGetTempPath(again), 0);
    QCOMPARE(again, path);
    QString file;
    QCOMPARE(FileHandling::fncGetTempFile(file, QStringLiteral("pdf")), 0);
    QVERIFY(file.startsWith(path));
    QVERIFY(entries(elsewhere).isEmpty());
    // Once that folder is gone, the next ask makes another one.
    QVERIFY(QDir(used).removeRecursively());
    QCOMPARE(FileHandling::fncGetTempPath(again), 0);
    // The name of the removed folder is not used again, although it would be free.
    QVERIFY(again != path && again.startsWith(folder + QLatin1Char('-')));
    QCOMPARE(modeOf(again.chopped(1)), mode_t(0700));
}

void tst_FileHandling::tempFolderWithoutRuntimeFolder()
{
    // Without the variable the user number makes the name distinct: user 1000 gets
    // /tmp/Archivon-1000/. This folder is in the real /tmp and does not disappear with the test's
    // own temporary folders.
    qunsetenv("XDG_RUNTIME_DIR");
    QString path;
    QCOMPARE(FileHandling::fncGetTempPath(path), 0);
    QCOMPARE(path, QStringLiteral("/tmp/Archivon-%1/").arg(::geteuid()));
    QCOMPARE(modeOf(path.chopped(1)), mode_t(0700));
}

void tst_FileHandling::tempFile_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("extension asked for") << "pdf" << ".pdf";
    QTest::newRow("no extension gives tmp") << "" << ".tmp";
    // An empty suffix in the table means that the call must fail. Taken literally, this extension
    // could lead out of the private folder.
    QTest::newRow("path in the extension is refused") << "../x" << "";
    QTest::newRow("folder in the extension is refused") << "a/b" << "";
    QTest::newRow("dot only is refused") << "." << "";
}

void tst_FileHandling::tempFile()
{
    QFETCH(QString, extension);
    QFETCH(QString, suffix);
    QString folder;
    QCOMPARE(FileHandling::fncGetTempPath(folder), 0);

    // Starts filled, so a failure that leaves the old name in place is noticed.
    QString name = QStringLiteral("stale");
    const qint32 result = FileHandling::fncGetTempFile(name, extension);
    if (suffix.isEmpty()) {
        QVERIFY(result != 0);
        QVERIFY2(name.isEmpty(), "a failure must not hand out a name");
        QVERIFY(entries(folder).isEmpty());
        // Looks one level higher as well, because a file that escaped through ../ would land
        // beside the Archivon folder.
        QVERIFY(entries(m_runtime->path()) == QStringList{QStringLiteral("Archivon")});
        return;
    }
    QCOMPARE(result, 0);
    QVERIFY(name.startsWith(folder));
    QVERIFY(name.endsWith(suffix));
    QVERIFY(!name.mid(folder.size()).contains(QLatin1Char('/')));
    QCOMPARE(QFileInfo(name).size(), 0);
    // This also proves that the file exists: QFileInfo reports size 0 for a missing file too,
    // while modeOf would give 0 and not 0600.
    QCOMPARE(modeOf(name), mode_t(0600));
    QCOMPARE(entries(folder), QStringList{QFileInfo(name).fileName()});

    // Each name is new: none of them was a file before it was handed out.
    QSet<QString> names{name};
    // With the first name that makes 201. All files are left in place, so the count after the loop
    // must be 201 as well.
    for (int i = 0; i < 200; ++i) {
        QString next;
        QCOMPARE(FileHandling::fncGetTempFile(next, extension), 0);
        QVERIFY2(!names.contains(next), qPrintable(next));
        names.insert(next);
    }
    QCOMPARE(entries(folder).size(), names.size());
}

void tst_FileHandling::tempFileFailsWithoutFolder()
{
    // A runtime folder in which nothing can be made, not even by root.
    qputenv("XDG_RUNTIME_DIR", "/proc");
    QString name = QStringLiteral("stale");
    // Said in the log for the caller, who reports what it could not do;
    // no question stops code that has no window.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Error in getting temppath ")));
    QVERIFY(FileHandling::fncGetTempFile(name, QStringLiteral("pdf")) != 0);
    QVERIFY(name.isEmpty());
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_FileHandling::copyFile_data()
{
    QTest::addColumn<bool>("sourceExists");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QByteArray>("targetAfter");
    QTest::newRow("new target") << true << false << false << 1 << QByteArray("new");
    QTest::newRow("overwrite replaces the target") << true << true << true << 1 << QByteArray("new");
    QTest::newRow("no overwrite leaves the target as it was") << true << true << false << 0 << QByteArray("old");
    // Overwriting is allowed here, so this row catches a copy that clears the target before it
    // knows that the source can be read.
    QTest::newRow("missing source leaves the target as it was") << false << true << true << 0 << QByteArray("old");
    QTest::newRow("missing source makes no target") << false << false << true << 0 << QByteArray("<missing>");
}

void tst_FileHandling::copyFile()
{
    QFETCH(bool, sourceExists);
    QFETCH(bool, targetExists);
    QFETCH(bool, overwrite);
    QFETCH(qint32, result);
    QFETCH(QByteArray, targetAfter);
    const QString source = m_work->filePath(QStringLiteral("source.pdf"));
    const QString targetFolder = m_work->filePath(QStringLiteral("store"));
    const QString target = targetFolder + QStringLiteral("/target.pdf");
    QVERIFY(QDir().mkpath(targetFolder));
    if (sourceExists) {
        QVERIFY(writeFile(source, "new"));
        // The source is made executable on purpose; otherwise the check on the target's mode at
        // the end would prove nothing.
        QVERIFY(::chmod(QFile::encodeName(source).constData(), 0755) == 0);
    }
    if (targetExists)
        QVERIFY(writeFile(target, "old"));

    QCOMPARE(FileHandling::fncCopyFile(source, target, overwrite), result);
    QCOMPARE(readFile(target), targetAfter);
    // The listing must hold the target and nothing else, so neither a finished nor a failed copy
    // may leave its working file.
    QCOMPARE(entries(targetFolder), targetAfter == "<missing>" ? QStringList() : QStringList{"target.pdf"});
    if (result == 1)
        QCOMPARE(modeOf(target) & 0111, mode_t(0)); // a stored document never becomes a program
}

// The result code does not mean the same for each operation. A plain move gives 1 when done and 0
// when refused, whereas a rename or a confirmed replacement gives 0 when done and a declined one
// gives 1. That is why the moved column is checked on the disk separately.
void tst_FileHandling::moveAndRename_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<int>("answer");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<bool>("moved");
    QTest::addColumn<int>("questions");
    QTest::newRow("move to a new name") << "move" << false << 0 << 1 << true << 0;
    QTest::newRow("move never replaces an existing file") << "move" << true << 0 << 0 << false << 0;
    QTest::newRow("rename replaces without asking") << "rename" << true << 0 << 0 << true << 0;
    QTest::newRow("move with a window asks, yes replaces") << "window" << true << int(prompt::Yes) << 0 << true << 1;
    QTest::newRow("move with a window asks, no keeps both") << "window" << true << int(prompt::No) << 1 << false << 1;
    // A window is given but no prompts object. Without anyone to ask, the existing file wins and
    // both stay.
    QTest::newRow("move with a window but nobody to ask keeps both") << "unasked" << true << 0 << 1 << false << 0;
}

void tst_FileHandling::moveAndRename()
{
    QFETCH(QString, operation);
    QFETCH(bool, targetExists);
    QFETCH(int, answer);
    QFETCH(qint32, result);
    QFETCH(bool, moved);
    QFETCH(int, questions);
    const QString source = m_work->filePath(QStringLiteral("a.txt"));
    const QString target = m_work->filePath(QStringLiteral("b.txt"));
    QVERIFY(writeFile(source, "source"));
    if (targetExists)
        QVERIFY(writeFile(target, "target"));
    // Answer 0 stands for none queued, which fits the rows that expect no question.
    if (answer)
        m_prompts->answerNext(answer);

    // No row expects this value, so it cannot pass for a result.
    qint32 got = -99;
    if (operation == QLatin1String("move"))
        got = FileHandling::fncMoveFile(source, target);
    else if (operation == QLatin1String("rename"))
        got = FileHandling::fncRenameFile(source, target);
    else if (operation == QLatin1String("unasked"))
        got = FileHandling::fncMoveFile(source, target, 4711);
    else
        got = FileHandling::fncMoveFile(source, target, 4711, m_prompts.get());
    QCOMPARE(got, result);
    QCOMPARE(m_prompts->shown().size(), questions);
    QCOMPARE(QFileInfo::exists(source), !moved);
    QCOMPARE(readFile(target), moved ? QByteArray("source") : QByteArray(targetExists ? "target" : "<missing>"));
    // After a move one file is left. Otherwise there is the source, plus the target if it was
    // there, and any working file would raise the count.
    QCOMPARE(entries(m_work->path()).size(), (moved ? 1 : 1 + int(targetExists)));
}

// A plain rename cannot cross from one file system to another, so the move has to copy and then
// delete. The test compares device numbers and is skipped when both folders are on the same one.
void tst_FileHandling::moveAcrossFileSystems()
{
    QTemporaryDir other(QStringLiteral("/dev/shm/archivon-XXXXXX"));
    struct stat here {}, there {};
    if (!other.isValid() || ::stat(QFile::encodeName(m_work->path()).constData(), &here) != 0
        || ::stat(QFile::encodeName(other.path()).constData(), &there) != 0 || here.st_dev == there.st_dev)
        QSKIP("No second file system to move to.");
    const QString source = m_work->filePath(QStringLiteral("a.txt"));
    QVERIFY(writeFile(source, "source"));
    const QString occupied = other.filePath(QStringLiteral("taken.txt"));
    QVERIFY(writeFile(occupied, "taken"));

    // The refused move comes first because it must leave the source intact for the move that
    // follows.
    QCOMPARE(FileHandling::fncMoveFile(source, occupied), 0);
    QCOMPARE(readFile(occupied), QByteArray("taken"));
    QCOMPARE(FileHandling::fncMoveFile(source, other.filePath(QStringLiteral("b.txt"))), 1);
    QVERIFY(!QFileInfo::exists(source));
    QCOMPARE(readFile(other.filePath(QStringLiteral("b.txt"))), QByteArray("source"));
    QCOMPARE(entries(other.path()), (QStringList{"b.txt", "taken.txt"}));
}

void tst_FileHandling::createPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<QString>("made");
    // @ marks the work folder, which is not known while the table is built.
    QTest::newRow("nested folders") << "@/x/y/z" << 0 << "@/x/y/z";
    QTest::newRow("empty items and trailing separator") << "@/a//b/" << 0 << "@/a/b";
    QTest::newRow("relative path stays under the current folder") << "rel/sub" << 0 << "@/rel/sub";
    QTest::newRow("existing folder") << "@" << 0 << "@";
    QTest::newRow("file in the way") << "@/file/sub" << -1 << "";
    QTest::newRow("empty path makes nothing") << "" << 0 << "";
}

void tst_FileHandling::createPath()
{
    QFETCH(QString, path);
    QFETCH(qint32, result);
    QFETCH(QString, made);
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("file")), "x"));
    // One row uses a relative path, so the current folder is changed for the call. It is set back
    // before the first comparison, because a failing one returns at once and would leave later
    // tests in a folder that gets deleted.
    const QString current = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
    // replace() changes path itself. Only the row with an empty path is still empty afterwards,
    // which the last check relies on.
    const qint32 got = FileHandling::fncCreatePath(path.replace(QLatin1Char('@'), m_work->path()));
    QDir::setCurrent(current);
    QCOMPARE(got, result);
    if (!made.isEmpty())
        QVERIFY(QFileInfo(made.replace(QLatin1Char('@'), m_work->path())).isDir());
    if (path.isEmpty())
        QCOMPARE(entries(m_work->path()), QStringList{QStringLiteral("file")});
}

void tst_FileHandling::exists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("folder");
    QTest::newRow("empty text") << "" << false << false;
    QTest::newRow("plain file") << "plain.txt" << true << false;
    QTest::newRow("hidden file") << ".hidden" << true << false;
    QTest::newRow("folder") << "folder" << false << true;
    QTest::newRow("missing") << "missing.txt" << false << false;
    // plain.txt would match this pattern, so the row fails if the name is ever treated as a
    // wildcard.
    QTest::newRow("wildcard is no file") << "*.txt" << false << false;
}

void tst_FileHandling::exists()
{
    QFETCH(QString, name);
    QFETCH(bool, file);
    QFETCH(bool, folder);
    QVERIFY(writeFile(m_work->filePath(QStringLiteral("plain.txt")), "x"));
    QVERIFY(writeFile(m_work->filePath(QStringLiteral(".hidden")), "x"));
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("folder")));
    // Joining an empty name to the work folder would give the folder itself, which exists, so the
    // empty text is passed as it is.
    const QString path = name.isEmpty() ? QString() : m_work->filePath(name);
    QCOMPARE(FileHandling::fncFileExists(path), file);
    QCOMPARE(FileHandling::fncFolderExists(path), folder);
}

void tst_FileHandling::parentFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<bool>("ok");
    QTest::newRow("file in a folder") << "/a/b/c.txt" << "/a/b" << true;
    // The closing separator is dropped first, so the parent of /a/b/ is what a caller might take
    // for the folder itself.
    QTest::newRow("trailing separator") << "/a/b/" << "/a/b" << true;
    QTest::newRow("item under the root") << "/x" << "/" << true;
    QTest::newRow("relative") << "a/b" << "a" << true;
    QTest::newRow("bare name has no parent") << "c.txt" << "" << false;
}

void tst_FileHandling::parentFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, parent);
    QFETCH(bool, ok);
    // Starts as the opposite of what is expected, so the function has to set it in both cases.
    bool gotOk = !ok;
    QCOMPARE(FileHandling::fncGetParentFolder(path, &gotOk), parent);
    QCOMPARE(gotOk, ok);
}

void tst_FileHandling::deleteAndRemove()
{
    const QString file = m_work->filePath(QStringLiteral("f.txt"));
    const QString folder = m_work->filePath(QStringLiteral("d"));
    QVERIFY(writeFile(file, "x"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/inner")));

    // Neither delete call may touch a folder, not even an empty one. In this test 1 means that
    // something was removed and 0 that nothing was, and a missing file gives 0 without a question.
    QCOMPARE(FileHandling::fncDeleteFile(folder), 0);
    QCOMPARE(FileHandling::fncDeleteFileIfExists(folder), 0);
    QVERIFY(QFileInfo(folder).isDir());
    // The folder still holds inner, and a folder with contents must be refused and not emptied.
    QCOMPARE(FileHandling::fncRemoveDirectory(folder), 0); // not empty
    QCOMPARE(FileHandling::fncRemoveDirectory(folder + QStringLiteral("/inner")), 1);
    QCOMPARE(FileHandling::fncDeleteFileIfExists(m_work->filePath(QStringLiteral("missing"))), 0);
    QCOMPARE(FileHandling::fncDeleteFile(file), 1);
    QCOMPARE(FileHandling::fncDeleteFile(file), 0);
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_FileHandling::safePathIn_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // empty: refused

    QTest::newRow("plain name") << "Jansen 12345.edf" << "/f/Jansen 12345.edf";
    // Each slash turns into _1_, so the dots that remain are part of one harmless file name
    // directly in /f.
    QTest::newRow("separators cannot lead out") << "../../etc/passwd" << "/f/.._1_.._1_etc_1_passwd";
    QTest::newRow("backslash and colon") << "a\\b:c" << "/f/a_0_b_2_c";
    QTest::newRow("empty name") << "" << "";
    // A dot or two dots contain no separator to replace and would still name a folder, so they are
    // refused outright.
    QTest::newRow("current folder") << "." << "";
    QTest::newRow("parent folder") << ".." << "";
    // System calls end a path at the first NUL, so this name would reach the disk as a plain a.
    QTest::newRow("NUL character") << QStringLiteral("a") + QChar(u'\0') + QStringLiteral(".edf") << "";
}

void tst_FileHandling::safePathIn()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The folder is given without and with a closing slash; both must lead to the same path with
    // one slash in it.
    QCOMPARE(FileHandling::safePathIn(QStringLiteral("/f"), name), expected);
    QCOMPARE(FileHandling::safePathIn(QStringLiteral("/f/"), name), expected);
}

void tst_FileHandling::insideFolder_data()
{
    QTest::addColumn<QString>("path"); // below the work folder
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("expected");

    QTest::newRow("file in the folder") << "tmp/a.pdf" << "tmp" << true;
    QTest::newRow("file deeper down") << "tmp/sub/b.pdf" << "tmp" << true;
    // A comparison of the texts alone would accept tmp2/c.pdf, since it begins with tmp.
    QTest::newRow("folder whose name starts alike") << "tmp2/c.pdf" << "tmp" << false;
    // The file does exist in store, so the answer comes from where the path leads and not from a
    // missing file.
    QTest::newRow("dot-dot that leads out") << "tmp/../store/d.pdf" << "tmp" << false;
    // The link's own path is inside tmp. What counts is the file it points to.
    QTest::newRow("link in the folder to a file outside") << "tmp/link.pdf" << "tmp" << false;
    QTest::newRow("missing file") << "tmp/none.pdf" << "tmp" << false;
    QTest::newRow("the folder itself") << "tmp" << "tmp" << false;
}

void tst_FileHandling::insideFolder()
{
    QFETCH(QString, path);
    QFETCH(QString, folder);
    QFETCH(bool, expected);

    QDir work(m_work->path());
    QVERIFY(work.mkpath(QStringLiteral("tmp/sub")) && work.mkpath(QStringLiteral("tmp2")) && work.mkpath(QStringLiteral("store")));
    for (const char *name : {"tmp/a.pdf", "tmp/sub/b.pdf", "tmp2/c.pdf", "store/d.pdf"})
        QVERIFY(writeFile(work.filePath(QString::fromLatin1(name)), "x"));
    QVERIFY(QFile::link(work.filePath(QStringLiteral("store/d.pdf")), work.filePath(QStringLiteral("tmp/link.pdf"))));
    QCOMPARE(FileHandling::isInsideFolder(work.filePath(path), work.filePath(folder)), expected);
}

namespace {

// Another program that makes a hidden file in folder, holds it and waits
// to be killed: its pid, and the file's path in *path.
pid_t holdInAnotherProgram(const QString &folder, QString *path)
{
    // The pipe carries the file's path from the child and also makes the parent wait: read()
    // returns once the file is made and held, or once the child has given up.
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        QString made;
        // On failure the name is empty, nothing is written, and the parent sees the end of the
        // pipe and sets an empty path.
        const QByteArray name =
            FileHandling::createHiddenFile(folder, QString(), made).isError() ? QByteArray() : QFile::encodeName(made);
        (void)!::write(channel[1], name.constData(), size_t(name.size()));
        ::close(channel[1]);
        // pause() returns after a handled signal, hence the loop. The child must not leave this
        // function, or a second process would go on running the tests.
        for (;;)
            ::pause();
    }
    ::close(channel[1]);
    // The parent's writing end is closed by now. Kept open, it would stop read() from ever seeing
    // the end of the pipe when the child has no name to send.
    char buffer[4096];
    const ssize_t got = child > 0 ? ::read(channel[0], buffer, sizeof buffer) : 0;
    ::close(channel[0]);
    *path = got > 0 ? QFile::decodeName(QByteArray(buffer, int(got))) : QString();
    // The child runs until it is killed, so the caller has to kill it and wait for it.
    return child;
}

} // namespace

void tst_FileHandling::hiddenCopiesSweptOnlyWhenNobodyHoldsThem()
{
    const QString folder = m_work->path();
    // What a killed program left: a half-written copy nobody holds.
    const QString leftover = folder + QStringLiteral("/.archivon-Xy12Zw");
    // Written with an ordinary write, so the file has the hidden prefix but no holder.
    QVERIFY(writeFile(leftover, "half"));
    // Held by this program, and by another one that is still running.
    QString mine;
    QVERIFY(!FileHandling::createHiddenFile(folder, QString(), mine).isError());
    QVERIFY(QFileInfo(mine).fileName().startsWith(FileHandling::hiddenPrefix()));
    QString theirs;
    const pid_t other = holdInAnotherProgram(folder, &theirs);
    QVERIFY(other > 0);
    QVERIFY(QFileInfo::exists(theirs));
    // Neither a document nor a link, however it is named, is swept.
    QVERIFY(writeFile(folder + QStringLiteral("/brief.pdf"), "brief"));
    QVERIFY(QFile::link(folder + QStringLiteral("/brief.pdf"), folder + QStringLiteral("/.archivon-link")));

    // Four names in the folder carry the prefix. Two files are held and one is a link, which
    // leaves the leftover as the one to go.
    QCOMPARE(FileHandling::fncSweepHiddenFiles(folder), 1);
    QVERIFY(!QFileInfo::exists(leftover));
    QVERIFY(QFileInfo::exists(mine));
    QVERIFY(QFileInfo::exists(theirs));
    // The number shows why it stayed: somebody else has it, which is different from its being
    // gone.
    QCOMPARE(FileHandling::holdHiddenFile(theirs).number, EWOULDBLOCK);

    // Killed, the other program holds nothing any more.
    QCOMPARE(::kill(other, SIGKILL), 0);
    // kill() returns before the process has ended. Waiting for it makes sure that its files are
    // closed and its hold is gone before the next sweep.
    QCOMPARE(::waitpid(other, nullptr, 0), other);
    QCOMPARE(FileHandling::fncSweepHiddenFiles(folder), 1);
    QVERIFY(!QFileInfo::exists(theirs));
    QVERIFY(QFileInfo::exists(mine));

    // Removed by its maker, a held file is let go.
    QCOMPARE(FileHandling::fncDeleteFile(mine), 1);
    QCOMPARE(FileHandling::fncSweepHiddenFiles(folder), 0);
    QCOMPARE(entries(folder), (QStringList{QStringLiteral(".archivon-link"), QStringLiteral("brief.pdf")}));

    // The private temporary folder is swept whenever it is asked for.
    QString temp;
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    QVERIFY(writeFile(temp + QStringLiteral(".archivon-AbCdEf"), "half"));
    QVERIFY(writeFile(temp + QStringLiteral("command.edf"), "Command=OpenPostboxes"));
    // The second request does the sweeping. The command file has no hidden prefix and has to
    // survive, since another program may still have to read it.
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    QCOMPARE(entries(temp), QStringList{QStringLiteral("command.edf")});
    QVERIFY(m_prompts->shown().isEmpty());
}

void tst_FileHandling::copyInProgressSurvivesASweep()
{
    const QString source = m_work->filePath(QStringLiteral("bron.txt"));
    const QString target = m_work->filePath(QStringLiteral("doel.txt"));
    QVERIFY(writeFile(source, "inhoud"));
    QString working;
    // The copy is made under a hidden name and stays held by this program when the call returns,
    // which is what protects it until placeFile() gives it its final name.
    QVERIFY(!FileHandling::copyBeside(source, target, working).isError());
    // Between the copy and its placing another program sweeps the folder.
    QCOMPARE(FileHandling::fncSweepHiddenFiles(m_work->path()), 0);
    QVERIFY(!FileHandling::placeFile(working, target, false).isError());
    QCOMPARE(readFile(target), QByteArray("inhoud"));
    QCOMPARE(entries(m_work->path()), (QStringList{QStringLiteral("bron.txt"), QStringLiteral("doel.txt")}));
    // Placed, the file is nobody's to hold any more: the name is free.
    QCOMPARE(FileHandling::holdHiddenFile(working).number, ENOENT);
}

void tst_FileHandling::hiddenFileFailures_data()
{
    // Each row names a step that the test spells out, the error number it must give and a part of
    // the path that must appear in the message.
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("number");
    // The path the description must name: the one a person has to look at.
    QTest::addColumn<QString>("names");

    QTest::newRow("copy of a missing source") << "copy missing" << ENOENT << "missing.txt";
    QTest::newRow("copy of a folder") << "copy folder" << EISDIR << "map";
    QTest::newRow("copy into a missing folder") << "copy into missing" << ENOENT << "nergens";
    QTest::newRow("hidden name taken") << "copy twice" << EEXIST << "map";
    QTest::newRow("hidden name with a slash") << "create slash" << EINVAL << "a/b";
    QTest::newRow("hidden file in a missing folder") << "create missing" << ENOENT << "nergens";
    QTest::newRow("placed over a file without replacing") << "place existing" << EEXIST << "doel.txt";
    QTest::newRow("placed from nothing") << "place missing" << ENOENT << "doel.txt";
    // The ending of a hidden name is not known beforehand, so only its prefix can be looked for.
    QTest::newRow("held by this program") << "hold held" << EWOULDBLOCK << ".archivon-";
}

void tst_FileHandling::hiddenFileFailures()
{
    QFETCH(QString, step);
    QFETCH(int, number);
    QFETCH(QString, names);

    const QDir work(m_work->path());
    const QString source = work.filePath(QStringLiteral("bron.txt"));
    const QString target = work.filePath(QStringLiteral("doel.txt"));
    QVERIFY(writeFile(source, "inhoud"));
    QVERIFY(writeFile(target, "er al"));
    QVERIFY(work.mkpath(QStringLiteral("map")));
    const QString folder = work.filePath(QStringLiteral("map"));
    const QString missingFolder = work.filePath(QStringLiteral("nergens"));

    // Each branch below brings about one failure, stores it in error and removes whatever it made
    // on the way. The checks after the chain are shared, so a branch that leaves a file behind
    // fails there.
    QString made;
    DbError error;
    if (step == QLatin1String("copy missing")) {
        error = FileHandling::copyBeside(work.filePath(QStringLiteral("missing.txt")), target, made);
    } else if (step == QLatin1String("copy folder")) {
        error = FileHandling::copyBeside(folder, target, made);
    } else if (step == QLatin1String("copy into missing")) {
        error = FileHandling::copyToHiddenFile(source, missingFolder, QString(), made);
    } else if (step == QLatin1String("copy twice")) {
        // The first copy takes the name and the second must fail without touching it, so its
        // contents are read before it is removed.
        QString first;
        QVERIFY(!FileHandling::copyToHiddenFile(source, folder, QStringLiteral("wacht.txt"), first).isError());
        error = FileHandling::copyToHiddenFile(source, folder, QStringLiteral("wacht.txt"), made);
        QCOMPARE(readFile(first), QByteArray("inhoud"));
        QCOMPARE(FileHandling::fncDeleteFile(first), 1);
    } else if (step == QLatin1String("create slash")) {
        error = FileHandling::createHiddenFile(folder, QStringLiteral("a/b"), made);
    } else if (step == QLatin1String("create missing")) {
        error = FileHandling::createHiddenFile(missingFolder, QString(), made);
    } else if (step == QLatin1String("place existing")) {
        QString working;
        QVERIFY(!FileHandling::copyBeside(source, target, working).isError());
        error = FileHandling::placeFile(working, target, false);
        // Refused, the copy stays where it was and the target as it was.
        QCOMPARE(readFile(working), QByteArray("inhoud"));
        QCOMPARE(FileHandling::fncDeleteFile(working), 1);
    } else if (step == QLatin1String("place missing")) {
        // Replacing is allowed, so the target that is already there cannot be the cause; the error
        // must come from the missing hidden file.
        error = FileHandling::placeFile(work.filePath(QStringLiteral(".archivon-weg")), target, true);
    } else if (step == QLatin1String("hold held")) {
        QString held;
        QVERIFY(!FileHandling::createHiddenFile(folder, QString(), held).isError());
        // The hold also shuts out a second attempt by the same program, not just by another one.
        error = FileHandling::holdHiddenFile(held);
        QCOMPARE(FileHandling::fncDeleteFile(held), 1);
    } else {
        // Catches a table row whose step has no branch, which would otherwise run on with an empty
        // error.
        QFAIL("unknown step");
    }

    QCOMPARE(error.number, number);
    QVERIFY2(error.description.contains(names), qPrintable(error.description));
    // Besides the path, the cause in words.
    QVERIFY2(error.description.size() > error.description.indexOf(QStringLiteral(": ")) + 2, qPrintable(error.description));
    // No failure may hand out a path, or the caller might go on to use or delete a file that is
    // not its own.
    QVERIFY(made.isEmpty());
    QCOMPARE(readFile(target), QByteArray("er al"));
    QCOMPARE(entries(folder), QStringList());
    QCOMPARE(entries(m_work->path()),
             (QStringList{QStringLiteral("bron.txt"), QStringLiteral("doel.txt"), QStringLiteral("map")}));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_FileHandling)
#include "tst_FileHandling.moc"
