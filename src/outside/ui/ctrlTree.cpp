/*
 * Shows the users tree with check boxes and four buttons to edit it. UsersTree in m_tree holds the
 * nodes, the ticks and the edit logic; the widget is only a picture of it, rebuilt by render after
 * each edit or change of context. Ticks go back to m_tree by the id stored in each row, and
 * m_rendering keeps the rebuilding itself from being taken for the user's ticks. Buttons and keys
 * end in the same click methods, which emit TreeChanged when m_tree reports a change.
 */
#include "ctrlTree.h"

#include "PromptService.h"
#include "clsTranslate.h"

#include <QDebug>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

namespace {

constexpr int kTreeIdRole = Qt::UserRole + 1;

// Adds the nodes depth first, calling itself for the children; a null parent puts them at the top
// level. The group suffix is part of the shown text only, so a name must not be read back from a
// row.
void addItems(QTreeWidgetItem *parent, QTreeWidget *tree, const QList<DocumentTreeNode> &items, const UsersTree &logic,
              const QString &groupSuffix)
{
    for (const DocumentTreeNode &item : items) {
        auto *shown = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
        const bool group = UsersTree::isGroup(item);
        shown->setText(0, group ? item.description + groupSuffix : item.description);
        shown->setData(0, kTreeIdRole, item.treeItemId);
        // These flags replace the default ones. Editing in place and dragging are left out, so
        // names change only through m_tree.
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        shown->setCheckState(0, logic.isPicked(item.treeItemId) ? Qt::Checked : Qt::Unchecked);
        addItems(shown, tree, item.children, logic, groupSuffix);
    }
}

} // namespace

ctrlTree::ctrlTree(QWidget *parent) : ctrlTree(PromptService::instance(), parent) { }

ctrlTree::ctrlTree(PromptService &prompts, QWidget *parent) : QWidget(parent), m_tree(prompts)
{
    setObjectName(QStringLiteral("ctrlTree"));
    // build goes first, as setContext writes captions on the buttons and fills the tree that are
    // made there.
    build();
    setContext({});
    enableControls();
}

ctrlTree::~ctrlTree() = default;

void ctrlTree::build()
{
    m_tvwUsers = new QTreeWidget(this);
    m_tvwUsers->setObjectName(QStringLiteral("tvwUsers"));
    m_tvwUsers->setHeaderHidden(true);
    // The keys arrive at the tree, which has the focus, and not at this widget; the filter lets
    // eventFilter see them first.
    m_tvwUsers->installEventFilter(this);
    const auto button = [this](const char *name, void (ctrlTree::*click)()) {
        auto *made = new QPushButton(this);
        made->setObjectName(QString::fromLatin1(name));
        // Otherwise Enter in a dialog around this control could press one of these buttons.
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, click);
        return made;
    };
    m_cmdNewGroup = button("cmdNewGroup", &ctrlTree::cmdNewGroup_Click);
    m_cmdNewUser = button("cmdNewUser", &ctrlTree::cmdNewUser_Click);
    m_cmdRename = button("cmdRename", &ctrlTree::cmdRename_Click);
    m_cmdDelete = button("cmdDelete", &ctrlTree::cmdDelete_Click);
    // Two by two: the tree stays narrow enough to leave its host room.
    auto *buttons = new QGridLayout;
    buttons->setSpacing(2);
    buttons->addWidget(m_cmdNewGroup, 0, 0);
    buttons->addWidget(m_cmdNewUser, 0, 1);
    buttons->addWidget(m_cmdRename, 1, 0);
    buttons->addWidget(m_cmdDelete, 1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tvwUsers, 1);
    layout->addLayout(buttons);

    connect(m_tvwUsers, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // Setting text, data and check state in addItems raises itemChanged as well. Without this
        // test a half-filled row would be written back to m_tree as a pick.
        if (m_rendering)
            return;
        m_tree.setPicked(item->data(0, kTreeIdRole).toInt(), item->checkState(0) == Qt::Checked);
    });
    connect(m_tvwUsers, &QTreeWidget::currentItemChanged, this, &ctrlTree::enableControls);
}

QString ctrlTree::text(const QString &dutch) const
{
    return translatedText(m_translate, dutch);
}

