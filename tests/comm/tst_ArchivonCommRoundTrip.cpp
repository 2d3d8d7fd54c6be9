#include "InstanceChannel.h"
#include "SampleOffice.h"
#include "SchemaFixture.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "archivoncomm.h"
#include "clsArchivonComm.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

// The automation library and the real main program: a copy of the program
// on a sample office in a folder of the test's own, reached through the
// library's sender, offscreen. The program is stopped at the end of each
// test.
class tst_ArchivonCommRoundTrip : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void handsCommandsToTheRunningProgram();
    void startsTheProgramWhenNoneRuns();
    void refusedRequestsSayWhy_data();
    void refusedRequestsSayWhy();

private:
    // How many dossiers of the sample's type Relatie have this key.
    int dossiersWithKey(const QString &key) const;
    // The processes of the copied program, by their pid.
    QList<pid_t> programsRunning() const;
    // Starts the copied program and waits until it serves its socket.
    void startProgram();

    std::unique_ptr<QTemporaryDir> m_dir;
    SampleOffice::Layout m_layout;
    QString m_program;
    std::unique_ptr<QProcess> m_started;
};

void tst_ArchivonCommRoundTrip::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->filePath(QStringLiteral("runtime"))));
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("runtime"))));
    QVERIFY(QFile::setPermissions(m_dir->filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir->filePath(QStringLiteral("config"))));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's INI file lies beside it: a copy of the program gets an
    // office of its own, and the build's own is never touched.
    QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("bin"))));
    m_program = m_dir->filePath(QStringLiteral("bin/archivondesk"));
    QVERIFY(QFile::copy(QStringLiteral(ARCHIVONDESK_PATH), m_program));
    m_layout = SampleOffice::layoutFor(m_program);
    QString message;
    QCOMPARE(SampleOffice::prepare(m_layout, &message), SampleOffice::Outcome::Created);
    qputenv("ARCHIVON_DESK", QFile::encodeName(m_program));
}

void tst_ArchivonCommRoundTrip::cleanup()
{
    for (const pid_t pid : programsRunning())
        ::kill(pid, SIGTERM);
    QTRY_VERIFY_WITH_TIMEOUT(programsRunning().isEmpty(), 20000);
    if (m_started) {
        m_started->waitForFinished(5000);
        m_started.reset();
    }
}

int tst_ArchivonCommRoundTrip::dossiersWithKey(const QString &key) const
{
    QString why;
    const DbConnection db = DbConnection::openSqlite(m_layout.databasePath, &why);
    return scalar(db,
                  QStringLiteral("select count(*) from tblDossierReference r join tblDossierTypes t "
                                 "on t.TypeId = r.DossierType where t.DossierType = 'Relatie' and r.DossierId = ?"),
                  {key.toInt()})
        .toInt();
}

QList<pid_t> tst_ArchivonCommRoundTrip::programsRunning() const
{
    // Copies of the program, with the parent of each.
    QMap<pid_t, pid_t> copies;
    const QString program = QFileInfo(m_program).canonicalFilePath();
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString entry = it.next();
        bool number = false;
        const pid_t pid = pid_t(QFileInfo(entry).fileName().toInt(&number));
        if (!number || QFileInfo(entry + QStringLiteral("/exe")).symLinkTarget() != program)
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so the
        // fields are counted from its closing parenthesis.
        const QByteArray stat = contentsOf(entry + QStringLiteral("/stat"));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 1).simplified().split(' ');
        copies.insert(pid, fields.size() > 1 ? pid_t(fields.at(1).toInt()) : 0);
    }
    // A copy's own child between fork and exec (a helper it starts) still
    // shows the program; it is no second program.
    QList<pid_t> pids;
    for (auto copy = copies.cbegin(); copy != copies.cend(); ++copy) {
        if (!copies.contains(copy.value()))
            pids << copy.key();
    }
    return pids;
}

void tst_ArchivonCommRoundTrip::startProgram()
{
    m_started = std::make_unique<QProcess>();
    m_started->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_started->start(m_program, {});
    QVERIFY(m_started->waitForStarted());
    const InstanceChannel channel;
    QTRY_VERIFY_WITH_TIMEOUT(channel.isRunning() && QFileInfo::exists(channel.socketPath()), 30000);
}

