/*
 * Passes on the UserIdentity name that also ends a user's settings section in the database.
 */
#include "General.h"

#include "UserIdentity.h"

namespace General {

QString fncGetUserName(const QVariant &, const QVariant &)
{
    return UserIdentity::instance().userName(false);
}

} // namespace General
