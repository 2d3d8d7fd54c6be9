/*
 * Answers whether a user has a right, from the switch Rights/Use in the database and, when that is
 * on, from the user's own rights. The switch is read anew at each question, so a change in the
 * database counts from the next call. Its three outcomes keep a failed read apart from "off",
 * since the first refuses rights and the second grants them.
 */
#include "ModUserAuth.h"

#include "clsSettings.h"
#include "clsUserAuth.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRights, "archivon.rights")

namespace ModUserAuth {

namespace {

enum class Switch { Off, On, Unreadable };

Switch readSwitch(const DbConnection &connection)
{
    clsSettings settings;
    settings.setDbConnection(connection);
    QString use;
    if (settings.GetSetting(QStringLiteral("Rights"), QStringLiteral("Use"), use, true))
        return use == QLatin1String("1") ? Switch::On : Switch::Off;
    // GetSetting also returns false when the row is missing; only the last error tells that from a
    // failed read.
    if (!settings.lastError().isError())
        return Switch::Off; // no row: the office never switched rights on
    qCWarning(lcRights).noquote() << "Rights/Use could not be read; rights are refused:"
                                  << settings.lastError().text();
    return Switch::Unreadable;
}

} // namespace

bool fncHasRight(const clsUserAuth *prmUserAuth, const QString &prmRight)
{
    if (!prmUserAuth || prmUserAuth->dbConnection().isNull())
        return true;
    switch (readSwitch(prmUserAuth->dbConnection())) {
    case Switch::Off:
        return true;
    case Switch::Unreadable:
        return false;
    case Switch::On:
        break;
    }
    return prmUserAuth->HasRight(prmRight).toLower() == QLatin1String("true");
}

bool fncRightsInUse(const clsUserAuth *prmUserAuth)
{
    if (!prmUserAuth || prmUserAuth->dbConnection().isNull())
        return false;
    // Unreadable counts as in use, in step with fncHasRight, which then refuses.
    return readSwitch(prmUserAuth->dbConnection()) != Switch::Off;
}

bool fncRightsSwitchedOn(const DbConnection &prmDbConnection)
{
    return readSwitch(prmDbConnection) != Switch::Off;
}

} // namespace ModUserAuth
