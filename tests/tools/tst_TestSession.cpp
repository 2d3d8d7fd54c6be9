#include "FileHandling.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

// Every test program runs in a session laid out as a desktop gives one: a
// home of its own, none of the base folders named but a private runtime
// folder, so that the program's folders lie where users have them. Also
// run with the base folders named (as a developer's session or an older
// runner may have them): the test program's start puts them away.
class tst_TestSession : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSessionAsADesktopGivesIt();
};

void tst_TestSession::aSessionAsADesktopGivesIt()
{
    for (const char *variable : {"XDG_STATE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        QVERIFY2(!qEnvironmentVariableIsSet(variable), variable);

    // A home of the test's own, never the account's.
    const QString home = qEnvironmentVariable("HOME");
    QVERIFY(QDir::isAbsolutePath(home));
    QVERIFY(QFileInfo(home).isDir());
    const struct passwd *account = ::getpwuid(::geteuid());
    QVERIFY(account && account->pw_dir);
    QVERIFY(QDir(home).canonicalPath() != QDir(QFile::decodeName(account->pw_dir)).canonicalPath());

    // A runtime folder of its own: the user's alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    QVERIFY(QDir::isAbsolutePath(runtime));
    struct stat st {};
    QCOMPARE(::lstat(QFile::encodeName(runtime).constData(), &st), 0);
    QVERIFY(S_ISDIR(st.st_mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_mode & 07777, mode_t(0700));
    QVERIFY(!runtime.startsWith(QLatin1String("/run/user/")));

    // The program's folders where a user's session has them.
    QString waiting;
    QCOMPARE(FileHandling::fncGetWaitingPath(waiting), 0);
    QCOMPARE(waiting, home + QStringLiteral("/.local/state/Archivon/waiting/"));
    QString temporary;
    QCOMPARE(FileHandling::fncGetTempPath(temporary), 0);
    QCOMPARE(temporary, runtime + QStringLiteral("/Archivon/"));
}

ARCHIVON_TEST_GUILESS_MAIN(tst_TestSession)
#include "tst_TestSession.moc"
