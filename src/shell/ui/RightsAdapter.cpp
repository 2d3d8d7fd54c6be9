#include "RightsAdapter.h"

#include "frmRights.h"

RightsAdapter::RightsAdapter() : m_form(std::make_unique<frmRights>()) { }

RightsAdapter::~RightsAdapter() = default;

void RightsAdapter::setUserAuth(clsUserAuth *prmUserAuth)
{
    m_form->setUserAuth(prmUserAuth);
}

void RightsAdapter::setTranslate(clsTranslate *New_Translate)
{
    m_form->setTranslate(New_Translate);
}

void RightsAdapter::setDbConnection(const DbConnection &prmDbConnection)
{
    m_form->setDbConnection(prmDbConnection);
}

void RightsAdapter::showModal()
{
    m_form->exec();
}
