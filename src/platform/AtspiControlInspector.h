#pragma once

#include "ControlInspector.h"

#include <QString>

#include <memory>

// Reads the controls over the desktop's accessibility bus (AT-SPI), which
// the session bus names. Every question carries a time-out and the whole
// reading a budget, so that a program that does not answer, or a window
// that goes while it is read, costs at most the budget. The program's own
// windows are never read this way: it would wait for itself.
class AtspiControlInspector final : public ControlInspector {
public:
    // An empty address means the session bus's accessibility bus.
    explicit AtspiControlInspector(const QString &busAddress = QString());
    ~AtspiControlInspector() override;

    QList<Control> controls(WindowSystem::WindowId window, qint64 processId, const QString &title,
                            int budgetMs) override;

    // The most controls read from one window, and the deepest nesting:
    // bounds against a program whose tree never ends.
    static constexpr int kMaxControls = 5000;
    static constexpr int kMaxDepth = 32;
    // The longest text kept of one control.
    static constexpr int kMaxText = 1024;

private:
    struct Bus;
    QString m_address;
    std::unique_ptr<Bus> m_bus;
};
