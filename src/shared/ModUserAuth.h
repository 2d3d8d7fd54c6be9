#pragma once

#include "DbConnection.h"

#include <QString>

class clsUserAuth;

namespace ModUserAuth {

// Whether the user holds an application right. Rights count only while the
// office has switched them on (Rights/Use = "1"); without a rights object,
// or one without a connection, every right is granted. A switch that
// cannot be read counts as on: the right is refused (and the failure
// logged), and rights are reported as in use.
bool fncHasRight(const clsUserAuth *prmUserAuth, const QString &prmRight);
bool fncRightsInUse(const clsUserAuth *prmUserAuth);

// Rights/Use of the shared database: "1" is on, an absent row is off, a
// value that cannot be read is on.
bool fncRightsSwitchedOn(const DbConnection &prmDbConnection);

} // namespace ModUserAuth
