/*
 * Holds the tree of groups and users in memory together with the ids the person picked, and
 * carries out the edits on it. fncReload finds the tree by name, setTreeId looks up its top item
 * and loadItems fills m_items and drops picks that no longer exist. An edit asks the person first,
 * writes to the database and then reads the whole tree again, so the memory is never patched by
 * hand. Pointers from findItem do not outlive such a reading.
 */
#include "UsersTree.h"

#include "PromptService.h"
#include "Recordset.h"
#include "clsTranslate.h"
#include "modData.h"

namespace {

// Goes depth first, so the result follows the order of the tree and not that of picking. A picked
// group and a picked item below it are both listed.
void collectPicked(const QList<DocumentTreeNode> &items, const QList<qint32> &picked, QList<DocumentTreeNode> &into)
{
    for (const DocumentTreeNode &item : items) {
        if (picked.contains(item.treeItemId))
            into << item;
        collectPicked(item.children, picked, into);
    }
}

// From "Groep;Gebruiker", index 1 gives "Gebruiker"; a position that is blank or beyond the end
// gives otherwise.
QString itemOf(const QString &list, int index, const QString &otherwise)
{
    const QString item = list.section(QLatin1Char(';'), index, index).trimmed();
    return item.isEmpty() ? otherwise : item;
}

} // namespace

QString UsersTree::text(const QString &dutch, const QStringList &parameters) const
{
    return translatedText(m_translate, dutch, parameters);
}

// Returns false every time, so an edit can end with "return fail(...)". m_error is set last
// because the reload goes through setTreeId, which clears it.
bool UsersTree::fail(const QString &procedure, const DbError &error, DbTransaction *unit)
{
    // The tree is read as the database holds it, without the half of the
    // edit that the unit of work undoes.
    if (unit)
        unit->rollback();
    showError(m_prompts, procedure, error.description, error.number);
    reloadAfterWrite(procedure);
    // The edit's failure is the cause the caller is asked about.
    m_error = error;
    return false;
}

// A failed reading is shown but returns nothing, so an edit that was already written still counts
// as done for its caller.
void UsersTree::reloadAfterWrite(const QString &procedure)
{
    // The tree shown no longer says what the database holds: the person
    // must know before picking from it.
    if (fncReload() != 0)
        showError(m_prompts, procedure, m_error.description, m_error.number);
}

bool UsersTree::isGroup(const DocumentTreeNode &prmItem)
{
    return prmItem.itemType.compare(kGroupType, Qt::CaseInsensitive) == 0;
}

// Null when the tree has no such item; otherwise valid until m_items is next replaced.
const DocumentTreeNode *UsersTree::findItem(qint32 prmTreeItemId) const
{
    return DocumentTree::fncFindNode(m_items, prmTreeItemId);
}

qint32 UsersTree::setTreeId(qint32 prmTreeId)
{
    // The old items go before anything is read, so a failure leaves an empty tree and not one that
    // belongs to another id. m_picked stays as it is until loadItems sorts it out.
    m_treeId = prmTreeId;
    m_topItemId = 0;
    m_items.clear();
    m_error = {};
    if (prmTreeId == 0)
        return 0;
    const RecordsetPtr top = modData::fncOpenRecordset(
        QStringLiteral("select TopItemId from tblTree where TreeId = ? order by Id"), ado::adCmdText, m_connection,
        {prmTreeId});
    if (!top->isOpen()) {
        m_error = top->lastError();
        return m_error.number;
    }
    // A tree without a row is simply empty, not an error.
    if (top->Eof())
        return 0;
    m_topItemId = top->Fields(0).Value().toInt();
    return loadItems();
}

qint32 UsersTree::loadItems()
{
    // Has to come before the picks are checked, because findItem searches the new items.
    const qint32 loaded = DocumentTree::fncLoad(m_connection, m_topItemId, m_items, &m_error);
    // A pick of an item that is gone goes with it.
    QList<qint32> still;
    for (const qint32 id : std::as_const(m_picked)) {
        if (findItem(id))
            still << id;
    }
    m_picked = still;
    return loaded;
}

