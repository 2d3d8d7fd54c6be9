/*
 * Paints the window's small pictures in code, each on a fresh transparent pixmap from canvas(), so
 * no image files are read. Shapes are laid from back to front, since a later one covers what lies
 * under it. With the one-pixel pen an outlined rectangle reaches one pixel beyond its given width
 * and height, which the coordinates allow for.
 */
#include "CabinetPictures.h"

#include <QPainter>
#include <QPainterPath>

namespace CabinetPictures {

namespace {

QPixmap canvas(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap's content is undefined until it is filled, and whatever the shapes leave
    // uncovered must stay see-through.
    pixmap.fill(Qt::transparent);
    return pixmap;
}

} // namespace

QColor cabinetColor(int prmIndex)
{
    static const QColor colors[] = {
        QColor(192, 192, 192), QColor(255, 0, 0),   QColor(255, 0, 255), QColor(0, 255, 0),
        QColor(255, 255, 0),   QColor(0, 255, 255), QColor(0, 0, 255),   QColor(0, 0, 0),
        QColor(128, 0, 0),     QColor(0, 128, 0),   QColor(255, 255, 255),
    };
    // Indexes count from 1 and are clamped to the table: 0 gives the first colour and 15 the
    // eleventh. A colour added to the table needs the upper bound raised too.
    return colors[qBound(1, prmIndex, 11) - 1];
}

QPixmap cabinet(int prmIndex)
{
    QPixmap pixmap = canvas(32);
    QPainter painter(&pixmap);
    const QColor front = cabinetColor(prmIndex);
    // The black cabinet has dark red edges, so that it stands out.
    const QColor edge = prmIndex == 8 ? QColor(128, 0, 0) : QColor(0, 0, 0);
    painter.setPen(edge);
    // The side, in the front's darker shade, then the front.
    painter.setBrush(front.darker(160));
    painter.drawPolygon(QPolygon({QPoint(22, 3), QPoint(27, 1), QPoint(27, 28), QPoint(22, 30)}));
    painter.setBrush(front);
    // Outlined, this covers x 5 to 22, so its right edge falls on the side's left edge at x = 22.
    painter.drawRect(5, 3, 17, 27);
    // Two drawers, each with a handle and a label holder.
    for (int top : {6, 17}) {
        painter.setBrush(front.lighter(115));
        painter.drawRect(7, top, 13, 9);
        painter.setBrush(edge);
        painter.drawRect(11, top + 5, 5, 1);
        painter.setBrush(QColor(255, 255, 255));
        painter.drawRect(11, top + 2, 5, 2);
    }
    return pixmap;
}

QPixmap scanner()
{
    QPixmap pixmap = canvas(32);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(230, 230, 230));
    painter.drawRect(2, 14, 28, 12);
    painter.setBrush(QColor(120, 120, 120));
    painter.drawPolygon(QPolygon({QPoint(2, 14), QPoint(8, 6), QPoint(30, 6), QPoint(30, 14)}));
    painter.setBrush(QColor(0, 160, 0));
    painter.drawRect(24, 20, 3, 2);
    painter.setPen(QColor(80, 80, 200));
    painter.drawLine(5, 18, 20, 18);
    return pixmap;
}

QPixmap postboxes()
{
    QPixmap pixmap = canvas(32);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::black);
    const QColor colors[] = {QColor(0, 0, 160), QColor(160, 0, 0)};
    for (int i = 0; i < 2; ++i) {
        // The second figure starts at x = 16 and sits 2 pixels lower, with a body 2 pixels
        // shorter, so both bodies end at y = 29 (13 + 16 and 15 + 14).
        const int x = 3 + i * 13;
        painter.setBrush(QColor(255, 220, 180));
        painter.drawEllipse(x + 3, 4 + i * 2, 8, 8);
        painter.setBrush(colors[i]);
        painter.drawRoundedRect(x, 13 + i * 2, 14, 16 - i * 2, 4, 4);
    }
    return pixmap;
}

QPixmap computer()
{
    QPixmap pixmap = canvas(16);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRect(2, 1, 12, 9);
    painter.setBrush(QColor(0, 128, 128));
    painter.drawRect(4, 3, 8, 5);
    painter.setBrush(QColor(192, 192, 192));
    // The outline ends at x = 15 and y = 15, the last pixels of the canvas.
    painter.drawRect(1, 12, 14, 3);
    return pixmap;
}

QPixmap page()
{
    QPixmap pixmap = canvas(16);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawPolygon(QPolygon({QPoint(3, 1), QPoint(10, 1), QPoint(13, 4), QPoint(13, 14), QPoint(3, 14)}));
    painter.drawLine(10, 1, 10, 4);
    painter.drawLine(10, 4, 13, 4);
    return pixmap;
}

} // namespace CabinetPictures
