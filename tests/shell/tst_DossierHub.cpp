/*
 * Drives DossierHub through the calls that windows, search lists and menus make, and checks which
 * dossiers open, what is stored and what the user is asked. Most tests build the hub with makeHub,
 * whose controls are fakes that write their calls to m_log behind their index, as in "1:Show"; a
 * few use the real control or a real document view. Before each run init sets up a fresh settings
 * store, database, MainState and Cabinets, and the hub works on those same objects, so a test can
 * change them while the hub lives.
 */
#include "ArchivonDocumentStore.h"
#include "CabinetOffice.h"
#include "Cabinets.h"
#include "ChildProgram.h"
#include "DocumentSizeLimit.h"
#include "DocumentView.h"
#include "DossierFormControl.h"
#include "DossierHub.h"
#include "FakeDossierControl.h"
#include "FileHandling.h"
#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestFiles.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "ViewControl.h"
#include "WaitingDocuments.h"
#include "clsSettings.h"
#include "clsTranslate.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Settings are filed under this name by the hub and by the helpers setting and setSetting. Under
// another name the helpers would find nothing the hub stored.
const QString kApp = QStringLiteral("ArchivonDesk");

// A dossier window for the real dossier control, to see its events reach
// the hub with the element's index.
class FakeWindow final : public DossierWindow {
public:
    // Borrowed, not owned. Besides Unload, the test itself calls through this pointer to play the
    // events a real window would send.
    DossierWindowEvents *events = nullptr;
    qint32 dossierId = 0;

    void setEvents(DossierWindowEvents *e) override { events = e; }
    void setContext(const AppContext &) override { }
    void setDossierId(qint32 id) override { dossierId = id; }
    qint32 DossierId() override { return dossierId; }
    void setDossierType(const QString &) override { }
    void setAllowCopyToLocal(bool) override { }
    void setWorkLocal(bool) override { }
    void setDossierStatus(const QString &) override { }
    void setExternalDossierId(qint32) override { }
    void setExServerActive(bool) override { }
    qint32 OpenDossier(const QString &) override { return 0; }
    QString Description() override { return QStringLiteral("Pietersen"); }
    qint32 fncAddFiles(const QStringList &, const QString &, bool, QStringList *) override { return 0; }
    bool fncShowsDocumentTab() override { return true; }
    qint32 CopyTolocal(const QString &) override { return 0; }
    qint32 fncRestoreWhenMinimized() override { return 0; }
    void Show() override { }
    void SetFocus() override { }
    // Reports the unload before returning, which is how the hub learns that the dossier closed.
    // Without a listener it simply succeeds.
    bool Unload() override
    {
        if (events)
            events->glbDossierForm_Unload();
        return true;
    }
    // The window ends its own life here, so it must be made with new, as the factory in
    // dossierControlEventsReachTheHub does, and no pointer to it may be used afterwards.
    void Release() override { delete this; }
};

// The copy window, recording what it was given.
class FakeCopyWindow final : public CopyToLocalWindow {
public:
    // The log belongs to the test and must outlive the window.
    explicit FakeCopyWindow(QStringList *log)
        : m_log(log)
    {
    }
    void setContext(const AppContext &) override { *m_log << QStringLiteral("Context"); }
    void setDossiersToCopy(const QList<clsDossierToCopy> &list) override
    {
        *m_log << QStringLiteral("DossiersToCopy=%1").arg(list.size());
    }
    void setDbName(const QString &name) override { *m_log << QStringLiteral("DbName=") + name; }
    qint32 fncCopyDossiers() override
    {
        *m_log << QStringLiteral("fncCopyDossiers");
        return 0;
    }
    void showModal() override { *m_log << QStringLiteral("showModal"); }
    bool copiedAll() const override { return m_copiedAll; }

    // Set by the test before the hub gets the window. It decides whether the hub drops the copy
    // list (true) or keeps it for the next start (false).
    bool m_copiedAll = false;

private:
    QStringList *m_log;
};

} // namespace

class tst_DossierHub : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void openTwicePolicy_data();
    void openTwicePolicy();
    void controlGetsTheDossier_data();
    void controlGetsTheDossier();
    void failedOpenLeavesNoEntry_data();
    void failedOpenLeavesNoEntry();
    void rightsRefusal_data();
    void rightsRefusal();
    void roadsByKey_data();
    void roadsByKey();
    void externalDossierId_data();
    void externalDossierId();
    void recentDossiers();
    void missingDossierOpensNothing();
    void copyListRoundTrip();
    void copyToLocal_data();
    void copyToLocal();
    void waitingDocuments_data();
    void waitingDocuments();
    void noTwiceNamesTheOnlyCopies_data();
    void noTwiceNamesTheOnlyCopies();
    void waitingDocumentsAreOfferedOnce_data();
    void waitingDocumentsAreOfferedOnce();
    void coverSheetWaitsForADocumentTab();
    void documentsNotStoredKeepWaiting_data();
    void documentsNotStoredKeepWaiting();
    void killedOfferStoresEachDocumentOnce();
    void dossierControlEventsReachTheHub();

private:
    // The hub asks prmPrompts, by default the one installed now.
    std::unique_ptr<DossierHub> makeHub(PromptService &prmPrompts = PromptService::instance());
    QString setting(const QString &section, const QString &key) const;
    void setSetting(const QString &section, const QString &key, const QString &value);
    // Controls made, with their indices; the next ones get this script.
    QStringList m_log;
    // Read by the lambda in makeHub at the moment a control is made, so a test sets it before
    // fncOpenDossier. For a control that exists already, the tests go through its own script().
    FakeDossierControl::Script m_script;

    // Declared before the store and the database so that it is destroyed after them: the settings
    // file lies inside this directory. Each init replaces it, and with it the files of the run
    // before.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    std::unique_ptr<TestDatabase> m_db;
    MainState m_state;
    Cabinets m_cabinets;
};

// Qt Test runs this before every data row, not only before every test function, so no row sees the
// settings, dossiers or waiting documents of another.
void tst_DossierHub::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // Points the user's runtime directory at the temporary one, so files the program puts there
    // neither touch the real session nor survive into the next row.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir->path()));
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
    // The macro declares db in this scope. It moves to the member only once its schema is current;
    // if that fails, QVERIFY2 leaves init and m_db stays empty.
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    CabinetOffice::logOn(QStringLiteral("piet"), m_db->connection());

    m_state = MainState();
    m_state.glbConnection = m_db->connection();
    // Mode 3 neither allows copying to local nor works locally, as the "server" row of
    // controlGetsTheDossier_data shows. Tests that need another mode set it themselves.
    m_state.glbDbMode = 3;
    m_cabinets = Cabinets();
    // The order and the numbers matter to the tests: rightsRefusal changes glbTypes[0] and means
    // Relatie, and the dossiers inserted below refer to the types by 3 and 4.
    for (const auto &[key, description, typeId] :
         {std::tuple{"Relatie", "Relaties", 3}, std::tuple{"Project", "Projecten", 4}}) {
        DossierTypeEntry entry;
        entry.DossierType = QLatin1String(key);
        entry.DossierDescription = QLatin1String(description);
        entry.TypeId = typeId;
        m_cabinets.glbTypes.append(entry);
    }
    // The last argument says whether rights are in use. With false every dossier may be opened, so
    // only rightsRefusal has to set up rights.
    m_cabinets.setUser(QStringLiteral("piet"), QString(), false);
    m_log.clear();
    m_script = FakeDossierControl::Script();
    // The dossiers the tests open: a dossier that does not exist opens
    // nothing.
    for (const auto &[refId, typeId] : {std::pair{5, 3}, std::pair{6, 3}, std::pair{7, 3}, std::pair{9, 3}, std::pair{12, 3}, std::pair{13, 3},
                                         std::pair{14, 4}, std::pair{41, 3}}) {
        // RefId is the number a dossier is opened by, DossierId its external number. They are
        // equal here; controlGetsTheDossier and externalDossierId replace row 12 to tell the two
        // apart.
        const DbError error = dbExecute(m_db->connection(),
                                        QStringLiteral("insert into tblDossierReference (RefId, DossierType, DossierId) "
                                                       "values (?, ?, ?)"),
                                        {refId, typeId, refId});
        QVERIFY2(!error.isError(), qPrintable(error.text()));
    }
    // Eleven dossiers, 101 to 111, one more than the ten the recent list keeps, so recentDossiers
    // can watch the oldest drop out.
    for (qint32 refId = 101; refId <= 111; ++refId)
        QVERIFY(!dbExecute(m_db->connection(),
                           QStringLiteral("insert into tblDossierReference (RefId, DossierType) values (?, 3)"), {refId})
                     .isError());
}

