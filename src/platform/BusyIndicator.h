#pragma once

#include <QString>

#include <functional>
#include <memory>

// The busy box as code without windows sees it: long work makes one, sets
// its caption and text, shows it and refreshes it between steps, so that the
// user sees progress and pending events are served. The windowed program
// installs a factory for its real box; without one, a silent box is used
// (the automation library, tests).
class BusyIndicator {
public:
    virtual ~BusyIndicator() = default;

    virtual void setCaption(const QString &caption) = 0;
    virtual void setText(const QString &text) = 0;
    virtual void showBusy() = 0;
    // Shows the latest caption and text and lets pending events run.
    virtual void refresh() = 0;
    virtual void closeBusy() = 0;
    // Offers a cancel button; cancelIssued() then tells whether it was
    // used. A box without a window has no button and is never cancelled.
    virtual void setAllowCancel(bool allow) {}
    virtual bool cancelIssued() const { return false; }

    using Factory = std::function<std::unique_ptr<BusyIndicator>()>;
    static std::unique_ptr<BusyIndicator> create();
    // An empty factory restores the silent box.
    static void setFactory(Factory factory);
};
