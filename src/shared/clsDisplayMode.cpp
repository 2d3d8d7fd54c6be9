/*
 * Holds one display mode as six plain numbers and carries it to and from Screens::Mode. Create
 * stores what it is given unchecked; the limits are applied in fromMode, and IsValid tells
 * afterwards whether the mode is usable. Comparison goes through Screens::Mode again.
 */
#include "clsDisplayMode.h"

#include <algorithm>

clsDisplayMode clsDisplayMode::fromMode(const Screens::Mode &mode)
{
    clsDisplayMode result;
    // Clamped before narrowing, since a plain cast would wrap: a depth of 256 would become 0, but
    // stays at 255 here. Negative values become 0, which IsValid then refuses.
    result.Create(mode.width, mode.height, quint8(std::clamp(mode.depth, 0, 255)),
                  qint16(std::clamp(mode.frequency, 0, 0x7FFF)), mode.orientation, mode.fixedOutput);
    return result;
}

Screens::Mode clsDisplayMode::toMode() const
{
    return {m_width, m_height, m_depth, m_frequency, m_displayOrientation, m_displayFixedOutput};
}

void clsDisplayMode::Create(qint32 inWidth, qint32 inHeight, quint8 inDepth, qint16 inFrequency,
                            qint32 inDisplayOrientation, qint32 inDisplayFixedOutput)
{
    m_width = inWidth;
    m_height = inHeight;
    m_depth = inDepth;
    m_frequency = inFrequency;
    m_displayOrientation = inDisplayOrientation;
    m_displayFixedOutput = inDisplayFixedOutput;
}

bool clsDisplayMode::IsValid() const
{
    // Orientation and fixed output play no part, as 0 is an ordinary value for both.
    return m_frequency > 0 && m_depth != 0 && m_height > 0 && m_width > 0;
}

bool clsDisplayMode::SameMode(const clsDisplayMode *other) const
{
    return other && toMode() == other->toMode();
}

QString clsDisplayMode::ToString() const
{
    QString text = QStringLiteral("%1 * %2 * %3 (%4 Htz)").arg(m_width).arg(m_height).arg(m_depth).arg(m_frequency);
    // A turn of 3 is written as 270°; 0 adds nothing.
    if (m_displayOrientation != 0)
        text += QLatin1Char(' ') + QString::number(m_displayOrientation * 90) + QChar(0x00B0);
    if (m_displayFixedOutput != 0) {
        const QString kind = m_displayFixedOutput == 1 ? QStringLiteral("Stretch")
            : m_displayFixedOutput == 2                ? QStringLiteral("Center")
                                                       : QString();
        text += QStringLiteral(", ") + kind + QStringLiteral(" fixed output");
    }
    return text;
}
