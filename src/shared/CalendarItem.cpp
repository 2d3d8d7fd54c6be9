#include "CalendarItem.h"

namespace {

constexpr qsizetype kLineLength = 75;

// A content line, folded: a continuation starts with a blank, and a cut
// never falls inside the bytes of one character.
QByteArray folded(const QByteArray &line)
{
    QByteArray out;
    qsizetype start = 0;
    qsizetype room = kLineLength;
    while (line.size() - start > room) {
        qsizetype cut = start + room;
        // Back to the first byte of a character.
        while (cut > start && (uchar(line.at(cut)) & 0xC0) == 0x80)
            --cut;
        out += line.mid(start, cut - start) + "\r\n ";
        start = cut;
        room = kLineLength - 1;
    }
    return out + line.mid(start) + "\r\n";
}

// A TEXT value: the characters that separate values and fields escaped,
// line breaks as \n.
QByteArray textValue(const QString &text)
{
    QString escaped;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') || c == QLatin1Char(';') || c == QLatin1Char(','))
            escaped += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('\r'))
            escaped += i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n') ? QString() : QStringLiteral("\\n");
        else if (c == QLatin1Char('\n'))
            escaped += QStringLiteral("\\n");
        else if (c.category() == QChar::Other_Control)
            escaped += QLatin1Char(' ');
        else
            escaped += c;
    }
    return escaped.toUtf8();
}

// A parameter value, always quoted: a quote cannot stand inside one, nor
// can a control character.
QByteArray parameterValue(const QString &value)
{
    QString cleaned;
    for (const QChar c : value)
        cleaned += c == QLatin1Char('"') ? QLatin1Char('\'') : c.category() == QChar::Other_Control ? QLatin1Char(' ') : c;
    return '"' + cleaned.toUtf8() + '"';
}

// A MIME type as the FMTTYPE parameter takes it: only the characters a
// type name may hold.
QByteArray mimeTypeValue(const QString &type)
{
    QByteArray cleaned;
    for (const char c : type.toLatin1()) {
        if (QByteArray("!#$&.+-^_/").contains(c) || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
            cleaned += c;
    }
    return cleaned.isEmpty() ? QByteArray("application/octet-stream") : cleaned;
}

QByteArray utcTime(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

} // namespace

QByteArray CalendarItem::toICalendar() const
{
    const QByteArray component = kind == Appointment ? "VEVENT" : "VTODO";
    QByteArray text;
    text += folded("BEGIN:VCALENDAR");
    text += folded("VERSION:2.0");
    text += folded("PRODID:-//Archivon//Archivon dossiers//NL");
    text += folded("BEGIN:" + component);
    text += folded("UID:" + textValue(uid));
    text += folded("DTSTAMP:" + utcTime(stamp.isValid() ? stamp : QDateTime::currentDateTimeUtc()));
    if (kind == Appointment) {
        if (start.isValid())
            text += folded("DTSTART:" + utcTime(start));
        if (end.isValid())
            text += folded("DTEND:" + utcTime(end));
    }
    if (!summary.isEmpty())
        text += folded("SUMMARY:" + textValue(summary));
    for (const Attachment &attachment : attachments) {
        text += folded("ATTACH;FMTTYPE=" + mimeTypeValue(attachment.mimeType) + ";ENCODING=BASE64;VALUE=BINARY;X-FILENAME="
                       + parameterValue(attachment.name) + ':' + attachment.data.toBase64());
    }
    text += folded("END:" + component);
    text += folded("END:VCALENDAR");
    return text;
}
