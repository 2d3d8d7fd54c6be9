/*
 * Decides whether the current user holds a right by comparing the user's name and groups with the
 * stored list of holders. The name and connection must be set before LoadRights, which fills the
 * groups and holders that HasRight then answers from without touching the database. SaveRight
 * writes to the database only, so HasRight sees the change after the next LoadRights. A new user
 * name needs a reload as well, because the groups still belong to the old one.
 */
#include "clsUserAuth.h"

#include "SimpelFunc.h"
#include "clsSettings.h"
#include "modKarvelFunctions.h"

// Reading and saving both go by this name; changing it would cut off the rights already stored.
const QString clsUserAuth::kSection = QStringLiteral("UserRights");

QString clsUserAuth::HasRight(const QString &prmRight) const
{
    // The keys are in lower case, so the right is found however the caller writes it.
    const auto found = m_holders.constFind(prmRight.toLower());
    if (found == m_holders.constEnd() || found.value().trimmed().isEmpty())
        return QStringLiteral("false");
    return SimpelFunc::fncUserInList(m_userName, m_groups, found.value()) ? QStringLiteral("true")
                                                                        : QStringLiteral("false");
}

qint32 clsUserAuth::LoadRights()
{
    // Cleared before the connection is checked, so a failed load leaves no rights of an earlier
    // user behind.
    m_holders.clear();
    m_groups.clear();
    if (m_connection.isNull())
        return -1;
    // Without its groups the user keeps the rights given by name: fewer,
    // never more. The read said why in the log.
    (void)modKarvelFunctions::fncGetUserGroups(m_userName, m_groups, m_connection);
    QMap<QString, QString> holders;
    const DbError error = ReadHolders(m_connection, holders);
    for (auto it = holders.cbegin(); it != holders.cend(); ++it)
        m_holders.insert(it.key(), it.value());
    return error.number;
}

bool clsUserAuth::SaveRight(const QString &prmRight, const QString &prmHolders)
{
    return !SaveHolders(m_connection, prmRight, prmHolders).isError();
}

const QStringList &clsUserAuth::RightNames()
{
    static const QStringList names{
        QStringLiteral("ReadEditRights"),    QStringLiteral("ReadDossierType"),   QStringLiteral("CreateDossierType"),
        QStringLiteral("DeleteDossierType"), QStringLiteral("UpdateDossierType"), QStringLiteral("EditSettings"),
        QStringLiteral("ReadDossiers"),      QStringLiteral("CreateDossiers"),    QStringLiteral("StartScan"),
        QStringLiteral("TransportBatches"),  QStringLiteral("CreateTabs"),        QStringLiteral("EditDossiers"),
        QStringLiteral("CreateShortcut"),    QStringLiteral("UpdateVoorblad"),
    };
    return names;
}

DbError clsUserAuth::ReadHolders(const DbConnection &prmDbConnection, QMap<QString, QString> &prmHolders)
{
    prmHolders.clear();
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    QString holders, section, right;
    for (bool more = settings.FindSetting(kSection, QStringLiteral("%"), holders, section, right, true); more;
         more = settings.FindNextSetting(holders, section, right)) {
        // When names differ only in case, the first row read wins.
        if (!prmHolders.contains(right.toLower()))
            prmHolders.insert(right.toLower(), holders);
    }
    // Taken before CloseObject, so that it tells how the reading went. Rows read before an error
    // stay in prmHolders.
    const DbError error = settings.lastError();
    settings.CloseObject();
    return error;
}

DbError clsUserAuth::SaveHolders(const DbConnection &prmDbConnection, const QString &prmRight,
                                 const QString &prmHolders)
{
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    if (settings.SaveSetting(kSection, prmRight, prmHolders))
        return {};
    // A failed save must come back as an error even when the settings give none, since SaveRight
    // looks only at isError.
    return settings.lastError().isError()
        ? settings.lastError()
        : DbError{ado::adErrEngine, QStringLiteral("The right %1 could not be stored.").arg(prmRight), {}};
}
