#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// What the benchmarks share for their figures: works sampled side by side,
// medians and ratios, the verdict of a line against its goal, and the
// summary table that `make bench` prints at its end. Every benchmark hands
// each figure that has a goal to report(), which prints it and, when
// ARCHIVON_BENCH_REPORT names a file, appends it there as one line of tab
// separated fields (engine, benchmark, line, figure, reference, ratio,
// goal, floor, verdict, load) for tools/bench-table.sh.
namespace benchreport {

// AtMost and AtLeast hold the figure (or its ratio to the reference) to
// the goal. NoSlower is AtMost for a ratio of the program to another form
// of its own (with its indexes against without them): no engine's work
// bounds such a ratio, so a floor never excuses it.
enum class Goal { AtMost, AtLeast, NoSlower };

// A ratio that misses its goal is at its floor when the engine alone,
// doing the same work, misses the goal too and the figure lies within this
// factor of it: the program then adds no more to the engine's own work
// than the goals allow elsewhere.
constexpr double kFloorSlack = 1.5;

// What the machine was doing while a line's work ran: every sampling
// interval the number of tasks running or waiting on the disk (what the
// kernel's load average counts, taken from /proc/stat), the sampling
// thread itself left out. A line's load is the mean of the samples taken
// while it ran, the benchmark's own work (and its server's) included: a
// quiet machine shows about one or two, and a line that ran beside other
// programs' builds or writes shows more.
class LoadWatch {
public:
    static LoadWatch &instance()
    {
        static LoadWatch watch;
        return watch;
    }

    // Milliseconds on the watch's clock; the first call starts the watch.
    qint64 now() const { return m_clock.elapsed(); }

    // The mean load between from and until (on the watch's clock; until -1:
    // now); a sample is taken now where none fell between them.
    double between(qint64 from, qint64 until)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        double sum = 0;
        int count = 0;
        for (const auto &[at, tasks] : std::as_const(m_samples)) {
            if (at >= from && (until < 0 || at <= until)) {
                sum += tasks;
                ++count;
            }
        }
        if (count == 0) {
            const int tasks = sample();
            if (tasks < 0)
                return qQNaN();
            sum = tasks;
            count = 1;
        }
        return sum / count;
    }

    LoadWatch(const LoadWatch &) = delete;
    LoadWatch &operator=(const LoadWatch &) = delete;

private:
    static constexpr int kIntervalMs = 200;

    LoadWatch()
    {
        m_clock.start();
        m_thread = std::thread([this] {
            std::unique_lock<std::mutex> lock(m_mutex);
            while (!m_stop) {
                const int tasks = sample();
                if (tasks >= 0)
                    m_samples.append({m_clock.elapsed(), tasks});
                m_wake.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return m_stop; });
            }
        });
    }

    ~LoadWatch()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    // Tasks running (less the one reading) and waiting on the disk now;
    // -1 where the kernel does not say.
    static int sample()
    {
        QFile stat(QStringLiteral("/proc/stat"));
        if (!stat.open(QIODevice::ReadOnly | QIODevice::Text))
            return -1;
        int running = -1;
        int blocked = -1;
        for (const QByteArray &line : stat.readAll().split('\n')) {
            if (line.startsWith("procs_running "))
                running = line.mid(14).trimmed().toInt();
            else if (line.startsWith("procs_blocked "))
                blocked = line.mid(14).trimmed().toInt();
        }
        return running < 0 || blocked < 0 ? -1 : qMax(0, running - 1) + blocked;
    }

    QElapsedTimer m_clock;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    QList<std::pair<qint64, int>> m_samples;
    std::thread m_thread;
};

// The time a line's work begins, for Line::ranFrom; the first call starts
// the sampling of the load.
inline qint64 loadMark()
{
    return LoadWatch::instance().now();
}

