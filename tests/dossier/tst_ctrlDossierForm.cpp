/*
 * Drives a ctrlDossierForm against a fake dossier window and checks what passes between the two in
 * both directions. The control gets its window from a factory, hands over its settings, and relays
 * the window's events to its host as signals. FakeWindow writes each order it receives into a text
 * log, so a test can compare whole sequences instead of single calls. The tests keep every window
 * they hand out alive themselves, which lets them inspect a window after the control has let go of
 * it.
 */
#include "TestMain.h"
#include "clsUserAuth.h"
#include "ctrlDossierForm.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// A dossier window that records what its owner did to it.
class FakeWindow final : public DossierWindow {
public:
    // One entry per logged call, in the order of arrival. Booleans go through arg() and so read 1
    // or 0, for example "WorkLocal=0".
    QStringList calls;
    DossierWindowEvents *events = nullptr;
    DbConnection connection;
    clsUserAuth *userAuth = nullptr;
    qint32 dossierId = 0;
    qint32 madeId = 4711; // the RefId a new dossier gets
    bool refuseClose = false;
    bool released = false;
    QString description = QStringLiteral("Jansen");

    // This call is not logged, so the expected call lists leave open at which moment the control
    // attaches itself.
    void setEvents(DossierWindowEvents *e) override { events = e; }
    void setContext(const AppContext &c) override
    {
        connection = c.connection;
        userAuth = c.userAuth;
        calls << QStringLiteral("Context");
    }
    void setDossierId(qint32 id) override
    {
        dossierId = id;
        calls << QStringLiteral("DossierId=%1").arg(id);
    }
    qint32 DossierId() override { return dossierId; }
    void setDossierType(const QString &t) override { calls << QStringLiteral("DossierType=") + t; }
    void setAllowCopyToLocal(bool b) override { calls << QStringLiteral("AllowCopyToLocal=%1").arg(b); }
    void setWorkLocal(bool b) override { calls << QStringLiteral("WorkLocal=%1").arg(b); }
    void setDossierStatus(const QString &s) override { calls << QStringLiteral("DossierStatus=") + s; }
    void setExternalDossierId(qint32 id) override { calls << QStringLiteral("ExternalDossierId=%1").arg(id); }
    void setExServerActive(bool b) override { calls << QStringLiteral("ExServerActive=%1").arg(b); }
    qint32 OpenDossier(const QString &tab) override
    {
        calls << QStringLiteral("OpenDossier(") + tab + QLatin1Char(')');
        // Only an id of 0 or less counts as a new dossier and receives madeId. A control set to 77
        // still reads 77 after opening, while one left at 0 reads 4711.
        if (dossierId <= 0)
            dossierId = madeId;
        return 0;
    }
    QString Description() override { return description; }
    qint32 fncAddFiles(const QStringList &data, const QString &into, bool rename, QStringList *) override
    {
        calls << QStringLiteral("fncAddFiles(%1,%2,%3)").arg(data.join(QLatin1Char('|')), into).arg(rename);
        return 7;
    }
    bool fncShowsDocumentTab() override { return true; }
    qint32 CopyTolocal(const QString &path) override
    {
        calls << QStringLiteral("CopyTolocal(") + path + QLatin1Char(')');
        return 8;
    }
    qint32 fncRestoreWhenMinimized() override
    {
        calls << QStringLiteral("fncRestoreWhenMinimized");
        return 0;
    }
    void Show() override { calls << QStringLiteral("Show"); }
    void SetFocus() override { calls << QStringLiteral("SetFocus"); }
    bool Unload() override
    {
        calls << QStringLiteral("Unload");
        // A refusal returns before the event is sent, so the control hears nothing of a close that
        // did not happen.
        if (refuseClose)
            return false;
        // The window reports its closing while it closes.
        if (events)
            events->glbDossierForm_Unload();
        return true;
    }
    // Only sets a flag. The object stays in m_windows, so a test can still read its fields after
    // the release.
    void Release() override { released = true; }
};

} // namespace

class tst_ctrlDossierForm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void openHandsOverInOrder();
    void newDossierTakesItsRefId();
    void relaysCarryTheControlsId();
    void documentControlKeys_data();
    void documentControlKeys();
    void hideRefusedKeepsTheWindow();
    void hideClosesAndLetsGo();
    void hostRemovesTheControlOnUnload();
    void removedWhileHoldingAWindow();
    void withoutWindow();

private:
    std::unique_ptr<ctrlDossierForm> makeControl();

    // Owns the windows; the control gets bare pointers. The list also counts how often the factory
    // was asked for a window.
    QList<std::shared_ptr<FakeWindow>> m_windows;
};

void tst_ctrlDossierForm::init()
{
    m_windows.clear();
}

std::unique_ptr<ctrlDossierForm> tst_ctrlDossierForm::makeControl()
{
    // The factory captures the test object, so a control must not ask for a window after the test
    // object is gone. The newest window is the last in the list.
    return std::make_unique<ctrlDossierForm>([this]() -> DossierWindow * {
        m_windows << std::make_shared<FakeWindow>();
        return m_windows.last().get();
    });
}

