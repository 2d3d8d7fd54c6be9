/*
 * Lets a user work through postboxes: pick one on the left, see its dossiers on the right, and
 * open, add, forward or take out dossiers. The host calls setContext first and OpenObject next;
 * until then nothing is read and the buttons are off. Reading runs from showPostboxes to showItems
 * to enableControls, and each change to the store passes its result through refused, after which
 * the lists are read again. m_items holds the dossiers behind the visible rows, in the same order.
 */
#include "ctlUsersObject.h"

#include "PromptService.h"
#include "clsTranslate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>

// The prompt service is kept by reference and must outlive the control.
ctlUsersObject::ctlUsersObject(PromptService &prmPrompts, QWidget *parent) : QWidget(parent), m_prompts(prmPrompts)
{
    setObjectName(QStringLiteral("ctlUsersObject"));
    m_lblPostboxes = new QLabel(this);
    m_lblPostboxes->setObjectName(QStringLiteral("lblPostboxes"));
    m_lstPostboxes = new QListWidget(this);
    m_lstPostboxes->setObjectName(QStringLiteral("lstPostboxes"));
    m_lblPostboxes->setBuddy(m_lstPostboxes);
    m_lblDossiers = new QLabel(this);
    m_lblDossiers->setObjectName(QStringLiteral("lblDossiers"));
    m_lvwDossiers = new QTreeWidget(this);
    m_lvwDossiers->setObjectName(QStringLiteral("lvwDossiers"));
    m_lvwDossiers->setRootIsDecorated(false);
    // Several rows may be chosen at once for forwarding and taking out; opening needs exactly one.
    m_lvwDossiers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The five columns must match the header labels in setContext and the cells built in
    // showItems.
    m_lvwDossiers->setColumnCount(5);
    m_lblDossiers->setBuddy(m_lvwDossiers);
    const auto button = [this](const char *name) {
        auto *made = new QPushButton(this);
        made->setObjectName(QLatin1String(name));
        return made;
    };
    m_cmdOpen = button("cmdOpen");
    m_cmdAdd = button("cmdAdd");
    m_cmdForward = button("cmdForward");
    m_cmdTakeOut = button("cmdTakeOut");
    m_cmdRefresh = button("cmdRefresh");

    auto *buttons = new QHBoxLayout;
    for (QPushButton *each : {m_cmdOpen, m_cmdAdd, m_cmdForward, m_cmdTakeOut})
        buttons->addWidget(each);
    buttons->addStretch();
    buttons->addWidget(m_cmdRefresh);
    auto *grid = new QGridLayout(this);
    grid->addWidget(m_lblPostboxes, 0, 0);
    grid->addWidget(m_lblDossiers, 0, 1);
    grid->addWidget(m_lstPostboxes, 1, 0);
    grid->addWidget(m_lvwDossiers, 1, 1);
    grid->addLayout(buttons, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 3);

    connect(m_lstPostboxes, &QListWidget::currentRowChanged, this, [this] { showItems(); });
    connect(m_lvwDossiers, &QTreeWidget::itemSelectionChanged, this, &ctlUsersObject::enableControls);
    connect(m_lvwDossiers, &QTreeWidget::itemDoubleClicked, this, [this] { cmdOpen_Click(); });
    connect(m_cmdOpen, &QPushButton::clicked, this, &ctlUsersObject::cmdOpen_Click);
    connect(m_cmdAdd, &QPushButton::clicked, this, &ctlUsersObject::cmdAdd_Click);
    connect(m_cmdForward, &QPushButton::clicked, this, &ctlUsersObject::showForwardMenu);
    connect(m_cmdTakeOut, &QPushButton::clicked, this, &ctlUsersObject::cmdTakeOut_Click);
    connect(m_cmdRefresh, &QPushButton::clicked, this, &ctlUsersObject::refresh);
    // Gives the labels and buttons their texts before a host has supplied a context.
    setContext({});
    enableControls();
}

