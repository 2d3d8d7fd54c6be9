// Documents handed over by a store command reach a dossier through the
// real dossier control and the real dossier window, on both engines: the
// window's focus comes and goes while the question and the store run, as
// it does when message boxes and the busy window close, and each document
// is stored once.

#include "Cabinets.h"
#include "DossierFormControl.h"
#include "DossierHub.h"
#include "FakeProcessRunner.h"
#include "KlantOffice.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "WaitingDocuments.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Answers every question yes and every name with its default, and hands
// the focus back to the dossier window while each is open.
class FocusReturningPrompts final : public PromptService {
public:
    // Called from inside msgBox and inputBox before they return, so whatever it does happens while
    // the question is still pending. Left empty, it is skipped.
    std::function<void()> whileOpen;
    // First line of each message box, in the order asked. Input boxes are not recorded, so the
    // size counts message boxes only.
    QStringList shown;

    FocusReturningPrompts() { PromptService::setInstance(this); }
    ~FocusReturningPrompts() override { PromptService::setInstance(nullptr); }

    int msgBox(const QString &text, int style, const QString &) override
    {
        // Noted before whileOpen runs, so a question raised by that callback is listed after the
        // one it interrupts.
        shown << text.section(QLatin1Char('\n'), 0, 0);
        if (whileOpen)
            whileOpen();
        // Yes goes only to yes/no boxes. A plain notice gets the default answer of its style.
        return prompt::buttonsOf(style) == prompt::YesNo ? prompt::Yes : prompt::defaultAnswer(style);
    }
    QString inputBox(const QString &, const QString &, const QString &defaultText, bool *accepted) override
    {
        if (whileOpen)
            whileOpen();
        if (accepted)
            *accepted = true;
        return defaultText;
    }
};

} // namespace

class tst_HandedOverDocuments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void storedOnceWhileTheFocusComesBack();
    void theCoverSheetLetsTheUserPickATab();

private:
    // How many documents of these names the database holds.
    int documentsNamed(const QStringList &names) const;
    void focusBack() const;

    std::unique_ptr<TestDatabase> m_db;
    clsDossierType m_type;
    QTemporaryDir m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<FocusReturningPrompts> m_prompts;
    MainState m_state;
    Cabinets m_cabinets;
    std::unique_ptr<DossierHub> m_hub;
    FakeProcessRunner m_runner;
    QStringList m_files;
    // Raised by init for each test. The database outlives the tests, so file names and dossier
    // numbers are built from it to keep one test's documents out of the other's counts.
    int m_serial = 0;
};

void tst_HandedOverDocuments::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    why = KlantOffice::make(m_db->connection(), m_type, m_dir.filePath(QStringLiteral("store")));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    QVERIFY(QDir().mkpath(m_dir.filePath(QStringLiteral("runtime"))));
    // Points the runtime folder into the temporary directory, so the test leaves the user's own
    // runtime folder alone.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.filePath(QStringLiteral("runtime"))));
    ProcessRunner::setInstance(&m_runner);
}

void tst_HandedOverDocuments::cleanupTestCase()
{
    ProcessRunner::setInstance(nullptr);
}

void tst_HandedOverDocuments::init()
{
    // Stops here when there is no database, before m_db is dereferenced below.
    QVERIFY(m_db);
    m_store = std::make_unique<IniUserSettingsStore>(m_dir.filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    m_prompts = std::make_unique<FocusReturningPrompts>();
    // A new state per test, so documents still waiting at the end of one test do not reach the
    // next.
    m_state = MainState();
    m_state.glbConnection = m_db->connection();
    DossierHub::Seams seams;
    seams.makeControl = DossierFormControl::factory([]() -> DossierWindow * { return new frmDossier; });
    m_hub = std::make_unique<DossierHub>(m_state, m_cabinets, *m_prompts, seams);
    // Two documents handed over, named for this test alone.
    ++m_serial;
    m_files.clear();
    // With serial 1 this gives "brief1.odt" and "Untitled 1.pdf". The tests look the documents up
    // without the extension, as "brief1" and "Untitled 1".
    for (const QString &name : {QStringLiteral("brief%1.odt"), QStringLiteral("Untitled %1.pdf")}) {
        const QString path = m_dir.filePath(QStringLiteral("in/") + name.arg(m_serial));
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("inhoud") > 0);
        m_files << path;
    }
    WaitingDocuments::fncAdd(m_state, m_files);
}

