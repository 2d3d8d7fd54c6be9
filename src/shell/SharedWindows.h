#pragma once

#include "AppContext.h"
#include "DbConnection.h"
#include "clsDossierToCopy.h"
#include "clsField.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class clsTranslate;
class PromptService;

// The windows of other parts of the program that the main window opens, as
// the main window drives them. Each window, or a small adapter over it,
// implements its interface; the main program hands the main window a
// factory for each that exists. Where a factory is missing the main window
// says that the function is not part of this version.

// What the search window reports: a dossier was chosen, a new one asked
// for, dossiers marked for the local copy, or the search was cancelled.
class SearchWindowEvents {
public:
    virtual ~SearchWindowEvents() = default;
    virtual void glbSearchForm_RecordSelected(const QString &prmId, const QString &prmType) = 0;
    virtual void glbSearchForm_NewRequest(const QString &prmType) = 0;
    virtual void glbSearchForm_MarkForCopy(const QString &prmId, const QString &prmType) = 0;
    virtual void glbSearchForm_Cancel() { }
};

// A window of another part that asks for a dossier to be opened: by its
// key (the internal id as text), type key and the tab to show first.
using OpenDossierRequest = std::function<void(const QString &prmKey, const QString &prmType, const QString &prmTab)>;

// The dossier search window of one cabinet, made once and prepared anew
// for each type.
class SearchWindow {
public:
    virtual ~SearchWindow() = default;
    // Where the window's events go; nullptr: nowhere.
    virtual void setEvents(SearchWindowEvents *prmEvents) { Q_UNUSED(prmEvents) }
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    virtual void setAllowCopyToLocal(bool prmAllowCopyToLocal) = 0;
    virtual void setIdField(const QString &prmIdField) = 0;
    virtual void setDossierType(const QString &prmType) = 0;
    virtual void setDossierDescription(const QString &prmDescription) = 0;
    virtual void setFields(const QList<clsField> &prmFields) = 0;
    virtual void setAllowNew(bool prmAllowNew) = 0;
    virtual bool AllowNew() const = 0;
    virtual void PaintForm() = 0;
    virtual void setSearchString(const QString &prmSearchString) = 0;
    // Made visible, shown without being modal and given the focus.
    virtual void showWindow() = 0;
    virtual qint32 fncStartSearch() = 0;
};

// The document search over all dossiers, and the list of documents that
// belong to no dossier: shared windows that are only shown again.
class DocumentListWindow {
public:
    virtual ~DocumentListWindow() = default;
    // The translator is taken when it is another one; every connection
    // prepares the window anew.
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void showWindow() = 0;
    // The document search asks for a found document's dossier.
    virtual void setOpenDossier(OpenDossierRequest prmRequest) { Q_UNUSED(prmRequest) }
};

// A list of dossier types handed to a window one by one.
class TypeListWindow {
public:
    virtual ~TypeListWindow() = default;
    virtual void ClearTypes() = 0;
    virtual void RedimTypes(qint32 prmCount) = 0;
    virtual void AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmTypeId) = 0;
};

// The workload window: dossiers whose checklists are not complete.
class WorkLoadWindow : public TypeListWindow {
public:
    // The database and the translator; the workload asks no rights.
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    virtual void FillForm() = 0;
    virtual void showWindow() = 0;
    virtual void setOpenDossier(OpenDossierRequest prmRequest) { Q_UNUSED(prmRequest) }
};

// The postboxes window.
class PostboxesWindow {
public:
    virtual ~PostboxesWindow() = default;
    // The database, the translator and the rights, which the settings
    // entry follows whenever a context is handed over.
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    // 0, or the control's error number: the control has said why.
    [[nodiscard]] virtual qint32 OpenObject() = 0;
    virtual void PaintForm() = 0;
    virtual void showWindow() = 0;
    virtual void CloseObject() = 0;
    // Asks without a tab.
    virtual void setOpenDossier(OpenDossierRequest prmRequest) { Q_UNUSED(prmRequest) }
};

// The window link: the icon that opens the dossier of another
// application's window.
class WindowLinkWindow : public TypeListWindow {
public:
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    virtual void setGlbDbConnection(const DbConnection &prmDbConnection) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
    virtual void setUseMedicom(bool prmUse) = 0;
    virtual void setUseDare(bool prmUse) = 0;
    virtual void showWindow() = 0;
    virtual void hideWindow() = 0;
    // The dossier of a type that matches a text found in another window.
    virtual void setOpenDossier(std::function<void(const QString &prmType, const QString &prmSearchFor)> prmRequest)
    {
        Q_UNUSED(prmRequest)
    }
};

