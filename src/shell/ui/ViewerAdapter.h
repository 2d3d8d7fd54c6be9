#pragma once

#include "SharedWindows.h"

#include <QPointer>

class frmViewer;

// The viewer window as the command interpreter drives it. The window is
// let go as soon as nobody can see it: when the user closes it, when the
// document went to the desktop's program instead, and when the adapter is
// unloaded or goes.
class ViewerAdapter final : public ViewerWindow {
public:
    ViewerAdapter();
    ~ViewerAdapter() override;

    // The window; nullptr once it has gone.
    frmViewer *form() const;

    void setAllowMultipleDocScroll(bool prmAllow) override;
    void setContext(const AppContext &prmContext) override;
    bool ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition, int prmPageNr,
                  bool prmFirstPage, bool prmLastPage, bool prmUseDefaultProgram,
                  const QString &prmValueFile) override;
    void showWindow() override;
    void unload() override;
    bool isOpen() const override { return !m_form.isNull(); }

private:
    QPointer<frmViewer> m_form;
};
