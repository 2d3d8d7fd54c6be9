#pragma once

#include "ArchivonDocumentStore.h"
#include "DocumentClip.h"
#include "DossierActions.h"
#include "DossierWindow.h"
#include "clsDossierTab.h"

#include <QWidget>

#include <QSet>

#include <optional>

#include <functional>
#include <memory>

class DocumentView;
class QAction;
class QDialog;
class QDrag;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPrinter;
class QTabBar;
class QToolButton;
class ctrlCorrespondence;
class ctrlTorMail;
class ctrlVoorblad;

// The window of one open dossier: a tab strip whose first tab ("Voorblad")
// shows the cover sheet and whose other tabs are the dossier's tabs, each
// shown in the document control. Its owner, the dossier control, makes it,
// sets its members, opens the dossier and shows it; the window reports
// through DossierWindowEvents.
//
// Every selection of a strip tab, by the mouse or from code, goes through
// fncSelectTab: the check before leaving the cover sheet, then the tab
// change, which opens a dossier tab in the document control (or, while
// documents are dragged over the strip, in the second view ctrlCorMove).
class frmDossier final : public QWidget, public DossierWindow {
    Q_OBJECT

public:
    explicit frmDossier(QWidget *parent = nullptr);
    ~frmDossier() override;

    // DossierWindow.
    void setEvents(DossierWindowEvents *events) override { m_events = events; }
    void setContext(const AppContext &prmContext) override;
    clsTranslate *Translate() const { return m_translate; }
    DbConnection dbConnection() const { return m_connection; }
    clsUserAuth *UserAuth() const { return m_userAuth; }
    void setDossierId(qint32 prmDossierId) override { glbDossierId = prmDossierId; }
    qint32 DossierId() override;
    void setDossierType(const QString &prmNewType) override { m_dossierType = prmNewType; }
    QString DossierType() const { return m_dossierType; }
    void setAllowCopyToLocal(bool prmNewAllowCopyToLocal) override;
    bool AllowCopyToLocal() const { return m_allowCopyToLocal; }
    void setWorkLocal(bool prmWorkLocal) override;
    bool WorkLocal() const { return m_workLocal; }
    void setDossierStatus(const QString &prmDossierStatus) override { m_dossierStatus = prmDossierStatus; }
    QString DossierStatus() const { return m_dossierStatus; }
    void setExternalDossierId(qint32 prmId) override { m_externalDossierId = prmId; }
    qint32 ExternalDossierId() const { return m_externalDossierId; }
    void setExServerActive(bool prmExServerActive) override { m_exServerActive = prmExServerActive; }
    bool ExServerActive() const { return m_exServerActive; }
    qint32 OpenDossier(const QString &prmTabToShow) override;
    QString Description() override;
    qint32 fncAddFiles(const QStringList &Data, const QString &IntoDescription, bool prmRenameDocs,
                       QStringList *prmNotStored = nullptr) override;
    bool fncShowsDocumentTab() override;
    qint32 CopyTolocal(const QString &prmDocumentPath) override;
    qint32 fncRestoreWhenMinimized() override;
    void Show() override;
    void SetFocus() override;
    bool Unload() override;
    void Release() override;

    // Selects the strip tab at prmPosition (from 1) as a click would: false
    // when the cover sheet kept the selection, or a tab is being opened.
    bool fncSelectTab(int prmPosition);
    // Opens a dossier tab (prmTab, or the selected strip tab's when null)
    // in prmTarget, in the fixed order the document views rely on.
    qint32 fncShowTabDocuments(const clsDossierTab *prmTab, DocumentView &prmTarget);
    // The strip position under x (strip coordinates); 0 beyond the last.
    int fncTabAtX(int prmX) const;
    // Moves the current tab before the dossier tab of order prmBefore.
    qint32 fncMoveTabBefore(qint32 prmBefore);
    // Ends an in-place rename: the new name is written first and shown
    // only when that worked.
    qint32 fncEndRename();

    // The strip's mouse (x in strip coordinates) and drag-over handling.
    void TabStrip_MouseDown(Qt::MouseButton prmButton, Qt::KeyboardModifiers prmShift, int prmX);
    void TabStrip_MouseMove(Qt::MouseButtons prmButtons, int prmX);
    void TabStrip_MouseUp(Qt::MouseButton prmButton, Qt::KeyboardModifiers prmShift, int prmX);
    void TabStrip_OLEDragOver(int prmX);
    void TabStrip_OLEDragDrop();
    // Leaves drag-over mode: the selected tab goes back to the document
    // control.
    void fncEndDragOver();

