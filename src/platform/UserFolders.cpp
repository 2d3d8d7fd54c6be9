/*
 * Derives folder paths from environment variables, falling back to the home; an empty home passes
 * up through the callers as an empty path.
 */
#include "UserFolders.h"

#include <QDir>
#include <QFile>

#include <pwd.h>
#include <unistd.h>

namespace UserFolders {

QString home()
{
    QString found = qEnvironmentVariable("HOME");
    // A relative HOME counts as unset, as it would shift with the working directory.
    if (found.isEmpty() || !QDir::isAbsolutePath(found)) {
        const struct passwd *entry = ::getpwuid(::geteuid());
        found = entry && entry->pw_dir ? QFile::decodeName(entry->pw_dir) : QString();
    }
    return found.isEmpty() ? QString() : QDir::cleanPath(found);
}

QString baseFolder(const char *prmVariable, const QString &prmUnderHome)
{
    const QString named = qEnvironmentVariable(prmVariable);
    if (!named.isEmpty() && QDir::isAbsolutePath(named))
        return QDir::cleanPath(named);
    const QString folder = home();
    // With home "/" the join gives "//.cache", which cleanPath turns into "/.cache".
    return folder.isEmpty() ? QString() : QDir::cleanPath(folder + prmUnderHome);
}

QString stateFolder()
{
    return baseFolder("XDG_STATE_HOME", QStringLiteral("/.local/state"));
}

QString cacheFolder()
{
    return baseFolder("XDG_CACHE_HOME", QStringLiteral("/.cache"));
}

QString waitingFolder()
{
    const QString state = stateFolder();
    // Without this test an empty state folder would yield "/Archivon/waiting" at the root.
    return state.isEmpty() ? QString() : state + QStringLiteral("/Archivon/waiting");
}

} // namespace UserFolders
