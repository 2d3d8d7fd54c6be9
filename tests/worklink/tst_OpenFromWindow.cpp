/*
 * Drives the window link without a screen or an event loop: each test calls the timer handlers by
 * hand and reads the outcome from signal spies and getters. The fixture gives each test a fresh
 * database with two dossier types, one recorded screen and a settings file of its own, then puts a
 * card of three windows under a fake pointer. A test builds a link over these fakes, starts it
 * waiting, moves the pointer or changes titles and settings between steps, and counts the dossiers
 * it asks to open. Settings and types have to be in place before the link loads, because loading
 * picks the current type from them.
 */
#include "CabinetOffice.h"
#include "FakeControlReader.h"
#include "FakeWindowSystem.h"
#include "General.h"
#include "OpenFromWindow.h"
#include "SchemaFixture.h"
#include "ScreenDefinitions.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UserSettingsStore.h"

#include <QPoint>
#include <QSignalSpy>
#include <QSize>
#include <QTemporaryDir>
#include <QTest>

// The window link driven step by step with a fake pointer, window tree
// and control reader: when it captures, what it hands on, the title and
// Outlook rules, its loading and its states.
class tst_OpenFromWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void capturesOnTheSixthRestingStep();
    void recordingHandsTheCaptureOver();
    void aWindowWithoutTextWaitsAgain();
    void titleRules_data();
    void titleRules();
    void outlookContacts();
    void theRestCounterStopsAtItsTop();
    void loading_data();
    void loading();
    void loadingWithoutTypes();
    void elevenTypes();
    void statesAndPictures();
    void unloadingKeepsThePlace();

private:
    // With load false the types are in but Form_Load has not run, for tests of a link that loads
    // itself or never loads.
    std::unique_ptr<OpenFromWindow> makeLink(bool load = true);
    // Time is counted in calls of the timer handler, so a test neither sleeps nor depends on an
    // interval.
    void step(OpenFromWindow &link, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            link.tmrWaitForOpen_Timer();
    }
    // The default "absent" keeps a key that was never written apart from one saved as empty text.
    QString userSetting(const QString &key) const
    {
        return General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), key,
                                      QStringLiteral("absent"))
            .toString();
    }
    // A failing QCOMPARE here marks the test as failed but returns only from this helper; the
    // calling test runs on.
    void setUserSetting(const QString &key, const QString &value) const
    {
        QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), key, value), 0);
    }

    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Owned here, while UserSettingsStore gets the bare pointer; cleanup() withdraws it, and the
    // next init() installs a new one.
    std::unique_ptr<IniUserSettingsStore> m_store;
    // Links work on this very object, so a pointer moved after makeLink() is seen by the next
    // step.
    FakeWindowSystem m_windows;
    FakeControlReader m_reader;
    qint32 m_klantId = 0;
    qint32 m_zaakId = 0;
};

