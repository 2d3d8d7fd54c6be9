#pragma once

#include "DocumentView.h"

#include <QWidget>

#include <functional>

class QAction;
class QDialog;
class QFrame;
class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The document view's face: the tab's tree of folders, notes and documents,
// its checklist, "Invoegen bestanden", "Nieuwe map" and "Nieuwe notitie",
// documents opened with the desktop's program on a double-click, files
// dropped from the desktop (text/uri-list) stored where they fall, and
// documents dragged out as copies. Its menu (and keys) cut, copy and paste
// documents through the clipboard, also between tabs and dossier windows,
// delete (Delete) and rename (F2) them, show their properties, show one in
// a window of its own, print and mail them. The work is View()'s, which
// the host drives by its members; the face only offers what View() says
// may be done.
//
// The dossier window shows one of these inside its document control
// (ctrlTorMail) and a second one, on its own, to take a drop while
// documents are dragged over another tab.
class ctrlCorrespondence final : public QWidget {
    Q_OBJECT

public:
    explicit ctrlCorrespondence(QWidget *parent = nullptr);
    ~ctrlCorrespondence() override;

    DocumentView &View() { return *m_view; }

    // Documents get check boxes, and the pick bar ("Mailen", "Annuleren")
    // shows, while documents are picked.
    void setPickMode(bool prmPicking);
    bool pickMode() const { return m_picking; }

    // Stores the local files of a drop into the folder under the tree item
    // prmTreeItemId (0: the top): true when any file was handed on.
    bool fncDropFiles(const QMimeData *prmData, qint32 prmTreeItemId);
    // The items ticked in pick mode.
    QList<qint32> pickedItems() const;

    // The tree's row of an item; nullptr when it is not shown.
    QTreeWidgetItem *rowOf(qint32 prmTreeItemId) const;
    // The items selected in the tree, in the tree's order.
    QList<qint32> selectedItems() const;
    // The menu's actions by name (mnuCut, mnuDelete, ...); they work on
    // the selected items, also through their keys.
    QAction *action(const QString &prmName) const;
    // The menu as it is offered for the selection.
    QList<QAction *> menuActions() const;

    // How the face runs its modal dialogs (the properties); the program's
    // runs them modally, tests answer them.
    using DialogRunner = std::function<void(QDialog &)>;
    void setDialogRunner(DialogRunner prmRunner) { m_dialogRunner = std::move(prmRunner); }

    // "Invoegen bestanden", "Knippen", "Kopieren", "Plakken",
    // "Verwijderen", "Naam wijzigen", "Eigenschappen", "Toon in nieuw
    // venster", "Afdrukken", "Mailen", "Mailen als PDF" on the selection.
    void fncInsertFiles();
    void fncCut();
    void fncCopy();
    void fncPaste();
    void fncDelete();
    void fncRename();
    void fncProperties();
    void fncShowInNewWindow();
    void fncPrint();
    void fncMail(bool prmAsPdf);

Q_SIGNALS:
    // The picked documents' copies, ready to mail.
    void pickAccepted(const QStringList &prmFiles);
    void pickCancelled();
    // A drag of documents out of this view ended, wherever it went.
    void dragEnded();
    // Files dropped on this view were handed to it.
    void filesDropped();

private:
    void showTree();
    void showCaptions();
    void showContextMenu(const QPoint &position);
    void updateActions();
    bool clipWaiting() const;
    void putOnClipboard(const DocumentClip &prmClip);
    void showDocumentWindow(const DocumentFile &prmDocument);
    QAction *addAction(const QString &prmName, const QString &prmCaption, void (ctrlCorrespondence::*prmSlot)(),
                       const QKeySequence &prmKeys = QKeySequence());
    qint32 folderAt(QTreeWidgetItem *row) const;
    qint32 selectedFolder() const;
    void startDocumentDrag();

    friend class DocumentTreeWidget;

    DocumentView *m_view;
    QLabel *m_lblTitle;
    QPushButton *m_cmdInsertFiles;
    QPushButton *m_cmdNewFolder;
    QPushButton *m_cmdNewNote;
    QTreeWidget *m_tvwItems;
    QListWidget *m_lstCheckList;
    QFrame *m_frmPick;
    QLabel *m_lblPick;
    QPushButton *m_cmdPickOk;
    QPushButton *m_cmdPickCancel;
    QList<QAction *> m_actions;
    DialogRunner m_dialogRunner;
    bool m_picking = false;
};
