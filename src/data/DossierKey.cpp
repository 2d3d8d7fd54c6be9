/*
 * Reads a typed dossier key into either a whole number or a trimmed text, and builds both the
 * shown form and the comparison of two keys on that one reading.
 */
#include "DossierKey.h"

namespace DossierKey {

namespace {

bool readNumber(const QString &key, qint32 *value)
{
    const qsizetype start = key.startsWith(QLatin1Char('-')) || key.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (start >= key.size())
        return false;
    for (qsizetype i = start; i < key.size(); ++i) {
        if (key.at(i) < QLatin1Char('0') || key.at(i) > QLatin1Char('9'))
            return false;
    }
    // The digit test sets no length, so the range is decided here: "2147483648" passes the loop,
    // fails the conversion and becomes a text key.
    bool ok = false;
    *value = key.toInt(&ok);
    return ok;
}

} // namespace

Columns read(const QString &prmKey)
{
    const QString key = prmKey.trimmed();
    const QVariant nullNumber{QMetaType(QMetaType::Int)};
    const QVariant nullText{QMetaType(QMetaType::QString)};
    if (key.isEmpty())
        return {nullNumber, nullText};
    if (qint32 number = 0; readNumber(key, &number))
        return {number, nullText};
    return {nullNumber, key};
}

QString shown(const QString &prmKey)
{
    const Columns key = read(prmKey);
    return key.isNumber() ? QString::number(key.number.toInt()) : key.text.toString();
}

QString folded(const QString &prmKey)
{
    // A general lower-casing would also fold letters such as "Æ" and so join keys that count as
    // two.
    QString result = prmKey.trimmed();
    for (QChar &c : result) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return result;
}

bool same(const QString &prmFirst, const QString &prmSecond)
{
    const Columns first = read(prmFirst);
    const Columns second = read(prmSecond);
    // A number never equals a text, and an empty key equals nothing, not even another empty one.
    if (first.isEmpty() || second.isEmpty() || first.isNumber() != second.isNumber())
        return false;
    if (first.isNumber())
        return first.number.toInt() == second.number.toInt();
    return folded(first.text.toString()) == folded(second.text.toString());
}

} // namespace DossierKey
