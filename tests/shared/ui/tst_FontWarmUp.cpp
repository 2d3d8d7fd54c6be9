// The start reads the font configuration on a thread of its own while the
// first window may already measure texts on the main thread.

#include "FontWarmUp.h"
#include "TestMain.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QtTest>

#include <fontconfig/fontconfig.h>

class tst_FontWarmUp : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textsMeasuredWhileItReads();
    void endsWithoutBeingWaitedFor();
    void choosesAsTheLibraryDoes();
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

// What the warm-up leaves as the process's configuration picks the fonts
// the library's own reading of the desktop's configuration picks.
void tst_FontWarmUp::choosesAsTheLibraryDoes()
{
    FontWarmUp fonts;
    fonts.wait();
    FcConfig *own = FcInitLoadConfigAndFonts();
    QVERIFY(own);
    const auto release = qScopeGuard([own] { FcConfigDestroy(own); });
    const auto chosen = [](FcConfig *config, const char *name) {
        FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>(name));
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern *match = FcFontMatch(config, pattern, &result);
        QString file;
        FcChar8 *path = nullptr;
        if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
            file = QString::fromUtf8(reinterpret_cast<const char *>(path));
        int hinting = -1;
        if (match)
            FcPatternGetInteger(match, FC_HINT_STYLE, 0, &hinting);
        if (match)
            FcPatternDestroy(match);
        FcPatternDestroy(pattern);
        return file + QLatin1Char('|') + QString::number(hinting);
    };
    for (const char *name : {"sans-serif", "serif", "monospace", "Arial", "Arial:bold", "Arial:size=32.25:bold"})
        QCOMPARE(chosen(nullptr, name), chosen(own, name));
}

ARCHIVON_TEST_GUI_MAIN(tst_FontWarmUp)
#include "tst_FontWarmUp.moc"