struct Line {
    // "sqlite", "mariadb", or "-" for a benchmark of no database.
    QString engine;
    QString benchmark;
    QString what;
    // Of the figure, the reference and the floor.
    QString unit;
    double figure = qQNaN();
    // What the figure is compared with; none when the goal is on the
    // figure itself.
    double reference = qQNaN();
    // Held against the goal where there is a reference: the median of the
    // ratios of the samples taken side by side when set, else
    // figure / reference.
    double ratio = qQNaN();
    Goal direction = Goal::AtMost;
    // None for a line shown for comparison only.
    double goal = qQNaN();
    // What the engine alone does for the same result (its values made
    // text where the grid shows text), in the figure's unit: never a step
    // of the program. None where nothing bounds the figure from below. It
    // can excuse only a ratio to a reference, never a goal on the figure
    // itself nor a NoSlower goal; elsewhere it is shown as what bounds the
    // figure.
    double floor = qQNaN();
    // When the line's work began and ended (loadMark()); the load shown
    // beside the line is the mean between the two. -1: from the first
    // loadMark() of the benchmark, which starts the watch's clock, and
    // until the line is reported.
    qint64 ranFrom = -1;
    qint64 ranUntil = -1;
};

inline bool meets(double measure, const Line &line)
{
    return line.direction == Goal::AtLeast ? measure >= line.goal : measure <= line.goal;
}

// Whether the floor may excuse a line that misses its goal: only a ratio
// to a reference of the engine's own work, where the engine alone may
// already need more than the goal allows.
inline bool floorCounts(const Line &line)
{
    return !qIsNaN(line.floor) && !qIsNaN(line.reference) && line.direction != Goal::NoSlower;
}

// What is held against the goal: the ratio where there is a reference,
// else the figure.
inline double measure(const Line &line)
{
    if (qIsNaN(line.reference))
        return line.figure;
    if (!qIsNaN(line.ratio))
        return line.ratio;
    return line.reference > 0 ? line.figure / line.reference : qQNaN();
}

// The floor held against the goal in the same way.
inline double floorMeasure(const Line &line)
{
    if (qIsNaN(line.reference))
        return line.floor;
    return line.reference > 0 ? line.floor / line.reference : qQNaN();
}

inline QString verdict(const Line &line)
{
    const double held = measure(line);
    if (qIsNaN(held))
        return QStringLiteral("NOT measured");
    if (qIsNaN(line.goal))
        return QStringLiteral("no goal");
    if (meets(held, line))
        return QStringLiteral("met");
    if (floorCounts(line) && !meets(floorMeasure(line), line)) {
        // A rate is at its floor from the floor's rate down to the slack's
        // share of it; a time from the floor's time up to the slack's
        // multiple.
        const bool near = line.direction == Goal::AtLeast ? line.figure >= line.floor / kFloorSlack
                                                          : line.figure <= line.floor * kFloorSlack;
        if (near)
            return QStringLiteral("at floor");
    }
    return QStringLiteral("NOT met");
}

// A number with as many decimals as its size asks.
inline QString number(double value)
{
    if (qIsNaN(value))
        return QStringLiteral("-");
    const double size = std::fabs(value);
    return QString::number(value, 'f', size >= 1000 ? 0 : size >= 10 ? 1 : 2);
}

inline QString withUnit(double value, const QString &unit)
{
    return qIsNaN(value) || unit.isEmpty() ? number(value) : number(value) + QLatin1Char(' ') + unit;
}

