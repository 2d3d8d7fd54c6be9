/*
 * Shows the link's state as a floating window or a tray icon and passes the user's clicks to
 * m_logic, which holds that state. Loading runs through the logic's Form_Load and then applyLoad,
 * which places the window or makes the tray icon one time only. When the logic emits shownChanged,
 * render redraws labels, size and tray icon from the logic's current answers; waitingChanged
 * starts or stops the two timers that tick back into it. Mouse input on the labels arrives in
 * eventFilter, on the bare window in event, and from the tray in tray_MouseEvent.
 */
#include "frmOpenFromWindow.h"

#include "Twips.h"
#include "clsSystrayIcon.h"
#include "clsTranslate.h"
#include "modScreenFunc_window.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

namespace {

// 510 twips, the pictures' size.
constexpr int kPicture = 34;

// A window with a pointer on it: the link reads the window the pointer
// rests on.
QPixmap picture(const QColor &frame, const QColor &pointer)
{
    QPixmap made(kPicture, kPicture);
    made.fill(Qt::transparent);
    QPainter painter(&made);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(frame.darker(150), 1.5));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(QRectF(2.5, 4.5, 26, 21), 2, 2);
    painter.setBrush(frame);
    painter.drawRect(QRectF(2.5, 4.5, 26, 5));
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    // Three strokes at heights 14.5, 18 and 21.5 end at 19, 16 and 13, getting shorter beside the
    // arrow, which is painted last and so lies on top.
    for (int line = 0; line < 3; ++line)
        painter.drawLine(QPointF(6, 14.5 + line * 3.5), QPointF(19 - line * 3, 14.5 + line * 3.5));
    QPolygonF arrow;
    arrow << QPointF(18, 15) << QPointF(18, 31) << QPointF(22, 27) << QPointF(25, 33) << QPointF(28, 31.5)
          << QPointF(25, 26) << QPointF(30, 26);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(pointer);
    painter.drawPolygon(arrow);
    return made;
}

} // namespace

QPixmap frmOpenFromWindow::restingPicture()
{
    return picture(QColor(40, 100, 180), Qt::white);
}

QPixmap frmOpenFromWindow::blinkPicture()
{
    return picture(QColor(230, 140, 20), QColor(255, 220, 60));
}

frmOpenFromWindow::frmOpenFromWindow(WindowSystem &prmWindows, ControlReader &prmReader, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint)
    , m_logic(prmWindows, prmReader)
{
    setObjectName(QStringLiteral("frmOpenFromWindow"));
    setWindowTitle(QStringLiteral("Archivon"));
    m_PicOpen = new QLabel(this);
    m_PicOpen->setObjectName(QStringLiteral("PicOpen"));
    m_PicOpen->setPixmap(restingPicture());
    m_PicClose = new QLabel(this);
    m_PicClose->setObjectName(QStringLiteral("PicClose"));
    m_PicClose->setPixmap(blinkPicture());
    for (QLabel *each : {m_PicOpen, m_PicClose})
        each->setFixedSize(kPicture, kPicture);
    m_PicClose->hide();
    m_lblType = new QLabel(this);
    m_lblType->setObjectName(QStringLiteral("lblType"));
    m_lblType->setAlignment(Qt::AlignCenter);
    // The filter sees the labels' mouse events before they do and is told which label was hit;
    // that picks the source passed to the logic.
    for (QWidget *each : {static_cast<QWidget *>(m_PicOpen), static_cast<QWidget *>(m_PicClose),
                          static_cast<QWidget *>(m_lblType)})
        each->installEventFilter(this);

    m_mnuTypes = new QMenu(this);
    m_mnuTypes->setObjectName(QStringLiteral("mnuTypes"));
    // The actions are made once, without text; fillMenu names them and hides the spare ones before
    // each opening. The captured index is the entry number the logic gets, so action i must stay
    // entry i.
    for (int i = 0; i < OpenFromWindow::kMenuEntries; ++i) {
        QAction *entry = m_mnuTypes->addAction(QString());
        entry->setObjectName(QStringLiteral("mnuType%1").arg(i));
        connect(entry, &QAction::triggered, this, [this, i] { m_logic.mnuType_Click(i); });
    }

    m_tmrWaitForOpen.setInterval(OpenFromWindow::kWaitInterval);
    m_tmrLight.setInterval(OpenFromWindow::kBlinkInterval);
    connect(&m_tmrWaitForOpen, &QTimer::timeout, &m_logic, &OpenFromWindow::tmrWaitForOpen_Timer);
    connect(&m_tmrLight, &QTimer::timeout, &m_logic, &OpenFromWindow::tmrLight_Timer);
    // Both timers run exactly while the link waits.
    connect(&m_logic, &OpenFromWindow::waitingChanged, this, [this](bool waiting) {
        if (waiting) {
            m_tmrWaitForOpen.start();
            m_tmrLight.start();
        } else {
            m_tmrWaitForOpen.stop();
            m_tmrLight.stop();
        }
    });
    connect(&m_logic, &OpenFromWindow::shownChanged, this, &frmOpenFromWindow::render);
    render();
}

