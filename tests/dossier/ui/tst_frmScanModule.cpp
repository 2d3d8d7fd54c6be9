/*
 * Checks that the scan window opens at its stored place and stores its size when resized, but not
 * when maximized. Each test gets a fresh settings store in a temporary folder and one fake screen
 * of 1600 by 1200, both installed as process-wide instances and removed again afterwards.
 * Positions are stored in twips while Qt works in pixels, so the expected values pass through the
 * same conversion.
 */
#include "FakeScreens.h"
#include "TestMain.h"
#include "Twips.h"
#include "UserSettingsStore.h"
#include "ctrlScan.h"
#include "frmScanModule.h"
#include "modScreenFunc_window.h"

#include <QRect>
#include <QTemporaryDir>
#include <QTest>

class tst_frmScanModule : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void resizeSavesTheNormalWindowOnly();

private:
    QString saved(const char *key) const;

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<IniUserSettingsStore> m_store;
    FakeScreens m_screens{{QRect(0, 0, 1600, 1200)}};
};

void tst_frmScanModule::init()
{
    // A new folder for each test and data row keeps stored values from leaking into the next,
    // which the "first use" row depends on.
    m_dir = std::make_unique<QTemporaryDir>();
    m_store = std::make_unique<IniUserSettingsStore>(m_dir->path());
    UserSettingsStore::setInstance(m_store.get());
    Screens::setInstance(&m_screens);
}

void tst_frmScanModule::cleanup()
{
    // The global pointers are cleared while the store and the screens still exist, so nothing can
    // reach them through a dangling pointer.
    Screens::setInstance(nullptr);
    UserSettingsStore::setInstance(nullptr);
}

QString tst_frmScanModule::saved(const char *key) const
{
    bool found = false;
    return m_store->value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QLatin1String(key), &found);
}

void tst_frmScanModule::placement_data()
{
    QTest::addColumn<QString>("top"); // null: never stored
    QTest::addColumn<QRect>("placed"); // left, top, width, height in twips

    // With nothing stored the defaults apply: 500 for left and top, 8000 wide and 5000 high. The
    // other rows store the top alone, so the remaining three values keep their defaults. A text
    // that is no number gives 0 and not the default of 500.
    QTest::newRow("first use") << QString() << QRect(500, 500, 8000, 5000);
    QTest::newRow("stored") << "1500" << QRect(500, 1500, 8000, 5000);
    QTest::newRow("not a number reads as 0") << "boven" << QRect(500, 0, 8000, 5000);
}

void tst_frmScanModule::placement()
{
    QFETCH(QString, top);
    QFETCH(QRect, placed);

    if (!top.isNull())
        m_store->setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("ScanModuleTop"),
                          top);
    frmScanModule window;
    // The window lives on the stack, so Qt must not delete it when it closes.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.glbRegAppl = QStringLiteral("ArchivonDesk");
    window.glbRegSection = QStringLiteral("Settings");
    window.setTranslate(nullptr);
    QCOMPARE(window.windowTitle(), QStringLiteral("Scanmodule"));
    window.PaintForm();
    const modScreenFunc::FormPlacement placement = modScreenFunc::fncGetFormPlacement(&window);
    // To the nearest pixel.
    const auto onScreen = [](int value) { return twips::fromPixels(twips::toPixels(value)); };
    // QRect merely carries four twip values here. A window stands on whole pixels, so the expected
    // values are rounded the same way: at 15 twips to the pixel, 500 becomes 33 pixels and comes
    // back as 495.
    QCOMPARE(QRect(placement.Left, placement.Top, placement.Width, placement.Height),
             QRect(onScreen(placed.x()), onScreen(placed.y()), onScreen(placed.width()), onScreen(placed.height())));
}

void tst_frmScanModule::resizeSavesTheNormalWindowOnly()
{
    frmScanModule window;
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.glbRegAppl = QStringLiteral("ArchivonDesk");
    window.glbRegSection = QStringLiteral("Settings");
    window.PaintForm();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.resize(600, 400);
    // The resize may be handled later by the event loop, so the test polls for the width. Once
    // that is stored, the height is read directly.
    QTRY_COMPARE(saved("ScanModuleWidth"), QString::number(twips::fromPixels(600)));
    QCOMPARE(saved("ScanModuleHeight"), QString::number(twips::fromPixels(400)));
    // The control fills the window.
    QCOMPARE(window.ScanModule()->size(), window.size());

    window.showMaximized();
    QTRY_VERIFY(window.isMaximized());
    // Waiting for the control to fill the maximized window proves that the resize has been
    // handled. Only then does the unchanged width below show that the maximized size was not
    // stored.
    QTRY_COMPARE(window.ScanModule()->size(), window.size());
    QCOMPARE(saved("ScanModuleWidth"), QString::number(twips::fromPixels(600)));
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_frmScanModule)
#include "tst_frmScanModule.moc"
