#pragma once

#include "RandrDisplay.h"
#include "Screens.h"

#include <memory>

// The monitors as the window system reports them now. On X11 their modes
// come from the display server's RandR extension; other window systems
// (the offscreen one of the tests among them) have no modes to offer.
class QtScreens final : public Screens {
public:
    QtScreens();
    ~QtScreens() override;

    QList<Screen> screens() const override;
    QList<Mode> displayModes(const QString &name) const override;
    std::optional<Mode> currentMode(const QString &name) const override;
    std::optional<Mode> preferredMode(const QString &name) const override;
    bool setMode(const QString &name, const Mode &mode, const std::optional<QPoint> &position,
                 bool testOnly) const override;
    bool clipCursor(const std::optional<QRect> &area) const override;

private:
    std::unique_ptr<RandrDisplay> m_randr; // none off X11
};
