#pragma once

#include "SharedWindows.h"

#include <memory>

class frmFileSettings;

// The settings window as the main window opens it: made anew for each
// use, set up in the opener's order and shown modally.
class FileSettingsAdapter final : public SettingsWindow {
public:
    FileSettingsAdapter();
    explicit FileSettingsAdapter(std::unique_ptr<frmFileSettings> form);
    ~FileSettingsAdapter() override;

    frmFileSettings *form() const { return m_form.get(); }

    void setGlbRegAppl(const QString &prmAppl) override;
    void setGlbRegSection(const QString &prmSection) override;
    void setContext(const AppContext &prmContext) override;
    void setGlbWorkLocal(bool prmWorkLocal) override;
    void setAllowCreate(bool prmAllow) override;
    void setAllowDelete(bool prmAllow) override;
    void setAllowUpdate(bool prmAllow) override;
    void showModal() override;

private:
    std::unique_ptr<frmFileSettings> m_form;
};
