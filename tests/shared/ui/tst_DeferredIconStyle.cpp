/*
 * Checks that the toolbar extension pictures come from the style as icons that ask the style
 * underneath when they are first drawn, while another picture is asked for at once. CountingStyle
 * sits under DeferredIconStyle and counts the requests, and the icon to compare with is fetched
 * past the counter. Icons are compared as the images they draw. The menu bar test sets its style
 * for the whole application, and the button test after it takes its picture from whatever style is
 * then set.
 */
#include "DeferredIconStyle.h"
#include "TestMain.h"

#include <QApplication>
#include <QMenuBar>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

namespace {

// The desktop's style, counting the pictures it is asked for.
class CountingStyle final : public QProxyStyle {
public:
    CountingStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {
    }
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        // A picture not seen before starts at 0 in the hash. The method is const, so the hash has
        // to be mutable.
        ++asked[which];
        return QProxyStyle::standardIcon(which, option, widget);
    }
    mutable QHash<int, int> asked;
};

// A fixed size and a pixel ratio of 1.0 make two icons comparable whatever the scaling of the
// screen.
QImage drawn(const QIcon &icon)
{
    return icon.pixmap(QSize(16, 16), 1.0).toImage();
}

} // namespace

// The icons Qt's bars make as they are made are read when first drawn,
// and are then the style's own.
class tst_DeferredIconStyle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void overflowPicturesAreReadWhenDrawn_data();
    void overflowPicturesAreReadWhenDrawn();
    void otherPicturesAreTheStylesAtOnce();
    void theMenuBarsOverflowButton();
    void aButtonsPictureIsReadWhenDrawn();
};

void tst_DeferredIconStyle::overflowPicturesAreReadWhenDrawn_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("across") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::LeftToRight;
    // The direction reaches the style through the option alone, so the icon has to keep it until
    // it is drawn.
    QTest::newRow("across, right to left") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << Qt::RightToLeft;
    QTest::newRow("down") << int(QStyle::SP_ToolBarVerticalExtensionButton) << Qt::LeftToRight;
}

void tst_DeferredIconStyle::overflowPicturesAreReadWhenDrawn()
{
    QFETCH(int, which);
    QFETCH(Qt::LayoutDirection, direction);
    auto *base = new CountingStyle;
    DeferredIconStyle style(base);
    const auto picture = QStyle::StandardPixmap(which);
    QStyleOption option;
    option.direction = direction;
    const QIcon deferred = style.standardIcon(picture, &option);
    const QIcon copy = deferred;
    // Neither making the icon nor copying it may count as a read.
    QCOMPARE(base->asked.value(which), 0);
    // The qualified call skips the counting override. A plain call would add one and the last
    // comparison would see 2.
    const QIcon own = base->QProxyStyle::standardIcon(picture, &option, nullptr);
    QVERIFY(!own.isNull());
    QCOMPARE(drawn(deferred), drawn(own));
    QCOMPARE(deferred.availableSizes(), own.availableSizes());
    // Read once, for every copy.
    QCOMPARE(drawn(copy), drawn(own));
    QCOMPARE(base->asked.value(which), 1);
}

void tst_DeferredIconStyle::otherPicturesAreTheStylesAtOnce()
{
    auto *base = new CountingStyle;
    DeferredIconStyle style(base);
    const QIcon reload = style.standardIcon(QStyle::SP_BrowserReload);
    // The count is 1 before anything is drawn.
    QCOMPARE(base->asked.value(QStyle::SP_BrowserReload), 1);
    QCOMPARE(drawn(reload), drawn(base->QProxyStyle::standardIcon(QStyle::SP_BrowserReload, nullptr, nullptr)));
}

void tst_DeferredIconStyle::theMenuBarsOverflowButton()
{
    auto *base = new CountingStyle;
    // The style must be set before the bar is made, because the bar creates its overflow button
    // while it is constructed.
    QApplication::setStyle(new DeferredIconStyle(base));
    QMenuBar bar;
    // The name is the one Qt gives the button internally.
    const auto *overflow = bar.findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button"));
    QVERIFY(overflow);
    QCOMPARE(base->asked.value(QStyle::SP_ToolBarHorizontalExtensionButton), 0);
    QCOMPARE(drawn(overflow->icon()),
             drawn(base->QProxyStyle::standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, nullptr, &bar)));
}

void tst_DeferredIconStyle::aButtonsPictureIsReadWhenDrawn()
{
    int reads = 0;
    const QIcon own = QApplication::style()->standardIcon(QStyle::SP_DialogOkButton);
    QToolButton button;
    button.setIcon(deferredIcon([&reads, own] {
        ++reads;
        return own;
    }));
    // Laid out, the button takes it for one with a picture without reading it.
    QVERIFY(!button.icon().isNull());
    (void)button.sizeHint();
    QCOMPARE(reads, 0);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // However often showing the button paints it, the picture is read once.
    QCOMPARE(reads, 1);
    QCOMPARE(drawn(button.icon()), drawn(own));
    QCOMPARE(reads, 1);

    // A picture that is not there draws nothing, as Qt's own icon of it.
    const QIcon missing = deferredIcon([] { return QIcon(QStringLiteral(":/no/such/picture.png")); });
    QVERIFY(drawn(missing).isNull());
}

ARCHIVON_TEST_WIDGETS_MAIN(tst_DeferredIconStyle)
#include "tst_DeferredIconStyle.moc"
