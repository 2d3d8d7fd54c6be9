#pragma once

#include <QString>
#include <QVariant>

// Machine-wide values. Data sources come from unixODBC's files
// ($ODBCINI, then ~/.odbc.ini, then /etc/odbc.ini); every other key from the
// machine's own profile file ($ARCHIVON_MACHINE_INI, else
// /etc/archivon/machine.ini), one section per key path, "@" naming a key's
// default value, "dword:" and hexadecimal digits marking a number.
namespace basRegistry {

constexpr qint64 HKEY_CLASSES_ROOT = 0x80000000LL;
constexpr qint64 HKEY_CURRENT_USER = 0x80000001LL;
constexpr qint64 HKEY_LOCAL_MACHINE = 0x80000002LL;

// A text (up to its first NUL), a whole number, or an invalid QVariant when
// there is no such value.
QVariant fncQueryValue(qint64 prmRootKey, const QString &prmKeyPath, const QString &prmValueName);

} // namespace basRegistry
