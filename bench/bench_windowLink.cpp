// One step of the window link while the mouse rests: the capture of the
// window under the pointer and its match against the screens recorded for
// the dossier type. The step that captures is the link's heaviest; it
// must stay well under the timer's interval so that the desktop never
// stutters. Measured on a window of 200 controls and a type with 50
// recorded screens of 200 elements each: once with the window tree and the
// controls given in memory (the link's own work), and once on a real Qt
// window under a private X server, its controls read over the
// accessibility bus, where the packages for that are installed.

#include "AtspiControlReader.h"
#include "BenchReport.h"
#include "FakeControlReader.h"
#include "FakeWindowSystem.h"
#include "General.h"
#include "MouseInput.h"
#include "OpenFromWindow.h"
#include "PrivateSessionBus.h"
#include "PrivateXServer.h"
#include "SchemaFixture.h"
#include "ScreenDefinitions.h"
#include "TestDatabase.h"
#include "UserSettingsStore.h"
#include "XcbWindowSystem.h"
#include "clsDossierType.h"
#include "modGetWindowTexts.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>

namespace {

constexpr int kControls = 200;
constexpr int kScreens = 50;
constexpr int kSamples = 30;
constexpr int kRealSamples = 15;

// A link waiting on type Klant, the pointer resting.
std::unique_ptr<OpenFromWindow> restingLink(WindowSystem &windows, ControlReader &reader,
                                            const DbConnection &connection, qint32 typeId)
{
    auto link = std::make_unique<OpenFromWindow>(windows, reader);
    link->glbRegAppl = QStringLiteral("ArchivonDesk");
    link->glbRegSection = QStringLiteral("Settings");
    link->glbDbConnection = connection;
    link->setMailClient([] { return qint16(4); });
    link->ClearTypes();
    link->RedimTypes(1);
    link->AddTypes(QStringLiteral("Klant"), QStringLiteral("Klanten"), typeId);
    link->Form_Load();
    return link;
}

// Times the step that captures, and the plain steps before it. Each round
// moves the pointer away and back to rest (movePointer), so that the rule
// counts its rest anew and every round ends in a capture: resting on, the
// pointer would never bring the rule to its capture step again.
bool measure(const char *what, WindowSystem &windows, ControlReader &reader, const DbConnection &connection,
             qint32 typeId, int samples, const std::function<void(bool away)> &movePointer)
{
    std::unique_ptr<OpenFromWindow> link = restingLink(windows, reader, connection, typeId);
    const qint64 ranFrom = benchreport::loadMark();
    QList<double> capturing;
    QList<double> plain;
    int captures = 0;
    QObject::connect(link.get(), &OpenFromWindow::OpenDossier, [&captures] { ++captures; });
    for (int i = 0; i < samples; ++i) {
        // Waiting again, as after a double-click on the icon.
        link->fncToggle(OpenFromWindow::Source::Label);
        // A step that sees the pointer elsewhere, one that sees it come to
        // rest, five at rest, then the sixth, which captures.
        movePointer(true);
        link->tmrWaitForOpen_Timer();
        movePointer(false);
        link->tmrWaitForOpen_Timer();
        QElapsedTimer timer;
        for (int step = 1; step < OpenFromWindow::kRestSteps; ++step) {
            timer.start();
            link->tmrWaitForOpen_Timer();
            plain << timer.nsecsElapsed() / 1e6;
        }
        const int before = captures;
        timer.start();
        link->tmrWaitForOpen_Timer();
        const double took = timer.nsecsElapsed() / 1e6;
        if (captures != before + 1) {
            std::fprintf(stderr, "bench_windowLink: %s: round %d did not capture\n", what, i + 1);
            return false;
        }
        capturing << took;
    }
    const double interval = OpenFromWindow::kWaitInterval;
    const double middle = benchreport::median(capturing);
    const double worstCapturing = benchreport::highest(capturing);
    std::printf("%-44s capturing step %8.2f ms, worst %8.2f ms (%5.1f%%, worst %5.1f%% of the %d ms interval); "
                "plain step %7.3f ms, worst %7.3f ms; %d of %d rounds captured\n",
                what, middle, worstCapturing, 100.0 * middle / interval, 100.0 * worstCapturing / interval,
                OpenFromWindow::kWaitInterval, benchreport::median(plain), benchreport::highest(plain), captures,
                samples);
    benchreport::report({.engine = QStringLiteral("-"),
                         .benchmark = QStringLiteral("windowLink"),
                         .what = QStringLiteral("capturing step, %1 (within the timer's interval)").arg(QLatin1String(what)),
                         .unit = QStringLiteral("ms"),
                         .figure = middle,
                         .goal = interval,
                         .ranFrom = ranFrom});
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    IniUserSettingsStore store(dir.filePath(QStringLiteral("config")));
    UserSettingsStore::setInstance(&store);
    qputenv("ARCHIVON_TEST_ENGINE", "sqlite");
    QString why;
    std::unique_ptr<TestDatabase> db = TestDatabase::create(&why);
    if (!db || !bringToCurrentSchema(db->connection(), &why)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(why));
        return 1;
    }
    const DbConnection connection = db->connection();
    clsDossierType type;
    type.setDbConnection(connection);
    if (type.CreateType(QStringLiteral("Klant"), QStringLiteral("Klanten")) != 0)
        return 1;
    type.CreateField(1, QStringLiteral("Nummer"), 1, 1, 0);
    type.CreateField(2, QStringLiteral("Naam"), 0, 1, 1);
    if (type.UpdateCurrentType() != 0)
        return 1;
    const qint32 typeId = type.DossierId();

