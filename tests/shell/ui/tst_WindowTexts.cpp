#include "CabinetOffice.h"
#include "DossierHub.h"
#include "FakeProcessRunner.h"
#include "FileSettingsAdapter.h"
#include "KlantOffice.h"
#include "ProgramFolder.h"
#include "RightsAdapter.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "SearchFormAdapter.h"
#include "TestMain.h"
#include "TextTable.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "WindowLinkAdapter.h"
#include "WorkLoadAdapters.h"
#include "clsTranslate.h"
#include "frmAbout.h"
#include "frmDistributionContainer.h"
#include "ctrlScan.h"
#include "frmDossier.h"
#include "frmFileSettings.h"
#include "frmGetTabType.h"
#include "frmGetType.h"
#include "frmImport.h"
#include "frmMain.h"
#include "frmOpenFromWindow.h"
#include "frmProcessCopyToLocal.h"
#include "frmRights.h"
#include "frmScanModule.h"
#include "frmSearch.h"
#include "frmSearchFiles.h"
#include "frmSplitWindowText.h"
#include "frmSysTrayOpen.h"
#include "frmViewer.h"
#include "frmWorkLoad.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

// Every window a clerk meets, walked in English and German as the program
// shows it: no text of the program may stay in Dutch (the text the same
// window shows in Dutch) unless it reads the same in every language, and
// no caption may be cut.
class tst_WindowTexts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void walk_data();
    void walk();
    void throughTheTable_data();
    void throughTheTable();

private:
    // One text a window shows, where it shows it.
    struct Shown {
        QString text;
        bool cut = false;
        // The office's own text (a tab's description): held against no
        // language, only against cutting.
        bool data = false;
        // A standard button of a button box, which Qt's own translations
        // name in the language.
        bool qtOwn = false;
        // A choice of a list.
        bool choice = false;
    };
    using Texts = QMap<QString, Shown>;
    enum class Window {
        Main,
        QuickOpen,
        Settings,
        Postboxes,
        PostboxSettings,
        WorkLoad,
        Link,
        Search,
        About,
        Import,
        Dossier,
        DossierTab,
        Rights,
        Scan,
        TypeChoice,
        TabChoice,
        DocumentSearch,
        Viewer,
        CopyToLocal,
        LinkWords,
        ScanSettings
    };

    // The office's main window started in a language, as a user starts
    // it: the language from the user's settings, the database next to it.
    std::unique_ptr<frmMain> start(int language);
    // The window of a row, opened from that main window; the walk of all
    // its pages.
    Texts open(frmMain &main, Window which);
    Texts walkWindow(QWidget *window);
    // Shows a window the test owns and walks it; it is kept while walking.
    Texts showAndWalk(std::unique_ptr<QWidget> window);
    void collect(QWidget *window, Texts &texts) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    // The office's dossier type Klant, and one of its dossiers.
    clsDossierType m_klant;
    qint32 m_dossier = 0;
    // The desktop's programs, asked for the mail program, answer at once.
    FakeProcessRunner m_runner;
    QMap<int, Texts> m_dutch;
    // What the windows own besides the main window, kept while walking.
    std::vector<std::unique_ptr<QWidget>> m_owned;
};

