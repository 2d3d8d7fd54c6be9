#pragma once

#include "LazyForm.h"
#include "SharedWindows.h"

#include <QMetaObject>

#include <memory>

class PromptService;
class frmDistributionContainer;
class frmWorkLoad;

// The workload window as the main window drives it: made once, when it is
// first filled or shown, refilled for each use, its request to open a
// dossier handed on.
class WorkLoadAdapter final : public WorkLoadWindow {
public:
    explicit WorkLoadAdapter(PromptService &prmPrompts);
    ~WorkLoadAdapter() override;

    frmWorkLoad *form() const;

    void ClearTypes() override;
    void RedimTypes(qint32 prmCount) override;
    void AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmTypeId) override;
    void setContext(const AppContext &prmContext) override;
    void setGlbRegAppl(const QString &prmAppl) override;
    void setGlbRegSection(const QString &prmSection) override;
    void FillForm() override;
    void showWindow() override;
    void setOpenDossier(OpenDossierRequest prmRequest) override;

private:
    enum Waiting { Context, Request };

    LazyForm<frmWorkLoad> m_form;
    QMetaObject::Connection m_request;
};

// The postboxes window as the main window drives it, made when it is first
// opened.
class PostboxesAdapter final : public PostboxesWindow {
public:
    explicit PostboxesAdapter(PromptService &prmPrompts);
    ~PostboxesAdapter() override;

    frmDistributionContainer *form() const;

    void setContext(const AppContext &prmContext) override;
    void setGlbRegAppl(const QString &prmAppl) override;
    void setGlbRegSection(const QString &prmSection) override;
    [[nodiscard]] qint32 OpenObject() override;
    void PaintForm() override;
    void showWindow() override;
    void CloseObject() override;
    void setOpenDossier(OpenDossierRequest prmRequest) override;

private:
    enum Waiting { Context, RegAppl, RegSection, Request };

    LazyForm<frmDistributionContainer> m_form;
    QMetaObject::Connection m_request;
};