    // The tab menu.
    void mnuAddTab_Click();
    void mnuDelTab_Click();
    void mnuRenameTab_Click();
    void mnuMoveTab_Click();
    void mnuMailSubDossier_Click();
    void mnuUpload_Click();
    // Sets the tab menu's items for the pressed tab.
    void fncPrepareTabMenu();

    // The options menu and its actions on the whole dossier.
    void cmdOptions_Click();
    void mnuCreateShortCut_Click() { fncCreateShortcut(); }
    void mnuCreateAgenda_Click() { fncCreateAppointment(kOutlookAppointment); }
    void mnuCreateTask_Click() { fncCreateAppointment(kOutlookTask); }
    void mnuMailDossier_Click() { fncCreateAppointment(kOutlookMail); }
    void mnuCopyToWindows_Click();
    void mnuExport_Click();
    void mnuDeleteDossier_Click();
    // The kinds of item: a mail, an appointment and a task that carry the
    // dossier's shortcut.
    static constexpr qint32 kOutlookMail = 0;
    static constexpr qint32 kOutlookAppointment = 1;
    static constexpr qint32 kOutlookTask = 3;
    // Nothing was made: the desktop has no program for such an item.
    static constexpr qint32 kNotAvailable = -1;

    // Writes the dossier's shortcut, named after its description, into the
    // action's folder prmFolder (made when it is not yet); prmPath receives
    // its path. Only with the right CreateShortcut, which every road to a
    // shortcut passes here. 0; on a failure prmPath stays empty (after a
    // message when the file could not be written).
    qint32 fncWriteShortcutFile(dossierwindow::ActionFolder &prmFolder, QString &prmPath);
    // Writes the shortcut and moves it into a folder the user chooses.
    qint32 fncCreateShortcut();
    // A new mail in the desktop's mail program (kOutlookMail), or an
    // appointment or task handed to its calendar program, that carries the
    // dossier's shortcut. Only with the right CreateShortcut. 0, or the
    // error number after its message; kNotAvailable without the program.
    qint32 fncCreateAppointment(qint32 prmItemType);
    // The document control's chosen documents for mail.
    void ctrlTorMail_EvPickedFiles(const QStringList &prmFiles);
    // The document control's "Afdrukken": the printer the user chooses
    // prints every document. And its "Mailen" and "Mailen als PDF": the
    // documents go as attachments of a new message, as the document search
    // mails what it found.
    void fncPrintDocuments(const QList<DocumentFile> &prmDocuments);
    void fncMailDocumentFiles(const QList<DocumentFile> &prmDocuments, bool prmAsPdf);
    // Whether the system has a printer; the program asks the print
    // system, tests answer.
    void setPrinterCheck(std::function<bool()> prmCheck) { m_hasPrinters = std::move(prmCheck); }
    // Where mail goes; the desktop's mail program unless a test says.
    void setMailClient(MailClient *prmClient) { m_mailClient = prmClient; }
    qint32 fncAddTiffToTiff(const QString &prmTarget, const QString &prmSource);
    qint32 fncMailDocuments(bool prmConvert, const QStringList &prmFiles);
    // The shortcut drag of the cover tab: the shortcut goes out as a file
    // to wherever the user lets go.
    void fncStartCoverDrag();
    void TabStrip_OLECompleteDrag();
    QString glbDragFile() const { return m_dragFile; }

    // A menu entry by its object name.
    QAction *menuItem(const QString &prmName) const;

