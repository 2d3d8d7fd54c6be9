#include "UserSettingsStore.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

UserSettingsStore *g_store = nullptr;

// One spelling per name: lower case, with the characters QSettings gives a
// meaning escaped so that they stay part of the name.
QString canonical(const QString &name)
{
    QString out;
    out.reserve(name.size());
    for (const QChar c : name.toLower()) {
        if (c == QLatin1Char('%'))
            out += QLatin1String("%25");
        else if (c == QLatin1Char('/'))
            out += QLatin1String("%2f");
        else if (c == QLatin1Char('\\'))
            out += QLatin1String("%5c");
        else
            out += c;
    }
    return out;
}

QString path(const QString &section, const QString &key)
{
    return canonical(section) + QLatin1Char('/') + canonical(key);
}

// The keys of the file that name section/key in another spelling: a
// person who writes "[Settings]" and "Country=UK" into the file by hand
// means the key the program writes as "settings/country".
QStringList otherSpellings(const QSettings &settings, const QString &wanted)
{
    QStringList found;
    for (const QString &held : settings.allKeys()) {
        if (held != wanted && held.toLower() == wanted)
            found << held;
    }
    return found;
}

} // namespace

UserSettingsStore &UserSettingsStore::instance()
{
    static IniUserSettingsStore store;
    return g_store ? *g_store : store;
}

void UserSettingsStore::setInstance(UserSettingsStore *store)
{
    g_store = store;
}

IniUserSettingsStore::IniUserSettingsStore(const QString &folder) : m_folder(folder) { }

QString IniUserSettingsStore::fileFor(const QString &application) const
{
    QString folder = m_folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Archivon");
    // The known applications keep their own spelling; any other name is
    // folded to lower case so that every spelling reaches one file.
    QString file = application.toLower();
    if (file == QLatin1String("archivondesk"))
        file = QStringLiteral("ArchivonDesk");
    else if (file == QLatin1String("karvel"))
        file = QStringLiteral("Karvel");
    else
        file = canonical(file);
    return folder + QLatin1Char('/') + file + QStringLiteral(".ini");
}

QString IniUserSettingsStore::value(const QString &application, const QString &section, const QString &key,
                                    bool *found) const
{
    QSettings settings(fileFor(application), QSettings::IniFormat);
    const QString wanted = path(section, key);
    QVariant value = settings.value(wanted);
    if (!value.isValid()) {
        if (const QStringList others = otherSpellings(settings, wanted); !others.isEmpty())
            value = settings.value(others.first());
    }
    if (found)
        *found = settings.status() == QSettings::NoError && value.isValid();
    return value.toString();
}

bool IniUserSettingsStore::setValue(const QString &application, const QString &section, const QString &key,
                                    const QString &value)
{
    const QString file = fileFor(application);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings settings(file, QSettings::IniFormat);
    const QString wanted = path(section, key);
    // One value per key: a spelling written by hand gives way to the
    // program's.
    for (const QString &other : otherSpellings(settings, wanted))
        settings.remove(other);
    settings.setValue(wanted, value);
    settings.sync();
    return settings.status() == QSettings::NoError && QFileInfo(file).isWritable();
}

bool IniUserSettingsStore::remove(const QString &application, const QString &section, const QString &key)
{
    QSettings settings(fileFor(application), QSettings::IniFormat);
    const QString wanted = path(section, key);
    for (const QString &other : otherSpellings(settings, wanted))
        settings.remove(other);
    settings.remove(wanted);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool IniUserSettingsStore::removeSection(const QString &application, const QString &section)
{
    QSettings settings(fileFor(application), QSettings::IniFormat);
    settings.remove(canonical(section));
    settings.sync();
    return settings.status() == QSettings::NoError;
}
