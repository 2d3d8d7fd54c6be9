#pragma once

#include <QString>

// GUID texts for the database's GUID columns and the new-row technique.
namespace modCreateGuid {

// Writes a new GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (38
// characters, upper case) into prmGuid and returns 0; returns -1 and leaves
// prmGuid as it was when no GUID could be made.
[[nodiscard]] qint32 fncCreateGuid(QString &prmGuid);

} // namespace modCreateGuid