void tst_DossierHub::cleanup()
{
    // The connection is given up by its holders before the database goes: first the state, with
    // the clsUserAuth it may own, then the UserIdentity singleton, which would otherwise carry a
    // dead connection into the next run.
    m_state = MainState();
    UserIdentity::instance().setDbConnection(DbConnection());
    m_db.reset();
    // The registered instance is a plain pointer to m_store, which the next init destroys and
    // replaces.
    UserSettingsStore::setInstance(nullptr);
}

// The hub keeps working on m_state and m_cabinets of this test object, and the lambda holds this,
// so the hub must not outlive it. The hub hands out the index; the fake puts it in front of what
// it logs, which is how tests tell controls apart.
std::unique_ptr<DossierHub> tst_DossierHub::makeHub(PromptService &prmPrompts)
{
    DossierHub::Seams seams;
    seams.makeControl = [this](qint32 index) {
        return std::make_unique<FakeDossierControl>(index, m_script, &m_log);
    };
    return std::make_unique<DossierHub>(m_state, m_cabinets, prmPrompts, seams);
}

// Gives a null string when nothing is stored under the key, and the stored text otherwise.
// Comparing with QString() therefore asks whether the entry is absent or empty.
QString tst_DossierHub::setting(const QString &section, const QString &key) const
{
    bool found = false;
    const QString value = m_store->value(kApp, section, key, &found);
    return found ? value : QString();
}

// A null value removes the entry instead of storing an empty one, so a row can ask for "nothing
// stored" by giving QString() as its policy.
void tst_DossierHub::setSetting(const QString &section, const QString &key, const QString &value)
{
    if (value.isNull())
        m_store->remove(kApp, section, key);
    else
        m_store->setValue(kApp, section, key, value);
}

void tst_DossierHub::openTwicePolicy_data()
{
    QTest::addColumn<QString>("policy"); // null: nothing stored
    QTest::addColumn<QList<qint32>>("open"); // dossiers open already
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<qint32>("result");
    QTest::addColumn<qint32>("questions");
    QTest::addColumn<QString>("stored"); // the policy afterwards
    QTest::addColumn<qint32>("focused"); // index brought forward, 0: a new one opened

    const int Y = prompt::Yes;
    const int N = prompt::No;
    using L = QList<qint32>;
    // Works like the stored policy "2" of the next row, but must leave the setting absent: the
    // default is not written back.
    QTest::newRow("nothing stored brings the open one forward") << QString() << L{5} << 5 << QList<int>{} << 1 << 0
                                                                << QString() << 1;
    QTest::newRow("never again") << "2" << L{5} << 5 << QList<int>{} << 1 << 0 << "2" << 1;
    QTest::newRow("always again") << "1" << L{5} << 5 << QList<int>{} << 0 << 0 << "1" << 0;
    QTest::newRow("another number opens again unasked") << "7" << L{5} << 5 << QList<int>{} << 0 << 0 << "7" << 0;
    // Id 0 stands for a new dossier, so it is not compared with the open ones and even "never
    // again" lets it through.
    QTest::newRow("a new dossier never matches") << "2" << L{5} << 0 << QList<int>{} << 0 << 0 << "2" << 0;
    QTest::newRow("another dossier") << "2" << L{5} << 6 << QList<int>{} << 0 << 0 << "2" << 0;
    // The first answer says whether to open again, the second whether to do so from now on. With
    // Yes and No the dossier opens and the policy stays "0", so the next time asks again.
    QTest::newRow("ask: yes, not always") << "0" << L{5} << 5 << QList<int>{Y, N} << 0 << 2 << "0" << 0;
    QTest::newRow("ask: no, not never") << "0" << L{5} << 5 << QList<int>{N, N} << 1 << 2 << "0" << 1;
    // Yes and Yes on the first window store "1", and that takes effect at once: the second window
    // with dossier 5 adds no question, so two are asked and not four.
    QTest::newRow("two windows: yes and always, the second asks nothing")
        << "0" << L{5, 5} << 5 << QList<int>{Y, Y} << 0 << 2 << "1" << 0;
    // The first window gets No and No, the second Yes and No. Both pairs are asked, four questions
    // in all, and the last Yes opens a new window while the policy stays "0".
    QTest::newRow("two windows: the last answer decides")
        << "0" << L{5, 5} << 5 << QList<int>{N, N, Y, N} << 0 << 4 << "0" << 0;
    // Dossier 5 is open at index 1 and 3, with 7 between them. No and Yes at index 1 store "2", so
    // index 3 is not asked about, and as the last match it is the one brought forward.
    QTest::newRow("two windows: never again brings the last forward")
        << "0" << L{5, 7, 5} << 5 << QList<int>{N, Y} << 1 << 2 << "2" << 3;
}

void tst_DossierHub::openTwicePolicy()
{
    QFETCH(QString, policy);
    QFETCH(QList<qint32>, open);
    QFETCH(qint32, id);
    QFETCH(QList<int>, answers);
    QFETCH(qint32, result);
    QFETCH(qint32, questions);
    QFETCH(QString, stored);
    QFETCH(qint32, focused);

    // Made before makeHub, whose default argument is evaluated at the call and takes the prompt
    // service installed at that moment.
    ScriptedPrompts prompts;
    const auto hub = makeHub();
    // With "always" in force the windows the row needs, even dossier 5 twice, open without a
    // question. The policy under test is put in place only after that.
    setSetting(QStringLiteral("Settings"), QStringLiteral("OpenDoubles"), QStringLiteral("1"));
    for (const qint32 openId : open)
        QCOMPARE(hub->fncOpenDossier(openId, QStringLiteral("Relatie"), QString(), QString()), 0);
    setSetting(QStringLiteral("Settings"), QStringLiteral("OpenDoubles"), policy);
    // Drops the calls from the preparation, so that the log holds the effect of the one call
    // below.
    m_log.clear();

    for (const int answer : answers)
        prompts.answerNext(answer);
    // The call returns 1 when it brought an open window forward and 0 when it opened a new one.
    QCOMPARE(hub->fncOpenDossier(id, QStringLiteral("Relatie"), QString(), QString()), result);
    QCOMPARE(prompts.shown().size(), questions);
    for (const ScriptedPrompts::Shown &shown : prompts.shown())
        QCOMPARE(shown.title, QStringLiteral("Bevestigen openen dossier"));
    if (questions > 0)
        QCOMPARE(prompts.shown().first().text,
                 QStringLiteral("Dit dossier is al geopend. Wilt u dit dossier toch nogmaals openen?"));
    QCOMPARE(setting(QStringLiteral("Settings"), QStringLiteral("OpenDoubles")), stored);

    const qint32 count = qint32(open.size());
    if (focused > 0) {
        // The whole log is compared: bringing forward is a single SetFocus on one control, without
        // a new control or a second OpenDossier.
        QCOMPARE(m_log, QStringList{QStringLiteral("%1:SetFocus").arg(focused)});
        QCOMPARE(hub->openDossierCount(), count);
    } else {
        // No window has closed yet, so the open ones have the indices 1 to count and a new one
        // gets count + 1.
        QVERIFY(m_log.contains(QStringLiteral("%1:Show").arg(count + 1)));
        QCOMPARE(hub->openDossierCount(), count + 1);
        QCOMPARE(hub->glbOpenDossiers().last(), count + 1);
    }
}

void tst_DossierHub::controlGetsTheDossier_data()
{
    QTest::addColumn<qint32>("mode");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("calls");

    // The order is part of the test: the control gets its context and properties before
    // OpenDossier, and Show comes last, so a window never appears before its dossier is loaded.
    const QStringList head{"Context", "ExServerActive=1", "longId=12", "DossierType=Relatie",
                           "ExternalDossierId=4711"};
    const QStringList tail{"OpenDossier(Post)", "Show"};
    QTest::newRow("local only") << 1 << QString() << head + QStringList{"AllowCopyToLocal=0", "WorkLocal=1"} + tail;
    // Of the three modes only 2 allows copying to local. DossierStatus is passed on only when
    // there is one, which is why the other two rows lack that call.
    QTest::newRow("local and shared, with a status")
        << 2 << "Archief" << head + QStringList{"AllowCopyToLocal=1", "WorkLocal=0", "DossierStatus=Archief"} + tail;
    QTest::newRow("server") << 3 << QString() << head + QStringList{"AllowCopyToLocal=0", "WorkLocal=0"} + tail;
}