void tst_ctrlDossierForm::openHandsOverInOrder()
{
    auto control = makeControl();
    control->setLongId(77);
    control->setDossierType(QStringLiteral("Klant"));
    control->setAllowCopyToLocal(true);
    control->setExternalDossierId(1234);
    control->setDossierStatus(QStringLiteral("Nieuw"));
    QCOMPARE(control->OpenDossier(QStringLiteral("Brieven")), 0);
    QCOMPARE(m_windows.size(), 1);
    // The list is compared as a whole, so the order counts: the context comes first and
    // OpenDossier last, when the window has everything it needs. WorkLocal and ExServerActive were
    // not set here and are handed over with their defaults.
    QCOMPARE(m_windows.first()->calls,
             (QStringList{"Context", "DossierId=77", "DossierType=Klant",
                          "AllowCopyToLocal=1", "WorkLocal=0", "DossierStatus=Nieuw", "ExternalDossierId=1234",
                          "ExServerActive=0", "OpenDossier(Brieven)"}));
    QCOMPARE(control->longId(), 77);
    // A status set afterwards does not reach the open window.
    control->setDossierStatus(QStringLiteral("Later"));
    QVERIFY(!m_windows.first()->calls.contains(QStringLiteral("DossierStatus=Later")));

    QCOMPARE(control->Show(), 0);
    QCOMPARE(control->SetFocus(), 0);
    // 7 and 8 are the fake window's own return values, so they show that the control passes the
    // window's result on instead of making up its own.
    QCOMPARE(control->fncStoreDocuments({"a.pdf", "b.pdf"}, QString(), true), 7);
    QCOMPARE(control->CopyTolocal(QStringLiteral("/tmp/x")), 8);
    // The first nine entries belong to the opening checked above. The empty target folder shows as
    // nothing between the two commas, and the rename flag as 1.
    QCOMPARE(m_windows.first()->calls.mid(9),
             (QStringList{"Show", "fncRestoreWhenMinimized", "SetFocus", "fncAddFiles(a.pdf|b.pdf,,1)",
                          "CopyTolocal(/tmp/x)"}));
}

void tst_ctrlDossierForm::newDossierTakesItsRefId()
{
    auto control = makeControl();
    QCOMPARE(control->OpenDossier(), 0);
    // The control had no id, so the window chose 4711 while opening, and the control has to read
    // it back from there. EvUnload must later carry this same id, or the host could not tell which
    // dossier closed.
    QCOMPARE(control->longId(), 4711);
    QSignalSpy unloaded(control.get(), &ctrlDossierForm::EvUnload);
    QCOMPARE(control->Hide(), 0);
    QCOMPARE(unloaded.size(), 1);
    QCOMPARE(unloaded.first().first().toInt(), 4711);
}

void tst_ctrlDossierForm::relaysCarryTheControlsId()
{
    auto control = makeControl();
    control->setLongId(55);
    control->OpenDossier();
    // The test speaks through the pointer the window was given, the same way a window reports to
    // its owner.
    DossierWindowEvents *events = m_windows.first()->events;
    QVERIFY(events == control.get());
    QSignalSpy opened(control.get(), &ctrlDossierForm::EvOpenDossier);
    QSignalSpy focused(control.get(), &ctrlDossierForm::EvfncGotFocus);
    QSignalSpy marked(control.get(), &ctrlDossierForm::EvMarkDossierForCopy);

    events->glbDossierForm_OpenDossier(66, QStringLiteral("Zaak"));
    // The first value is the control's own id, the second the one the window asks for. They differ
    // here, 55 and 66, so that a mix-up would show.
    QCOMPARE(opened.takeFirst(), (QVariantList{55, 66, QStringLiteral("Zaak")}));
    // The description is the cover sheet's at that moment, not the window's
    // argument.
    events->glbDossierForm_fncGotFocus(55, QStringLiteral("Klant"), QStringLiteral("stale"));
    QCOMPARE(focused.takeFirst(), (QVariantList{55, 55, QStringLiteral("Klant"), QStringLiteral("Jansen")}));
    // Changing the text between two events shows that the control asks for it again at each event
    // and keeps no earlier copy.
    m_windows.first()->description = QStringLiteral("Nog niet bekend");
    events->glbDossierForm_MarkDossierForCopy(55, QStringLiteral("Klant"), QStringLiteral("stale"));
    QCOMPARE(marked.takeFirst(), (QVariantList{55, 55, QStringLiteral("Klant"), QStringLiteral("Nog niet bekend")}));
}

