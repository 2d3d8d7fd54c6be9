#include "ShutDown.h"

#include "CommandIntake.h"
#include "Companions.h"
#include "FileHandling.h"
#include "PromptService.h"
#include "SimpelFunc.h"
#include "UserIdentity.h"
#include "WaitingDocuments.h"
#include "clsTranslate.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcShutDown, "archivon.shutdown")

namespace {

using SimpelFunc::kCrLf;

} // namespace

ShutDown::ShutDown(MainState &state, MainWindowHost &host, DocumentShare &share, PromptService &prompts,
                   CommandIntake *intake, Companions *companions)
    : m_state(state)
    , m_host(host)
    , m_share(share)
    , m_prompts(prompts)
    , m_intake(intake)
    , m_companions(companions)
{
}

bool ShutDown::Form_Unload(bool prmSessionEnds)
{
    PromptService &prompts = m_prompts;
    if (prmSessionEnds && m_host.openDossierCount() == 0) {
        // The documents that wait keep waiting: the terminate leaves them
        // for the next start.
        // The copy list is kept stored while the program runs: the next
        // start finds it.
        if (m_host.hasDossiersToCopy())
            qCInfo(lcShutDown) << "The session ends; the dossiers marked for the local copy stay marked.";
        releaseAll();
        return true;
    }
    if (m_host.openDossierCount() > 0) {
        prompts.msgBox(translatedText(m_state.glbTranslate.get(),
                                      QStringLiteral("Er zijn nog dossiers geopend. Sluit eerst alle dossiers!")),
                       prompt::OkOnly, PromptService::applicationTitle());
        return false;
    }
    if (m_state.glbDocumentsWaiting) {
        // A copy in the program's own folders may be the only copy of its
        // text (a document the add-in handed over before it was ever
        // saved): the question names those, and No keeps them waiting for
        // the next start instead of deleting them.
        QStringList own;
        for (const QString &file : std::as_const(m_state.glbWaitingFiles)) {
            if (WaitingDocuments::fncIsOwnCopy(file))
                own << file;
        }
        const clsTranslate *translate = m_state.glbTranslate.get();
        QString question = translatedText(translate, QStringLiteral("Er zijn nog documenten die moeten worden opgeslagen!"))
            + kCrLf + translatedText(translate, QStringLiteral("Wilt u deze nog opslaan?"));
        if (!own.isEmpty()) {
            question += QStringLiteral("\n\n")
                + translatedText(translate, QStringLiteral("Van deze documenten heeft alleen Archivon nog een kopie:"))
                + QLatin1Char('\n') + WaitingDocuments::fncShownNames(own) + QStringLiteral("\n\n")
                + translatedText(translate, QStringLiteral("Ja: Archivon blijft open, zodat u ze nu in een dossier "
                                                           "kunt opslaan."))
                + QLatin1Char('\n')
                + translatedText(translate,
                                 own.size() == m_state.glbWaitingFiles.size()
                                     ? QStringLiteral("Nee: Archivon sluit. Deze kopieën blijven bewaard en worden bij "
                                                      "de volgende start opnieuw aangeboden.")
                                     : QStringLiteral("Nee: Archivon sluit. Deze kopieën blijven bewaard en worden bij "
                                                      "de volgende start opnieuw aangeboden; de andere documenten "
                                                      "blijven waar ze staan en worden niet meer aangeboden."));
        }
        const int answer = prompts.msgBox(question, int(prompt::YesNo) | int(prompt::Question),
                                          translatedText(translate, QStringLiteral("Bevestigen documenten opslaan")));
        if (answer != prompt::No)
            return false;
        if (own.isEmpty()) {
            WaitingDocuments::fncDiscard(m_state);
        } else {
            QStringList others = m_state.glbWaitingFiles;
            others.removeIf([&own](const QString &file) { return own.contains(file); });
            WaitingDocuments::fncRelease(m_state, others); // none of them is the program's to delete
            for (const QString &file : std::as_const(own))
                qCInfo(lcShutDown).noquote() << "Kept to be offered again at the next start:" << file;
        }
    }
    bool copy = false;
    if (m_host.hasDossiersToCopy()) {
        const int answer = prompts.msgBox(
            translatedText(m_state.glbTranslate.get(),
                           QStringLiteral("Er zijn nog dossiers die gekopieerd moeten worden naar de lokale omgeving!"))
                + kCrLf + translatedText(m_state.glbTranslate.get(), QStringLiteral("Wilt u dit nu uitvoeren?")),
            int(prompt::YesNoCancel) | int(prompt::Question),
            translatedText(m_state.glbTranslate.get(), QStringLiteral("Bevestigen kopieren dossiers")));
        if (answer == prompt::Cancel)
            return false;
        if (answer == prompt::Yes) {
            copy = true;
        } else {
            const int keep = prompts.msgBox(
                translatedText(
                    m_state.glbTranslate.get(),
                    QStringLiteral("Wilt u de lijst met geselecteerde dossiers opslaan om deze de volgende keer te "
                                   "kunnen kopieren?")),
                int(prompt::YesNoCancel) | int(prompt::Question),
                translatedText(m_state.glbTranslate.get(),
                               QStringLiteral("Bevestigen opslaan lijst te kopieren dossiers")));
            if (keep == prompt::Cancel)
                return false;
            if (keep == prompt::Yes)
                m_host.fncSaveCopyList();
            m_host.releaseCopyList();
            // Let go of: the stored list goes as well (the list is kept
            // stored while the program runs, so that no mark is lost).
            if (keep == prompt::No)
                m_host.fncSaveCopyList();
        }
    }
    if (copy)
        m_host.fncCopyDossiersToLocal();
    releaseAll();
    return true;
}

