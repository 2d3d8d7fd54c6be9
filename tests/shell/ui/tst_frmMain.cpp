#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "frmMain.h"
#include "frmSelectDatabase.h"
#include "frmSplash.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

class tst_frmMain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void opensOnItsDatabaseAndCloses();
    void endsCleanlyWithoutADatabase();
    void selectDatabase_data();
    void selectDatabase();
    void splashGoesByItself();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
};

void tst_frmMain::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    qputenv("ODBCINI", QFile::encodeName(m_dir->filePath(QStringLiteral("odbc.ini"))));
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
}

void tst_frmMain::cleanup()
{
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
}

void tst_frmMain::opensOnItsDatabaseAndCloses()
{
    const QString database = m_dir->filePath(QStringLiteral("ArchivonDb.db"));
    {
        QString why;
        const DbConnection connection = DbConnection::openSqlite(database, &why, {.createIfMissing = true});
        QVERIFY2(bringToCurrentSchema(connection, &why), qPrintable(why));
    }
    QFile ini(m_dir->filePath(QStringLiteral("archivondesk.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[settings]\narchivondb=" + QFile::encodeName(database) + "\n");
    ini.close();

    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = ini.fileName();
    frmMain window(options);
    QCOMPARE(int(window.Form_Load().kind), int(LoadOutcome::Running));
    QVERIFY(window.isVisible());
    QCOMPARE(window.windowTitle(), QStringLiteral("Archivon elektronische dossiers voor"));
    QCOMPARE(window.statusPanel(QStringLiteral("PanUserId"))->text(), UserIdentity::instance().logonName());
    QCOMPARE(window.state().glbDbMode, 3);
    QVERIFY(window.instance().isFirst());
    QVERIFY(prompts.shown().isEmpty());

    QSignalSpy unloaded(&window, &frmMain::unloaded);
    QVERIFY(window.close());
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(!window.state().glbConnection.isOpen());
}

void tst_frmMain::endsCleanlyWithoutADatabase()
{
    ScriptedPrompts prompts;
    frmMain::Options options;
    options.dbSeams.iniPath = m_dir->filePath(QStringLiteral("none.ini"));
    frmMain window(options);
    const LoadOutcome outcome = window.Form_Load();
    QCOMPARE(int(outcome.kind), int(LoadOutcome::EndAtOnce));
    QCOMPARE(outcome.exitCode, 1);
    QVERIFY(!window.isVisible());
    QCOMPARE(prompts.shown().size(), 1);
    QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("Databasepad is niet benaderbaar.")));
}

void tst_frmMain::selectDatabase_data()
{
    QTest::addColumn<int>("line");    // chosen from the list; -1: typed instead
    QTest::addColumn<bool>("ok");     // OK, or the window closed otherwise
    QTest::addColumn<int>("selected");

    QTest::newRow("first line") << 0 << true << 0;
    QTest::newRow("third line") << 2 << true << 2;
    QTest::newRow("typed text matching no line") << -1 << true << -1;
    QTest::newRow("closed without OK") << 2 << false << 0;
}

void tst_frmMain::selectDatabase()
{
    QFETCH(int, line);
    QFETCH(bool, ok);
    QFETCH(int, selected);

    frmSelectDatabase dialog;
    dialog.setLines({QStringLiteral("Kantoor"), QStringLiteral("/data/two.db"), QStringLiteral("Archief")});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Selecteer database"));
    if (line >= 0)
        dialog.cmbDatabase()->setCurrentIndex(line);
    else
        dialog.cmbDatabase()->lineEdit()->setText(QStringLiteral("/elders/db"));
    if (ok)
        dialog.cmdOk()->click();
    else
        dialog.reject();
    QCOMPARE(dialog.glbSelectedItem, selected);
}

void tst_frmMain::splashGoesByItself()
{
    QPointer<frmSplash> splash = new frmSplash;
    splash->setTranslate(nullptr);
    splash->show();
    QVERIFY(splash->lblVersion()->text().startsWith(QStringLiteral("Version ")));
    QVERIFY(splash->lblCopyright()->text().endsWith(QString::number(QDate::currentDate().year())));
    QTRY_VERIFY_WITH_TIMEOUT(splash.isNull(), 5000);

    QPointer<frmSplash> pressed = new frmSplash;
    pressed->setTranslate(nullptr);
    pressed->show();
    QTest::keyClick(pressed, Qt::Key_Space);
    QTRY_VERIFY(pressed.isNull());
}

QTEST_MAIN(tst_frmMain)
#include "tst_frmMain.moc"
