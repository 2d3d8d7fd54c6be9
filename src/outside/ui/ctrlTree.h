#pragma once

#include "DbConnection.h"
#include "UsersTree.h"

#include <QWidget>

class PromptService;
class QKeyEvent;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsTranslate;

// The tree of users and groups on a rights page: the person ticks users
// and groups to pick them (SelectedItems). Who may edit the rights
// (AllowEdit) also adds groups and users, renames and deletes them, with
// the buttons below the tree or the keys Insert (a group; with Shift a
// user), F2 and Delete; each change is stored at once. The work is
// UsersTree's.
//
// The host sets DbConnection, Translate, the names and types offered for
// new items, and TreeId: the tree then shows.
class ctrlTree final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlTree(QWidget *parent = nullptr);
    ctrlTree(PromptService &prompts, QWidget *parent = nullptr);
    ~ctrlTree() override;

    // The tree's database and the translator of its captions and
    // questions.
    void setContext(const AppContext &prmContext);
    DbConnection dbConnection() const { return m_tree.dbConnection(); }
    clsTranslate *Translate() const { return m_translate; }
    void setAllowEdit(bool prmAllow);
    bool AllowEdit() const { return m_tree.AllowEdit(); }
    // The item types the tree is about (kept for the host's sake; users and
    // groups are what it shows), and those that only hold others.
    void setAllowedTypes(const QString &prmTypes) { m_allowedTypes = prmTypes; }
    QString AllowedTypes() const { return m_allowedTypes; }
    void setShowParentsOnlyTypes(const QString &prmTypes) { m_parentsOnlyTypes = prmTypes; }
    QString ShowParentsOnlyTypes() const { return m_parentsOnlyTypes; }
    void setNameForInsert(const QString &prmNames);
    QString NameForInsert() const { return m_tree.NameForInsert(); }
    void setTypeForInsert(const QString &prmTypes) { m_tree.setTypeForInsert(prmTypes); }
    QString TypeForInsert() const { return m_tree.TypeForInsert(); }
    // Shows the tree of that id; 0 shows an empty tree.
    void setTreeId(qint32 prmTreeId);
    qint32 TreeId() const { return m_tree.TreeId(); }

    // The ticked users and groups, in tree order.
    QList<DocumentTreeNode> SelectedItems() const { return m_tree.SelectedItems(); }
    UsersTree &Logic() { return m_tree; }
    QTreeWidget *tvwUsers() const { return m_tvwUsers; }

    void cmdNewGroup_Click();
    void cmdNewUser_Click();
    void cmdRename_Click();
    void cmdDelete_Click();

Q_SIGNALS:
    // The tree was changed (an item added, renamed or deleted).
    void TreeChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void render();
    void enableControls();
    qint32 currentId() const;
    QString text(const QString &dutch) const;

    clsTranslate *m_translate = nullptr;
    UsersTree m_tree;
    QString m_allowedTypes;
    QString m_parentsOnlyTypes;
    bool m_rendering = false;
    QTreeWidget *m_tvwUsers = nullptr;
    QPushButton *m_cmdNewGroup = nullptr;
    QPushButton *m_cmdNewUser = nullptr;
    QPushButton *m_cmdRename = nullptr;
    QPushButton *m_cmdDelete = nullptr;
};
