/*
 * Checks the iCalendar text that CalendarItem::toICalendar writes for appointments and tasks. A
 * test takes the fixed item from appointment(), changes what it needs and picks one line out of
 * the result with lineStarting, which joins folded lines first, so a long value can be compared as
 * a whole. The summaries and file names are chosen to hold separators, line breaks, quotes and
 * accents, which must not end a field early.
 */
#include "CalendarItem.h"
#include "TestMain.h"

#include <QDateTime>
#include <QStringDecoder>
#include <QTest>
#include <QTimeZone>

namespace {

// The content lines as a calendar program reads them: folds undone.
QList<QByteArray> unfolded(const QByteArray &text)
{
    QByteArray joined = text;
    // A fold is CR LF and one space, and the three go together: "SUMMARY:ab\r\n cd" becomes
    // "SUMMARY:abcd". This must come before the split, which would cut at the fold.
    joined.replace("\r\n ", "");
    QList<QByteArray> lines = joined.split('\n');
    // A line without a CR is taken as well, so this does not prove the line ends;
    // appointmentAndTask counts them in the raw text.
    for (QByteArray &line : lines)
        line.chop(line.endsWith('\r') ? 1 : 0);
    lines.removeAll(QByteArray());
    return lines;
}

// Gives the first matching line, or an empty array when there is none, which is how the tests show
// that a field is absent.
QByteArray lineStarting(const QByteArray &text, const QByteArray &start)
{
    for (const QByteArray &line : unfolded(text)) {
        if (line.startsWith(start))
            return line;
    }
    return {};
}

CalendarItem appointment()
{
    CalendarItem item;
    item.uid = QStringLiteral("{0F8A0F8A-1111-2222-3333-444455556666}");
    item.stamp = QDateTime(QDate(2024, 3, 1), QTime(9, 15), Qt::UTC);
    item.start = QDateTime(QDate(2024, 3, 1), QTime(9, 30), Qt::UTC);
    item.end = QDateTime(QDate(2024, 3, 1), QTime(10, 0), Qt::UTC);
    item.summary = QStringLiteral("Afspraak voor 1011 Jansen");
    return item;
}

} // namespace

// The iCalendar text a calendar program reads: what could end a value, a
// parameter or a line early is written so that it cannot.
class tst_CalendarItem : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void appointmentAndTask();
    void texts_data();
    void texts();
    void longLinesFoldBetweenCharacters();
    void attachedFileName_data();
    void attachedFileName();
};

void tst_CalendarItem::appointmentAndTask()
{
    const QByteArray event = appointment().toICalendar();
    QVERIFY(event.startsWith("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:"));
    QVERIFY(event.endsWith("END:VEVENT\r\nEND:VCALENDAR\r\n"));
    // Every line ends in CR LF, none in a bare LF.
    QCOMPARE(event.count('\n'), event.count("\r\n"));
    QCOMPARE(lineStarting(event, "DTSTART:"), QByteArray("DTSTART:20240301T093000Z"));
    QCOMPARE(lineStarting(event, "DTEND:"), QByteArray("DTEND:20240301T100000Z"));
    QCOMPARE(lineStarting(event, "DTSTAMP:"), QByteArray("DTSTAMP:20240301T091500Z"));
    QCOMPARE(lineStarting(event, "UID:"), QByteArray("UID:{0F8A0F8A-1111-2222-3333-444455556666}"));

    // A local time is written as the same moment in UTC.
    CalendarItem local = appointment();
    // A fixed offset of 7200 seconds, two hours ahead of UTC, makes 14:00 into 12:00Z.
    local.start = QDateTime(QDate(2024, 7, 1), QTime(14, 0), QTimeZone(7200));
    QCOMPARE(lineStarting(local.toICalendar(), "DTSTART:"), QByteArray("DTSTART:20240701T120000Z"));

    // A task has no time, and without a subject no SUMMARY.
    CalendarItem task = appointment();
    // The start time of the appointment stays set, so it is the kind alone that keeps DTSTART out.
    task.kind = CalendarItem::Task;
    task.summary.clear();
    const QByteArray todo = task.toICalendar();
    QVERIFY(todo.contains("\r\nBEGIN:VTODO\r\n") && todo.contains("\r\nEND:VTODO\r\n"));
    QVERIFY(!todo.contains("VEVENT"));
    // Without the colon this also finds a DTSTART that carries parameters.
    QVERIFY(lineStarting(todo, "DTSTART").isEmpty());
    QVERIFY(lineStarting(todo, "SUMMARY").isEmpty());
}

