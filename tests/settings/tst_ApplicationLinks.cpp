#include "ApplicationLinks.h"
#include "CabinetOffice.h"
#include "FileSettings.h"
#include "General.h"
#include "SchemaFixture.h"
#include "ScreenMatch.h"
#include "ScriptedPrompts.h"
#include "SettingsSession.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "clsAllScreens.h"
#include "clsTranslate.h"
#include "clsUserAuth.h"

#include <QTest>

namespace {

// The recording icon as the page drives it; the test hands it captures.
class FakeRecorder final : public ScreenRecorder {
public:
    // The calls in order, as "start <type>" or "again", so that a test can see both that the
    // recorder was used and how often.
    QStringList calls;
    qint32 typeId = 0;
    // Set by the page. Calling it plays the part of a user who has pointed out a window.
    std::function<void(qint32, const QList<clsScreenSetting> &)> formSelected;

    void start(const QString &, const QString &, const DbConnection &, clsTranslate *, const QString &prmType,
               const QString &, qint32 prmTypeId) override
    {
        calls << QStringLiteral("start ") + prmType;
        typeId = prmTypeId;
    }
    void waitAgain() override { calls << QStringLiteral("again"); }
    void setFormSelected(std::function<void(qint32, const QList<clsScreenSetting> &)> prmFormSelected) override
    {
        formSelected = std::move(prmFormSelected);
    }
};

// One capture: the window first, then its two input fields, which become rows 0, 1 and 2 of a
// saved screen. The field texts start with three blanks, which the page is expected to strip.
QList<clsScreenSetting> medicomCard()
{
    QList<clsScreenSetting> list;
    for (const auto &[className, text] : {std::pair{"MediFrame", "Medicom - Kaart"}, std::pair{"Edit", "   Jansen J."},
                                          std::pair{"Edit", "   4711"}}) {
        clsScreenSetting element;
        element.setClass(QString::fromUtf8(className));
        element.setWindowText(QString::fromUtf8(text));
        list << element;
    }
    return list;
}

} // namespace

// The application-link page's logic on a real database: what showing it
// and its options write, recording a screen, linking its elements to
// search fields and matching a capture against it again, and deleting.
class tst_ApplicationLinks : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void showingThePageWritesNothing();
    void optionsAreWrittenAtOnce();
    void changingNeedsTheRight();
    void recordLinkAndMatchAgain();
    void addingAScreenThatEndsEarly();
    void recordingAnsweredNoOrCancel();
    void deletingAsksFirst();
    void fieldItems();

private:
    // Reads the table directly and not through the page. A key that was never written gives an
    // empty text, so "0" means it was switched off explicitly.
    QString shared(const QString &key) const
    {
        return scalar(m_db->connection(), QStringLiteral("select Value from tblSettings where Section = 'Connect' and SKey = ?"),
                      {key})
            .toString();
    }
    // The default "absent" makes a setting that was never written differ from one written as "0".
    QString user(const QString &key) const
    {
        return General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), key,
                                      QStringLiteral("absent"))
            .toString();
    }
    void open();
    // Records the Medicom card for Klant through the page.
    void recordCard();

    std::unique_ptr<TestDatabase> m_db;
    clsTranslate m_translate;
    std::unique_ptr<SettingsSession> m_session;
    std::unique_ptr<ScriptedPrompts> m_prompts;
    std::unique_ptr<FileSettings> m_frame;
    std::unique_ptr<ApplicationLinks> m_links;
    // Points into the recorder that the page owns. It is null until the page first asks the
    // factory for one, and must not be used after m_links is gone.
    FakeRecorder *m_recorder = nullptr;
    int m_recordersMade = 0;
    // Answers for the word choice, taken from the front: no value means cancelled, an empty text
    // means the whole text, and "2" leaves out the second word.
    QList<std::optional<QString>> m_wordChoices;
    QStringList m_wordTexts;
    qint32 m_klantId = 0;
};

