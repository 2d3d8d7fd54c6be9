#include "CabinetButton.h"
#include "CoverSheet.h"
#include "DossierSearchModel.h"
#include "FileSettingsAdapter.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "frmFileSettings.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPoint>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// The whole road of a new office: the program starts on an empty
// database, sends the administrator to the settings window, where a type
// is made with two fields, a search field and a tab; once the window is
// closed the main window shows the type's cabinet, and its dossiers can be
// made and found.
class tst_SettingsFromEmptyDatabase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void aTypeMadeInTheSettingsWindowBecomesACabinet();

private:
    // Works the settings window once it is shown modally; false when it
    // never came.
    void whenTheSettingsWindowShows(const std::function<void(frmFileSettings &)> &work);

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    bool m_worked = false;
};

void tst_SettingsFromEmptyDatabase::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    qputenv("ODBCINI", QFile::encodeName(m_dir->filePath(QStringLiteral("odbc.ini"))));
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    m_worked = false;
}

void tst_SettingsFromEmptyDatabase::cleanup()
{
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
}

void tst_SettingsFromEmptyDatabase::whenTheSettingsWindowShows(const std::function<void(frmFileSettings &)> &work)
{
    auto tries = std::make_shared<int>(0);
    auto poll = std::make_shared<std::function<void()>>();
    // The function holds itself for the next try; the last try lets go of
    // it (the timer runs a copy), or the two would never be freed.
    *poll = [this, work, tries, poll] {
        auto *window = qobject_cast<frmFileSettings *>(QApplication::activeModalWidget());
        if (!window && ++*tries < 500) {
            QTimer::singleShot(10, this, *poll);
            return;
        }
        *poll = nullptr;
        if (!window)
            return;
        m_worked = true;
        work(*window);
    };
    QTimer::singleShot(0, this, *poll);
}

void tst_SettingsFromEmptyDatabase::aTypeMadeInTheSettingsWindowBecomesACabinet()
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
    options.windows.fileSettings = [] { return std::make_unique<FileSettingsAdapter>(); };
    frmMain main(options);

    QStringList problems;
    whenTheSettingsWindowShows([&prompts, &problems](frmFileSettings &window) {
        // What the user clicks; a control that is not there is a problem.
        const auto click = [&window, &problems](const char *name) {
            if (auto *button = window.findChild<QPushButton *>(QString::fromLatin1(name)); button && button->isEnabled())
                button->click();
            else
                problems << QString::fromLatin1(name);
        };
        const auto menuCommand = [&problems](QMenu *menu, const char *name) {
            QAction *entry = menu->findChild<QAction *>(QString::fromLatin1(name));
            if (!entry || !entry->isEnabled())
                problems << QString::fromLatin1(name);
            else
                entry->trigger();
        };
        prompts.typeNext(QStringLiteral("Klant"));
        click("cmdNewType");
        auto *fields = window.findChild<QListWidget *>(QStringLiteral("lstFieldName"));
        auto *typePages = window.findChild<QTabWidget *>(QStringLiteral("SSTab1"));
        if (!fields || !typePages) {
            problems << QStringLiteral("the field list or the type's pages");
            return;
        }
        const auto openMenu = [&window, fields] { window.showListMenu(fields, fields->mapToGlobal(QPoint(5, 5))); };
        prompts.typeNext(QStringLiteral("Naam"));
        openMenu();
        menuCommand(window.findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuNewField");
        prompts.typeNext(QStringLiteral("Woonplaats"));
        openMenu();
        menuCommand(window.findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuNewField");
        fields->setCurrentRow(0);
        openMenu();
        menuCommand(window.findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuAddIndex");
        openMenu();
        menuCommand(window.findChild<QMenu *>(QStringLiteral("mnuFields")), "mnuAddDesc");
        window.findChild<QMenu *>(QStringLiteral("mnuFields"))->hide();
        click("cmdSaveType");
        typePages->setCurrentIndex(1);
        prompts.typeNext(QStringLiteral("Brieven"));
        prompts.typeNext(QStringLiteral("Brieven"));
        click("cmdNewTab");
        window.close();
        if (window.isVisible())
            problems << QStringLiteral("the window stayed open");
    });

    const LoadOutcome outcome = main.Form_Load();
    QVERIFY(m_worked);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1String(", "))));
    QCOMPARE(int(outcome.kind), int(LoadOutcome::Running));
    // The program told the administrator once that there is no type yet.
    QCOMPARE(prompts.shown().first().title, QStringLiteral("Aanmaken dossiertypen"));
    for (const ScriptedPrompts::Shown &shown : prompts.shown())
        QVERIFY2(!shown.text.contains(QStringLiteral("niet beschikbaar")), qPrintable(shown.text));

    QCOMPARE(main.glbNumberOfTypes(), 1);
    QCOMPARE(main.lblType(1)->text(), QStringLiteral("Klant"));
    QVERIFY(main.imgButton(1)->isVisible());

    // Its dossiers can be made and found on the search field.
    const DbConnection connection = main.state().glbConnection;
    CoverSheet sheet(prompts);
    sheet.setDbConnection(connection);
    sheet.setDossierType(QStringLiteral("Klant Type"));
    QVERIFY(sheet.AddNew());
    sheet.setValue(1, QStringLiteral("Jansen"));
    sheet.setValue(2, QStringLiteral("Utrecht"));
    QVERIFY(sheet.fncSave());
    QCOMPARE(sheet.Tabs().size(), 2);
    DossierSearchModel search;
    search.setDbConnection(connection);
    search.setSearchColumns(QStringLiteral("Klant Type"), {1});
    search.search(search.query().condition({QStringLiteral("Jans")}, false, false));
    search.fetchCountNow();
    QCOMPARE(search.rowCount(), 1);
    QCOMPARE(search.value(0, QStringLiteral("RefId")).toInt(), sheet.Id());

    QVERIFY(main.close());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_SettingsFromEmptyDatabase)
#include "tst_SettingsFromEmptyDatabase.moc"