void tst_DossierHub::controlGetsTheDossier()
{
    QFETCH(qint32, mode);
    QFETCH(QString, status);
    QFETCH(QStringList, calls);

    // Gives dossier 12 the external number 4711, so that a mix-up shows: longId must be the RefId
    // and ExternalDossierId the DossierId.
    QVERIFY(m_db->exec({QStringLiteral("delete from tblDossierReference where RefId = 12"),
                        QStringLiteral("insert into tblDossierReference (RefId, DossierType, DossierId) "
                                       "values (12, 3, 4711)")}));
    m_state.glbDbMode = mode;
    m_state.glbExServerActive = true;
    const auto hub = makeHub();
    QCOMPARE(hub->fncOpenDossier(12, QStringLiteral("Relatie"), QStringLiteral("Post"), status), 0);
    QStringList expected;
    // The expected calls are written without an index; this is the first control of a new hub, so
    // each gets "1:" in front.
    for (const QString &call : calls)
        expected << QStringLiteral("1:") + call;
    QCOMPARE(m_log, expected);
    QCOMPARE(hub->glbOpenDossiers(), QList<qint32>{1});
    QCOMPARE(m_state.glbDossierFormCount, 1);
}

void tst_DossierHub::failedOpenLeavesNoEntry_data()
{
    QTest::addColumn<bool>("noControl");
    QTest::addColumn<qint32>("openResult");
    QTest::addColumn<bool>("closesWhileOpening");

    QTest::newRow("no control could be made") << true << 0 << false;
    QTest::newRow("the control got no window") << false << -1 << false;
    // OpenDossier succeeds here, but the control unloads before the call returns. The hub must
    // then neither show the control nor add it again to the open dossiers.
    QTest::newRow("the window closed while it opened") << false << 0 << true;
}

void tst_DossierHub::failedOpenLeavesNoEntry()
{
    QFETCH(bool, noControl);
    QFETCH(qint32, openResult);
    QFETCH(bool, closesWhileOpening);

    const auto hub = makeHub();
    if (noControl) {
        DossierHub::Seams seams;
        // The null pointer becomes an empty unique_ptr, the hub's sign that no control could be
        // made.
        seams.makeControl = [](qint32) { return nullptr; };
        hub->setSeams(seams);
    }
    m_script.openResult = openResult;
    m_script.closesWhileOpening = closesWhileOpening;
    // A window that closed by itself was opened; the others opened nothing.
    QCOMPARE(hub->fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString()),
             closesWhileOpening ? 0 : DossierHub::kNotOpened);
    QCOMPARE(hub->openDossierCount(), 0);
    QVERIFY(!m_log.contains(QStringLiteral("1:Show")));
    // Nothing of it reaches the recent dossiers either.
    QCOMPARE(setting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed")), QString());

    // An index is never used twice, and a later dossier opens normally.
    m_script = FakeDossierControl::Script();
    DossierHub::Seams seams;
    seams.makeControl = [this](qint32 index) {
        return std::make_unique<FakeDossierControl>(index, m_script, &m_log);
    };
    // The hub itself is kept and only its seams are replaced, so its index count goes on from the
    // failed attempt.
    hub->setSeams(seams);
    QCOMPARE(hub->fncOpenDossier(13, QStringLiteral("Relatie"), QString(), QString()), 0);
    // The failed attempt used up index 1 in each of the rows, even where no control was made, so
    // this dossier gets 2.
    QCOMPARE(hub->glbOpenDossiers(), QList<qint32>{2});
    hub->EvUnload(2, 13);
    QCOMPARE(hub->openDossierCount(), 0);
}

void tst_DossierHub::rightsRefusal_data()
{
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QStringList>("held");
    QTest::addColumn<QString>("openList");
    QTest::addColumn<QString>("createList");
    QTest::addColumn<qint32>("id");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("opens");

    const QString R = QStringLiteral("Relatie");
    const QStringList both{"ReadDossiers", "CreateDossiers"};
    // Both lists name only jan, yet piet opens the dossier: while rights are not in use the lists
    // are not consulted.
    QTest::newRow("rights not in use") << false << QStringList{} << "jan" << "jan" << 12 << R << true;
    // An empty open list shuts nobody out; the right ReadDossiers is enough then.
    QTest::newRow("a reader opens") << true << QStringList{"ReadDossiers"} << "" << "" << 12 << R << true;
    QTest::newRow("without ReadDossiers") << true << QStringList{"CreateDossiers"} << "" << "" << 12 << R << false;
    // Having the right is not enough: once the type's list names someone, the user must be on it
    // as well. The next row adds piet after a semicolon and the dossier opens.
    QTest::newRow("not on the type's open list") << true << both << "jan" << "" << 12 << R << false;
    QTest::newRow("on the open list by name") << true << both << "jan;piet" << "" << 12 << R << true;
    QTest::newRow("a new one without CreateDossiers") << true << QStringList{"ReadDossiers"} << "" << "" << 0 << R
                                                      << false;
    QTest::newRow("a new one, not on the create list") << true << both << "" << "jan" << 0 << R << false;
    // The open list names only jan, but a new dossier, id 0, is judged by CreateDossiers and the
    // create list alone.
    QTest::newRow("a new one") << true << both << "jan" << "" << 0 << R << true;
    QTest::newRow("a type without a cabinet") << true << both << "" << "" << 0 << "Onbekend" << false;
}

void tst_DossierHub::rightsRefusal()
{
    QFETCH(bool, inUse);
    QFETCH(QStringList, held);
    QFETCH(QString, openList);
    QFETCH(QString, createList);
    QFETCH(qint32, id);
    QFETCH(QString, type);
    QFETCH(bool, opens);

    const DbConnection connection = m_db->connection();
    if (inUse) {
        QMap<QString, QString> holders;
        // Only the rights in held get piet as their holder, so a right that is left out is one he
        // lacks.
        for (const QString &right : held)
            holders.insert(right, QStringLiteral("piet"));
        CabinetOffice::useRights(connection, holders);
    }
    // Loaded after useRights, so that the rights just set up are the ones found. The state takes
    // ownership, and cleanup drops the object before the database goes.
    auto auth = std::make_unique<clsUserAuth>();
    auth->setDbConnection(connection);
    auth->setUserName(QStringLiteral("piet"));
    QCOMPARE(auth->LoadRights(), 0);
    m_state.glbUserAuth = std::move(auth);
    m_cabinets.glbTypes[0].OpenDossier = openList;
    m_cabinets.glbTypes[0].CreateDossier = createList;
    // Told again with the row's value, because init set the user up with rights not in use.
    m_cabinets.setUser(QStringLiteral("piet"), QString(), inUse);

    ScriptedPrompts prompts;
    const auto hub = makeHub();
    QCOMPARE(hub->fncOpenDossier(id, type, QString(), QString()), opens ? 0 : DossierHub::kNotOpened);
    QCOMPARE(hub->openDossierCount(), opens ? 1 : 0);
    QCOMPARE(m_log.isEmpty(), !opens);
    QCOMPARE(prompts.shown().size(), opens ? 0 : 1);
    // Only the start is compared, as the rest of the message depends on the type, which one row
    // leaves without a cabinet.
    if (!opens)
        QVERIFY(prompts.shown().first().text.startsWith(QStringLiteral("U heeft geen rechten om dossiers van het type ")));
}

void tst_DossierHub::roadsByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint32>("id"); // 0: nothing opens

    QTest::newRow("a number") << "12" << 12;
    QTest::newRow("leading digits") << "12abc" << 12;
    QTest::newRow("blanks before") << " 7" << 7;
    // A fraction is rounded, not cut off: "8.6" gives 9. Dossier 9 is among those init inserts, so
    // the roads really open it.
    QTest::newRow("rounded") << "8.6" << 9;
    // Text without digits would otherwise become 0, the id of a new dossier, and a bad key would
    // open an empty one. So 0 has to mean "open nothing" on these roads.
    QTest::newRow("no digits would make a new dossier") << "abc" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("negative") << "-3" << 0;
    // Larger than 2147483647, the highest qint32, so it gives 0 rather than a wrapped number that
    // might belong to another dossier.
    QTest::newRow("beyond an id") << "99999999999" << 0;
}

