/*
 * Registers the add-in with Thunderbird for the current user, or takes it away again. Two things
 * have to be in place: the extension's package in each profile, and a manifest that tells the mail
 * program which host program to start. fncInstall gets the profiles from fncProfiles, checks host
 * and package, then writes the manifest and the packages through writeWhole; removal deletes the
 * same files through removeIfThere.
 */
#include "ThunderbirdExtension.h"

#include "PrivateProfile.h"
#include "ThunderbirdHost.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace {

DbError mailInstallFailure(const QString &why)
{
    return {-1, why, {}};
}

// The package's name in a profile: the mail program finds an extension
// there by its id.
QString packageIn(const QString &profile)
{
    return profile + QStringLiteral("/extensions/") + ThunderbirdHost::kExtensionId + QStringLiteral(".xpi");
}

// Writes the file whole under a temporary name and puts it in place, so
// that the mail program never reads half of it.
DbError writeWhole(const QString &path, const QByteArray &data)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return mailInstallFailure(QStringLiteral("The folder of %1 could not be made.").arg(path));
    QSaveFile file(path);
    // The file takes its final name in commit; a failed or short write stops before that, so an
    // earlier file at the path stays as it was.
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return {};
    return mailInstallFailure(QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
}

// A file that is not there counts as removed. Failures are gathered in the list, so that
// fncInstall can go on with the remaining files and report them together.
bool removeIfThere(const QString &path, QStringList &failures)
{
    if (!QFileInfo::exists(path) || QFile::remove(path))
        return true;
    failures << QStringLiteral("%1 could not be removed.").arg(path);
    return false;
}

} // namespace

namespace ThunderbirdExtension {

QString fncPackage()
{
    const QString chosen = qEnvironmentVariable("ARCHIVON_MAIL_XPI");
    return chosen.isEmpty() ? QStringLiteral(ARCHIVON_MAIL_XPI_DEFAULT) : chosen;
}

QString fncHostProgram()
{
    const QString chosen = qEnvironmentVariable("ARCHIVON_MAIL_HOST");
    return chosen.isEmpty() ? QStringLiteral(ARCHIVON_MAIL_HOST_DEFAULT) : chosen;
}

QStringList fncProfiles()
{
    const QDir root(QDir::homePath() + QStringLiteral("/.thunderbird"));
    const PrivateProfile ini(root.filePath(QStringLiteral("profiles.ini")));
    QStringList profiles;
    for (const QString &section : ini.sections()) {
        if (!section.startsWith(QLatin1String("Profile"), Qt::CaseInsensitive))
            continue;
        const QString path = ini.value(section, QStringLiteral("Path"));
        if (path.isEmpty())
            continue;
        // A missing IsRelative counts as 1: Path=abc.default then means .thunderbird/abc.default
        // in the home folder. With 0 the path is taken as it stands.
        const QString folder = ini.value(section, QStringLiteral("IsRelative"), QStringLiteral("1")) == QLatin1String("0")
            ? path
            : root.filePath(path);
        // Cleaned paths are compared, so a/b and a//b count as one profile. A folder that no
        // longer exists is passed over; writeWhole would otherwise create it again.
        if (QFileInfo(folder).isDir() && !profiles.contains(QDir::cleanPath(folder)))
            profiles << QDir::cleanPath(folder);
    }
    return profiles;
}

QString fncHostManifest()
{
    return QDir::homePath() + QStringLiteral("/.mozilla/native-messaging-hosts/") + ThunderbirdHost::kHostName
        + QStringLiteral(".json");
}

QByteArray fncHostManifestText(const QString &prmHostProgram)
{
    // The mail program looks the host up by name, starts the program at path and admits the listed
    // extension ids. The name has to agree with the file name that fncHostManifest gives.
    const QJsonObject manifest{
        {QStringLiteral("name"), ThunderbirdHost::kHostName},
        {QStringLiteral("description"), QStringLiteral("Archivon Add In for Thunderbird")},
        {QStringLiteral("path"), prmHostProgram},
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("allowed_extensions"), QJsonArray{ThunderbirdHost::kExtensionId}},
    };
    return QJsonDocument(manifest).toJson();
}

DbError fncInstall(bool prmInstall)
{
    const QStringList profiles = fncProfiles();
    // Removal needs neither the package nor the host program, and having no profile is no failure
    // here.
    if (!prmInstall) {
        QStringList failures;
        for (const QString &profile : profiles)
            removeIfThere(packageIn(profile), failures);
        removeIfThere(fncHostManifest(), failures);
        return failures.isEmpty() ? DbError() : mailInstallFailure(failures.join(QLatin1Char('\n')));
    }
    if (profiles.isEmpty())
        return mailInstallFailure(QStringLiteral("Thunderbird has no profile in %1 yet: start it once, then register again.")
                           .arg(QDir::homePath() + QStringLiteral("/.thunderbird")));
    // Host and package are both checked before the first write, so that a missing one leaves the
    // profiles and the manifest unchanged.
    const QFileInfo host(fncHostProgram());
    if (!host.isFile() || !host.isExecutable())
        return mailInstallFailure(QStringLiteral("The add-in's mail host %1 is missing.").arg(host.filePath()));
    QFile package(fncPackage());
    if (!package.open(QIODevice::ReadOnly))
        return mailInstallFailure(QStringLiteral("The extension %1 is missing.").arg(package.fileName()));
    // Read once, as the same bytes go into each profile.
    const QByteArray packed = package.readAll();
    // The host first: an extension whose host is not there yet fails at
    // its first button.
    if (DbError error = writeWhole(fncHostManifest(), fncHostManifestText(host.absoluteFilePath())); error.isError())
        return error;
    for (const QString &profile : profiles) {
        // The first failure ends the loop; the manifest and the profiles written before it stay,
        // and a repeated install writes them anew.
        if (DbError error = writeWhole(packageIn(profile), packed); error.isError())
            return error;
    }
    return {};
}

} // namespace ThunderbirdExtension
