#pragma once

#include "SharedWindows.h"

#include <memory>

class frmRights;

// The rights window as the main window opens it: made anew for each use,
// set up in the opener's order and shown modally.
class RightsAdapter final : public RightsWindow {
public:
    RightsAdapter();
    ~RightsAdapter() override;

    frmRights *form() const { return m_form.get(); }

    void setContext(const AppContext &prmContext) override;
    void showModal() override;

private:
    std::unique_ptr<frmRights> m_form;
};
