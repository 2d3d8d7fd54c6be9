/*
 * Checks two helpers of General: whether the mouse pointer is on a given widget, and how a 32-bit
 * colour number becomes a plain colour with red in the low byte. The pointer test opens a real
 * window and moves the real pointer, so it needs a platform that lets a program do that. The
 * colour test first puts known colours in the application's palette, so that the desktop's theme
 * does not decide the results. That palette stays set after the test.
 */
#include "General_display.h"
#include "TestMain.h"

#include <QColor>
#include <QCursor>
#include <QGuiApplication>
#include <QListWidget>
#include <QPalette>
#include <QPoint>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QWidget>

class tst_General_display : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cursorOnWindow_data();
    void cursorOnWindow();
    void translateColor_data();
    void translateColor();
};

void tst_General_display::cursorOnWindow_data()
{
    QTest::addColumn<QString>("pointerOver");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("expected");

    QTest::newRow("pointer on the list") << "list" << "list" << true;
    // The scroll bar counts as part of the list, whereas the button in the next row does not count
    // as part of the window it lies in.
    QTest::newRow("pointer on the list's scroll bar") << "scrollbar" << "list" << true;
    QTest::newRow("pointer on a button inside the window") << "button" << "window" << false;
    QTest::newRow("pointer on the window itself") << "window" << "window" << true;
    QTest::newRow("pointer beside the list") << "window" << "list" << false;
    QTest::newRow("pointer outside every window") << "outside" << "list" << false;
    QTest::newRow("no window") << "list" << "none" << false;
}

void tst_General_display::cursorOnWindow()
{
    QFETCH(QString, pointerOver);
    QFETCH(QString, asked);
    QFETCH(bool, expected);

    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    auto *list = new QListWidget(&window);
    list->setGeometry(10, 10, 150, 120);
    // Fifty rows do not fit in a height of 120, so the list has to show the scroll bar that one
    // row points at.
    for (int i = 0; i < 50; ++i)
        list->addItem(QStringLiteral("Veld %1").arg(i));
    auto *button = new QPushButton(QStringLiteral("OK"), &window);
    button->setGeometry(200, 200, 80, 30);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(list->verticalScrollBar()->isVisible());

    // In the window, (300, 50) is right of the list, which ends before x = 160, and above the
    // button, which starts at y = 200. (-50, -50) lies above and left of the window.
    QPoint point;
    if (pointerOver == QLatin1String("list"))
        point = list->mapToGlobal(list->rect().center());
    else if (pointerOver == QLatin1String("scrollbar"))
        point = list->verticalScrollBar()->mapToGlobal(list->verticalScrollBar()->rect().center());
    else if (pointerOver == QLatin1String("button"))
        point = button->mapToGlobal(button->rect().center());
    else if (pointerOver == QLatin1String("window"))
        point = window.mapToGlobal(QPoint(300, 50));
    else
        point = window.mapToGlobal(QPoint(-50, -50));
    // The window system may move the pointer a little later, so the test waits until the new
    // position is reported.
    QCursor::setPos(point);
    QTRY_COMPARE(QCursor::pos(), point);

    QWidget *target = asked == QLatin1String("list") ? static_cast<QWidget *>(list)
        : asked == QLatin1String("window")           ? &window
                                                     : nullptr;
    QCOMPARE(General::fncCursorOnWindow(target), expected);
}

void tst_General_display::translateColor_data()
{
    QPalette palette = QGuiApplication::palette();
    palette.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0xFF));
    palette.setColor(QPalette::WindowText, QColor(0x10, 0x20, 0x30));
    palette.setColor(QPalette::HighlightedText, QColor(0xAB, 0xCD, 0xEF));
    QGuiApplication::setPalette(palette);

    // The numbers are signed: 0x80000001 is stored as -2147483647, and a helper that shifts or
    // compares them has to allow for that.
    QTest::addColumn<qint32>("color");
    QTest::addColumn<qint32>("expected");

    QTest::newRow("desktop colour as the palette shows it") << qint32(0x80000001) << qint32(0xFFFFFF);
    // Three different bytes show a swapped order: red 0x10, green 0x20 and blue 0x30 give
    // 0x302010.
    QTest::newRow("window text, red in the low byte") << qint32(0x80000008) << qint32(0x302010);
    QTest::newRow("highlight text") << qint32(0x8000000E) << qint32(0xEFCDAB);
    QTest::newRow("plain colour unchanged") << qint32(0x00123456) << qint32(0x00123456);
    QTest::newRow("palette-relative colour: its own value") << qint32(0x02123456) << qint32(0x123456);
    // A failure is -1, which no plain colour can be, as those leave the top byte zero.
    QTest::newRow("system index not in use") << qint32(0x80000019) << qint32(-1);
    QTest::newRow("system index past the last") << qint32(0x80000040) << qint32(-1);
    QTest::newRow("palette index without a palette") << qint32(0x01000005) << qint32(-1);
    QTest::newRow("unknown kind") << qint32(0x40000000) << qint32(-1);
}

void tst_General_display::translateColor()
{
    QFETCH(qint32, color);
    QFETCH(qint32, expected);
    // The 0 stands for no palette, which the row with a palette index relies on.
    QCOMPARE(General::fncTranslateColor(color, 0), expected);
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_General_display)
#include "tst_General_display.moc"