// Runs before every test function and every data row. The new directory matters as much as the new
// database: loading() ends with the tray setting on, and its next row expects a link that starts
// outside the tray.
void tst_OpenFromWindow::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    CabinetOffice::logOn(QStringLiteral("piet"), m_db->connection());
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{QStringLiteral("Klant"), QStringLiteral("Klanten"), {}, {}, {}, {}},
                                                          {QStringLiteral("Zaak"), QStringLiteral("Zaken"), {}, {}, {}, {}}},
                                     &why),
             qPrintable(why));
    clsDossierType klant;
    klant.setDbConnection(m_db->connection());
    QCOMPARE(klant.GetType(QStringLiteral("Klant")), 0);
    // The field numbers 1 and 2 given here are the ones the screen's elements are linked to below,
    // and their order is the order of the values in a capture.
    klant.CreateField(1, QStringLiteral("Naam"), 0, 1, 0);
    klant.CreateField(2, QStringLiteral("Nummer"), 0, 1, 0);
    QCOMPARE(klant.UpdateCurrentType(), 0);
    m_klantId = klant.DossierId();
    clsDossierType zaak;
    zaak.setDbConnection(m_db->connection());
    QCOMPARE(zaak.GetType(QStringLiteral("Zaak")), 0);
    // Zaak gets neither fields nor a recorded screen, so a capture under it has nothing to match
    // and yields an empty search.
    m_zaakId = zaak.DossierId();

    // Medicom's card under the pointer, and a screen recorded of it for
    // Klant: the name (its last word left out) and the number.
    m_windows = FakeWindowSystem();
    // The arguments are window, parent, text and class: 1 is the top window, 2 and 3 are its
    // children. The pointer rests on child 3, yet a capture takes in the whole card.
    m_windows.add(1, 0, QStringLiteral("Medicom - Kaart"), QStringLiteral("MediFrame"));
    m_windows.add(2, 1, QStringLiteral("Jansen J."), QStringLiteral("Edit"));
    m_windows.add(3, 1, QStringLiteral("4711"), QStringLiteral("Edit"));
    m_windows.pointer = QPoint(50, 60);
    // Set apart from the position, so a test that moves the pointer to (51, 60) is at a new place
    // but still over the same window.
    m_windows.underPointer = 3;
    m_reader = FakeControlReader();
    QList<clsScreenSetting> recorded;
    // The three blanks before a child's text belong to the recording: a capture hands child texts
    // over in the same form, as recordingHandsTheCaptureOver() checks.
    for (const auto &[className, text] : {std::pair{"MediFrame", "Medicom - Kaart"}, std::pair{"Edit", "   Jansen J."},
                                          std::pair{"Edit", "   4711"}}) {
        clsScreenSetting element;
        element.setClass(QString::fromUtf8(className));
        element.setWindowText(QString::fromUtf8(text));
        recorded << element;
    }
    // Filled in by fncAddScreen; the rows can only be read back with it.
    qint32 screen = 0;
    QVERIFY(!ScreenDefinitions::fncAddScreen(m_db->connection(), m_klantId, QStringLiteral("Medicom"),
                                             QStringLiteral("Kaart"), recorded, screen)
                 .isError());
    QList<clsScreenSetting> rows;
    QVERIFY(!ScreenDefinitions::fncScreenRows(m_db->connection(), m_klantId, screen, rows).isError());
    // Guards the at(1) and at(2) below, which count on the recorded order: frame, name, number.
    QCOMPARE(rows.size(), 3);
    // The "2" goes with the name, which comes out of "Jansen J." as "Jansen"; the empty text on
    // the next link leaves "4711" whole. Together they give the "Jansen;4711" the tests expect.
    QVERIFY(!ScreenDefinitions::fncLinkElement(m_db->connection(), rows.at(1).Id(), 1, QStringLiteral("2")).isError());
    QVERIFY(!ScreenDefinitions::fncLinkElement(m_db->connection(), rows.at(2).Id(), 2, QString()).isError());
}

void tst_OpenFromWindow::cleanup()
{
    // The identity and the settings store outlive a single test, so both let go of the fixture's
    // objects before the database is dropped.
    UserIdentity::instance().setDbConnection(DbConnection());
    UserSettingsStore::setInstance(nullptr);
    m_db.reset();
}

std::unique_ptr<OpenFromWindow> tst_OpenFromWindow::makeLink(bool load)
{
    auto link = std::make_unique<OpenFromWindow>(m_windows, m_reader);
    link->glbRegAppl = QStringLiteral("ArchivonDesk");
    link->glbRegSection = QStringLiteral("Settings");
    link->glbDbConnection = m_db->connection();
    link->setMailClient([] { return qint16(4); });
    // The order counts: room is made first, because a type added beyond it is counted but not
    // kept. The menu index starts at 0, so Klant is 0 and Zaak is 1.
    link->ClearTypes();
    link->RedimTypes(2);
    link->AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klantId);
    link->AddTypes(QStringLiteral("Zaak"), QStringLiteral("Zaken"), m_zaakId);
    // Comes last, since loading chooses the current type from the list just filled.
    if (load)
        link->Form_Load();
    return link;
}

