/*
 * Two adapters put the form frmOpenFromWindow behind the interfaces WindowLinkWindow and
 * ScreenRecorder, and each owns a form of its own. Types and settings pass straight to the form's
 * Logic(); the translator, showing and unloading go to the form itself. For the link, the main
 * window sets everything first and calls showWindow last, while the recorder does its filling in
 * one call, start. Results come back as signals of the logic, tied to the caller's std::function.
 */
#include "WindowLinkAdapter.h"

#include "frmOpenFromWindow.h"

WindowLinkAdapter::WindowLinkAdapter(WindowSystem &prmWindows, ControlInspector &prmInspector)
    : m_form(std::make_unique<frmOpenFromWindow>(prmWindows, prmInspector))
{
}

// Defaulted here and not in the header, where frmOpenFromWindow is only declared: std::unique_ptr
// needs the complete type to delete it.
WindowLinkAdapter::~WindowLinkAdapter() = default;

void WindowLinkAdapter::ClearTypes()
{
    m_form->Logic().ClearTypes();
}

void WindowLinkAdapter::RedimTypes(qint32 prmCount)
{
    m_form->Logic().RedimTypes(prmCount);
}

void WindowLinkAdapter::AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmTypeId)
{
    m_form->Logic().AddTypes(prmType, prmDescription, prmTypeId);
}

void WindowLinkAdapter::setGlbRegAppl(const QString &prmAppl)
{
    m_form->Logic().glbRegAppl = prmAppl;
}

void WindowLinkAdapter::setGlbRegSection(const QString &prmSection)
{
    m_form->Logic().glbRegSection = prmSection;
}

void WindowLinkAdapter::setGlbDbConnection(const DbConnection &prmDbConnection)
{
    m_form->Logic().glbDbConnection = prmDbConnection;
}

void WindowLinkAdapter::setTranslate(clsTranslate *New_Translate)
{
    m_form->setTranslate(New_Translate);
}

void WindowLinkAdapter::setUseMedicom(bool prmUse)
{
    m_form->Logic().setUseMedicom(prmUse);
}

void WindowLinkAdapter::setUseDare(bool prmUse)
{
    m_form->Logic().setUseDare(prmUse);
}

void WindowLinkAdapter::showWindow()
{
    m_form->showWindow();
}

void WindowLinkAdapter::hideWindow()
{
    m_form->Form_Unload();
}

void WindowLinkAdapter::setOpenDossier(std::function<void(const QString &, const QString &)> prmRequest)
{
    // The form is the connection's context, so the connection ends with the form. Each call adds a
    // connection beside earlier ones; the main window makes one call per adapter.
    QObject::connect(&m_form->Logic(), &OpenFromWindow::OpenDossier, m_form.get(),
                     [prmRequest](const QString &prmType, const QString &prmSearchFor) {
                         // Calling an empty std::function would throw, so an empty request is
                         // passed over.
                         if (prmRequest)
                             prmRequest(prmType, prmSearchFor);
                     });
}

ScreenRecorderAdapter::ScreenRecorderAdapter(WindowSystem &prmWindows, ControlInspector &prmInspector)
    : m_form(std::make_unique<frmOpenFromWindow>(prmWindows, prmInspector))
{
}

ScreenRecorderAdapter::~ScreenRecorderAdapter() = default;

void ScreenRecorderAdapter::start(const QString &prmRegAppl, const QString &prmRegSection,
                                  const DbConnection &prmDbConnection, clsTranslate *prmTranslate,
                                  const QString &prmType, const QString &prmDescription, qint32 prmTypeId)
{
    OpenFromWindow &logic = m_form->Logic();
    logic.glbRegAppl = prmRegAppl;
    logic.glbRegSection = prmRegSection;
    logic.glbDbConnection = prmDbConnection;
    m_form->setTranslate(prmTranslate);
    logic.ClearTypes();
    logic.RedimTypes(1);
    logic.AddTypes(prmType, prmDescription, prmTypeId);
    // A wait still running for an earlier screen starts again for this
    // one rather than stopping.
    if (logic.waiting())
        m_form->setUseForSetting(true);
    // On a form that is waiting, setUseForSetting(true) ends the wait. A running wait therefore
    // takes two calls, an idle form only this one.
    m_form->setUseForSetting(true);
}

void ScreenRecorderAdapter::waitAgain()
{
    // Without this test the call would stop a wait that is still running.
    if (!m_form->Logic().waiting())
        m_form->setUseForSetting(true);
}

void ScreenRecorderAdapter::setFormSelected(
    std::function<void(qint32, const QList<clsScreenSetting> &)> prmFormSelected)
{
    QObject::connect(&m_form->Logic(), &OpenFromWindow::FormSelected, m_form.get(),
                     [prmFormSelected](qint32 prmTypeId, const QList<clsScreenSetting> &prmCol) {
                         if (prmFormSelected)
                             prmFormSelected(prmTypeId, prmCol);
                     });
}
