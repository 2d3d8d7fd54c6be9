/*
 * Drives the window link's form through widget and mouse events, with fakes in place of the
 * desktop's windows and the control reader, and checks its visible state against the state of its
 * logic object. Each test builds a form on the shared fakes and calls prepare() before showing it,
 * because the label and the menu take their texts from the types set there. Settings go through
 * the global UserSettingsStore, which init() points at an INI store in a fresh temporary folder
 * and cleanup() detaches again, so nothing saved by one test reaches the next.
 */
#include "FakeControlReader.h"
#include "FakeWindowSystem.h"
#include "General.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "clsSystrayIcon.h"
#include "frmOpenFromWindow.h"

#include <QAction>
#include <QApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QPoint>
#include <QTemporaryDir>
#include <QTest>

// The window link's face: what a double-click and the right mouse button
// do, tray mode, and the place it keeps.
class tst_frmOpenFromWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void doubleClickAndMenu();
    void trayModeStaysHidden();
    void keepsItsPlace();
    void dragsOnlyOnceMoved();
    void firstPlaceCoversNoWindow();

private:
    // Positions count from 1 here, while the menu's actions count from 0: Zaken, added at 2, turns
    // up as mnuType1. RedimTypes(2) comes before the AddTypes calls that fill those two places.
    void prepare(frmOpenFromWindow &form)
    {
        OpenFromWindow &logic = form.Logic();
        logic.glbRegAppl = QStringLiteral("ArchivonDesk");
        logic.glbRegSection = QStringLiteral("Settings");
        logic.setMailClient([] { return qint16(4); });
        logic.ClearTypes();
        logic.RedimTypes(2);
        logic.AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), 1);
        logic.AddTypes(QStringLiteral("Zaak"), QStringLiteral("Zaken"), 2);
    }
    // Reads under the same application and section that prepare() gives the form. A key that was
    // not saved comes back as an empty string, so a comparison with an expected value fails.
    QString setting(const QString &key) const
    {
        return General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), key, QString())
            .toString();
    }

    // Declared before the store, so on destruction the store goes first and its folder after it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    FakeWindowSystem m_windows;
    FakeControlReader m_reader;
};

void tst_frmOpenFromWindow::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(m_store.get());
}

void tst_frmOpenFromWindow::cleanup()
{
    // The global instance is a plain pointer to what m_store owns. It is cleared here because the
    // next init() destroys that store.
    UserSettingsStore::setInstance(nullptr);
}

void tst_frmOpenFromWindow::doubleClickAndMenu()
{
    frmOpenFromWindow form(m_windows, m_reader);
    prepare(form);
    form.showWindow();
    QVERIFY(form.isVisible());
    auto *label = form.findChild<QLabel *>(QStringLiteral("lblType"));
    auto *picOpen = form.findChild<QLabel *>(QStringLiteral("PicOpen"));
    QCOMPARE(label->text(), QStringLiteral("Klanten"));
    // The description stays whole under the picture.
    QVERIFY(form.width() >= label->sizeHint().width());

    QTest::mouseDClick(picOpen, Qt::LeftButton);
    QVERIFY(form.Logic().waiting());
    QCOMPARE(picOpen->toolTip(), QStringLiteral("Dubbelklik om het open te annuleren"));
    // The wait was started on the picture and is ended on the label: both take the double-click,
    // and it works as a toggle.
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(!form.Logic().waiting());

    // The release alone is sent, without a press, so the menu has to open on the release of the
    // right button.
    QTest::mouseRelease(label, Qt::RightButton);
    QMenu *menu = form.findChild<QMenu *>(QStringLiteral("mnuTypes"));
    QTRY_VERIFY(menu->isVisible());
    QAction *second = menu->findChild<QAction *>(QStringLiteral("mnuType1"));
    QVERIFY(second->isVisible());
    QCOMPARE(second->text(), QStringLiteral("Zaken"));
    // The action for a third type exists but stays hidden, as only two types were added.
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("mnuType2"))->isVisible());
    second->trigger();
    // Triggering an action from code does not close an open menu, so it is hidden by hand.
    menu->hide();
    QCOMPARE(label->text(), QStringLiteral("Zaken"));
    QCOMPARE(form.Logic().currentType(), QStringLiteral("Zaak"));
}

