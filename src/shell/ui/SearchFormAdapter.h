/*
 * Stands between the main window and a search window of type Form that is made late. Context and
 * events set beforehand wait in the LazyForm and are applied as the window is made; the other
 * calls go through m_form's arrow and so make it at once. Signals that Form has are connected to
 * the given SearchWindowEvents, and the connections are kept so that they can be replaced or cut.
 */
#pragma once

#include "LazyForm.h"
#include "SharedWindows.h"

#include <QMetaObject>
#include <QObject>

#include <memory>

// The search window as the main window drives it, over a window class
// that has the search window's members (public glbRegAppl and
// glbRegSection, the setters of its properties, PaintForm and
// fncStartSearch). The adapter owns the window, made when a cabinet's
// search first asks for it, and hands its events (RecordSelected,
// NewRequest, MarkForCopy and Cancel, where the window has them) to the
// events set.
template <class Form>
class SearchFormAdapter final : public SearchWindow {
public:
    SearchFormAdapter()
        : m_form([] { return std::make_unique<Form>(); })
    {
    }

    // Cuts the connections while the window still exists, so that nothing it emits while being
    // destroyed reaches the events object, which is held by bare pointer only.
    ~SearchFormAdapter() override { disconnectAll(); }

    Form *form() const { return m_form.get(); }

    void setEvents(SearchWindowEvents *prmEvents) override
    {
        m_form.apply(Events, [this, prmEvents](Form &form) { connectEvents(&form, prmEvents); });
    }

    void setContext(const AppContext &prmContext) override
    {
        // The context is captured by copy, since the step may run long after the caller's object
        // is gone.
        m_form.apply(Context, [prmContext](Form &form) { form.setContext(prmContext); });
    }
    void setGlbRegAppl(const QString &prmAppl) override { m_form->glbRegAppl = prmAppl; }
    void setGlbRegSection(const QString &prmSection) override { m_form->glbRegSection = prmSection; }
    void setAllowCopyToLocal(bool prmAllowCopyToLocal) override { m_form->setAllowCopyToLocal(prmAllowCopyToLocal); }
    void setIdField(const QString &prmIdField) override { m_form->setIdField(prmIdField); }
    void setDossierType(const QString &prmType) override { m_form->setDossierType(prmType); }
    void setDossierDescription(const QString &prmDescription) override
    {
        m_form->setDossierDescription(prmDescription);
    }
    void setFields(const QList<clsField> &prmFields) override { m_form->setFields(prmFields); }
    void setAllowNew(bool prmAllowNew) override { m_form->setAllowNew(prmAllowNew); }
    // Even this question makes the window when there is none yet.
    bool AllowNew() const override { return m_form->AllowNew(); }
    void PaintForm() override { m_form->PaintForm(); }
    void setSearchString(const QString &prmSearchString) override { m_form->setSearchString(prmSearchString); }
    void showWindow() override
    {
        // A Form with its own showForSearch() decides itself how it appears; any other is shown,
        // raised and given the focus here. The choice is made when the template is compiled.
        if constexpr (requires { m_form->showForSearch(); }) {
            m_form->showForSearch();
        } else {
            m_form->show();
            m_form->raise();
            m_form->activateWindow();
            m_form->setFocus();
        }
    }
    qint32 fncStartSearch() override { return m_form->fncStartSearch(); }

private:
    // These are the LazyForm keys, and waiting steps run in ascending order: the context (0) is
    // set before the events (1) are connected, even if setEvents was called first.
    enum Waiting { Context, Events };

    void connectEvents(Form *form, SearchWindowEvents *prmEvents)
    {
        // Earlier connections go first, otherwise a second setEvents would have each signal
        // delivered twice. A null prmEvents therefore just disconnects.
        disconnectAll();
        if (!prmEvents)
            return;
        // Each signal is connected only if Form declares it, so a window class without one still
        // compiles. The form is also the context object, which ends the connection when the form
        // is destroyed.
        if constexpr (requires { &Form::RecordSelected; }) {
            m_connections << QObject::connect(form, &Form::RecordSelected, form,
                                              [prmEvents](const QString &prmId, const QString &prmType) {
                                                  prmEvents->glbSearchForm_RecordSelected(prmId, prmType);
                                              });
        }
        if constexpr (requires { &Form::NewRequest; }) {
            m_connections << QObject::connect(form, &Form::NewRequest, form, [prmEvents](const QString &prmType) {
                prmEvents->glbSearchForm_NewRequest(prmType);
            });
        }
        if constexpr (requires { &Form::MarkForCopy; }) {
            m_connections << QObject::connect(form, &Form::MarkForCopy, form,
                                              [prmEvents](const QString &prmId, const QString &prmType) {
                                                  prmEvents->glbSearchForm_MarkForCopy(prmId, prmType);
                                              });
        }
        if constexpr (requires { &Form::Cancel; }) {
            m_connections << QObject::connect(form, &Form::Cancel, form,
                                              [prmEvents] { prmEvents->glbSearchForm_Cancel(); });
        }
    }

    void disconnectAll()
    {
        for (const QMetaObject::Connection &connection : std::as_const(m_connections))
            QObject::disconnect(connection);
        m_connections.clear();
    }

    LazyForm<Form> m_form;
    QList<QMetaObject::Connection> m_connections;
};
