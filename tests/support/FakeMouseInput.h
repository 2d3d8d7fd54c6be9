#pragma once

#include "MouseInput.h"

#include <QList>

// Records what the mouse was asked to do, on a screen of a set size.
class FakeMouseInput final : public MouseInput {
public:
    struct Sent {
        quint32 flags = 0;
        qint32 dx = 0;
        qint32 dy = 0;
        qint32 data = 0;
        bool operator==(const Sent &other) const = default;
    };

    QSize size{1920, 1080};
    QList<Sent> sent;

    bool send(quint32 flags, qint32 dx, qint32 dy, qint32 data) override
    {
        sent.append({flags, dx, dy, data});
        return true;
    }
    QSize screenSize() override { return size; }
};
