#include "FileNames.h"

#include <QFile>

namespace FileNames {

namespace {

qsizetype bytesOf(const QString &text)
{
    return QFile::encodeName(text).size();
}

// The longest start of prmText, in whole characters, that takes at most
// prmMostBytes bytes.
QString startWithin(const QString &prmText, qsizetype prmMostBytes)
{
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < prmText.size()) {
        // A character outside the basic plane is two halves: both or none.
        const qsizetype width = prmText.at(end).isHighSurrogate() && end + 1 < prmText.size()
                && prmText.at(end + 1).isLowSurrogate()
            ? 2
            : 1;
        const qsizetype more = bytesOf(prmText.mid(end, width));
        if (bytes + more > prmMostBytes)
            break;
        bytes += more;
        end += width;
    }
    return prmText.left(end);
}

} // namespace

QString fncFit(const QString &prmName, qsizetype prmMostBytes)
{
    if (bytesOf(prmName) <= prmMostBytes)
        return prmName;
    // An extension is a short tail after the last dot; a long one is part
    // of the name.
    const qsizetype dot = prmName.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot > 0 && prmName.size() - dot <= 16 ? prmName.mid(dot) : QString();
    const qsizetype room = prmMostBytes - bytesOf(extension);
    if (room <= 0)
        return startWithin(prmName, prmMostBytes);
    return startWithin(prmName.left(prmName.size() - extension.size()), room) + extension;
}

} // namespace FileNames
