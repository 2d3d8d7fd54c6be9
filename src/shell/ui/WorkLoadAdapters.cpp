/*
 * The workload and postboxes windows are driven here through forms that are made late. What the
 * main window hands over at start-up, the context and the request to open a dossier, goes through
 * m_form.apply, so that it does not make the form; calls through the arrow work on the form
 * itself. Both adapters keep the connection for the request in m_request, so that it can be
 * replaced or cut. A use runs from settings through filling or opening to showWindow.
 */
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

// The factory runs later than this constructor and holds prmPrompts by reference, so the service
// must still exist when the form is made.
WorkLoadAdapter::WorkLoadAdapter(PromptService &prmPrompts)
    : m_form([&prmPrompts] { return std::make_unique<frmWorkLoad>(prmPrompts); })
{
}

WorkLoadAdapter::~WorkLoadAdapter()
{
    // Cut before the members are destroyed, so that nothing the form signals while it goes reaches
    // the request. Disconnecting a connection that was never made does nothing.
    QObject::disconnect(m_request);
}

frmWorkLoad *WorkLoadAdapter::form() const
{
    return m_form.get();
}

void WorkLoadAdapter::ClearTypes()
{
    m_form->Logic().ClearTypes();
}

void WorkLoadAdapter::RedimTypes(qint32 prmCount)
{
    // The main window calls this before and after adding. With 10 cabinets of which the user may
    // see 7, it sizes the list to 10, adds 7 and cuts it to 7.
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
    // The context is captured by value because the function may run after this call has returned.
    // The translator in it is still a plain pointer and must outlive its use.
    m_form.apply(Context, [prmContext](frmWorkLoad &form) { form.setContext(prmContext); });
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
    m_form.apply(Request, [this, prmRequest = std::move(prmRequest)](frmWorkLoad &form) {
        // The earlier request goes first, or one signal would open the dossier twice. An empty
        // request leaves the signal unconnected.
        QObject::disconnect(m_request);
        if (prmRequest)
            m_request = QObject::connect(&form.Logic(), &WorkLoad::EvOpenDossier, &form, prmRequest);
    });
}

PostboxesAdapter::PostboxesAdapter(PromptService &prmPrompts)
    : m_form([&prmPrompts] { return std::make_unique<frmDistributionContainer>(prmPrompts); })
{
}

PostboxesAdapter::~PostboxesAdapter()
{
    QObject::disconnect(m_request);
}

frmDistributionContainer *PostboxesAdapter::form() const
{
    return m_form.get();
}

void PostboxesAdapter::setContext(const AppContext &prmContext)
{
    m_form.apply(Context, [prmContext](frmDistributionContainer &form) { form.setContext(prmContext); });
}

void PostboxesAdapter::setGlbRegAppl(const QString &prmAppl)
{
    m_form.apply(RegAppl, [prmAppl](frmDistributionContainer &form) { form.glbRegAppl = prmAppl; });
}

void PostboxesAdapter::setGlbRegSection(const QString &prmSection)
{
    m_form.apply(RegSection, [prmSection](frmDistributionContainer &form) { form.glbRegSection = prmSection; });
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
    // A window never made has opened nothing. Closing lets go of the lists
    // and the database; it cannot be refused.
    if (frmDistributionContainer *form = m_form.ifMade())
        (void)form->CloseObject();
}

void PostboxesAdapter::setOpenDossier(OpenDossierRequest prmRequest)
{
    m_form.apply(Request, [this, prmRequest = std::move(prmRequest)](frmDistributionContainer &form) {
        QObject::disconnect(m_request);
        if (prmRequest)
            m_request = QObject::connect(&form, &frmDistributionContainer::EvOpenDossier, &form,
                                         [request = prmRequest](const QString &prmKey, const QString &prmType) {
                                             // The postboxes signal carries only key and type, so
                                             // the request's third argument, the tab, is passed as
                                             // an empty string.
                                             request(prmKey, prmType, QString());
                                         });
    });
}
