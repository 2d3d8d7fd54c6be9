#include "SchemaFixture.h"
#include "ScriptedPrompts.h"
#include "TestDatabase.h"
#include "TestMain.h"
#include "UsersTree.h"
#include "clsTreeData.h"

#include <QTest>

// The tree of users and groups as the rights pages edit it: made with its
// first group, groups and users added, renamed and deleted, read by the
// tree loader as the rights are; and nothing without the right.
class tst_UsersTree : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void madeWithItsFirstGroup();
    void groupsHoldUsers();
    void renameAndDelete();
    void twoAdministrators();
    void refusedDeleteKeepsTreeAndCause();
    void pickOnlyWithoutTheRight();

private:
    std::unique_ptr<UsersTree> tree(bool allowEdit = true);
    QStringList loaded() const;
    std::unique_ptr<TestDatabase> m_db;
    std::unique_ptr<ScriptedPrompts> m_prompts;
};

void tst_UsersTree::init()
{
    ARCHIVON_TEST_DATABASE(db);
    QString why;
    QVERIFY2(bringToCurrentSchema(db->connection(), &why), qPrintable(why));
    m_db = std::move(db);
    m_prompts = std::make_unique<ScriptedPrompts>();
}

void tst_UsersTree::cleanup()
{
    m_prompts.reset();
    m_db.reset();
}

std::unique_ptr<UsersTree> tst_UsersTree::tree(bool allowEdit)
{
    auto made = std::make_unique<UsersTree>(*m_prompts);
    made->setContext({.connection = m_db->connection()});
    made->setAllowEdit(allowEdit);
    made->setNameForInsert(QStringLiteral("Nieuwe groep;Nieuwe gebruiker"));
    made->setTypeForInsert(QStringLiteral("UserGroup;User"));
    made->fncReload();
    return made;
}

// The tree as the rights read it: "type:name" with children in brackets.
QStringList tst_UsersTree::loaded() const
{
    clsTreeData loader;
    loader.setDbConnection(m_db->connection());
    loader.setTreeName(clsTreeData::kUsersTree);
    if (loader.Load() != 0)
        return {};
    QStringList shown;
    std::function<void(const clsTreeItem *, const QString &)> walk = [&](const clsTreeItem *item, const QString &indent) {
        if (!item->ChildCollection())
            return;
        for (const auto &child : *item->ChildCollection()) {
            shown << indent + child->ItemType().toLower() + QLatin1Char(':') + child->Description();
            walk(child.get(), indent + QStringLiteral("  "));
        }
    };
    walk(loader.Tree()->TopItem(), QString());
    return shown;
}

void tst_UsersTree::madeWithItsFirstGroup()
{
    const auto users = tree();
    QCOMPARE(users->TreeId(), 0);
    QVERIFY(users->items().isEmpty());
    m_prompts->typeNext(QStringLiteral("Beheer"));
    QVERIFY(users->fncNewItem(0, true));
    QCOMPARE(m_prompts->asked().first(), QStringLiteral("Naam van de nieuwe groep:"));
    QVERIFY(users->TreeId() != 0);
    QCOMPARE(loaded(), QStringList{"usergroup:Beheer"});
    // A cancelled name makes nothing.
    m_prompts->typeNext(QString());
    QVERIFY(!users->fncNewItem(0, true));
    QCOMPARE(loaded(), QStringList{"usergroup:Beheer"});
}

void tst_UsersTree::groupsHoldUsers()
{
    const auto users = tree();
    m_prompts->typeNext(QStringLiteral("Beheer"));
    QVERIFY(users->fncNewItem(0, true));
    const qint32 group = users->items().first().treeItemId;
    m_prompts->typeNext(QStringLiteral("jan"));
    QVERIFY(users->fncNewItem(group, false));
    // A new item chosen below a user goes into the user's group.
    const qint32 jan = users->items().first().children.first().treeItemId;
    m_prompts->typeNext(QStringLiteral("  piet  "));
    QVERIFY(users->fncNewItem(jan, false));
    m_prompts->typeNext(QStringLiteral("kees"));
    QVERIFY(users->fncNewItem(0, false));
    QCOMPARE(loaded(), (QStringList{"usergroup:Beheer", "  user:jan", "  user:piet", "user:kees"}));
    // A name with the lists' separator is refused.
    m_prompts->typeNext(QStringLiteral("a;b"));
    QVERIFY(!users->fncNewItem(0, false));
    QCOMPARE(m_prompts->shown().last().text, QStringLiteral("Een naam mag geen ; bevatten."));

    // Picking: the items ticked, in tree order.
    users->setPicked(jan, true);
    users->setPicked(group, true);
    const QList<DocumentTreeNode> picked = users->SelectedItems();
    QCOMPARE(picked.size(), 2);
    QCOMPARE(picked.at(0).description, QStringLiteral("Beheer"));
    QCOMPARE(picked.at(0).itemType, QStringLiteral("UserGroup"));
    QCOMPARE(picked.at(1).description, QStringLiteral("jan"));
}

