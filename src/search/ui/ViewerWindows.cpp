/*
 * Opens stored documents in viewer windows and keeps track of those still open. fncOpenDocument
 * reads the record, builds the file name and either shows the window or releases it at once.
 * m_windows holds guarded pointers, so a window that deleted itself on closing reads as null and
 * windows() skips it. The remaining windows are destroyed by closeAll, which the destructor calls
 * too.
 */
#include "ViewerWindows.h"

#include "ArchivonDocs.h"
#include "clsDocument.h"
#include "ctlViewer.h"
#include "frmViewer.h"

ViewerWindows::ViewerWindows(QObject *parent)
    : QObject(parent)
{
}

ViewerWindows::~ViewerWindows()
{
    closeAll();
}

qint32 ViewerWindows::fncOpenDocument(const DbConnection &prmDbConnection, clsTranslate *prmTranslate,
                                      qint32 prmDocId)
{
    clsDocument document;
    document.setDbConnection(prmDbConnection);
    document.setDocId(prmDocId);
    document.SelectDocument();
    document.ReadRecord();
    // The file is named from the row found by its DocId, so that a
    // document copied from another database opens its own file.
    const QString file = document.Eof() ? QString()
                                        : ArchivonDocs::fncBuildDocumentFileName(document.DocId(), document.DocType(),
                                                                                 document.Folder(), prmDbConnection,
                                                                                 QString());
    // The fields are copied before CloseObject, as the window needs them after the record is
    // closed.
    const QString type = document.DocType();
    const QString description = document.Description();
    const bool missing = document.Eof();
    document.CloseObject();

    auto *window = new frmViewer;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setAllowMultipleDocScroll(false);
    window->setDbConnection(prmDbConnection);
    window->setTranslate(prmTranslate);
    // Registered and connected before ShowItem, so a signal sent during that call already finds
    // its handler.
    m_windows << QPointer<frmViewer>(window);
    connect(window, &frmViewer::ExternalViewerOpened, this, [this, window] { release(window); });
    window->ShowItem(file, type, description, 0, true, false, true, QString());
    // A scan without pages is released as well, since its window would have nothing to show.
    if (type.toLower() == QLatin1String("tif") && window->viewer()->pageCount() > 0)
        window->show();
    else
        release(window);
    return missing ? 1 : 0;
}

QList<frmViewer *> ViewerWindows::windows() const
{
    QList<frmViewer *> alive;
    for (const QPointer<frmViewer> &window : m_windows) {
        if (window)
            alive << window.data();
    }
    return alive;
}

void ViewerWindows::release(frmViewer *prmWindow)
{
    m_windows.removeAll(QPointer<frmViewer>(prmWindow));
    // The window gives up its connection at once, while the object itself lives until the event
    // loop runs. deleteLater also lets release run from the window's own signal, and a second call
    // for the same window does no harm.
    prmWindow->setDbConnection(DbConnection());
    prmWindow->deleteLater();
}

void ViewerWindows::closeAll()
{
    const QList<frmViewer *> open = windows();
    // Emptied first, so that windows() reports none while they are being closed.
    m_windows.clear();
    for (frmViewer *window : open) {
        // With the attribute off, close() leaves the window alive and the delete below is the one
        // that frees it.
        window->setAttribute(Qt::WA_DeleteOnClose, false);
        window->close();
        window->setDbConnection(DbConnection());
        delete window;
    }
}