void tst_DossierHub::roadsByKey()
{
    QFETCH(QString, key);
    QFETCH(qint32, id);

    const auto hub = makeHub();
    QCOMPARE(DossierHub::fncKeyToId(key), id);
    const QString opened = QStringLiteral("longId=%1").arg(id);
    // Each road has its own parameters; the lambdas hide that, so the same checks can run over the
    // four of them.
    const std::function<void()> roads[] = {
        [&] { hub->glbSearchForm_RecordSelected(key, QStringLiteral("Relatie")); },
        [&] { hub->glbSearchFiles_OpenDossier(key, QStringLiteral("Relatie"), QStringLiteral("Post")); },
        [&] { hub->glbWorkLoad_EvOpenDossier(key, QStringLiteral("Relatie"), QString()); },
        [&] { hub->glbDistributionContainer_EvOpenDossier(key, QStringLiteral("Relatie")); },
    };
    qint32 index = 0;
    for (const auto &road : roads) {
        m_log.clear();
        road();
        if (id == 0) {
            QVERIFY(m_log.isEmpty());
            continue;
        }
        // Counts along with the hub, which gives every road a new index although the window before
        // it has closed.
        ++index;
        QVERIFY(m_log.contains(QStringLiteral("%1:").arg(index) + opened));
        // Closes the dossier again. Left open, it would be found by the next road and brought
        // forward, and no longId call would be logged.
        hub->EvUnload(index, id);
    }
    QCOMPARE(hub->openDossierCount(), 0);
}

void tst_DossierHub::externalDossierId_data()
{
    QTest::addColumn<QString>("dossierId"); // null: a null column
    QTest::addColumn<QStringList>("values"); // Value1..; null: a null column
    QTest::addColumn<qint32>("typeId");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("its own number") << "4711" << QStringList{"12"} << 3 << 4711;
    // Without an own number the values are tried in order: Value1 "Jansen" is no number, so Value2
    // gives 123.
    QTest::newRow("no number: the first numeric value") << QString() << QStringList{"Jansen", "123"} << 3 << 123;
    // DossierId 0 is treated like null. Value1 is null and is passed over; Value2 " 12.6 " is
    // accepted in spite of its blanks and rounded to 13.
    QTest::newRow("0 counts as none") << "0" << QStringList{QString(), " 12.6 "} << 3 << 13;
    // "12a" must be a number as a whole to count here, unlike fncKeyToId, which takes the leading
    // digits and makes 12 of "12abc".
    QTest::newRow("no numeric value") << QString() << QStringList{"Jansen", "12a", "", QString(), "x"} << 3 << 0;
    // The row is stored under type 3 but asked for with type 4, so its number must not be given.
    QTest::newRow("another type") << "4711" << QStringList{} << 4 << 0;
    QTest::newRow("a type without a cabinet") << "4711" << QStringList{} << 0 << 0;
}

