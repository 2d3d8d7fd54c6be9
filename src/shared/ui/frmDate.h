#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;

// The date picker: a small title-less window with one month calendar that
// a host opens under a date box. The host keeps it, and hides and deletes
// it when a day was chosen or the picker lost the focus.
class frmDate final : public QFrame {
    Q_OBJECT

public:
    explicit frmDate(QWidget *owner = nullptr);
    ~frmDate() override;

    // The marked day as yyyymmdd, always eight digits.
    QString SelDate() const;
    // "now" in any case, or an eight-digit yyyymmdd of a real day that the
    // calendar can show: the calendar shows and marks that day. Anything
    // else is refused (false) and the calendar keeps its day.
    bool setSelDate(const QString &prmDate);

    // The days the calendar offers: those with a four-digit year.
    static QDate firstDate() { return QDate(1000, 1, 1); }
    static QDate lastDate() { return QDate(9999, 12, 31); }

Q_SIGNALS:
    // The user chose a day; prmDate holds it as yyyymmdd.
    void DateSelected(const QString &prmDate);
    // The keyboard focus went to something outside the picker.
    void LostFocus();

private:
    void onFocusChanged(QWidget *old, QWidget *now);

    QCalendarWidget *m_calendar;
};
