/*
 * Checks that a sample office is made once and afterwards only recognised, with a fresh temporary
 * folder for each test. Both tests derive a layout from a program path, call prepare on it and
 * then look at the INI and the database file. The first reads the rows of a newly made database,
 * then prepares the same layout again; the second lays a file where the database belongs before
 * its one call. Digests of the whole file, taken before and after, decide whether the database was
 * left alone.
 */
#include "SampleOffice.h"
#include "SchemaFixture.h"
#include "TestMain.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An unreadable file gives an empty array, which equals that of another unreadable file, so a
// comparison has meaning just for a file known to exist. Both callers have opened or written it
// first.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

} // namespace

class tst_SampleOffice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void makesASampleOfficeOnce();
    void anExistingDatabaseIsNeverTouched();
};

void tst_SampleOffice::makesASampleOfficeOnce()
{
    QTemporaryDir folder;
    // No program file is needed at this path: the layout is worked out from its name, so
    // <folder>/archivondesk gives <folder>/archivondesk.ini.
    const SampleOffice::Layout layout = SampleOffice::layoutFor(folder.filePath(QStringLiteral("archivondesk")));
    QCOMPARE(layout.iniPath, folder.filePath(QStringLiteral("archivondesk.ini")));
    QString message;
    QCOMPARE(SampleOffice::prepare(layout, &message), SampleOffice::Outcome::Created);
    QVERIFY(SampleOffice::isConfigured(layout.iniPath));
    QVERIFY(QFileInfo(layout.documentPath).isDir());
    // Documents are handed over by name from a folder beside the store.
    QVERIFY(QFileInfo(layout.importPath).isDir());
    QCOMPARE(QFileInfo(layout.importPath).absolutePath(), QFileInfo(layout.documentPath).absolutePath());
    // The sample's store is its user's alone, and so is what it stores.
    QCOMPARE(QFileInfo(layout.documentPath).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
             QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    {
        // The block ends this connection's life before the file is hashed below.
        QString why;
        const DbConnection db = DbConnection::openSqlite(layout.databasePath, &why);
        auto count = [&db](const char *sql) { return scalar(db, QLatin1String(sql)).toInt(); };
        QCOMPARE(count("select count(*) from tblDossierTypes"), 3);
        QCOMPARE(count("select count(*) from tblDossierFields where IsExternal = 1"), 2);
        QVERIFY(count("select count(*) from tblDossierFields where IsIndex = 1") >= 4);
        QCOMPARE(count("select count(*) from tblDossierTabs"), 11);
        QVERIFY(count("select count(*) from tblDossierReference") >= 24);
        // The bound is a total: 24 dossiers with four tabs each give 4 * 24 = 96 rows.
        QVERIFY(count("select count(*) from tblDossierRefTabs") >= 4 * 24);
        QCOMPARE(scalar(db, QStringLiteral("select Value from tblSettings where Section = 'Storage' and "
                                           "SKey = 'DocumentPath'"))
                     .toString(),
                 layout.documentPath);
        QCOMPARE(scalar(db, QStringLiteral("select Value from tblSettings where Section = 'DossierSettings' and "
                                           "SKey = 'ImportDocumentsPath'"))
                     .toString(),
                 layout.importPath);
        QCOMPARE(scalar(db, QStringLiteral("select Value from tblSettings where Section = 'Build' and "
                                           "SKey = 'DbVersion'"))
                     .toString(),
                 QStringLiteral("1.1.8"));
    }

    const QByteArray before = digest(layout.databasePath);
    QCOMPARE(SampleOffice::prepare(layout, &message), SampleOffice::Outcome::Configured);
    QCOMPARE(digest(layout.databasePath), before);
}

void tst_SampleOffice::anExistingDatabaseIsNeverTouched()
{
    QTemporaryDir folder;
    const SampleOffice::Layout layout = SampleOffice::layoutFor(folder.filePath(QStringLiteral("archivondesk")));
    // Nothing has prepared this layout yet, so the folder for the database has to be made here.
    QVERIFY(QDir().mkpath(QFileInfo(layout.databasePath).absolutePath()));
    {
        QFile file(layout.databasePath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not even a database");
    }
    const QByteArray before = digest(layout.databasePath);
    QString message;
    // The bytes are no SQLite file, so Pointed shows that a file being there is enough: the INI
    // comes to name it and its content does not matter.
    QCOMPARE(SampleOffice::prepare(layout, &message), SampleOffice::Outcome::Pointed);
    QCOMPARE(digest(layout.databasePath), before);
    QVERIFY(SampleOffice::isConfigured(layout.iniPath));
}

// The moc include below has to stay, because the Q_OBJECT class is declared in a .cpp file;
// without it the program would not link.
ARCHIVON_TEST_GUILESS_MAIN(tst_SampleOffice)
#include "tst_SampleOffice.moc"
