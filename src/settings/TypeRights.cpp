/*
 * Edits the semicolon-separated lists of users and groups held by a dossier type, through lines
 * sorted for display. fncShowRightsList comes first: it fills the lines and sets the tag that
 * adding and deleting work on. Both edits read the list from the type, change it, write it back
 * and adjust the lines without loading them again.
 */
#include "TypeRights.h"

#include "clsDossierType.h"
#include "clsTranslate.h"

#include <algorithm>

namespace {

// Must accept the same tags as listOf and setList, because adding and deleting rely on it to
// decide whether a stored list is behind the lines.
bool knownTag(const QString &tag)
{
    const QString lower = tag.toLower();
    return lower == QLatin1String("show") || lower == QLatin1String("open") || lower == QLatin1String("create");
}

} // namespace

QString TypeRights::text(const QString &dutch) const
{
    return translatedText(m_translate, dutch);
}

QString TypeRights::listOf(const QString &prmTag) const
{
    // An empty result can mean no type, an unknown tag or an empty list.
    if (!m_type)
        return {};
    const QString tag = prmTag.toLower();
    if (tag == QLatin1String("show"))
        return m_type->Show();
    if (tag == QLatin1String("open"))
        return m_type->OpenDossier();
    if (tag == QLatin1String("create"))
        return m_type->Create();
    return {};
}

void TypeRights::setList(const QString &prmTag, const QString &prmList)
{
    if (!m_type)
        return;
    const QString tag = prmTag.toLower();
    if (tag == QLatin1String("show"))
        m_type->setShow(prmList);
    else if (tag == QLatin1String("open"))
        m_type->setOpenDossier(prmList);
    else if (tag == QLatin1String("create"))
        m_type->setCreate(prmList);
}

void TypeRights::sortLines()
{
    std::stable_sort(m_lines.begin(), m_lines.end(), [](const Line &a, const Line &b) {
        return QString::localeAwareCompare(a.text.toLower(), b.text.toLower()) < 0;
    });
}

QStringList TypeRights::lineTexts() const
{
    QStringList texts;
    for (const Line &line : m_lines)
        texts << line.text;
    return texts;
}

void TypeRights::clear()
{
    m_lines.clear();
}

qint32 TypeRights::fncShowRightsList(const QString &prmTag)
{
    m_lines.clear();
    const QString list = listOf(prmTag);
    // Splitting an empty string gives one empty item, which would show as a blank line.
    if (!list.isEmpty()) {
        const QStringList items = list.split(QLatin1Char(';'));
        for (int i = 0; i < items.size(); ++i) {
            // "jan;ADMIN" gives "jan" at position 0 and "admin" with the group suffix at 1. A name
            // without letters equals its lower case and so shows as a user.
            const QString &item = items.at(i);
            // A user is stored in lower case; anything else names a group.
            m_lines << Line{item == item.toLower() ? item : item.toLower() + text(QStringLiteral(" (groep)")), i};
        }
    }
    sortLines();
    m_tag = prmTag;
    return 0;
}

void TypeRights::cmdAdd_Click(const QList<DocumentTreeNode> &prmPicked)
{
    // Only a loaded type, and only who may change the types.
    if (!m_allowUpdate || !m_type || m_type->DossierId() == 0)
        return;
    const bool stored = knownTag(m_tag);
    QString list = listOf(m_tag);
    for (const DocumentTreeNode &item : prmPicked) {
        const QString type = item.itemType.toLower();
        // An item without a name would be an entry that matches nobody.
        if (item.description.isEmpty())
            continue;
        QString entry;
        Line line;
        if (type == QLatin1String("user")) {
            entry = item.description.toLower();
            line.text = item.description;
        } else if (type == QLatin1String("usergroup")) {
            entry = item.description.toUpper();
            line.text = item.description + text(QStringLiteral(" (groep)"));
        } else {
            continue;
        }
        // Under an unknown tag the line has no stored entry, and -1 tells cmdDelete_Click to
        // remove the line only.
        line.position = -1;
        if (stored) {
            // The new position is the number of entries so far: "a;B" has one separator, so the
            // next entry gets 2. An empty list needs its own case, as it would otherwise give 1.
            line.position = list.isEmpty() ? 0 : int(list.count(QLatin1Char(';'))) + 1;
            list = list.isEmpty() ? entry : list + QLatin1Char(';') + entry;
        }
        m_lines << line;
    }
    if (stored)
        setList(m_tag, list);
    sortLines();
    if (m_changed)
        m_changed();
}

void TypeRights::cmdDelete_Click(const QList<int> &prmSelected)
{
    if (!m_allowUpdate || !m_type || m_type->DossierId() == 0)
        return;
    QList<int> lines = prmSelected;
    // Sorted and freed of duplicates, the rows can be removed from the bottom up, so the indexes
    // still to come stay right.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    QList<int> positions;
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (*it < 0 || *it >= m_lines.size())
            continue;
        if (m_lines.at(*it).position >= 0)
            positions << m_lines.at(*it).position;
        m_lines.removeAt(*it);
    }
    if (knownTag(m_tag)) {
        QStringList items = listOf(m_tag).split(QLatin1Char(';'));
        // Highest first again, since removing an entry shifts those after it; the lines' own order
        // is by text and does not help here.
        std::sort(positions.begin(), positions.end(), std::greater<int>());
        for (const int position : std::as_const(positions)) {
            if (position < items.size())
                items.removeAt(position);
        }
        setList(m_tag, items.join(QLatin1Char(';')));
        // The lines left keep pointing at their own entries.
        for (Line &line : m_lines) {
            if (line.position < 0)
                continue;
            // With positions 0 and 2 removed, the entry at 3 has two removed before it and moves
            // to 1.
            line.position -= int(std::count_if(positions.cbegin(), positions.cend(),
                                               [&line](int removed) { return removed < line.position; }));
        }
    }
    if (m_changed)
        m_changed();
}
