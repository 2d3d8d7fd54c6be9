/*
 * Recognises the file database by its DBMS name, "access" in upper or lower case.
 */
#include "General.h"

namespace General {

bool fncIsMsAccess(const DbConnection &prmDbConnection)
{
    return prmDbConnection.dbmsName().toLower() == QLatin1String("access");
}

} // namespace General