// A capture takes seven calls: one that notes the new place and six at rest. The runs of seven
// steps in the other tests rest on this count.
void tst_OpenFromWindow::capturesOnTheSixthRestingStep()
{
    std::unique_ptr<OpenFromWindow> link = makeLink();
    QSignalSpy opened(link.get(), &OpenFromWindow::OpenDossier);
    link->fncToggle(OpenFromWindow::Source::PicOpen);
    QVERIFY(link->waiting());
    // The first step sees the pointer where no step saw it; six more at
    // rest, and the sixth captures.
    step(*link, 6);
    QCOMPARE(opened.size(), 0);
    step(*link);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), (QVariantList{QStringLiteral("Klant"), QStringLiteral("Jansen;4711")}));
    QVERIFY(!link->waiting());
    QVERIFY(link->picOpenVisible());

    // Resting where it captured captures nothing more.
    link->fncToggle(OpenFromWindow::Source::PicClose);
    // The rest counter runs on past the capture's count instead of starting over, so ten more
    // steps at the same place never meet it again.
    step(*link, 10);
    QCOMPARE(opened.size(), 1);
    // Moved and at rest again: another capture.
    m_windows.pointer = QPoint(51, 60);
    step(*link, 7);
    QCOMPARE(opened.size(), 2);

    // Another type has no screen of this window: an empty search.
    link->mnuType_Click(1);
    QCOMPARE(link->currentType(), QStringLiteral("Zaak"));
    link->fncToggle(OpenFromWindow::Source::Label);
    m_windows.pointer = QPoint(52, 60);
    step(*link, 7);
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened.last(), (QVariantList{QStringLiteral("Zaak"), QString()}));
}

void tst_OpenFromWindow::recordingHandsTheCaptureOver()
{
    std::unique_ptr<OpenFromWindow> link = makeLink(false);
    QSignalSpy selected(link.get(), &OpenFromWindow::FormSelected);
    QSignalSpy opened(link.get(), &OpenFromWindow::OpenDossier);
    // On a link that has not been loaded this both loads it and starts the waiting; neither
    // Form_Load nor fncToggle is called here.
    link->setUseForSetting(true);
    QVERIFY(link->loaded());
    QVERIFY(link->waiting());
    step(*link, 7);
    QCOMPARE(opened.size(), 0);
    QCOMPARE(selected.size(), 1);
    // The recorder gets the type's id, where OpenDossier passes the type's name.
    QCOMPARE(selected.first().at(0).toInt(), m_klantId);
    const auto capture = selected.first().at(1).value<QList<clsScreenSetting>>();
    QCOMPARE(capture.size(), 3);
    QCOMPARE(capture.at(1).Class(), QStringLiteral("Edit"));
    QCOMPARE(capture.at(1).WindowText(), QStringLiteral("   Jansen J."));
    // Set again while it waits, it stops.
    link->setUseForSetting(true);
    QVERIFY(link->waiting());
    // The same call with the same value works as a switch: the one before started the waiting that
    // the capture had ended, this one stops it.
    link->setUseForSetting(true);
    QVERIFY(!link->waiting());
}

void tst_OpenFromWindow::aWindowWithoutTextWaitsAgain()
{
    // Only the texts go; the windows and their classes stay, so the seventh step does find a
    // window but has nothing to search for.
    for (FakeWindowSystem::Node &node : m_windows.tree)
        node.text.clear();
    std::unique_ptr<OpenFromWindow> link = makeLink();
    QSignalSpy opened(link.get(), &OpenFromWindow::OpenDossier);
    link->fncToggle(OpenFromWindow::Source::Label);
    step(*link, 7);
    QCOMPARE(opened.size(), 0);
    QVERIFY(link->waiting());
    // Back at 0 while still waiting: the link counts its rest anew rather than giving up.
    QCOMPARE(link->restCounter(), qint16(0));
}