void tst_UsersTree::renameAndDelete()
{
    const auto users = tree();
    m_prompts->typeNext(QStringLiteral("Beheer"));
    users->fncNewItem(0, true);
    const qint32 group = users->items().first().treeItemId;
    m_prompts->typeNext(QStringLiteral("jan"));
    users->fncNewItem(group, false);
    m_prompts->typeNext(QStringLiteral("Intern"));
    users->fncNewItem(group, true);
    m_prompts->typeNext(QStringLiteral("Directie"));
    QVERIFY(users->fncRenameItem(group));
    QCOMPARE(loaded().first(), QStringLiteral("usergroup:Directie"));
    users->setPicked(group, true);

    // A group goes with everything below it, after a question.
    m_prompts->answerNext(prompt::No);
    QVERIFY(!users->fncDeleteItem(group));
    QCOMPARE(loaded().size(), 3);
    m_prompts->answerNext(prompt::Yes);
    QVERIFY(users->fncDeleteItem(group));
    QVERIFY(m_prompts->shown().last().text.contains(QLatin1String("met alles wat eronder staat")));
    QVERIFY(loaded().isEmpty());
    QVERIFY(users->SelectedItems().isEmpty());
    QCOMPARE(scalar(m_db->connection(), QStringLiteral("select count(*) from tblTreeItem where Type <> 'Tree'")).toInt(), 0);
}

void tst_UsersTree::twoAdministrators()
{
    const auto mine = tree();
    m_prompts->typeNext(QStringLiteral("Beheer"));
    mine->fncNewItem(0, true);
    const auto theirs = tree();
    const qint32 group = theirs->items().first().treeItemId;
    m_prompts->answerNext(prompt::Yes);
    QVERIFY(theirs->fncDeleteItem(group));
    // A user put into a group another administrator just deleted is not
    // hung below nothing.
    m_prompts->typeNext(QStringLiteral("jan"));
    QVERIFY(!mine->fncNewItem(group, false));
    QCOMPARE(m_prompts->shown().last().text, QStringLiteral("De groep is intussen door een andere gebruiker verwijderd."));
    QVERIFY(loaded().isEmpty());
    QVERIFY(mine->items().isEmpty());

    // A rename of a group the other deleted says which one it was.
    const auto third = tree();
    m_prompts->typeNext(QStringLiteral("Intern"));
    QVERIFY(third->fncNewItem(0, true));
    const auto fourth = tree();
    m_prompts->answerNext(prompt::Yes);
    QVERIFY(fourth->fncDeleteItem(third->items().first().treeItemId));
    m_prompts->typeNext(QStringLiteral("Extern"));
    QVERIFY(!third->fncRenameItem(third->items().first().treeItemId));
    QCOMPARE(m_prompts->shown().last().text, QStringLiteral("Intern is intussen door een andere gebruiker verwijderd."));
}

void tst_UsersTree::refusedDeleteKeepsTreeAndCause()
{
    const auto users = tree();
    m_prompts->typeNext(QStringLiteral("Beheer"));
    users->fncNewItem(0, true);
    const qint32 group = users->items().first().treeItemId;
    m_prompts->typeNext(QStringLiteral("Blok"));
    users->fncNewItem(group, false);
    QString why;
    QVERIFY2(refuseRowsWhen(m_db->connection(), QStringLiteral("tblTreeItem"), QStringLiteral("DELETE"),
                            QStringLiteral("OLD.Description = 'Blok'"), &why),
             qPrintable(why));

    // The group's own row goes first and the user's is refused: the tree
    // read again shows what the database holds once the edit is undone,
    // not the group deleted by the half that ran, and the refusal stays
    // the error to ask for.
    m_prompts->answerNext(prompt::Yes);
    QVERIFY(!users->fncDeleteItem(group));
    QCOMPARE(loaded(), (QStringList{"usergroup:Beheer", "  user:Blok"}));
    QCOMPARE(users->items().size(), 1);
    QCOMPARE(users->items().first().children.size(), 1);
    QVERIFY2(users->lastError().isError(), "the refusal's cause is lost");
    QVERIFY2(users->lastError().description.contains(QLatin1String("refused by the test")),
             qPrintable(users->lastError().description));
}

void tst_UsersTree::pickOnlyWithoutTheRight()
{
    const auto editor = tree();
    m_prompts->typeNext(QStringLiteral("Beheer"));
    editor->fncNewItem(0, true);
    const auto picker = tree(false);
    const qint32 group = picker->items().first().treeItemId;
    QVERIFY(!picker->fncNewItem(0, true));
    QVERIFY(!picker->fncRenameItem(group));
    QVERIFY(!picker->fncDeleteItem(group));
    QCOMPARE(m_prompts->asked().size(), 1);
    QCOMPARE(loaded(), QStringList{"usergroup:Beheer"});
    picker->setPicked(group, true);
    QCOMPARE(picker->SelectedItems().size(), 1);
}

ARCHIVON_TEST_APPLESS_MAIN(tst_UsersTree)
#include "tst_UsersTree.moc"
