/*
 * Turns the stored lists of who holds each right into an editable grid of holders against rights,
 * and writes the changed lists back. fncLoad fills two maps under the same lower-case keys: m_read
 * with each list as stored, m_lists with the same list split into entries. holds and setHolds work
 * on m_lists alone; isChanged and fncSave find the edits by joining a list again and comparing it
 * with m_read. fncLoad has to run first, since setHolds ignores a right that has no list yet.
 */
#include "RightsTable.h"

#include "ModUserAuth.h"
#include "PromptService.h"
#include "UsersTree.h"
#include "clsTranslate.h"
#include "clsUserAuth.h"

#include <algorithm>

namespace {

// Walks the tree depth first, parents before children. An item without a description is left out
// itself, but its children are still visited.
void collect(const QList<DocumentTreeNode> &items, QList<QString> &groups, QList<QString> &users)
{
    for (const DocumentTreeNode &item : items) {
        if (!item.description.isEmpty()) {
            if (UsersTree::isGroup(item))
                groups << item.description;
            else if (item.itemType.compare(UsersTree::kUserType, Qt::CaseInsensitive) == 0)
                users << item.description;
        }
        collect(item.children, groups, users);
    }
}

bool byText(const QString &a, const QString &b)
{
    return QString::localeAwareCompare(a.toLower(), b.toLower()) < 0;
}

// Splitting an empty string would give one empty entry, and adding "jan" to that would store
// ";jan". With no entries instead, the joined list is again equal to what was read.
QStringList entriesOf(const QString &list)
{
    return list.isEmpty() ? QStringList() : list.split(QLatin1Char(';'));
}

} // namespace

const QStringList &RightsTable::rights()
{
    return clsUserAuth::RightNames();
}

QString RightsTable::rightText(const QString &prmRight)
{
    // A right that is missing here is shown under its own name.
    static const QMap<QString, QString> texts{
        {QStringLiteral("ReadEditRights"), QStringLiteral("Rechten beheren")},
        {QStringLiteral("ReadDossierType"), QStringLiteral("Instellingen openen")},
        {QStringLiteral("CreateDossierType"), QStringLiteral("Dossiertypen aanmaken")},
        {QStringLiteral("DeleteDossierType"), QStringLiteral("Dossiertypen verwijderen")},
        {QStringLiteral("UpdateDossierType"), QStringLiteral("Dossiertypen wijzigen")},
        {QStringLiteral("EditSettings"), QStringLiteral("Instellingen wijzigen")},
        {QStringLiteral("ReadDossiers"), QStringLiteral("Dossiers openen")},
        {QStringLiteral("CreateDossiers"), QStringLiteral("Dossiers aanmaken")},
        {QStringLiteral("StartScan"), QStringLiteral("Scannen")},
        {QStringLiteral("TransportBatches"), QStringLiteral("Scanbatches versturen")},
        {QStringLiteral("CreateTabs"), QStringLiteral("Tabbladen aanmaken")},
        {QStringLiteral("EditDossiers"), QStringLiteral("Dossiers wijzigen")},
        {QStringLiteral("CreateShortcut"), QStringLiteral("Snelkoppelingen maken")},
        {QStringLiteral("UpdateVoorblad"), QStringLiteral("Voorblad wijzigen")},
    };
    return texts.value(prmRight, prmRight);
}

QString RightsTable::text(const QString &dutch, const QStringList &parameters) const
{
    return translatedText(m_translate, dutch, parameters);
}

bool RightsTable::canEdit() const
{
    return ModUserAuth::fncHasRight(m_userAuth, QStringLiteral("ReadEditRights"));
}

// Keeps the entries in m_holders unique; the first one added decides the text shown. The scan also
// gives a name that occurs at several places in the tree a single row.
void RightsTable::addHolder(const QString &entry, const QString &shown, bool group)
{
    for (const Holder &holder : std::as_const(m_holders)) {
        if (holder.entry == entry)
            return;
    }
    m_holders << Holder{entry, shown, group};
}

