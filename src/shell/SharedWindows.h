#pragma once

#include "DbConnection.h"
#include "clsField.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class clsTranslate;
class clsUserAuth;

// The windows of other parts of the program that the main window opens, as
// the main window drives them. Each window, or a small adapter over it,
// implements its interface; the main program hands the main window a
// factory for each that exists. Where a factory is missing the main window
// says that the function is not part of this version.

// The dossier search window of one cabinet, made once and prepared anew
// for each type.
class SearchWindow {
public:
    virtual ~SearchWindow() = default;
    virtual void setDbConnection(const DbConnection &prmNewDbCon) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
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
    virtual void hideWindow() = 0;
    virtual qint32 fncStartSearch() = 0;
};

// The document search over all dossiers, and the list of documents that
// belong to no dossier: shared windows that are only shown again.
class DocumentListWindow {
public:
    virtual ~DocumentListWindow() = default;
    virtual void setDbConnection(const DbConnection &prmDbConnection) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
    virtual void showWindow() = 0;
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
    virtual void setDbConnection(const DbConnection &prmDbConnection) = 0;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
    virtual void FillForm() = 0;
    virtual void showWindow() = 0;
};

// The postboxes window.
class PostboxesWindow {
public:
    virtual ~PostboxesWindow() = default;
    virtual void setDbConnection(const DbConnection &prmDbConnection) = 0;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
    virtual void setUserAuth(clsUserAuth *prmUserAuth) = 0;
    virtual qint32 OpenObject() = 0;
    virtual void PaintForm() = 0;
    virtual void showWindow() = 0;
    virtual void CloseObject() = 0;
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
};

// The settings window, made anew for each use and shown modally.
class SettingsWindow {
public:
    virtual ~SettingsWindow() = default;
    virtual void setGlbRegAppl(const QString &prmAppl) = 0;
    virtual void setGlbRegSection(const QString &prmSection) = 0;
    virtual void setDbConnection(const DbConnection &prmDbConnection) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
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
    virtual void setUserAuth(clsUserAuth *prmUserAuth) = 0;
    virtual void setTranslate(clsTranslate *New_Translate) = 0;
    virtual void setDbConnection(const DbConnection &prmDbConnection) = 0;
    virtual void showModal() = 0;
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
};

// Says that a function of the program is not part of this version.
void fncNotBuiltYet(const clsTranslate *prmTranslate, const QString &prmFunction);
