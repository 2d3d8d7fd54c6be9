#pragma once

#include "Clock.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>

// A clock that stands still until the test moves it on: what was asked to
// run after a while runs when advance() passes its moment, in order.
class ManualClock final : public Clock {
public:
    explicit ManualClock(const QDateTime &start = QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59)))
        : m_now(start)
    {
    }

    QDateTime now() const override { return m_now; }
    void after(int prmMs, QObject *prmContext, std::function<void()> prmWork) override
    {
        m_waiting.append({m_now.addMSecs(prmMs), prmContext, std::move(prmWork)});
    }

    // Moves the time on by prmMs and runs, in the order of their moments,
    // what falls due (unless its object has gone).
    void advance(int prmMs)
    {
        const QDateTime until = m_now.addMSecs(prmMs);
        for (;;) {
            auto due = std::min_element(m_waiting.begin(), m_waiting.end(),
                                        [](const Waiting &a, const Waiting &b) { return a.at < b.at; });
            if (due == m_waiting.end() || due->at > until)
                break;
            const Waiting work = *due;
            m_waiting.erase(due);
            m_now = work.at;
            if (work.context)
                work.work();
        }
        m_now = until;
    }

    // How many pieces of work still wait.
    qsizetype waiting() const { return m_waiting.size(); }

private:
    struct Waiting {
        QDateTime at;
        QPointer<QObject> context;
        std::function<void()> work;
    };
    QDateTime m_now;
    QList<Waiting> m_waiting;
};
