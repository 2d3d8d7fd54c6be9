/*
 * Checks that fncSetWindowOnTop keeps a shown window visible and in place while setting its flag,
 * and that it returns 0 without a window.
 */
#include "TestMain.h"
#include "modwindowOnTop.h"

#include <QRect>
#include <QTest>
#include <QWidget>

class tst_modwindowOnTop : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shownWindowStaysWhereItIs();
    void noWindow();
};

void tst_modwindowOnTop::shownWindowStaysWhereItIs()
{
    QWidget window;
    window.setGeometry(120, 80, 300, 200);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect before = window.geometry();

    QVERIFY(modwindowOnTop::fncSetWindowOnTop(&window) != 0);
    // Qt hides a shown window when its flags change, so visibility and position have to be checked
    // as well as the flag.
    QVERIFY(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(window.isVisible());
    QCOMPARE(window.geometry(), before);
    // A second call changes nothing either.
    QVERIFY(modwindowOnTop::fncSetWindowOnTop(&window) != 0);
    QCOMPARE(window.geometry(), before);
}

void tst_modwindowOnTop::noWindow()
{
    QCOMPARE(modwindowOnTop::fncSetWindowOnTop(nullptr), 0);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_modwindowOnTop)
#include "tst_modwindowOnTop.moc"
