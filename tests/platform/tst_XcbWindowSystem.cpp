/*
 * Compares the answers of XcbWindowSystem with windows whose place, properties and stacking are
 * known because the tests made them. A test makes its windows on the xcb connection of a
 * PrivateXServer, while the XcbWindowSystem gets only the display name, so the requests must be
 * pushed out with sync before it is asked. initTestCase starts the server that four tests share;
 * titleOnAFreshServer starts a second one of its own, and noDisplay needs none. The four destroy
 * their windows at the end, since the next one may count the windows on the screen or look up
 * which lies at a point.
 */
#include "General.h"
#include "PrivateXServer.h"
#include "TestMain.h"
#include "XcbWindowSystem.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

// Runs against a private Xvfb server: windows made here with xcb must come
// back with their titles, classes and owners, topmost first.
class tst_XcbWindowSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this one first and the others in the order they are declared; if it fails, the
    // others are not run.
    void initTestCase();
    void titleOnAFreshServer();
    void withoutWindowManager();
    void windowManagerOrder();
    void geometry();
    void windowTree();
    void noDisplay();

private:
    xcb_window_t makeWindow();
    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                     const void *data, uint32_t length);
    xcb_atom_t atom(const char *name) { return m_x.atom(name); }
    void sync() { m_x.sync(); }

    // Must stay alive as long as the tests run: m_c and m_screen are taken from it and are not
    // released here.
    PrivateXServer m_x;
    QByteArray m_display;
    xcb_connection_t *m_c = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

void tst_XcbWindowSystem::initTestCase()
{
    const QString error = m_x.start(QSize(640, 480));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    m_display = m_x.display();
    m_c = m_x.connection();
    m_screen = m_x.screen();
}

void tst_XcbWindowSystem::titleOnAFreshServer()
{
    // Looked at before any program named the title atoms: a window whose
    // title is only in _NET_WM_NAME is still seen with it later, and one
    // that was never shown is not seen at all.
    PrivateXServer fresh;
    const QString error = fresh.start(QSize(320, 240));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // The same object is asked again at the end, so what it learnt while the title atoms were
    // still unnamed must not hide the title then.
    XcbWindowSystem windows(fresh.display());
    QVERIFY(windows.topLevelWindows().isEmpty());

    xcb_connection_t *c = fresh.connection();
    const xcb_window_t root = fresh.screen()->root;
    xcb_window_t made[2];
    for (xcb_window_t &window : made) {
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          fresh.screen()->root_visual, 0, nullptr);
    }
    // Only the first window is shown while both get the title, so being shown is the one
    // difference the final count of 1 can rest on.
    xcb_map_window(c, made[0]);
    // The property length below counts bytes, not characters: these 19 characters make 22 bytes of
    // UTF-8, the dash taking three and the Ü two.
    const QByteArray title = QStringLiteral("Medicom – Überzicht").toUtf8();
    for (const xcb_window_t window : made) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, fresh.atom("_NET_WM_NAME"), fresh.atom("UTF8_STRING"),
                            8, uint32_t(title.size()), title.constData());
    }
    fresh.sync();

    const QList<WindowSystem::Window> list = windows.topLevelWindows();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().id, WindowSystem::WindowId(made[0]));
    QCOMPARE(list.first().title, QStringLiteral("Medicom – Überzicht"));
}

// The windows all lie at the origin with the same size, and X puts a new window above its
// siblings, so the order of the calls is the stacking order from the bottom up. Nothing is sent
// for certain until the caller syncs, which it does once the properties are set.
xcb_window_t tst_XcbWindowSystem::makeWindow()
{
    const xcb_window_t window = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
    xcb_map_window(m_c, window);
    return window;
}

// The length counts items of the given format, not bytes: two window ids at format 32 are length
// 2, though they fill 8 bytes. XCB_PROP_MODE_REPLACE drops an earlier value instead of adding to
// it.
void tst_XcbWindowSystem::setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                                      const void *data, uint32_t length)
{
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, property, type, uint8_t(format), length, data);
}

