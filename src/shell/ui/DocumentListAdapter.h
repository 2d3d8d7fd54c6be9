#pragma once

#include "SharedWindows.h"

#include <QObject>

#include <memory>

// The document search or the list of documents without a dossier as the
// main window drives them, over a window class that takes their context. The adapter owns the window; form() gives it
// to the code that handles its events.
template <class Form>
class DocumentListAdapter final : public DocumentListWindow {
public:
    explicit DocumentListAdapter(std::unique_ptr<Form> form = std::make_unique<Form>())
        : m_form(std::move(form))
    {
    }

    Form *form() const { return m_form.get(); }

    void setContext(const AppContext &prmContext) override { m_form->setContext(prmContext); }
    // Shown without being modal, in front, every time the menu asks.
    void showWindow() override
    {
        m_form->show();
        m_form->raise();
        m_form->activateWindow();
    }

    // A window that asks for a found document's dossier passes it on.
    void setOpenDossier(OpenDossierRequest prmRequest) override
    {
        if constexpr (requires { &Form::OpenDossier; }) {
            QObject::disconnect(m_openDossier);
            if (prmRequest)
                m_openDossier = QObject::connect(m_form.get(), &Form::OpenDossier, m_form.get(), std::move(prmRequest));
        } else {
            Q_UNUSED(prmRequest)
        }
    }

private:
    std::unique_ptr<Form> m_form;
    QMetaObject::Connection m_openDossier;
};