void tst_ApplicationLinks::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_session = std::make_unique<SettingsSession>(m_db->connection(), m_translate);
    QCOMPARE(m_translate.Load(), 0);
    QVERIFY2(CabinetOffice::addTypes(m_db->connection(), {{QStringLiteral("Klant"), QStringLiteral("Klanten"), {}, {}, {}, {}},
                                                          {QStringLiteral("Zaak"), QStringLiteral("Zaken"), {}, {}, {}, {}}},
                                     &why),
             qPrintable(why));
    clsDossierType klant;
    klant.setDbConnection(m_db->connection());
    QCOMPARE(klant.GetType(QStringLiteral("Klant")), 0);
    // Naam and Nummer get 1 as fourth argument and Adres 0. Only the first two are later offered
    // for linking, while Adres still takes up number 2.
    klant.CreateField(1, QStringLiteral("Naam"), 0, 1, 0);
    klant.CreateField(2, QStringLiteral("Adres"), 0, 0, 0);
    klant.CreateField(3, QStringLiteral("Nummer"), 0, 1, 0);
    QCOMPARE(klant.UpdateCurrentType(), 0);
    m_klantId = klant.DossierId();
    m_recorder = nullptr;
    m_recordersMade = 0;
    m_wordChoices.clear();
    m_wordTexts.clear();
    m_prompts = std::make_unique<ScriptedPrompts>();
}

// Takes things down in the reverse order of building: the page before the frame it was built on,
// both before the prompts, and the session before the database, since its destructor takes that
// connection away from the user identity and the translator.
void tst_ApplicationLinks::cleanup()
{
    m_links.reset();
    m_frame.reset();
    m_prompts.reset();
    m_session.reset();
    m_db.reset();
}

// Called by the tests themselves and not by init(), so that they can write settings before the
// page first reads them.
void tst_ApplicationLinks::open()
{
    m_frame = std::make_unique<FileSettings>(*m_prompts);
    m_links = std::make_unique<ApplicationLinks>(*m_frame, *m_prompts);
    m_links->setRecorderFactory([this] {
        ++m_recordersMade;
        auto made = std::make_unique<FakeRecorder>();
        m_recorder = made.get();
        return made;
    });
    m_links->setWordChoice([this](const QString &prmText) {
        m_wordTexts << prmText;
        // With no answer prepared, the choice counts as cancelled, so an unexpected question
        // changes no link.
        return m_wordChoices.isEmpty() ? std::optional<QString>() : m_wordChoices.takeFirst();
    });
    m_frame->setGlbRegAppl(QStringLiteral("ArchivonDesk"));
    m_frame->setGlbRegSection(QStringLiteral("Settings"));
    m_frame->setContext({.connection = m_db->connection(), .translate = &m_translate});
    // Needs the registry names and the context set above; the prompts' answers can be given later.
    m_frame->Form_Load();
}

// Leaves Klant with one saved screen of three elements. The Yes is queued just before the capture
// is delivered, because the save question is asked inside that call.
void tst_ApplicationLinks::recordCard()
{
    m_prompts->typeNext(QStringLiteral("Medicom"));
    m_prompts->typeNext(QStringLiteral("Kaart"));
    m_links->cmdAddScreen_Click();
    QVERIFY(m_recorder);
    QCOMPARE(m_recorder->calls.last(), QStringLiteral("start Klant"));
    QCOMPARE(m_recorder->typeId, m_klantId);
    m_prompts->answerNext(prompt::Yes);
    m_recorder->formSelected(m_recorder->typeId, medicomCard());
}

// Showing the page fills its options, which must not run the handlers that save them. The shared
// DARE is on while the user's own OpenViaWindow was never written; both must be just so
// afterwards.
void tst_ApplicationLinks::showingThePageWritesNothing()
{
    CabinetOffice::setShared(m_db->connection(), QStringLiteral("Connect"), QStringLiteral("DARE"), QStringLiteral("1"));
    open();
    m_frame->SSTabMain_Click(FileSettings::PageLinks);
    QVERIFY(m_links->useDare());
    QVERIFY(!m_links->useMedicom());
    QVERIFY(!m_links->useApplAttatch());
    QVERIFY(!m_links->linkSettingsEnabled());
    QCOMPARE(shared(QStringLiteral("DARE")), QStringLiteral("1"));
    QCOMPARE(user(QStringLiteral("OpenViaWindow")), QStringLiteral("absent"));
    QVERIFY(m_prompts->shown().isEmpty());

    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                     QStringLiteral("OpenViaWindow"), QStringLiteral("1")),
             0);
    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                     QStringLiteral("OpenViaWindowInSystray"), QStringLiteral("1")),
             0);
    // Opening the page again reads the settings afresh, so values saved elsewhere in the meantime
    // appear.
    m_frame->SSTabMain_Click(FileSettings::PageLinks);
    QVERIFY(m_links->useApplAttatch());
    QVERIFY(m_links->linkSettingsEnabled());
    QVERIFY(m_links->attSystray());
}

