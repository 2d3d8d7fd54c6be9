#pragma once

#include <QDateTime>

#include <functional>

class QObject;

// Time as the program sees it: the moment now, and work to do after a
// while. What waits takes a clock, so that a test moves time on instead of
// waiting for it.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Runs prmWork once, prmMs milliseconds from now, unless prmContext
    // has gone by then.
    virtual void after(int prmMs, QObject *prmContext, std::function<void()> prmWork) = 0;

    // The system's clock and the event loop's timers.
    static Clock &system();
};
