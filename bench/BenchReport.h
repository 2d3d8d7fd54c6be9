#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>

// What the benchmarks share for their figures: works sampled side by side,
// medians and ratios, the verdict of a line against its goal, and the
// summary table that `make bench` prints at its end. Every benchmark hands
// each figure that has a goal to report(), which prints it and, when
// ARCHIVON_BENCH_REPORT names a file, appends it there as one line of tab
// separated fields (engine, benchmark, line, figure, reference, ratio,
// goal, floor, verdict) for tools/bench-table.sh.
namespace benchreport {

enum class Goal { AtMost, AtLeast };

// A figure that misses its goal is at its floor when the floor misses the
// goal too and the figure lies within this factor of it: the program then
// adds no more to the engine's own work than the goals allow elsewhere.
constexpr double kFloorSlack = 1.5;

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
    // What the engine alone needs for the same work, in the figure's unit;
    // none where nothing bounds the figure from below.
    double floor = qQNaN();
};

inline bool meets(double measure, const Line &line)
{
    return line.direction == Goal::AtMost ? measure <= line.goal : measure >= line.goal;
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
    if (!qIsNaN(line.floor) && !meets(floorMeasure(line), line)) {
        // A rate is at its floor from the floor's rate down to the slack's
        // share of it; a time from the floor's time up to the slack's
        // multiple.
        const bool near = line.direction == Goal::AtMost ? line.figure <= line.floor * kFloorSlack
                                                         : line.figure >= line.floor / kFloorSlack;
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
        : (line.direction == Goal::AtMost ? QStringLiteral("<= ") : QStringLiteral(">= "))
            + (onFigure ? withUnit(line.goal, line.unit) : number(line.goal));
    QString floor = withUnit(line.floor, line.unit);
    if (!qIsNaN(line.floor) && !onFigure)
        floor += QStringLiteral(" (%1)").arg(number(floorMeasure(line)));
    const QString said = verdict(line);
    const QStringList fields{line.engine,
                             line.benchmark,
                             line.what,
                             withUnit(line.figure, line.unit),
                             withUnit(line.reference, line.unit),
                             onFigure ? QStringLiteral("-") : number(ratio),
                             goal,
                             floor,
                             said};
    std::printf("  [%s] %s: %s%s, goal %s%s: %s\n", qPrintable(line.benchmark), qPrintable(line.what),
                qPrintable(withUnit(line.figure, line.unit)),
                onFigure ? "" : qPrintable(QStringLiteral(" against %1, ratio %2")
                                               .arg(withUnit(line.reference, line.unit), number(ratio))),
                qPrintable(goal), qIsNaN(line.floor) ? "" : qPrintable(QStringLiteral(", floor ") + floor),
                qPrintable(said));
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
// they ran, after warmUp runs of each not counted. The works take turns, so
// that the runs side by side see the same load of the machine; each numbers
// its runs from 0 on. *ok false (and the sampling ended) once a run failed.
inline QList<QList<double>> timesOf(int samples, int warmUp, const QList<std::function<bool(int)>> &works, bool *ok)
{
    for (int i = 0; i < warmUp && *ok; ++i) {
        for (const auto &work : works)
            *ok = work(i) && *ok;
    }
    QList<QList<double>> times(works.size());
    for (int i = 0; i < samples && *ok; ++i) {
        for (qsizetype w = 0; w < works.size(); ++w) {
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
