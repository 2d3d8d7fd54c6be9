#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "DossierWindow.h"
#include "MainState.h"
#include "SharedWindows.h"
#include "clsDossierToCopy.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class PromptService;
class Cabinets;
class clsTranslate;
class clsUserAuth;

// What an open dossier's control reports to the hub; every event carries
// the control's index in front.
class DossierControlEvents {
public:
    virtual ~DossierControlEvents() = default;
    virtual void EvOpenDossier(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType) = 0;
    virtual void EvfncGotFocus(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType,
                               const QString &DossierDescription) = 0;
    virtual void EvUnload(qint32 prmIndex, qint32 Id) = 0;
    virtual void EvMarkDossierForCopy(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType,
                                      const QString &DossierDescription) = 0;
};

// One open dossier as the hub drives it: the invisible control that owns
// the dossier's window. The program's is the dossier control over the
// dossier window; tests put a fake in its place.
class DossierControl {
public:
    virtual ~DossierControl() = default;

    // Where the events go, with the index they carry.
    virtual void setEvents(DossierControlEvents *prmEvents, qint32 prmIndex) = 0;

    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void setExServerActive(bool prmActive) = 0;
    virtual void setLongId(qint32 prmLongId) = 0;
    virtual qint32 longId() const = 0;
    virtual void setDossierType(const QString &prmType) = 0;
    virtual void setExternalDossierId(qint32 prmId) = 0;
    virtual void setAllowCopyToLocal(bool prmAllow) = 0;
    virtual void setWorkLocal(bool prmWorkLocal) = 0;
    virtual void setDossierStatus(const QString &prmStatus) = 0;

    // 0 when the dossier's window was made and the dossier opened in it.
    virtual qint32 OpenDossier(const QString &prmTabToOpen) = 0;
    virtual qint32 Show() = 0;
    // Closes the window through its own closing (the cover sheet stores
    // the placement, or offers to delete an unfilled new dossier): 0, or
    // -1 when the window stayed open.
    virtual qint32 Hide() = 0;
    virtual qint32 SetFocus() = 0;
    // Stores files into the open dossier; -1 when it holds no window,
    // DossierWindow::kNoDocumentTab when it shows no tab of documents (it
    // said so and took nothing). prmNotStored gets the files of Data that
    // were not stored, as Data names them.
    virtual qint32 fncStoreDocuments(const QStringList &Data, const QString &IntoDescription, bool prmRenameDocs,
                                     QStringList &prmNotStored) = 0;
    // Whether the dossier's window shows a tab of documents now.
    virtual bool ShowsDocumentTab() const = 0;
    virtual QString Description() const = 0;
};

// Makes the control of the element with this index; null when none can be
// had.
using DossierControlFactory = std::function<std::unique_ptr<DossierControl>(qint32 prmIndex)>;

// The main window's dossier hub without its windows: the one routine every
// road that opens a dossier ends in, the open dossiers' controls and their
// events, the recently used dossiers of the Dossier menu and the list of
// dossiers marked for the local copy.
class DossierHub final : public DossierControlEvents, public SearchWindowEvents {
public:
    // What the hub asks of the main window's faces.
    struct Seams {
        DossierControlFactory makeControl;
        // One entry of the Dossier menu's recent dossiers (1 to 10).
        std::function<void(qint32 prmIndex, bool prmVisible, const QString &prmCaption)> showMruEntry;
        // The busy pointer on (true) and off.
        std::function<void(bool prmBusy)> busyPointer;
        // The search of a cabinet for a type key, with a text to search for.
        std::function<void(const QString &prmType, const QString &prmSearchFor, bool prmShow)> typeSearch;
        // Makes the window that copies dossiers to the local database.
        std::function<std::unique_ptr<CopyToLocalWindow>()> copyToLocal;
    };

    static constexpr qint32 kMruEntries = 10;
    // What fncOpenDossier answers when it opened nothing.
    static constexpr qint32 kNotOpened = -1;

    // The state and the cabinets are the main window's and outlive the hub;
    // its questions and messages go to prmPrompts, the main window's.
    DossierHub(MainState &prmState, const Cabinets &prmCabinets, PromptService &prmPrompts, Seams prmSeams = Seams());
    ~DossierHub() override;

    void setSeams(Seams prmSeams) { m_seams = std::move(prmSeams); }
    void setPromptService(PromptService &prmPrompts) { m_prompts = &prmPrompts; }

    // Opens a dossier window (prmId 0: a new dossier of the type) on the
    // tab asked for, or brings an open one forward as the user's policy
    // says: 1 when an open window was brought forward, 0 when one opened,
    // kNotOpened when none did (a dossier that does not exist is refused,
    // and never enters the recent list); fncWhyNotOpened then says why, and
    // the user was told unless refusals are quiet.
    qint32 fncOpenDossier(qint32 prmId, const QString &prmType, const QString &prmTabToOpen,
                          const QString &prmStatus);
    QString fncWhyNotOpened() const { return m_whyNotOpened; }
    // While set, a refusal is kept for fncWhyNotOpened but not said: the
    // caller says it (a command tells its sender first).
    void setQuietRefusals(bool prmQuiet) { m_quietRefusals = prmQuiet; }
    // The dossier's outside number, 0 when there is none.
    qint32 fncGetExternalDossierId(qint32 prmRefId, qint32 prmTypeId) const;
    // TypeId of a type key (exact), 0 when no cabinet has it.
    qint32 fncGetTypeId(const QString &prmType) const;

