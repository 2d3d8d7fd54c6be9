/*
 * Connects the hub to a real document view, so that files the hub hands over go through the view's
 * own AddFiles. Only the long id is remembered; the other requests are accepted and answered with
 * fixed values.
 */
#pragma once

#include "DocumentView.h"
#include "DossierHub.h"

// An open dossier whose window shows a tab of documents: what the hub
// hands it to store goes to that tab's real document view.
class ViewControl final : public DossierControl {
public:
    explicit ViewControl(DocumentView &prmView)
        : m_view(prmView)
    {
    }
    void setEvents(DossierControlEvents *, qint32) override { }
    void setContext(const AppContext &) override { }
    void setExServerActive(bool) override { }
    void setLongId(qint32 prmLongId) override { m_longId = prmLongId; }
    qint32 longId() const override { return m_longId; }
    void setDossierType(const QString &) override { }
    void setExternalDossierId(qint32) override { }
    void setAllowCopyToLocal(bool) override { }
    void setWorkLocal(bool) override { }
    void setDossierStatus(const QString &) override { }
    qint32 OpenDossier(const QString &) override { return 0; }
    qint32 Show() override { return 0; }
    // Returns 0 without an unload event, as setEvents keeps no receiver to send one to.
    qint32 Hide() override { return 0; }
    qint32 SetFocus() override { return 0; }
    qint32 fncStoreDocuments(const QStringList &Data, const QString &IntoDescription, bool prmRenameDocs,
                             QStringList &prmNotStored) override
    {
        return m_view.AddFiles(Data, IntoDescription, QVariant(), prmRenameDocs, &prmNotStored);
    }
    bool ShowsDocumentTab() const override { return true; }
    QString Description() const override { return QStringLiteral("Jansen"); }

private:
    // Held by reference and not owned, so the view has to outlive this control.
    DocumentView &m_view;
    qint32 m_longId = 0;
};