void tst_frmOpenFromWindow::trayModeStaysHidden()
{
    // Saved before the form is made, under the names prepare() gives it, so that tray mode is on
    // by the time setUseForSetting() runs.
    QCOMPARE(General::fncSaveSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"),
                                     QStringLiteral("OpenViaWindowInSystray"), QStringLiteral("1")),
             0);
    frmOpenFromWindow form(m_windows, m_reader);
    prepare(form);
    // Recording in tray mode: never shown, and still its own icon.
    form.setUseForSetting(true);
    QVERIFY(!form.isVisible());
    QVERIFY(form.trayIcon());
    QCOMPARE(form.trayIcon()->TipText(), QStringLiteral("Open dossier 'Klanten'"));
    QVERIFY(form.Logic().waiting());
    form.tray_MouseEvent(Qt::LeftButton);
    QVERIFY(!form.Logic().waiting());
}

void tst_frmOpenFromWindow::keepsItsPlace()
{
    {
        frmOpenFromWindow form(m_windows, m_reader);
        prepare(form);
        form.showWindow();
        form.move(100, 200);
    }
    // The place is saved in twips, 15 to a pixel: top 200 * 15 = 3000 and left 100 * 15 = 1500.
    // The inner block has destroyed the form by now, so the values must be stored by then.
    QCOMPARE(setting(QStringLiteral("OpenViaWindowTop")), QStringLiteral("3000"));
    QCOMPARE(setting(QStringLiteral("OpenViaWindowleft")), QStringLiteral("1500"));
    frmOpenFromWindow again(m_windows, m_reader);
    prepare(again);
    again.showWindow();
    QCOMPARE(again.pos(), QPoint(100, 200));
}

void tst_frmOpenFromWindow::dragsOnlyOnceMoved()
{
    frmOpenFromWindow form(m_windows, m_reader);
    prepare(form);
    form.showWindow();
    QApplication::processEvents();
    form.move(300, 300);
    const QPoint start = form.pos();
    auto *picOpen = form.findChild<QLabel *>(QStringLiteral("PicOpen"));
    const QPoint inside(5, 5);
    // The button is the one that changed and held is what is still down after the event: a move
    // has no button but the left one held, a release the reverse.
    const auto send = [picOpen](QEvent::Type type, const QPoint &local, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, local, picOpen->mapToGlobal(local), button, held, Qt::NoModifier);
        QApplication::sendEvent(picOpen, &event);
    };
    // A double-click, its presses without movement, starts the wait and
    // moves nothing.
    send(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, inside + QPoint(1, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, inside + QPoint(1, 0), Qt::LeftButton, Qt::NoButton);
    send(QEvent::MouseButtonDblClick, inside, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, inside, Qt::LeftButton, Qt::NoButton);
    QVERIFY(form.Logic().waiting());
    QCOMPARE(form.pos(), start);
    // A press that moves past the drag distance moves the window with the
    // pointer (here without a window system that moves it itself).
    const QPoint far = inside + QPoint(QApplication::startDragDistance() + 20, 15);
    send(QEvent::MouseButtonPress, inside, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, far, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, far, Qt::LeftButton, Qt::NoButton);
    // With a drag distance of 10, far lies (30, 15) from the press, so a window at (300, 300) ends
    // at (330, 315).
    QCOMPARE(form.pos(), start + (far - inside));
    QVERIFY(form.Logic().waiting());
}

void tst_frmOpenFromWindow::firstPlaceCoversNoWindow()
{
    // The main window in the upper left, where the icon's old default
    // place (500, 500 twips) would cover its menus.
    QWidget main;
    // 500 twips are about 33 pixels, well inside this rectangle.
    main.setGeometry(0, 0, 500, 400);
    main.show();
    frmOpenFromWindow form(m_windows, m_reader);
    prepare(form);
    form.showWindow();
    QApplication::processEvents();
    QVERIFY(!main.frameGeometry().intersects(form.frameGeometry()));
    QVERIFY(form.screen()->availableGeometry().contains(form.frameGeometry()));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmOpenFromWindow)
#include "tst_frmOpenFromWindow.moc"