namespace {

// Texts that read the same in Dutch and the language (the product's and
// maker's names, words both languages share, texts the program shows in
// English everywhere), and the test office's own data (type names, field
// labels, the folder numbers of the backlog), which are no texts of the
// program.
bool neutral(const QString &text, int language)
{
    static const QStringList everywhere{QStringLiteral("OK"),        QStringLiteral("Ok"),
                                        QStringLiteral("Archivon"),
                                        QStringLiteral("Brevindor"), QStringLiteral("Tab"),
                                        QStringLiteral("Type"),      QStringLiteral("Id"),
                                        QStringLiteral("RefId"),     QStringLiteral("SQL"),
                                        QStringLiteral("Scanner:"),  QStringLiteral("Batch:"),
                                        QStringLiteral("Backlog"),
                                        QStringLiteral("Ctrl+C / Ctrl+P"), QStringLiteral("Klanten"),
                                        QStringLiteral("Nederlands"), QStringLiteral("English"),
                                        QStringLiteral("Deutsch"),   QStringLiteral("Français")};
    // Keys the table holds in English already.
    static const QStringList english{QStringLiteral("Help"),   QStringLiteral("Open"),
                                     QStringLiteral("Info"),   QStringLiteral("Checklist"),
                                     QStringLiteral("Import directory:"), QStringLiteral("SQL query"),
                                     QStringLiteral("Query:"), QStringLiteral("Select a file to import"),
                                     QStringLiteral("Cancel"), QStringLiteral("Tab type:"),
                                     QStringLiteral("Type:"),  QStringLiteral("Viewer")};
    static const QStringList german{QStringLiteral("Info"), QStringLiteral("Datum"), QStringLiteral("Name"),
                                    QStringLiteral("Kopieren"), QStringLiteral("Scannen")};
    const QString plain = text.trimmed();
    if (!plain.contains(QRegularExpression(QStringLiteral("[A-Za-z]{2,}"))))
        return true;
    if (plain.startsWith(QStringLiteral("Version ")) || plain.contains(QRegularExpression(QStringLiteral("^Doc\\d+$"))))
        return true;
    if (plain == UserIdentity::instance().logonName() || plain == QCoreApplication::applicationName())
        return true;
    return everywhere.contains(plain) || (language == clsTranslate::English ? english : german).contains(plain);
}

// Whether a push button's caption has room: its text and the style's
// margins; the style's least width of a button is no text of ours.
bool buttonCut(const QAbstractButton *button, const QString &text)
{
    if (!qobject_cast<const QPushButton *>(button))
        return button->width() < button->sizeHint().width();
    const int pad = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button)
                    + 2 * button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
    return button->width() < button->fontMetrics().horizontalAdvance(text) + pad + icon;
}

QString plainText(QString text)
{
    // "&&" shows one ampersand; a single one marks the access key.
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// A control's place in its window, the same for the same window in any
// language: its object name, or its class and rank among its siblings.
QString pathOf(const QWidget *widget, const QWidget *window)
{
    QStringList parts;
    for (const QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        QString part = w->objectName();
        // Qt's own inner widgets add nothing a reader needs.
        if (part.startsWith(QStringLiteral("qt_")))
            continue;
        if (part.isEmpty()) {
            int rank = 0;
            if (const QWidget *parent = w->parentWidget()) {
                for (const QObject *sibling : parent->children()) {
                    if (sibling == w)
                        break;
                    if (sibling->metaObject() == w->metaObject())
                        ++rank;
                }
            }
            part = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('#') + QString::number(rank);
        }
        parts.prepend(part);
    }
    return parts.join(QLatin1Char('/'));
}

bool isData(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (w->property("archivonData").toBool())
            return true;
    }
    return false;
}

} // namespace