void tst_XcbWindowSystem::withoutWindowManager()
{
    const xcb_window_t plain = makeWindow();
    setProperty(plain, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "Medicom - Patient 123", 21);
    // WM_CLASS holds two strings, instance and class, each ended by a zero byte. sizeof counts
    // both zeros, giving 16 bytes; className must be the second string.
    const char wmClass[] = "medicom\0Medicom";
    setProperty(plain, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass, sizeof wmClass);

    const xcb_window_t owned = makeWindow();
    setProperty(owned, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "Medicom details", 15);
    setProperty(owned, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, &plain, 1);

    const xcb_window_t unicode = makeWindow();
    const QByteArray title = QStringLiteral("Dossier Überzicht ✓").toUtf8();
    // This window gets both kinds of title, and they differ, so the check below shows that
    // _NET_WM_NAME goes before WM_NAME.
    setProperty(unicode, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8, title.constData(), uint32_t(title.size()));
    setProperty(unicode, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "Dossier", 7);
    sync();

    XcbWindowSystem windows(m_display);
    const QList<WindowSystem::Window> list = windows.topLevelWindows();
    QCOMPARE(list.size(), 3);
    // The last window made lies on top.
    QCOMPARE(list.at(0).id, WindowSystem::WindowId(unicode));
    QCOMPARE(list.at(0).title, QStringLiteral("Dossier Überzicht ✓"));
    QCOMPARE(list.at(1).id, WindowSystem::WindowId(owned));
    QVERIFY(list.at(1).owned);
    QCOMPARE(list.at(2).id, WindowSystem::WindowId(plain));
    QCOMPARE(list.at(2).title, QStringLiteral("Medicom - Patient 123"));
    QCOMPARE(list.at(2).className, QStringLiteral("Medicom"));
    QVERIFY(!list.at(2).owned);

    QString found;
    // The title of the owned window holds the word too and lies higher, yet the plain window is
    // the expected answer; the search text is in lower case, the title is not.
    QCOMPARE(General::fncFindWindowByTitle(QStringLiteral("medicom"), found, windows), WindowSystem::WindowId(plain));
    QCOMPARE(found, QStringLiteral("Medicom - Patient 123"));

    for (const xcb_window_t w : {plain, owned, unicode})
        xcb_destroy_window(m_c, w);
    sync();
}

void tst_XcbWindowSystem::windowManagerOrder()
{
    // With a window manager its stacking list counts, not the root's
    // children (which are its frames).
    const xcb_window_t a = makeWindow();
    setProperty(a, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "A", 1);
    const xcb_window_t b = makeWindow();
    setProperty(b, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "B", 1);
    const xcb_window_t stacking[] = {b, a}; // bottom first: a lies on top
    const xcb_atom_t list = atom("_NET_CLIENT_LIST_STACKING");
    setProperty(m_screen->root, list, XCB_ATOM_WINDOW, 32, stacking, 2);
    sync();

    // By creation B would be on top, so finding A first can only come from the list on the root
    // window.
    XcbWindowSystem windows(m_display);
    const QList<WindowSystem::Window> found = windows.topLevelWindows();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).title, QStringLiteral("A"));
    QCOMPARE(found.at(1).title, QStringLiteral("B"));

    // The root window outlives the test, so the list would stay behind and name destroyed windows
    // to the tests that follow.
    xcb_delete_property(m_c, m_screen->root, list);
    xcb_destroy_window(m_c, a);
    xcb_destroy_window(m_c, b);
    sync();
}

void tst_XcbWindowSystem::geometry()
{
    // Not mapped, unlike the windows of makeWindow: the geometry must be found for a window that
    // is not shown as well.
    const xcb_window_t window = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_screen->root, 30, 40, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
    sync();
    XcbWindowSystem windows(m_display);
    std::optional<WindowSystem::Geometry> found = windows.windowGeometry(window);
    QVERIFY(found);
    QCOMPARE(found->client, QRect(30, 40, 200, 100));
    QCOMPARE(found->frame, QRect(30, 40, 200, 100));

    // A window manager's frame: left, right, top and bottom borders.
    const uint32_t borders[] = {2, 3, 20, 4};
    setProperty(window, atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, borders, 4);
    sync();
    found = windows.windowGeometry(window);
    QVERIFY(found);
    // The frame grows outwards from the client: x is 30 - 2 = 28, y is 40 - 20 = 20, the width 2 +
    // 200 + 3 = 205 and the height 20 + 100 + 4 = 124.
    QCOMPARE(found->frame, QRect(28, 20, 205, 124));

    xcb_destroy_window(m_c, window);
    sync();
    QVERIFY(!windows.windowGeometry(window));
}

