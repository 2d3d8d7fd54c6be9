#include "FakeControlReader.h"
#include "FakeWindowSystem.h"
#include "General.h"
#include "TestMain.h"
#include "UserSettingsStore.h"
#include "clsSystrayIcon.h"
#include "frmOpenFromWindow.h"

#include <QAction>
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

private:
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
    QString setting(const QString &key) const
    {
        return General::fncGetSetting(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), key, QString())
            .toString();
    }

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
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(!form.Logic().waiting());

    QTest::mouseRelease(label, Qt::RightButton);
    QMenu *menu = form.mnuTypes();
    QTRY_VERIFY(menu->isVisible());
    QAction *second = menu->findChild<QAction *>(QStringLiteral("mnuType1"));
    QVERIFY(second->isVisible());
    QCOMPARE(second->text(), QStringLiteral("Zaken"));
    QVERIFY(!menu->findChild<QAction *>(QStringLiteral("mnuType2"))->isVisible());
    second->trigger();
    menu->hide();
    QCOMPARE(label->text(), QStringLiteral("Zaken"));
    QCOMPARE(form.Logic().currentType(), QStringLiteral("Zaak"));
}

void tst_frmOpenFromWindow::trayModeStaysHidden()
{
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
    QCOMPARE(setting(QStringLiteral("OpenViaWindowTop")), QStringLiteral("3000"));
    QCOMPARE(setting(QStringLiteral("OpenViaWindowleft")), QStringLiteral("1500"));
    frmOpenFromWindow again(m_windows, m_reader);
    prepare(again);
    again.showWindow();
    QCOMPARE(again.pos(), QPoint(100, 200));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmOpenFromWindow)
#include "tst_frmOpenFromWindow.moc"
