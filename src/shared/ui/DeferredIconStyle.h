#pragma once

#include <QProxyStyle>

// The desktop's own style, except that the icons of the overflow buttons
// that Qt's menu and tool bars make as they are made are read from Qt's
// pictures when first drawn. Qt's first read of any picture loads every
// image format plugin it has with their libraries, a cost that each start
// would pay before its window stands for a button that shows only when the
// menus do not fit.
class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Over the style given (taken over); without one, over the desktop's.
    explicit DeferredIconStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