void tst_DossierHub::externalDossierId()
{
    QFETCH(QString, dossierId);
    QFETCH(QStringList, values);
    QFETCH(qint32, typeId);
    QFETCH(qint32, expected);

    // Row 12 from init would stand in the way of the row's own values.
    QVERIFY(!dbExecute(m_db->connection(), QStringLiteral("delete from tblDossierReference where RefId = 12")).isError());
    QStringList columns{"RefId", "DossierType", "DossierId"};
    QVariantList bound{12, 3, dossierId.isNull() ? QVariant() : QVariant(dossierId.toInt())};
    // Adds a column and a bound value per entry, counting from Value1. For {"Jansen", "123"} the
    // columns become RefId, DossierType, DossierId, Value1, Value2 with five question marks, and a
    // null entry is bound as a database null.
    for (qsizetype n = 0; n < values.size(); ++n) {
        columns << QStringLiteral("Value%1").arg(n + 1);
        bound << (values.at(n).isNull() ? QVariant() : QVariant(values.at(n)));
    }
    QStringList marks;
    for (qsizetype n = 0; n < columns.size(); ++n)
        marks << QStringLiteral("?");
    const DbError error = dbExecute(m_db->connection(),
                                    QStringLiteral("insert into tblDossierReference (%1) values (%2)")
                                        .arg(columns.join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
                                    bound);
    QVERIFY2(!error.isError(), qPrintable(error.text()));
    const auto hub = makeHub();
    QCOMPARE(hub->fncGetExternalDossierId(12, typeId), expected);
    QCOMPARE(hub->fncGetTypeId(QStringLiteral("Project")), 4);
    // The type key is matched with its case; "relatie" finds nothing and gives 0, the same as an
    // unknown type.
    QCOMPARE(hub->fncGetTypeId(QStringLiteral("relatie")), 0);
}

void tst_DossierHub::recentDossiers()
{
    // One more than the entries, because the menu counts from 1; element 0 stays unused. Declared
    // before the hub, since the seam below writes into it.
    QList<std::pair<bool, QString>> menu(DossierHub::kMruEntries + 1);
    const auto hub = makeHub();
    DossierHub::Seams seams;
    seams.makeControl = [this](qint32 index) {
        FakeDossierControl::Script script;
        // The description carries the control's index, not the dossier id. Index 1 goes to the new
        // dossier, so 101 to 111 become "Dossier 2" to "Dossier 12".
        script.description = QStringLiteral("Dossier %1").arg(index);
        return std::make_unique<FakeDossierControl>(index, script, &m_log);
    };
    seams.showMruEntry = [&menu](qint32 index, bool visible, const QString &caption) {
        menu[index] = {visible, caption};
    };
    hub->setSeams(seams);
    const auto entry = [this](int n) { return setting(QStringLiteral("MRU"), QStringLiteral("Index%1").arg(n)); };

    // A new dossier never enters the list.
    hub->fncOpenDossier(0, QStringLiteral("Relatie"), QString(), QString());
    QCOMPARE(setting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed")), QString());

    // Eleven dossiers: the newest first, the oldest dropped.
    for (qint32 id = 101; id <= 111; ++id)
        hub->fncOpenDossier(id, QStringLiteral("Relatie"), QString(), QString());
    QCOMPARE(setting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed")), QStringLiteral("10"));
    QCOMPARE(entry(1), QStringLiteral("111\tRelatie\tDossier 12"));
    // Dossier 101, opened first, has dropped out, which leaves 102 with index 3 as the oldest.
    QCOMPARE(entry(10), QStringLiteral("102\tRelatie\tDossier 3"));

    // Opened again (policy "always"): moved to the top, not doubled.
    setSetting(QStringLiteral("Settings"), QStringLiteral("OpenDoubles"), QStringLiteral("1"));
    hub->fncOpenDossier(105, QStringLiteral("Relatie"), QString(), QString());
    QCOMPARE(setting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed")), QStringLiteral("10"));
    QStringList ids;
    for (int n = 1; n <= 10; ++n)
        ids << entry(n).section(QLatin1Char('\t'), 0, 0);
    // 105 has moved from the seventh place to the top, the entries above it have shifted down by
    // one, and the three below it kept their places.
    QCOMPARE(ids, (QStringList{"105", "111", "110", "109", "108", "107", "106", "104", "103", "102"}));
    // The same id of another type is another entry.
    hub->fncAddToMRU(QStringLiteral("111"), QStringLiteral("Project"), QStringLiteral("Dossier 14"));
    hub->fncFillMRU();
    QCOMPARE(entry(1), QStringLiteral("111\tProject\tDossier 14"));
    QCOMPARE(entry(3), QStringLiteral("111\tRelatie\tDossier 12"));

    // The menu shows the descriptions; an emptier list hides the rest.
    QCOMPARE(menu.at(1), std::make_pair(true, QStringLiteral("Dossier 14")));
    // The added entry pushed out 102, so the last one is 103, which was opened with index 4.
    QCOMPARE(menu.at(10), std::make_pair(true, QStringLiteral("Dossier 4")));
    // Only the counter is lowered; Index3 to Index10 remain stored. The menu must go by the
    // counter and hide them.
    setSetting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed"), QStringLiteral("2"));
    hub->fncFillMRU();
    QCOMPARE(menu.at(2).first, true);
    QCOMPARE(menu.at(3), std::make_pair(false, QString()));

    // A click on an entry opens its dossier.
    m_log.clear();
    // The second entry is 105 Relatie. The policy is still "always", so a new window opens
    // although 105 is open, and with thirteen controls made before it gets index 14.
    hub->mnuMRU_Click(2);
    QVERIFY(m_log.contains(QStringLiteral("14:longId=105")));
    QVERIFY(m_log.contains(QStringLiteral("14:DossierType=Relatie")));
}

// A dossier that does not exist opens nothing on any road: no empty cover
// sheet, no entry in the recent list, and the user hears which one.
void tst_DossierHub::missingDossierOpensNothing()
{
    const auto hub = makeHub();
    setSetting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed"), QStringLiteral("1"));
    // A recent entry for a dossier that does not exist, to be clicked below.
    setSetting(QStringLiteral("MRU"), QStringLiteral("Index1"), QStringLiteral("987654\tRelatie\tWeg"));
    ScriptedPrompts prompts;
    hub->setPromptService(prompts);
    // The message names the type by its description, Relaties, not by the key Relatie that the
    // calls pass.
    const QString said = QStringLiteral("Dossier 987654 van het type Relaties bestaat niet.");
    QCOMPARE(hub->fncOpenDossier(987654, QStringLiteral("Relatie"), QString(), QString()), DossierHub::kNotOpened);
    QCOMPARE(hub->fncWhyNotOpened(), said);
    hub->glbSearchForm_RecordSelected(QStringLiteral("987654"), QStringLiteral("Relatie"));
    hub->glbWorkLoad_EvOpenDossier(QStringLiteral("987654"), QStringLiteral("Relatie"), QString());
    hub->EvOpenDossier(1, 12, 987654, QStringLiteral("Relatie"));
    hub->mnuMRU_Click(1);
    QCOMPARE(hub->openDossierCount(), 0);
    QVERIFY(m_log.isEmpty());
    // One message for each of the five attempts: the direct call, the search list, the work load,
    // a request from another window and the recent menu.
    QCOMPARE(prompts.shown().size(), 5);
    for (const ScriptedPrompts::Shown &shown : prompts.shown())
        QCOMPARE(shown.text, said);
    // Clicking an entry that leads nowhere leaves the recent list as it was: the entry is neither
    // removed nor moved.
    QCOMPARE(setting(QStringLiteral("MRU"), QStringLiteral("NumberOfUsed")), QStringLiteral("1"));
    QCOMPARE(setting(QStringLiteral("MRU"), QStringLiteral("Index1")), QStringLiteral("987654\tRelatie\tWeg"));
    // One that exists still opens, and clears the reason.
    QCOMPARE(hub->fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString()), 0);
    QCOMPARE(hub->fncWhyNotOpened(), QString());
    QCOMPARE(hub->openDossierCount(), 1);
}

void tst_DossierHub::copyListRoundTrip()
{
    const QString section = QStringLiteral("DTCList");
    {
        const auto hub = makeHub();
        // The description contains a tab, the character that separates the stored fields. It is
        // the last field, so everything after the third tab is read back as the description.
        hub->EvMarkDossierForCopy(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen\tB.V."));
        // The same dossier marked from another window, and once more from the search list below.
        // Id and type decide, so the list stays at two and the first description is kept.
        hub->EvMarkDossierForCopy(2, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
        hub->glbSearchForm_MarkForCopy(QStringLiteral("13"), QStringLiteral("Project"));
        hub->glbSearchForm_MarkForCopy(QStringLiteral("12"), QStringLiteral("Relatie"));
        QCOMPARE(hub->glbDossiersToCopy().size(), 2);
        // The search list gives only a key and a type. The external number 13 comes from the
        // dossier's row in the database, and the description stays empty.
        QCOMPARE(hub->glbDossiersToCopy().at(1), (clsDossierToCopy{13, 13, QStringLiteral("Project"), QString()}));
        hub->fncSaveCopyList();
    }
    QCOMPARE(setting(section, QStringLiteral("Counter")), QStringLiteral("2"));
    QCOMPARE(setting(section, QStringLiteral("DTC1")), QStringLiteral("12\t4711\tRelatie\tJansen\tB.V."));
    // A damaged entry costs only itself.
    setSetting(section, QStringLiteral("Counter"), QStringLiteral("3"));
    // The id "x" is no number. The counter says three, but only the two sound entries may be
    // loaded.
    setSetting(section, QStringLiteral("DTC3"), QStringLiteral("x\t1\tRelatie\t"));

    const auto hub = makeHub();
    hub->fncLoadCopyList();
    QCOMPARE(hub->glbDossiersToCopy(),
             (QList<clsDossierToCopy>{{12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen\tB.V.")},
                                      {13, 13, QStringLiteral("Project"), QString()}}));
    // The stored list stays while the program runs: a session killed now
    // still finds it at the next start.
    QCOMPARE(setting(section, QStringLiteral("DTC1")), QStringLiteral("12\t4711\tRelatie\tJansen\tB.V."));
    // A mark is kept at once, behind the others.
    hub->glbSearchForm_MarkForCopy(QStringLiteral("14"), QStringLiteral("Project"));
    QCOMPARE(setting(section, QStringLiteral("Counter")), QStringLiteral("3"));
    // The new mark takes the third place, where the damaged entry stood. The fields are id,
    // external number, type and description, here an empty one.
    QCOMPARE(setting(section, QStringLiteral("DTC3")), QStringLiteral("14\t14\tProject\t"));

    // An empty list at shut-down leaves no section behind.
    hub->releaseCopyList();
    hub->fncSaveCopyList();
    QCOMPARE(setting(section, QStringLiteral("Counter")), QString());
    QCOMPARE(setting(section, QStringLiteral("DTC1")), QString());
}

void tst_DossierHub::copyToLocal_data()
{
    QTest::addColumn<bool>("window");
    QTest::addColumn<bool>("copiedAll");
    QTest::addColumn<bool>("kept");
    // Refused, cancelled, failed part-way: the window says not all was
    // copied, and the list waits for the next start.
    QTest::newRow("no window: the list is kept, nothing said") << false << false << true;
    QTest::newRow("not everything copied: the list is kept") << true << false << true;
    QTest::newRow("everything copied: the list goes") << true << true << false;
}

void tst_DossierHub::copyToLocal()
{
    QFETCH(bool, window);
    QFETCH(bool, copiedAll);
    QFETCH(bool, kept);
    const QString section = QStringLiteral("DTCList");
    ScriptedPrompts prompts;
    const auto hub = makeHub();
    hub->glbSearchForm_MarkForCopy(QStringLiteral("13"), QStringLiteral("Project"));
    // Marked, then written over by another program's list: the copy keeps
    // the list it copies.
    setSetting(section, QStringLiteral("Counter"), QString());

    QStringList calls;
    if (window) {
        DossierHub::Seams seams;
        // The window is made only when the hub asks for it, and writes to calls, which outlives
        // it. The result is fixed here, before the copying starts.
        seams.copyToLocal = [&calls, copiedAll] {
            auto made = std::make_unique<FakeCopyWindow>(&calls);
            made->m_copiedAll = copiedAll;
            return made;
        };
        hub->setSeams(seams);
    }
    hub->fncCopyDossiersToLocal();
    QCOMPARE(prompts.shown().size(), 0);
    // The window must know the context, the dossiers and the database name before fncCopyDossiers
    // runs, and it is shown last.
    if (window)
        QCOMPARE(calls, (QStringList{"Context", "DossiersToCopy=1",
                                     "DbName=ArchivonLocalDb", "fncCopyDossiers", "showModal"}));
    // The counter was wiped above, so finding "1" proves that the hub stored its list again and
    // did not merely leave it alone.
    QCOMPARE(setting(section, QStringLiteral("Counter")), kept ? QStringLiteral("1") : QString());
    QCOMPARE(hub->glbDossiersToCopy().size(), kept ? 1 : 0);
}

void tst_DossierHub::waitingDocuments_data()
{
    QTest::addColumn<QList<int>>("answers");
    QTest::addColumn<qint32>("storeResult");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("waiting");
    // Stands for thrown away only. A copy that was stored disappears as well, which the check on
    // the program's own file works out from stored and waiting.
    QTest::addColumn<bool>("deleted");

    const int Y = prompt::Yes;
    const int N = prompt::No;
    QTest::newRow("yes: handed to the dossier") << QList<int>{Y} << 0 << true << false << false;
    // The second question asks whether the documents go in another dossier; Yes to it keeps them
    // waiting.
    QTest::newRow("no, then another dossier: they wait") << QList<int>{N, Y} << 0 << false << true << false;
    QTest::newRow("no and no: thrown away") << QList<int>{N, N} << 0 << false << false << true;
    // A No that would follow must not be taken for the second answer.
    QTest::newRow("no answer: they wait") << QList<int>{prompt::Cancel, N} << 0 << false << true << false;
    // The control is asked to store but answers -1, so the hub must treat the documents as not
    // handed over and keep them.
    QTest::newRow("yes, but no window took them") << QList<int>{Y} << -1 << true << true << false;
}

void tst_DossierHub::waitingDocuments()
{
    QFETCH(QList<int>, answers);
    QFETCH(qint32, storeResult);
    QFETCH(bool, stored);
    QFETCH(bool, waiting);
    QFETCH(bool, deleted);

    QString temp;
    // One file goes in the program's own temporary folder and one in a folder it does not own,
    // because only the first is the program's to delete.
    QCOMPARE(FileHandling::fncGetTempPath(temp), 0);
    const QString ours = temp + QStringLiteral("scan1.tif");
    QTemporaryDir elsewhere;
    const QString theirs = elsewhere.filePath(QStringLiteral("scan2.tif"));
    // Each of its own size, which the question names.
    for (const QString &path : {ours, theirs}) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(path == ours ? 1536 : 3));
    }
    m_state.glbDocumentsWaiting = true;
    m_state.glbWaitingFiles = {ours, theirs};

    const auto hub = makeHub();
    // Set before the opening, as that is when the control gets its script.
    m_script.storeResult = storeResult;
    hub->fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString());
    m_log.clear();
    ScriptedPrompts prompts;
    // The hub still holds the service that was installed when it was made, so the new one has to
    // be handed to it.
    hub->setPromptService(prompts);
    for (const int answer : answers)
        prompts.answerNext(answer);
    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));

    // Every file is named by its full path: a command file may name any.
    QCOMPARE(prompts.shown().first().text,
             QStringLiteral("Wilt u de op te bergen documenten in dossier Jansen opslaan?\n\n%1 (%2)\n%3 (%4)")
                 .arg(ours, DocumentSizeLimit::fncSizeText(1536), theirs, DocumentSizeLimit::fncSizeText(3)));
    QVERIFY(DocumentSizeLimit::fncSizeText(1536).contains(QLatin1String("kB"), Qt::CaseInsensitive));
    QCOMPARE(prompts.shown().first().title, QStringLiteral("Bevestigen opslaan documenten"));
    // The log gives the two files in the order in which they were handed over, in a single call.
    // Where the answer was No or Cancel there must be no such call.
    QCOMPARE(m_log.contains(QStringLiteral("1:Store(%1,%2||1)").arg(ours, theirs)), stored);
    QCOMPARE(m_state.glbDocumentsWaiting, waiting);
    QCOMPARE(m_state.glbWaitingFiles.size(), waiting ? 2 : 0);
    QVERIFY(!m_state.glbWaitingRename);
    // The program's own copy goes once it is in the dossier, or thrown
    // away; only the program's own files are its to delete.
    QCOMPARE(QFile::exists(ours), !deleted && !(stored && !waiting));
    QVERIFY(QFile::exists(theirs));

    // Nothing is asked while nothing waits.
    prompts.clear();
    // After some rows the two files are still listed, so this also shows that the flag alone is
    // enough to stop the offer.
    m_state.glbDocumentsWaiting = false;
    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QVERIFY(prompts.shown().isEmpty());
}

void tst_DossierHub::noTwiceNamesTheOnlyCopies_data()
{
    QTest::addColumn<bool>("ownCopy");
    QTest::addColumn<bool>("elsewhere");
    QTest::addColumn<int>("language");
    QTest::addColumn<int>("answer"); // to the question about another dossier
    QTest::addColumn<QString>("asked"); // %C: the copy's name

    const QString another = QStringLiteral("Wilt u de op te bergen documenten in een ander dossier opslaan?");
    const QString named = another
        + QStringLiteral("\n\nVan deze documenten heeft alleen Archivon nog een kopie:\n%C\n\n"
                         "Ja: de documenten blijven wachten tot u een ander dossier kiest.\n"
                         "Nee: deze kopieën worden verwijderd en zijn daarna nergens meer te vinden.");
    const int N = prompt::No;
    QTest::newRow("the only copy: No says it deletes it") << true << false << int(clsTranslate::Dutch) << N << named;
    QTest::newRow("the only copy: Yes keeps it waiting")
        << true << false << int(clsTranslate::Dutch) << int(prompt::Yes) << named;
    // chopped(1) takes off the full stop, because with documents elsewhere the last sentence goes
    // on to say what happens to those.
    QTest::newRow("the only copy and a document elsewhere: No lets the other go")
        << true << true << int(clsTranslate::Dutch) << N
        << named.chopped(1)
            + QStringLiteral("; de andere documenten blijven waar ze staan en worden niet meer aangeboden.");
    // Nothing would be lost here, as the document stays where it is, so the short question without
    // the warning is enough.
    QTest::newRow("a document elsewhere only: the question as it was")
        << false << true << int(clsTranslate::Dutch) << N << another;
    QTest::newRow("in English")
        << true << false << int(clsTranslate::English) << N
        << QStringLiteral("Would you like to store the documents to be filed in another case file?\n\nOnly Archivon still "
                          "has a copy of these documents:\n%C\n\nYes: the documents keep waiting until you choose "
                          "another dossier.\nNo: these copies are deleted and can then no longer be found anywhere.");
}

// "No" to this dossier and "No" to another throws the documents away: the
// person is never led to delete the only copy of a text (an add-in's copy
// of a document never saved) unawares. The question names such copies and
// says what each answer does with them.
void tst_DossierHub::noTwiceNamesTheOnlyCopies()
{
    QFETCH(bool, ownCopy);
    QFETCH(bool, elsewhere);
    QFETCH(int, language);
    QFETCH(int, answer);
    QFETCH(QString, asked);

    QString waitingFolder;
    QCOMPARE(FileHandling::fncGetWaitingPath(waitingFolder), 0);
    // The canonical path is used because the question must name the file exactly as the program
    // lists it, even if the temporary directory is reached through a link.
    const QString copy = QFileInfo(waitingFolder).canonicalFilePath() + QStringLiteral("/Naamloos 1.odt");
    QTemporaryDir other;
    const QString theirs = QFileInfo(other.path()).canonicalFilePath() + QStringLiteral("/brief.pdf");
    QVERIFY(writeTestFile(copy) && writeTestFile(theirs));
    QStringList waiting;
    if (ownCopy)
        waiting << copy;
    if (elsewhere)
        waiting << theirs;
    // The default state has no translator; this one gives the question its language and belongs to
    // the state.
    m_state.glbTranslate = std::make_unique<clsTranslate>();
    m_state.glbTranslate->setLanguage(language);
    WaitingDocuments::fncAdd(m_state, waiting);

    const auto hub = makeHub();
    hub->fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString());
    ScriptedPrompts prompts;
    hub->setPromptService(prompts);
    prompts.answerNext(prompt::No);
    prompts.answerNext(answer);
    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));

    QCOMPARE(prompts.shown().size(), 2);
    // Works on a copy, since replace changes the string it is called on. %C is filled in here
    // because the path is known only at run time.
    QCOMPARE(prompts.shown().at(1).text, QString(asked).replace(QLatin1String("%C"), copy));
    const bool thrownAway = answer == prompt::No;
    QCOMPARE(m_state.glbWaitingFiles, thrownAway ? QStringList() : waiting);
    // In the row without an own copy the file exists but was not handed over, so it must survive
    // the second No as well.
    QCOMPARE(QFile::exists(copy), !(ownCopy && thrownAway));
    QVERIFY(QFile::exists(theirs)); // never the program's to delete
    if (thrownAway)
        return;
    // Kept for another dossier: this one does not ask again when the focus
    // comes back to it, another dossier does.
    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.shown().size(), 2);
    QCOMPARE(hub->fncOpenDossier(13, QStringLiteral("Relatie"), QString(), QString()), 0);
    prompts.answerNext(prompt::No);
    prompts.answerNext(prompt::Yes);
    // No to Bakker and Yes to another dossier: two more questions, which makes four, and the
    // documents go on waiting.
    hub->EvfncGotFocus(2, 13, 4712, QStringLiteral("Relatie"), QStringLiteral("Bakker"));
    QCOMPARE(prompts.shown().size(), 4);
    QVERIFY(prompts.shown().at(2).text.contains(QLatin1String("Bakker")));
}