// DARE is a shared setting and OpenViaWindow one of the user. DARE and Medicom exclude each other:
// choosing one writes "1" for it and "0" for the other in the same step.
void tst_ApplicationLinks::optionsAreWrittenAtOnce()
{
    open();
    m_links->chkUseApplAttatch_Click(true);
    QCOMPARE(user(QStringLiteral("OpenViaWindow")), QStringLiteral("1"));
    QVERIFY(m_links->linkSettingsEnabled());
    m_links->chkAttSystray_Click(true);
    QCOMPARE(user(QStringLiteral("OpenViaWindowInSystray")), QStringLiteral("1"));
    m_links->chkUseDare_Click();
    QCOMPARE(shared(QStringLiteral("DARE")), QStringLiteral("1"));
    QCOMPARE(shared(QStringLiteral("Medicom")), QStringLiteral("0"));
    m_links->chkUseMedicom_Click();
    QCOMPARE(shared(QStringLiteral("DARE")), QStringLiteral("0"));
    QCOMPARE(shared(QStringLiteral("Medicom")), QStringLiteral("1"));
    // Off: both fixed links go off with it.
    m_links->chkUseApplAttatch_Click(false);
    QCOMPARE(user(QStringLiteral("OpenViaWindow")), QStringLiteral("0"));
    QCOMPARE(shared(QStringLiteral("DARE")), QStringLiteral("0"));
    QCOMPARE(shared(QStringLiteral("Medicom")), QStringLiteral("0"));
    QVERIFY(!m_links->useMedicom());
    QVERIFY(!m_links->linkSettingsEnabled());
    // Each change says when the link follows it.
    QCOMPARE(m_prompts->shown().size(), 5);
    for (const ScriptedPrompts::Shown &said : m_prompts->shown())
        QCOMPARE(said.text, m_translate.GetText(QStringLiteral("De koppeling wordt aangepast zodra u het venster "
                                                               "Instellingen sluit.")));
}

// The right to edit is given to "kees" alone while "piet" is logged on. open() sets a context
// without rights, under which the other tests may change everything, so the context is set again
// here with them.
void tst_ApplicationLinks::changingNeedsTheRight()
{
    CabinetOffice::useRights(m_db->connection(), {{QStringLiteral("EditSettings"), QStringLiteral("kees")}});
    clsUserAuth auth;
    auth.setDbConnection(m_db->connection());
    auth.setUserName(QStringLiteral("piet"));
    (void)auth.LoadRights();
    open();
    m_frame->setContext({.connection = m_db->connection(), .translate = &m_translate, .userAuth = &auth});
    QVERIFY(!m_links->AllowEdit());
    const QString refused = m_translate.GetText(QStringLiteral("U heeft geen recht om de instellingen te wijzigen."));
    // Every change is refused with a word, and nothing is written.
    m_links->chkUseApplAttatch_Click(true);
    m_links->chkAttSystray_Click(true);
    m_links->chkUseDare_Click();
    m_links->cmdAddScreen_Click();
    QCOMPARE(user(QStringLiteral("OpenViaWindow")), QStringLiteral("absent"));
    QCOMPARE(user(QStringLiteral("OpenViaWindowInSystray")), QStringLiteral("absent"));
    QCOMPARE(shared(QStringLiteral("DARE")), QString());
    // Adding a screen is refused before its names are asked for, so no input is lost on a user
    // without the right.
    QVERIFY(m_prompts->asked().isEmpty());
    QCOMPARE(m_prompts->shown().size(), 4);
    for (const ScriptedPrompts::Shown &said : m_prompts->shown())
        QCOMPARE(said.text, refused);
    QCOMPARE(m_recordersMade, 0);
}

