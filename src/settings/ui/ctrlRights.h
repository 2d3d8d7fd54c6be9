#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "RightsTable.h"
#include "UsersTree.h"

#include <QWidget>

class PromptService;
class QLabel;
class QListWidget;
class QPushButton;
class clsTranslate;
class clsUserAuth;

// Which users and groups hold which application rights: the groups and
// users of the users tree on the left, the rights of the one chosen on the
// right, ticked where held. "Opslaan" stores the changes (RightsTable's
// work); closing the host asks about changes not stored. The host hands
// over one context; the rights are read when it holds a connection.
class ctrlRights final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlRights(QWidget *parent = nullptr);
    ctrlRights(PromptService &prompts, QWidget *parent = nullptr);
    ~ctrlRights() override;

    // The user's rights, the captions' translator and the database; the
    // rights are read again whenever a database is handed over.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }
    clsUserAuth *UserAuth() const { return m_userAuth; }

    RightsTable &Logic() { return m_table; }
    // Asks about changes not stored: false when the host must stay open.
    bool fncCanClose();
    void cmdSave_Click();

private:
    void build();
    void render();
    QString text(const QString &dutch) const;

    PromptService &m_prompts;
    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    clsUserAuth *m_userAuth = nullptr;
    UsersTree m_tree;
    RightsTable m_table;
    bool m_rendering = false;
    QLabel *m_lblHolders = nullptr;
    QListWidget *m_lstHolders = nullptr;
    QLabel *m_lblRights = nullptr;
    QListWidget *m_lstRights = nullptr;
    QPushButton *m_cmdSave = nullptr;
};