namespace {

// Answers from a script and lets the focus come back while each question
// is open, as the dossier window's does when a message box closes.
class FocusReturningPrompts final : public PromptService {
public:
    std::function<void()> whileAsked;
    QList<int> answers;
    QStringList asked;

    int msgBox(const QString &text, int style, const QString &) override
    {
        asked << text;
        // Runs before the answer is taken. If the hub asked again from inside, that question would
        // be added to asked and would use up the first answer, and the size checks would show it.
        if (whileAsked)
            whileAsked();
        // When the script is used up, the default answer of the message's own style is given, so a
        // plain notice needs no entry.
        return answers.isEmpty() ? prompt::defaultAnswer(style) : answers.takeFirst();
    }
    QString inputBox(const QString &, const QString &, const QString &defaultText, bool *accepted) override
    {
        if (accepted)
            *accepted = true;
        return defaultText;
    }
};

} // namespace

void tst_DossierHub::waitingDocumentsAreOfferedOnce_data()
{
    QTest::addColumn<bool>("duringQuestion");
    QTest::addColumn<bool>("duringStore");
    QTest::addColumn<bool>("handedOverMeanwhile");

    QTest::newRow("the focus comes back while the question is open") << true << false << false;
    QTest::newRow("the focus comes back while the store runs") << false << true << false;
    // The only row with two interruptions, so focusBack runs twice and hands over the third
    // document twice.
    QTest::newRow("both, and a third document is handed over meanwhile") << true << true << true;
}

