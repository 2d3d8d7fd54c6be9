// The real program, end to end: started on a fresh sample office, handed a
// dossier by a second start, the dossier window closed as a window
// manager's close button closes it and opened again, then closed as a
// whole with exit code 0 and no process left.
//
// It runs on an X server of its own rather than offscreen: only there can
// another program ask a window to close, as a desktop's close button does.

#include "PrivateXServer.h"
#include "SampleProgram.h"
#include "SchemaFixture.h"
#include "SingleInstance.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <cstring>

namespace {

const char *const kMainTitle = "Archivon elektronische dossiers voor";
const char *const kDossierTitle = "Dossier van \"1003 Bakker\"";

} // namespace

class tst_EndToEnd : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void aWorkingDay();

private:
    QProcessEnvironment environment() const;
    // A later start of the program with a command; its exit code.
    int secondStart(const QString &command);
    QString placementOf(qint32 refId) const;

    PrivateXServer m_x;
    QTemporaryDir m_dir;
    QString m_program;
};

void tst_EndToEnd::initTestCase()
{
    const QString started = m_x.start(QSize(1280, 1024));
    QVERIFY2(started.isEmpty(), qPrintable(started));
    // The program of its own in a folder of its own: its INI file and the
    // sample office lie next to it, away from the build's.
    const QString placed = sampleprogram::place(m_dir, m_program);
    QVERIFY2(placed.isEmpty(), qPrintable(placed));
}

QProcessEnvironment tst_EndToEnd::environment() const
{
    return sampleprogram::environment(m_dir, m_x.display());
}

int tst_EndToEnd::secondStart(const QString &command)
{
    return sampleprogram::secondStart(m_program, environment(), command);
}

QString tst_EndToEnd::placementOf(qint32 refId) const
{
    QString why;
    const DbConnection db = DbConnection::openSqlite(m_dir.filePath(QStringLiteral("bin/sample/ArchivonDb.db")), &why);
    return db.isNull() ? QString()
                       : scalar(db, QStringLiteral("select SaveSettings from tblDossierReference where RefId = %1")
                                        .arg(refId))
                             .toString();
}

void tst_EndToEnd::aWorkingDay()
{
    QProcess first;
    first.setProcessEnvironment(environment());
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(m_program, {});
    QVERIFY(first.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(m_x.shownWindows(kMainTitle).size(), 1, 60000);

    // A second start hands its command to the running copy and ends.
    QCOMPARE(secondStart(QStringLiteral("opendossier=Relatie;3")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.shownWindows(kDossierTitle).size(), 1, 30000);

    // Closed as a close button closes it, it opens again.
    m_x.askToClose(m_x.shownWindows(kDossierTitle).first());
    QTRY_COMPARE_WITH_TIMEOUT(m_x.shownWindows(kDossierTitle).size(), 0, 30000);
    QVERIFY(!placementOf(3).isEmpty());
    QCOMPARE(secondStart(QStringLiteral("opendossier=Relatie;3")), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_x.shownWindows(kDossierTitle).size(), 1, 30000);

    // The program ends when it is closed, once its dossier is.
    m_x.askToClose(m_x.shownWindows(kDossierTitle).first());
    QTRY_COMPARE_WITH_TIMEOUT(m_x.shownWindows(kDossierTitle).size(), 0, 30000);
    m_x.askToClose(m_x.shownWindows(kMainTitle).first());
    QVERIFY(first.waitForFinished(60000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);

    // No process is left: the single running copy is free again.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))));
    SingleInstance next;
    QCOMPARE(next.claim(), SingleInstance::Claim::First);
}

ARCHIVON_TEST_GUILESS_MAIN(tst_EndToEnd)
#include "tst_EndToEnd.moc"
