#pragma once

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QSystemTrayIcon;
class QWidget;

// One icon in the desktop's notification area for one window, with its
// tip text. The desktop reports clicks on it through MouseEvent. The popup
// hook of the window system the program was written for has nothing to do
// here: the hook members are kept and do nothing.
class clsSystrayIcon final : public QObject {
    Q_OBJECT

public:
    // Whether the desktop has a notification area; tests may answer.
    using Availability = std::function<bool()>;

    explicit clsSystrayIcon(QObject *parent = nullptr, Availability available = {});
    // Releasing the object hides the icon.
    ~clsSystrayIcon() override;

    // A text the owner keeps with the object (the tip text); not read here.
    QString glbPopUpMessage;

    // The longest tip text shown; longer ones are cut.
    static constexpr int kTipLength = 63;

    qint32 Initialize(QWidget *hWnd, const QIcon &hIcon, const QString &sTip, qint32 uCallbackMessage = 0);
    // Adds the icon: true when it shows (also when it showed already);
    // false with NotificationIconError when the desktop has no
    // notification area.
    bool ShowIcon();
    bool HideIcon();
    bool Update();

    void setIconHandle(const QIcon &hIcon);
    QIcon IconHandle() const { return m_icon; }
    void setTipText(const QString &sTip);
    QString TipText() const { return m_tip; }
    void setCallbackMessage(qint32 uCallbackMessage);
    qint32 CallbackMessage() const { return m_callbackMessage; }
    void setUpdateOnChange(bool bUpdate) { m_updateOnChange = bUpdate; }
    bool UpdateOnChange() const { return m_updateOnChange; }
    bool Visible() const { return m_shown; }
    void setVisible(bool bVisible);

    // The popup hook: one for the whole program, never installed here.
    static qint32 Hook();
    static void setHook(qint32 lclNew);
    qint32 fncSetWindowsHook();
    qint32 fncUnhookWindowsHook();

    // The tip as the desktop shows it after an Update.
    QString shownTip() const;

Q_SIGNALS:
    void NotificationIconError(qint32 ErrorNumber);
    // The user clicked the icon: Qt::RightButton for the popup menu,
    // Qt::LeftButton otherwise.
    void MouseEvent(Qt::MouseButton prmButton);

private:
    void change();

    Availability m_available;
    QPointer<QWidget> m_owner;
    QSystemTrayIcon *m_tray = nullptr;
    QIcon m_icon;
    QString m_tip;
    qint32 m_callbackMessage = 0;
    bool m_shown = false;
    bool m_updateOnChange = true;
};
