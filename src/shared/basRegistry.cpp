/*
 * Looks up registry-style values in ini files. A path under the ODBC prefix is searched through
 * the data source files in turn, and any other path is taken whole as a section of the machine
 * profile. Both roads end in the same conversion, which makes a text or a number of the raw entry.
 */
#include "basRegistry.h"

#include "PrivateProfile.h"

#include <QDir>

namespace basRegistry {

namespace {

const QString kOdbcKey = QStringLiteral("SOFTWARE\\ODBC\\ODBC.INI\\");

QStringList odbcFiles()
{
    QStringList files;
    const QString own = qEnvironmentVariable("ODBCINI");
    if (!own.isEmpty())
        files << own;
    files << QDir::homePath() + QStringLiteral("/.odbc.ini") << QStringLiteral("/etc/odbc.ini");
    return files;
}

QVariant textOrNumber(const QString &raw)
{
    if (raw.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
        bool ok = false;
        const qint64 number = raw.mid(6).trimmed().toLongLong(&ok, 16);
        // The digits are read as 32 unsigned bits and then taken as signed: "dword:10" gives 16,
        // "dword:ffffffff" gives -1. Digits that do not parse give an invalid QVariant.
        return ok ? QVariant(qint32(quint32(number))) : QVariant();
    }
    const qsizetype nul = raw.indexOf(QChar(u'\0'));
    return nul >= 0 ? raw.left(nul) : raw;
}

} // namespace

QVariant fncQueryValue(qint64 prmRootKey, const QString &prmKeyPath, const QString &prmValueName)
{
    if (prmRootKey != HKEY_LOCAL_MACHINE)
        return {};
    const QString valueName = prmValueName.isEmpty() ? QStringLiteral("@") : prmValueName;
    if (prmKeyPath.startsWith(kOdbcKey, Qt::CaseInsensitive)) {
        const QString source = prmKeyPath.mid(kOdbcKey.size());
        for (const QString &file : odbcFiles()) {
            const PrivateProfile profile(file);
            // The first file with the section settles the answer, even when the value is missing
            // there, so entries of two files are never mixed.
            if (profile.sections().contains(source, Qt::CaseInsensitive))
                return profile.contains(source, valueName) ? textOrNumber(profile.value(source, valueName)) : QVariant();
        }
        return {};
    }
    const QString machine = qEnvironmentVariable("ARCHIVON_MACHINE_INI", QStringLiteral("/etc/archivon/machine.ini"));
    const PrivateProfile profile(machine);
    if (!profile.contains(prmKeyPath, valueName))
        return {};
    return textOrNumber(profile.value(prmKeyPath, valueName));
}

} // namespace basRegistry
