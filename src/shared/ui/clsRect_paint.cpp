// The members of clsRect that paint; they live with the windows, which
// link the painting library.
#include "clsRect.h"

#include <QBrush>
#include <QPainter>

bool clsRect::Draw(QPainter *inDC) const
{
    if (!inDC || !inDC->isActive())
        return false;
    clsRect area = *this;
    area.Normalise();
    // Outlined with the painter's pen inside the edges and filled with
    // its brush.
    inDC->drawRect(area.toQRect().adjusted(0, 0, -1, -1));
    return true;
}

bool clsRect::Fill(QPainter *inDC, const QBrush &inBrush) const
{
    if (!inDC || !inDC->isActive())
        return false;
    clsRect area = *this;
    area.Normalise();
    inDC->fillRect(area.toQRect(), inBrush);
    return true;
}
