/*
 * Finds the groups that hold the session's user and gathers numbered description texts from the
 * shared settings. For the groups, fncGetUserAndGroups asks the identity for the name,
 * fncGetUserGroups loads the users tree and fncCollectUserGroups walks it recursively. For the
 * descriptions, fncGetDescriptions first settles on a settings section and its counter, then reads
 * the texts numbered from 1 and passes them through fncExpandDescription before it compares and
 * stores them. Results go into the caller's reference parameters; the one object shared between
 * calls here is the UserIdentity instance.
 */
#include "modKarvelFunctions.h"

#include "SimpelFunc.h"
#include "UserIdentity.h"
#include "clsSettings.h"
#include "clsTreeData.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcDescriptions, "archivon.descriptions")
Q_LOGGING_CATEGORY(lcUserGroups, "archivon.rights.groups")

namespace modKarvelFunctions {

namespace {

// Compared exactly, case included. A caller that passes it gets it back unchanged, and the users
// tree is not loaded.
const QString kNotPresent = QStringLiteral("notpresent");

bool isUserGroup(const clsTreeItem &item)
{
    return item.ItemType().compare(QLatin1String("usergroup"), Qt::CaseInsensitive) == 0;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The leading digits of a text as a number; none give 0.
qint64 leadingNumber(const QString &text)
{
    // "12 abc" gives 12. A sign is not a digit, so "-5" gives 0.
    qint64 number = 0;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        number = number * 10 + c.digitValue();
        // Checked after each digit, so the 64-bit number cannot overflow however long the text is.
        if (number > std::numeric_limits<qint32>::max())
            return std::numeric_limits<qint32>::max();
    }
    return number;
}

// A description counter is a 16-bit number: a larger one is a damaged
// row, and reading it would run one query per number for minutes on end.
qint32 descriptionCount(const QString &counter, const QString &section)
{
    // 32767 is still accepted; 32768 gives a warning and counts as 0.
    const qint64 count = leadingNumber(counter);
    if (count > std::numeric_limits<qint16>::max()) {
        qCWarning(lcDescriptions).noquote() << "The description counter" << counter.trimmed() << "of" << section
                                            << "is larger than" << std::numeric_limits<qint16>::max()
                                            << "; its descriptions are not read.";
        return 0;
    }
    return qint32(count);
}

} // namespace

QString fncGetUserAndGroups(QString &prmGroups, const DbConnection &prmDbConnection)
{
    UserIdentity &identity = UserIdentity::instance();
    // An identity that already has a connection keeps it. This comes before the name is asked for,
    // so that the identity has its connection by then.
    if (identity.dbConnection().isNull() && !prmDbConnection.isNull())
        identity.setDbConnection(prmDbConnection);
    const QString user = identity.userName(true);
    if (prmGroups == kNotPresent || prmDbConnection.isNull())
        return user;
    // A failed read was logged there and leaves no groups: the user then
    // has fewer rights, never more.
    (void)fncGetUserGroups(user, prmGroups, prmDbConnection);
    return user;
}

qint32 fncGetUserGroups(const QString &prmUserName, QString &prmGroups, const DbConnection &prmDbConnection)
{
    if (prmGroups == kNotPresent || prmDbConnection.isNull())
        return 0;
    clsTreeData tree;
    tree.setDbConnection(prmDbConnection);
    tree.setTreeName(clsTreeData::kUsersTree);
    tree.setFilter(QString());
    // An office without a users tree has no groups; a tree that cannot be
    // read gives none either, so that the user has fewer rights rather
    // than more, and the log says why.
    constexpr qint32 kNoSuchTree = 1;
    const qint32 loaded = tree.Load();
    // A missing tree goes on to the collecting below just like a loaded one, and the result is 0.
    // Other errors empty the list first, so that no groups from an earlier call remain.
    if (loaded != 0 && loaded != kNoSuchTree) {
        prmGroups.clear();
        qCWarning(lcUserGroups).noquote() << "The groups of" << prmUserName
                                          << "could not be read; the user has only the rights given by name:" << loaded;
        return loaded;
    }
    QString groups = fncCollectUserGroups(prmUserName, tree.Tree()->TopItem());
    // The collecting puts a ";" before each name, so ";Sales;North" becomes "Sales;North".
    if (groups.startsWith(QLatin1Char(';')))
        groups.remove(0, 1);
    prmGroups = groups;
    return 0;
}

// Works depth first and names only the group directly above the user: with the user in North and
// North in Sales, the result is ";North" without Sales. A user entered in several groups gives one
// name for each entry. Children of an entry that is not a group are not searched.
QString fncCollectUserGroups(const QString &prmUserName, const clsTreeItem *prmItem)
{
    if (!prmItem || !prmItem->ChildCollection())
        return {};
    QString result;
    for (const auto &child : *prmItem->ChildCollection()) {
        if (!isUserGroup(*child)) {
            if (child->Description().compare(prmUserName, Qt::CaseInsensitive) == 0)
                result += QLatin1Char(';') + prmItem->Description();
        } else {
            result += fncCollectUserGroups(prmUserName, child.get());
        }
    }
    return result;
}

// Looks only at the far end of the run: with position 2 and run 4 it compares character 5. On a
// miss prmPosition is left alone, so that the caller can try a shorter run from the same place.
qint32 fncIsRepeatedLetter(qint32 prmRun, qint32 &prmPosition, const QString &prmText, QChar prmLetter)
{
    const qint32 at = prmPosition + prmRun - 1; // counted from 1
    if (at < 1 || at > prmText.size())
        return -1;
    if (prmText.at(at - 1).toLower() != prmLetter.toLower())
        return -1;
    prmPosition += prmRun - 1;
    return 0;
}

qint32 fncExpandDescription(QString &prmText, qint32 prmCounter)
{
    return fncExpandDescription(prmText, prmCounter, QDateTime::currentDateTime());
}

qint32 fncExpandDescription(QString &prmText, qint32 prmCounter, const QDateTime &prmNow)
{
    // One reading of the clock for the whole text, so that a date and a
    // time in one description never straddle midnight.
    const QDateTime now = prmNow.isValid() ? prmNow : QDateTime::currentDateTime();
    // Work goes on in a copy; prmText is replaced at the exits, also when the result is -1.
    QString text = prmText;
    // Only plain spaces count as blank here: "ab  " gives 2.
    auto lastNonBlank = [](const QString &t) {
        qsizetype last = t.size();
        while (last > 0 && t.at(last - 1) == QLatin1Char(' '))
            --last;
        return last; // counted from 1; 0 for an all-blank text
    };

    // A negative counter means there is no number to fill in; the loop further down then drops the
    // "%#".
    if (prmCounter >= 0) {
        const qsizetype percent = text.indexOf(QLatin1String("%#"));
        if (percent >= 0) {
            const qsizetype last = lastNonBlank(text);
            // Steps over the "#" signs, whose number is the least width. "A%###" with counter 4
            // has a run of 3 and the number 5, so two zeros are added and the text becomes "A005".
            qsizetype end = percent + 1;
            while (end < last && text.at(end) == QLatin1Char('#'))
                ++end;
            const qsizetype run = end - percent - 1;
            // The counter starts at 0 and the number shown at 1. Adding in 64 bits keeps the
            // largest qint32 from overflowing.
            const QString number = QString::number(qint64(prmCounter) + 1);
            // A number wider than the run is written in full: "12" for a single "#" would need -1
            // zeros, which the clamp turns into 0. The padding stops at 20 zeros.
            const qsizetype zeros = std::clamp<qsizetype>(run - number.size(), 0, 20);
            // Blanks alone after the number are dropped. Only the first "%#" in the text is filled
            // in.
            const QString rest = text.mid(end);
            text = text.left(percent) + QString(zeros, QLatin1Char('0')) + number
                + (rest.trimmed().isEmpty() ? QString() : rest);
        }
    }
    // Without a placeholder the text keeps its trailing blanks; the loop below stops at the last
    // non-blank and so drops them.
    if (!text.contains(QLatin1Char('%'))) {
        prmText = text;
        return 0;
    }

    qint32 result = 0;
    const qint32 last = qint32(lastNonBlank(text));
    QString out;
    for (qint32 pos = 1; pos <= last; ++pos) {
        const QChar ch = text.at(pos - 1);
        if (ch != QLatin1Char('%')) {
            out += ch;
            continue;
        }
        // A "%" with nothing after it is left out, yet what was expanded before it is still handed
        // back.
        if (pos == last) {
            result = -1;
            break;
        }
        qint32 at = pos + 1;
        const QChar c = text.at(at - 1);
        // Four is tried before two, because "YYYY" would also pass as a run of two. In "%YYYY-%MM"
        // the year takes characters 2 to 5 and the loop goes on at the "-"; in March 2024 this
        // gives "2024-03".
        qint32 run = 1;
        if (fncIsRepeatedLetter(4, at, text, c) == 0)
            run = 4;
        else if (fncIsRepeatedLetter(2, at, text, c) == 0)
            run = 2;
        // The case of the first letter decides: "M" is the month, "m" the minute. An unknown
        // letter disappears together with its "%" and its run.
        switch (c.unicode()) {
        case 'Y':
            // Any run but four gives two digits: 2007 becomes "07".
            out += run == 4 ? QString::number(now.date().year()) : twoDigits(now.date().year() % 100);
            break;
        case 'M':
            out += run == 2 ? twoDigits(now.date().month()) : QString::number(now.date().month());
            break;
        case 'D':
            out += run == 2 ? twoDigits(now.date().day()) : QString::number(now.date().day());
            break;
        case 'h':
            out += twoDigits(now.time().hour());
            break;
        case 'm':
            out += twoDigits(now.time().minute());
            break;
        case 's':
            out += twoDigits(now.time().second());
            break;
        default:
            break;
        }
        pos = at; // the loop steps past the run
    }
    prmText = out;
    return result;
}

// The texts come back only through prmDescriptions and prmTabNames; the returned string is empty.
// prmDescriptions is not cleared, so texts already in it count as duplicates.
QString fncGetDescriptions(QStringList &prmDescriptions, const DbConnection &prmDbConnection, const QString &prmKey,
                           const QString &prmFolderPath, bool prmKeySearch, QStringList *prmTabNames,
                           qint32 prmCounter, const QDateTime &prmNow)
{
    const QString key = prmKey.isEmpty() ? QStringLiteral("DossierMap") : prmKey;
    const QString bs = QStringLiteral("\\");
    const QString emptyDescription = QStringLiteral("Empty description");
    // Two objects, because a search in progress is continued with FindNextSetting while the
    // descriptions are read in between.
    clsSettings search;
    clsSettings reader;
    search.setDbConnection(prmDbConnection);
    reader.setDbConnection(prmDbConnection);

    enum class Source { Key, Folder, Fallback };
    Source source = prmKeySearch ? Source::Key : Source::Folder;
    bool found = false;
    QString section;
    QString counter;
    QString foundKey;

    if (prmKeySearch) {
        // A key "Map^Tab" gives the patterns "Map%Tab\%Description", "Map%Description" and
        // "%Description", tried from narrow to wide.
        QString withoutTabs = key;
        withoutTabs.replace(QLatin1Char('^'), QLatin1Char('%'));
        const QStringList patterns{withoutTabs + QStringLiteral("\\%Description"),
                                   key.section(QLatin1Char('^'), 0, 0) + QStringLiteral("%Description"),
                                   QStringLiteral("%Description")};
        for (const QString &pattern : patterns) {
            if (search.FindSetting(pattern, QStringLiteral("Counter"), counter, section, foundKey, false)) {
                // The first pattern with a hit ends the trying, even when its counter is empty;
                // the fallback section then gets its turn.
                found = !counter.isEmpty();
                break;
            }
        }
    } else {
        const qint32 parts = SimpelFunc::fncCountItems(prmFolderPath, bs);
        const QString last = SimpelFunc::fncGetItem(prmFolderPath, parts, bs);
        struct Candidate {
            QString section;
            QString counter;
        };
        // Sections whose first part is the key, at most 50 of them, with the counter found for
        // each.
        QList<Candidate> candidates;
        QString value, candidateSection, candidateKey;
        for (bool more = search.FindSetting(QStringLiteral("%") + last + QStringLiteral(" Description"),
                                            QStringLiteral("Counter"), value, candidateSection, candidateKey, false);
             more && candidates.size() < 50; more = search.FindNextSetting(value, candidateSection, candidateKey)) {
            if (SimpelFunc::fncGetItem(candidateSection, 1, bs).compare(key, Qt::CaseInsensitive) == 0)
                candidates.append({candidateSection, value});
        }
        // Compares from the last part of the path upwards and stops as soon as one candidate is
        // left; higher parts are then not compared. When several are left after part 2, none is
        // taken. A path of one part gets no round at all.
        for (qint32 h = parts; h >= 2 && !found; --h) {
            const QString wanted = SimpelFunc::fncGetItem(prmFolderPath, h, bs);
            // Runs backwards so that a removal does not shift the entries still to be visited.
            for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
                const QString &name = candidates.at(i).section;
                // Lines the two paths up at their ends: for a section of 4 parts and a path of 3,
                // path part 3 meets section part 4 and path part 2 meets section part 3. A section
                // too short for this is compared as a whole.
                const qint32 partNumber = SimpelFunc::fncCountItems(name, bs) - parts + h;
                QString part = partNumber < 1 ? name : SimpelFunc::fncGetItem(name, partNumber, bs);
                // "Invoices Description" is compared as "Invoices".
                const qsizetype cut = part.indexOf(QLatin1String(" description"), 0, Qt::CaseInsensitive);
                if (cut >= 0)
                    part = part.left(cut);
                if (part.compare(wanted, Qt::CaseInsensitive) != 0)
                    candidates.removeAt(i);
            }
            if (candidates.size() == 1) {
                section = candidates.first().section;
                counter = candidates.first().counter;
                found = true;
            }
        }
    }

