#include "clsUserAuth.h"

#include "SimpelFunc.h"
#include "clsSettings.h"
#include "modKarvelFunctions.h"

const QString clsUserAuth::kSection = QStringLiteral("UserRights");

QString clsUserAuth::HasRight(const QString &prmRight) const
{
    const auto found = m_holders.constFind(prmRight.toLower());
    if (found == m_holders.constEnd() || found.value().trimmed().isEmpty())
        return QStringLiteral("false");
    return SimpelFunc::fncUserInList(m_userName, m_groups, found.value()) ? QStringLiteral("true")
                                                                        : QStringLiteral("false");
}

qint32 clsUserAuth::LoadRights()
{
    m_holders.clear();
    m_groups.clear();
    if (m_connection.isNull())
        return -1;
    // Without its groups the user keeps the rights given by name: fewer,
    // never more. The read said why in the log.
    (void)modKarvelFunctions::fncGetUserGroups(m_userName, m_groups, m_connection);
    clsSettings settings;
    settings.setDbConnection(m_connection);
    QString holders, section, right;
    for (bool more = settings.FindSetting(kSection, QStringLiteral("%"), holders, section, right, true); more;
         more = settings.FindNextSetting(holders, section, right)) {
        if (!m_holders.contains(right.toLower()))
            m_holders.insert(right.toLower(), holders);
    }
    const qint32 result = settings.lastError().isError() ? settings.lastError().number : 0;
    settings.CloseObject();
    return result;
}

bool clsUserAuth::SaveRight(const QString &prmRight, const QString &prmHolders)
{
    clsSettings settings;
    settings.setDbConnection(m_connection);
    return settings.SaveSetting(kSection, prmRight, prmHolders);
}
