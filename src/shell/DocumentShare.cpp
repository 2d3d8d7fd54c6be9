/*
 * Connects the document folder's network share through modNetWork and disconnects it again, with
 * glbNetworkPath as the state both directions share. Connecting first drops the share recorded
 * there, then tries the new path until it succeeds, a listed failure has been shown or the person
 * gives up. What came of it is read from glbNetworkPath and *prmEnd, not from the return value.
 */
#include "DocumentShare.h"

#include "BusyIndicator.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "modNetWork.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShare, "archivon.share")

DocumentShare::DocumentShare(MainState &state, PromptService &prompts, NetworkDrive &network)
    : m_state(state)
    , m_prompts(prompts)
    , m_network(network)
{
}

bool DocumentShare::isSharePath(const QString &path)
{
    // Only the first two characters count: \\server\docs and //server/docs pass, while C:\docs and
    // an empty path do not.
    return path.startsWith(QLatin1String("\\\\")) || path.startsWith(QLatin1String("//"));
}

qint32 DocumentShare::fncConnectNetworkShare(const QString &prmPath, const QString &prmUser,
                                             const QString &prmPassword, bool *prmEnd)
{
    // Cleared before anything else, so that the early return for an ordinary folder also leaves a
    // defined answer.
    if (prmEnd)
        *prmEnd = false;
    // An earlier share that will not let go is replaced all the same.
    (void)fncDisconnectNetworkShare();
    // An ordinary folder needs no connection, but the earlier share has been let go by now:
    // glbNetworkPath is empty on this way out.
    if (!isSharePath(prmPath))
        return 0;

    std::unique_ptr<BusyIndicator> busy = BusyIndicator::create();
    busy->setCaption(translatedText(m_state.glbTranslate.get(), QStringLiteral("Configureren netwerk")));
    busy->setText(translatedText(m_state.glbTranslate.get(),
                                 QStringLiteral("Bezig met het leggen van de verbinding met de server")));
    busy->showBusy();

    PromptService &prompts = m_prompts;
    const QString title = PromptService::applicationTitle();
    // A listed failure ends the program; an unlisted one may be passing, so
    // the person may try again, or give up and end it.
    auto end = [&](const QString &text, int style) {
        prompts.msgBox(text, style, title);
        // Without prmEnd the caller can tell a failure only by glbNetworkPath being empty.
        if (prmEnd)
            *prmEnd = true;
    };
    // Only Retry after an unlisted code comes round again; success and the listed failures leave
    // at once, so that closeBusy below is reached from each of them.
    for (;;) {
        busy->refresh();
        QString drive;
        const qint32 code = modNetWork::fncConnectNetwork(prmPath, drive, prmUser, prmPassword, true, false, m_network);
        // The path is recorded only after a good code, so a failed attempt leaves nothing for a
        // later disconnect to cancel.
        m_state.glbNetworkPath.clear();
        // AlreadyRemembered counts as connected too. The share path itself is recorded, since that
        // is what the disconnect hands back to modNetWork.
        if (code == netresult::Ok || code == netresult::AlreadyRemembered) {
            m_state.glbNetworkPath = prmPath;
            break;
        }
        if (code == netresult::AccessDenied) {
            end(QStringLiteral("Access denied."), int(prompt::OkOnly) | int(prompt::Information));
            break;
        }
        if (code == netresult::BadNetPath || code == netresult::BadPathName || code == netresult::NoNetOrBadPath) {
            end(QStringLiteral("Network does not exist "), int(prompt::YesNo) | int(prompt::Exclamation));
            break;
        }
        if (code == netresult::InvalidPassword || code == netresult::LogonFailure) {
            end(QStringLiteral("Password is incorrect."), int(prompt::OkOnly) | int(prompt::Information));
            break;
        }
        if (code == modNetWork::NoFreeDrive) {
            end(QStringLiteral("No free drives present. clear some drives"), prompt::OkOnly);
            break;
        }
        const int answer = prompts.msgBox(QStringLiteral("Other error") + QString::number(code),
                                          int(prompt::RetryCancel) | int(prompt::Exclamation), title);
        if (answer != prompt::Retry) {
            if (prmEnd)
                *prmEnd = true;
            break;
        }
    }
    busy->closeBusy();
    return 0;
}

qint32 DocumentShare::fncDisconnectNetworkShare()
{
    if (m_state.glbNetworkPath.isEmpty())
        return 0;
    std::unique_ptr<BusyIndicator> busy = BusyIndicator::create();
    busy->setCaption(translatedText(m_state.glbTranslate.get(), QStringLiteral("Configureren netwerk")));
    busy->setText(translatedText(m_state.glbTranslate.get(),
                                 QStringLiteral("Bezig met het afsluiten van de verbinding met de server")));
    busy->showBusy();
    busy->refresh();
    const qint32 result = modNetWork::fncDisconnectNetwork(m_state.glbNetworkPath, m_network);
    if (result != 0)
        qCWarning(lcShare).noquote() << "The share" << m_state.glbNetworkPath << "could not be disconnected:" << result;
    // Forgotten even when the cancel failed, so the next call returns 0 at once instead of trying
    // the same share again. This comes after the warning, which still needs the path.
    m_state.glbNetworkPath.clear();
    busy->closeBusy();
    return result;
}