// The settings window, made anew for each use and shown modally.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    // The database, the translator (the window translates itself and loads
    // the types) and the user's rights object, which the pages of the
    // program's settings and the users tree follow.
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void setGlbWorkLocal(bool prmWorkLocal) = 0;
    virtual void setAllowCreate(bool prmAllow) = 0;
    virtual void setAllowDelete(bool prmAllow) = 0;
    virtual void setAllowUpdate(bool prmAllow) = 0;
    virtual void showModal() = 0;
};

// The rights window, made anew for each use and shown modally.
class RightsWindow {
public:
    virtual ~RightsWindow() = default;
    // The rights are read whenever a context with a database is handed
    // over.
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void showModal() = 0;
};

// The stand-alone window that shows one stored document.
class ViewerWindow {
public:
    virtual ~ViewerWindow() = default;
    // The first touch, before the connection: the window reads its
    // placement then.
    virtual void setAllowMultipleDocScroll(bool prmAllow) = 0;
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual bool ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition,
                          int prmPageNr, bool prmFirstPage, bool prmLastPage, bool prmUseDefaultProgram,
                          const QString &prmValueFile) = 0;
    // Shown without being modal.
    virtual void showWindow() = 0;
    // Closed and unloaded; the object may go afterwards.
    virtual void unload() = 0;
    // Whether the window is still there: the user has not closed it, and
    // its document did not go to the desktop's program instead.
    virtual bool isOpen() const = 0;
};

// The modal window that copies the dossiers marked for the local copy.
class CopyToLocalWindow {
public:
    virtual ~CopyToLocalWindow() = default;
    // The shared database, the translator and the rights the dossiers are
    // opened with.
    virtual void setContext(const AppContext &prmContext) = 0;
    virtual void setDossiersToCopy(const QList<clsDossierToCopy> &prmDossiers) = 0;
    virtual void setDbName(const QString &prmDbName) = 0;
    // 0; -1 when the copy cannot start: showModal then says why.
    [[nodiscard]] virtual qint32 fncCopyDossiers() = 0;
    virtual void showModal() = 0;
    // After showModal: every listed dossier and the database were copied.
    // Anything less (refused, cancelled, failed part-way) keeps the list.
    virtual bool copiedAll() const = 0;
};

// How the main program makes each of them; an empty one is a window this
// version lacks.
struct WindowFactories {
    std::function<std::unique_ptr<SearchWindow>()> search;
    std::function<std::unique_ptr<DocumentListWindow>()> searchFiles;
    std::function<std::unique_ptr<DocumentListWindow>()> wodFiles;
    std::function<std::unique_ptr<WorkLoadWindow>()> workLoad;
    std::function<std::unique_ptr<PostboxesWindow>()> distributionContainer;
    std::function<std::unique_ptr<WindowLinkWindow>()> openFromWindow;
    std::function<std::unique_ptr<SettingsWindow>()> fileSettings;
    std::function<std::unique_ptr<RightsWindow>()> rights;
    std::function<std::unique_ptr<ViewerWindow>()> viewer;
    std::function<std::unique_ptr<CopyToLocalWindow>()> copyToLocal;
};

// The shared windows of the main window, made once at start-up (the
// window link whenever it is (re)started) and released at shut-down.
struct SharedWindowSet {
    std::unique_ptr<SearchWindow> glbSearchForm;
    std::unique_ptr<DocumentListWindow> glbWodFiles;
    std::unique_ptr<WorkLoadWindow> glbWorkLoad;
    std::unique_ptr<DocumentListWindow> glbSearchFiles;
    std::unique_ptr<PostboxesWindow> glbDistributionContainer;
    std::unique_ptr<WindowLinkWindow> glbOpenFromWindow;
    // The viewer of the last document opened by a command.
    std::unique_ptr<ViewerWindow> glbViewer;
    // The viewers of earlier commands that may still be open.
    std::vector<std::unique_ptr<ViewerWindow>> glbEarlierViewers;
};

// Says that a function of the program is not part of this version.
void fncNotBuiltYet(PromptService &prmPrompts, const clsTranslate *prmTranslate, const QString &prmFunction);
