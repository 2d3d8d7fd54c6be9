#include "frmDate.h"

#include "Twips.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDate>

namespace {

bool isEightDigits(const QString &text)
{
    if (text.size() != 8)
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

frmDate::frmDate(QWidget *owner)
    : QFrame(owner, Qt::Tool | Qt::FramelessWindowHint)
    , m_calendar(new QCalendarWidget(this))
{
    setObjectName(QStringLiteral("frmDate"));
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setFixedSize(twips::toPixels(3750), twips::toPixels(2175));
    m_calendar->setObjectName(QStringLiteral("Calendar"));
    m_calendar->setGeometry(0, 0, twips::toPixels(3735), twips::toPixels(2175));
    // Dates are kept as the eight digits yyyymmdd: only four-digit years
    // can be stored and read back.
    m_calendar->setDateRange(firstDate(), lastDate());

    // A click on a day, or Enter on the marked one, is the user's choice.
    const auto chosen = [this] { Q_EMIT DateSelected(SelDate()); };
    connect(m_calendar, &QCalendarWidget::clicked, this, chosen);
    connect(m_calendar, &QCalendarWidget::activated, this, chosen);
    connect(qApp, &QApplication::focusChanged, this, &frmDate::onFocusChanged);
}

frmDate::~frmDate()
{
    // Deleting the calendar moves the focus; that is no loss the host
    // should hear of, and this object is half gone by then.
    disconnect(qApp, nullptr, this, nullptr);
}

QString frmDate::SelDate() const
{
    const QDate date = m_calendar->selectedDate();
    return QStringLiteral("%1%2%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

bool frmDate::setSelDate(const QString &prmDate)
{
    QDate date;
    if (prmDate.compare(QLatin1String("now"), Qt::CaseInsensitive) == 0) {
        date = QDate::currentDate();
    } else {
        // The whole date is checked before anything changes, so that a
        // wrong text never leaves the calendar on a mix of old and new.
        if (!isEightDigits(prmDate))
            return false;
        date = QDate(prmDate.left(4).toInt(), prmDate.mid(4, 2).toInt(), prmDate.mid(6, 2).toInt());
    }
    if (!date.isValid() || date < m_calendar->minimumDate() || date > m_calendar->maximumDate())
        return false;
    m_calendar->setSelectedDate(date);
    return true;
}

void frmDate::onFocusChanged(QWidget *old, QWidget *now)
{
    // Only a focus that leaves the shown picker counts: hiding it, which
    // the host does after a choice, moves the focus too.
    if (!isVisible() || !old || !(old == this || isAncestorOf(old)))
        return;
    if (now && (now == this || isAncestorOf(now)))
        return;
    Q_EMIT LostFocus();
}
