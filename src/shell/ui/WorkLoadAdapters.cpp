#include "WorkLoadAdapters.h"

#include "frmDistributionContainer.h"
#include "frmWorkLoad.h"

namespace {

// Shown without being modal, in front, with the focus.
void showInFront(QWidget *prmWindow)
{
    prmWindow->show();
    prmWindow->raise();
    prmWindow->activateWindow();
}

} // namespace

WorkLoadAdapter::WorkLoadAdapter(PromptService &prmPrompts) : m_form(std::make_unique<frmWorkLoad>(prmPrompts)) { }

WorkLoadAdapter::~WorkLoadAdapter()
{
    QObject::disconnect(m_request);
}

void WorkLoadAdapter::ClearTypes()
{
    m_form->Logic().ClearTypes();
}

void WorkLoadAdapter::RedimTypes(qint32 prmCount)
{
    m_form->Logic().RedimTypes(prmCount);
}

void WorkLoadAdapter::AddTypes(const QString &prmType, const QString &prmDescription, qint32 prmTypeId)
{
    // The list is sized first; an entry beyond it is a caller's slip
    // with nowhere to go.
    (void)m_form->Logic().AddTypes(prmType, prmDescription, prmTypeId);
}

void WorkLoadAdapter::setContext(const AppContext &prmContext)
{
    m_form->setContext(prmContext);
}

void WorkLoadAdapter::setGlbRegAppl(const QString &prmAppl)
{
    m_form->Logic().glbRegAppl = prmAppl;
}

void WorkLoadAdapter::setGlbRegSection(const QString &prmSection)
{
    m_form->Logic().glbRegSection = prmSection;
}

void WorkLoadAdapter::FillForm()
{
    m_form->FillForm();
}

void WorkLoadAdapter::showWindow()
{
    showInFront(m_form.get());
}

void WorkLoadAdapter::setOpenDossier(OpenDossierRequest prmRequest)
{
    QObject::disconnect(m_request);
    if (prmRequest)
        m_request = QObject::connect(&m_form->Logic(), &WorkLoad::EvOpenDossier, m_form.get(), std::move(prmRequest));
}

PostboxesAdapter::PostboxesAdapter(PromptService &prmPrompts)
    : m_form(std::make_unique<frmDistributionContainer>(prmPrompts))
{
}

PostboxesAdapter::~PostboxesAdapter()
{
    QObject::disconnect(m_request);
}

void PostboxesAdapter::setContext(const AppContext &prmContext)
{
    m_form->setContext(prmContext);
}

void PostboxesAdapter::setGlbRegAppl(const QString &prmAppl)
{
    m_form->glbRegAppl = prmAppl;
}

void PostboxesAdapter::setGlbRegSection(const QString &prmSection)
{
    m_form->glbRegSection = prmSection;
}

qint32 PostboxesAdapter::OpenObject()
{
    return m_form->OpenObject();
}

void PostboxesAdapter::PaintForm()
{
    m_form->PaintForm();
}

void PostboxesAdapter::showWindow()
{
    showInFront(m_form.get());
}

void PostboxesAdapter::CloseObject()
{
    // Closing lets go of the lists and the database; it cannot be refused.
    (void)m_form->CloseObject();
}

void PostboxesAdapter::setOpenDossier(OpenDossierRequest prmRequest)
{
    QObject::disconnect(m_request);
    if (prmRequest)
        m_request = QObject::connect(m_form.get(), &frmDistributionContainer::EvOpenDossier, m_form.get(),
                                     [request = std::move(prmRequest)](const QString &prmKey, const QString &prmType) {
                                         request(prmKey, prmType, QString());
                                     });
}