qint32 UsersTree::fncReload()
{
    qint32 treeId = 0;
    qint32 topItemId = 0;
    const qint32 found = DocumentTree::fncFindTree(m_connection, kTreeName, treeId, topItemId, &m_error);
    // The answer 1 is treated as a tree that does not exist: the items are emptied and the reload
    // succeeds. Any other nonzero answer goes to the caller, with the old items left standing.
    if (found == 1)
        return setTreeId(0);
    if (found != 0)
        return found;
    return setTreeId(treeId);
}

void UsersTree::setPicked(qint32 prmTreeItemId, bool prmPicked)
{
    // Removed first in both cases, so picking an item twice does not list it twice.
    m_picked.removeAll(prmTreeItemId);
    if (prmPicked && findItem(prmTreeItemId))
        m_picked << prmTreeItemId;
}

QList<DocumentTreeNode> UsersTree::SelectedItems() const
{
    QList<DocumentTreeNode> picked;
    collectPicked(m_items, m_picked, picked);
    return picked;
}

bool UsersTree::fncNewItem(qint32 prmParentId, bool prmGroup)
{
    if (!m_allowEdit || m_connection.isNull())
        return false;
    // A new item goes into a group, or at the top.
    qint32 parentId = 0;
    // With user 12 in group 5 selected, the new item goes into group 5. An id that is not in the
    // tree leaves 0, which stands for the top.
    if (const DocumentTreeNode *parent = findItem(prmParentId))
        parentId = isGroup(*parent) ? parent->treeItemId : parent->parentId;
    bool accepted = false;
    const QString name =
        m_prompts
            .inputBox(text(prmGroup ? QStringLiteral("Naam van de nieuwe groep:")
                                    : QStringLiteral("Naam van de nieuwe gebruiker:")),
                      PromptService::applicationTitle(),
                      itemOf(m_nameForInsert, prmGroup ? 0 : 1, prmGroup ? QStringLiteral("Nieuwe groep")
                                                                         : QStringLiteral("Nieuwe gebruiker")),
                      &accepted)
            .trimmed();
    if (!accepted || name.isEmpty())
        return false;
    // The rights lists separate their entries with ";".
    if (name.contains(QLatin1Char(';'))) {
        m_prompts.msgBox(text(QStringLiteral("Een naam mag geen ; bevatten.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    }
    const QString type = itemOf(m_typeForInsert, prmGroup ? 0 : 1, prmGroup ? kGroupType : kUserType);

    qint32 treeId = 0;
    qint32 topItemId = 0;
    DbError error;
    // Runs before the unit of work begins, so a tree created here is not part of what a later
    // rollback of that unit undoes.
    if (DocumentTree::fncOpenOrCreate(m_connection, kTreeName, text(QStringLiteral("Gebruikers")), treeId, topItemId,
                                      &error, kTreeName)
        != 0)
        return fail(QStringLiteral("fncNewItem"), error);
    DbTransaction unit(m_connection);
    if (!unit.isActive())
        return fail(QStringLiteral("fncNewItem"), unit.error(), &unit);
    if (parentId != 0) {
        // Another administrator may have deleted the group meanwhile: an
        // item below a group that is gone would be seen by nobody.
        const RecordsetPtr parent = modData::fncOpenRecordset(
            QStringLiteral("select TreeItemId from tblTreeItem where TreeItemId = ?"), ado::adCmdText, m_connection,
            {parentId});
        if (!parent->isOpen())
            return fail(QStringLiteral("fncNewItem"), parent->lastError(), &unit);
        if (parent->Eof()) {
            // Undone before the message, so that no transaction stays open while the person leaves
            // the dialog standing.
            unit.rollback();
            m_prompts.msgBox(text(QStringLiteral("De groep is intussen door een andere gebruiker verwijderd.")),
                             int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
            reloadAfterWrite(QStringLiteral("fncNewItem"));
            return false;
        }
    }
    qint32 newId = 0;
    // Uses the topItemId just handed back and not m_topItemId, which is still 0 when the tree was
    // only now created.
    if (DocumentTree::fncAddItem(m_connection, parentId != 0 ? parentId : topItemId, type, 0, name, newId, &error)
        != 0)
        return fail(QStringLiteral("fncNewItem"), error, &unit);
    if (!unit.commit())
        return fail(QStringLiteral("fncNewItem"),
                    {ado::adErrEngine, QStringLiteral("The new item could not be committed."), {}}, &unit);
    reloadAfterWrite(QStringLiteral("fncNewItem"));
    return true;
}

bool UsersTree::fncRenameItem(qint32 prmTreeItemId)
{
    const DocumentTreeNode *item = findItem(prmTreeItemId);
    if (!m_allowEdit || !item)
        return false;
    bool accepted = false;
    const QString name = m_prompts
                             .inputBox(text(QStringLiteral("Nieuwe naam:")), PromptService::applicationTitle(),
                                       item->description, &accepted)
                             .trimmed();
    // The reading after the update replaces the items: the old name is
    // kept for the message.
    const QString oldName = item->description;
    // An unchanged name ends here too, without a write or a reading.
    if (!accepted || name.isEmpty() || name == oldName)
        return false;
    if (name.contains(QLatin1Char(';'))) {
        m_prompts.msgBox(text(QStringLiteral("Een naam mag geen ; bevatten.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    }
    qint64 changed = 0;
    // One statement needs no unit of work. Names are cut to 255 characters, and changed stays 0
    // when no row has this id any more.
    const DbError error = dbExecute(m_connection, QStringLiteral("update tblTreeItem set Description = ? where TreeItemId = ?"),
                                    {name.left(255), prmTreeItemId}, &changed);
    if (error.isError())
        return fail(QStringLiteral("fncRenameItem"), error);
    // From here on item must not be used; the reading has replaced what it points to.
    reloadAfterWrite(QStringLiteral("fncRenameItem"));
    if (changed == 0)
        m_prompts.msgBox(text(QStringLiteral("$%$ is intussen door een andere gebruiker verwijderd."), {oldName}),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
    return changed > 0;
}

bool UsersTree::fncDeleteItem(qint32 prmTreeItemId)
{
    const DocumentTreeNode *item = findItem(prmTreeItemId);
    if (!m_allowEdit || !item)
        return false;
    // The wording follows the tree as shown, while the deletion below follows the database.
    const QString question = item->children.isEmpty()
        ? text(QStringLiteral("Wilt u $%$ verwijderen?"), {item->description})
        : text(QStringLiteral("Wilt u $%$ verwijderen, met alles wat eronder staat?"), {item->description});
    // The second button, No, is preselected, so that pressing Enter by reflex deletes nothing.
    if (m_prompts.msgBox(question, int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
                         PromptService::applicationTitle())
        != prompt::Yes)
        return false;
    DbTransaction unit(m_connection);
    if (!unit.isActive())
        return fail(QStringLiteral("fncDeleteItem"), unit.error(), &unit);
    // What hangs below it as the database holds it now, also what another
    // administrator added meanwhile.
    QList<qint32> doomed{prmTreeItemId};
    // The list grows while it is walked, hence the index and the size read anew each round. If 7
    // has children 8 and 9, and 8 has child 10, it becomes 7, 8, 9, 10.
    for (int next = 0; next < doomed.size(); ++next) {
        const RecordsetPtr children = modData::fncOpenRecordset(
            QStringLiteral("select TreeItemId from tblTreeItem where ParentId = ?"), ado::adCmdText, m_connection,
            {doomed.at(next)});
        if (!children->isOpen())
            return fail(QStringLiteral("fncDeleteItem"), children->lastError(), &unit);
        for (; !children->Eof(); children->MoveNext()) {
            const qint32 child = children->Fields(0).Value().toInt();
            // A null id converts to 0 and is skipped. Refusing ids already listed also ends the
            // walk when rows point at each other in a circle.
            if (child != 0 && !doomed.contains(child))
                doomed << child;
        }
    }
    for (const qint32 id : std::as_const(doomed)) {
        if (const DbError error = dbExecute(m_connection, QStringLiteral("delete from tblTreeItem where TreeItemId = ?"),
                                            {id});
            error.isError())
            return fail(QStringLiteral("fncDeleteItem"), error, &unit);
    }
    if (!unit.commit())
        return fail(QStringLiteral("fncDeleteItem"),
                    {ado::adErrEngine, QStringLiteral("The deletion could not be committed."), {}}, &unit);
    // Done only once the deletion is committed; picks of items below it are dropped by loadItems
    // during the reload.
    m_picked.removeAll(prmTreeItemId);
    reloadAfterWrite(QStringLiteral("fncDeleteItem"));
    return true;
}
