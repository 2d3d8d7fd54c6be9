/*
 * Adapts one ctrlDossierForm to the calls the hub makes on a DossierControl. The hub sets the
 * events, the context and the dossier's values first, then calls OpenDossier, and Show only if
 * that returned 0. Events travel the other way, through the connections made in setEvents.
 */
#pragma once

#include "DossierHub.h"
#include "ctrlDossierForm.h"

#include <QMetaObject>
#include <QPointer>

// The dossier control of an open dossier as the hub drives it: one
// ctrlDossierForm, whose events it hands on with the element's index.
class DossierFormControl final : public DossierControl {
public:
    explicit DossierFormControl(ctrlDossierForm::WindowFactory prmWindows);
    ~DossierFormControl() override;

    // A factory for the hub that makes one of these over dossier windows
    // from prmWindows.
    static DossierControlFactory factory(ctrlDossierForm::WindowFactory prmWindows);

    ctrlDossierForm *form() const { return m_form; }

    void setEvents(DossierControlEvents *prmEvents, qint32 prmIndex) override;
    void setContext(const AppContext &prmContext) override { m_form->setContext(prmContext); }
    void setExServerActive(bool prmActive) override { m_form->setExServerActive(prmActive); }
    void setLongId(qint32 prmLongId) override { m_form->setLongId(prmLongId); }
    qint32 longId() const override { return m_form->longId(); }
    void setDossierType(const QString &prmType) override { m_form->setDossierType(prmType); }
    void setExternalDossierId(qint32 prmId) override { m_form->setExternalDossierId(prmId); }
    void setAllowCopyToLocal(bool prmAllow) override { m_form->setAllowCopyToLocal(prmAllow); }
    void setWorkLocal(bool prmWorkLocal) override { m_form->setWorkLocal(prmWorkLocal); }
    void setDossierStatus(const QString &prmStatus) override { m_form->setDossierStatus(prmStatus); }
    qint32 OpenDossier(const QString &prmTabToOpen) override { return m_form->OpenDossier(prmTabToOpen); }
    qint32 Show() override { return m_form->Show(); }
    // Answers 0 when the form is already gone; the setters, OpenDossier, Show and SetFocus need a
    // living form.
    qint32 Hide() override { return m_form ? m_form->Hide() : 0; }
    qint32 SetFocus() override { return m_form->SetFocus(); }
    // The result goes back unchanged, because the hub tells -1 and DossierWindow::kNoDocumentTab
    // apart from a finished store.
    qint32 fncStoreDocuments(const QStringList &Data, const QString &IntoDescription, bool prmRenameDocs,
                             QStringList &prmNotStored) override
    {
        return m_form->fncStoreDocuments(Data, IntoDescription, prmRenameDocs, &prmNotStored);
    }
    // While the hub waits for this window to pick a tab, false keeps it from offering the waiting
    // documents again.
    bool ShowsDocumentTab() const override { return m_form && m_form->fncShowsDocumentTab(); }
    QString Description() const override { return m_form->Description(); }

private:
    void disconnectAll();

    // Becomes null by itself if the form is destroyed elsewhere; otherwise the destructor
    // schedules its deletion.
    QPointer<ctrlDossierForm> m_form;
    // Holds the connections to the current receiver only, since setEvents empties it before adding
    // new ones.
    QList<QMetaObject::Connection> m_connections;
};
