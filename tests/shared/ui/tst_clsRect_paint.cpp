#include "TestMain.h"
#include "clsRect.h"

#include <QImage>
#include <QPainter>
#include <QRect>
#include <QTest>

namespace {

// The pixels of an image that are not white, as one rectangle.
QRect painted(const QImage &image)
{
    QRect result;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixel(x, y) != qRgb(255, 255, 255))
                result |= QRect(x, y, 1, 1);
        }
    }
    return result;
}

} // namespace

class tst_clsRect_paint : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paintsItsOwnPixels();
};

void tst_clsRect_paint::paintsItsOwnPixels()
{
    // Right and bottom lie just outside: neither the outline nor the fill
    // reaches them, also for a rectangle given the wrong way round.
    for (const clsRect &r : {clsRect(2, 3, 12, 8), clsRect(12, 8, 2, 3)}) {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setPen(Qt::black);
        QVERIFY(r.Draw(&painter));
        painter.end();
        QCOMPARE(painted(image), QRect(2, 3, 10, 5));
        QCOMPARE(image.pixel(5, 5), qRgb(255, 255, 255)); // no brush set: only the outline

        image.fill(Qt::white);
        painter.begin(&image);
        QVERIFY(r.Fill(&painter, Qt::red));
        painter.end();
        QCOMPARE(painted(image), QRect(2, 3, 10, 5));
        QCOMPARE(image.pixel(5, 5), qRgb(255, 0, 0));
    }

    QPainter idle;
    QVERIFY(!clsRect(0, 0, 5, 5).Draw(&idle));
    QVERIFY(!clsRect(0, 0, 5, 5).Fill(nullptr, Qt::red));
}

ARCHIVON_TEST_APPLESS_MAIN(tst_clsRect_paint)
#include "tst_clsRect_paint.moc"
