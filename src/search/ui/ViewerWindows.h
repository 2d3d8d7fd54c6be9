#pragma once

#include "DbConnection.h"

#include <QList>
#include <QObject>
#include <QPointer>

class clsTranslate;
class frmViewer;

// The viewer windows the "opendocument" command opens. A scan shows in a
// window of its own; any other document goes to the desktop's program and
// its window, never shown, is let go at once. A window the user closes is
// let go too, and whatever is still open goes at shut-down.
class ViewerWindows final : public QObject {
    Q_OBJECT

public:
    explicit ViewerWindows(QObject *parent = nullptr);
    ~ViewerWindows() override;

    // Shows the stored document whose DocId is prmDocId. 0; 1 when there
    // is no such document (the viewer says the file is missing).
    qint32 fncOpenDocument(const DbConnection &prmDbConnection, clsTranslate *prmTranslate, qint32 prmDocId);
    // The windows still kept.
    QList<frmViewer *> windows() const;
    // Closes and lets go every window; called at shut-down.
    void closeAll();

private:
    void release(frmViewer *prmWindow);

    QList<QPointer<frmViewer>> m_windows;
};
