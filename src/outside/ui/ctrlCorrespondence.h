#pragma once

#include "DocumentView.h"

#include <QWidget>

class QFrame;
class QLabel;
class QListWidget;
class QMimeData;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The document view's face: the tab's tree of folders, notes and documents,
// its checklist, "Nieuwe map" and "Nieuwe notitie", documents opened with
// the desktop's program on a double-click, files dropped from the desktop
// (text/uri-list) stored where they fall, and documents dragged out as
// copies. The work is View()'s, which the host drives by its members.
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

    QTreeWidget *tvwItems() const { return m_tvwItems; }
    QListWidget *lstCheckList() const { return m_lstCheckList; }
    QLabel *lblTitle() const { return m_lblTitle; }
    QPushButton *cmdNewFolder() const { return m_cmdNewFolder; }
    QPushButton *cmdNewNote() const { return m_cmdNewNote; }
    QPushButton *cmdPickOk() const { return m_cmdPickOk; }
    QPushButton *cmdPickCancel() const { return m_cmdPickCancel; }
    // The tree's row of an item; nullptr when it is not shown.
    QTreeWidgetItem *rowOf(qint32 prmTreeItemId) const;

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
    qint32 folderAt(QTreeWidgetItem *row) const;
    qint32 selectedFolder() const;
    void startDocumentDrag();
    QString text(const QString &dutch) const;

    friend class DocumentTreeWidget;

    DocumentView *m_view;
    QLabel *m_lblTitle;
    QPushButton *m_cmdNewFolder;
    QPushButton *m_cmdNewNote;
    QTreeWidget *m_tvwItems;
    QListWidget *m_lstCheckList;
    QFrame *m_frmPick;
    QLabel *m_lblPick;
    QPushButton *m_cmdPickOk;
    QPushButton *m_cmdPickCancel;
    bool m_picking = false;
};