void tst_OpenFromWindow::titleRules_data()
{
    QTest::addColumn<bool>("dare");
    QTest::addColumn<bool>("medicom");
    QTest::addColumn<QString>("title");
    // False means no signal at all. A matched title without a number is still found and opens with
    // an empty value.
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");
    QTest::newRow("DARE") << true << false << "TOEGANG RELATIES (12345)" << true << "12345";
    QTest::newRow("DARE in any case") << true << false << "Toegang relaties (12345)" << true << "12345";
    QTest::newRow("DARE with blanks in the brackets") << true << false << "TOEGANG RELATIES ( 12345 )" << true
                                                      << "12345";
    QTest::newRow("DARE text after the brackets") << true << false << "TOEGANG RELATIES (12345) - Jansen" << true
                                                  << "12345";
    QTest::newRow("DARE without brackets") << true << false << "TOEGANG RELATIES" << true << "";
    QTest::newRow("DARE without closing bracket") << true << false << "TOEGANG RELATIES (12345" << true << "12345";
    QTest::newRow("Medicom") << false << true << "Medicom - Dossier - 12345" << true << "12345";
    // The number is all that follows the second " - ", so a dash inside it survives; cutting at
    // the last dash would leave 345.
    QTest::newRow("Medicom number with a dash") << false << true << "Medicom - Dossier - 12-345" << true << "12-345";
    QTest::newRow("Medicom alone") << false << true << "Medicom - Dossier" << true << "";
    QTest::newRow("both set: Medicom is not looked for") << true << true << "Medicom - Dossier - 12345" << false
                                                         << "";
    QTest::newRow("neither set") << false << false << "TOEGANG RELATIES (12345)" << false << "";
}

void tst_OpenFromWindow::titleRules()
{
    QFETCH(bool, dare);
    QFETCH(bool, medicom);
    QFETCH(QString, title);
    QFETCH(bool, found);
    QFETCH(QString, value);
    // Replaces the list of titled windows and leaves the card under the pointer alone. One step is
    // too few for a capture by rest, so a signal after it can only come from a title rule.
    m_windows.windows = {{77, title, QStringLiteral("Other"), false}};
    std::unique_ptr<OpenFromWindow> link = makeLink();
    link->setUseDare(dare);
    link->setUseMedicom(medicom);
    QSignalSpy opened(link.get(), &OpenFromWindow::OpenDossier);
    link->fncToggle(OpenFromWindow::Source::Label);
    step(*link);
    if (!found) {
        QCOMPARE(opened.size(), 0);
        QVERIFY(link->waiting());
        return;
    }
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.first(), (QVariantList{QStringLiteral("Klant"), value}));
    QVERIFY(!link->waiting());
    // Stopped from its resting picture, it looks once at once.
    link->fncToggle(OpenFromWindow::Source::Label);
    // The first toggle starts the waiting and this one stops it; the second signal arrives without
    // a timer step in between.
    link->fncToggle(OpenFromWindow::Source::PicOpen);
    QCOMPARE(opened.size(), 2);
}

void tst_OpenFromWindow::outlookContacts()
{
    std::unique_ptr<OpenFromWindow> link = makeLink();
    // Replaces the 4 that makeLink() answers with.
    link->setMailClient([] { return qint16(0); });
    QList<OpenFromWindow::OutlookItem> selection{{QStringLiteral("IPM.Contact"), QStringLiteral("Jansen")},
                                                 {QStringLiteral("IPM.Note"), QStringLiteral("Re: offerte")},
                                                 {QStringLiteral("IPM.Contact"), QStringLiteral("de Vries")},
                                                 {QStringLiteral("IPM.Contact"), QStringLiteral("Bakker")}};
    bool available = true;
    // Captures by reference, so flipping available changes the next step's answer. An empty
    // optional stands for no selection to be had, which leaves the link waiting.
    link->setOutlookSelection([&] {
        return available ? std::optional(selection) : std::optional<QList<OpenFromWindow::OutlookItem>>();
    });
    QSignalSpy opened(link.get(), &OpenFromWindow::OpenDossier);
    link->fncToggle(OpenFromWindow::Source::Label);
    // The rule is off for the type until its setting says "1".
    step(*link);
    QCOMPARE(opened.size(), 0);
    // Written after the link has loaded and still heeded by a later step, so the rule is not fixed
    // at loading.
    CabinetOffice::setShared(m_db->connection(), QStringLiteral("Klant"), QStringLiteral("UseOutlook"),
                             QStringLiteral("1"));
    available = false;
    step(*link);
    QCOMPARE(opened.size(), 0);
    available = true;
    step(*link);
    // One step opens every contact of the selection in its order and passes over the note: three
    // signals from four items, after which the waiting ends.
    QCOMPARE(opened.size(), 3);
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("Jansen"));
    QCOMPARE(opened.at(1).at(1).toString(), QStringLiteral("de Vries"));
    QCOMPARE(opened.at(2).at(1).toString(), QStringLiteral("Bakker"));
    QVERIFY(!link->waiting());
}

