/*
 * Starts a small window program on a private X server and reads that window from outside, first
 * through XcbWindowSystem and then through AtspiControlReader. The setup brings up the server,
 * then the session bus if there is one, then the program, and connects the readers once the
 * program has said it is ready. The title search stores the window id that the later tests use, so
 * the order in which the slots are declared, which is the order Qt Test runs them in, matters.
 * Without a session bus the two tests that read controls are skipped.
 */
#include "AtspiControlReader.h"
#include "General.h"
#include "MouseInput.h"
#include "PrivateSessionBus.h"
#include "PrivateXServer.h"
#include "TestMain.h"
#include "XcbWindowSystem.h"

#include <QDeadlineTimer>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QTest>
#include <QThread>

#include <csignal>

// A small Qt window of the test's own on a private X server, read as the
// window link reads another program's window: found by title and class,
// the tree under the pointer, and its controls' texts over the desktop's
// accessibility bus, on a session bus of the test's own.
class tst_LinkWindowUnderX11 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void foundByTitleAndClass();
    void thePointerOnTheWindow();
    void controlTextsOverTheAccessibilityBus();
    void aProgramThatDoesNotAnswerIsSkipped();

private:
    QList<ControlReader::Control> readControls(int budgetMs);

    // Members are destroyed in reverse order, so the readers and the program go before the bus and
    // the X server they depend on.
    PrivateXServer m_x;
    PrivateSessionBus m_bus;
    // Stays empty when a session bus can be used; otherwise it becomes the message with which the
    // control tests skip.
    QString m_busMissing;
    QProcess m_window;
    std::unique_ptr<XcbWindowSystem> m_windows;
    std::unique_ptr<AtspiControlReader> m_reader;
    // 0 stands for no window. It is set by foundByTitleAndClass(), and the later tests check it
    // before use.
    WindowSystem::WindowId m_id = 0;
    const QString m_title = QStringLiteral("Klantenkaart 4711 - LinkTest");
};

void tst_LinkWindowUnderX11::initTestCase()
{
    const QString error = m_x.start(QSize(800, 600));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (PrivateSessionBus::available(&m_busMissing)) {
        const QString started = m_bus.start(m_x.display());
        QVERIFY2(started.isEmpty(), qPrintable(started));
        environment = m_bus.environment();
    } else {
        // Replaces the inherited address, so that the program does not join the bus of the session
        // the test runs in.
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("disabled:"));
    }
    // Set after the bus branch, which may replace the whole environment and would drop these
    // entries.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(m_x.display()));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_window.setProcessEnvironment(environment);
    m_window.start(QStringLiteral(LINKWINDOW_PATH), {m_title, QStringLiteral("4711")});
    QVERIFY(m_window.waitForStarted());
    QDeadlineTimer deadline(30000);
    // Waits in slices of 200 ms until a whole line is there, since a first read may bring only
    // part of it. If the program ends or stays silent, the comparison below fails on an empty or
    // different line.
    while (!m_window.canReadLine() && !deadline.hasExpired())
        m_window.waitForReadyRead(200);
    QCOMPARE(m_window.readLine().trimmed(), QByteArray("ready"));
    m_windows = std::make_unique<XcbWindowSystem>(m_x.display());
    m_reader = std::make_unique<AtspiControlReader>();
}

void tst_LinkWindowUnderX11::cleanupTestCase()
{
    // A test that ended early may have left the program stopped, and a stopped process acts on
    // SIGTERM only once it is continued.
    if (m_window.state() != QProcess::NotRunning) {
        ::kill(pid_t(m_window.processId()), SIGCONT);
        m_window.terminate();
        m_window.waitForFinished();
    }
}

void tst_LinkWindowUnderX11::foundByTitleAndClass()
{
    QString title;
    // The search text differs in case and is only the start of the title, so this needs a partial
    // match without case; the full title comes back through the second argument.
    m_id = General::fncFindWindowByTitle(QStringLiteral("KLANTENKAART 4711"), title, *m_windows);
    QVERIFY(m_id != 0);
    QCOMPARE(title, m_title);
    QCOMPARE(m_windows->windowClass(m_id), QStringLiteral("LinkTest"));
    QCOMPARE(m_windows->windowText(m_id), m_title);
    QCOMPARE(m_windows->processId(m_id), m_window.processId());
    // Parent 0 marks a top-level window, which is what the climb in thePointerOnTheWindow() stops
    // at.
    QCOMPARE(m_windows->parentOf(m_id), WindowSystem::WindowId(0));
}

