#pragma once

#include <QString>

class clsUserAuth;

namespace ModUserAuth {

// Whether the user holds an application right. Rights count only while the
// office has switched them on (Rights/Use = "1"); without a rights object,
// or one without a connection, every right is granted.
bool fncHasRight(const clsUserAuth *prmUserAuth, const QString &prmRight);
bool fncRightsInUse(const clsUserAuth *prmUserAuth);

} // namespace ModUserAuth