    // The window's state, for its tests.
    int glbCurrentTab() const { return m_currentTab; }
    int selectedPosition() const;
    int glbLastShownPosition() const { return m_lastShownPosition; }
    bool glbDragOverMode() const { return m_dragOverMode; }
    bool glbFilesPending() const { return m_filesPending; }
    QString glbValueFile() const { return m_valueFile; }
    QString glbEmailAddress() const { return m_emailAddress; }
    // How the window's modal dialogs run; the program's runs them modally,
    // tests answer them.
    using DialogRunner = std::function<void(QDialog &)>;
    void setDialogRunner(DialogRunner prmRunner) { m_dialogRunner = std::move(prmRunner); }
    // Likewise the window's drags: the program runs them, tests drop them.
    using DragRunner = std::function<Qt::DropAction(QDrag &)>;
    void setDragRunner(DragRunner prmRunner) { m_dragRunner = std::move(prmRunner); }
    // The store the document views keep their files in.
    DocumentStore &documentStore() { return m_store; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void runDialog(QDialog &prmDialog);
    // The check before the selection leaves the cover: true cancels.
    bool TabStrip_BeforeClick(int prmSelected);
    // The tab change, after the selection changed.
    void TabStrip_Click();
    void fncLayout();
    void fncSetCaption(bool prmWithStatus);
    void fncAddStripTab(int prmPosition, const clsDossierTab &prmTab, const QString &prmToolTip);
    QString keyAt(int prmPosition) const;
    // The strip position of the tab of key prmKey; 0 when none has it.
    int positionOfKey(const QString &prmKey) const;
    // Makes the strip show the cover sheet's tabs as it last read them
    // (another program may have changed them), keeping the selected and
    // the shown tab.
    void fncSyncStripTabs();
    QList<QPair<int, int>> stripTabs() const;
    bool isCoverTab(int prmPosition) const;
    bool fncQueryUnload();
    void fncDocumentsChanged(bool prmEnableUpload);
    void fncCancelRename();
    void fncSetViewsContext();
    // The parts of the context, in the order the window takes them.
    void fncTakeTranslate(clsTranslate *prmTranslate);
    void fncTakeConnection(const DbConnection &prmConnection);
    void fncTakeUserAuth(clsUserAuth *prmUserAuth);
    // Gives a document view the window's rights and hands its prints and
    // mails to the window.
    void fncConnectView(DocumentView &prmView);
    void fncGiveViewRights(DocumentView &prmView);
    quintptr ownerHandle();

    DossierWindowEvents *m_events = nullptr;
    DialogRunner m_dialogRunner;
    DragRunner m_dragRunner;
    clsTranslate *m_translate = nullptr;
    clsUserAuth *m_userAuth = nullptr;
    DbConnection m_connection;
    ArchivonDocumentStore m_store;
    QString m_dossierType;
    QString m_dossierStatus;
    qint32 glbDossierId = 0;
    qint32 m_externalDossierId = 0;
    bool m_exServerActive = false;
    bool m_allowCopyToLocal = false;
    bool m_workLocal = false;

    QTabBar *m_tabStrip;
    QFrame *m_frmFront;
    QFrame *m_frmFile;
    ctrlVoorblad *m_voorblad;
    ctrlTorMail *m_torMail;
    ctrlCorrespondence *m_corMove;
    QToolButton *m_cmdOptions;
    QLineEdit *m_txtRename;
    QLabel *m_lblArrow;
    QMenu *m_mnuTabs;
    QMenu *m_mnuOptions;

    int m_currentTab = 0;
    int m_lastShownPosition = 0;
    int m_shownTabOrder = 0;
    bool m_dragOverMode = false;
    bool m_createTabs = false;
    bool m_editDossiers = false;
    bool m_createShortcut = true;
    // The document rights the user holds (DocumentRights); all of them
    // until a rights object says otherwise.
    std::optional<QSet<QString>> m_documentRights;
    std::function<bool()> m_hasPrinters;
    QString m_printerName;
    MailClient *m_mailClient = nullptr;
    QString m_valueFile;
    QString m_emailAddress;
    QString m_position;
    int m_pressedTab = 0;
    int m_renameTab = 0;
    int m_dropAfterTab = 0;
    bool m_tabDragArmed = false;
    int m_coverDrag = 0;
    // Files were offered while no tab of documents showed: the owner is
    // told once one does.
    bool m_filesPending = false;
    // The last dragged shortcut and its folder: a file manager may copy the
    // file after the drop has ended, so it stays until the next drag or
    // until the window goes.
    std::unique_ptr<dossierwindow::ActionFolder> m_dragFolder;
    QString m_dragFile;

    // A tab is being opened in a document view: tab changes that arrive
    // meanwhile (through the pass of the message loop) are ignored.
    bool m_opening = false;
    bool m_unloaded = false;
    bool m_released = false;
};