    // The fallback section counts only when its counter gives at least one description.
    if (!found && (prmKeySearch || prmFolderPath != emptyDescription)) {
        section = key + bs + emptyDescription;
        if (reader.GetSetting(section, QStringLiteral("Counter"), counter, true)
            && descriptionCount(counter, section) > 0) {
            found = true;
            source = Source::Fallback;
        }
    }

    // A folder or fallback section is read once. A key search goes on to its next section until
    // there is none or one has an empty counter.
    while (found) {
        const qint32 count = descriptionCount(counter, section);
        for (qint32 i = 1; i <= count; ++i) {
            QString text;
            // A gap in the numbering is skipped and does not end the reading.
            if (!reader.GetSetting(section, QStringLiteral("Description%1").arg(i), text, false))
                continue;
            fncExpandDescription(text, prmCounter, prmNow);
            // Compared after the expansion, so two different stored texts that expand to the same
            // one are kept once. The tab name is added only with a new text, which keeps both
            // lists in step.
            if (prmDescriptions.contains(text))
                continue;
            prmDescriptions.append(text);
            if (prmTabNames) {
                if (source == Source::Fallback) {
                    prmTabNames->append(QStringLiteral("notabname"));
                } else {
                    const QString from = source == Source::Key ? section : prmFolderPath;
                    // Drops the part up to the first backslash: "Map\Invoices Description" gives
                    // "Invoices Description".
                    const qsizetype slash = from.indexOf(bs);
                    prmTabNames->append(slash >= 0 ? from.mid(slash + 1) : from);
                }
            }
        }
        found = false;
        if (source == Source::Key && search.FindNextSetting(counter, section, foundKey) && !counter.isEmpty())
            found = true;
    }
    search.CloseObject();
    reader.CloseObject();
    return {};
}

} // namespace modKarvelFunctions