void ctrlTree::setContext(const AppContext &prmContext)
{
    m_tree.setContext(prmContext);
    // Must be set before the captions are made, as text() translates with it. The render at the
    // end puts the group suffix in the new language too.
    m_translate = prmContext.translate;
    // Short captions keep the four buttons under a narrow tree; the tips
    // say them in full.
    const auto caption = [this](QPushButton *button, const char *shown, const char *tip) {
        button->setText(text(QString::fromUtf8(shown)));
        button->setToolTip(text(QString::fromUtf8(tip)));
    };
    caption(m_cmdNewGroup, "Groep", "Nieuwe groep");
    caption(m_cmdNewUser, "Gebruiker", "Nieuwe gebruiker");
    caption(m_cmdRename, "Hernoem", "Hernoem groep of gebruiker");
    caption(m_cmdDelete, "Verwijder", "Verwijder groep of gebruiker");
    render();
}

void ctrlTree::setAllowEdit(bool prmAllow)
{
    m_tree.setAllowEdit(prmAllow);
    enableControls();
}

void ctrlTree::setNameForInsert(const QString &prmNames)
{
    m_tree.setNameForInsert(prmNames);
}

void ctrlTree::setTreeId(qint32 prmTreeId)
{
    // A failed read is only logged; the widget then shows whatever m_tree holds.
    if (m_tree.setTreeId(prmTreeId) != 0)
        qWarning().noquote() << "The users tree could not be read:" << m_tree.lastError().text();
    render();
}

void ctrlTree::render()
{
    m_rendering = true;
    // Read before clear(), which deletes the rows. The loop below looks the id up among the new
    // rows; if its node was deleted, no row is made current. Rows the user had folded are opened
    // again by expandAll.
    const qint32 current = currentId();
    m_tvwUsers->clear();
    addItems(nullptr, m_tvwUsers, m_tree.items(), m_tree, text(QStringLiteral(" (groep)")));
    m_tvwUsers->expandAll();
    for (QTreeWidgetItemIterator it(m_tvwUsers); *it; ++it) {
        if ((*it)->data(0, kTreeIdRole).toInt() == current)
            m_tvwUsers->setCurrentItem(*it);
    }
    m_rendering = false;
    enableControls();
}

qint32 ctrlTree::currentId() const
{
    const QTreeWidgetItem *item = m_tvwUsers->currentItem();
    // 0 stands for no current row.
    return item ? item->data(0, kTreeIdRole).toInt() : 0;
}

void ctrlTree::enableControls()
{
    // The right to edit decides whether the buttons are seen, the database connection whether they
    // work. Renaming and deleting also need a current row, so this runs again whenever that row
    // changes.
    const bool edit = m_tree.AllowEdit() && !m_tree.dbConnection().isNull();
    for (QPushButton *each : {m_cmdNewGroup, m_cmdNewUser, m_cmdRename, m_cmdDelete})
        each->setVisible(m_tree.AllowEdit());
    m_cmdNewGroup->setEnabled(edit);
    m_cmdNewUser->setEnabled(edit);
    m_cmdRename->setEnabled(edit && currentId() != 0);
    m_cmdDelete->setEnabled(edit && currentId() != 0);
}

void ctrlTree::cmdNewGroup_Click()
{
    // The current id goes along with the request, 0 when no row is current, and true asks for a
    // group. TreeChanged is emitted before render, so its receivers find m_tree changed while the
    // widget still shows the old rows.
    if (m_tree.fncNewItem(currentId(), true))
        Q_EMIT TreeChanged();
    render();
}

void ctrlTree::cmdNewUser_Click()
{
    if (m_tree.fncNewItem(currentId(), false))
        Q_EMIT TreeChanged();
    render();
}

void ctrlTree::cmdRename_Click()
{
    if (m_tree.fncRenameItem(currentId()))
        Q_EMIT TreeChanged();
    render();
}

void ctrlTree::cmdDelete_Click()
{
    // The id is read before render, while the row to delete still exists.
    if (m_tree.fncDeleteItem(currentId()))
        Q_EMIT TreeChanged();
    render();
}

bool ctrlTree::eventFilter(QObject *watched, QEvent *event)
{
    // Insert makes a group, with Shift a user. Handled keys return true, so that the tree does not
    // act on them as well; without the right to edit they go their normal way.
    if (watched == m_tvwUsers && event->type() == QEvent::KeyPress && m_tree.AllowEdit()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Insert:
            if (key->modifiers() & Qt::ShiftModifier)
                cmdNewUser_Click();
            else
                cmdNewGroup_Click();
            return true;
        case Qt::Key_F2:
            cmdRename_Click();
            return true;
        case Qt::Key_Delete:
            cmdDelete_Click();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
