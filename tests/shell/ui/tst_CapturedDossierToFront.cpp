// A dossier the window link captures in another program comes to the
// front where the person sees it: shown, out of its minimized state and
// active, whether it was open already or not; a search window the person
// has open is neither hidden under it nor left hidden with its choice.

#include "DossierHub.h"
#include "DossierSearchModel.h"
#include "FakeProcessRunner.h"
#include "KlantOffice.h"
#include "ProgramFolder.h"
#include "ScriptedPrompts.h"
#include "SearchFormAdapter.h"
#include "TestMain.h"
#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "frmDossier.h"
#include "frmMain.h"
#include "frmSearch.h"

#include <QApplication>
#include <QEvent>
#include <QTemporaryDir>
#include <QTest>

class tst_CapturedDossierToFront : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void comesToTheFront_data();
    void comesToTheFront();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    clsDossierType m_type;
    qint32 m_serial = 0;
    // The desktop's programs, asked for the mail program, answer at once.
    FakeProcessRunner m_runner;
};

namespace {

frmSearch *searchWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *search = qobject_cast<frmSearch *>(widget))
            return search;
    }
    return nullptr;
}

} // namespace

void tst_CapturedDossierToFront::initTestCase()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompts = std::make_unique<ScriptedPrompts>();
    ProcessRunner::setInstance(&m_runner);
    QString why;
    const DbConnection connection = ProgramFolder::make(*m_dir, m_store, &why);
    QVERIFY2(!connection.isNull(), qPrintable(why));
    why = KlantOffice::make(connection, m_type, m_dir->filePath(QStringLiteral("store")));
    QVERIFY2(why.isEmpty(), qPrintable(why));
}

void tst_CapturedDossierToFront::cleanupTestCase()
{
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
    ProcessRunner::setInstance(nullptr);
}

void tst_CapturedDossierToFront::comesToTheFront_data()
{
    QTest::addColumn<QString>("before");    // the dossier's window before the capture: none, normal, minimized
    QTest::addColumn<bool>("searchOpen");   // the person has the cabinet's search window open
    QTest::addColumn<bool>("leaveCabOpen"); // ... and keeps it open after choosing a dossier
    QTest::newRow("not open yet") << "none" << false << false;
    QTest::newRow("open behind another window") << "normal" << false << false;
    QTest::newRow("open and minimized") << "minimized" << false << false;
    QTest::newRow("not open, search window open") << "none" << true << false;
    QTest::newRow("minimized, search window kept open") << "minimized" << true << true;
}

void tst_CapturedDossierToFront::comesToTheFront()
{
    QFETCH(QString, before);
    QFETCH(bool, searchOpen);
    QFETCH(bool, leaveCabOpen);

    m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Search"), QStringLiteral("LeaveCabOpen"),
                      leaveCabOpen ? QStringLiteral("1") : QStringLiteral("0"));
    frmMain::Options options = ProgramFolder::options(*m_dir);
    options.windows.search = [] { return std::make_unique<SearchFormAdapter<frmSearch>>(); };
    auto main = std::make_unique<frmMain>(options);
    QCOMPARE(main->Form_Load().kind, LoadOutcome::Running);
    const QString key = QStringLiteral("C-%1").arg(++m_serial);
    const qint32 refId = KlantOffice::dossier(main->state().glbConnection, m_type, key);
    QVERIFY(refId > 0);

    frmDossier *opened = nullptr;
    if (before != QLatin1String("none")) {
        QCOMPARE(main->hub().fncOpenDossier(refId, QStringLiteral("Klant"), QString(), QString()), 0);
        opened = KlantOffice::shownWindow();
        QVERIFY(opened);
        QVERIFY(QTest::qWaitForWindowExposed(opened));
        if (before == QLatin1String("minimized")) {
            opened->setWindowState(Qt::WindowMinimized);
            QTRY_VERIFY(opened->isMinimized());
        }
    }
    // The person works in another window meanwhile: the main window, or
    // the cabinet's search.
    QWidget *other = main.get();
    if (searchOpen) {
        main->fncOpenTypeSearch(QStringLiteral("Klant"), QString(), true);
        other = searchWindow();
        QVERIFY(other && other->isVisible());
    }
    other->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), other);

    // The link found the key in the other program's window.
    main->hub().glbOpenFromWindow_OpenDossier(QStringLiteral("Klant"), key);

    frmDossier *window = KlantOffice::shownWindow();
    QVERIFY2(window, "the captured dossier shows no window");
    if (opened)
        QCOMPARE(window, opened);
    QCOMPARE(main->hub().openDossierCount(), 1);
    QCOMPARE(window->DossierId(), refId);
    QVERIFY(!window->isMinimized());
    QTRY_COMPARE(QApplication::activeWindow(), window);
    if (searchOpen) {
        frmSearch *search = searchWindow();
        QVERIFY(search);
        QCOMPARE(search->isVisible(), leaveCabOpen);
        // Not kept aside with its choice: closed, it starts empty again.
        if (!leaveCabOpen)
            QVERIFY(!search->model()->isBound());
    }

    QVERIFY(main->hub().fncCloseAll());
    main->close();
    main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_CapturedDossierToFront)
#include "tst_CapturedDossierToFront.moc"