// The question and the store let events through: a focus that comes back
// meanwhile must neither ask again nor store the same documents again, and
// a document handed over meanwhile keeps waiting for its own offer.
void tst_DossierHub::waitingDocumentsAreOfferedOnce()
{
    QFETCH(bool, duringQuestion);
    QFETCH(bool, duringStore);
    QFETCH(bool, handedOverMeanwhile);

    // Nothing is written at these paths: the fake control only logs the names it is given.
    const QString a = m_dir->filePath(QStringLiteral("brief.odt"));
    const QString b = m_dir->filePath(QStringLiteral("Untitled 1.pdf"));
    const QString c = m_dir->filePath(QStringLiteral("later.pdf"));
    WaitingDocuments::fncAdd(m_state, {a, b});
    const auto hub = makeHub();
    hub->fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString());
    FocusReturningPrompts prompts;
    // One answer is for the offer itself. The second serves the later offer of the third document,
    // or an unwanted repeat, which the count of questions would then show.
    prompts.answers = {prompt::Yes, prompt::Yes};
    hub->setPromptService(prompts);
    const auto focusBack = [&] {
        hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
        if (handedOverMeanwhile)
            WaitingDocuments::fncAdd(m_state, {c});
    };
    if (duringQuestion)
        prompts.whileAsked = focusBack;
    // The cast holds because makeHub makes nothing but FakeDossierControl. Index 1 is the first
    // dossier of a new hub.
    auto *control = static_cast<FakeDossierControl *>(hub->ctrlDossierForm(1));
    if (duringStore)
        control->script().whileStoring = focusBack;
    m_log.clear();

    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.asked.size(), 1);
    // Exactly one store with the two documents of the offer; the one that came in meanwhile must
    // not slip into it.
    QCOMPARE(m_log.filter(QStringLiteral("Store(")), QStringList{QStringLiteral("1:Store(%1,%2||1)").arg(a, b)});
    QCOMPARE(m_state.glbWaitingFiles, handedOverMeanwhile ? QStringList{c} : QStringList());
    QCOMPARE(m_state.glbDocumentsWaiting, handedOverMeanwhile);

    // The next focus offers what still waits, and only that.
    prompts.whileAsked = nullptr;
    control->script().whileStoring = nullptr;
    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.asked.size(), handedOverMeanwhile ? 2 : 1);
    if (handedOverMeanwhile)
        QCOMPARE(m_log.filter(QStringLiteral("Store(")).last(), QStringLiteral("1:Store(%1||1)").arg(c));
    QVERIFY(!m_state.glbDocumentsWaiting);
}

// A dossier that shows its cover sheet takes nothing: the user is told to
// pick a tab and can, for the question does not come back at every focus;
// once a tab of documents shows, the documents are offered once more.
void tst_DossierHub::coverSheetWaitsForADocumentTab()
{
    const QString a = m_dir->filePath(QStringLiteral("brief.odt"));
    WaitingDocuments::fncAdd(m_state, {a});
    // The control shows no documents tab from the moment it opens.
    m_script.documentTab = false;
    const auto hub = makeHub();
    hub->fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString());
    FakeDossierControl *control = static_cast<FakeDossierControl *>(hub->ctrlDossierForm(1));
    FocusReturningPrompts prompts;
    prompts.answers = {prompt::Yes, prompt::Yes};
    // The message that follows the answer hands the focus back.
    prompts.whileAsked = [&] { hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen")); };
    hub->setPromptService(prompts);
    m_log.clear();

    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.asked.size(), 1);
    // The hub did hand the document to the control, which took nothing; the document must
    // therefore still be waiting.
    QCOMPARE(m_log.filter(QStringLiteral("Store(")).size(), 1);
    QVERIFY(m_state.glbDocumentsWaiting);
    QCOMPARE(m_state.glbWaitingFiles, QStringList{a});
    // Focus after focus on the cover sheet: nothing is asked.
    for (int i = 0; i < 3; ++i)
        hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.asked.size(), 1);

    // The user picks a tab: the window reports it, and the offer comes.
    control->script().documentTab = true;
    hub->EvfncGotFocus(1, 12, 4711, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.asked.size(), 2);
    QCOMPARE(m_log.filter(QStringLiteral("Store(")).size(), 2);
    QVERIFY(!m_state.glbDocumentsWaiting);
    QVERIFY(m_state.glbWaitingFiles.isEmpty());
}

void tst_DossierHub::documentsNotStoredKeepWaiting_data()
{
    // An empty text is the case without a fault; the other words are compared in the test to
    // prepare the files or the store.
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QStringList>("stored"); // of brief.odt and nota.pdf

    QTest::newRow("every document stored") << "" << QStringList{"brief", "nota"};
    QTest::newRow("the store fails as a whole: no store is set") << "no store" << QStringList();
    QTest::newRow("one document refused: gone meanwhile") << "gone" << QStringList{"brief"};
    QTest::newRow("one document refused: a link in its place") << "link" << QStringList{"brief"};
    QTest::newRow("the store refuses a link in place of today's folder") << "planted" << QStringList();
}

// Yes to the offer, and a store that fails as a whole or refuses some of
// the documents: what was stored waits no more, what was not keeps
// waiting (its file where it was), the person hears which, and the next
// dossier, not the one that refused them, is offered those alone.
void tst_DossierHub::documentsNotStoredKeepWaiting()
{
    QFETCH(QString, fault);
    QFETCH(QStringList, stored);

    const QString store = m_dir->filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(store));
    // The real store is used in this test and takes its folder from this setting, so an empty
    // DocumentPath makes it fail as a whole.
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"),
                                 fault == QLatin1String("no store") ? QString() : store));
    const QString brief = m_dir->filePath(QStringLiteral("in/brief.odt"));
    const QString nota = m_dir->filePath(QStringLiteral("in/nota.pdf"));
    QVERIFY(QDir().mkpath(QFileInfo(brief).path()));
    QVERIFY(writeTestFile(brief, "brief") && writeTestFile(nota, "%PDF nota"));
    const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(elsewhere));
    // A link named after today, such as 20240131 for the last day of January 2024, stands where
    // the store wants its folder for the day and leads out of the store.
    if (fault == QLatin1String("planted"))
        QVERIFY(QFile::link(elsewhere, store + QLatin1Char('/') + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))));
    // Both files exist when they are handed over. The faults below change nota.pdf only after
    // that, so the store meets something other than what was offered.
    WaitingDocuments::fncAdd(m_state, {brief, nota});
    if (fault == QLatin1String("gone"))
        QVERIFY(QFile::remove(nota));
    if (fault == QLatin1String("link")) {
        QVERIFY(QFile::remove(nota));
        QVERIFY(writeTestFile(elsewhere + QStringLiteral("/geheim.pdf"), "secret"));
        // The name stays the same but now leads to another file. Its content must not end up in
        // the dossier under the name nota.
        QVERIFY(QFile::link(elsewhere + QStringLiteral("/geheim.pdf"), nota));
    }

    // The store and the view are declared before the hub and so outlive it, as the controls refer
    // to the view.
    ArchivonDocumentStore documents;
    ScriptedPrompts prompts;
    DocumentView view(prompts);
    view.setDocumentStore(&documents);
    view.setContext({.connection = m_db->connection()});
    QCOMPARE(view.OpenOrCreate(QStringLiteral("Relatie;TabId;7"), QStringLiteral("Post"), QString(), QString(), QString()),
             0);
    DossierHub::Seams seams;
    // Every control the hub makes works on this one view. The second dossier opened below uses it
    // too, but stores nothing in it.
    seams.makeControl = [&view](qint32) { return std::make_unique<ViewControl>(view); };
    DossierHub hub(m_state, m_cabinets, prompts, seams);
    QCOMPARE(hub.fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString()), 0);
    prompts.answerNext(prompt::Yes);
    hub.EvfncGotFocus(1, 12, 12, QStringLiteral("Relatie"), QStringLiteral("Jansen"));

    QStringList names;
    for (const DocumentTreeNode &item : view.items())
        names << item.description;
    // Sorted so that the comparison does not depend on the order of the view. The description is
    // the file name without its extension.
    names.sort();
    QCOMPARE(names, stored);
    // What must still wait is worked out as the rest of stored, in the order in which the files
    // were handed over.
    QStringList waiting;
    if (!stored.contains(QStringLiteral("brief")))
        waiting << brief;
    if (!stored.contains(QStringLiteral("nota")))
        waiting << nota;
    QCOMPARE(m_state.glbWaitingFiles, waiting);
    QCOMPARE(m_state.glbDocumentsWaiting, !waiting.isEmpty());
    QCOMPARE(QFileInfo::exists(brief), true);
    // Nothing went where the link leads.
    QCOMPARE(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
             fault == QLatin1String("link") ? QStringList{"geheim.pdf"} : QStringList());
    const QString told = prompts.shown().isEmpty() ? QString() : prompts.shown().last().text;
    if (waiting.isEmpty()) {
        QVERIFY2(!told.contains(QStringLiteral("niet opgeslagen")), qPrintable(told));
        return;
    }
    // Which keep waiting, after the store said why.
    QVERIFY2(told.startsWith(QStringLiteral("Deze documenten zijn niet opgeslagen")), qPrintable(told));
    for (const QString &file : waiting)
        QVERIFY2(told.contains(file), qPrintable(told));
    // The last message lists what keeps waiting; the one before it must give the reason. With
    // fewer than two messages the list stays empty and the next check fails.
    const QStringList why = prompts.shown().size() >= 2 ? QStringList{prompts.shown().at(prompts.shown().size() - 2).text}
                                                         : QStringList();
    QCOMPARE(why.size(), 1);
    // The reason must name the folder for the day, so that the person knows where the obstacle is.
    if (fault == QLatin1String("planted"))
        QVERIFY2(why.first().contains(QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))), qPrintable(why.first()));

    // The focus that comes back to this dossier asks nothing again; the
    // next dossier is offered what still waits, and only that.
    prompts.clear();
    hub.EvfncGotFocus(1, 12, 12, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.shown().size(), 0);
    QCOMPARE(hub.fncOpenDossier(13, QStringLiteral("Relatie"), QString(), QString()), 0);
    // No to this dossier and Yes to another: the documents stay as they are, and the first
    // question can be compared.
    prompts.answerNext(prompt::No);
    prompts.answerNext(prompt::Yes);
    hub.EvfncGotFocus(2, 13, 13, QStringLiteral("Relatie"), QStringLiteral("Jansen"));
    QCOMPARE(prompts.shown().first().text,
             QStringLiteral("Wilt u de op te bergen documenten in dossier Jansen opslaan?\n\n%1")
                 .arg(WaitingDocuments::fncListWithSizes(waiting)));
    QCOMPARE(m_state.glbWaitingFiles, waiting);
}

