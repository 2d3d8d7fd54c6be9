/*
 * Reads and writes one user's settings in two layers: the user's own store first, then clsSettings
 * on the database. Both directions build the database section with fallbackSection, so a value
 * saved there is found again under the same name. A read moves on when the value is absent, a
 * write when the user's store does not take it.
 */
#include "General.h"

#include "UserIdentity.h"
#include "UserSettingsStore.h"
#include "clsSettings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "archivon.settings")

namespace General {

namespace {

const QString kAbsent = QStringLiteral("$%$");

// The database keeps a user's settings in a section of its own.
QString fallbackSection(const QString &application, const QString &section)
{
    return application + QLatin1Char('\\') + section + QLatin1Char('\\') + UserIdentity::instance().userName(false);
}

} // namespace

QVariant fncGetSetting(const QString &prmApplication, const QString &prmSection, const QString &prmKey,
                       const QVariant &prmDefault, const DbConnection &prmDbConnection)
{
    bool found = false;
    const QString value = UserSettingsStore::instance().value(prmApplication, prmSection, prmKey, &found);
    // The marker is compared without surrounding spaces, but a real value goes back with its
    // spaces kept.
    if (found && value.trimmed() != kAbsent)
        return value;
    if (prmDbConnection.isNull() || !prmDbConnection.isOpen())
        return prmDefault;
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    QString stored;
    if (settings.GetSetting(fallbackSection(prmApplication, prmSection), prmKey, stored, true))
        return stored;
    return prmDefault;
}

qint32 fncSaveSetting(const QString &prmApplication, const QString &prmSection, const QString &prmKey,
                      const QVariant &prmValue, const DbConnection &prmDbConnection)
{
    const QString text = prmValue.toString();
    if (UserSettingsStore::instance().setValue(prmApplication, prmSection, prmKey, text))
        return 0;
    if (prmDbConnection.isNull()) {
        qCWarning(lcSettings).noquote() << "The setting" << prmApplication << prmSection << prmKey
                                        << "could not be stored for this user.";
        return -1;
    }
    clsSettings settings;
    settings.setDbConnection(prmDbConnection);
    if (settings.SaveSetting(fallbackSection(prmApplication, prmSection), prmKey, text))
        return 0;
    qCWarning(lcSettings).noquote() << "The setting" << prmKey << "could not be stored:" << settings.lastError().text();
    // An error without a number becomes -1, because 0 would tell the caller that the value was
    // stored.
    return settings.lastError().number ? settings.lastError().number : -1;
}

} // namespace General
