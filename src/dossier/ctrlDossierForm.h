#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DossierWindow.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class clsTranslate;
class clsUserAuth;

// One open dossier, without a face of its own: it makes and owns the
// dossier window, hands it what it was given, relays the window's events
// with its own dossier id in front, and closes the window when asked.
//
// The main window keeps one per open dossier and removes it (with
// deleteLater) when it raises EvUnload; the local copy keeps one hidden
// instance for every dossier it copies.
class ctrlDossierForm final : public QObject, public DossierWindowEvents {
    Q_OBJECT
    // Kept with the control by its host.
    Q_PROPERTY(qint32 Id READ Id WRITE setId)
    Q_PROPERTY(qint32 LongId READ longId WRITE setLongId)
    Q_PROPERTY(qint32 ExternalDossierId READ ExternalDossierId WRITE setExternalDossierId)
    Q_PROPERTY(bool ExServerActive READ ExServerActive WRITE setExServerActive)

public:
    // Makes the dossier window; the program's makes frmDossier.
    using WindowFactory = std::function<DossierWindow *()>;

    explicit ctrlDossierForm(WindowFactory factory, QObject *parent = nullptr);
    ~ctrlDossierForm() override;

    // What the dossier window is given when it opens.
    void setContext(const AppContext &prmContext) { lclContext = prmContext; }
    clsTranslate *Translate() const { return lclContext.translate; }
    void setExternalDossierId(qint32 prmId) { lclExternalDossierId = prmId; }
    qint32 ExternalDossierId() const { return lclExternalDossierId; }
    void setExServerActive(bool prmActive) { lclExServerActive = prmActive; }
    bool ExServerActive() const { return lclExServerActive; }
    void setId(qint32 prmId) { lclId = prmId; }
    qint32 Id() const { return lclId; }
    // The dossier's RefId; 0 asks for a new dossier, and holds its RefId
    // once OpenDossier made it.
    void setLongId(qint32 prmLongId) { lclLongId = prmLongId; }
    qint32 longId() const { return lclLongId; }
    QString DossierStatus() const { return lclDossierStatus; }
    void setDossierStatus(const QString &prmStatus) { lclDossierStatus = prmStatus; }
    // The open window's dossier description; empty without a window.
    QString Description() const;
    void setAllowCopyToLocal(bool prmAllow) { lclAllowCopyToLocal = prmAllow; }
    bool AllowCopyToLocal() const { return lclAllowCopyToLocal; }
    void setWorkLocal(bool prmWorkLocal) { lclWorkLocal = prmWorkLocal; }
    bool WorkLocal() const { return lclWorkLocal; }
    void setDossierType(const QString &prmType) { lclDossierType = prmType; }
    QString DossierType() const { return lclDossierType; }
    DbConnection dbConnection() const { return lclContext.connection; }
    clsUserAuth *UserAuth() const { return lclContext.userAuth; }

    // The window's events; the window calls them, hosts do not.
    void glbDossierForm_OpenDossier(qint32 DossierId, const QString &DossierType) override;
    void glbDossierForm_EvOpenDossier(const QString &prmKey, const QString &prmType) override;
    void glbDossierForm_fncGotFocus(qint32 DossierId, const QString &DossierType,
                                    const QString &DossierDescription) override;
    void glbDossierForm_MarkDossierForCopy(qint32 DossierId, const QString &DossierType,
                                           const QString &DossierDescription) override;
    void glbDossierForm_Unload() override;

    // Brings the window back from minimized and gives it the focus: 0.
    qint32 SetFocus();
    // Makes the window, hands it the values set so far and opens the
    // dossier in it, hidden: 0; -1 when no window could be had.
    qint32 OpenDossier(const QString &prmTabToOpen = QString());
    // Shows the window: 0.
    qint32 Show();
    // Closes the window and lets go of it: 0. -1 when the window refused
    // to close: the control keeps it, and nothing was relayed.
    qint32 Hide();
    // Stores files into the open dossier's current tab; -1 without a window,
    // DossierWindow::kNoDocumentTab while the window shows no tab of
    // documents (it took nothing). *prmNotStored gets the files of Data
    // that were not stored.
    qint32 fncStoreDocuments(const QStringList &Data, const QString &IntoDescription = QString(),
                             bool prmRenameDocs = false, QStringList *prmNotStored = nullptr);
    // Whether the window shows a tab of documents; false without a window.
    bool fncShowsDocumentTab() const { return lclWindow && lclWindow->fncShowsDocumentTab(); }
    // Copies the open dossier's documents into a folder; -1 without a window.
    qint32 CopyTolocal(const QString &prmDocumentPath);

    // The window held, nullptr while none is open.
    DossierWindow *glbDossierForm() const { return lclWindow; }

Q_SIGNALS:
    // Every event carries the control's dossier id (longId) as Id.
    void EvOpenDossier(qint32 Id, qint32 DossierId, const QString &DossierType);
    void EvfncGotFocus(qint32 Id, qint32 DossierId, const QString &DossierType, const QString &DossierDescription);
    void EvUnload(qint32 Id);
    void EvMarkDossierForCopy(qint32 Id, qint32 DossierId, const QString &DossierType,
                              const QString &DossierDescription);

private:
    // Lets go of the window; it deletes itself when its own work is done.
    void letGo();

    WindowFactory lclFactory;
    DossierWindow *lclWindow = nullptr;
    AppContext lclContext;
    QString lclDossierType;
    QString lclDossierStatus;
    qint32 lclId = 0;
    qint32 lclLongId = 0;
    qint32 lclExternalDossierId = 0;
    bool lclExServerActive = false;
    bool lclAllowCopyToLocal = false;
    bool lclWorkLocal = false;
};