qint32 RightsTable::fncLoad(const QList<DocumentTreeNode> &prmTree)
{
    m_tree = prmTree;
    // Emptied before the read, so that after a failure there are no holders, no lists and nothing
    // that counts as changed.
    m_holders.clear();
    m_read.clear();
    m_lists.clear();
    QMap<QString, QString> stored;
    if (const DbError error = clsUserAuth::ReadHolders(m_connection, stored); error.isError()) {
        showError(m_prompts, QStringLiteral("fncLoad"), error.description, error.number);
        return error.number;
    }
    for (const QString &right : rights()) {
        const QString key = right.toLower();
        m_read.insert(key, stored.value(key));
        m_lists.insert(key, entriesOf(stored.value(key)));
    }
    QList<QString> groups;
    QList<QString> users;
    collect(prmTree, groups, users);
    std::stable_sort(groups.begin(), groups.end(), byText);
    std::stable_sort(users.begin(), users.end(), byText);
    // The case of the entry keeps a group and a user of the same name apart: "Balie" becomes
    // "BALIE" as a group and "balie" as a user.
    for (const QString &group : std::as_const(groups))
        addHolder(group.toUpper(), group + text(QStringLiteral(" (groep)")), true);
    for (const QString &user : std::as_const(users))
        addHolder(user.toLower(), user, false);
    // Who a right names without standing in the tree can still lose it.
    for (const QStringList &list : std::as_const(m_lists)) {
        for (const QString &entry : list) {
            if (entry.isEmpty())
                continue;
            // A capital in the entry marks a group: "BALIE" is shown as "balie (groep)", while
            // "jan" is taken as a user.
            const bool group = entry != entry.toLower();
            addHolder(entry, group ? entry.toLower() + text(QStringLiteral(" (groep)")) : entry, group);
        }
    }
    return 0;
}

bool RightsTable::holds(int prmHolder, const QString &prmRight) const
{
    if (prmHolder < 0 || prmHolder >= m_holders.size())
        return false;
    return m_lists.value(prmRight.toLower()).contains(m_holders.at(prmHolder).entry);
}

void RightsTable::setHolds(int prmHolder, const QString &prmRight, bool prmHolds)
{
    const QString key = prmRight.toLower();
    // The test for the key also keeps the operator[] below from creating a list for an unknown
    // right.
    if (prmHolder < 0 || prmHolder >= m_holders.size() || !m_lists.contains(key) || !canEdit())
        return;
    QStringList &list = m_lists[key];
    const QString &entry = m_holders.at(prmHolder).entry;
    if (prmHolds && !list.contains(entry))
        list << entry;
    else if (!prmHolds)
        list.removeAll(entry);
}

// Order counts: taking "jan" out of "jan;piet" and adding him again gives "piet;jan", which is a
// change.
bool RightsTable::isChanged() const
{
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        if (it.value().join(QLatin1Char(';')) != m_read.value(it.key()))
            return true;
    }
    return false;
}

bool RightsTable::fncSave()
{
    if (!isChanged())
        return true;
    if (!canEdit()) {
        m_prompts.msgBox(text(QStringLiteral("U heeft geen recht om de rechten te wijzigen.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    }
    DbTransaction unit(m_connection);
    // The unit ends before the person is told.
    const auto fail = [this, &unit](const DbError &error) {
        unit.rollback();
        showError(m_prompts, QStringLiteral("fncSave"), error.description, error.number);
        return false;
    };
    if (!unit.isActive())
        return fail(unit.error());
    QMap<QString, QString> now;
    // Read inside the unit of work, so that the comparison and the writing belong to the same
    // transaction.
    if (const DbError error = clsUserAuth::ReadHolders(m_connection, now); error.isError())
        return fail(error);
    QStringList changed;
    for (auto it = m_lists.cbegin(); it != m_lists.cend(); ++it) {
        if (it.value().join(QLatin1Char(';')) != m_read.value(it.key()))
            changed << it.key();
    }
    for (const QString &key : std::as_const(changed)) {
        // Only rights edited here are compared, so another person's change to a different right
        // does not stop the save. One conflict refuses the whole save: read as "jan" and now
        // stored as "jan;piet", the right would otherwise lose piet.
        if (now.value(key) != m_read.value(key)) {
            unit.rollback();
            m_prompts.msgBox(text(QStringLiteral("De rechten zijn intussen door een andere gebruiker gewijzigd. Uw "
                                                 "wijzigingen zijn niet opgeslagen; de rechten worden opnieuw "
                                                 "gelezen.")),
                             int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
            (void)fncLoad(m_tree); // shown already: a failed read is told there
            return false;
        }
    }
    // Goes through rights() because the keys in changed are in lower case, while SaveHolders is
    // given the name as rights() spells it.
    for (const QString &right : rights()) {
        const QString key = right.toLower();
        if (!changed.contains(key))
            continue;
        if (const DbError error = clsUserAuth::SaveHolders(m_connection, right, m_lists.value(key).join(QLatin1Char(';')));
            error.isError())
            return fail(error);
    }
    if (!unit.commit())
        return fail({ado::adErrEngine, QStringLiteral("The rights could not be committed."), {}});
    // Moved forward only after the commit; after a failure m_read still holds the old lists, so
    // the edits stay pending and can be saved again.
    for (const QString &key : std::as_const(changed))
        m_read.insert(key, m_lists.value(key).join(QLatin1Char(';')));
    return true;
}