void tst_ArchivonCommRoundTrip::handsCommandsToTheRunningProgram()
{
    startProgram();
    if (QTest::currentTestFailed())
        return;

    QCOMPARE(dossiersWithKey(QStringLiteral("990001")), 0);
    clsArchivonComm comm;
    QCOMPARE(comm.fncCreateDossier(QStringLiteral("990001"), QStringLiteral("Relatie"),
                                   QStringLiteral("990001\tRondreis\tUtrecht")),
             0);
    QVERIFY2(comm.lastError().isEmpty(), qPrintable(comm.lastError()));
    QTRY_COMPARE_WITH_TIMEOUT(dossiersWithKey(QStringLiteral("990001")), 1, 30000);
    // Opened in a window of the running program; nothing new is made.
    QCOMPARE(comm.fncOpenDossier(QStringLiteral("990001"), QStringLiteral("Relatie"), QString()), 0);
    QCOMPARE(programsRunning().size(), 1);
    QCOMPARE(dossiersWithKey(QStringLiteral("990001")), 1);
    // Every command file was deleted once the program had it.
    QCOMPARE(QDir(m_dir->filePath(QStringLiteral("runtime/Archivon"))).entryList({QStringLiteral("*.edf")}),
             QStringList());
}

void tst_ArchivonCommRoundTrip::startsTheProgramWhenNoneRuns()
{
    QVERIFY(programsRunning().isEmpty());
    clsArchivonComm comm;
    QCOMPARE(comm.fncOpenOrCreateDossier(QStringLiteral("990002"), QStringLiteral("Relatie"),
                                         QStringLiteral("990002\tGestart\tZwolle")),
             0);
    QVERIFY2(comm.lastError().isEmpty(), qPrintable(comm.lastError()));
    QTRY_COMPARE_WITH_TIMEOUT(dossiersWithKey(QStringLiteral("990002")), 1, 30000);
    QCOMPARE(programsRunning().size(), 1);
    // The next request goes to that copy; no second one starts.
    QCOMPARE(comm.fncCreateDossier(QStringLiteral("990003"), QStringLiteral("Relatie"), QStringLiteral("990003")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(dossiersWithKey(QStringLiteral("990003")), 1, 30000);
    QCOMPARE(programsRunning().size(), 1);
}

void tst_ArchivonCommRoundTrip::refusedRequestsSayWhy_data()
{
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("why");

    QTest::newRow("a type that does not exist") << "create" << "Geentype";
    QTest::newRow("a value longer than its column") << "long" << "";
    QTest::newRow("a dossier that does not exist") << "open" << "987654";
}

// The program refuses: the caller hears it, with the program's reason,
// instead of a success. The program's message stays open, and the end of
// the session still ends the program (the cleanup).
void tst_ArchivonCommRoundTrip::refusedRequestsSayWhy()
{
    QFETCH(QString, request);
    QFETCH(QString, why);

    startProgram();
    if (QTest::currentTestFailed())
        return;

    clsArchivonComm comm;
    qint32 result = 0;
    if (request == QLatin1String("create"))
        result = comm.fncCreateDossier(QStringLiteral("990004"), QStringLiteral("Geentype"), QStringLiteral("x"));
    else if (request == QLatin1String("long"))
        result = comm.fncCreateDossier(QStringLiteral("990005"), QStringLiteral("Relatie"),
                                       QStringLiteral("990005\t") + QString(70000, QLatin1Char('x')));
    else
        result = comm.fncOpenDossier(QStringLiteral("987654"), QStringLiteral("Relatie"), QString());
    QCOMPARE(result, ARCHIVONCOMM_E_REFUSED);
    QVERIFY2(comm.lastError().contains(why), qPrintable(comm.lastError()));
    QCOMPARE(dossiersWithKey(QStringLiteral("990004")) + dossiersWithKey(QStringLiteral("990005")), 0);
    // Nothing entered the recent list.
    QDirIterator files(m_dir->filePath(QStringLiteral("config")), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString file = files.next();
        QVERIFY2(!contentsOf(file).contains("987654"), qPrintable(file));
    }
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ArchivonCommRoundTrip)
#include "tst_ArchivonCommRoundTrip.moc"
