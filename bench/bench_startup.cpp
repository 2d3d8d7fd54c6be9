// How long the main program takes until its main window stands painted,
// on the sample office that `make run` makes, next to an empty Qt window of
// the same build. Both say so on standard error when their logging category
// "archivon.startup.painted" is on; a window that is only mapped has not
// been painted yet. Runs on the display in DISPLAY, or on a private Xvfb
// when there is none. Each program is started once not counted and then
// kRuns times (or as many as the first argument says), the two taking
// turns: each pair of starts begins with the other program than the pair
// before it. Printed are the medians and the median of the ratios of the
// starts side by side, which holds still under a load that changes.

#include "BenchReport.h"
#include "SampleOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>

namespace {

// A start's ratio to the empty window's beside it varies by a third from
// one pair to the next on a busy machine: the median of this many pairs
// keeps its verdict from one run to the next.
constexpr int kRuns = 41;
constexpr double kGoal = 2.0;

// Milliseconds from the start of program until it says its window is
// painted; -1 when it did not within 30 seconds.
double timeToPainted(const QString &program, const QProcessEnvironment &environment)
{
    QProcess process;
    QProcessEnvironment painted = environment;
    painted.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("archivon.startup.painted.info=true"));
    process.setProcessEnvironment(painted);
    QElapsedTimer clock;
    clock.start();
    process.setReadChannel(QProcess::StandardError);
    process.start(program, {});
    double elapsed = -1;
    QByteArray said;
    while (clock.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(20);
        said += process.readAllStandardError();
        if (said.contains("main window painted")) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
    }
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, QByteArray(argv[1]).toInt()) : kRuns;

    QTemporaryDir work;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess xvfb;
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        int number = 90;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        const QString display = QStringLiteral(":%1").arg(number);
        // Without -noreset the server starts over whenever its last client
        // leaves, as every start here does, and the next start waits for
        // that: some 50 ms on both sides, which a desktop, whose window
        // manager stays connected, never pays.
        xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
        for (int i = 0; i < 100 && !QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)); ++i)
            QThread::msleep(50);
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.filePath(QStringLiteral("config")));
    QDir().mkpath(work.filePath(QStringLiteral("runtime")));
    QFile::setPermissions(work.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), work.filePath(QStringLiteral("runtime")));

    // The program beside its own sample office, as `make run` leaves it.
    const QString program = work.filePath(QStringLiteral("archivondesk"));
    QFile::copy(QStringLiteral(ARCHIVONDESK_PATH), program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QString message;
    if (SampleOffice::prepare(SampleOffice::layoutFor(program), &message) == SampleOffice::Outcome::Failed) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        return 1;
    }

    // One start of each to warm the file cache, not counted.
    timeToPainted(program, environment);
    timeToPainted(QStringLiteral(EMPTYWINDOW_PATH), environment);
    const qint64 ranFrom = benchreport::loadMark();
    QList<double> desk, empty;
    for (int i = 0; i < runs; ++i) {
        // Every other pair the empty window starts first, so that neither
        // always starts on a machine the other has just left.
        if (i % 2 == 1)
            empty << timeToPainted(QStringLiteral(EMPTYWINDOW_PATH), environment);
        desk << timeToPainted(program, environment);
        if (i % 2 == 0)
            empty << timeToPainted(QStringLiteral(EMPTYWINDOW_PATH), environment);
    }
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }

    if (desk.contains(-1.0) || empty.contains(-1.0)) {
        std::fprintf(stderr, "bench_startup: a program did not say within 30 s that its window was painted\n");
        benchreport::report({.engine = QStringLiteral("-"),
                             .benchmark = QStringLiteral("startup"),
                             .what = QStringLiteral("main window painted: a start did not end"),
                             .unit = QStringLiteral("ms"),
                             .goal = kGoal,
                             .ranFrom = ranFrom});
        return 1;
    }
    const double deskMedian = benchreport::median(desk);
    const double emptyMedian = benchreport::median(empty);
    const QList<double> ratios = benchreport::ratios(desk, empty);
    std::printf("main window painted (sample office): median %.1f ms, worst %.1f ms over %d starts after one not "
                "counted\n",
                deskMedian, benchreport::highest(desk), runs);
    std::printf("empty Qt window painted, same build: median %.1f ms, worst %.1f ms over %d starts after one not "
                "counted\n",
                emptyMedian, benchreport::highest(empty), runs);
    std::printf("ratio of the starts side by side: median %.2f, least %.2f, worst %.2f\n", benchreport::median(ratios),
                benchreport::lowest(ratios), benchreport::highest(ratios));
    benchreport::report({.engine = QStringLiteral("-"),
                         .benchmark = QStringLiteral("startup"),
                         .what = QStringLiteral("main window painted / empty Qt window"),
                         .unit = QStringLiteral("ms"),
                         .figure = deskMedian,
                         .reference = emptyMedian,
                         .ratio = benchreport::median(ratios),
                         .goal = kGoal,
                         .ranFrom = ranFrom});
    return 0;
}
