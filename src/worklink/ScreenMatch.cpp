#include "ScreenMatch.h"

#include "SimpelFunc.h"

#include <cmath>

namespace ScreenMatch {

namespace {

// A token as a whole number: read from its start, halves to even.
qint64 tokenNumber(const QString &token)
{
    return qint64(std::nearbyint(SimpelFunc::fncVal(token)));
}

// Sets item prmIndex (from 1) of a ";"-list, padding with empty items.
// Unlike the list helper of the separator lists it never drops a leading
// empty item: every value keeps the position of its field.
void setItem(QStringList &items, qint32 index, const QString &value)
{
    while (items.size() < index)
        items.append(QString());
    items[index - 1] = value;
}

} // namespace

QStringList fncWords(const QString &prmText)
{
    // Only spaces count as blanks here, as the words are split at spaces.
    return SimpelFunc::fncTrimSpaces(prmText).split(QLatin1Char(' '));
}

QString fncSearchValue(const QString &prmText, const QString &prmSearchTokens)
{
    const QStringList words = fncWords(prmText);
    const QStringList tokens = prmSearchTokens.trimmed().split(QLatin1Char(';'));
    QList<bool> used(words.size(), true);
    if (!prmSearchTokens.trimmed().isEmpty()) {
        if (tokens.first().trimmed().compare(QLatin1String("xlast"), Qt::CaseInsensitive) == 0) {
            const qint64 kept = qint64(words.size()) - tokenNumber(tokens.value(1));
            for (qsizetype i = 0; i < used.size(); ++i)
                used[i] = i < kept;
        } else {
            for (const QString &token : tokens) {
                const qint64 number = tokenNumber(token);
                if (number >= 1 && number <= used.size())
                    used[number - 1] = false;
            }
        }
    }
    QStringList chosen;
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (used.at(i) && !words.at(i).isEmpty())
            chosen << words.at(i);
    }
    return chosen.join(QLatin1Char(' '));
}

QString fncGetSearchValues(const QList<clsScreenSetting> &prmCaptureList, const clsAllScreens &prmScreens)
{
    if (prmCaptureList.isEmpty())
        return QString();
    const clsScreenSetting &first = prmCaptureList.first();
    for (const clsScreen &screen : prmScreens) {
        // A screen without elements has nothing to compare.
        if (screen.Count() == 0 || screen.begin()->Class() != first.Class())
            continue;
        if (first.Class().toLower() == QLatin1String("afxframeorview42")) {
            // These programs show the value in their title, in the second
            // pair of brackets, before a comma.
            const QString item = SimpelFunc::fncGetItem(
                SimpelFunc::fncGetItem(first.WindowText(), 3, QStringLiteral("[")), 1, QStringLiteral(","));
            return QLatin1Char(';') + item.trimmed();
        }
        QStringList values;
        qsizetype d = 0;
        for (const clsScreenSetting &row : screen) {
            const qsizetype element = d++;
            if (row.FieldDescription().isEmpty() || row.FieldOrder() < 1)
                continue;
            // A recorded element that the capture lacks (its text was empty
            // this time) gives nothing.
            QString value = element < prmCaptureList.size()
                                ? fncSearchValue(prmCaptureList.at(element).WindowText(), row.SearchTokens())
                                : QString();
            // A ";" in a value would move every value after it.
            value.replace(QLatin1Char(';'), QLatin1Char(' '));
            setItem(values, row.FieldOrder(), value);
        }
        return values.join(QLatin1Char(';')).trimmed();
    }
    return QString();
}

} // namespace ScreenMatch
