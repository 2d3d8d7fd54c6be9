#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DocumentTree.h"

#include <QList>
#include <QString>

#include <functional>

class PromptService;
class clsTranslate;

// The tree of users and groups the administrators keep (the tree filed
// under "InternalUserRightsTree"), as the rights pages show it: groups
// ("usergroup") hold users ("user") and further groups. The person ticks
// items to pick them; who may edit the rights may also add, rename and
// delete groups and users. The logic of the tree control, without its
// widgets.
class UsersTree {
public:
    static inline const QString kTreeName = QStringLiteral("InternalUserRightsTree");
    static inline const QString kGroupType = QStringLiteral("UserGroup");
    static inline const QString kUserType = QStringLiteral("User");

    explicit UsersTree(PromptService &prompts) : m_prompts(prompts) { }

    // The tree's database and the translator of its questions; the tree
    // asks no rights of the context (setAllowEdit says what it may do).
    void setContext(const AppContext &prmContext)
    {
        m_connection = prmContext.connection;
        m_translate = prmContext.translate;
    }
    DbConnection dbConnection() const { return m_connection; }
    // Whether the tree may be changed (the right "ReadEditRights"); without
    // it the tree is for picking only.
    void setAllowEdit(bool prmAllow) { m_allowEdit = prmAllow; }
    bool AllowEdit() const { return m_allowEdit; }
    // The names offered for a new group and a new user, ";"-separated, and
    // the item types they get.
    void setNameForInsert(const QString &prmNames) { m_nameForInsert = prmNames; }
    QString NameForInsert() const { return m_nameForInsert; }
    void setTypeForInsert(const QString &prmTypes) { m_typeForInsert = prmTypes; }
    QString TypeForInsert() const { return m_typeForInsert; }

    // Reads the tree of that id (0: there is none yet; the tree is empty).
    // 0, or the database's error number (reported through lastError()).
    qint32 setTreeId(qint32 prmTreeId);
    qint32 TreeId() const { return m_treeId; }
    // Reads the tree again, by name, as another administrator may have
    // changed it.
    qint32 fncReload();
    const QList<DocumentTreeNode> &items() const { return m_items; }
    const DocumentTreeNode *findItem(qint32 prmTreeItemId) const;
    static bool isGroup(const DocumentTreeNode &prmItem);

    // Ticking: the items picked, in tree order.
    void setPicked(qint32 prmTreeItemId, bool prmPicked);
    bool isPicked(qint32 prmTreeItemId) const { return m_picked.contains(prmTreeItemId); }
    QList<DocumentTreeNode> SelectedItems() const;
    void clearPicked() { m_picked.clear(); }

    // The edits. Each asks what it needs, writes at once in one unit of
    // work and reads the tree again; false when nothing changed (no right,
    // a cancelled question, or a failure, which is shown and kept in
    // lastError()). A failed reading afterwards is shown and kept as well.
    // A new group (prmGroup) or user below prmParentId (0: the top), made
    // with its tree when there is none yet.
    bool fncNewItem(qint32 prmParentId, bool prmGroup);
    bool fncRenameItem(qint32 prmTreeItemId);
    // An item and everything below it, after a question.
    bool fncDeleteItem(qint32 prmTreeItemId);

    const DbError &lastError() const { return m_error; }

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    // Shows and keeps the error of an edit, with its unit of work (if any)
    // undone, and reads the tree again.
    bool fail(const QString &procedure, const DbError &error, DbTransaction *unit = nullptr);
    void reloadAfterWrite(const QString &procedure);
    qint32 loadItems();

    PromptService &m_prompts;
    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    bool m_allowEdit = false;
    QString m_nameForInsert;
    QString m_typeForInsert;
    qint32 m_treeId = 0;
    qint32 m_topItemId = 0;
    QList<DocumentTreeNode> m_items;
    QList<qint32> m_picked;
    DbError m_error;
};
