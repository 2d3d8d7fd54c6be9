/*
 * Turns rights, settings and files into plain values that tell the main window what its menus,
 * status bar, window link and Help should do. The parts do not depend on one another and take
 * their input as arguments. Only PanelNotices keeps something between calls, namely which of its
 * two notices has the turn.
 */
#include "MainMenus.h"

#include "ModUserAuth.h"
#include "PrivateProfile.h"
#include "SimpelFunc.h"
#include "clsSettings.h"
#include "clsTranslate.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cmath>

MenuRights MenuRights::fncRead(const clsUserAuth *prmUserAuth)
{
    MenuRights rights;
    rights.ReadEditRights = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("ReadEditRights"));
    rights.EditSettings = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("EditSettings"));
    rights.ReadDossierType = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("ReadDossierType"));
    rights.ReadDossiers = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("ReadDossiers"));
    rights.CreateDossiers = ModUserAuth::fncHasRight(prmUserAuth, QStringLiteral("CreateDossiers"));
    return rights;
}

PanelNotices::Notice PanelNotices::fncTick(bool prmDocumentsWaiting, bool prmDossiersToCopy,
                                           const clsTranslate *prmTranslate)
{
    // The phase starts at 0 and turns before it is used, so the first tick is the documents' turn
    // (1) and the second the dossiers' (0). A turn whose condition fails is not passed to the
    // other notice: it returns an empty one.
    glbPanelToggle = (glbPanelToggle + 1) % 2;
    Notice notice;
    if (glbPanelToggle == 1 && prmDocumentsWaiting) {
        notice.picture = Picture::Page;
        notice.text = translatedText(prmTranslate, QStringLiteral("Er zijn nog documenten om op te bergen"));
        notice.newTooltip = true;
        notice.tooltip = translatedText(prmTranslate, QStringLiteral("Open een dossier om de documenten op te bergen"));
    }
    if (glbPanelToggle == 0 && prmDossiersToCopy) {
        notice.picture = Picture::Computer;
        notice.text = translatedText(prmTranslate,
                                     QStringLiteral("Er staan dossiers gereed om te kopieren naar de lokale omgeving"));
        notice.newTooltip = true;
        notice.tooltip = translatedText(prmTranslate, QStringLiteral("Klik om de dossiers te kopieren"));
    }
    return notice;
}

namespace {

// The settings window writes "1" or "0"; "True" and "False" are read as
// such, and anything else counts as not in use.
bool asBoolean(const QString &value)
{
    const QString trimmed = value.trimmed();
    if (trimmed.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // Numbers count by value: "-1" and "2" are in use, "0.0" is not. Empty text or a word such as
    // "yes" fails to convert and gives false.
    const double number = trimmed.toDouble(&ok);
    return ok && number != 0;
}

} // namespace

WindowLinkStart WindowLinkStart::fncRead(const DbConnection &prmDbConnection, const QString &prmOpenViaWindow)
{
    WindowLinkStart link;
    QString value = QStringLiteral("0");
    {
        clsSettings settings;
        settings.setDbConnection(prmDbConnection);
        // Medicom is only asked for when DARE is off, so useDare and useMedicom are never both
        // true.
        settings.GetSetting(QStringLiteral("Connect"), QStringLiteral("DARE"), value, true);
        link.useDare = asBoolean(value);
        // The Medicom key is read into the same value, which keeps DARE's
        // when Medicom is absent.
        if (!link.useDare) {
            settings.GetSetting(QStringLiteral("Connect"), QStringLiteral("Medicom"), value, true);
            link.useMedicom = asBoolean(value);
        }
    }
    // Rounded before the comparison, so 1.4 counts as 1; a half goes to the even number in the
    // default rounding mode, so 0.5 becomes 0 and does not start the link.
    const double openVia = std::nearbyint(SimpelFunc::fncVal(prmOpenViaWindow));
    // By now value holds the text of the last key that was read: DARE "0" followed by Medicom "1"
    // starts the link, whatever the user's own setting says.
    link.start = openVia == 1 || value == QLatin1String("1");
    return link;
}

qint32 fncHelpAddress(const QString &prmIniPath, const QString &prmProgramFolder, qint32 prmLanguage,
                      QString &prmAddress)
{
    if (QFileInfo(prmIniPath).isFile()) {
        const QString named = PrivateProfile(prmIniPath).value(QStringLiteral("settings"), QStringLiteral("HelpAddress")).trimmed();
        if (!named.isEmpty()) {
            // A named address is handed back trimmed but not checked for existence; ENOENT
            // concerns only the guide. A missing INI file or a blank key falls through to the
            // guide.
            prmAddress = named;
            return 0;
        }
    }
    // The screens speak English in English and Dutch otherwise (the German
    // and French texts are mostly Dutch still): the guide follows them.
    const QString page = prmLanguage == 2 ? QStringLiteral("guide-en.html") : QStringLiteral("guide-nl.html");
    // Filled in before the existence test, so that the caller can name the place on failure too.
    // Language 0, for example, gives help/guide-nl.html below the program folder.
    prmAddress = QDir(prmProgramFolder).absoluteFilePath(QStringLiteral("help/") + page);
    return QFileInfo(prmAddress).isFile() ? 0 : ENOENT;
}
