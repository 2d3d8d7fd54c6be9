/*
 * Checks which paths OutsideFile accepts as a document and which reason it gives for a refusal.
 * Before every data row init() makes a fresh temporary folder and points HOME into it, and
 * cleanup() puts the environment back. The rows for the home hold placeholders that filled()
 * resolves inside the test, because a data function runs before init() has made the folder. The
 * rows for system folders are judged by isSystemFile() from the path alone, and a last test opens
 * a real system file.
 */
#include "OutsideFile.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "UserFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

// Lets the refusal be used as a column of test data.
Q_DECLARE_METATYPE(OutsideFile::Refusal)

// A document another program names: the hidden places of the home stay
// refused, and a copy in the program's own waiting folder is taken in every
// layout a session may give the user's folders (by default that folder lies
// hidden in the home).
class tst_OutsideFile : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void hiddenInTheHome_data();
    void hiddenInTheHome();
    void systemFolders_data();
    void systemFolders();
    void systemFileIsNoDocument();

private:
    QString filled(QString text) const;

    // Exists only between init() and cleanup(), so a data function must not use it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedHome;
    QByteArray m_savedState;
    bool m_hadState = false;
};

void tst_OutsideFile::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_savedHome = qgetenv("HOME");
    // qgetenv() gives an empty value both for an unset and for an empty variable; this flag lets
    // cleanup() restore the right one of the two.
    m_hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    m_savedState = qgetenv("XDG_STATE_HOME");
    qputenv("HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("home"))));
}

void tst_OutsideFile::cleanup()
{
    qputenv("HOME", m_savedHome);
    if (m_hadState)
        qputenv("XDG_STATE_HOME", m_savedState);
    else
        qunsetenv("XDG_STATE_HOME");
    m_dir.reset();
}

// Resolves @waiting from the environment of the moment, so XDG_STATE_HOME has to be set before a
// file name is filled in. With the temporary folder /tmp/t, "@home/.ssh/id_rsa" becomes
// /tmp/t/home/.ssh/id_rsa.
QString tst_OutsideFile::filled(QString text) const
{
    return text.replace(QStringLiteral("@waiting"), UserFolders::waitingFolder())
        .replace(QStringLiteral("@home"), m_dir->filePath(QStringLiteral("home")))
        .replace(QStringLiteral("@dir"), m_dir->path());
}

void tst_OutsideFile::hiddenInTheHome_data()
{
    QTest::addColumn<QString>("state"); // XDG_STATE_HOME; empty: not set, as a desktop session has it
    QTest::addColumn<QString>("file");
    QTest::addColumn<OutsideFile::Refusal>("refusal");

    using R = OutsideFile::Refusal;
    // The same five files are tried in each of three layouts, which gives fifteen rows.
    for (const auto &[layout, state] : {std::pair{"default layout", ""}, std::pair{"state folder hidden elsewhere in the home", "@home/.mine"},
                                        std::pair{"state folder outside the home", "@dir/state"}}) {
        const QString s = QLatin1String(state);
        QTest::addRow("%s: a copy in the waiting folder is taken", layout) << s << "@waiting/kopie.odt" << R::None;
        QTest::addRow("%s: a key in .ssh", layout) << s << "@home/.ssh/id_rsa" << R::HiddenInHome;
        QTest::addRow("%s: settings in .config", layout) << s << "@home/.config/other/x.ini" << R::HiddenInHome;
        // The exception for the waiting folder does not reach hidden names inside it. Only with
        // the state folder under @dir is the file taken, since it then lies outside the home
        // altogether.
        QTest::addRow("%s: a hidden working file in the waiting folder", layout)
            << s << "@waiting/.werk.odt" << (s.startsWith(QLatin1String("@dir")) ? R::None : R::HiddenInHome);
        // The refusal is for being a link, whatever the link points to.
        QTest::addRow("%s: a link in the waiting folder to a key", layout) << s << "@waiting/sleutel.odt" << R::Link;
    }
    // With the state folder elsewhere, the default place is just another hidden folder of the
    // home. The test does write this file, so the refusal does not come from its absence.
    QTest::newRow("the default folder while the session names another")
        << "@dir/state" << "@home/.local/state/Archivon/waiting/kopie.odt" << R::HiddenInHome;
    // Four steps up from .local/state/Archivon/waiting end in the home itself, so the path means
    // .ssh/id_rsa although it begins with the waiting folder.
    QTest::newRow("a key named through the waiting folder")
        << "" << "@waiting/../../../../.ssh/id_rsa" << R::HiddenInHome;
    // The file really lies in a folder outside the home, but a waiting folder that is itself a
    // link does not count as the exception.
    QTest::newRow("a waiting folder that is a link to elsewhere") << "" << "@waiting/elders.odt" << R::HiddenInHome;
}

