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

void setInstallWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// The package's name in a profile: the mail program finds an extension
// there by its id.
QString packageIn(const QString &profile)
{
    return profile + QStringLiteral("/extensions/") + ThunderbirdHost::kExtensionId + QStringLiteral(".xpi");
}

// Writes the file whole under a temporary name and puts it in place, so
// that the mail program never reads half of it.
bool writeWhole(const QString &path, const QByteArray &data, QString *why)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        setInstallWhy(why, QStringLiteral("The folder of %1 could not be made.").arg(path));
        return false;
    }
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit())
        return true;
    setInstallWhy(why, QStringLiteral("%1 could not be written: %2").arg(path, file.errorString()));
    return false;
}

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
        const QString folder = ini.value(section, QStringLiteral("IsRelative"), QStringLiteral("1")) == QLatin1String("0")
            ? path
            : root.filePath(path);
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
    const QJsonObject manifest{
        {QStringLiteral("name"), ThunderbirdHost::kHostName},
        {QStringLiteral("description"), QStringLiteral("Archivon Add In for Thunderbird")},
        {QStringLiteral("path"), prmHostProgram},
        {QStringLiteral("type"), QStringLiteral("stdio")},
        {QStringLiteral("allowed_extensions"), QJsonArray{ThunderbirdHost::kExtensionId}},
    };
    return QJsonDocument(manifest).toJson();
}

qint32 fncInstall(bool prmInstall, QString *prmWhy)
{
    const QStringList profiles = fncProfiles();
    if (!prmInstall) {
        QStringList failures;
        for (const QString &profile : profiles)
            removeIfThere(packageIn(profile), failures);
        removeIfThere(fncHostManifest(), failures);
        setInstallWhy(prmWhy, failures.join(QLatin1Char('\n')));
        return failures.isEmpty() ? 0 : -1;
    }
    if (profiles.isEmpty()) {
        setInstallWhy(prmWhy, QStringLiteral("Thunderbird has no profile in %1 yet: start it once, then register again.")
                           .arg(QDir::homePath() + QStringLiteral("/.thunderbird")));
        return -1;
    }
    const QFileInfo host(fncHostProgram());
    if (!host.isFile() || !host.isExecutable()) {
        setInstallWhy(prmWhy, QStringLiteral("The add-in's mail host %1 is missing.").arg(host.filePath()));
        return -1;
    }
    QFile package(fncPackage());
    if (!package.open(QIODevice::ReadOnly)) {
        setInstallWhy(prmWhy, QStringLiteral("The extension %1 is missing.").arg(package.fileName()));
        return -1;
    }
    const QByteArray packed = package.readAll();
    // The host first: an extension whose host is not there yet fails at
    // its first button.
    if (!writeWhole(fncHostManifest(), fncHostManifestText(host.absoluteFilePath()), prmWhy))
        return -1;
    for (const QString &profile : profiles) {
        if (!writeWhole(packageIn(profile), packed, prmWhy))
            return -1;
    }
    return 0;
}

} // namespace ThunderbirdExtension
