#pragma once

#include "ctrlCorrespondence.h"

#include <QStringList>
#include <QWidget>

// The document control of the dossier window: the document view of the
// shown tab (DocumentObject, driven by its members), the browse and pick
// modes, and the events the window handles.
class ctrlTorMail final : public QWidget {
    Q_OBJECT

public:
    // The pick mode in which documents are picked for mailing.
    static constexpr qint32 kPickForMail = 3;

    explicit ctrlTorMail(QWidget *parent = nullptr);
    ~ctrlTorMail() override;

    DocumentView *DocumentObject() const { return &m_documents->View(); }

    // True: the tab's documents are worked with as usual. False: the user
    // picks documents for the purpose of PickMode.
    void setBrowseMode(bool prmBrowseMode);
    bool BrowseMode() const { return m_browseMode; }
    void setPickMode(qint32 prmPickMode) { m_pickMode = prmPickMode; }
    qint32 PickMode() const { return m_pickMode; }

Q_SIGNALS:
    // Picking ended without documents.
    void EvPickEnded();
    // The documents picked for mailing, as copies that may be mailed away.
    void EvPickedFiles(const QStringList &prmFiles);
    // Documents dragged from this control (over another tab) were let go.
    void EvDragEnded();
    // The shown tab's documents changed.
    void EvChanged();
    void EvItemsChanged(qint32 prmTreeId, qint32 prmParentId, qint32 prmCount, const QString &prmType,
                        const QString &prmDescription);
    void EvItemChanged(qint32 prmTreeId, qint32 prmTreeItemId, const QString &prmType, const QString &prmDescription);
    // Open the dossier whose id is the numeric value of prmKey.
    void EvOpenDossier(const QString &prmKey, const QString &prmType);

private:
    ctrlCorrespondence *m_documents;
    bool m_browseMode = true;
    qint32 m_pickMode = 0;
};
