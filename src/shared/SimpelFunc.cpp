#include "SimpelFunc.h"

#include <QStringList>

namespace SimpelFunc {

namespace {

// Every item of the list at once, so that rebuilding a list costs one pass
// instead of one search from the start per item. QString::split searches
// from the left and resumes behind each match, as the lists require.
QStringList splitItems(const QString &text, const QString &separator)
{
    if (separator.isEmpty())
        return {text};
    return text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
}

// Item i as fncGetItem gives it, taken from the split list.
const QString &itemAt(const QStringList &items, const QString &text, qint64 i)
{
    static const QString empty;
    if (i <= 0)
        return text;
    if (i > items.size())
        return empty;
    return items.at(static_cast<qsizetype>(i - 1));
}

// The tidy-up steps of replace and delete compare a single character with
// the separator, so they only ever match a one-character separator.
bool isSeparatorChar(QChar c, const QString &separator)
{
    return separator.size() == 1 && c == separator.at(0);
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// Only plain digits count as a stored date: reading the text with the
// user's number format would take "1.000,50", " 2010092" or "-2010092" for
// numbers and cut them up as if they were yyyymmdd.
bool isDigitsOnly(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!isAsciiDigit(c))
            return false;
    }
    return true;
}

} // namespace

qint32 fncCountItems(const QString &prmText, const QString &prmSeparator)
{
    if (prmSeparator.isEmpty())
        return 1;
    qint32 count = 1;
    qsizetype from = 0;
    for (;;) {
        const qsizetype pos = prmText.indexOf(prmSeparator, from, Qt::CaseSensitive);
        if (pos < 0)
            break;
        ++count;
        from = pos + prmSeparator.size();
    }
    return count;
}

QString fncGetItem(const QString &prmText, qint32 prmIndex, const QString &prmSeparator)
{
    if (prmIndex <= 0)
        return prmText;
    if (prmSeparator.isEmpty())
        return prmIndex == 1 ? prmText : QString();

    qsizetype start = 0;
    for (qint32 i = 1; i < prmIndex; ++i) {
        const qsizetype pos = prmText.indexOf(prmSeparator, start, Qt::CaseSensitive);
        if (pos < 0)
            return QString();
        start = pos + prmSeparator.size();
    }
    const qsizetype end = prmText.indexOf(prmSeparator, start, Qt::CaseSensitive);
    return end < 0 ? prmText.mid(start) : prmText.mid(start, end - start);
}

QString fncReplaceItem(QString &prmText, const QString &prmValue, qint32 prmIndex,
                       const QString &prmSeparator)
{
    const QString copy = prmText;
    const QStringList items = splitItems(copy, prmSeparator);
    const qint64 count = items.size();

    QString result;
    // Items before the index; past the end of the list they are empty, which
    // pads the list up to the index.
    for (qint64 i = 1; i <= qint64(prmIndex) - 1; ++i) {
        result += itemAt(items, copy, i);
        result += prmSeparator;
    }
    result += prmValue;
    for (qint64 i = qint64(prmIndex) + 1; i <= count; ++i) {
        result += prmSeparator;
        result += itemAt(items, copy, i);
    }
    // An empty first item would otherwise leave the list starting with a
    // separator.
    if (prmIndex == 1 && !result.isEmpty() && isSeparatorChar(result.front(), prmSeparator))
        result.remove(0, 1);

    prmText = result;
    return result;
}

QString fncDeleteItem(QString &prmText, qint32 prmIndex, const QString &prmSeparator)
{
    const QString copy = prmText;
    const QStringList items = splitItems(copy, prmSeparator);
    const qint64 count = items.size();

    QString result;
    for (qint64 i = 1; i <= qint64(prmIndex) - 1; ++i) {
        result += itemAt(items, copy, i);
        result += prmSeparator;
    }
    for (qint64 i = qint64(prmIndex) + 1; i <= count; ++i) {
        result += itemAt(items, copy, i);
        result += prmSeparator;
    }
    if (prmIndex == 1 && !result.isEmpty() && isSeparatorChar(result.front(), prmSeparator))
        result.remove(0, 1);
    if (!result.isEmpty() && isSeparatorChar(result.back(), prmSeparator))
        result.chop(1);

    prmText = result;
    return result;
}

void fncCutAtNull(QString &prmText)
{
    const qsizetype pos = prmText.indexOf(QChar(u'\0'));
    if (pos >= 0)
        prmText.truncate(pos);
}

