#include "General.h"
#include "XcbWindowSystem.h"

#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>

// Runs against a private Xvfb server: windows made here with xcb must come
// back with their titles, classes and owners, topmost first.
class tst_XcbWindowSystem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void withoutWindowManager();
    void windowManagerOrder();
    void noDisplay();

private:
    xcb_window_t makeWindow();
    void setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                     const void *data, uint32_t length);
    xcb_atom_t atom(const char *name);
    void sync();

    QProcess m_server;
    QByteArray m_display;
    xcb_connection_t *m_c = nullptr;
    xcb_screen_t *m_screen = nullptr;
};

void tst_XcbWindowSystem::initTestCase()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    QVERIFY2(!xvfb.isEmpty(), "Xvfb is not installed (tools/install-deps.sh installs it)");
    // Xvfb picks a free display itself and writes its number to us.
    m_server.start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                          QStringLiteral("640x480x24")});
    QVERIFY(m_server.waitForStarted());
    QDeadlineTimer deadline(20000);
    while (!m_server.canReadLine() && !deadline.hasExpired())
        m_server.waitForReadyRead(200);
    const QByteArray number = m_server.readLine().trimmed();
    QVERIFY2(!number.isEmpty(), "Xvfb did not report its display");
    m_display = ':' + number;

    m_c = xcb_connect(m_display.constData(), nullptr);
    QVERIFY(xcb_connection_has_error(m_c) == 0);
    m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
}

void tst_XcbWindowSystem::cleanupTestCase()
{
    if (m_c)
        xcb_disconnect(m_c);
    m_server.terminate();
    m_server.waitForFinished();
}

xcb_atom_t tst_XcbWindowSystem::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// A round trip: the server has carried out everything sent before it, so
// another connection sees it.
void tst_XcbWindowSystem::sync()
{
    free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
}

xcb_window_t tst_XcbWindowSystem::makeWindow()
{
    const xcb_window_t window = xcb_generate_id(m_c);
    xcb_create_window(m_c, XCB_COPY_FROM_PARENT, window, m_screen->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, 0, nullptr);
    xcb_map_window(m_c, window);
    return window;
}

void tst_XcbWindowSystem::setProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, int format,
                                      const void *data, uint32_t length)
{
    xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, window, property, type, uint8_t(format), length, data);
}

void tst_XcbWindowSystem::withoutWindowManager()
{
    const xcb_window_t plain = makeWindow();
    setProperty(plain, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "Medicom - Patient 123", 21);
    const char wmClass[] = "medicom\0Medicom";
    setProperty(plain, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, wmClass, sizeof wmClass);

    const xcb_window_t owned = makeWindow();
    setProperty(owned, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, "Medicom details", 15);
    setProperty(owned, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, &plain, 1);

    const xcb_window_t unicode = makeWindow();
    const QByteArray title = QStringLiteral("Dossier Überzicht ✓").toUtf8();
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

    XcbWindowSystem windows(m_display);
    const QList<WindowSystem::Window> found = windows.topLevelWindows();
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.at(0).title, QStringLiteral("A"));
    QCOMPARE(found.at(1).title, QStringLiteral("B"));

    xcb_delete_property(m_c, m_screen->root, list);
    xcb_destroy_window(m_c, a);
    xcb_destroy_window(m_c, b);
    sync();
}

void tst_XcbWindowSystem::noDisplay()
{
    XcbWindowSystem windows(QByteArrayLiteral(":9999"));
    QVERIFY(windows.topLevelWindows().isEmpty());
}

QTEST_APPLESS_MAIN(tst_XcbWindowSystem)
#include "tst_XcbWindowSystem.moc"