void tst_OpenFromWindow::theRestCounterStopsAtItsTop()
{
    std::unique_ptr<OpenFromWindow> link = makeLink();
    QSignalSpy opened(link.get(), &OpenFromWindow::OpenDossier);
    link->fncToggle(OpenFromWindow::Source::Label);
    step(*link, 7);
    QCOMPARE(opened.size(), 1);
    // Hours at rest afterwards: the counter does not come round to the
    // capture again.
    link->fncToggle(OpenFromWindow::Source::Label);
    // More than the 65536 values of a 16-bit counter: one that wrapped would pass the capture's
    // count a second time within these steps.
    step(*link, 70000);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(link->restCounter(), std::numeric_limits<qint16>::max());
}

void tst_OpenFromWindow::loading_data()
{
    QTest::addColumn<QString>("defaultType");
    QTest::addColumn<QString>("type");
    // The null text makes loading() write no setting at all, unlike an empty one.
    QTest::newRow("absent") << QString() << "Klant";
    // The setting is an index from 0, so "1" is the second type. What is out of range or no number
    // falls back to the first.
    QTest::newRow("second") << "1" << "Zaak";
    QTest::newRow("beyond the list") << "5" << "Klant";
    QTest::newRow("negative") << "-1" << "Klant";
    QTest::newRow("not a number") << "abc" << "Klant";
}

void tst_OpenFromWindow::loading()
{
    QFETCH(QString, defaultType);
    QFETCH(QString, type);
    if (!defaultType.isNull())
        setUserSetting(QStringLiteral("OpenViaWindowDefaultType"), defaultType);
    std::unique_ptr<OpenFromWindow> link = makeLink();
    QCOMPARE(link->currentType(), type);
    QCOMPARE(link->lblTypeCaption(), type == QLatin1String("Klant") ? QStringLiteral("Klanten") : QStringLiteral("Zaken"));
    QVERIFY(!link->trayMode());
    QCOMPARE(link->floatingPosition(QSize(20000, 15000)), QPoint(500, 500));
    setUserSetting(QStringLiteral("OpenViaWindowTop"), QStringLiteral("99999"));
    setUserSetting(QStringLiteral("OpenViaWindowleft"), QStringLiteral("1200"));
    // The left setting gives x and the top setting y, each judged on its own: 1200 fits within
    // 20000 and stays, 99999 lies beyond 15000 and becomes 0. Without settings both are 500.
    QCOMPARE(link->floatingPosition(QSize(20000, 15000)), QPoint(1200, 0));

    setUserSetting(QStringLiteral("OpenViaWindowInSystray"), QStringLiteral("1"));
    // A second link, loaded with the setting already in place, comes up in the tray.
    std::unique_ptr<OpenFromWindow> tray = makeLink();
    QVERIFY(tray->trayMode());
    QCOMPARE(tray->trayTip(), QStringLiteral("Open dossier '") + tray->lblTypeCaption() + QLatin1Char('\''));
    tray->mnuType_Click(1);
    QCOMPARE(tray->trayTip(), QStringLiteral("Open dossier 'Zaken'"));
}

