// Every way a dossier window closes ends in the one unload: the hub lets go
// of the dossier, the placement is stored, the dossier opens again and the
// program may be closed. Run on both engines with the real dossier control
// and the real dossier window.

#include "Cabinets.h"
#include "DossierFormControl.h"
#include "DossierHub.h"
#include "FakeProcessRunner.h"
#include "KlantOffice.h"
#include "LostWindowWatch.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "clsDossierType.h"
#include "clsSettings.h"
#include "ctrlVoorblad.h"
#include "frmDossier.h"
#include "modDossierFunctions.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

class tst_DossierClose : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void everyRoadEndsInTheUnload_data();
    void everyRoadEndsInTheUnload();
    void aWindowTheDesktopHidComesBack();
    void aMinimizedCloseReopensToBeSeen();
    void theEndOfTheSessionClosesEveryDossier();
    void aStopNeitherAsksNorSaves_data();
    void aStopNeitherAsksNorSaves();

private:
    qint32 makeDossier(const QString &key);
    QString placementOf(qint32 refId) const;
    // The shown dossier window of the hub's only open dossier.
    frmDossier *shownWindow() const;

    std::unique_ptr<TestDatabase> m_db;
    clsDossierType m_type;
    QTemporaryDir m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    MainState m_state;
    Cabinets m_cabinets;
    std::unique_ptr<DossierHub> m_hub;
    // The desktop's programs, asked for the mail program, answer at once.
    FakeProcessRunner m_runner;
    int m_serial = 0;
};

void tst_DossierClose::initTestCase()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    why = KlantOffice::make(m_db->connection(), m_type, m_dir.filePath(QStringLiteral("store")));
    QVERIFY2(why.isEmpty(), qPrintable(why));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
    ProcessRunner::setInstance(&m_runner);
}

void tst_DossierClose::cleanupTestCase()
{
    ProcessRunner::setInstance(nullptr);
}

void tst_DossierClose::init()
{
    QVERIFY(m_db);
    m_store = std::make_unique<IniUserSettingsStore>(m_dir.filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    m_prompts = std::make_unique<ScriptedPrompts>();
    m_state.glbConnection = m_db->connection();
    m_hub = std::make_unique<DossierHub>(m_state, m_cabinets, *m_prompts);
    DossierHub::Seams seams;
    seams.makeControl = DossierFormControl::factory([]() -> DossierWindow * { return new frmDossier; });
    m_hub->setSeams(seams);
}

void tst_DossierClose::cleanup()
{
    m_hub.reset();
    // The windows let go of go with the next pass of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_prompts.reset();
    UserSettingsStore::setInstance(nullptr);
    PromptService::setNobodyAnswers(false);
}

qint32 tst_DossierClose::makeDossier(const QString &key)
{
    return KlantOffice::dossier(m_db->connection(), m_type, key);
}

QString tst_DossierClose::placementOf(qint32 refId) const
{
    const RecordsetPtr rs = Recordset::open(
        m_db->connection(), QStringLiteral("select SaveSettings from tblDossierReference where RefId = ?"), {refId});
    return rs->isOpen() && !rs->Eof() ? rs->Fields(0).Value().toString() : QString();
}

frmDossier *tst_DossierClose::shownWindow() const
{
    return KlantOffice::shownWindow();
}

void tst_DossierClose::everyRoadEndsInTheUnload_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("onATab");  // a tab of documents is shown when it closes
    QTest::addColumn<bool>("edited");  // the cover sheet holds a change, saved on the question
    QTest::newRow("close button") << "close" << false << false;
    QTest::newRow("close button, a tab of documents") << "close" << true << false;
    QTest::newRow("close button, an edited sheet") << "close" << false << true;
    QTest::newRow("Escape") << "escape" << false << false;
    QTest::newRow("Escape in a box of the sheet") << "escape in box" << false << false;
    QTest::newRow("Escape, a tab of documents") << "escape" << true << false;
    QTest::newRow("the window system took it away") << "lost" << true << false;
    QTest::newRow("the window system took it away, an edited sheet") << "lost" << false << true;
}

