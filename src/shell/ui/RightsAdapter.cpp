/*
 * Owns one rights window, gives it its context and runs it modally through exec().
 */
#include "RightsAdapter.h"

#include "frmRights.h"

RightsAdapter::RightsAdapter() : m_form(std::make_unique<frmRights>()) { }

RightsAdapter::~RightsAdapter() = default;

void RightsAdapter::setContext(const AppContext &prmContext)
{
    m_form->setContext(prmContext);
}

void RightsAdapter::showModal()
{
    m_form->exec();
}
