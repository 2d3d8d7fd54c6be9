/*
 * Connects a network share under a drive letter or without one, and ends such connections, all
 * through the NetworkDrive passed in. fncConnectNetwork blanks user names and passwords that are
 * not set, then gives a named drive to fncConnectDrive for a single attempt and an empty one to
 * fncConnectFreeDrive, which searches downwards from Z. Result codes of NetworkDrive are passed on
 * unchanged; only a search that runs out of letters adds NoFreeDrive.
 */
#include "modNetWork.h"

#include "SimpelFunc.h"

namespace modNetWork {

namespace {

// \\server\share of a path below a share.
QString serverAndShare(const QString &path)
{
    // The two leading backslashes give two empty items, so in \\srv\docs\in the server is item 3
    // and the share item 4, which makes \\srv\docs.
    const QString bs = QStringLiteral("\\");
    return bs + bs + SimpelFunc::fncGetItem(path, 3, bs) + bs + SimpelFunc::fncGetItem(path, 4, bs);
}

QString unlessNotSet(const QString &value)
{
    return value == NotSet ? QString() : value;
}

// One connection attempt, and with retry-with-share one more on the
// server and share when the path was not found. The shortened path stays
// for any later attempt.
qint32 connectOnce(QString &remotePath, const QString &localName, const QString &user,
                   const QString &password, bool retryWithShare, NetworkDrive &network)
{
    qint32 result = network.addConnection(remotePath, localName, user, password);
    if (retryWithShare && result == netresult::BadNetPath) {
        remotePath = serverAndShare(remotePath);
        result = network.addConnection(remotePath, localName, user, password);
    }
    return result;
}

} // namespace

qint32 fncConnectNetwork(const QString &prmRemotePath, QString &prmDrive, const QString &prmUserName,
                         const QString &prmPassword, bool prmNoLocalName, bool prmRetryWithShare,
                         NetworkDrive &prmNetwork)
{
    const QString user = unlessNotSet(prmUserName);
    const QString password = unlessNotSet(prmPassword);
    QString drive = prmDrive.trimmed();
    qint32 result;
    if (!drive.isEmpty())
        result = fncConnectDrive(prmRemotePath, drive, user, password, prmNetwork);
    else
        result = fncConnectFreeDrive(prmRemotePath, drive, user, password, prmNoLocalName, prmRetryWithShare,
                                     prmNetwork);
    // A named drive comes back trimmed even when connecting failed; with prmNoLocalName the
    // caller's value stays as it was.
    if (!prmNoLocalName)
        prmDrive = drive;
    return result;
}

qint32 fncConnectFreeDrive(const QString &prmRemotePath, QString &prmDrive, const QString &prmUserName,
                           const QString &prmPassword, bool prmNoLocalName, bool prmRetryWithShare,
                           NetworkDrive &prmNetwork)
{
    // A copy, because connectOnce may shorten it: once the attempt on Z: has fallen back to
    // \\server\share, Y: starts from that shorter path.
    QString remotePath = prmRemotePath;
    prmDrive = QString();

    // Without a local name no letter is needed, so the drives in use have
    // no say: the one attempt decides.
    if (prmNoLocalName)
        return connectOnce(remotePath, QString(), prmUserName, prmPassword, prmRetryWithShare, prmNetwork);

    for (char16_t letter = u'Z'; letter >= u'D'; --letter) {
        const QString drive = QString(QChar(letter)) + QLatin1Char(':');
        if (prmNetwork.driveExists(drive))
            continue;
        const qint32 result = connectOnce(remotePath, drive, prmUserName, prmPassword, prmRetryWithShare,
                                          prmNetwork);
        // The letter is taken although driveExists did not report it, so the next one is tried;
        // any other code, success included, ends the search.
        if (result == netresult::AlreadyAssigned)
            continue;
        if (result == netresult::Ok)
            prmDrive = drive;
        return result;
    }
    return NoFreeDrive;
}

qint32 fncConnectDrive(const QString &prmRemotePath, const QString &prmDrive, const QString &prmUserName,
                       const QString &prmPassword, NetworkDrive &prmNetwork)
{
    return prmNetwork.addConnection(prmRemotePath, prmDrive, prmUserName, prmPassword);
}

qint32 fncDisconnectNetwork(const QString &prmPath, NetworkDrive &prmNetwork)
{
    if (prmNetwork.cancelConnection(prmPath) == netresult::Ok)
        return netresult::Ok;
    // The first error code is dropped here: the caller gets the outcome for the share.
    return prmNetwork.cancelConnection(serverAndShare(prmPath));
}

} // namespace modNetWork
