#include "frmSplash.h"

#include "Twips.h"
#include "clsTranslate.h"
#include "modCaptions.h"
#include "modwindowOnTop.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

namespace {

QLabel *label(QWidget *parent, const char *name, int pointSize, bool bold)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    QFont font(QStringLiteral("Arial"));
    // The size comes in hundredths of a point: 3225 gives 32.25 pt.
    font.setPointSizeF(pointSize / 100.0);
    font.setBold(bold);
    l->setFont(font);
    l->setWordWrap(true);
    return l;
}

// A filing cabinet of two drawers, drawn rather than shipped as a file.
QPixmap logo()
{
    QPixmap pixmap(64, 64);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(QColor(192, 192, 192));
    painter.drawRoundedRect(QRectF(10, 4, 44, 56), 3, 3);
    // The body runs from y 4 to 60, so a line at 32 splits it into two drawers of 28 each; the
    // second handle sits 28 below the first, at 44.
    painter.drawLine(QPointF(10, 32), QPointF(54, 32));
    painter.setBrush(QColor(40, 40, 40));
    painter.drawRect(QRectF(26, 16, 12, 3));
    painter.drawRect(QRectF(26, 44, 12, 3));
    return pixmap;
}

} // namespace

// The labels take m_frame1 as parent in the initialisers, so it must stay declared before them in
// the class.
frmSplash::frmSplash(QWidget *parent, Clock &clock)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , m_clock(clock)
    , m_frame1(new QFrame(this))
    , m_imgLogo(new QLabel(m_frame1))
    , m_lblProductName(label(m_frame1, "lblProductName", 3225, true))
    , m_lblVersion(label(m_frame1, "lblVersion", 1200, true))
    , m_lblCompany(label(m_frame1, "lblCompany", 825, false))
    , m_lblWarning(label(m_frame1, "lblWarning", 825, false))
    , m_lblCopyright(label(m_frame1, "lblCopyright", 825, false))
{
    setObjectName(QStringLiteral("frmSplash"));
    // The window must live on the heap, and a pointer kept to it can go stale. Qt defers the
    // deletion, so the handlers below can still return after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twips::toPixels(widthTwips), twips::toPixels(heightTwips));
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setFrameShape(QFrame::Box);
    m_imgLogo->setObjectName(QStringLiteral("imgLogo"));
    m_imgLogo->setPixmap(logo());
    m_lblVersion->setAlignment(Qt::AlignRight);

    auto *inner = new QVBoxLayout(m_frame1);
    inner->addWidget(m_imgLogo);
    inner->addWidget(m_lblProductName);
    inner->addWidget(m_lblVersion);
    inner->addStretch();
    inner->addWidget(m_lblCompany);
    inner->addWidget(m_lblWarning);
    inner->addWidget(m_lblCopyright);
    auto *outer = new QVBoxLayout(this);
    outer->addWidget(m_frame1);

    // A click anywhere on the window closes it.
    for (QWidget *widget : {static_cast<QWidget *>(m_frame1), static_cast<QWidget *>(m_imgLogo),
                            static_cast<QWidget *>(m_lblProductName), static_cast<QWidget *>(m_lblVersion),
                            static_cast<QWidget *>(m_lblCompany), static_cast<QWidget *>(m_lblWarning),
                            static_cast<QWidget *>(m_lblCopyright)})
        widget->installEventFilter(this);

    // Centring uses rect(), so it has to come after setFixedSize. Without a primary screen the
    // window system picks the place.
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

// Stores the translator first because Form_Load reads it. A null translator still loads the texts
// and schedules the closing; it only skips the title and caption pass.
void frmSplash::setTranslate(clsTranslate *translate)
{
    m_translate = translate;
    Form_Load();
    if (m_translate) {
        setWindowTitle(m_translate->GetText(windowTitle()));
        modCaptions::fncTranslateCaptions(this, m_translate);
    }
}

void frmSplash::Form_Load()
{
    const QStringList version = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    m_lblVersion->setText(QStringLiteral("Version ") + version.mid(0, 3).join(QLatin1Char('.')));
    m_lblProductName->setText(QStringLiteral("Archivon"));
    m_lblCompany->setText(QStringLiteral("Brevindor"));
    const QString warning = QStringLiteral(" Waarschuwing: dit computerprogramma is auteursrechtelijk beschermd.");
    m_lblWarning->setText(translatedText(m_translate, warning));
    // The year is added after translation, so the text looked up stays the same from year to year.
    m_lblCopyright->setText(translatedText(m_translate, QStringLiteral("Alle rechten voorbehouden, "))
                            + QString::number(m_clock.now().date().year()));
    modwindowOnTop::fncSetWindowOnTop(this);
    // The countdown starts at loading, not at showing, and each further setTranslate call
    // schedules another close.
    m_clock.after(tmrUnloadInterval, this, [this] { close(); });
}

void frmSplash::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    close();
}

// Returning true stops the press at the frame or label it hit; other events take their normal
// course.
bool frmSplash::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        close();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
