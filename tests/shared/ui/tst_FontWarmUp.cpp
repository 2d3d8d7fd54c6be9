// The start reads the font configuration on a thread of its own while the
// first window may already measure texts on the main thread.

#include "FontWarmUp.h"
#include "TestMain.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QtTest>

class tst_FontWarmUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsMeasuredWhileItReads();
    void endsWithoutBeingWaitedFor();
};

void tst_FontWarmUp::textsMeasuredWhileItReads()
{
    FontWarmUp fonts;
    // Both threads may read the configuration at once; one reading is kept.
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    QVERIFY(QFontMetrics(arial).horizontalAdvance(QStringLiteral("Archivon")) > 0);
    fonts.wait();
    fonts.wait();
    QVERIFY(!QFontDatabase::families().isEmpty());
}

void tst_FontWarmUp::endsWithoutBeingWaitedFor()
{
    // A start that ends before its first window (a second copy, a refused
    // database) never waits: leaving must not end the process.
    { FontWarmUp fonts; }
    QVERIFY(QFontMetrics(QGuiApplication::font()).height() > 0);
}

ARCHIVON_TEST_GUI_MAIN(tst_FontWarmUp)
#include "tst_FontWarmUp.moc"
