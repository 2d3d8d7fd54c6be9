#pragma once

#include "SharedWindows.h"

#include <memory>

class PromptService;
class frmProcessCopyToLocal;

// The copy to the local database as the main window drives it: made at
// shut-down (or by "copy now"), set up, shown modally, and asked afterwards
// whether everything was copied, so that the list is kept otherwise.
class CopyToLocalAdapter final : public CopyToLocalWindow {
public:
    explicit CopyToLocalAdapter(PromptService &prmPrompts);
    ~CopyToLocalAdapter() override;

    frmProcessCopyToLocal *form() const { return m_form.get(); }

    void setContext(const AppContext &prmContext) override;
    void setDossiersToCopy(const QList<clsDossierToCopy> &prmDossiers) override;
    void setDbName(const QString &prmDbName) override;
    [[nodiscard]] qint32 fncCopyDossiers() override;
    void showModal() override;
    bool copiedAll() const override;

private:
    std::unique_ptr<frmProcessCopyToLocal> m_form;
};
