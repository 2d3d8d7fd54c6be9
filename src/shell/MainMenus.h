#pragma once

#include "DbConnection.h"

#include <QString>

class clsTranslate;
class clsUserAuth;

// The rights the main window's menus follow, asked in this order. Every
// right counts as granted while rights are not in use.
struct MenuRights {
    bool ReadEditRights = true;  // "Rechten"
    bool EditSettings = true;    // "Instellingen scanmodule"
    bool ReadDossierType = true; // "Instellingen"
    bool ReadDossiers = true;    // "Open", the recent dossiers, cabinet clicks
    bool CreateDossiers = true;  // "Nieuw"

    static MenuRights fncRead(const clsUserAuth *prmUserAuth);
};

// The two notices of the status bar that take turns every two seconds:
// documents waiting to be stored, and dossiers waiting for the local copy.
class PanelNotices {
public:
    static constexpr int kInterval = 2000;

    enum class Picture { None, Computer, Page };
    struct Notice {
        Picture picture = Picture::None;
        QString text;
        // The tooltip is only replaced by a notice; an empty panel keeps
        // the last one.
        bool newTooltip = false;
        QString tooltip;
    };

    // One tick: the phase turns, then the notice of that phase, if its
    // condition holds.
    Notice fncTick(bool prmDocumentsWaiting, bool prmDossiersToCopy, const clsTranslate *prmTranslate);
    qint32 glbPanelToggle = 0;
};

// Whether the window link starts, and for which outside applications.
struct WindowLinkStart {
    bool start = false;
    bool useDare = false;
    bool useMedicom = false;

    // From the shared settings Connect/DARE and Connect/Medicom and the
    // user's setting OpenViaWindow.
    static WindowLinkStart fncRead(const DbConnection &prmDbConnection, const QString &prmOpenViaWindow);
};

// What Help opens. A machine may name its own address in the INI file next
// to the program (section [settings], key HelpAddress); otherwise it is the
// guide to the windows that ships beside the program, in prmProgramFolder:
// help/guide-en.html for language 2 (English), help/guide-nl.html for the
// others. The address comes back in prmAddress. 0, or ENOENT when the guide
// is not there (prmAddress then names where it was looked for).
qint32 fncHelpAddress(const QString &prmIniPath, const QString &prmProgramFolder, qint32 prmLanguage,
                      QString &prmAddress);