QString fncFormatDate(const QString &prmDate)
{
    const QString &t = prmDate;
    const qsizetype n = t.size();

    // Positions count from 1, as the typed forms are described.
    const auto left = [&t](qsizetype k) { return t.left(k); };
    const auto right = [&t](qsizetype k) { return t.right(k); };
    const auto mid = [&t](qsizetype s, qsizetype k) { return t.mid(s - 1, k); };
    const auto nd = [&t](qsizetype i) { return !isAsciiDigit(t.at(i - 1)); };
    const QString zero = QStringLiteral("0");
    const QString dash = QStringLiteral("-");

    if (isDigitsOnly(t)) {
        if (n == 8)
            return right(2) + dash + mid(5, 2) + dash + left(4);
        return t;
    }

    // Only the positions named are tested; the other characters are copied
    // whatever they are and the day, month and year are not range-checked.
    switch (n) {
    case 10:
        if (nd(3) && nd(6)) // dd-mm-yyyy
            return right(4) + mid(4, 2) + left(2);
        break;
    case 9:
        if (nd(3) && nd(5)) // dd-m-yyyy
            return right(4) + zero + mid(4, 1) + left(2);
        if (nd(2) && nd(5)) // d-mm-yyyy
            return right(4) + mid(3, 2) + zero + left(1);
        if (nd(3) && nd(6) && nd(7)) // dd-mm-'yy
            return right(2) + mid(4, 2) + left(2);
        break;
    case 8:
        if (nd(3) && nd(5) && nd(6)) // dd-m-'yy
            return right(2) + zero + mid(4, 1) + left(2);
        if (nd(2) && nd(5) && nd(6)) // d-mm-'yy
            return right(2) + mid(3, 2) + zero + left(1);
        if (nd(3) && nd(6)) // dd-mm-yy
            return right(2) + mid(4, 2) + left(2);
        if (nd(2) && nd(4)) // d-m-yyyy
            return right(4) + zero + mid(3, 1) + zero + left(1);
        break;
    case 7:
        if (nd(3) && nd(5)) // dd-m-yy
            return right(2) + zero + mid(4, 1) + left(2);
        if (nd(2) && nd(4) && nd(5)) // d-m-'yy
            return right(2) + zero + mid(3, 1) + zero + left(1);
        if (nd(2) && nd(5)) // d-mm-yy
            return right(2) + mid(3, 2) + zero + left(1);
        break;
    case 6:
        if (nd(2) && nd(4)) // d-m-yy
            return right(2) + zero + mid(3, 1) + zero + left(1);
        break;
    default:
        break;
    }
    return t;
}

QString fncSafeFileName(const QString &prmName)
{
    QString result;
    result.reserve(prmName.size());
    for (const QChar c : prmName) {
        switch (c.unicode()) {
        case u'\\': result += QStringLiteral("_0_"); break;
        case u'/': result += QStringLiteral("_1_"); break;
        case u':': result += QStringLiteral("_2_"); break;
        case u'*': result += QStringLiteral("_3_"); break;
        case u'?': result += QStringLiteral("_4_"); break;
        case u'"': result += QStringLiteral("_5_"); break;
        case u'<': result += QStringLiteral("_6_"); break;
        case u'>': result += QStringLiteral("_7_"); break;
        case u'|': result += QStringLiteral("_8_"); break;
        default: result += c; break;
        }
    }
    return result;
}

bool isWholeNumber(const QString &prmText, qint32 *prmValue)
{
    const qsizetype start = prmText.startsWith(QLatin1Char('-')) || prmText.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (!isDigitsOnly(prmText.mid(start)))
        return false;
    bool ok = false;
    const qint32 value = prmText.toInt(&ok);
    if (ok && prmValue)
        *prmValue = value;
    return ok;
}

bool fncUserInList(const QString &prmUserName, const QString &prmUserGroups, const QString &prmList)
{
    if (prmUserName.isEmpty())
        return false;
    if (prmList.isEmpty())
        return true;
    const QStringList groups = splitItems(prmUserGroups, QStringLiteral(";"));
    for (const QString &item : splitItems(prmList, QStringLiteral(";"))) {
        if (item.isEmpty())
            continue;
        if (item != item.toLower()) {
            if (groups.contains(item, Qt::CaseInsensitive))
                return true;
        } else if (item.compare(prmUserName, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString fncTrimSpaces(const QString &prmText)
{
    qsizetype start = 0;
    qsizetype end = prmText.size();
    while (start < end && prmText.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && prmText.at(end - 1) == QLatin1Char(' '))
        --end;
    return prmText.mid(start, end - start);
}

double fncVal(const QString &prmText)
{
    const QString trimmed = prmText.trimmed();
    qsizetype end = 0;
    if (end < trimmed.size() && (trimmed.at(end) == QLatin1Char('-') || trimmed.at(end) == QLatin1Char('+')))
        ++end;
    while (end < trimmed.size() && (trimmed.at(end).isDigit() || trimmed.at(end) == QLatin1Char('.')))
        ++end;
    bool ok = false;
    const double value = trimmed.left(end).toDouble(&ok);
    return ok ? value : 0;
}

} // namespace SimpelFunc
