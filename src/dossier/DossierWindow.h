#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QString>
#include <QStringList>

class clsTranslate;
class clsUserAuth;

// What the dossier window reports to its owner, the dossier control. The
// window calls these where it raises its events.
class DossierWindowEvents {
public:
    virtual ~DossierWindowEvents() = default;

    // The window asks for another dossier to be opened.
    virtual void glbDossierForm_OpenDossier(qint32 DossierId, const QString &DossierType) = 0;
    // The document control handed up a dossier key to be opened.
    virtual void glbDossierForm_EvOpenDossier(const QString &prmKey, const QString &prmType) = 0;
    virtual void glbDossierForm_fncGotFocus(qint32 DossierId, const QString &DossierType,
                                            const QString &DossierDescription) = 0;
    virtual void glbDossierForm_MarkDossierForCopy(qint32 DossierId, const QString &DossierType,
                                                   const QString &DossierDescription) = 0;
    // The window closed: its cover sheet agreed.
    virtual void glbDossierForm_Unload() = 0;
};

// The dossier window as its owner, the dossier control, drives it: one
// window per open dossier, made by the control's factory, configured
// through these members before OpenDossier, shown by the owner (the window
// never shows itself) and unloaded by the owner or the user.
class DossierWindow {
public:
    virtual ~DossierWindow() = default;

    // Where the window reports; nullptr when nobody listens any more.
    virtual void setEvents(DossierWindowEvents *events) = 0;

    // The translator, the database and the user's rights; the owner hands
    // them over before OpenDossier and takes the database and the rights
    // back (an empty context but for the translator) once it lets go.
    virtual void setContext(const AppContext &prmContext) = 0;
    // The dossier's RefId; 0 asks for a new dossier, whose RefId DossierId
    // gives after OpenDossier.
    virtual void setDossierId(qint32 prmDossierId) = 0;
    virtual qint32 DossierId() = 0;
    virtual void setDossierType(const QString &prmNewType) = 0;
    virtual void setAllowCopyToLocal(bool prmNewAllowCopyToLocal) = 0;
    virtual void setWorkLocal(bool prmWorkLocal) = 0;
    virtual void setDossierStatus(const QString &prmDossierStatus) = 0;
    virtual void setExternalDossierId(qint32 prmId) = 0;
    virtual void setExServerActive(bool prmExServerActive) = 0;

    // Opens the dossier (or makes the new one) and shows the tab named
    // prmTabToShow; the window stays hidden.
    virtual qint32 OpenDossier(const QString &prmTabToShow) = 0;
    // The cover sheet's dossier description.
    virtual QString Description() = 0;
    // What fncAddFiles answers while no tab of documents is shown: the
    // window said so and took nothing; once such a tab shows, it raises
    // fncGotFocus, so that its owner can offer the files again.
    static constexpr qint32 kNoDocumentTab = -2;
    // Stores files into the dossier's current tab; *prmNotStored gets those
    // of Data that were not stored (all of them when nothing was taken).
    virtual qint32 fncAddFiles(const QStringList &Data, const QString &IntoDescription, bool prmRenameDocs,
                               QStringList *prmNotStored) = 0;
    // Whether a tab of documents is shown, so that files can be stored now.
    virtual bool fncShowsDocumentTab() = 0;
    // Copies the dossier's documents into a folder.
    virtual qint32 CopyTolocal(const QString &prmDocumentPath) = 0;
    // A minimized window goes back to the normal state.
    virtual qint32 fncRestoreWhenMinimized() = 0;

    // Shows the window, modeless, in front and with the focus.
    virtual void Show() = 0;
    // Gives the window the focus.
    virtual void SetFocus() = 0;
    // Closes the window; false when it stayed open because its cover sheet
    // refused (the user keeps a new dossier that has no key yet).
    virtual bool Unload() = 0;
    // The owner lets go: the window deletes itself once its own work, such
    // as the closing that reported it, is done.
    virtual void Release() = 0;
};
