#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

// One new appointment or task, as an iCalendar file carries it to the
// desktop's calendar program.
struct CalendarItem {
    enum Kind { Appointment, Task };

    // A file that goes inside the item.
    struct Attachment {
        QString name;
        QString mimeType;
        QByteArray data;
    };

    Kind kind = Appointment;
    // Unique across calendars: a calendar program takes a second item
    // with the same identifier for a change of the first.
    QString uid;
    // When the item was made.
    QDateTime stamp;
    // An appointment's time; a task has none.
    QDateTime start;
    QDateTime end;
    // Empty: the item has no subject.
    QString summary;
    QList<Attachment> attachments;

    // The iCalendar text (a VEVENT or a VTODO in a VCALENDAR): lines ended
    // by CR LF and folded at 75 bytes, never inside a character; times in
    // UTC; texts and parameter values in the forms that cannot end a field
    // or a line early.
    QByteArray toICalendar() const;
};