// The offer of two handed-over documents as a program of its own, killed
// before each of its statements in turn: each document is stored once or
// not at all (its file still where it was, to be handed over again),
// never twice.
void tst_DossierHub::killedOfferStoresEachDocumentOnce()
{
    const QString store = m_dir->filePath(QStringLiteral("store"));
    QVERIFY(QDir().mkpath(store));
    clsSettings settings;
    settings.setDbConnection(m_db->connection());
    QVERIFY(settings.SaveSetting(QStringLiteral("Storage"), QStringLiteral("DocumentPath"), store));
    const QString a = m_dir->filePath(QStringLiteral("in/brief.odt"));
    const QString b = m_dir->filePath(QStringLiteral("in/Untitled 1.pdf"));
    QVERIFY(QDir().mkpath(QFileInfo(a).path()));
    QVERIFY(writeTestFile(a, "brief") && writeTestFile(b, "%PDF untitled"));

    // Reads the dossier back through a view of its own, so it sees what reached the database. A
    // view that does not open gives the word "unreadable", which matches neither document and so
    // fails the count in the loop.
    const auto storedIn = [&](const QString &key) {
        DocumentView view(PromptService::instance());
        view.setContext({.connection = m_db->connection()});
        QStringList names;
        if (view.OpenOrCreate(key, key, QString(), QString(), QString()) != 0)
            return QStringList{QStringLiteral("unreadable")};
        for (const DocumentTreeNode &item : view.items())
            names << item.description;
        names.sort();
        return names;
    };
    // Starts the child on the same database with the two files. With killBefore at 0 it runs to
    // its end; any higher number ends it just before that statement.
    const auto run = [&](const QString &key, qint64 killBefore) {
        QStringList arguments{m_db->connection().databaseName(), key, a, b};
        if (killBefore > 0)
            arguments << QStringLiteral("--kill-before") << QString::number(killBefore);
        return runChild(QStringLiteral(HANDOVER_CHILD), arguments);
    };

    // The undisturbed run comes first: it proves that the offer works and gives the number of
    // statements, which is the number of places to kill at.
    const ChildRun whole = run(QStringLiteral("Relatie;TabId;1"), 0);
    QVERIFY2(!whole.killed && whole.result == QLatin1String("0") && whole.statements > 0, qPrintable(whole.output));
    // Capitals sort before small letters, so "Untitled 1" comes first.
    QCOMPARE(storedIn(QStringLiteral("Relatie;TabId;1")), (QStringList{QStringLiteral("Untitled 1"), QStringLiteral("brief")}));

    int none = 0;
    int some = 0;
    for (qint64 point = 1; point <= whole.statements; ++point) {
        // Every run gets a key of its own, 101, 102 and so on, so that documents left by an
        // earlier run cannot be counted as this one's.
        const QString key = QStringLiteral("Relatie;TabId;%1").arg(100 + point);
        const ChildRun killed = run(key, point);
        const QString where = QStringLiteral("killed before statement %1 of %2").arg(point).arg(whole.statements);
        // A child that ended by itself would make the checks below say nothing about an
        // interruption.
        QVERIFY2(killed.killed, qPrintable(where + QLatin1Char(' ') + killed.output));
        const QStringList names = storedIn(key);
        // At most one of each, and nothing else: the total must equal the two counts together, so
        // a strange or half-written name fails as well.
        QVERIFY2(names.count(QStringLiteral("brief")) <= 1 && names.count(QStringLiteral("Untitled 1")) <= 1
                     && names.size() == names.count(QStringLiteral("brief")) + names.count(QStringLiteral("Untitled 1")),
                 qPrintable(where + QStringLiteral(": ") + names.join(QLatin1Char(','))));
        (names.isEmpty() ? none : some) += 1;
        // The originals must be there after every kill, as a document that was not stored has to
        // be handed over again.
        QVERIFY2(QFileInfo::exists(a) && QFileInfo::exists(b), qPrintable(where));
    }
    // Both outcomes must occur over the run. If every kill had left nothing, or every one
    // something, the moment of storing itself would not have been covered.
    QVERIFY(none > 0 && some > 0);
}

void tst_DossierHub::dossierControlEventsReachTheHub()
{
    QList<FakeWindow *> windows;
    DossierHub::Seams seams;
    // Here the real control is used and only its window is a fake. The list keeps bare pointers
    // for sending events; it does not own the windows.
    seams.makeControl = DossierFormControl::factory([&windows]() -> DossierWindow * {
        windows << new FakeWindow;
        return windows.last();
    });
    DossierHub hub(m_state, m_cabinets, PromptService::instance(), seams);
    // Set after the hub was made, which works because the hub looks at the same state. Mode 2 is
    // the one that allows copying to local.
    m_state.glbDbMode = 2;
    hub.fncOpenDossier(12, QStringLiteral("Relatie"), QString(), QString());
    hub.fncOpenDossier(13, QStringLiteral("Relatie"), QString(), QString());
    QCOMPARE(windows.size(), 2);
    QCOMPARE(hub.glbOpenDossiers(), (QList<qint32>{1, 2}));

    // The event carries only the id and the type that matter. The control adds the description by
    // asking the window, "Pietersen", and the external number 13 comes from the database.
    windows.at(1)->events->glbDossierForm_MarkDossierForCopy(13, QStringLiteral("Relatie"), QString());
    QCOMPARE(hub.glbDossiersToCopy(),
             (QList<clsDossierToCopy>{{13, 13, QStringLiteral("Relatie"), QStringLiteral("Pietersen")}}));
    // A dossier asked for from a window opens through the same routine.
    windows.at(0)->events->glbDossierForm_OpenDossier(14, QStringLiteral("Project"));
    QCOMPARE(hub.glbOpenDossiers(), (QList<qint32>{1, 2, 3}));
    QCOMPARE(windows.last()->dossierId, 14);

    // Closing the second window removes its entry, and only its.
    windows.at(1)->Unload();
    QCOMPARE(hub.glbOpenDossiers(), (QList<qint32>{1, 3}));
}

ARCHIVON_TEST_GUI_MAIN(tst_DossierHub)
#include "tst_DossierHub.moc"
