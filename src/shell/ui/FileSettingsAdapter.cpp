/*
 * Wraps one settings window, which it owns, and passes the opener's calls on to it. Before any of
 * those calls the constructor equips the window's link page with a screen recorder, a test whether
 * recording can work, and a word choice.
 */
#include "FileSettingsAdapter.h"

#include "ApplicationLinksPage.h"
#include "OpenFromWindow.h"
#include "WindowLinkAdapter.h"
#include "frmFileSettings.h"
#include "frmSplitWindowText.h"

FileSettingsAdapter::FileSettingsAdapter() : FileSettingsAdapter(std::make_unique<frmFileSettings>()) { }

FileSettingsAdapter::FileSettingsAdapter(std::unique_ptr<frmFileSettings> form) : m_form(std::move(form))
{
    // The application-link page records screens with the window link's
    // icon and asks for the words of an element with its word choice.
    frmFileSettings *settings = m_form.get();
    ApplicationLinks &links = settings->linksPage()->Logic();
    links.setRecorderFactory([] { return std::make_unique<ScreenRecorderAdapter>(); });
    // Prompts and translation are looked up at each call, not here, so what setContext changes
    // later can still take effect.
    links.setCanRecord([settings] {
        return OpenFromWindow::fncCanWork(settings->Logic().prompts(), settings->Translate());
    });
    settings->linksPage()->setWordChoice(&frmSplitWindowText::fncAsk);
}

// Defined here, where frmFileSettings is complete, as the unique_ptr needs for deleting it.
FileSettingsAdapter::~FileSettingsAdapter() = default;

void FileSettingsAdapter::setGlbRegAppl(const QString &prmAppl)
{
    m_form->setGlbRegAppl(prmAppl);
}

void FileSettingsAdapter::setGlbRegSection(const QString &prmSection)
{
    m_form->setGlbRegSection(prmSection);
}

void FileSettingsAdapter::setContext(const AppContext &prmContext)
{
    m_form->setContext(prmContext);
}

void FileSettingsAdapter::setGlbWorkLocal(bool prmWorkLocal)
{
    m_form->setGlbWorkLocal(prmWorkLocal);
}

void FileSettingsAdapter::setAllowCreate(bool prmAllow)
{
    m_form->setAllowCreate(prmAllow);
}

void FileSettingsAdapter::setAllowDelete(bool prmAllow)
{
    m_form->setAllowDelete(prmAllow);
}

void FileSettingsAdapter::setAllowUpdate(bool prmAllow)
{
    m_form->setAllowUpdate(prmAllow);
}

void FileSettingsAdapter::showModal()
{
    m_form->exec();
}
