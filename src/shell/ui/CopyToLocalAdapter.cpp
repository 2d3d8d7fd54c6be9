/*
 * Passes the calls of the copy window on to the one frmProcessCopyToLocal it makes and owns.
 */
#include "CopyToLocalAdapter.h"

#include "frmProcessCopyToLocal.h"

CopyToLocalAdapter::CopyToLocalAdapter(PromptService &prmPrompts)
    : m_form(std::make_unique<frmProcessCopyToLocal>(prmPrompts))
{
}

// Defined here because the unique_ptr needs the complete form class to delete it.
CopyToLocalAdapter::~CopyToLocalAdapter() = default;

void CopyToLocalAdapter::setContext(const AppContext &prmContext)
{
    m_form->setContext(prmContext);
}

void CopyToLocalAdapter::setDossiersToCopy(const QList<clsDossierToCopy> &prmDossiers)
{
    m_form->setDossiersToCopy(prmDossiers);
}

void CopyToLocalAdapter::setDbName(const QString &prmDbName)
{
    m_form->setDbName(prmDbName);
}

qint32 CopyToLocalAdapter::fncCopyDossiers()
{
    return m_form->fncCopyDossiers();
}

void CopyToLocalAdapter::showModal()
{
    m_form->showModal();
}

bool CopyToLocalAdapter::copiedAll() const
{
    // Tells of the run's end, so it is asked after the copy; an end other than Done counts as not
    // all copied.
    return m_form->run().end() == LocalCopyRun::End::Done;
}