void tst_WindowTexts::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    // No scanner: the scan settings say so, and no backend is probed.
    QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("sane")));
    QFile dll(m_dir->filePath(QStringLiteral("sane/dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.close();
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(m_dir->filePath(QStringLiteral("sane"))));
    ProcessRunner::setInstance(&m_runner);
    QString why;
    {
        const DbConnection connection = ProgramFolder::make(*m_dir, m_store, &why);
        QVERIFY2(!connection.isNull(), qPrintable(why));
        QVERIFY2(CabinetOffice::addTypes(connection, {{"K", "Klanten", "", "", "", ""}}, &why), qPrintable(why));
        why = KlantOffice::make(connection, m_klant, m_dir->filePath(QStringLiteral("store")));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        m_dossier = KlantOffice::dossier(connection, m_klant, QStringLiteral("1001"));
        QVERIFY(m_dossier > 0);
    }

    // What each window shows in Dutch: the keys the other languages are
    // held against.
    std::unique_ptr<frmMain> main = start(clsTranslate::Dutch);
    QVERIFY(main);
    for (int which = int(Window::Main); which <= int(Window::ScanSettings); ++which) {
        m_dutch.insert(which, open(*main, Window(which)));
        m_owned.clear();
    }
    main->close();
}

void tst_WindowTexts::cleanupTestCase()
{
    m_klant.setDbConnection(DbConnection());
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
    ProcessRunner::setInstance(nullptr);
}

void tst_WindowTexts::cleanup()
{
    m_owned.clear();
}

std::unique_ptr<frmMain> tst_WindowTexts::start(int language)
{
    static const char *const countries[] = {"", "NL", "UK", "GE", "FR"};
    m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("Country"),
                      QLatin1String(countries[language]));
    frmMain::Options options = ProgramFolder::options(*m_dir);
    options.windows.search = [] { return std::make_unique<SearchFormAdapter<frmSearch>>(); };
    options.windows.fileSettings = [] { return std::make_unique<FileSettingsAdapter>(); };
    options.windows.openFromWindow = [] { return std::make_unique<WindowLinkAdapter>(); };
    options.windows.rights = [] { return std::make_unique<RightsAdapter>(); };
    ScriptedPrompts *prompts = m_prompts.get();
    options.windows.workLoad = [prompts] { return std::make_unique<WorkLoadAdapter>(*prompts); };
    options.windows.distributionContainer = [prompts] { return std::make_unique<PostboxesAdapter>(*prompts); };
    auto window = std::make_unique<frmMain>(options);
    if (window->Form_Load().kind != LoadOutcome::Running)
        return nullptr;
    return window;
}

void tst_WindowTexts::walk_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("language");
    const QList<QPair<const char *, Window>> windows{
        {"main window", Window::Main},          {"quick-open bar", Window::QuickOpen},
        {"settings window", Window::Settings},  {"postboxes", Window::Postboxes},
        {"postbox settings", Window::PostboxSettings}, {"workload", Window::WorkLoad},
        {"window-link icon", Window::Link},     {"cabinet search", Window::Search},
        {"about", Window::About},               {"import", Window::Import},
        {"dossier, cover sheet", Window::Dossier}, {"dossier, a tab of documents", Window::DossierTab},
        {"rights", Window::Rights},             {"scan", Window::Scan},
        {"type choice", Window::TypeChoice},    {"tab choice", Window::TabChoice},
        {"document search", Window::DocumentSearch}, {"viewer", Window::Viewer},
        {"copy to local", Window::CopyToLocal}, {"window link's word choice", Window::LinkWords},
        {"scan settings", Window::ScanSettings}};
    for (const auto &[name, which] : windows) {
        QTest::addRow("%s, English", name) << int(which) << int(clsTranslate::English);
        QTest::addRow("%s, German", name) << int(which) << int(clsTranslate::German);
    }
}

void tst_WindowTexts::walk()
{
    QFETCH(int, window);
    QFETCH(int, language);
    std::unique_ptr<frmMain> main = start(language);
    QVERIFY(main);
    const Texts shown = open(*main, Window(window));
    QVERIFY(!shown.isEmpty());
    const Texts &dutch = m_dutch.value(window);
    QStringList faults;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        const QString &text = it.value().text;
        // The lists of the other windows hold the office's types, tabs and
        // kinds of documents; the scan settings' colours are the program's.
        if (it.value().choice && Window(window) != Window::ScanSettings)
            continue;
        if (dutch.value(it.key()).text == text && !it.value().data && !neutral(text, language))
            faults << QStringLiteral("Dutch: %1 \"%2\"").arg(it.key(), text);
        if (it.value().cut)
            faults << QStringLiteral("cut: %1 \"%2\"").arg(it.key(), text);
    }
    m_owned.clear();
    main->close();
    for (const QString &fault : std::as_const(faults))
        qWarning("%s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts stay Dutch or are cut").arg(faults.size())));
}