// Follows a screen from recording to use: save it, link two of its elements to fields, and match
// the same capture against what the database now holds.
void tst_ApplicationLinks::recordLinkAndMatchAgain()
{
    open();
    QCOMPARE(m_links->selectedTypeEntry(), 0);
    QCOMPARE(m_links->chosenType(), QStringLiteral("Klant"));
    QVERIFY(m_links->screenEntries().isEmpty());
    QVERIFY(!m_links->gridVisible());
    QVERIFY(!m_links->delScreenEnabled());

    recordCard();
    // One message when recording starts and the question whether to save; the two names typed
    // before are counted under asked().
    QCOMPARE(m_prompts->shown().size(), 2);
    QCOMPARE(m_prompts->shown().at(1).text,
             QStringLiteral("Scherm met als tekst 'Medicom - Kaart' is gekozen. Wilt u dit scherm opslaan?"));
    QCOMPARE(m_links->screenEntries(), QStringList{QStringLiteral("Medicom - Kaart")});
    QCOMPARE(m_links->selectedScreen(), 0);
    QVERIFY(m_links->gridVisible());
    QVERIFY(m_links->delScreenEnabled());
    // Cleared by saving, so that the next screen starts without the old name.
    QVERIFY(m_links->glbNewApplicationName.isEmpty());
    QCOMPARE(m_links->screenEntryRows().size(), 3);
    QCOMPARE(m_links->screenEntryRows().at(1).WindowText(), QStringLiteral("Jansen J."));

    // The name, without its last word; the number, whole.
    m_wordChoices = {QStringLiteral("2"), QString()};
    // The arguments are the row in the screen, the field's name and the field's number. The number
    // is its place in the type, hence 3 for Nummer although it is the second one offered.
    m_links->glbFieldForm_FieldSelected(1, QStringLiteral("Naam"), 1);
    m_links->glbFieldForm_FieldSelected(2, QStringLiteral("Nummer"), 3);
    QCOMPARE(m_wordTexts, (QStringList{"Jansen J.", "4711"}));
    QCOMPARE(m_links->screenEntryRows().at(1).FieldDescription(), QStringLiteral("Naam"));
    QCOMPARE(m_links->screenEntryRows().at(1).SearchTokens(), QStringLiteral("2"));
    QCOMPARE(m_links->screenEntryRows().at(2).FieldDescription(), QStringLiteral("Nummer"));
    QVERIFY(!m_links->glbFieldFormBusy());

    // The same window captured again gives the dossier's search values.
    clsAllScreens screens;
    QCOMPARE(screens.GetScreens(m_klantId, m_db->connection()), 0);
    // One item per field number, split by semicolons: "Jansen J." without word 2 gives Jansen,
    // field 2 has no link and stays empty, and field 3 gives 4711 whole.
    QCOMPARE(ScreenMatch::fncGetSearchValues(medicomCard(), screens), QStringLiteral("Jansen;;4711"));

    // A cancelled word choice changes nothing; "- leeg -" unlinks.
    m_wordChoices = {std::nullopt};
    m_links->glbFieldForm_FieldSelected(2, QStringLiteral("Naam"), 1);
    QCOMPARE(m_links->screenEntryRows().at(2).FieldDescription(), QStringLiteral("Nummer"));
    m_links->glbFieldForm_FieldSelected(1, QStringLiteral("- leeg -"), 0);
    QCOMPARE(m_links->screenEntryRows().at(1).FieldDescription(), QString());
    // Two choices above and the cancelled one make three. Unlinking asked for no words.
    QCOMPARE(m_wordTexts.size(), 3);
}