void tst_DossierClose::everyRoadEndsInTheUnload()
{
    QFETCH(QString, road);
    QFETCH(bool, onATab);
    QFETCH(bool, edited);

    const qint32 refId = makeDossier(QStringLiteral("K%1").arg(++m_serial));
    QVERIFY(refId > 0);
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
    QCOMPARE(m_hub->openDossierCount(), 1);
    frmDossier *window = shownWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    if (onATab)
        QVERIFY(window->fncSelectTab(2));
    ctrlVoorblad *sheet = window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"));
    if (edited) {
        const QList<QLineEdit *> boxes = sheet->findChildren<QLineEdit *>(QStringLiteral("txtText"));
        QVERIFY(boxes.size() >= 2);
        boxes.at(1)->selectAll();
        QTest::keyClicks(boxes.at(1), QStringLiteral("Pietersen"));
        m_prompts->answerNext(prompt::Yes);
    }

    if (road == QLatin1String("close")) {
        window->close();
    } else if (road == QLatin1String("escape")) {
        QTest::keyClick(window, Qt::Key_Escape);
    } else if (road == QLatin1String("escape in box")) {
        auto *box = sheet->findChild<QLineEdit *>(QStringLiteral("txtText"));
        QVERIFY(box);
        QTest::keyClick(box, Qt::Key_Escape);
    } else {
        LostWindowWatch::fncWindowLost(window);
    }

    // The hub let go, and nothing else was asked than the save.
    QCOMPARE(m_hub->openDossierCount(), 0);
    QCOMPARE(m_prompts->shown().size(), edited ? 1 : 0);
    QVERIFY(!shownWindow());
    const QString placement = placementOf(refId);
    QVERIFY2(!placement.section(QLatin1Char(';'), 0, 0).isEmpty(), qPrintable(placement));
    QCOMPARE(placement.section(QLatin1Char(';'), 5, 5), onATab ? QStringLiteral("2") : QStringLiteral("1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The dossier opens again, as a window of its own, with what was saved.
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
    QCOMPARE(m_hub->openDossierCount(), 1);
    window = shownWindow();
    QVERIFY(window);
    QCOMPARE(window->Description(),
             QStringLiteral("K%1 %2").arg(m_serial).arg(edited ? QStringLiteral("Pietersen") : QStringLiteral("Jansen")));
    QCOMPARE(window->selectedPosition(), onATab ? 2 : 1);
    QVERIFY(m_hub->fncCloseAll());
}

void tst_DossierClose::aWindowTheDesktopHidComesBack()
{
    const qint32 refId = makeDossier(QStringLiteral("H-1"));
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
    frmDossier *window = shownWindow();
    QVERIFY(window);
    // Hidden without closing: the dossier is still open.
    window->hide();
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 1);
    QCOMPARE(shownWindow(), window);
    QCOMPARE(m_hub->openDossierCount(), 1);
    QVERIFY(m_hub->fncCloseAll());
}

void tst_DossierClose::aMinimizedCloseReopensToBeSeen()
{
    const qint32 refId = makeDossier(QStringLiteral("M-1"));
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
    frmDossier *window = shownWindow();
    QVERIFY(window);
    window->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(window->isMinimized());
    QVERIFY(window->close());
    // The state is kept as the window had it...
    QCOMPARE(placementOf(refId).section(QLatin1Char(';'), 4, 4), QStringLiteral("1"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // ...but the dossier opens where it can be seen.
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
    window = shownWindow();
    QVERIFY(window);
    QVERIFY(!window->isMinimized());
    QVERIFY(m_hub->fncCloseAll());
}

void tst_DossierClose::theEndOfTheSessionClosesEveryDossier()
{
    const qint32 first = makeDossier(QStringLiteral("S-1"));
    QCOMPARE(m_hub->fncOpenDossier(first, QStringLiteral("Klant"), QString(), QString()), 0);
    // A new dossier, left without a key: the person is asked, and keeps it.
    QCOMPARE(m_hub->fncOpenDossier(0, QStringLiteral("Klant"), QString(), QString()), 0);
    QCOMPARE(m_hub->openDossierCount(), 2);
    m_prompts->answerNext(prompt::Cancel);
    QVERIFY(!m_hub->fncCloseAll());
    QCOMPARE(m_hub->openDossierCount(), 1);
    QVERIFY(!placementOf(first).isEmpty());
    const QList<qint32> left = m_hub->glbOpenDossiers();
    const qint32 made = m_hub->ctrlDossierForm(left.first())->longId();
    QVERIFY(made > 0);

    // Asked again, it goes, and with it its row: nothing empty stays.
    m_prompts->answerNext(prompt::Ok);
    QVERIFY(m_hub->fncCloseAll());
    const RecordsetPtr rs = Recordset::open(
        m_db->connection(), QStringLiteral("select count(*) from tblDossierReference where RefId = ?"), {made});
    QCOMPARE(rs->Fields(0).Value().toInt(), 0);
}

void tst_DossierClose::aStopNeitherAsksNorSaves_data()
{
    QTest::addColumn<bool>("questionOpen"); // the stop comes while the save question is open
    QTest::addColumn<bool>("newDossier");   // a new dossier, left without a key
    QTest::newRow("an edited sheet") << false << false;
    QTest::newRow("an edited sheet, its question open") << true << false;
    QTest::newRow("a new dossier without a key") << false << true;
}

// Told to stop, with nobody there to answer: no question is asked (one
// that is open counts as unanswered), what was typed on a cover sheet is
// not saved into the shared database, a new dossier without a key goes as
// one nobody saw, and every window closes.
void tst_DossierClose::aStopNeitherAsksNorSaves()
{
    QFETCH(bool, questionOpen);
    QFETCH(bool, newDossier);

    const qint32 refId = newDossier ? 0 : makeDossier(QStringLiteral("K%1").arg(++m_serial));
    QCOMPARE(m_hub->fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
    frmDossier *window = shownWindow();
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const qint32 id = m_hub->ctrlDossierForm(m_hub->glbOpenDossiers().first())->longId();
    QVERIFY(id > 0);
    ctrlVoorblad *sheet = window->findChild<ctrlVoorblad *>(QStringLiteral("ctrlVoorblad"));
    const QList<QLineEdit *> boxes = sheet->findChildren<QLineEdit *>(QStringLiteral("txtText"));
    QVERIFY(boxes.size() >= 2);
    boxes.at(1)->selectAll();
    QTest::keyClicks(boxes.at(1), QStringLiteral("Pietersen"));

    if (questionOpen)
        m_prompts->whileShown = [](const ScriptedPrompts::Shown &) { PromptService::setNobodyAnswers(); };
    else
        PromptService::setNobodyAnswers();
    m_prompts->answerNext(prompt::Yes); // nobody gives it
    QVERIFY(m_hub->fncCloseAll());
    QCOMPARE(m_hub->openDossierCount(), 0);
    QCOMPARE(m_prompts->shown().size(), questionOpen ? 1 : 0);
    // The dossier as it was last saved; the new one is gone.
    const RecordsetPtr rs = Recordset::open(
        m_db->connection(), QStringLiteral("select Value2 from tblDossierReference where RefId = ?"), {id});
    QVERIFY(rs->isOpen());
    QCOMPARE(rs->Eof(), newDossier);
    if (!newDossier)
        QCOMPARE(rs->Fields(0).Value().toString(), QStringLiteral("Jansen"));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_DossierClose)
#include "tst_DossierClose.moc"
