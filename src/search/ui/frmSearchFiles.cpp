/*
 * Puts the document search control in a top-level window that follows its size. Each context is
 * passed on to the control, and the control's request to open a dossier leaves as the window's own
 * signal. The constructor and setContext keep the minimum size in step with what the control asks
 * for.
 */
#include "frmSearchFiles.h"

#include "DossierUiHelpers.h"
#include "clsTranslate.h"
#include "ctrlSearchDocs.h"

#include <QGuiApplication>
#include <QScreen>

namespace {
const QString kSearchFilesCaption = QStringLiteral("Zoeken naar bestanden");
}

frmSearchFiles::frmSearchFiles(QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_control(new ctrlSearchDocs(this))
{
    setObjectName(QStringLiteral("frmSearchFiles"));
    setWindowTitle(kSearchFilesCaption);
    resize(dossierui::twipsRect(0, 0, 9840, 7845).size());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    m_control->setObjectName(QStringLiteral("ctrlSearchDocs1"));
    m_control->move(0, 0);
    // Never smaller than the control needs for its texts.
    setMinimumSize(m_control->minimumSizeHint());
    resize(size().expandedTo(minimumSize()));
    connect(m_control, &ctrlSearchDocs::OpenDossier, this, &frmSearchFiles::OpenDossier);
}

void frmSearchFiles::translateCaption()
{
    setWindowTitle(translatedText(m_translate, kSearchFilesCaption));
}

void frmSearchFiles::setContext(const AppContext &prmContext)
{
    // Compared before the member is overwritten. The control receives every context, but the
    // caption and sizes are done again only for another translator.
    const bool otherTranslate = prmContext.translate != m_translate;
    m_translate = prmContext.translate;
    m_connection = prmContext.connection;
    m_control->setContext(prmContext);
    if (!otherTranslate)
        return;
    if (m_translate)
        translateCaption();
    // Translated texts may need more room than the Dutch ones.
    setMinimumSize(m_control->minimumSizeHint());
    resize(size().expandedTo(minimumSize()));
}

void frmSearchFiles::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The control sits in no layout, so it has to be sized by hand here.
    m_control->resize(size());
}
