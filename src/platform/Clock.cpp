/*
 * Serves the real time and Qt's single-shot timers through one shared object.
 */
#include "Clock.h"

#include <QTimer>

namespace {

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void after(int prmMs, QObject *prmContext, std::function<void()> prmWork) override
    {
        // Fires only while an event loop runs in prmContext's thread.
        QTimer::singleShot(prmMs, prmContext, std::move(prmWork));
    }
};

} // namespace

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}