    // A program's window: a frame whose controls are labels and edit boxes.
    FakeWindowSystem windows;
    windows.add(1, 0, QStringLiteral("Klantenkaart"), QStringLiteral("LinkTest"));
    windows.pointer = QPoint(10, 10);
    windows.underPointer = 1;
    FakeControlReader reader;
    ControlReader::Control filler{QStringLiteral("filler"), QString(), {}};
    for (int i = 0; i < kControls; i += 2) {
        filler.children.append({QStringLiteral("label"), QStringLiteral("Veld %1:").arg(i), {}});
        filler.children.append({QStringLiteral("text"), QStringLiteral("Waarde %1").arg(i), {}});
    }
    reader.controlsOf[1] = {filler};

    // Fifty screens of other programs, and the one of this window last, so
    // that the match looks at every one.
    QList<clsScreenSetting> capture;
    modGetWindowTexts::fncGetWindowTexts(capture, windows, reader);
    for (int screen = 0; screen < kScreens; ++screen) {
        QList<clsScreenSetting> elements = capture;
        if (screen < kScreens - 1)
            elements.first().setClass(QStringLiteral("Other%1").arg(screen));
        qint32 id = 0;
        const DbError error = ScreenDefinitions::fncAddScreen(connection, typeId, QStringLiteral("App%1").arg(screen),
                                                              QStringLiteral("Kaart"), elements, id);
        QList<clsScreenSetting> rows;
        if (error.isError() || ScreenDefinitions::fncScreenRows(connection, typeId, id, rows).isError()) {
            std::fprintf(stderr, "the screens could not be recorded\n");
            return 1;
        }
        // The fourth element, an edit box, feeds the key.
        if (ScreenDefinitions::fncLinkElement(connection, rows.at(3).Id(), 1, QString()).isError()) {
            std::fprintf(stderr, "the screens could not be linked\n");
            return 1;
        }
    }
    std::printf("window link: %d controls, %d recorded screens of %lld elements\n", kControls, kScreens,
                qint64(capture.size()));
    const QPoint rest = windows.pointer.value_or(QPoint());
    if (!measure("window and controls in memory", windows, reader, connection, typeId, kSamples,
                 [&windows, rest](bool away) { windows.pointer = away ? rest + QPoint(40, 40) : rest; }))
        return 1;

    // The same on a real window, where the accessibility bus can be had;
    // the table says why where it cannot.
    const auto notMeasured = [](const QString &why) {
        std::printf("real window: not measured (%s)\n", qPrintable(why));
        benchreport::report({.engine = QStringLiteral("-"),
                             .benchmark = QStringLiteral("windowLink"),
                             .what = QStringLiteral("capturing step, real window: not measured (%1)").arg(why),
                             .unit = QStringLiteral("ms"),
                             .goal = OpenFromWindow::kWaitInterval});
        return 0;
    };
    QString missing;
    if (!PrivateSessionBus::available(&missing))
        return notMeasured(missing);
    PrivateXServer x;
    PrivateSessionBus bus;
    if (const QString error = x.start(QSize(1024, 768)); !error.isEmpty() || !bus.start(x.display()).isEmpty())
        return notMeasured(QStringLiteral("no private X server or session bus"));
    QProcess other;
    QProcessEnvironment environment = bus.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    other.setProcessEnvironment(environment);
    other.start(QStringLiteral(LINKWINDOW_PATH),
                {QStringLiteral("Klantenkaart"), QStringLiteral("4711"), QString::number(kControls - 4)});
    QDeadlineTimer started(30000);
    while (!other.canReadLine() && !started.hasExpired())
        other.waitForReadyRead(200);
    XcbWindowSystem realWindows(x.display());
    AtspiControlReader realReader;
    QString title;
    const WindowSystem::WindowId window = General::fncFindWindowByTitle(QStringLiteral("Klantenkaart"), title, realWindows);
    const std::optional<WindowSystem::Geometry> geometry = realWindows.windowGeometry(window);
    if (window == 0 || !geometry)
        return notMeasured(QStringLiteral("the window did not show"));
    XTestMouseInput mouse(x.display());
    const QPoint centre = geometry->client.center();
    // The pointer to a point of the window, once the server has put it
    // there: the link reads it on a connection of its own.
    const auto moveTo = [&](const QPoint &point) {
        mouse.send(MouseInput::Move | MouseInput::Absolute, qRound(point.x() * 65535.0 / 1023),
                   qRound(point.y() * 65535.0 / 767), 0);
        QDeadlineTimer moved(5000);
        while (realWindows.pointerPosition() != std::optional<QPoint>(point) && !moved.hasExpired())
            QThread::msleep(1);
    };
    moveTo(centre);
    // Wait until the program describes its window.
    QList<clsScreenSetting> real;
    QDeadlineTimer joined(30000);
    while (real.size() < kControls / 2 && !joined.hasExpired()) {
        real.clear();
        modGetWindowTexts::fncGetWindowTexts(real, realWindows, realReader);
    }
    std::printf("real window: %lld elements with text captured\n", qint64(real.size()));
    const bool measured = measure("real Qt window over the accessibility bus", realWindows, realReader, connection,
                                  typeId, kRealSamples,
                                  [&](bool away) { moveTo(away ? centre + QPoint(20, 20) : centre); });
    other.terminate();
    other.waitForFinished();
    UserSettingsStore::setInstance(nullptr);
    return measured ? 0 : 1;
}
