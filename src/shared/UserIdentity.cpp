#include "UserIdentity.h"

#include "ModUserAuth.h"
#include "PromptService.h"
#include "UserSettingsStore.h"
#include "clsSettings.h"
#include "clsTreeData.h"
#include "modKarvelFunctions.h"

#include <QLoggingCategory>

#include <pwd.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcUser, "archivon.user")

namespace {

QString sharedSetting(const DbConnection &connection, const QString &section, const QString &key)
{
    if (connection.isNull())
        return {};
    clsSettings settings;
    settings.setDbConnection(connection);
    QString value;
    // A permission that cannot be read is not given.
    settings.GetSetting(section, key, value, true);
    return value;
}

} // namespace

UserIdentity &UserIdentity::instance()
{
    static UserIdentity identity;
    return identity;
}

void UserIdentity::openSession(const DbConnection &connection, PromptService &prompts)
{
    m_connection = connection;
    m_prompts = &prompts;
    if (m_answered && m_answeredWithoutDatabase)
        qCWarning(lcUser).noquote() << "The user name" << m_answer
                                    << "was settled before the database was open; it stays for this session.";
}

void UserIdentity::reset()
{
    m_answered = false;
    m_answeredWithoutDatabase = false;
    m_typedUnsaved = false;
    m_answer.clear();
    m_typed.clear();
}

QString UserIdentity::logonName() const
{
    if (m_logon)
        return m_logon();
    // The account, not an environment variable a user can set.
    if (const passwd *entry = getpwuid(geteuid()))
        return QString::fromLocal8Bit(entry->pw_name);
    return {};
}

bool UserIdentity::alternateNameAllowed() const
{
    return sharedSetting(m_connection, QStringLiteral("Settings"), QStringLiteral("AllowUserChange"))
               .compare(QLatin1String("true"), Qt::CaseInsensitive)
        == 0;
}

bool UserIdentity::inUsersTree(const QString &name) const
{
    // A user entry of that name under any item gives that item as a group.
    clsTreeData tree;
    tree.setDbConnection(m_connection);
    tree.setTreeName(clsTreeData::kUsersTree);
    tree.setFilter(QString());
    // A tree that cannot be read holds no one: the name is refused.
    (void)tree.Load();
    return !modKarvelFunctions::fncCollectUserGroups(name, tree.Tree()->TopItem()).isEmpty();
}

QString UserIdentity::userName(bool saveAnswer)
{
    UserSettingsStore &store = UserSettingsStore::instance();
    if (m_answered) {
        // A name typed earlier this session is kept once a road that keeps
        // it comes along.
        if (saveAnswer && m_typedUnsaved) {
            store.setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("UserChange"), m_typed);
            m_typedUnsaved = false;
        }
        return m_answer;
    }

    const QString logon = logonName();
    QString name = logon;
    if (alternateNameAllowed()) {
        bool found = false;
        name = store.value(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("UserChange"), &found);
        if (name.isEmpty()) {
            bool accepted = false;
            if (m_prompts)
                name = m_prompts->inputBox(QStringLiteral("AlternateName"), PromptService::applicationTitle(),
                                           QString(), &accepted);
            if (!accepted)
                name.clear();
            m_typed = name;
            m_typedUnsaved = !saveAnswer;
            if (saveAnswer)
                store.setValue(QStringLiteral("ArchivonDesk"), QStringLiteral("Settings"), QStringLiteral("UserChange"), name);
        }
        // With rights in use (or a switch that cannot be read) a name
        // decides what one may do: it must be a user the administrators
        // know.
        if (ModUserAuth::fncRightsSwitchedOn(m_connection) && !inUsersTree(name)) {
            qCWarning(lcUser).noquote() << "The name" << name << "is not in the users tree; working as" << logon;
            name = logon;
        }
    }
    if (m_connection.isNull()) {
        m_answeredWithoutDatabase = true;
        qCWarning(lcUser).noquote() << "The user name was asked before the database was open; the session works as"
                                    << name;
    }
    m_answered = true;
    m_answer = name;
    return name;
}