void tst_HandedOverDocuments::cleanup()
{
    // The order matters: windows are hidden while the hub still exists, the hub goes next, and the
    // prompts it was given by reference go after it.
    for (const qint32 index : m_hub->glbOpenDossiers())
        m_hub->ctrlDossierForm(index)->Hide();
    m_hub.reset();
    // No event loop runs between tests, so objects released with deleteLater would linger. This
    // deletes them now, while the prompts and settings still exist.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    UserSettingsStore::setInstance(nullptr);
}

// Sums the tree items whose Description equals each name exactly. Two names stored once each give
// 2; a second copy of either would raise the sum to 3.
int tst_HandedOverDocuments::documentsNamed(const QStringList &names) const
{
    int count = 0;
    for (const QString &name : names)
        count += scalar(m_db->connection(), QStringLiteral("select count(*) from tblTreeItem where Description = ?"), {name})
                     .toInt();
    return count;
}

// Sends the focus event straight to the dossier window, so its handler has finished when this
// returns and no real window activation is needed. Without a shown window it does nothing. Called
// through whileOpen, it runs nested inside the handler that asked the question.
void tst_HandedOverDocuments::focusBack() const
{
    if (frmDossier *window = KlantOffice::shownWindow()) {
        QFocusEvent in(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
        QApplication::sendEvent(window, &in);
    }
}

void tst_HandedOverDocuments::storedOnceWhileTheFocusComesBack()
{
    const qint32 refId = KlantOffice::dossier(m_db->connection(), m_type, QString::number(2000 + m_serial));
    QVERIFY(refId > 0);
    m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QStringLiteral("Correspondentie"), QString());
    frmDossier *window = KlantOffice::shownWindow();
    QVERIFY(window);
    QVERIFY(window->fncShowsDocumentTab());
    // Set only after the dossier is open, so the focus events start with the one sent below.
    m_prompts->whileOpen = [this] { focusBack(); };

    // This one event starts the question and the store. Every prompt on the way sends another
    // focus event before it is answered, which must not start a second round.
    focusBack();
    const QStringList names{QStringLiteral("brief%1").arg(m_serial), QStringLiteral("Untitled %1").arg(m_serial)};
    QCOMPARE(m_prompts->shown.filter(QStringLiteral("Wilt u de op te bergen")).size(), 1);
    QCOMPARE(documentsNamed(names), 2);
    QVERIFY(!m_state.glbDocumentsWaiting);
    // A later focus asks nothing more.
    focusBack();
    QCOMPARE(m_prompts->shown.filter(QStringLiteral("Wilt u de op te bergen")).size(), 1);
    QCOMPARE(documentsNamed(names), 2);
}

void tst_HandedOverDocuments::theCoverSheetLetsTheUserPickATab()
{
    const qint32 refId = KlantOffice::dossier(m_db->connection(), m_type, QString::number(2000 + m_serial));
    QVERIFY(refId > 0);
    m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString());
    frmDossier *window = KlantOffice::shownWindow();
    QVERIFY(window);
    // Tab 1 is no document tab, as the next check confirms, so the documents have nowhere to go
    // yet.
    window->fncSelectTab(1);
    QVERIFY(!window->fncShowsDocumentTab());
    m_prompts->whileOpen = [this] { focusBack(); };

    focusBack();
    const QStringList names{QStringLiteral("brief%1").arg(m_serial), QStringLiteral("Untitled %1").arg(m_serial)};
    // The whole list is compared: one question, answered yes, then one notice to pick a tab. A
    // repeat caused by the nested focus events would make it longer.
    QCOMPARE(m_prompts->shown,
             (QStringList{QStringLiteral("Wilt u de op te bergen documenten in dossier %1 opslaan?").arg(window->Description()),
                          QStringLiteral("Selecteer een tabblad om de document op te bergen")}));
    QCOMPARE(documentsNamed(names), 0);
    QVERIFY(m_state.glbDocumentsWaiting);
    // The focus comes and goes on the cover sheet: nothing is asked, and
    // the user can pick a tab.
    for (int i = 0; i < 3; ++i)
        focusBack();
    QCOMPARE(m_prompts->shown.size(), 2);
    // Picking a document tab resumes the store without a focus event from the test. The question
    // is asked a second time, which brings the boxes to three: question, notice, question.
    QVERIFY(window->fncSelectTab(2));
    QCOMPARE(m_prompts->shown.filter(QStringLiteral("Wilt u de op te bergen")).size(), 2);
    QCOMPARE(documentsNamed(names), 2);
    QVERIFY(!m_state.glbDocumentsWaiting);
    QCOMPARE(m_prompts->shown.size(), 3);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_HandedOverDocuments)
#include "tst_HandedOverDocuments.moc"
