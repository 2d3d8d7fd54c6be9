/*
 * Drives a viewer window that may delete itself, on closing or after handing its document to
 * another program. For that reason m_form is tested before each use, and calls that find no window
 * do nothing.
 */
#include "ViewerAdapter.h"

#include "frmViewer.h"

ViewerAdapter::ViewerAdapter()
    : m_form(new frmViewer)
{
    m_form->setAttribute(Qt::WA_DeleteOnClose);
    // The document went to another program: the hidden window would only
    // hold the connection until the next command.
    QObject::connect(m_form, &frmViewer::ExternalViewerOpened, m_form, [form = m_form] {
        if (!form)
            return;
        form->setContext({.translate = form->Translate()});
        // The form is still emitting the signal here, so its deletion waits for the event loop.
        form->deleteLater();
    });
}

ViewerAdapter::~ViewerAdapter()
{
    unload();
}

void ViewerAdapter::setAllowMultipleDocScroll(bool prmAllow)
{
    if (m_form)
        m_form->setAllowMultipleDocScroll(prmAllow);
}

void ViewerAdapter::setContext(const AppContext &prmContext)
{
    if (m_form)
        m_form->setContext(prmContext);
}

bool ViewerAdapter::ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition,
                             int prmPageNr, bool prmFirstPage, bool prmLastPage, bool prmUseDefaultProgram,
                             const QString &prmValueFile)
{
    // Without a window the answer is false, as for an item that was not shown.
    return m_form && m_form->ShowItem(prmImage, prmType, prmDescripition, prmPageNr, prmFirstPage, prmLastPage,
                                      prmUseDefaultProgram, prmValueFile);
}

void ViewerAdapter::showWindow()
{
    if (!m_form)
        return;
    m_form->show();
    m_form->raise();
    m_form->activateWindow();
}

void ViewerAdapter::unload()
{
    if (!m_form)
        return;
    frmViewer *form = m_form.data();
    // Cleared first, so that a call arriving while the window closes finds none. Delete-on-close
    // is then switched off, because the form is still used after close() and deleted explicitly at
    // the end.
    m_form.clear();
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    form->close();
    form->setContext({.translate = form->Translate()});
    delete form;
}

frmViewer *ViewerAdapter::form() const
{
    return m_form.data();
}