void tst_XcbWindowSystem::windowTree()
{
    // A window manager's frame holding a program's window, which holds two
    // children; a dialog owned by the program's window.
    const auto create = [this](xcb_window_t parent, int x, int y, int w, int h) {
        const xcb_window_t window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, parent, int16_t(x), int16_t(y), uint16_t(w),
                          uint16_t(h), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
        xcb_map_window(m_c, window);
        return window;
    };
    // Places are relative to the parent. On the screen the client starts at (50, 70), leaving a
    // caption 20 high above it, and upper covers x 60 to 159 and y 170 to 219, which is why the
    // point (70, 180) further down hits it.
    const xcb_window_t frame = create(m_screen->root, 50, 50, 300, 220);
    const xcb_window_t client = create(frame, 0, 20, 300, 200);
    // WM_STATE marks the program's own window inside a frame; 1 is the normal state and 0 means no
    // icon window.
    const uint32_t state[] = {1, 0};
    setProperty(client, atom("WM_STATE"), atom("WM_STATE"), 32, state, 2);
    setProperty(client, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "Kaart", 5);
    const char wmClass[] = "medi\0Medi";
    setProperty(client, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass, sizeof wmClass);
    const uint32_t pid = 4242;
    setProperty(client, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, &pid, 1);
    const xcb_window_t lower = create(client, 10, 10, 100, 50);
    const xcb_window_t upper = create(client, 10, 100, 100, 50);
    setProperty(upper, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "4711", 4);
    const xcb_window_t dialog = create(m_screen->root, 400, 50, 100, 100);
    setProperty(dialog, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, &client, 1);
    sync();

    XcbWindowSystem windows(m_display);
    using Id = WindowSystem::WindowId;
    QCOMPARE(windows.childrenOf(client), (QList<Id>{upper, lower}));
    QCOMPARE(windows.parentOf(upper), Id(client));
    // In X the parent of the client is the frame, but the frame is not to be reported: the
    // program's window counts as top level.
    QCOMPARE(windows.parentOf(client), Id(0));
    QCOMPARE(windows.parentOf(dialog), Id(client));
    QCOMPARE(windows.windowText(client), QStringLiteral("Kaart"));
    QCOMPARE(windows.windowText(upper), QStringLiteral("4711"));
    QCOMPARE(windows.windowClass(client), QStringLiteral("Medi"));
    QCOMPARE(windows.windowClass(upper), QString());
    QCOMPARE(windows.processId(client), qint64(4242));
    // Over a child, over the program's window, over the frame's caption,
    // and over the bare desktop.
    QCOMPARE(windows.windowAt(QPoint(70, 180)), Id(upper));
    QCOMPARE(windows.windowAt(QPoint(250, 150)), Id(client));
    QCOMPARE(windows.windowAt(QPoint(100, 60)), Id(client));
    QCOMPARE(windows.windowAt(QPoint(600, 400)), Id(0));
    // The pointer where XTest puts it.
    xcb_test_fake_input(m_c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, m_screen->root, 123, 45, 0);
    sync();
    QCOMPARE(windows.pointerPosition(), std::optional<QPoint>(QPoint(123, 45)));

    // Destroying the frame takes the client and its two children along, so client is a dead id in
    // the checks that follow.
    for (const xcb_window_t w : {dialog, frame})
        xcb_destroy_window(m_c, w);
    sync();
    QCOMPARE(windows.windowText(client), QString());
    QVERIFY(windows.childrenOf(client).isEmpty());
}

void tst_XcbWindowSystem::noDisplay()
{
    // No server is expected at this number. The object must still be usable, with an empty list,
    // no position and id 0 as its answers.
    XcbWindowSystem windows(QByteArrayLiteral(":9999"));
    QVERIFY(windows.topLevelWindows().isEmpty());
    QVERIFY(!windows.pointerPosition());
    QCOMPARE(windows.windowAt(QPoint(1, 1)), WindowSystem::WindowId(0));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_XcbWindowSystem)
#include "tst_XcbWindowSystem.moc"
