#include "DeferredIconStyle.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <memory>
#include <optional>

namespace {

// An icon read when it is first asked for anything; copies share the read.
class DeferredIconEngine final : public QIconEngine {
public:
    explicit DeferredIconEngine(std::function<QIcon()> read)
        : m_shared(std::make_shared<Shared>(Shared{std::move(read), std::nullopt}))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }
    // The size asked is in the screen's own pixels already.
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, 1.0, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }
    // Until it is read, an icon with a picture: asking must not read it.
    bool isNull() override { return m_shared->icon && m_shared->icon->isNull(); }
    QString key() const override { return QStringLiteral("DeferredIconEngine"); }
    QIconEngine *clone() const override { return new DeferredIconEngine(*this); }

private:
    struct Shared {
        std::function<QIcon()> read;
        std::optional<QIcon> icon;
    };

    const QIcon &icon()
    {
        if (!m_shared->icon)
            m_shared->icon = m_shared->read();
        return *m_shared->icon;
    }

    std::shared_ptr<Shared> m_shared;
};

} // namespace

QIcon deferredIcon(std::function<QIcon()> read)
{
    return QIcon(new DeferredIconEngine(std::move(read)));
}

DeferredIconStyle::DeferredIconStyle(QStyle *base)
    : QProxyStyle(base)
{
}

QIcon DeferredIconStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                      const QWidget *widget) const
{
    if (standardIcon != SP_ToolBarHorizontalExtensionButton && standardIcon != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(standardIcon, option, widget);
    // Only the direction the picture points in is kept: the option and the
    // widget are gone by the time it is drawn.
    const Qt::LayoutDirection direction = option   ? option->direction
                                          : widget ? widget->layoutDirection()
                                                   : QGuiApplication::layoutDirection();
    QPointer<QStyle> base(baseStyle());
    return deferredIcon([standardIcon, direction, base] {
        if (!base)
            return QIcon();
        QStyleOption facing;
        facing.direction = direction;
        return base->standardIcon(standardIcon, &facing, nullptr);
    });
}
