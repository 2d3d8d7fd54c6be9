#pragma once

#include "NetworkDrive.h"

#include <QString>

// Connecting and disconnecting the document share.
namespace modNetWork {

// No free drive letter from Z down to D.
constexpr qint32 NoFreeDrive = 2222;

// A user name or password that the settings leave unset.
inline const QString NotSet = QStringLiteral("$NotSet$");

// Connects prmRemotePath (\\server\share or a folder below it). With a
// drive in prmDrive the share goes to that drive; with an empty one a free
// letter is looked for, unless prmNoLocalName asks for a connection
// without a letter. Unless prmNoLocalName, prmDrive receives the drive
// used (empty when the search failed). With prmRetryWithShare a path that
// is not found is tried once more as \\server\share. 0 or an error code.
[[nodiscard]] qint32 fncConnectNetwork(const QString &prmRemotePath, QString &prmDrive, const QString &prmUserName,
                                       const QString &prmPassword, bool prmNoLocalName, bool prmRetryWithShare,
                                       NetworkDrive &prmNetwork = NetworkDrive::instance());

// The free-letter search of fncConnectNetwork: letters from Z down to D
// that do not exist as drives are tried until one is not already in use.
// 0 (prmDrive the drive, empty without a local name), NoFreeDrive, or the
// error code of the last attempt.
qint32 fncConnectFreeDrive(const QString &prmRemotePath, QString &prmDrive, const QString &prmUserName,
                           const QString &prmPassword, bool prmNoLocalName, bool prmRetryWithShare,
                           NetworkDrive &prmNetwork = NetworkDrive::instance());

// Connects prmRemotePath to prmDrive; the outcome code.
qint32 fncConnectDrive(const QString &prmRemotePath, const QString &prmDrive, const QString &prmUserName,
                       const QString &prmPassword, NetworkDrive &prmNetwork = NetworkDrive::instance());

// Ends the connection to prmPath, open files notwithstanding; when that
// fails, the connection to its server and share. 0 or the error code.
[[nodiscard]] qint32 fncDisconnectNetwork(const QString &prmPath, NetworkDrive &prmNetwork = NetworkDrive::instance());

} // namespace modNetWork
