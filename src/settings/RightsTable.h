#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DocumentTree.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class PromptService;
class clsTranslate;
class clsUserAuth;

// The application rights of users and groups, as the rights window edits
// them: who holds each right, stored where the rights object reads it
// (clsUserAuth). A group is written in capitals, a user in lower case,
// as in the lists of the dossier types. Changes wait for fncSave, which
// stores them in one unit of work, and only when nobody else changed those
// rights since they were read.
class RightsTable {
public:
    struct Holder {
        // As stored in a list of holders.
        QString entry;
        // As shown.
        QString text;
        bool group = false;
    };

    explicit RightsTable(PromptService &prompts) : m_prompts(prompts) { }

    // The database, the translator of the messages and who edits: storing
    // needs the right "ReadEditRights".
    void setContext(const AppContext &prmContext)
    {
        m_connection = prmContext.connection;
        m_translate = prmContext.translate;
        m_userAuth = prmContext.userAuth;
    }
    bool canEdit() const;

    // The rights, in the order they are shown.
    static const QStringList &rights();
    // The Dutch text that says what a right opens.
    static QString rightText(const QString &prmRight);

    // Reads who holds which right. The holders listed are the groups, then
    // the users, of the tree given (each once), then whoever a right names
    // that the tree does not hold. 0, or the error number (shown).
    [[nodiscard]] qint32 fncLoad(const QList<DocumentTreeNode> &prmTree);
    const QList<Holder> &holders() const { return m_holders; }
    bool holds(int prmHolder, const QString &prmRight) const;
    void setHolds(int prmHolder, const QString &prmRight, bool prmHolds);
    bool isChanged() const;

    // Stores the changed rights: true when stored (or nothing changed);
    // false when refused, when another administrator changed those rights
    // meanwhile (the rights are then read again), or on a failure; each is
    // told.
    [[nodiscard]] bool fncSave();

private:
    QString text(const QString &dutch, const QStringList &parameters = {}) const;
    void addHolder(const QString &entry, const QString &shown, bool group);

    PromptService &m_prompts;
    DbConnection m_connection;
    const clsTranslate *m_translate = nullptr;
    const clsUserAuth *m_userAuth = nullptr;
    QList<DocumentTreeNode> m_tree;
    QList<Holder> m_holders;
    // Right in lower case → its list as read, and as edited.
    QMap<QString, QString> m_read;
    QMap<QString, QStringList> m_lists;
};
