#include "clsSystrayIcon.h"

#include <QSystemTrayIcon>
#include <QWidget>

namespace {

// The error the window system reports for a notification area it cannot
// reach.
constexpr qint32 kErrNoTray = 1400;

qint32 g_hook = 0;

} // namespace

clsSystrayIcon::clsSystrayIcon(QObject *parent, Availability available)
    : QObject(parent)
    , m_available(available ? std::move(available) : Availability([] {
        return QSystemTrayIcon::isSystemTrayAvailable();
    }))
{
}

clsSystrayIcon::~clsSystrayIcon()
{
    HideIcon();
}

qint32 clsSystrayIcon::Initialize(QWidget *hWnd, const QIcon &hIcon, const QString &sTip, qint32 uCallbackMessage)
{
    m_owner = hWnd;
    m_icon = hIcon;
    m_tip = sTip.left(kTipLength);
    m_callbackMessage = uCallbackMessage;
    // An icon that shows already stays; only the state starts anew.
    m_shown = false;
    m_updateOnChange = true;
    return 0;
}

bool clsSystrayIcon::ShowIcon()
{
    if (m_shown)
        return true;
    if (!m_available()) {
        Q_EMIT NotificationIconError(kErrNoTray);
        return false;
    }
    // Made when first shown: Qt's icon asks the desktop's session bus for
    // a notification area as it is made, which a program that never shows
    // the icon need not wait for at every start.
    if (!m_tray) {
        m_tray = new QSystemTrayIcon(this);
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            Q_EMIT MouseEvent(reason == QSystemTrayIcon::Context ? Qt::RightButton : Qt::LeftButton);
        });
    }
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_tip);
    m_tray->show();
    m_shown = true;
    return true;
}

bool clsSystrayIcon::HideIcon()
{
    if (!m_shown)
        return true;
    m_tray->hide();
    m_shown = false;
    return true;
}

bool clsSystrayIcon::Update()
{
    if (!m_shown)
        return true;
    m_tray->setIcon(m_icon);
    m_tray->setToolTip(m_tip);
    return true;
}

void clsSystrayIcon::change()
{
    if (m_updateOnChange)
        Update();
}

void clsSystrayIcon::setIconHandle(const QIcon &hIcon)
{
    m_icon = hIcon;
    change();
}

void clsSystrayIcon::setTipText(const QString &sTip)
{
    m_tip = sTip.left(kTipLength);
    change();
}

void clsSystrayIcon::setCallbackMessage(qint32 uCallbackMessage)
{
    m_callbackMessage = uCallbackMessage;
    change();
}

void clsSystrayIcon::setVisible(bool bVisible)
{
    if (bVisible)
        ShowIcon();
    else
        HideIcon();
}

qint32 clsSystrayIcon::Hook()
{
    return g_hook;
}

void clsSystrayIcon::setHook(qint32 lclNew)
{
    g_hook = lclNew;
}

qint32 clsSystrayIcon::fncSetWindowsHook()
{
    // Qt brings its popup menus to the front itself.
    return 0;
}

qint32 clsSystrayIcon::fncUnhookWindowsHook()
{
    return 0;
}

QString clsSystrayIcon::shownTip() const
{
    return m_tray ? m_tray->toolTip() : QString();
}
