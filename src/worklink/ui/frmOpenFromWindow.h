#pragma once

#include "OpenFromWindow.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QMenu;
class clsSystrayIcon;

// The window link's face: a small borderless window with an icon and the
// current dossier type's description under it, or an icon in the
// desktop's notification area instead (tray mode). A double-click starts
// or stops waiting; while waiting the icon blinks. The right mouse button
// offers the dossier types; the left one drags the window. Its work is
// Logic()'s; it reports through Logic()'s signals.
class frmOpenFromWindow final : public QWidget {
    Q_OBJECT

public:
    explicit frmOpenFromWindow(WindowSystem &prmWindows = WindowSystem::instance(),
                               ControlReader &prmReader = ControlReader::instance(),
                               QWidget *parent = nullptr);
    // Unloads: the floating window's place is kept.
    ~frmOpenFromWindow() override;

    OpenFromWindow &Logic() { return m_logic; }

    void setTranslate(clsTranslate *New_Translate);
    // Loads the window (once) and shows it, or its tray icon.
    void showWindow();
    // Recording mode: loads the window without showing it and waits.
    void setUseForSetting(bool prmUse);
    // Saves the place and hides the window and its icon.
    void Form_Unload();

    // The pictures: resting, and the other state of the blink.
    static QPixmap restingPicture();
    static QPixmap blinkPicture();

    clsSystrayIcon *trayIcon() const { return m_tray.get(); }
    // Double-clicks and the tray icon's buttons, as the user gives them.
    void PicOpen_DblClick() { m_logic.fncToggle(OpenFromWindow::Source::PicOpen); }
    void PicClose_DblClick() { m_logic.fncToggle(OpenFromWindow::Source::PicClose); }
    void lblType_DblClick() { m_logic.fncToggle(OpenFromWindow::Source::Label); }
    void tray_MouseEvent(Qt::MouseButton prmButton);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void applyLoad();
    void render();
    void fillMenu();
    void showMenu(const QPoint &prmGlobal);

    OpenFromWindow m_logic;
    QLabel *m_PicOpen = nullptr;
    QLabel *m_PicClose = nullptr;
    QLabel *m_lblType = nullptr;
    QMenu *m_mnuTypes = nullptr;
    QTimer m_tmrWaitForOpen;
    QTimer m_tmrLight;
    std::unique_ptr<clsSystrayIcon> m_tray;
    bool m_placed = false;
    bool m_unloaded = false;
    // No place kept: the first showing looks for a free one.
    bool m_findFreePlace = false;
    // A press on a picture moves the window only once the pointer has
    // moved past the drag distance, so that a double-click stays one.
    std::optional<QPoint> m_pressedAt;
    // Where the window system cannot move the window itself, it follows
    // the pointer by this offset.
    std::optional<QPoint> m_dragOffset;
};
