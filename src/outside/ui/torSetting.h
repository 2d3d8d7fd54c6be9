#pragma once

#include "DbConnection.h"
#include "DefaultFolderSettings.h"

#include <QWidget>

class PromptService;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class clsTranslate;

// The default folders and descriptions of one settings key, as an
// administrator edits them: the tree of folders a tab of that kind starts
// with (its top is the tab itself) and, beside it, the descriptions
// offered for documents in the chosen folder. Every change is stored at
// once (DefaultFolderSettings); the host only sets the key.
//
// Keys: Insert makes a folder or, in the description list, a description;
// F2 renames; Delete removes. Ctrl+C takes note of the shown key and
// Ctrl+P (CtrlPCommand) gives the shown key a copy of what that key holds,
// after a question.
class torSetting final : public QWidget {
    Q_OBJECT

public:
    explicit torSetting(QWidget *parent = nullptr);
    torSetting(PromptService &prompts, QWidget *parent = nullptr);
    ~torSetting() override;

    void setTranslate(clsTranslate *prmTranslate);
    clsTranslate *Translate() const { return m_translate; }
    // Without it the folders and descriptions can be seen, not changed.
    void setAllowUpdate(bool prmAllowUpdate);
    bool AllowUpdate() const { return m_allowUpdate; }
    void setDbConnection(const DbConnection &prmDbConnection);
    DbConnection dbConnection() const { return m_settings.dbConnection(); }
    // The key whose settings are shown; reading it gives the last key set.
    void setSettingKey(const QString &prmKey);
    QString SettingKey() const { return m_key; }

    // Gives prmNewKey a copy of the settings of prmExistingKey, replacing
    // what it held: 0, or the error number after a message.
    qint32 CopySettings(const QString &prmNewKey, const QString &prmExistingKey);
    // The same without the message, for work inside a unit of work, whose
    // caller says why once the unit has ended.
    [[nodiscard]] DbError copySettingsQuietly(const QString &prmNewKey, const QString &prmExistingKey);
    // Ctrl+P: pastes the settings of the key noted with Ctrl+C into the
    // shown key, when the user agrees.
    void CtrlPCommand();
    // Ctrl+C: notes the shown key for a later CtrlPCommand.
    void CtrlCCommand();

    // The path of the chosen folder; empty for the tab itself.
    QString selectedFolder() const;

    // The commands behind the buttons and keys.
    void cmdNewFolder_Click();
    void cmdRenameFolder_Click();
    void cmdDelFolder_Click();
    void cmdNewDescription_Click();
    void cmdEditDescription_Click();
    void cmdDelDescription_Click();

Q_SIGNALS:
    // Something was stored for the shown key.
    void SettingsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // The control's keys: true when the key was one of them.
    bool fncHandleKey(const QKeyEvent *event, bool inList);
    void reload(const QString &folderToSelect);
    void showFolders(const QString &folderToSelect);
    void showDescriptions();
    void enableControls();
    QString ask(const QString &prompt, const QString &title, const QString &defaultText) const;
    // Tells the user why a change was not made: false.
    bool refused(const DbError &result, const QString &procedure);

    PromptService &m_prompts;
    clsTranslate *m_translate = nullptr;
    bool m_allowUpdate = false;
    QString m_key;
    QString m_noted;
    DefaultFolderSettings m_settings;

    QLabel *m_lblFolders = nullptr;
    QLabel *m_lblDescriptions = nullptr;
    QTreeWidget *m_tvwFolders = nullptr;
    QListWidget *m_lstDescriptions = nullptr;
    QPushButton *m_cmdNewFolder = nullptr;
    QPushButton *m_cmdRenameFolder = nullptr;
    QPushButton *m_cmdDelFolder = nullptr;
    QPushButton *m_cmdNewDescription = nullptr;
    QPushButton *m_cmdEditDescription = nullptr;
    QPushButton *m_cmdDelDescription = nullptr;
};
