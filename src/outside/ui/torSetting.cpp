/*
 * Shows and edits, for one settings key, a tree of folders beside the descriptions of the chosen
 * folder. DefaultFolderSettings holds the data: reload fills it, showFolders and showDescriptions
 * draw the lists from it, and enableControls sets the buttons to match the selection. An edit
 * hands its change to the settings object, passes the result through refused, and on success
 * redraws and emits SettingsChanged. Buttons and keys lead to the same commands, which check the
 * button's enabled state, so that state is also what stops a key.
 */
#include "torSetting.h"

#include "PromptService.h"
#include "clsTranslate.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Item data that holds a folder's full path, while the item's text is only the last part of it.
constexpr int kPathRole = Qt::UserRole + 1;

} // namespace

torSetting::torSetting(QWidget *parent) : torSetting(PromptService::instance(), parent) { }

// The order matters: setTranslate and enableControls use the labels, lists and buttons that build
// creates.
torSetting::torSetting(PromptService &prompts, QWidget *parent) : QWidget(parent), m_prompts(prompts)
{
    setObjectName(QStringLiteral("torSetting"));
    build();
    setTranslate(nullptr);
    enableControls();
}

torSetting::~torSetting() = default;

// Creates the widgets as children of this control and connects them. The captions set here are
// written again by setTranslate, so a changed caption has to be changed in both places.
void torSetting::build()
{
    m_lblFolders = new QLabel(QStringLiteral("Standaard mappen:"), this);
    m_lblFolders->setObjectName(QStringLiteral("lblFolders"));
    m_tvwFolders = new QTreeWidget(this);
    m_tvwFolders->setObjectName(QStringLiteral("tvwFolders"));
    m_tvwFolders->setHeaderHidden(true);
    m_tvwFolders->setToolTip(QStringLiteral("Ctrl+C / Ctrl+P"));
    m_lblDescriptions = new QLabel(QStringLiteral("Omschrijvingen:"), this);
    m_lblDescriptions->setObjectName(QStringLiteral("lblDescriptions"));
    m_lstDescriptions = new QListWidget(this);
    m_lstDescriptions->setObjectName(QStringLiteral("lstDescriptions"));
    m_lblFolders->setBuddy(m_tvwFolders);
    m_lblDescriptions->setBuddy(m_lstDescriptions);

    // Makes one button and ties it to its command. Without setAutoDefault(false) a button in a
    // dialog could be pressed by Enter.
    const auto button = [this](const char *name, const char *caption, void (torSetting::*click)()) {
        auto *made = new QPushButton(QString::fromUtf8(caption), this);
        made->setObjectName(QString::fromLatin1(name));
        made->setAutoDefault(false);
        connect(made, &QPushButton::clicked, this, click);
        return made;
    };
    // Each list's label says what its buttons act on; their tips say it
    // in full.
    m_cmdNewFolder = button("cmdNewFolder", "Nieuw", &torSetting::cmdNewFolder_Click);
    m_cmdRenameFolder = button("cmdRenameFolder", "Hernoem", &torSetting::cmdRenameFolder_Click);
    m_cmdDelFolder = button("cmdDelFolder", "Verwijder", &torSetting::cmdDelFolder_Click);
    m_cmdNewDescription = button("cmdNewDescription", "Nieuw", &torSetting::cmdNewDescription_Click);
    m_cmdEditDescription = button("cmdEditDescription", "Wijzig", &torSetting::cmdEditDescription_Click);
    m_cmdDelDescription = button("cmdDelDescription", "Verwijder", &torSetting::cmdDelDescription_Click);

    auto *folderButtons = new QHBoxLayout;
    folderButtons->addWidget(m_cmdNewFolder);
    folderButtons->addWidget(m_cmdRenameFolder);
    folderButtons->addWidget(m_cmdDelFolder);
    auto *descriptionButtons = new QHBoxLayout;
    descriptionButtons->addWidget(m_cmdNewDescription);
    descriptionButtons->addWidget(m_cmdEditDescription);
    descriptionButtons->addWidget(m_cmdDelDescription);

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->addWidget(m_lblFolders, 0, 0);
    grid->addWidget(m_lblDescriptions, 0, 1);
    grid->addWidget(m_tvwFolders, 1, 0);
    grid->addWidget(m_lstDescriptions, 1, 1);
    grid->addLayout(folderButtons, 2, 0);
    grid->addLayout(descriptionButtons, 2, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // A list with the focus gets the key presses first, so eventFilter has to see them before the
    // list does.
    m_tvwFolders->installEventFilter(this);
    m_lstDescriptions->installEventFilter(this);
    // The descriptions are refilled before the buttons are set, because enableControls looks at
    // the current description row.
    connect(m_tvwFolders, &QTreeWidget::currentItemChanged, this, [this] {
        showDescriptions();
        enableControls();
    });
    connect(m_lstDescriptions, &QListWidget::currentRowChanged, this, &torSetting::enableControls);
    connect(m_lstDescriptions, &QListWidget::itemDoubleClicked, this, [this] {
        if (m_cmdEditDescription->isEnabled())
            cmdEditDescription_Click();
    });
}

// Writes all captions and tips again, so it can be called at any time to change the language. The
// pointer is kept but not owned: the translator has to stay alive as long as it is set here.
void torSetting::setTranslate(clsTranslate *prmTranslate)
{
    m_translate = prmTranslate;
    m_lblFolders->setText(translatedText(m_translate, QStringLiteral("Standaard mappen:")));
    m_lblDescriptions->setText(translatedText(m_translate, QStringLiteral("Omschrijvingen:")));
    const auto caption = [this](QPushButton *button, const char *shown, const char *tip) {
        button->setText(translatedText(m_translate, QString::fromUtf8(shown)));
        button->setToolTip(translatedText(m_translate, QString::fromUtf8(tip)));
    };
    caption(m_cmdNewFolder, "Nieuw", "Nieuwe map");
    caption(m_cmdRenameFolder, "Hernoem", "Hernoem map");
    caption(m_cmdDelFolder, "Verwijder", "Verwijder map");
    caption(m_cmdNewDescription, "Nieuw", "Nieuwe omschrijving");
    caption(m_cmdEditDescription, "Wijzig", "Wijzig omschrijving");
    caption(m_cmdDelDescription, "Verwijder", "Verwijder omschrijving");
}

void torSetting::setAllowUpdate(bool prmAllowUpdate)
{
    m_allowUpdate = prmAllowUpdate;
    enableControls();
}

// Key and connection may be set in either order, since reload loads only once both are there. The
// selection goes back to the top.
void torSetting::setDbConnection(const DbConnection &prmDbConnection)
{
    m_settings.setDbConnection(prmDbConnection);
    reload(QString());
}

// m_noted is left alone, so a key noted with Ctrl+C survives the move to another key; that is how
// settings are carried from one key to the next.
void torSetting::setSettingKey(const QString &prmKey)
{
    m_key = prmKey;
    reload(QString());
}

// The result is also empty when no item is current, so a command that needs a real folder has to
// test for that.
QString torSetting::selectedFolder() const
{
    const QTreeWidgetItem *item = m_tvwFolders->currentItem();
    return item ? item->data(0, kPathRole).toString() : QString();
}

// Loads the settings again and redraws. After a failed load the message comes first and the lists
// are still drawn, from what the settings object then holds.
void torSetting::reload(const QString &folderToSelect)
{
    if (m_key.isEmpty() || m_settings.dbConnection().isNull()) {
        (void)m_settings.load(QString()); // no key: only empties it
    } else if (const DbError error = m_settings.load(m_key); error.isError()) {
        showError(m_prompts, QStringLiteral("torSetting"), error.description, error.number);
    }
    showFolders(folderToSelect);
}

// Rebuilds the whole tree and selects folderToSelect, compared without regard to case. If that
// path is empty or no longer in the list, the top is selected.
void torSetting::showFolders(const QString &folderToSelect)
{
    // clear and setCurrentItem would otherwise emit currentItemChanged and refill the descriptions
    // halfway through the rebuild. With the signals blocked, both ways out have to call
    // showDescriptions and enableControls themselves.
    const QSignalBlocker blocker(m_tvwFolders);
    m_tvwFolders->clear();
    // The key of the settings object is tested, not m_key, because m_key can be set while there is
    // no connection and nothing is loaded.
    if (m_settings.key().isEmpty()) {
        showDescriptions();
        enableControls();
        return;
    }
    // The top is the tab itself, named by its tab type.
    auto *top = new QTreeWidgetItem(m_tvwFolders, {m_key.section(QLatin1Char('^'), -1)});
    // The caption is the part of the key after the last ^, so a key a^b^c shows c. The empty path
    // is what tells the top from a real folder.
    top->setData(0, kPathRole, QString());
    QTreeWidgetItem *select = top;
    // Finds a parent's item by its lower-case path. This needs folders() to give a parent before
    // its children; a folder whose parent has not been met yet is put under the top.
    QHash<QString, QTreeWidgetItem *> byPath;
    for (const QString &folder : m_settings.folders()) {
        // For A\B\C the cut is at 3: the parent is looked up as a\b and the caption is C. For A
        // the cut is -1, so the parent is the top and mid(0) gives the whole name.
        const qsizetype cut = folder.lastIndexOf(QLatin1Char('\\'));
        QTreeWidgetItem *parent = cut < 0 ? top : byPath.value(folder.left(cut).toLower(), top);
        auto *item = new QTreeWidgetItem(parent, {folder.mid(cut + 1)});
        item->setData(0, kPathRole, folder);
        byPath.insert(folder.toLower(), item);
        if (folder.compare(folderToSelect, Qt::CaseInsensitive) == 0)
            select = item;
    }
    m_tvwFolders->expandAll();
    m_tvwFolders->setCurrentItem(select);
    showDescriptions();
    enableControls();
}

void torSetting::showDescriptions()
{
    // The row is read before clear loses it, then held within the new list: if the last of three
    // rows (2) was deleted, two remain and row 1 is chosen. No row (-1) becomes 0, so a filled
    // list gets a current row.
    const int row = m_lstDescriptions->currentRow();
    m_lstDescriptions->clear();
    if (!m_settings.key().isEmpty())
        m_lstDescriptions->addItems(m_settings.descriptions(selectedFolder()));
    if (m_lstDescriptions->count() > 0)
        m_lstDescriptions->setCurrentRow(qBound(0, row, m_lstDescriptions->count() - 1));
}

// Has to run after a change of selection, permission or key, since the commands go by the buttons'
// state. The top can be given folders and descriptions but not be renamed or deleted, because its
// path is empty.
void torSetting::enableControls()
{
    const bool editable = m_allowUpdate && !m_settings.key().isEmpty();
    const bool inFolder = editable && !selectedFolder().isEmpty();
    const bool onDescription = editable && m_lstDescriptions->currentRow() >= 0;
    m_cmdNewFolder->setEnabled(editable);
    m_cmdRenameFolder->setEnabled(inFolder);
    m_cmdDelFolder->setEnabled(inFolder);
    m_cmdNewDescription->setEnabled(editable);
    m_cmdEditDescription->setEnabled(onDescription);
    m_cmdDelDescription->setEnabled(onDescription);
}

// Callers test only for an empty string to know that they must stop; any other answer comes back
// without the blanks around it.
QString torSetting::ask(const QString &prompt, const QString &title, const QString &defaultText) const
{
    bool accepted = false;
    const QString answer = m_prompts.inputBox(prompt, title, defaultText, &accepted);
    // Cancel, or nothing but blanks, is no answer.
    return accepted ? answer.trimmed() : QString();
}

// Sorts out the result of a store. True means number 0: the caller may redraw and emit
// SettingsChanged. False means the caller has to stop, any message having been shown here already.
bool torSetting::refused(const DbError &result, const QString &procedure)
{
    switch (result.number) {
    case 0:
        return true;
    case DefaultFolderSettings::InvalidName:
        m_prompts.msgBox(translatedText(m_translate,
                                        QStringLiteral("Een mapnaam mag niet leeg zijn en geen \\ bevatten; "
                                                       "\"Empty\" is bovenaan niet toegestaan.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    case DefaultFolderSettings::Exists:
        m_prompts.msgBox(translatedText(m_translate, QStringLiteral("Er bestaat al een map met deze naam.")),
                         int(prompt::OkOnly) | int(prompt::Exclamation), PromptService::applicationTitle());
        return false;
    case DefaultFolderSettings::NotFound:
    case DefaultFolderSettings::NoKey:
        // Nothing chosen to change: the buttons are off then.
        return false;
    default:
        showError(m_prompts, procedure, result.description, result.number);
        // What is stored may differ from what is shown now.
        reload(selectedFolder());
        return false;
    }
}

// The new folder goes inside the chosen one, or at the first level when the top is chosen.
// childPath then gives the path to select, so the redraw lands on the new folder.
void torSetting::cmdNewFolder_Click()
{
    if (!m_cmdNewFolder->isEnabled())
        return;
    const QString parent = selectedFolder();
    const QString name = ask(translatedText(m_translate, QStringLiteral("Geef de naam van de nieuwe map")),
                             translatedText(m_translate, QStringLiteral("Nieuwe map")), QString());
    if (name.isEmpty())
        return;
    if (refused(m_settings.addFolder(parent, name), QStringLiteral("cmdNewFolder_Click"))) {
        showFolders(DefaultFolderSettings::childPath(parent, name));
        Q_EMIT SettingsChanged();
    }
}

void torSetting::cmdRenameFolder_Click()
{
    const QString folder = selectedFolder();
    if (!m_cmdRenameFolder->isEnabled() || folder.isEmpty())
        return;
    // Only the last part of the path is offered and changed: for A\B the question starts with B,
    // and after the answer C the path selected is A\C.
    const QString current = folder.section(QLatin1Char('\\'), -1);
    const QString name = ask(translatedText(m_translate, QStringLiteral("Geef de nieuwe naam van de map")),
                             translatedText(m_translate, QStringLiteral("Hernoem map")), current);
    // This comparison is case-sensitive, so a change of case alone, as from docs to Docs, is still
    // passed on to renameFolder.
    if (name.isEmpty() || name == current)
        return;
    if (refused(m_settings.renameFolder(folder, name), QStringLiteral("cmdRenameFolder_Click"))) {
        const qsizetype cut = folder.lastIndexOf(QLatin1Char('\\'));
        showFolders(DefaultFolderSettings::childPath(cut < 0 ? QString() : folder.left(cut), name));
        Q_EMIT SettingsChanged();
    }
}

void torSetting::cmdDelFolder_Click()
{
    const QString folder = selectedFolder();
    if (!m_cmdDelFolder->isEnabled() || folder.isEmpty())
        return;
    // DefaultButton2 makes No the default answer, so a hasty Enter deletes nothing.
    const int answer = m_prompts.msgBox(
        translatedText(m_translate,
                       QStringLiteral("Wilt u de map $%$ met de mappen en omschrijvingen daarin verwijderen?"),
                       {folder}),
        int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
        translatedText(m_translate, QStringLiteral("Bevestigen verwijderen")));
    if (answer != prompt::Yes)
        return;
    // The parent is selected afterwards: for A\B that is A; for A, where the cut is -1, it is the
    // top.
    const qsizetype cut = folder.lastIndexOf(QLatin1Char('\\'));
    if (refused(m_settings.deleteFolder(folder), QStringLiteral("cmdDelFolder_Click"))) {
        showFolders(cut < 0 ? QString() : folder.left(cut));
        Q_EMIT SettingsChanged();
    }
}

void torSetting::cmdNewDescription_Click()
{
    if (!m_cmdNewDescription->isEnabled())
        return;
    const QString description = ask(translatedText(m_translate, QStringLiteral("Geef de nieuwe omschrijving")),
                                    translatedText(m_translate, QStringLiteral("Nieuwe omschrijving")), QString());
    if (description.isEmpty())
        return;
    const QString folder = selectedFolder();
    // setDescriptions takes the folder's whole list, so the description commands change a copy of
    // the list and store it as one.
    QStringList list = m_settings.descriptions(folder);
    // A text that is already there, letter for letter, is dropped without a message.
    if (list.contains(description))
        return;
    list << description;
    if (refused(m_settings.setDescriptions(folder, list), QStringLiteral("cmdNewDescription_Click"))) {
        showDescriptions();
        // showDescriptions keeps the old row number, but the new text was appended, so the last
        // row is chosen here.
        m_lstDescriptions->setCurrentRow(m_lstDescriptions->count() - 1);
        Q_EMIT SettingsChanged();
    }
}

void torSetting::cmdEditDescription_Click()
{
    const int row = m_lstDescriptions->currentRow();
    if (!m_cmdEditDescription->isEnabled() || row < 0)
        return;
    const QString folder = selectedFolder();
    QStringList list = m_settings.descriptions(folder);
    // The row number serves as index in the settings' list, which showDescriptions shows in the
    // same order. A row beyond the end of that list is left alone.
    if (row >= list.size())
        return;
    const QString description = ask(translatedText(m_translate, QStringLiteral("Geef de gewijzigde omschrijving")),
                                    translatedText(m_translate, QStringLiteral("Wijzig omschrijving")), list.at(row));
    if (description.isEmpty() || description == list.at(row))
        return;
    list[row] = description;
    if (refused(m_settings.setDescriptions(folder, list), QStringLiteral("cmdEditDescription_Click"))) {
        showDescriptions();
        m_lstDescriptions->setCurrentRow(row);
        Q_EMIT SettingsChanged();
    }
}

void torSetting::cmdDelDescription_Click()
{
    const int row = m_lstDescriptions->currentRow();
    if (!m_cmdDelDescription->isEnabled() || row < 0)
        return;
    const QString folder = selectedFolder();
    QStringList list = m_settings.descriptions(folder);
    if (row >= list.size())
        return;
    // Unlike for a folder, no question is asked. The row number is kept afterwards, so the next
    // description becomes current, or the new last one after a deletion at the end.
    list.removeAt(row);
    if (refused(m_settings.setDescriptions(folder, list), QStringLiteral("cmdDelDescription_Click"))) {
        showDescriptions();
        Q_EMIT SettingsChanged();
    }
}

qint32 torSetting::CopySettings(const QString &prmNewKey, const QString &prmExistingKey)
{
    const DbError error = copySettingsQuietly(prmNewKey, prmExistingKey);
    if (error.isError()) {
        showError(m_prompts, QStringLiteral("CopySettings"), error.description, error.number);
        // An error without a number becomes -1, so that 0 is left for success alone.
        return error.number ? error.number : -1;
    }
    return 0;
}

DbError torSetting::copySettingsQuietly(const QString &prmNewKey, const QString &prmExistingKey)
{
    const DbError error = DefaultFolderSettings::copySettings(m_settings.dbConnection(), prmNewKey, prmExistingKey);
    // An empty key has nothing to copy.
    if (error.isError() && error.number != DefaultFolderSettings::NoKey)
        return error;
    // The copy is made through the connection, outside m_settings, so the lists have to be loaded
    // again when the shown key was the target. The chosen folder stays chosen if the copied
    // settings have it too.
    if (prmNewKey.compare(m_key, Qt::CaseInsensitive) == 0)
        reload(selectedFolder());
    return {};
}

void torSetting::CtrlCCommand()
{
    // Only the key is noted, not its settings, so a later paste copies what that key holds by
    // then. With no key shown, the earlier note stays.
    if (!m_key.isEmpty())
        m_noted = m_key;
}

void torSetting::CtrlPCommand()
{
    // A key is not pasted onto itself; the two are compared without regard to case.
    if (!m_allowUpdate || m_key.isEmpty() || m_noted.isEmpty() || m_noted.compare(m_key, Qt::CaseInsensitive) == 0)
        return;
    const int answer = m_prompts.msgBox(
        translatedText(
            m_translate,
            QStringLiteral("Wilt u de standaard mappen en omschrijvingen van $%$ vervangen door die van $%$?"),
            {m_key, m_noted}),
        int(prompt::YesNo) | int(prompt::Question) | int(prompt::DefaultButton2),
        translatedText(m_translate, QStringLiteral("Standaard mappen en omschrijvingen")));
    // CopySettings shows its own message on failure, and no signal follows then.
    if (answer == prompt::Yes && CopySettings(m_key, m_noted) == 0)
        Q_EMIT SettingsChanged();
}

// The modifiers have to match exactly, so Ctrl+Shift+C is not taken. One of the control's keys
// gives true even when its command did nothing, for instance because its button is off, and so
// goes no further.
bool torSetting::fncHandleKey(const QKeyEvent *event, bool inList)
{
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C)
        CtrlCCommand();
    else if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_P)
        CtrlPCommand();
    else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Insert)
        inList ? cmdNewDescription_Click() : cmdNewFolder_Click();
    else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_F2)
        inList ? cmdEditDescription_Click() : cmdRenameFolder_Click();
    else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete)
        inList ? cmdDelDescription_Click() : cmdDelFolder_Click();
    else
        return false;
    return true;
}

void torSetting::keyPressEvent(QKeyEvent *event)
{
    // Keys arrive here when the focused child leaves them unhandled, such as Insert on a button.
    // They count as folder keys.
    if (fncHandleKey(event, false))
        event->accept();
    else
        QWidget::keyPressEvent(event);
}

// The lists would take Ctrl+C (and F2) for themselves.
bool torSetting::eventFilter(QObject *watched, QEvent *event)
{
    // The type is tested before the cast, since only key events are a QKeyEvent. Returning true
    // keeps the key from the list itself.
    if (event->type() == QEvent::KeyPress
        && fncHandleKey(static_cast<QKeyEvent *>(event), watched == m_lstDescriptions))
        return true;
    return QWidget::eventFilter(watched, event);
}