void tst_LinkWindowUnderX11::thePointerOnTheWindow()
{
    QVERIFY(m_id != 0);
    const std::optional<WindowSystem::Geometry> geometry = m_windows->windowGeometry(m_id);
    QVERIFY(geometry);
    XTestMouseInput mouse(m_x.display());
    const QSize screen = mouse.screenSize();
    QCOMPARE(screen, QSize(800, 600));
    const QPoint centre = geometry->client.center();
    // Absolute positions run from 0 to 65535 across the screen, so the last pixel, not the width,
    // maps to 65535. On 800 pixels, x = 400 becomes 400 * 65535 / 799, rounded to 32809.
    QVERIFY(mouse.send(MouseInput::Move | MouseInput::Absolute, qRound(centre.x() * 65535.0 / (screen.width() - 1)),
                       qRound(centre.y() * 65535.0 / (screen.height() - 1)), 0));
    const std::optional<QPoint> pointer = m_windows->pointerPosition();
    // An empty optional fails here too, so the pointer can be dereferenced below.
    QCOMPARE(pointer, std::optional<QPoint>(centre));
    // Up from the window under the pointer to the program's window.
    WindowSystem::WindowId window = m_windows->windowAt(*pointer);
    QVERIFY(window != 0);
    // The limit of ten steps ends the climb even if the parents never reach 0.
    for (int i = 0; i < 10 && m_windows->parentOf(window) != 0; ++i)
        window = m_windows->parentOf(window);
    QCOMPARE(window, m_id);
}

QList<ControlReader::Control> tst_LinkWindowUnderX11::readControls(int budgetMs)
{
    return m_reader->controls(m_id, m_window.processId(), m_title, budgetMs);
}

namespace {

// Walks the tree depth first and writes each text as role|text, such as "label|Klantnummer:". A
// control without text adds no entry, but its children are still visited.
void flatten(const QList<ControlReader::Control> &controls, QStringList &into)
{
    for (const ControlReader::Control &control : controls) {
        if (!control.text.isEmpty())
            into << control.role + QLatin1Char('|') + control.text;
        flatten(control.children, into);
    }
}

} // namespace

void tst_LinkWindowUnderX11::controlTextsOverTheAccessibilityBus()
{
    if (!m_busMissing.isEmpty())
        QSKIP(qPrintable(m_busMissing));
    QVERIFY(m_id != 0);
    // The program describes its window once the accessibility bus has
    // started and it has joined it.
    QStringList texts;
    QDeadlineTimer deadline(30000);
    // Each round reads the tree afresh with a budget of 2 seconds and stops as soon as the field's
    // value shows up. After 30 seconds the checks below fail and print what was last read.
    while (!deadline.hasExpired()) {
        texts.clear();
        flatten(readControls(2000), texts);
        if (texts.contains(QStringLiteral("text|4711")))
            break;
        QThread::msleep(200);
    }
    QVERIFY2(texts.contains(QStringLiteral("label|Klantnummer:")), qPrintable(texts.join(QLatin1String(", "))));
    QVERIFY2(texts.contains(QStringLiteral("text|4711")), qPrintable(texts.join(QLatin1String(", "))));
    QVERIFY2(texts.contains(QStringLiteral("push button|Sluiten")), qPrintable(texts.join(QLatin1String(", "))));
    // A password box keeps its contents.
    QVERIFY(!texts.join(QLatin1Char(' ')).contains(QStringLiteral("geheim")));
}

void tst_LinkWindowUnderX11::aProgramThatDoesNotAnswerIsSkipped()
{
    if (!m_busMissing.isEmpty())
        QSKIP(qPrintable(m_busMissing));
    // Stopped, the program answers nothing: the reading gives up within its
    // budget and reports no controls.
    QVERIFY(::kill(pid_t(m_window.processId()), SIGSTOP) == 0);
    const QList<ControlReader::Control> none = readControls(300);
    // Continued before the result is checked, because a failing check returns at once and would
    // leave the program stopped.
    QVERIFY(::kill(pid_t(m_window.processId()), SIGCONT) == 0);
    QVERIFY(none.isEmpty());
    // A process that shows no such window has none either.
    QVERIFY(m_reader->controls(m_id, 999999, m_title, 300).isEmpty());
    // And it answers again afterwards.
    QStringList texts;
    flatten(readControls(5000), texts);
    QVERIFY(texts.contains(QStringLiteral("text|4711")));
}

// The moc output is included below because the Q_OBJECT class is defined in a source file and not
// in a header.
ARCHIVON_TEST_GUILESS_MAIN(tst_LinkWindowUnderX11)
#include "tst_LinkWindowUnderX11.moc"