void tst_CalendarItem::texts_data()
{
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QByteArray>("written");

    QTest::newRow("separators of values") << "Jansen, Piet; dossier" << QByteArray("SUMMARY:Jansen\\, Piet\\; dossier");
    QTest::newRow("backslash") << "C:\\map" << QByteArray("SUMMARY:C:\\\\map");
    QTest::newRow("line break cannot start a field")
        << "Jansen\r\nATTACH:http://elders" << QByteArray("SUMMARY:Jansen\\nATTACH:http://elders");
    QTest::newRow("bare line feed") << "a\nb" << QByteArray("SUMMARY:a\\nb");
    QTest::newRow("control character") << QString("a") + QChar(7) + "b" << QByteArray("SUMMARY:a b");
    QTest::newRow("accents stay") << QStringLiteral("Café Zoë") << QStringLiteral("SUMMARY:Café Zoë").toUtf8();
}

void tst_CalendarItem::texts()
{
    QFETCH(QString, summary);
    QFETCH(QByteArray, written);
    CalendarItem item = appointment();
    item.summary = summary;
    const QByteArray text = item.toICalendar();
    QCOMPARE(lineStarting(text, "SUMMARY:"), written);
    // The text made no field of its own.
    QVERIFY(lineStarting(text, "ATTACH").isEmpty());
}

void tst_CalendarItem::longLinesFoldBetweenCharacters()
{
    CalendarItem item = appointment();
    // "SUMMARY:" takes 8 bytes and each é 2, so a cut at exactly 75 bytes would fall inside the
    // 34th é. With 254 bytes in all the line needs several folds.
    item.summary = QString(120, QChar(0x00E9)) + QStringLiteral(" einde");
    const QByteArray text = item.toICalendar();
    for (const QByteArray &line : text.split('\n')) {
        QVERIFY2(line.size() <= 76, line.constData()); // 75 and the CR
        // No line breaks a character in two.
        QStringDecoder utf8(QStringDecoder::Utf8);
        utf8.decode(line);
        QVERIFY2(!utf8.hasError(), line.constData());
    }
    QCOMPARE(lineStarting(text, "SUMMARY:"), ("SUMMARY:" + item.summary).toUtf8());
}

void tst_CalendarItem::attachedFileName_data()
{
    QTest::addColumn<QString>("name");
    // The closing colon is part of what is expected: X-FILENAME must be the last parameter, with
    // the data right behind it.
    QTest::addColumn<QByteArray>("parameter");

    QTest::newRow("plain") << "1011 Jansen.edf" << QByteArray("X-FILENAME=\"1011 Jansen.edf\":");
    QTest::newRow("colon and semicolon stay inside the quotes")
        << "a:b;c.edf" << QByteArray("X-FILENAME=\"a:b;c.edf\":");
    // The quote is replaced by an apostrophe, so the name that arrives differs from the one given.
    QTest::newRow("a quote cannot end the value") << "a\"b.edf" << QByteArray("X-FILENAME=\"a'b.edf\":");
}

void tst_CalendarItem::attachedFileName()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, parameter);
    CalendarItem item = appointment();
    const QByteArray data = "[Input]\r\nCommand=opendossier\r\nParam=Klant;12\r\n";
    item.attachments.append({name, QStringLiteral("application/x-archivon-command"), data});
    // The part up to VALUE=BINARY; is 75 bytes already, so this line is folded and has to be
    // joined before the data can be decoded.
    const QByteArray line = lineStarting(item.toICalendar(), "ATTACH;");
    QVERIFY(line.startsWith("ATTACH;FMTTYPE=application/x-archivon-command;ENCODING=BASE64;VALUE=BINARY;"));
    QVERIFY2(line.contains(parameter), line.constData());
    QCOMPARE(QByteArray::fromBase64(line.mid(line.indexOf(parameter) + parameter.size())), data);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_CalendarItem)
#include "tst_CalendarItem.moc"