void ShutDown::keepWaitingDocuments()
{
    // What a start-up that ended early never took stays listed: the
    // terminate leaves whatever the list names.
    if (m_state.glbWaitingFiles.isEmpty())
        return;
    // Kept on the list from the moment each was handed over; a last try
    // for one whose listing failed then.
    if (const DbError failed = WaitingDocuments::fncRecord(m_state.glbWaitingFiles); failed.isError())
        qCWarning(lcShutDown).noquote() << "The next start will not know the documents that wait:" << failed.text();
    const QStringList listed = WaitingDocuments::fncRecorded();
    for (const QString &file : std::as_const(m_state.glbWaitingFiles)) {
        const QString real = QFileInfo(file).canonicalFilePath();
        const bool kept = listed.contains(QDir::cleanPath(QFileInfo(file).absoluteFilePath()));
        if (kept)
            qCWarning(lcShutDown).noquote()
                << "The program ends; a document that waits to be stored stays where it is and waits again at the "
                   "next start:"
                << file;
        else
            qCWarning(lcShutDown).noquote()
                << "The program ends; a document that waits to be stored stays where it is, but the next start "
                   "does not know it:"
                << file;
        if (!real.isEmpty())
            m_kept << real;
    }
}

void ShutDown::releaseAll()
{
    // The program ends either way; a share that stays connected is the
    // system's to drop, and the disconnect logs why it failed.
    if (m_state.glbUseConnection)
        (void)m_share.fncDisconnectNetworkShare();
    if (m_state.glbConnection.isOpen())
        m_state.glbConnection.close();
    m_state.glbConnection = DbConnection();
    m_state.glbUserAuth.reset();
    UserIdentity::instance().setDbConnection(DbConnection());
    m_host.releaseSharedWindows();
    if (m_state.glbTranslate) {
        m_state.glbTranslate->setDbConnection(DbConnection());
        m_state.glbTranslate.reset();
    }
}

void ShutDown::Form_Terminate()
{
    if (m_intake)
        m_intake->discardQueue();
    QString temp;
    if (FileHandling::fncGetTempPath(temp) == 0) {
        // Documents that still wait were let go by nobody: the person is
        // asked at a close, so these are left by an end of the session or
        // a start-up that did not finish.
        keepWaitingDocuments();
        // Whatever the list names stays, also what this program never
        // took into its memory (a hand-over still queued).
        DbError unread;
        for (const QString &file : WaitingDocuments::fncRecorded(&unread)) {
            const QString real = QFileInfo(file).canonicalFilePath();
            if (!real.isEmpty())
                m_kept << real;
        }
        // A list that cannot be read may name files here that nothing
        // else knows of: the folder is emptied at an ending that can read it.
        if (unread.isError())
            qCWarning(lcShutDown).noquote()
                << "The temporary folder is not emptied: the list of the documents that wait cannot be read:"
                << unread.text();
        // Files directly in the folder go; folders in it stay, and so do
        // the working copies another program of the user is writing.
        const QDir folder(temp);
        const QFileInfoList entries = unread.isError()
            ? QFileInfoList()
            : folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QFileInfo &entry : entries) {
            if (entry.fileName().startsWith(FileHandling::hiddenPrefix()) && !entry.isSymLink())
                continue;
            // What waits to be stored.
            if (!entry.isSymLink() && m_kept.contains(entry.canonicalFilePath()))
                continue;
            // What will not go now is tried again at the next ending.
            if (entry.isFile() || entry.isSymLink())
                (void)FileHandling::fncDeleteFile(entry.filePath());
        }
        FileHandling::fncSweepHiddenFiles(temp);
    }
    m_host.releaseSharedWindows();
    m_state.glbTranslate.reset();
    if (m_companions)
        m_companions->stopStarted();
}

void ShutDown::endCleanly()
{
    releaseAll();
    Form_Terminate();
}
