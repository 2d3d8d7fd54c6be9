#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <functional>

// An icon that is read when it is first drawn (or measured), not when it is
// made: for the pictures of windows made at every start and shown later, if
// at all. Qt's first read of any picture loads every image format plugin it
// has with their libraries, and the style's look-up of a themed icon walks
// the desktop's icon folders; a start need not wait for either. Until it is
// read the icon counts as one with a picture.
QIcon deferredIcon(std::function<QIcon()> read);

// The desktop's own style, except that the icons of the overflow buttons
// that Qt's menu and tool bars make as they are made are deferred icons: the
// menu bar makes its button with the main window, and it shows only when the
// menus do not fit.
class DeferredIconStyle final : public QProxyStyle {
    Q_OBJECT

public:
    // Over the style given (taken over); without one, over the desktop's.
    explicit DeferredIconStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
