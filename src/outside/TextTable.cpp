/*
 * Reads tab-separated resource files into records of raw fields and resolves the escapes of one
 * field at a time. Callers pass the fields of read on to unescape or nullable.
 */
#include "TextTable.h"

#include <QFile>

namespace TextTable {

QString unescape(const QString &field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // One pass from left to right: an escaped backslash followed by "t" gives a backslash and
        // a "t", not a TAB. A single backslash at the end of the field is kept.
        if (c == QLatin1Char('\\') && i + 1 < field.size()) {
            const QChar n = field.at(++i);
            out += n == QLatin1Char('t') ? QLatin1Char('\t') : n == QLatin1Char('n') ? QLatin1Char('\n') : n;
        } else {
            out += c;
        }
    }
    // Keeps an empty field distinct from the null that nullable gives for \N.
    return out.isNull() ? QStringLiteral("") : out;
}

QVariant nullable(const QString &field)
{
    // Compared before unescaping, which would turn \N into a plain "N".
    return field == QLatin1String("\\N") ? QVariant(QMetaType::fromType<QString>()) : QVariant(unescape(field));
}

QVector<QStringList> read(const QString &resource, int columns)
{
    QVector<QStringList> lines;
    QFile file(resource);
    if (!file.open(QIODevice::ReadOnly)) {
        qCritical("The text table %s is missing from the program.", qPrintable(resource));
        return lines;
    }
    const QString text = QString::fromUtf8(file.readAll());
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty fields are kept and counted, so a TAB too many at the end makes the line
        // malformed.
        QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != columns) {
            qCritical("Malformed line in %s: %s", qPrintable(resource), qPrintable(line));
            continue;
        }
        lines << fields;
    }
    return lines;
}

} // namespace TextTable
