#include "FileSettingsAdapter.h"

#include "frmFileSettings.h"

FileSettingsAdapter::FileSettingsAdapter() : m_form(std::make_unique<frmFileSettings>()) { }

FileSettingsAdapter::FileSettingsAdapter(std::unique_ptr<frmFileSettings> form) : m_form(std::move(form)) { }

FileSettingsAdapter::~FileSettingsAdapter() = default;

void FileSettingsAdapter::setGlbRegAppl(const QString &prmAppl)
{
    m_form->setGlbRegAppl(prmAppl);
}

void FileSettingsAdapter::setGlbRegSection(const QString &prmSection)
{
    m_form->setGlbRegSection(prmSection);
}

void FileSettingsAdapter::setDbConnection(const DbConnection &prmDbConnection)
{
    m_form->setDbConnection(prmDbConnection);
}

void FileSettingsAdapter::setTranslate(clsTranslate *New_Translate)
{
    m_form->setTranslate(New_Translate);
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

void FileSettingsAdapter::setUserAuth(clsUserAuth *prmUserAuth)
{
    m_form->setUserAuth(prmUserAuth);
}

void FileSettingsAdapter::showModal()
{
    m_form->exec();
}
