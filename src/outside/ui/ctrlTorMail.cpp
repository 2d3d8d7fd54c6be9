/*
 * Wraps one ctrlCorrespondence without margins and passes its signals, and those of the document
 * view inside it, on as its own, so a host connects to this widget only.
 */
#include "ctrlTorMail.h"

#include <QVBoxLayout>

ctrlTorMail::ctrlTorMail(QWidget *parent)
    : QWidget(parent)
    , m_documents(new ctrlCorrespondence(this))
{
    m_documents->setObjectName(QStringLiteral("ctlDocuments"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_documents);

    DocumentView *view = DocumentObject();
    connect(view, &DocumentView::EvChanged, this, &ctrlTorMail::EvChanged);
    connect(view, &DocumentView::EvItemsChanged, this, &ctrlTorMail::EvItemsChanged);
    connect(view, &DocumentView::EvItemChanged, this, &ctrlTorMail::EvItemChanged);
    connect(view, &DocumentView::EvOpenDossier, this, &ctrlTorMail::EvOpenDossier);
    connect(m_documents, &ctrlCorrespondence::dragEnded, this, &ctrlTorMail::EvDragEnded);
    connect(m_documents, &ctrlCorrespondence::pickAccepted, this, &ctrlTorMail::EvPickedFiles);
    connect(m_documents, &ctrlCorrespondence::pickCancelled, this, &ctrlTorMail::EvPickEnded);
}

ctrlTorMail::~ctrlTorMail() = default;

void ctrlTorMail::setBrowseMode(bool prmBrowseMode)
{
    // Picking needs browse mode off and a pick mode other than 0. setPickMode only stores its
    // number, so it goes first: 3 and then false starts picking.
    m_browseMode = prmBrowseMode;
    m_documents->setPickMode(!prmBrowseMode && m_pickMode != 0);
}