frmOpenFromWindow::~frmOpenFromWindow()
{
    // Here m_logic, the tray icon and the labels still exist; once the destructor's body has ended
    // the members go and the place could no longer be kept. After an earlier Form_Unload this call
    // does nothing.
    Form_Unload();
}

void frmOpenFromWindow::setTranslate(clsTranslate *New_Translate)
{
    m_logic.setTranslate(New_Translate);
    // The tooltip is translated in render, so a new translator shows only after it has run.
    render();
}

void frmOpenFromWindow::showWindow()
{
    // Form_Load comes first, since applyLoad does nothing until the logic says it is loaded. In
    // tray mode applyLoad shows the icon, and the window itself is not shown here.
    m_logic.Form_Load();
    applyLoad();
    if (!m_logic.trayMode()) {
        show();
        raise();
        if (m_findFreePlace) {
            // Cleared before the call is queued, so that a second showing does not search again
            // and move a window the user has placed since.
            m_findFreePlace = false;
            // Once the windows of the start have appeared: the icon goes
            // where it covers none of them.
            QMetaObject::invokeMethod(
                this, [this] { modScreenFunc::fncPlaceInFreeSpot(this); }, Qt::QueuedConnection);
        }
    }
}

void frmOpenFromWindow::setUseForSetting(bool prmUse)
{
    m_logic.setUseForSetting(prmUse);
    // If the logic is loaded by now, the window gets its place; if not, this does nothing and a
    // later showWindow does it.
    applyLoad();
}

// Turns a finished load into a place on the screen or a tray icon. m_placed is set only once the
// logic is loaded, so calls that come too early do not use up the one run.
void frmOpenFromWindow::applyLoad()
{
    if (m_placed || !m_logic.loaded())
        return;
    m_placed = true;
    // Gives the window its size before it is placed. m_tray does not exist yet, so the tray part
    // of render is skipped.
    render();
    const QScreen *screen = QGuiApplication::primaryScreen();
    // The logic reckons in twips: at 15 to the pixel, a screen of 1920 by 1080 goes in as 28800 by
    // 16200. Without a primary screen it gets the invalid size of -1 by -1.
    const QSize screenTwips = screen ? screen->geometry().size() * twips::perPixel : QSize();
    const QPoint place = m_logic.floatingPosition(screenTwips);
    move(twips::toPixels(place.x()), twips::toPixels(place.y()));
    if (!m_logic.trayMode()) {
        modScreenFunc::fncKeepFormOnScreen(this);
        m_findFreePlace = !m_logic.hasKeptPlace();
        return;
    }
    m_tray = std::make_unique<clsSystrayIcon>(this);
    m_tray->glbPopUpMessage = m_logic.trayTip();
    m_tray->Initialize(this, QIcon(restingPicture()), m_logic.trayTip(), 512);
    connect(m_tray.get(), &clsSystrayIcon::MouseEvent, this, &frmOpenFromWindow::tray_MouseEvent);
    m_tray->ShowIcon();
}

void frmOpenFromWindow::Form_Unload()
{
    // Both an owner and the destructor may call this; the flag keeps the place from being saved
    // twice.
    if (m_unloaded)
        return;
    m_unloaded = true;
    // Top goes first, then left, both in twips, and they are read before the window is hidden.
    m_logic.Form_Unload(twips::fromPixels(y()), twips::fromPixels(x()));
    hide();
    if (m_tray) {
        m_tray->HideIcon();
        m_tray.reset();
    }
}

void frmOpenFromWindow::render()
{
    m_PicOpen->setVisible(m_logic.picOpenVisible());
    m_PicClose->setVisible(!m_logic.picOpenVisible());
    const QString tip = translatedText(m_logic.Translate(), m_logic.toolTip());
    m_PicOpen->setToolTip(tip);
    m_PicClose->setToolTip(tip);
    m_lblType->setText(m_logic.lblTypeCaption());
    // Must follow the new text, since the width and height read below come from it.
    m_lblType->adjustSize();
    // The description under the picture stays whole.
    const int width = qMax(kPicture, m_lblType->width());
    // The picture is centred over the description: a text 60 wide gives a left of (60 - 34) / 2 =
    // 13, while one of 20 leaves the width at 34 and the left at 0.
    const int left = (width - kPicture) / 2;
    m_PicOpen->move(left, 0);
    m_PicClose->move(left, 0);
    m_lblType->setGeometry(0, kPicture, width, m_lblType->height());
    setFixedSize(width, kPicture + m_lblType->height());
    if (m_tray) {
        m_tray->setIconHandle(QIcon(m_logic.trayPicture() == OpenFromWindow::Picture::Open ? restingPicture()
                                                                                             : blinkPicture()));
        // A render that changes only the picture leaves the tip alone.
        if (m_tray->TipText() != m_logic.trayTip()) {
            m_tray->setTipText(m_logic.trayTip());
            m_tray->Update();
        }
    }
}

