#pragma once

#include "Screens.h"

#include <QString>

// One mode a monitor can run in.
class clsDisplayMode {
public:
    clsDisplayMode() = default;
    static clsDisplayMode fromMode(const Screens::Mode &mode);
    Screens::Mode toMode() const;

    qint32 Width() const { return m_width; }
    void setWidth(qint32 value) { m_width = value; }
    qint32 Height() const { return m_height; }
    void setHeight(qint32 value) { m_height = value; }
    // Bits per pixel.
    quint8 Depth() const { return m_depth; }
    void setDepth(quint8 value) { m_depth = value; }
    // Hz.
    qint16 Frequency() const { return m_frequency; }
    void setFrequency(qint16 value) { m_frequency = value; }
    // Quarter turns, 0 to 3.
    qint32 DisplayOrientation() const { return m_displayOrientation; }
    void setDisplayOrientation(qint32 value) { m_displayOrientation = value; }
    // 1 stretch, 2 centre.
    qint32 DisplayFixedOutput() const { return m_displayFixedOutput; }
    void setDisplayFixedOutput(qint32 value) { m_displayFixedOutput = value; }

    void Create(qint32 inWidth, qint32 inHeight, quint8 inDepth, qint16 inFrequency, qint32 inDisplayOrientation,
                qint32 inDisplayFixedOutput);
    // A frequency, a depth, a height and a width.
    bool IsValid() const;
    // All six values equal; no without other.
    bool SameMode(const clsDisplayMode *other) const;
    // "1024 * 768 * 32 (60 Htz)", with the turn (" 90°") and the fixed
    // output (", Stretch fixed output") where there is one.
    QString ToString() const;

private:
    qint32 m_width = 0;
    qint32 m_height = 0;
    quint8 m_depth = 0;
    qint16 m_frequency = 0;
    qint32 m_displayOrientation = 0;
    qint32 m_displayFixedOutput = 0;
};
