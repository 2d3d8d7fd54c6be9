/*
 * Fills a frameless popup with the search fields of a dossier type and reports the clicked one
 * with its order number. The connection has to be set before the dossier type, since the fields
 * are read through it at once. Sizing the window starts a timer, mouse moves shorten it, and a
 * tick with the cursor elsewhere emits LostFocus.
 */
#include "frmListFields.h"

#include "ApplicationLinks.h"
#include "General_display.h"
#include "Twips.h"

#include <QEvent>
#include <QListWidget>
#include <QVBoxLayout>

frmListFields::frmListFields(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmListFields"));
    setBackgroundRole(QPalette::Window);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lstFields = new QListWidget(this);
    m_lstFields->setObjectName(QStringLiteral("lstFields"));
    m_lstFields->setMouseTracking(true);
    m_lstFields->viewport()->installEventFilter(this);
    layout->addWidget(m_lstFields);
    m_tmrOnScreen.setInterval(10);
    connect(&m_tmrOnScreen, &QTimer::timeout, this, &frmListFields::tmrOnScreen_Timer);
    connect(m_lstFields, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        Q_EMIT FieldSelected(item->text(), item->data(Qt::UserRole).toInt());
    });
}

frmListFields::~frmListFields() = default;

void frmListFields::setDossierType(const QString &prmDossierType)
{
    m_dossierType = prmDossierType;
    // An empty key leaves the earlier lines and height standing.
    if (prmDossierType.isEmpty())
        return;
    m_lstFields->clear();
    const QList<ApplicationLinks::FieldItem> items = ApplicationLinks::fncFieldItems(m_connection, prmDossierType);
    for (const ApplicationLinks::FieldItem &field : items) {
        auto *item = new QListWidgetItem(field.text, m_lstFields);
        item->setData(Qt::UserRole, field.order);
    }
    // Roomier lines for a short list.
    const int height = twips::toPixels(int(items.size()) * (items.size() < 5 ? 300 : 200));
    // Four fields give 4 * 300 = 1200 twips, five give 5 * 200 = 1000. A changed height also leads
    // to resizeEvent(), which starts the timer.
    m_lstFields->setFixedHeight(height);
    setFixedHeight(height);
}

void frmListFields::tmrOnScreen_Timer()
{
    // The timer is not stopped here, so the signal repeats each tick while the cursor stays away.
    if (!General::fncCursorOnWindow(m_lstFields))
        Q_EMIT LostFocus();
}

void frmListFields::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The mouse gets two seconds to reach the list.
    m_tmrOnScreen.setInterval(2000);
    m_tmrOnScreen.start();
}

bool frmListFields::event(QEvent *event)
{
    if (event->type() == QEvent::WindowDeactivate)
        Q_EMIT LostFocus();
    return QDialog::event(event);
}

bool frmListFields::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_lstFields->viewport() && event->type() == QEvent::MouseMove) {
        m_tmrOnScreen.stop();
        // Each move restarts the countdown, now at 10 milliseconds, so leaving the list is noticed
        // almost at once.
        m_tmrOnScreen.setInterval(10);
        m_tmrOnScreen.start();
    }
    return QDialog::eventFilter(watched, event);
}