void tst_WindowTexts::throughTheTable_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("language");
    const QList<QPair<const char *, Window>> windows{{"scan settings", Window::ScanSettings}, {"about", Window::About}};
    const QList<QPair<const char *, int>> languages{
        {"English", clsTranslate::English}, {"German", clsTranslate::German}, {"French", clsTranslate::French}};
    for (const auto &[name, which] : windows) {
        for (const auto &[languageName, language] : languages)
            QTest::addRow("%s, %s", name, languageName) << int(which) << language;
    }
}

// An office whose table holds a text of its own for every text of the
// program, in the language's column: the key between marks. A window whose
// texts all take the translation's road shows marked texts alone (besides
// what reads the same everywhere), in French as in the languages the
// program brings texts for.
void tst_WindowTexts::throughTheTable()
{
    QFETCH(int, window);
    QFETCH(int, language);
    static const char *const columns[] = {"", "NL", "UK", "GE", "FR"};
    QString why;
    const DbConnection connection =
        DbConnection::openSqlite(m_dir->filePath(QStringLiteral("ArchivonDb.db")), &why);
    QVERIFY2(!connection.isNull(), qPrintable(why));
    QSqlQuery query(connection.database());
    QVERIFY(query.exec(QStringLiteral("create table tblTranslationsKept as select * from tblTranslations")));
    const auto restore = qScopeGuard([&connection] {
        QSqlQuery back(connection.database());
        if (!back.exec(QStringLiteral("delete from tblTranslations"))
            || !back.exec(QStringLiteral("insert into tblTranslations select * from tblTranslationsKept"))
            || !back.exec(QStringLiteral("drop table tblTranslationsKept")))
            qWarning("The translation table was not restored: %s", qPrintable(back.lastError().text()));
    });
    // The program's own texts as rows of the table, then every row's text
    // in the language marked.
    QVERIFY(query.prepare(QStringLiteral("insert into tblTranslations (strKey, NL) values (?, ?)")));
    for (const QStringList &row : TextTable::read(QStringLiteral(":/outside/texts.tsv"), 3)) {
        const QString key = TextTable::unescape(row.at(0));
        query.addBindValue(key);
        query.addBindValue(key);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    QVERIFY(query.exec(QStringLiteral("update tblTranslations set %1 = '[[' || strKey || ']]'")
                           .arg(QLatin1String(columns[language]))));

    std::unique_ptr<frmMain> main = start(language);
    QVERIFY(main);
    const Texts shown = open(*main, Window(window));
    m_owned.clear();
    main->close();
    QVERIFY(!shown.isEmpty());
    static const QRegularExpression marked(QStringLiteral("\\[\\[.*?\\]\\]"));
    QStringList faults;
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        QString rest = it.value().text;
        rest.remove(marked);
        if (!it.value().data && !it.value().qtOwn && !neutral(rest, language))
            faults << QStringLiteral("%1 \"%2\"").arg(it.key(), it.value().text);
    }
    for (const QString &fault : std::as_const(faults))
        qWarning("past the table: %s", qPrintable(fault));
    QVERIFY2(faults.isEmpty(), qPrintable(QStringLiteral("%1 texts do not come from the table").arg(faults.size())));
}