ctlUsersObject::~ctlUsersObject() = default;

QString ctlUsersObject::text(const char *prmDutch, const QStringList &prmParameters) const
{
    return translatedText(m_translate, QString::fromUtf8(prmDutch), prmParameters);
}

// Stores the connection and renews the fixed texts, but reads no postboxes: the lists change only
// with the next OpenObject or refresh.
void ctlUsersObject::setContext(const AppContext &prmContext)
{
    m_postboxes.setDbConnection(prmContext.connection);
    m_userAuth = prmContext.userAuth;
    m_translate = prmContext.translate;
    m_lblPostboxes->setText(text("Postbakken"));
    m_lblDossiers->setText(text("Dossiers in de postbak"));
    m_cmdOpen->setText(text("Openen"));
    m_cmdAdd->setText(text("Dossier toevoegen"));
    m_cmdForward->setText(text("Doorsturen"));
    m_cmdTakeOut->setText(text("Uit postbak halen"));
    m_cmdRefresh->setText(text("Vernieuwen"));
    m_lvwDossiers->setHeaderLabels(
        {text("Dossier"), text("Type"), text("Van"), text("Datum"), text("Notitie")});
}

qint32 ctlUsersObject::OpenObject()
{
    m_open = true;
    // Read before the list is refilled, so that opening again keeps the user's postbox. After
    // CloseObject the list is empty and the first postbox is taken.
    const QString keep = currentPostbox();
    return showPostboxes(keep);
}

qint32 ctlUsersObject::CloseObject()
{
    // Cleared first, because emptying the postbox list can set off showItems, which then finds the
    // control closed and queries nothing.
    m_open = false;
    m_items.clear();
    m_lvwDossiers->clear();
    m_lstPostboxes->clear();
    // Lets go of the connection, so setContext has to come again before the next OpenObject.
    m_postboxes.setDbConnection(DbConnection());
    enableControls();
    return 0;
}

void ctlUsersObject::refresh()
{
    // A failure is shown to the user there; nothing else waits on it.
    (void)showPostboxes(currentPostbox());
}

QString ctlUsersObject::currentPostbox() const
{
    const QListWidgetItem *item = m_lstPostboxes->currentItem();
    return item ? item->text() : QString();
}

// Matches rows to m_items by position: with rows 0 and 2 selected it returns entries 0 and 2. This
// holds only while the rows stand in the order showItems added them, so the list must not be
// sorted on its own.
QList<Postboxes::Item> ctlUsersObject::selectedItems() const
{
    QList<Postboxes::Item> chosen;
    for (int row = 0; row < m_lvwDossiers->topLevelItemCount(); ++row) {
        if (m_lvwDossiers->topLevelItem(row)->isSelected() && row < m_items.size())
            chosen << m_items.at(row);
    }
    return chosen;
}

