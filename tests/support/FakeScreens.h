#pragma once

#include "Screens.h"

// A monitor layout a test describes: work areas as given, whole monitors
// equal to them.
class FakeScreens final : public Screens {
public:
    FakeScreens() = default;
    explicit FakeScreens(const QList<QRect> &workAreas)
    {
        for (const QRect &area : workAreas)
            m_screens.append({QStringLiteral("screen %1").arg(m_screens.size()), area, area, m_screens.isEmpty()});
    }

    QList<Screen> screens() const override { return m_screens; }

private:
    QList<Screen> m_screens;
};
