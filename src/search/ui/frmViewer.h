#pragma once

#include "AppContext.h"
#include "DbConnection.h"

#include <QMainWindow>

class QAction;
class clsTranslate;
class ctlViewer;

// A stored document in a window of its own, outside any dossier window:
// the viewer with the window's saved placement and the choice to always
// use an external viewer, both kept per user. The viewer's events come out
// as the window's own, with the window's Id where they name a document.
class frmViewer final : public QMainWindow {
    Q_OBJECT

public:
    explicit frmViewer(QWidget *parent = nullptr);

    // The translator (captions set anew only when it is another one) and
    // the database, which is also where the per-user settings fall back to.
    void setContext(const AppContext &prmContext);
    clsTranslate *Translate() const { return m_translate; }
    void setId(qint32 prmId) { m_id = prmId; }
    qint32 Id() const { return m_id; }
    DbConnection dbConnection() const { return m_connection; }

    bool ShowItem(const QString &prmImage, const QString &prmType, const QString &prmDescripition, int prmPageNr = 0,
                  bool prmFirstPage = false, bool prmLastPage = false, bool prmUseDefaultProgram = false,
                  const QString &prmValueFile = QString());
    qint32 DeleteSelectedThumbs(bool prmConfirm = false);
    bool AllowMultipleDocScroll() const;
    void setAllowMultipleDocScroll(bool prmAllow);
    void SaveImage();
    void CloseImage(bool prmSave = false);
    void SetNextPage();
    void SetPreviousPage();

    bool alwaysExternal() const;
    // The menu entries.
    void mnuSaveScreen_Click();
    void mnuAllwaysExternal_Click();

Q_SIGNALS:
    void Click();
    void DblClick();
    void KeyDown(int KeyCode, int Shift);
    void KeyPress(int KeyAscii);
    void KeyUp(int KeyCode, int Shift);
    void MouseDown(int Button, int Shift, double X, double Y);
    void MouseMove(int Button, int Shift, double X, double Y);
    void MouseUp(int Button, int Shift, double X, double Y);
    void EvPreviousDocumentRequest(qint32 Id);
    void EvNextDocumentRequest(qint32 Id);
    void EvExportPages(const QString &Image, const QString &Pages, qint32 Id);
    void EvUnload(qint32 Id);
    // The document went to an external program while the window is hidden.
    void ExternalViewerOpened();
    void EvOpenDossier(const QString &prmKey, const QString &prmType);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void externalViewerOpened();

    clsTranslate *m_translate = nullptr;
    DbConnection m_connection;
    qint32 m_id = 0;
    ctlViewer *m_viewer;
    QMenu *m_mnuOptions;
    QAction *m_mnuSaveScreen;
    QAction *m_mnuAllwaysExternal;
};