void tst_ctrlDossierForm::documentControlKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<qint32>("id"); // 0: nothing is asked of the host
    QTest::newRow("number") << "1234" << 1234;
    // Reading skips the leading blank and stops at the first character that is not a digit, so "
    // 12abc" gives 12.
    QTest::newRow("leading digits") << " 12abc" << 12;
    QTest::newRow("not a number would open a new dossier") << "abc" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-5" << 0;
    // The largest 32-bit number is 2147483647. A larger key is dropped rather than cut down to
    // some other dossier's id.
    QTest::newRow("beyond 32 bits") << "99999999999" << 0;
}

void tst_ctrlDossierForm::documentControlKeys()
{
    QFETCH(QString, key);
    QFETCH(qint32, id);
    auto control = makeControl();
    control->setLongId(55);
    control->OpenDossier();
    QSignalSpy opened(control.get(), &ctrlDossierForm::EvOpenDossier);
    m_windows.first()->events->glbDossierForm_EvOpenDossier(key, QStringLiteral("Zaak"));
    // Id 0 stands for a key that must be swallowed: no signal at all, not a signal with id 0.
    if (id == 0) {
        QVERIFY(opened.isEmpty());
        return;
    }
    // Both ids come from the key. The control's own 55 is not sent here, unlike in the plain
    // OpenDossier relay.
    QCOMPARE(opened.takeFirst(), (QVariantList{id, id, QStringLiteral("Zaak")}));
}

void tst_ctrlDossierForm::hideRefusedKeepsTheWindow()
{
    auto control = makeControl();
    control->OpenDossier();
    FakeWindow *window = m_windows.first().get();
    window->refuseClose = true;
    QSignalSpy unloaded(control.get(), &ctrlDossierForm::EvUnload);
    // A refused close returns -1 and leaves the control attached to the same window, so that a
    // later Hide can try again.
    QCOMPARE(control->Hide(), -1);
    QVERIFY(unloaded.isEmpty());
    QCOMPARE(control->glbDossierForm(), window);
    QVERIFY(!window->released);
    // The user fills in the key; now it closes.
    window->refuseClose = false;
    QCOMPARE(control->Hide(), 0);
    QCOMPARE(unloaded.size(), 1);
}

void tst_ctrlDossierForm::hideClosesAndLetsGo()
{
    auto control = makeControl();
    clsUserAuth rights;
    control->setContext({.userAuth = &rights});
    control->OpenDossier();
    FakeWindow *window = m_windows.first().get();
    QVERIFY(window->userAuth);
    QSignalSpy unloaded(control.get(), &ctrlDossierForm::EvUnload);
    QCOMPARE(control->Hide(), 0);
    QCOMPARE(unloaded.size(), 1);
    QVERIFY(window->released);
    // The fake changes these fields only in setEvents and setContext, so the control has to call
    // both with empty values before it lets the window go.
    QVERIFY(!window->events);
    QVERIFY(!window->userAuth);
    QVERIFY(window->connection.isNull());
    QVERIFY(!control->glbDossierForm());
    // The copy window reuses the control for the next dossier.
    control->setLongId(0);
    QCOMPARE(control->OpenDossier(), 0);
    // The second opening asks the factory for a fresh window; the released one is not used again.
    QCOMPARE(m_windows.size(), 2);
}

void tst_ctrlDossierForm::hostRemovesTheControlOnUnload()
{
    auto control = makeControl();
    control->OpenDossier();
    FakeWindow *window = m_windows.first().get();
    ctrlDossierForm *raw = control.release();
    // Signal and slot share a thread, so the slot runs inside Hide and deletes the control while
    // Hide is still on the stack. Once the signal is out, Hide may not touch its members. The
    // window must be released all the same.
    connect(raw, &ctrlDossierForm::EvUnload, this, [raw] { delete raw; });
    QCOMPARE(raw->Hide(), 0);
    QVERIFY(window->released);
}

void tst_ctrlDossierForm::removedWhileHoldingAWindow()
{
    auto control = makeControl();
    control->OpenDossier();
    FakeWindow *window = m_windows.first().get();
    QSignalSpy unloaded(control.get(), &ctrlDossierForm::EvUnload);
    // Destroying the control closes and releases the window but sends no EvUnload, because a host
    // that removes the control needs no word of it.
    control.reset();
    QVERIFY(window->calls.contains(QStringLiteral("Unload")));
    QVERIFY(window->released);
    QVERIFY(unloaded.isEmpty());
}

void tst_ctrlDossierForm::withoutWindow()
{
    // A factory may return null. Opening and the two copy calls then report -1, while Show, Hide
    // and SetFocus have nothing to do and return 0.
    ctrlDossierForm control([]() -> DossierWindow * { return nullptr; });
    QCOMPARE(control.OpenDossier(), -1);
    QCOMPARE(control.Show(), 0);
    QCOMPARE(control.Hide(), 0);
    QCOMPARE(control.SetFocus(), 0);
    QVERIFY(control.Description().isEmpty());
    QCOMPARE(control.fncStoreDocuments({"a"}), -1);
    QCOMPARE(control.CopyTolocal(QStringLiteral("/tmp")), -1);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_ctrlDossierForm)
#include "tst_ctrlDossierForm.moc"
