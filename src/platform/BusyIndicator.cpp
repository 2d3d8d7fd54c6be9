/*
 * Hands out busy boxes from a replaceable factory, with a do-nothing box behind it.
 */
#include "BusyIndicator.h"

namespace {

class SilentBusy final : public BusyIndicator {
public:
    void setCaption(const QString &) override { }
    void setText(const QString &) override { }
    void showBusy() override { }
    void refresh() override { }
    void closeBusy() override { }
};

BusyIndicator::Factory &factory()
{
    static BusyIndicator::Factory instance;
    return instance;
}

} // namespace

std::unique_ptr<BusyIndicator> BusyIndicator::create()
{
    if (factory()) {
        // A factory may also answer null; the silent box then steps in, so callers need no null
        // check.
        if (auto busy = factory()())
            return busy;
    }
    return std::make_unique<SilentBusy>();
}

void BusyIndicator::setFactory(Factory f)
{
    factory() = std::move(f);
}
