#pragma once

#include "LazyForm.h"
#include "SharedWindows.h"

#include <QObject>

#include <memory>

// The document search or the list of documents without a dossier as the
// main window drives them, over a window class that takes their context.
// The adapter owns the window, made when it is first shown or asked for;
// form() gives it to the code that handles its events.
template <class Form>
class DocumentListAdapter final : public DocumentListWindow {
public:
    DocumentListAdapter()
        : m_form([] { return std::make_unique<Form>(); })
    {
    }

    Form *form() const { return m_form.get(); }

    void setContext(const AppContext &prmContext) override
    {
        m_form.apply(Context, [prmContext](Form &form) { form.setContext(prmContext); });
    }
    // Shown without being modal, in front, every time the menu asks.
    void showWindow() override
    {
        Form *form = m_form.get();
        form->show();
        form->raise();
        form->activateWindow();
    }

    // A window that asks for a found document's dossier passes it on.
    void setOpenDossier(OpenDossierRequest prmRequest) override
    {
        if constexpr (requires { &Form::OpenDossier; }) {
            m_form.apply(Request, [this, prmRequest = std::move(prmRequest)](Form &form) {
                QObject::disconnect(m_openDossier);
                if (prmRequest)
                    m_openDossier = QObject::connect(&form, &Form::OpenDossier, &form, prmRequest);
            });
        } else {
            Q_UNUSED(prmRequest)
        }
    }

private:
    enum Waiting { Context, Request };

    LazyForm<Form> m_form;
    QMetaObject::Connection m_openDossier;
};