// Covers the ways in which adding stops before recording: a blank application name, an empty
// screen name, and a pair of names the type already has. In none of them is a recorder started.
void tst_ApplicationLinks::addingAScreenThatEndsEarly()
{
    open();
    // A blank name ends it before anything is asked further.
    m_prompts->typeNext(QStringLiteral("   "));
    m_links->cmdAddScreen_Click();
    QCOMPARE(m_prompts->asked().size(), 1);
    QCOMPARE(m_recordersMade, 0);
    m_prompts->typeNext(QStringLiteral("Medicom"));
    m_prompts->typeNext(QString());
    m_links->cmdAddScreen_Click();
    QCOMPARE(m_recordersMade, 0);

    recordCard();
    m_prompts->clear();
    // A pair the type already has: nothing more, and the names stay.
    m_prompts->typeNext(QStringLiteral("Medicom"));
    m_prompts->typeNext(QStringLiteral("Kaart"));
    m_links->cmdAddScreen_Click();
    QVERIFY(m_prompts->shown().isEmpty());
    // Still the one start from recordCard(): the double name did not reach the recorder.
    QCOMPARE(m_recorder->calls.size(), 1);
    QCOMPARE(m_links->glbNewApplicationName, QStringLiteral("Medicom"));
    // Another type may have a screen of that name.
    m_links->cmbTypeForAtt_Click(1);
    m_prompts->typeNext(QStringLiteral("Medicom"));
    m_prompts->typeNext(QStringLiteral("Kaart"));
    m_links->cmdAddScreen_Click();
    QCOMPARE(m_recorder->calls.last(), QStringLiteral("start Zaak"));
    // The recorder made for Klant is used again for Zaak; the factory is asked once per page.
    QCOMPARE(m_recordersMade, 1);
}

// No and Cancel both save nothing, but No sends the recorder out for another window while Cancel
// ends it there.
void tst_ApplicationLinks::recordingAnsweredNoOrCancel()
{
    open();
    m_prompts->typeNext(QStringLiteral("Medicom"));
    m_prompts->typeNext(QStringLiteral("Kaart"));
    m_links->cmdAddScreen_Click();
    m_prompts->answerNext(prompt::No);
    m_recorder->formSelected(m_klantId, medicomCard());
    QCOMPARE(m_recorder->calls.last(), QStringLiteral("again"));
    QVERIFY(m_prompts->shown().last().text.endsWith(QStringLiteral("opgeslagen worden.")));
    m_prompts->answerNext(prompt::Cancel);
    m_recorder->formSelected(m_klantId, medicomCard());
    // Still "start" and "again": Cancel added no call.
    QCOMPARE(m_recorder->calls.size(), 2);
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select count(*) from tblScreens")).toInt(), 0);
}

// A new screen becomes the selected one, so the delete is aimed at entry 1. After it the selection
// falls back to entry 0 and its rows are shown.
void tst_ApplicationLinks::deletingAsksFirst()
{
    open();
    recordCard();
    m_prompts->typeNext(QStringLiteral("DARE"));
    m_prompts->typeNext(QStringLiteral("Relatie"));
    m_links->cmdAddScreen_Click();
    m_prompts->answerNext(prompt::Yes);
    m_recorder->formSelected(m_klantId, medicomCard());
    QCOMPARE(m_links->screenEntries().size(), 2);
    QCOMPARE(m_links->selectedScreen(), 1);

    m_prompts->answerNext(prompt::No);
    m_links->cmdDelScreen_Click();
    QCOMPARE(m_links->screenEntries().size(), 2);
    m_prompts->answerNext(prompt::Yes);
    m_links->cmdDelScreen_Click();
    QCOMPARE(m_links->screenEntries(), QStringList{QStringLiteral("Medicom - Kaart")});
    QCOMPARE(m_links->selectedScreen(), 0);
    QCOMPARE(m_links->screenEntryRows().size(), 3);
    // Each screen was stored with three elements. Three left of six shows that those of the
    // deleted screen went with it and the others stayed.
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select count(*) from tblScreenSettings")).toInt(), 3);
}

// Needs no open page, only a connection and a type name. The entry that unlinks comes first with
// number 0; the others carry their field number, so Adres leaves a gap between 1 and 3. Without a
// type not even the unlinking entry is given.
void tst_ApplicationLinks::fieldItems()
{
    const QList<ApplicationLinks::FieldItem> items =
        ApplicationLinks::fncFieldItems(m_db->connection(), QStringLiteral("Klant"));
    QStringList shown;
    for (const ApplicationLinks::FieldItem &item : items)
        shown << item.text + QLatin1Char('=') + QString::number(item.order);
    QCOMPARE(shown, (QStringList{"- leeg -=0", "Naam=1", "Nummer=3"}));
    QVERIFY(ApplicationLinks::fncFieldItems(m_db->connection(), QString()).isEmpty());
}

ARCHIVON_TEST_GUILESS_MAIN(tst_ApplicationLinks)
#include "tst_ApplicationLinks.moc"