tst_WindowTexts::Texts tst_WindowTexts::open(frmMain &main, Window which)
{
    const auto topLevel = [](const char *name) -> QWidget * {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(name) && w->isVisible())
                return w;
        }
        return nullptr;
    };
    switch (which) {
    case Window::Main:
        return walkWindow(&main);
    case Window::QuickOpen:
        main.glbSpeedOpen()->show();
        return walkWindow(main.glbSpeedOpen());
    case Window::Settings: {
        // As the settings menu opens it, without waiting on it.
        auto window = std::make_unique<frmFileSettings>(*m_prompts);
        window->setGlbRegAppl(QStringLiteral("ArchivonDesk"));
        window->setGlbRegSection(QStringLiteral("Settings"));
        window->setContext({.connection = main.state().glbConnection, .translate = main.state().glbTranslate.get()});
        window->setAllowCreate(true);
        window->setAllowDelete(true);
        window->setAllowUpdate(true);
        return showAndWalk(std::move(window));
    }
    case Window::Postboxes:
    case Window::PostboxSettings: {
        main.openPostboxes();
        auto *window = qobject_cast<frmDistributionContainer *>(topLevel("frmDistributionContainer"));
        if (!window)
            return {};
        if (which == Window::PostboxSettings)
            window->findChild<QAction *>(QStringLiteral("mnuSettings"))->trigger();
        Texts texts = walkWindow(window);
        window->close();
        return texts;
    }
    case Window::WorkLoad: {
        main.menuEntry(QStringLiteral("mnuWorkLoad"))->trigger();
        QWidget *window = topLevel("frmWorkLoad");
        Texts texts = window ? walkWindow(window) : Texts();
        if (window)
            window->close();
        return texts;
    }
    case Window::Link: {
        auto window = std::make_unique<frmOpenFromWindow>();
        window->Logic().glbDbConnection = main.state().glbConnection;
        window->setTranslate(main.state().glbTranslate.get());
        window->Logic().ClearTypes();
        window->Logic().RedimTypes(1);
        window->Logic().AddTypes(QStringLiteral("K"), QStringLiteral("Klanten"), 1000);
        window->showWindow();
        Texts texts = walkWindow(window.get());
        m_owned.push_back(std::move(window));
        return texts;
    }
    case Window::Search: {
        main.fncOpenTypeSearch(QStringLiteral("K"), QString(), true);
        QWidget *window = topLevel("frmSearch");
        Texts texts = window ? walkWindow(window) : Texts();
        if (window)
            window->close();
        return texts;
    }
    case Window::About: {
        auto window = std::make_unique<frmAbout>();
        window->setTranslate(main.state().glbTranslate.get());
        return showAndWalk(std::move(window));
    }
    case Window::Import: {
        auto window = std::make_unique<frmImport>();
        window->setTranslate(main.state().glbTranslate.get());
        return showAndWalk(std::move(window));
    }
    case Window::Dossier:
    case Window::DossierTab: {
        if (main.hub().fncOpenDossier(m_dossier, QStringLiteral("Klant"), QString(), QString()) != 0)
            return {};
        frmDossier *window = KlantOffice::shownWindow();
        if (!window)
            return {};
        if (which == Window::DossierTab)
            window->fncSelectTab(2);
        Texts texts = walkWindow(window);
        main.hub().fncCloseAll();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return texts;
    }
    case Window::Rights: {
        // As its menu opens it, without waiting on it.
        auto window = std::make_unique<frmRights>(*m_prompts);
        window->setContext({.connection = main.state().glbConnection,
                            .translate = main.state().glbTranslate.get(),
                            .userAuth = main.state().glbUserAuth.get()});
        return showAndWalk(std::move(window));
    }
    case Window::Scan: {
        // As the scan button opens it.
        auto window = std::make_unique<frmScanModule>();
        window->lclDbConnection = main.state().glbConnection;
        window->setTranslate(main.state().glbTranslate.get());
        window->glbRegAppl = QStringLiteral("ArchivonDesk");
        window->glbRegSection = QStringLiteral("Settings");
        window->PaintForm();
        // Only reads the user's settings: it does not fail.
        (void)window->ScanModule()->OpenObject();
        window->ScanModule()->setFirstOption(false);
        window->ScanModule()->setSecondOption(true);
        return showAndWalk(std::move(window));
    }
    case Window::ScanSettings: {
        // As its menu opens it: a dialog the menu waits on, walked while
        // it is open.
        Texts texts;
        QTimer::singleShot(0, this, [&] {
            if (auto *dialog = qobject_cast<QDialog *>(topLevel("frmScanSettings"))) {
                texts = walkWindow(dialog);
                dialog->reject();
            }
        });
        main.menuEntry(QStringLiteral("mnuScanSettings"))->trigger();
        return texts;
    }
    case Window::TypeChoice: {
        auto window = std::make_unique<frmGetType>();
        window->setUseOpen(true);
        window->setContext({.connection = main.state().glbConnection, .translate = main.state().glbTranslate.get()});
        return showAndWalk(std::move(window));
    }
    case Window::TabChoice: {
        auto window = std::make_unique<frmGetTabType>();
        window->setContext({.connection = main.state().glbConnection, .translate = main.state().glbTranslate.get()});
        window->setDossierTypeId(m_klant.DossierId());
        return showAndWalk(std::move(window));
    }
    case Window::DocumentSearch: {
        auto window = std::make_unique<frmSearchFiles>();
        window->setContext({.connection = main.state().glbConnection, .translate = main.state().glbTranslate.get()});
        return showAndWalk(std::move(window));
    }
    case Window::Viewer: {
        auto window = std::make_unique<frmViewer>();
        window->setContext({.connection = main.state().glbConnection, .translate = main.state().glbTranslate.get()});
        return showAndWalk(std::move(window));
    }
    case Window::CopyToLocal: {
        // Shown as the copy shows it, without starting a copy.
        auto window = std::make_unique<frmProcessCopyToLocal>(*m_prompts);
        window->setContext({.connection = main.state().glbConnection, .translate = main.state().glbTranslate.get()});
        return showAndWalk(std::move(window));
    }
    case Window::LinkWords: {
        // As the link page asks which words of a control are not searched.
        auto window = std::make_unique<frmSplitWindowText>();
        window->setTranslate(main.state().glbTranslate.get());
        window->glbSearchText = QStringLiteral("Jansen 4711");
        return showAndWalk(std::move(window));
    }
    }
    return {};
}

