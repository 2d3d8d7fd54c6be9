// How long the main program takes until its main window shows, on the
// sample office that `make run` makes, next to an empty Qt window of the
// same build. Runs on the display in DISPLAY, or on a private Xvfb when
// there is none. Each program is started several times, alternately; the
// medians and their ratio are printed.

#include "SampleOffice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>

namespace {

// Whether a viewable top-level window whose title holds part exists.
bool windowShown(xcb_connection_t *c, const QByteArray &part)
{
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_query_tree_reply_t *tree = xcb_query_tree_reply(c, xcb_query_tree(c, screen->root), nullptr);
    if (!tree)
        return false;
    bool found = false;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
        xcb_get_window_attributes_reply_t *attributes =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable)
            continue;
        xcb_get_property_reply_t *name = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
        if (name) {
            const QByteArray title(static_cast<const char *>(xcb_get_property_value(name)),
                                   xcb_get_property_value_length(name));
            found = title.contains(part);
        }
        free(name);
    }
    free(tree);
    return found;
}

// Milliseconds from the start of program until its window shows; -1 when
// it did not within 30 seconds.
double timeToWindow(xcb_connection_t *c, const QString &program, const QProcessEnvironment &environment,
                    const QByteArray &title)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    double elapsed = -1;
    while (clock.elapsed() < 30000 && process.state() != QProcess::NotRunning) {
        if (windowShown(c, title)) {
            elapsed = double(clock.nsecsElapsed()) / 1e6;
            break;
        }
        QThread::usleep(500);
    }
    process.kill();
    process.waitForFinished(5000);
    return elapsed;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? QByteArray(argv[1]).toInt() : 7;

    QTemporaryDir work;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QProcess xvfb;
    if (environment.value(QStringLiteral("DISPLAY")).isEmpty()) {
        int number = 90;
        while (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            ++number;
        const QString display = QStringLiteral(":%1").arg(number);
        xvfb.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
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

    xcb_connection_t *c = xcb_connect(environment.value(QStringLiteral("DISPLAY")).toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "No display to measure on.\n");
        return 1;
    }

    // One start of each to warm the file cache, not counted.
    timeToWindow(c, program, environment, "Archivon elektronische dossiers voor");
    timeToWindow(c, QStringLiteral(EMPTYWINDOW_PATH), environment, "Archivon bench empty window");
    QList<double> desk, empty;
    for (int i = 0; i < runs; ++i) {
        desk << timeToWindow(c, program, environment, "Archivon elektronische dossiers voor");
        empty << timeToWindow(c, QStringLiteral(EMPTYWINDOW_PATH), environment, "Archivon bench empty window");
    }
    xcb_disconnect(c);
    if (xvfb.state() != QProcess::NotRunning) {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }

    const double deskMedian = median(desk);
    const double emptyMedian = median(empty);
    std::printf("main window shown (sample office): median %.1f ms over %d starts\n", deskMedian, runs);
    std::printf("empty Qt window, same build:        median %.1f ms over %d starts\n", emptyMedian, runs);
    std::printf("ratio: %.2f (goal: at most 2)\n", emptyMedian > 0 ? deskMedian / emptyMedian : -1.0);
    return deskMedian > 0 && emptyMedian > 0 ? 0 : 1;
}
