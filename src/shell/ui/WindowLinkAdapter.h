#pragma once

#include "ApplicationLinks.h"
#include "ControlInspector.h"
#include "SharedWindows.h"
#include "WindowSystem.h"

#include <memory>

class frmOpenFromWindow;

// The window link's icon as the main window drives it: made anew each
// time the link starts, shown, and unloaded when it goes.
class WindowLinkAdapter final : public WindowLinkWindow {
public:
    explicit WindowLinkAdapter(WindowSystem &prmWindows = WindowSystem::instance(),
                               ControlInspector &prmInspector = ControlInspector::instance());
    ~WindowLinkAdapter() override;

    frmOpenFromWindow *form() const { return m_form.get(); }

    void ClearTypes() override;
    void RedimTypes(qint32 prmCount) override;
    void AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmTypeId) override;
    void setGlbRegAppl(const QString &prmAppl) override;
    void setGlbRegSection(const QString &prmSection) override;
    void setGlbDbConnection(const DbConnection &prmDbConnection) override;
    void setTranslate(clsTranslate *New_Translate) override;
    void setUseMedicom(bool prmUse) override;
    void setUseDare(bool prmUse) override;
    void showWindow() override;
    void hideWindow() override;
    void setOpenDossier(std::function<void(const QString &prmType, const QString &prmSearchFor)> prmRequest) override;

private:
    std::unique_ptr<frmOpenFromWindow> m_form;
};

// The same icon in recording mode, for the settings window's
// application-link page: never shown, it hands over the capture of the
// window the pointer rests on.
class ScreenRecorderAdapter final : public ScreenRecorder {
public:
    explicit ScreenRecorderAdapter(WindowSystem &prmWindows = WindowSystem::instance(),
                                   ControlInspector &prmInspector = ControlInspector::instance());
    ~ScreenRecorderAdapter() override;

    frmOpenFromWindow *form() const { return m_form.get(); }

    void start(const QString &prmRegAppl, const QString &prmRegSection, const DbConnection &prmDbConnection,
               clsTranslate *prmTranslate, const QString &prmType, const QString &prmDescription,
               qint32 prmTypeId) override;
    void waitAgain() override;
    void setFormSelected(std::function<void(qint32, const QList<clsScreenSetting> &)> prmFormSelected) override;

private:
    std::unique_ptr<frmOpenFromWindow> m_form;
};