void frmOpenFromWindow::fillMenu()
{
    const QStringList entries = m_logic.menuEntries();
    const QList<QAction *> actions = m_mnuTypes->actions();
    // value(i) gives an empty text past the end of the list: with three entries, actions 0 to 2
    // are named and shown, and the rest are emptied and hidden.
    for (int i = 0; i < actions.size(); ++i) {
        actions.at(i)->setText(entries.value(i));
        actions.at(i)->setVisible(i < entries.size());
    }
}

void frmOpenFromWindow::showMenu(const QPoint &prmGlobal)
{
    fillMenu();
    // popup returns at once; the choice arrives later through the action's triggered signal.
    m_mnuTypes->popup(prmGlobal);
}

// The right button opens the menu at the pointer; every other button toggles the waiting, with
// Tray as its source.
void frmOpenFromWindow::tray_MouseEvent(Qt::MouseButton prmButton)
{
    if (prmButton == Qt::RightButton) {
        if (m_tray)
            m_tray->fncSetWindowsHook();
        showMenu(QCursor::pos());
        if (m_tray && clsSystrayIcon::Hook() != 0) {
            m_tray->fncUnhookWindowsHook();
            clsSystrayIcon::setHook(0);
        }
        return;
    }
    m_logic.fncToggle(OpenFromWindow::Source::Tray);
}

bool frmOpenFromWindow::eventFilter(QObject *watched, QEvent *event)
{
    const bool picture = watched == m_PicOpen || watched == m_PicClose;
    if (!picture && watched != m_lblType)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_PicOpen)
            PicOpen_DblClick();
        else if (watched == m_PicClose)
            PicClose_DblClick();
        else
            lblType_DblClick();
        // Returning true keeps the double-click from the label and from the window under it.
        return true;
    }
    if (event->type() == QEvent::MouseButtonPress && picture) {
        // The borderless window is dragged by its pictures, as by a
        // caption, but only once the pointer moves: a press that gives the
        // pointer to the window system would swallow a double-click.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressedAt = mouse->globalPosition().toPoint();
        return false;
    }
    if (event->type() == QEvent::MouseMove && picture) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const QPoint at = mouse->globalPosition().toPoint();
        // Without the left button down there is no drag: a press or an offset left over from a
        // release that did not arrive here is dropped before it can move the window.
        if (!(mouse->buttons() & Qt::LeftButton)) {
            m_pressedAt.reset();
            m_dragOffset.reset();
        } else if (m_dragOffset) {
            move(at - *m_dragOffset);
        } else if (m_pressedAt && (at - *m_pressedAt).manhattanLength() >= QApplication::startDragDistance()) {
            // Copied and cleared first, so the window system is asked one time per press; the copy
            // is still needed if it declines.
            const QPoint pressed = *m_pressedAt;
            m_pressedAt.reset();
            if (!windowHandle() || !windowHandle()->startSystemMove()) {
                // The offset runs from the window's corner to the point first pressed, not to
                // where the pointer is now: pressed at (510, 310) with the window at (500, 300) it
                // is (10, 10), and a pointer at (530, 320) puts the window at (520, 310).
                m_dragOffset = pressed - pos();
                move(at - *m_dragOffset);
            }
        }
        return false;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        m_pressedAt.reset();
        m_dragOffset.reset();
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            showMenu(mouse->globalPosition().toPoint());
            // Stops the release here; otherwise it could pass through the label to event() and
            // open the menu again.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Right clicks beside the pictures, where a long description makes the window wider than they are,
// land on the window itself and not on a label.
bool frmOpenFromWindow::event(QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            showMenu(mouse->globalPosition().toPoint());
            return true;
        }
    }
    // In tray mode an activated window is hidden again, queued so that the activation is handled
    // to its end first.
    if (event->type() == QEvent::WindowActivate && m_logic.trayMode())
        QMetaObject::invokeMethod(this, &QWidget::hide, Qt::QueuedConnection);
    return QWidget::event(event);
}