void tst_OpenFromWindow::loadingWithoutTypes()
{
    setUserSetting(QStringLiteral("OpenViaWindowInSystray"), QStringLiteral("1"));
    // Built by hand, because makeLink() adds two types to each link.
    OpenFromWindow link(m_windows, m_reader);
    link.glbRegAppl = QStringLiteral("ArchivonDesk");
    link.glbRegSection = QStringLiteral("Settings");
    link.ClearTypes();
    link.RedimTypes(0);
    link.Form_Load();
    QVERIFY(link.loaded());
    // The tray setting is on, but a link without types does not go there.
    QVERIFY(!link.trayMode());
    QVERIFY(!link.screens());
    QCOMPARE(link.currentType(), QString());
    // A type counted beyond the room made for it is not kept.
    link.AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), m_klantId);
    // Count and list part here: the count rises to 1 while the list stays empty, so an index below
    // typeCount() need not have an entry. The click on 0 below must leave the current type empty.
    QCOMPARE(link.typeCount(), 1);
    QVERIFY(link.types().isEmpty());
    link.mnuType_Click(0);
    QCOMPARE(link.currentType(), QString());
}

void tst_OpenFromWindow::elevenTypes()
{
    OpenFromWindow link(m_windows, m_reader);
    link.ClearTypes();
    link.RedimTypes(11);
    for (int i = 1; i <= 11; ++i)
        link.AddTypes(QStringLiteral("T%1").arg(i), QStringLiteral("Type %1").arg(i), i);
    // The menu stops at ten entries, while the list keeps all eleven types.
    QCOMPARE(link.menuEntries().size(), 10);
    QCOMPARE(link.menuEntries().last(), QStringLiteral("Type 10"));
    QCOMPARE(link.types().size(), 11);
}

void tst_OpenFromWindow::statesAndPictures()
{
    std::unique_ptr<OpenFromWindow> link = makeLink();
    QSignalSpy timers(link.get(), &OpenFromWindow::waitingChanged);
    const QString rest = link->toolTip();
    QCOMPARE(rest, QStringLiteral("Dubbelklik en ga op het venster met gegevens staan"));
    link->fncToggle(OpenFromWindow::Source::PicClose);
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first().first().toBool(), true);
    QCOMPARE(link->toolTip(), QStringLiteral("Dubbelklik om het open te annuleren"));
    QVERIFY(link->picOpenVisible());
    link->tmrLight_Timer();
    QVERIFY(!link->picOpenVisible());
    link->tmrLight_Timer();
    QVERIFY(link->picOpenVisible());
    // Leaves the open picture hidden on purpose (the light timer swaps it at each call), so that
    // the check after the stop shows the picture being put back.
    link->tmrLight_Timer();
    link->fncToggle(OpenFromWindow::Source::PicClose);
    QCOMPARE(timers.last().first().toBool(), false);
    QVERIFY(link->picOpenVisible());
    QCOMPARE(link->toolTip(), rest);
}

void tst_OpenFromWindow::unloadingKeepsThePlace()
{
    std::unique_ptr<OpenFromWindow> link = makeLink();
    // Top comes first, then left, the reverse of the QPoint that floatingPosition() returns.
    link->Form_Unload(1500, 3000);
    QCOMPARE(userSetting(QStringLiteral("OpenViaWindowTop")), QStringLiteral("1500"));
    QCOMPARE(userSetting(QStringLiteral("OpenViaWindowleft")), QStringLiteral("3000"));
    // A window that never loaded has no place to keep.
    std::unique_ptr<OpenFromWindow> unloaded = makeLink(false);
    unloaded->Form_Unload(1, 2);
    // Still the first link's 1500; a write by the unloaded link would have made it 1.
    QCOMPARE(userSetting(QStringLiteral("OpenViaWindowTop")), QStringLiteral("1500"));
}

// Supplies main() without a GUI application. The moc output is included after it because the
// Q_OBJECT class is declared in this source file and not in a header.
ARCHIVON_TEST_GUILESS_MAIN(tst_OpenFromWindow)
#include "tst_OpenFromWindow.moc"