// Despite its name, returns true when the change went through (number 0) and false when it did
// not. On false the user has been told and the lists have been read again, so callers run
// showItems only on true.
bool ctlUsersObject::refused(const DbError &prmResult, const QString &prmProcedure)
{
    switch (prmResult.number) {
    case 0:
        return true;
    case Postboxes::AlreadyThere:
        m_prompts.msgBox(text("Dit dossier ligt al in deze postbak."), int(prompt::OkOnly) | int(prompt::Information),
                         PromptService::applicationTitle());
        break;
    case Postboxes::Gone:
        m_prompts.msgBox(text("Een van de dossiers is intussen door een ander uit de postbak gehaald of doorgestuurd."),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        break;
    case Postboxes::NoPostbox:
        m_prompts.msgBox(text("Kies eerst een postbak."), int(prompt::OkOnly) | int(prompt::Exclamation),
                         PromptService::applicationTitle());
        break;
    default:
        showError(m_prompts, prmProcedure, prmResult.description, prmResult.number);
        break;
    }
    // Someone else's change, or ours that did not land: show what is
    // stored. A failure to read it is shown there too.
    (void)showPostboxes(currentPostbox());
    return false;
}

// Refills the postbox list and then the dossiers of the chosen one. Returns the error of reading
// the postboxes; one from reading the dossiers is shown by showItems but not returned.
qint32 ctlUsersObject::showPostboxes(const QString &prmSelect)
{
    if (!m_open)
        return 0;
    QStringList names;
    const DbError result = m_postboxes.fncPostboxes(names);
    {
        // Without the blocker, clearing and selecting would each run showItems through
        // currentRowChanged. It ends with this block, and showItems is then called once below.
        const QSignalBlocker blocker(m_lstPostboxes);
        m_lstPostboxes->clear();
        m_lstPostboxes->addItems(names);
        const int at = int(names.indexOf(prmSelect));
        // With postboxes A, B and C, a wish for B selects row 1. If B is gone row 0 is taken, and
        // with no postboxes at all -1, meaning no current row.
        m_lstPostboxes->setCurrentRow(at >= 0 ? at : (names.isEmpty() ? -1 : 0));
    }
    if (result.isError())
        showError(m_prompts, QStringLiteral("OpenObject"), result.description, result.number);
    // Runs after a failed read too, so that the dossiers shown belong to the postbox now selected.
    showItems();
    return result.number;
}

void ctlUsersObject::showItems()
{
    m_lvwDossiers->clear();
    m_items.clear();
    const QString postbox = currentPostbox();
    if (m_open && !postbox.isEmpty()) {
        if (const DbError error = m_postboxes.fncItems(postbox, m_items); error.isError())
            showError(m_prompts, QStringLiteral("showItems"), error.description, error.number);
    }
    // The type as a person knows it, by its description; its code where
    // the type is gone.
    QHash<QString, QString> typeDescriptions;
    // Remembers each answer for the length of this fill, so that many dossiers of one type cost a
    // single call to m_typeDescription.
    const auto typeOf = [&](const QString &code) {
        auto it = typeDescriptions.find(code);
        if (it == typeDescriptions.end()) {
            const QString description = m_typeDescription ? m_typeDescription(code) : QString();
            it = typeDescriptions.insert(code, description.isEmpty() ? code : description);
        }
        return it.value();
    };
    for (const Postboxes::Item &item : std::as_const(m_items)) {
        // A dossier without a description is shown by its number, so that no row is left without a
        // name.
        const QString dossier = item.description.isEmpty() ? QString::number(item.dossierId) : item.description;
        auto *row = new QTreeWidgetItem({dossier, typeOf(item.dossierType), item.putBy,
                                         item.putOn.toString(QStringLiteral("dd-MM-yyyy hh:mm")), item.note});
        m_lvwDossiers->addTopLevelItem(row);
    }
    for (int column = 0; column < m_lvwDossiers->columnCount(); ++column)
        m_lvwDossiers->resizeColumnToContents(column);
    // Needed even when no selection changed: adding depends on there being a current postbox, and
    // forwarding on how many there are.
    enableControls();
}

void ctlUsersObject::enableControls()
{
    const bool chosen = !m_lvwDossiers->selectedItems().isEmpty();
    m_cmdOpen->setEnabled(m_open && m_lvwDossiers->selectedItems().size() == 1);
    // The menu leaves out the current postbox, so with only one there would be nothing to forward
    // to.
    m_cmdForward->setEnabled(m_open && chosen && m_lstPostboxes->count() > 1);
    m_cmdTakeOut->setEnabled(m_open && chosen);
    m_cmdAdd->setEnabled(m_open && m_lstPostboxes->currentItem() != nullptr);
    m_cmdRefresh->setEnabled(m_open);
}

void ctlUsersObject::cmdOpen_Click()
{
    const QList<Postboxes::Item> chosen = selectedItems();
    // A double click arrives here without passing the button's enabled state, so the count is
    // checked again.
    if (chosen.size() != 1)
        return;
    Q_EMIT OpenDossier(QString::number(chosen.first().dossierId), chosen.first().dossierType);
}

void ctlUsersObject::cmdAdd_Click()
{
    // Read once at the start: the dossier goes to the postbox that was current when the button was
    // pressed, whatever happens during the questions.
    const QString postbox = currentPostbox();
    if (!m_open || postbox.isEmpty()) {
        // Nothing was attempted here; the made-up result is a way to get the message and the
        // reload that refused gives for a missing postbox.
        refused(DbError{Postboxes::NoPostbox, {}, {}}, QStringLiteral("cmdAdd_Click"));
        return;
    }
    bool accepted = false;
    const QString answer =
        m_prompts.inputBox(text("Nummer van het dossier"), text("Dossier toevoegen"), QString(), &accepted).trimmed();
    if (!accepted || answer.isEmpty())
        return;
    qint32 id = 0;
    QString type;
    QString description;
    QString why;
    // Without a lookup function, every number counts as not found.
    const qint32 found = m_lookup ? m_lookup(answer, id, type, description, why) : qint32(NotFound);
    if (found == Cancelled)
        return;
    // An id of 0 or less is treated as not found even if the lookup reports success. The lookup's
    // own reason, when it gives one, goes before the general message.
    if (found != Found || id <= 0) {
        m_prompts.msgBox(why.isEmpty() ? text("Er is geen dossier met nummer $%$.", {answer}) : why,
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return;
    }
    QStringList notes;
    // Without its notes the dossier can still go in with one typed.
    (void)m_postboxes.fncNotes(postbox, notes);
    // Offers the first of the postbox's notes as the default, or an empty text when there is none.
    // Only cancelling stops the adding; an empty note is accepted.
    const QString note =
        m_prompts.inputBox(text("Notitie bij het dossier"), text("Dossier toevoegen"), notes.value(0), &accepted);
    if (!accepted)
        return;
    if (refused(m_postboxes.fncPut(postbox, id, type, description, note), QStringLiteral("cmdAdd_Click")))
        showItems();
}

void ctlUsersObject::showForwardMenu()
{
    QMenu menu(this);
    const QString current = currentPostbox();
    for (int row = 0; row < m_lstPostboxes->count(); ++row) {
        // Captured by value below, since this variable ends with its turn of the loop while the
        // action runs later.
        const QString name = m_lstPostboxes->item(row)->text();
        if (name != current)
            menu.addAction(name, this, [this, name] { fncForwardTo(name); });
    }
    // Opens the menu at the button's lower left corner and waits until it closes, which is why a
    // local menu is enough.
    menu.exec(m_cmdForward->mapToGlobal(QPoint(0, m_cmdForward->height())));
}

void ctlUsersObject::fncForwardTo(const QString &prmTarget)
{
    const QList<Postboxes::Item> chosen = selectedItems();
    if (chosen.isEmpty())
        return;
    // All chosen dossiers go in one call and yield one result, so the user sees at most one
    // message about the forwarding itself.
    if (refused(m_postboxes.fncForward(chosen, prmTarget), QStringLiteral("fncForwardTo")))
        showItems();
}

void ctlUsersObject::cmdTakeOut_Click()
{
    // Taken before the question is asked, so the answer applies to the dossiers that were selected
    // at the click.
    const QList<Postboxes::Item> chosen = selectedItems();
    if (chosen.isEmpty())
        return;
    if (m_prompts.msgBox(text("De gekozen dossiers uit de postbak halen?"),
                         int(prompt::YesNo) | int(prompt::Question), PromptService::applicationTitle())
        != prompt::Yes)
        return;
    if (refused(m_postboxes.fncTakeOut(chosen), QStringLiteral("cmdTakeOut_Click")))
        showItems();
}
