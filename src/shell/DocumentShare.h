#pragma once

#include "MainState.h"
#include "NetworkDrive.h"

#include <QString>

class PromptService;

// Connecting the document folder as a network share with the credentials
// the shared settings hold, and disconnecting it again. The share's
// password goes to the share layer on standard input only; it is never
// shown, put on a command line or logged.
class DocumentShare {
public:
    // prompts says what went wrong with the share.
    DocumentShare(MainState &state, PromptService &prompts, NetworkDrive &network = NetworkDrive::instance());

    // Connects prmPath when it names a share (\\server\share or
    // //server/share) and records it in glbNetworkPath. Always 0; *prmEnd
    // is set when the program must end: a listed failure was shown, or the
    // person gave up after an unlisted one.
    qint32 fncConnectNetworkShare(const QString &prmPath, const QString &prmUser, const QString &prmPassword,
                                  bool *prmEnd = nullptr);
    // Cancels the connection in glbNetworkPath: 0 when there was none,
    // else the share layer's result (logged when not 0).
    [[nodiscard]] qint32 fncDisconnectNetworkShare();

    // Whether a document path names a share.
    static bool isSharePath(const QString &path);

private:
    MainState &m_state;
    PromptService &m_prompts;
    NetworkDrive &m_network;
};
