/*
 * Puts a ctrlDossierForm behind the DossierControl interface, so that the hub hears the form's
 * signals as calls on DossierControlEvents. setEvents ties them to one receiver, adds the index
 * under which the hub keeps the control, and stores the connections so that they can be cut again.
 * The hub sets a null receiver when it lets a control go.
 */
#include "DossierFormControl.h"

DossierFormControl::DossierFormControl(ctrlDossierForm::WindowFactory prmWindows)
    : m_form(new ctrlDossierForm(std::move(prmWindows)))
{
}

DossierFormControl::~DossierFormControl()
{
    // The form lives on until its deferred delete, so its signals are cut first and cannot reach
    // the receiver in between.
    disconnectAll();
    // The hub lets go of a control when it reports its window closed, which
    // happens inside the control's own signal: it goes once that is done.
    if (m_form)
        m_form->deleteLater();
}

DossierControlFactory DossierFormControl::factory(ctrlDossierForm::WindowFactory prmWindows)
{
    // The lambda keeps its own copy of the window factory and can be called repeatedly. It ignores
    // the index, which the hub passes again through setEvents.
    return [prmWindows](qint32) -> std::unique_ptr<DossierControl> {
        return std::make_unique<DossierFormControl>(prmWindows);
    };
}

void DossierFormControl::disconnectAll()
{
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
}

void DossierFormControl::setEvents(DossierControlEvents *prmEvents, qint32 prmIndex)
{
    // A second call replaces the receiver; without this the old connections would stay and report
    // as well.
    disconnectAll();
    if (!prmEvents || !m_form)
        return;
    ctrlDossierForm *form = m_form;
    m_connections << QObject::connect(form, &ctrlDossierForm::EvOpenDossier, form,
                                      [prmEvents, prmIndex](qint32 Id, qint32 DossierId, const QString &DossierType) {
                                          prmEvents->EvOpenDossier(prmIndex, Id, DossierId, DossierType);
                                      });
    m_connections << QObject::connect(form, &ctrlDossierForm::EvfncGotFocus, form,
                                      [prmEvents, prmIndex](qint32 Id, qint32 DossierId, const QString &DossierType,
                                                            const QString &DossierDescription) {
                                          prmEvents->EvfncGotFocus(prmIndex, Id, DossierId, DossierType,
                                                                   DossierDescription);
                                      });
    // The hub destroys this control while handling the call, so the lambda captures the receiver
    // and index by value and not this.
    m_connections << QObject::connect(form, &ctrlDossierForm::EvUnload, form, [prmEvents, prmIndex](qint32 Id) {
        prmEvents->EvUnload(prmIndex, Id);
    });
    m_connections << QObject::connect(form, &ctrlDossierForm::EvMarkDossierForCopy, form,
                                      [prmEvents, prmIndex](qint32 Id, qint32 DossierId, const QString &DossierType,
                                                            const QString &DossierDescription) {
                                          prmEvents->EvMarkDossierForCopy(prmIndex, Id, DossierId, DossierType,
                                                                          DossierDescription);
                                      });
}