void tst_OutsideFile::hiddenInTheHome()
{
    QFETCH(QString, state);
    QFETCH(QString, file);
    QFETCH(OutsideFile::Refusal, refusal);
    if (state.isEmpty())
        qunsetenv("XDG_STATE_HOME");
    else
        qputenv("XDG_STATE_HOME", QFile::encodeName(filled(state)));

    const QString home = m_dir->filePath(QStringLiteral("home"));
    QVERIFY(writeFile(home + QStringLiteral("/.ssh/id_rsa"), "a private key"));
    QVERIFY(writeFile(home + QStringLiteral("/.config/other/x.ini"), "settings"));
    // Asked for only after XDG_STATE_HOME is set above, so that it follows the row's layout.
    const QString waiting = UserFolders::waitingFolder();
    if (QTest::currentDataTag() == QByteArrayLiteral("a waiting folder that is a link to elsewhere")) {
        // Someone put a link where the program's folder belongs.
        QVERIFY(writeFile(m_dir->filePath(QStringLiteral("elders/elders.odt")), "elsewhere"));
        // Makes only the parent, because the link needs the folder's own name to be free.
        QVERIFY(QDir().mkpath(QFileInfo(waiting).path()));
        QVERIFY(QFile::link(m_dir->filePath(QStringLiteral("elders")), waiting));
    } else {
        // Written in the default place in every layout. In the default layout this is the same
        // file as the one on the next line.
        QVERIFY(writeFile(home + QStringLiteral("/.local/state/Archivon/waiting/kopie.odt"), "a copy"));
        QVERIFY(writeFile(waiting + QStringLiteral("/kopie.odt"), "a copy"));
        QVERIFY(writeFile(waiting + QStringLiteral("/.werk.odt"), "a working file"));
        QVERIFY(QFile::link(home + QStringLiteral("/.ssh/id_rsa"), waiting + QStringLiteral("/sleutel.odt")));
    }

    OutsideFile opened;
    const int result = opened.open(filled(file), OutsideFile::Kind::Document);
    // The result must be 0 exactly when no refusal is expected; checking this first prints the
    // error text if the two disagree.
    QVERIFY2((result == 0) == (refusal == OutsideFile::Refusal::None), qPrintable(opened.errorText()));
    QCOMPARE(opened.refusal(), refusal);
    // A file that was taken must also be readable through the same object.
    if (result == 0) {
        QByteArray content;
        QCOMPARE(opened.readAll(content), 0);
        QVERIFY(!content.isEmpty());
    }
}

void tst_OutsideFile::systemFolders_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("system");

    QTest::newRow("the accounts of the system") << "/etc/passwd" << true;
    // Cleaned of its ".." and double slash this is /etc/passwd, so the path cannot be compared as
    // it is written.
    QTest::newRow("the accounts, named the long way") << "/home/../etc//passwd" << true;
    QTest::newRow("the environment of a process") << "/proc/self/environ" << true;
    QTest::newRow("a device") << "/dev/sda" << true;
    QTest::newRow("the kernel's start") << "/boot/vmlinuz" << true;
    QTest::newRow("a service's database") << "/var/lib/mysql/mysql/user.MYD" << true;
    QTest::newRow("the system's log") << "/var/log/auth.log" << true;
    QTest::newRow("a copy of the system's accounts") << "/var/backups/shadow.bak" << true;
    // Begins with the letters of /etc but is another folder: a match has to end at a slash or at
    // the end of the path.
    QTest::newRow("a folder that only begins like one") << "/etcetera/brief.pdf" << false;
    QTest::newRow("the private runtime folder") << "/run/user/1000/Archivon/scan1.tif" << false;
    QTest::newRow("the temporary folder") << "/tmp/Archivon-1000/brief.pdf" << false;
    QTest::newRow("a manual anyone may read") << "/usr/share/doc/handleiding.pdf" << false;
    QTest::newRow("a share mounted for the office") << "/mnt/kantoor/brief.pdf" << false;
}

// The system's own files are never documents, however another program
// names them; the places where a person's documents and the program's own
// copies lie stay open.
void tst_OutsideFile::systemFolders()
{
    QFETCH(QString, file);
    QFETCH(bool, system);

    // Only the path is given, and the test makes none of these files.
    QCOMPARE(OutsideFile::isSystemFile(file), system);
}

// A system file that anyone may read is refused as a document, also by a
// name that leads there from elsewhere.
void tst_OutsideFile::systemFileIsNoDocument()
{
    OutsideFile opened;
    // Everyone may read this file, so EACCES comes from the check on the place and not from the
    // file's permissions.
    QCOMPARE(opened.open(QStringLiteral("/etc/passwd"), OutsideFile::Kind::Document), EACCES);
    QCOMPARE(opened.refusal(), OutsideFile::Refusal::SystemFile);
    QCOMPARE(opened.open(QStringLiteral("/tmp/../etc/./passwd"), OutsideFile::Kind::Document), EACCES);
    QCOMPARE(opened.refusal(), OutsideFile::Refusal::SystemFile);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_OutsideFile)
#include "tst_OutsideFile.moc"