inline void report(const Line &line)
{
    const bool onFigure = qIsNaN(line.reference);
    const double ratio = measure(line);
    const QString goal = qIsNaN(line.goal)
        ? QStringLiteral("-")
        : (line.direction == Goal::AtLeast ? QStringLiteral(">= ") : QStringLiteral("<= "))
            + (onFigure ? withUnit(line.goal, line.unit) : number(line.goal));
    QString floor = withUnit(line.floor, line.unit);
    if (!qIsNaN(line.floor) && !onFigure)
        floor += QStringLiteral(" (%1)").arg(number(floorMeasure(line)));
    const QString said = verdict(line);
    LoadWatch &watch = LoadWatch::instance();
    const double load = watch.between(qMax<qint64>(line.ranFrom, 0), line.ranUntil);
    const QStringList fields{line.engine,
                             line.benchmark,
                             line.what,
                             withUnit(line.figure, line.unit),
                             withUnit(line.reference, line.unit),
                             onFigure ? QStringLiteral("-") : number(ratio),
                             goal,
                             floor,
                             said,
                             number(load)};
    std::printf("  [%s] %s: %s%s, goal %s%s: %s (load %s)\n", qPrintable(line.benchmark), qPrintable(line.what),
                qPrintable(withUnit(line.figure, line.unit)),
                onFigure ? "" : qPrintable(QStringLiteral(" against %1, ratio %2")
                                               .arg(withUnit(line.reference, line.unit), number(ratio))),
                qPrintable(goal), qIsNaN(line.floor) ? "" : qPrintable(QStringLiteral(", floor ") + floor),
                qPrintable(said), qPrintable(number(load)));
    std::fflush(stdout);
    const QString path = qEnvironmentVariable("ARCHIVON_BENCH_REPORT");
    if (path.isEmpty())
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        std::fprintf(stderr, "%s: the report %s could not be written\n", qPrintable(line.benchmark), qPrintable(path));
        return;
    }
    QStringList clean;
    for (QString field : fields)
        clean << field.replace(QLatin1Char('\t'), QLatin1Char(' '));
    file.write(clean.join(QLatin1Char('\t')).toUtf8() + '\n');
}

// The median of samples; NaN for none.
inline double median(QList<double> samples)
{
    if (samples.isEmpty())
        return qQNaN();
    std::sort(samples.begin(), samples.end());
    const qsizetype n = samples.size();
    return n % 2 ? samples.at(n / 2) : (samples.at(n / 2 - 1) + samples.at(n / 2)) / 2;
}

inline double highest(const QList<double> &samples)
{
    return samples.isEmpty() ? qQNaN() : *std::max_element(samples.begin(), samples.end());
}

inline double lowest(const QList<double> &samples)
{
    return samples.isEmpty() ? qQNaN() : *std::min_element(samples.begin(), samples.end());
}

// The times of samples runs of each work, in milliseconds and in the order
// of the rounds, after warmUp rounds not counted. In each round every work
// runs once, and the rounds change which side goes first: the works in the
// order given in one round, in the reverse order in the next. So the runs
// side by side see the same load of the machine, and neither side always
// finds the caches as the other left them. Each work numbers its runs from
// 0 on. *ok false (and the sampling ended) once a run failed.
inline QList<QList<double>> timesOf(int samples, int warmUp, const QList<std::function<bool(int)>> &works, bool *ok)
{
    const auto order = [&works](int round) {
        QList<qsizetype> turns;
        for (qsizetype w = 0; w < works.size(); ++w)
            turns << (round % 2 == 0 ? w : works.size() - 1 - w);
        return turns;
    };
    for (int i = 0; i < warmUp && *ok; ++i) {
        for (const qsizetype w : order(i))
            *ok = works.at(w)(i) && *ok;
    }
    QList<QList<double>> times(works.size());
    for (int i = 0; i < samples && *ok; ++i) {
        for (const qsizetype w : order(warmUp + i)) {
            QElapsedTimer timer;
            timer.start();
            *ok = works.at(w)(warmUp + i) && *ok;
            times[w] << double(timer.nsecsElapsed()) / 1e6;
        }
    }
    return times;
}

// The ratios of samples taken side by side: first[k] / second[k].
inline QList<double> ratios(const QList<double> &first, const QList<double> &second)
{
    QList<double> result;
    for (qsizetype k = 0; k < first.size() && k < second.size(); ++k)
        result << (second.at(k) > 0 ? first.at(k) / second.at(k) : qQNaN());
    return result;
}

} // namespace benchreport
