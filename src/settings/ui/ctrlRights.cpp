/*
 * Shows one list of rights holders and one list of rights, and lets the ticks of the second be
 * changed for the holder current in the first. setContext reads the users tree, feeds its items to
 * the rights table and fills the holder list from that table. From then on m_table holds the
 * state: a tick goes into it through setHolds, and render paints the ticks back from it. Nothing
 * is stored until cmdSave_Click, or until the question in fncCanClose is answered with yes.
 */
#include "ctrlRights.h"

#include "PromptService.h"
#include "clsTranslate.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

ctrlRights::ctrlRights(QWidget *parent) : ctrlRights(PromptService::instance(), parent) { }

ctrlRights::ctrlRights(PromptService &prompts, QWidget *parent)
    : QWidget(parent), m_prompts(prompts), m_tree(prompts), m_table(prompts)
{
    setObjectName(QStringLiteral("ctrlRights"));
    build();
    // An empty context gives the control its captions and rows before a host hands over its own.
    // It needs the widgets that build has just made.
    setContext({});
}

ctrlRights::~ctrlRights() = default;

void ctrlRights::build()
{
    m_lblHolders = new QLabel(this);
    m_lblHolders->setObjectName(QStringLiteral("lblHolders"));
    m_lstHolders = new QListWidget(this);
    m_lstHolders->setObjectName(QStringLiteral("lstHolders"));
    m_lblHolders->setBuddy(m_lstHolders);
    m_lblRights = new QLabel(this);
    m_lblRights->setObjectName(QStringLiteral("lblRights"));
    m_lstRights = new QListWidget(this);
    m_lstRights->setObjectName(QStringLiteral("lstRights"));
    m_lblRights->setBuddy(m_lstRights);
    m_cmdSave = new QPushButton(this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdSave->setAutoDefault(false);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_lblHolders, 0, 0);
    grid->addWidget(m_lblRights, 0, 1);
    grid->addWidget(m_lstHolders, 1, 0);
    grid->addWidget(m_lstRights, 1, 1);
    grid->addWidget(m_cmdSave, 2, 1, Qt::AlignRight);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    connect(m_lstHolders, &QListWidget::currentRowChanged, this, [this] { render(); });
    connect(m_lstRights, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        // render changes texts, flags and check states, and those changes emit itemChanged as
        // well. Without this test, painting would write to m_table and start render again from
        // within itself.
        if (m_rendering)
            return;
        // The row in the list serves as the holder's index in m_table, so the list must keep the
        // order of holders(), as setContext fills it.
        m_table.setHolds(m_lstHolders->currentRow(), item->data(Qt::UserRole).toString(),
                         item->checkState() == Qt::Checked);
        render();
    });
    connect(m_cmdSave, &QPushButton::clicked, this, &ctrlRights::cmdSave_Click);
}

QString ctrlRights::text(const QString &dutch) const
{
    return translatedText(m_translate, dutch);
}

void ctrlRights::setContext(const AppContext &prmContext)
{
    m_userAuth = prmContext.userAuth;
    m_translate = prmContext.translate;
    m_connection = prmContext.connection;
    m_tree.setContext({.connection = m_connection, .translate = m_translate});
    m_table.setContext(prmContext);
    m_lblHolders->setText(text(QStringLiteral("Groepen en gebruikers:")));
    m_lblRights->setText(text(QStringLiteral("Rechten:")));
    m_cmdSave->setText(text(QStringLiteral("Opslaan")));
    if (m_connection.isNull()) {
        m_lstHolders->clear();
        m_lstRights->clear();
        render();
        return;
    }
    // The tree comes first because the table is loaded from its items. After a failed reload the
    // user is told, and the load goes on with the items the tree has.
    if (m_tree.fncReload() != 0)
        showError(m_prompts, QStringLiteral("fncLoad"), m_tree.lastError().description, m_tree.lastError().number);
    (void)m_table.fncLoad(m_tree.items()); // shown already: a failed read is told there
    m_lstHolders->clear();
    for (const RightsTable::Holder &holder : m_table.holders())
        m_lstHolders->addItem(holder.text);
    if (m_lstHolders->count() > 0)
        m_lstHolders->setCurrentRow(0);
    render();
}

void ctrlRights::render()
{
    m_rendering = true;
    const int holder = m_lstHolders->currentRow();
    const bool edit = m_table.canEdit() && holder >= 0;
    const QStringList &rights = RightsTable::rights();
    // The rows are made once and then reused; the clear in setContext brings the count to 0 and so
    // has them made again. The right itself is kept in Qt::UserRole, as the shown text is
    // translated and cannot identify it.
    if (m_lstRights->count() != rights.size()) {
        m_lstRights->clear();
        for (const QString &right : rights) {
            auto *item = new QListWidgetItem(m_lstRights);
            item->setData(Qt::UserRole, right);
            item->setToolTip(right);
        }
    }
    for (int i = 0; i < m_lstRights->count(); ++i) {
        QListWidgetItem *item = m_lstRights->item(i);
        const QString right = item->data(Qt::UserRole).toString();
        item->setText(text(RightsTable::rightText(right)));
        item->setFlags(edit ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable : Qt::ItemIsSelectable);
        item->setCheckState(m_table.holds(holder, right) ? Qt::Checked : Qt::Unchecked);
    }
    m_cmdSave->setEnabled(m_table.canEdit() && m_table.isChanged());
    m_rendering = false;
}

void ctrlRights::cmdSave_Click()
{
    // Refused or failed, the user was told; the page shows what is now held.
    (void)m_table.fncSave();
    render();
}

bool ctrlRights::fncCanClose()
{
    if (!m_table.isChanged() || !m_table.canEdit())
        return true;
    const int answer = m_prompts.msgBox(text(QStringLiteral("Wilt u de wijzigingen opslaan?")),
                                        int(prompt::YesNoCancel) | int(prompt::Question),
                                        text(QStringLiteral("Wijzigingen opslaan")));
    if (answer == prompt::Cancel)
        return false;
    // With yes, the host may close only when the save succeeds. With no, it closes and the changes
    // stay unstored.
    if (answer == prompt::Yes)
        return m_table.fncSave();
    return true;
}