    // The recently used dossiers.
    void fncAddToMRU(const QString &prmId, const QString &prmType, const QString &prmDescription);
    void fncFillMRU();
    // A click on mnuMRU(prmIndex).
    void mnuMRU_Click(qint32 prmIndex);

    // The copy list.
    void fncLoadCopyList();
    void fncSaveCopyList();
    void fncCopyDossiersToLocal();
    void releaseCopyList() { m_glbDossiersToCopy.clear(); }
    const QList<clsDossierToCopy> &glbDossiersToCopy() const { return m_glbDossiersToCopy; }

    // Closes every open dossier window as its close button would, for the
    // end of the session: true when none is left open (a window whose
    // person kept it open stays, and so does the program).
    bool fncCloseAll();

    // Whether the waiting documents are being offered now: their question
    // is open or their store runs.
    bool fncOffering() const { return m_offering; }
    // While the session ends nobody is there to answer: a dossier window
    // that gets the focus is offered nothing.
    void setSessionEnding(bool prmEnding) { m_sessionEnding = prmEnding; }

    // The indices of the open dossiers' controls, in the order loaded.
    QList<qint32> glbOpenDossiers() const;
    qint32 openDossierCount() const { return qint32(m_controls.size()); }
    DossierControl *ctrlDossierForm(qint32 prmIndex) const;
    qint32 glbDossierFormCount() const { return m_state.glbDossierFormCount; }

    // Events of the dossier controls.
    void EvOpenDossier(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType) override;
    void EvfncGotFocus(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType,
                       const QString &DossierDescription) override;
    void EvUnload(qint32 prmIndex, qint32 Id) override;
    void EvMarkDossierForCopy(qint32 prmIndex, qint32 Id, qint32 DossierId, const QString &DossierType,
                              const QString &DossierDescription) override;

    // Events of the shared windows.
    void glbSearchForm_RecordSelected(const QString &prmId, const QString &prmType) override;
    void glbSearchForm_NewRequest(const QString &prmType) override;
    void glbSearchForm_MarkForCopy(const QString &prmId, const QString &prmType) override;
    void glbSearchFiles_OpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTabName);
    void glbWorkLoad_EvOpenDossier(const QString &prmKey, const QString &prmType, const QString &prmTab);
    void glbDistributionContainer_EvOpenDossier(const QString &prmKey, const QString &prmType);
    void glbOpenFromWindow_OpenDossier(const QString &prmType, const QString &prmSearchFor);

    // The id a key handed over as text stands for: the number its leading
    // digits make, rounded; 0 when it names no dossier.
    static qint32 fncKeyToId(const QString &prmKey);

private:
    // Opens the dossier a key names; a key that names none opens nothing.
    qint32 fncOpenDossierByKey(const QString &prmKey, const QString &prmType, const QString &prmTabToOpen);
    // Whether the dossier may be opened as one of the type: an existing one
    // only when it is of that type; and while rights are in use, only when
    // the user may open (or, for a new dossier, create) dossiers of the
    // type, as the menus and cabinets let him. Said to the user when not.
    bool fncMayOpenDossier(qint32 prmId, const QString &prmType) const;
    // Whether the rows that carry the internal id are of the type.
    enum class OwnType { Named, Other, NoDossier, Unknown };
    OwnType fncDossierOwnType(qint32 prmId, const QString &prmType) const;
    // Says why a dossier is not opened, and keeps it for the caller: false.
    bool fncRefuse(const QString &prmText, const QStringList &prmValues) const;
    void fncMarkForCopy(const clsDossierToCopy &prmDossier);
    // Lets go of a control; its window is gone or never came.
    void unloadControl(qint32 prmIndex);
    QString mruValue(const QString &prmKey) const;
    bool saveMruValue(const QString &prmKey, const QString &prmValue) const;

    MainState &m_state;
    const Cabinets &m_cabinets;
    PromptService *m_prompts;
    Seams m_seams;
    std::map<qint32, std::unique_ptr<DossierControl>> m_controls;
    // Set while the waiting documents are offered: the question and the
    // store let events through, and a focus that comes back meanwhile must
    // not offer (and store) the same documents again.
    bool m_offering = false;
    bool m_sessionEnding = false;
    // Why the last dossier asked for did not open.
    mutable QString m_whyNotOpened;
    bool m_quietRefusals = false;
    // The control that was given the documents while its window showed no
    // tab of documents: it is not asked again until it shows one.
    qint32 m_waitsForTab = 0;
    // Waiting documents a dossier's store did not store, with the control
    // that refused them: they are offered to the next dossier, not to that
    // one again as its focus comes back.
    QHash<QString, qint32> m_notStoredBy;
    QList<clsDossierToCopy> m_glbDossiersToCopy;
};