tst_WindowTexts::Texts tst_WindowTexts::showAndWalk(std::unique_ptr<QWidget> window)
{
    window->show();
    Texts texts = walkWindow(window.get());
    m_owned.push_back(std::move(window));
    return texts;
}

tst_WindowTexts::Texts tst_WindowTexts::walkWindow(QWidget *window)
{
    Texts texts;
    QApplication::processEvents();
    collect(window, texts);
    // Every page of every page control, in turn.
    const QList<QTabWidget *> pageControls = window->findChildren<QTabWidget *>();
    for (QTabWidget *pages : pageControls) {
        const int current = pages->currentIndex();
        for (int page = 0; page < pages->count(); ++page) {
            if (!pages->isVisible() || page == current)
                continue;
            pages->setCurrentIndex(page);
            QApplication::processEvents();
            collect(window, texts);
        }
        pages->setCurrentIndex(current);
    }
    return texts;
}

void tst_WindowTexts::collect(QWidget *window, Texts &texts) const
{
    const auto add = [&texts](const QString &where, const QString &text, bool cut = false, bool data = false,
                              bool qtOwn = false, bool choice = false) {
        if (text.trimmed().isEmpty())
            return;
        Shown &entry = texts[where];
        entry.text = text;
        entry.cut = entry.cut || cut;
        entry.data = data;
        entry.qtOwn = qtOwn;
        entry.choice = choice;
    };
    // A dossier's tabs after its cover sheet are the office's tabs.
    const bool officeTabs = qobject_cast<frmDossier *>(window) != nullptr;
    add(QStringLiteral("(caption)"), window->windowTitle());
    QList<QWidget *> controls = window->findChildren<QWidget *>();
    for (QWidget *control : controls) {
        if (!control->isVisibleTo(window) || !control->isVisible() || isData(control))
            continue;
        // A control outside the window's face is none a person sees.
        if (!window->rect().intersects(QRect(control->mapTo(window, QPoint(0, 0)), control->size())))
            continue;
        const QString path = pathOf(control, window);
        if (!control->toolTip().isEmpty())
            add(path + QStringLiteral("(tip)"), control->toolTip());
        if (auto *label = qobject_cast<QLabel *>(control)) {
            if (label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text()))
                continue;
            add(path, plainText(label->text()), !label->wordWrap() && label->width() < label->sizeHint().width());
        } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
            if (qobject_cast<QTabBar *>(button->parentWidget()))
                continue;
            const QString text = plainText(button->text());
            const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget());
            add(path, text, buttonCut(button, text), false,
                box && box->standardButton(button) != QDialogButtonBox::NoButton);
        } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
            // Its choices, each as the list shows it.
            for (int i = 0; i < combo->count(); ++i)
                add(path + QStringLiteral("/item%1").arg(i), combo->itemText(i), false, false, false, true);
        } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
            add(path, plainText(group->title()), group->width() < group->minimumSizeHint().width());
        } else if (auto *bar = qobject_cast<QTabBar *>(control)) {
            const int space = bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar);
            for (int i = 0; i < bar->count(); ++i) {
                const QString text = plainText(bar->tabText(i));
                add(path + QStringLiteral("/tab%1").arg(i), text,
                    bar->tabRect(i).width() < bar->fontMetrics().horizontalAdvance(text) + space,
                    officeTabs && bar->objectName() == QLatin1String("TabStrip") && i > 0);
                add(path + QStringLiteral("/tab%1(tip)").arg(i), bar->tabToolTip(i));
            }
        } else if (auto *header = qobject_cast<QHeaderView *>(control)) {
            if (header->orientation() != Qt::Horizontal || !header->model())
                continue;
            const int margin = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int i = 0; i < header->count(); ++i) {
                if (header->isSectionHidden(i))
                    continue;
                const QString text = header->model()->headerData(i, Qt::Horizontal).toString();
                add(path + QStringLiteral("/column%1").arg(i), text,
                    header->sectionSize(i) < header->fontMetrics().horizontalAdvance(text) + margin);
            }
        }
    }
    // Entries that stand in a menu bar themselves, without a menu.
    const QList<QMenuBar *> bars = window->findChildren<QMenuBar *>();
    for (QMenuBar *bar : bars) {
        const QList<QAction *> actions = bar->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QAction *action = actions.at(i);
            if (action->menu() || !action->isVisible() || action->isSeparator())
                continue;
            const QString name = action->objectName().isEmpty() ? QString::number(i) : action->objectName();
            add(pathOf(bar, window) + QLatin1Char('/') + name, plainText(action->text()));
        }
    }
    // Menus: the bar's, the pop-ups the window keeps, and their entries.
    const QList<QMenu *> menus = window->findChildren<QMenu *>();
    for (QMenu *menu : menus) {
        if (isData(menu))
            continue;
        const QString path = pathOf(menu, window);
        // A pop-up menu shows no title; one in a bar or another menu does.
        if (!menu->menuAction()->associatedObjects().isEmpty())
            add(path + QStringLiteral("(title)"), plainText(menu->title()));
        const QList<QAction *> actions = menu->actions();
        for (int i = 0; i < actions.size(); ++i) {
            QAction *action = actions.at(i);
            // The recent dossiers are data.
            if (!action->isVisible() || action->isSeparator() || action->objectName().startsWith(QStringLiteral("mnuMRU")))
                continue;
            const QString name = action->objectName().isEmpty() ? QString::number(i) : action->objectName();
            add(path + QLatin1Char('/') + name, plainText(action->text()));
        }
    }
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_WindowTexts)
#include "tst_WindowTexts.moc"
