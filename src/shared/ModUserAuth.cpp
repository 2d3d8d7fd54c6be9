#include "ModUserAuth.h"

#include "clsSettings.h"
#include "clsUserAuth.h"

namespace ModUserAuth {

namespace {

bool rightsSwitchedOn(const clsUserAuth &auth, bool option)
{
    clsSettings settings;
    settings.setDbConnection(auth.dbConnection());
    QString use = QStringLiteral("0");
    settings.GetSetting(QStringLiteral("Rights"), QStringLiteral("Use"), use, option);
    return use == QLatin1String("1");
}

} // namespace

bool fncHasRight(const clsUserAuth *prmUserAuth, const QString &prmRight)
{
    if (!prmUserAuth || prmUserAuth->dbConnection().isNull())
        return true;
    if (!rightsSwitchedOn(*prmUserAuth, true))
        return true;
    return prmUserAuth->HasRight(prmRight).toLower() == QLatin1String("true");
}

bool fncRightsInUse(const clsUserAuth *prmUserAuth)
{
    if (!prmUserAuth || prmUserAuth->dbConnection().isNull())
        return false;
    return rightsSwitchedOn(*prmUserAuth, false);
}

} // namespace ModUserAuth
