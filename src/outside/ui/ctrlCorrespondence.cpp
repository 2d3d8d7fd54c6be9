/*
 * Shows a DocumentView's items as a tree with buttons, menu, checklist and pick bar, and hands the
 * user's commands back to the view as tree item ids. Rows keep just an id, so node data is looked
 * up in the view each time. The view's treeChanged rebuilds all rows and captionsChanged rewrites
 * the texts; both end by asking fncOffer which actions to enable, as a new selection or clipboard
 * does. Copying and dragging out supply a DocumentClip beside plain file URLs, and pasting and
 * dropping look for the clip first. Pick mode is one flag that the rows, the actions and the
 * double-click read, and it lasts until setPickMode(false).
 */
#include "ctrlCorrespondence.h"

#include "DocumentRights.h"
#include "DocumentStore.h"
#include "PromptService.h"
#include "clsTranslate.h"
#include "ctlViewer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDate>
#include <QTime>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Data role in column 0 that links a row to its item. A row without it would read as 0, which
// folderAt and the view's folder arguments use for the top level.
constexpr int kCorrespondenceIdRole = Qt::UserRole;

// Keeps the URLs that point to an existing file on this machine; folders, web links and vanished
// files are dropped one by one, so a mixed list still yields its files. Null data gives an empty
// list, which callers rely on as their null test.
QStringList localFiles(const QMimeData *data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl &url : data->urls()) {
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    }
    return files;
}

// Turns a date kept as a number into text: 20310405 gives "05-04-2031". A number that is no date,
// such as 0, gives an empty string, so the cell stays blank.
QString shownDate(qint32 yyyymmdd)
{
    const QDate date = QDate::fromString(QString::number(yyyymmdd), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

// The number has lost its leading zeros, so it is padded to six digits before parsing: 93005
// becomes "093005" and shows as "09:30". Unlike a date, 0 is a valid value here and shows as
// "00:00".
QString shownTime(qint32 hhmmss)
{
    const QTime time = QTime::fromString(QStringLiteral("%1").arg(hhmmss, 6, 10, QLatin1Char('0')), QStringLiteral("HHmmss"));
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

// Property in which each action keeps its Dutch caption. showCaptions translates from this and not
// from the action's text, which after the first pass may already be in another language.
const char *const kDutch = "archivonDutchCaption";

// A stored document in a window of its own: the viewer, titled with the
// document's description. A document the viewer cannot show goes to the
// desktop's program, and the window, then empty, closes.
class frmDocumentWindow final : public QWidget {
public:
    // Shows the document while constructing: ShowItem comes last, after the translation, the
    // opener and the close connection are in place, so that it can use all of them. The caller
    // must ask shown() before making the window visible.
    frmDocumentWindow(const DocumentFile &document, const clsTranslate *translate, DocumentStore *store)
        : QWidget(nullptr, Qt::Window)
        , m_viewer(new ctlViewer(this))
    {
        setObjectName(QStringLiteral("frmDocumentWindow"));
        // The window has no parent, so closing it is what frees it.
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(document.description);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_viewer);
        m_viewer->setTranslate(translate);
        m_viewer->setAllowMultipleDocScroll(false);
        // The opener reports success when the store's openFile returns 0, and passes the notOpened
        // callback on to the store. The store is captured as a bare pointer and so has to outlive
        // the window.
        if (store)
            m_viewer->setExternalOpener([store](const QString &file, std::function<void()> notOpened) {
                return store->openFile(file, std::move(notOpened)) == 0;
            });
        // Connected before ShowItem, so that a signal sent during that call is not missed.
        connect(m_viewer, &ctlViewer::EvExternalViewerOpened, this, &QWidget::close);
        resize(720, 900);
        m_shown = m_viewer->ShowItem(document.file, document.type, document.description);
    }
    bool shown() const { return m_shown; }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Nothing of the stored document is changed from here.
        m_viewer->CloseImage(false);
        QWidget::closeEvent(event);
    }

private:
    ctlViewer *m_viewer;
    bool m_shown = false;
};

} // namespace

// The tree with the view's drag and drop: files from the desktop come in,
// documents go out as copies of their stored files.
class DocumentTreeWidget final : public QTreeWidget {
public:
    // The owner is also the parent, so m_owner stays valid as long as the tree lives. As a friend,
    // the tree reaches the owner's private view and drag methods.
    explicit DocumentTreeWidget(ctrlCorrespondence *owner)
        : QTreeWidget(owner)
        , m_owner(owner)
    {
        setAcceptDrops(true);
        setDragEnabled(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::CopyAction);
    }

protected:
    // A drag is welcome when it holds at least one local file, the view is open, the user may
    // insert documents and it did not start in this tree. The last test keeps a document dragged a
    // little way from being stored again beside itself.
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!localFiles(event->mimeData()).isEmpty() && m_owner->m_view->isOpen() && event->source() != this
            && m_owner->m_view->fncHasRight(DocumentRights::kInsertDocuments))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    // Asked again for each movement, so the test of dragEnterEvent is repeated. The action is
    // forced to copy, so that the source is never told that its files were moved. The base class
    // is left out because it would judge the drop by the model's own MIME types.
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!localFiles(event->mimeData()).isEmpty() && m_owner->m_view->isOpen() && event->source() != this
            && m_owner->m_view->fncHasRight(DocumentRights::kInsertDocuments)) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    // The row is turned into a folder id before anything is stored, because a rebuild of the tree
    // during the storing deletes the row. A drop below the last row finds no item and goes to
    // folder 0, the top.
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *row = itemAt(event->position().toPoint());
        const qint32 folder = m_owner->folderAt(row);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_owner->fncDropFiles(event->mimeData(), folder);
    }
    // Replaces the standard drag of model rows by one that carries the stored files. The offered
    // actions are ignored, since startDocumentDrag allows nothing but a copy.
    void startDrag(Qt::DropActions) override { m_owner->startDocumentDrag(); }

private:
    ctrlCorrespondence *m_owner;
};

// The order matters: the view exists before the tree that refers to it, and all widgets and
// actions exist before the closing showCaptions and showTree, which use them without null tests.
ctrlCorrespondence::ctrlCorrespondence(QWidget *parent)
    : QWidget(parent)
    , m_view(new DocumentView(PromptService::instance(), this))
{
    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = m_lblTitle->font();
    bold.setBold(true);
    m_lblTitle->setFont(bold);
    m_cmdInsertFiles = new QPushButton(this);
    m_cmdInsertFiles->setObjectName(QStringLiteral("cmdInsertFiles"));
    m_cmdInsertFiles->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    m_cmdNewFolder = new QPushButton(this);
    m_cmdNewFolder->setObjectName(QStringLiteral("cmdNewFolder"));
    m_cmdNewFolder->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_cmdNewNote = new QPushButton(this);
    m_cmdNewNote->setObjectName(QStringLiteral("cmdNewNote"));
    m_cmdNewNote->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    m_tvwItems = new DocumentTreeWidget(this);
    m_tvwItems->setObjectName(QStringLiteral("tvwItems"));
    m_tvwItems->setColumnCount(4);
    // Several rows may be selected at once, so commands that make sense for a single item check
    // the number of ids themselves.
    m_tvwItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tvwItems->setContextMenuPolicy(Qt::CustomContextMenu);
    // The description takes all spare width. Without switching this off, the last column would
    // stretch as well.
    m_tvwItems->header()->setStretchLastSection(false);
    m_tvwItems->header()->setSectionResizeMode(0, QHeaderView::Stretch);

    m_lstCheckList = new QListWidget(this);
    m_lstCheckList->setObjectName(QStringLiteral("lstCheckList"));
    m_lstCheckList->setMaximumHeight(110);
    m_lstCheckList->hide();

    m_frmPick = new QFrame(this);
    m_frmPick->setObjectName(QStringLiteral("frmPick"));
    m_lblPick = new QLabel(m_frmPick);
    m_cmdPickOk = new QPushButton(m_frmPick);
    m_cmdPickOk->setObjectName(QStringLiteral("cmdPickOk"));
    m_cmdPickCancel = new QPushButton(m_frmPick);
    m_cmdPickCancel->setObjectName(QStringLiteral("cmdPickCancel"));
    auto *pickRow = new QHBoxLayout(m_frmPick);
    pickRow->setContentsMargins(0, 0, 0, 0);
    pickRow->addWidget(m_lblPick, 1);
    pickRow->addWidget(m_cmdPickOk);
    pickRow->addWidget(m_cmdPickCancel);
    // Stays hidden until setPickMode(true).
    m_frmPick->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblTitle, 1);
    buttons->addWidget(m_cmdInsertFiles);
    buttons->addWidget(m_cmdNewFolder);
    buttons->addWidget(m_cmdNewNote);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(buttons);
    column->addWidget(m_tvwItems, 1);
    column->addWidget(m_lstCheckList);
    column->addWidget(m_frmPick);

    // The menu's actions live on the tree, so that their keys work where the
    // documents have the focus.
    addAction(QStringLiteral("mnuOpen"), QStringLiteral("Openen"), nullptr);
    addAction(QStringLiteral("mnuShowInNewWindow"), QStringLiteral("Toon in nieuw venster"),
              &ctrlCorrespondence::fncShowInNewWindow);
    addAction(QStringLiteral("mnuCut"), QStringLiteral("Knippen"), &ctrlCorrespondence::fncCut, QKeySequence::Cut);
    addAction(QStringLiteral("mnuCopy"), QStringLiteral("Kopieren"), &ctrlCorrespondence::fncCopy, QKeySequence::Copy);
    addAction(QStringLiteral("mnuPaste"), QStringLiteral("Plakken"), &ctrlCorrespondence::fncPaste, QKeySequence::Paste);
    addAction(QStringLiteral("mnuDelete"), QStringLiteral("Verwijderen"), &ctrlCorrespondence::fncDelete,
              QKeySequence(Qt::Key_Delete));
    addAction(QStringLiteral("mnuRename"), QStringLiteral("Naam wijzigen"), &ctrlCorrespondence::fncRename,
              QKeySequence(Qt::Key_F2));
    addAction(QStringLiteral("mnuPrint"), QStringLiteral("Afdrukken"), &ctrlCorrespondence::fncPrint);
    addAction(QStringLiteral("mnuMail"), QStringLiteral("Mailen"), nullptr);
    addAction(QStringLiteral("mnuMailPdf"), QStringLiteral("Mailen als PDF"), nullptr);
    addAction(QStringLiteral("mnuInsertFiles"), QStringLiteral("Invoegen bestanden"), &ctrlCorrespondence::fncInsertFiles);
    addAction(QStringLiteral("mnuNewFolder"), QStringLiteral("Nieuwe map"), nullptr);
    addAction(QStringLiteral("mnuNewNote"), QStringLiteral("Nieuwe notitie"), nullptr);
    addAction(QStringLiteral("mnuProperties"), QStringLiteral("Eigenschappen"), &ctrlCorrespondence::fncProperties);
    // The actions that were given no slot above are connected here, because their handlers need an
    // argument or a single id taken from the selection.
    connect(action(QStringLiteral("mnuOpen")), &QAction::triggered, this, [this]() {
        const QList<qint32> chosen = selectedItems();
        if (chosen.size() == 1)
            m_view->fncOpenItem(chosen.first());
    });
    connect(action(QStringLiteral("mnuMail")), &QAction::triggered, this, [this]() { fncMail(false); });
    connect(action(QStringLiteral("mnuMailPdf")), &QAction::triggered, this, [this]() { fncMail(true); });
    connect(action(QStringLiteral("mnuNewFolder")), &QAction::triggered, this,
            [this]() { m_view->fncNewFolder(selectedFolder()); });
    connect(action(QStringLiteral("mnuNewNote")), &QAction::triggered, this,
            [this]() { m_view->fncNewNote(selectedFolder()); });

    connect(m_view, &DocumentView::treeChanged, this, &ctrlCorrespondence::showTree);
    connect(m_view, &DocumentView::captionsChanged, this, &ctrlCorrespondence::showCaptions);
    connect(m_view, &DocumentView::EvShowDocument, this, &ctrlCorrespondence::showDocumentWindow);
    connect(m_tvwItems, &QTreeWidget::itemSelectionChanged, this, &ctrlCorrespondence::updateActions);
    // Also fires when another program fills the clipboard, so that "Plakken" follows files copied
    // in a file manager.
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ctrlCorrespondence::updateActions);
    connect(m_cmdInsertFiles, &QPushButton::clicked, this, &ctrlCorrespondence::fncInsertFiles);
    connect(m_cmdNewFolder, &QPushButton::clicked, this, [this]() { m_view->fncNewFolder(selectedFolder()); });
    connect(m_cmdNewNote, &QPushButton::clicked, this, [this]() { m_view->fncNewNote(selectedFolder()); });
    // Ignored while picking, so that quick clicks on a check box do not open the document.
    connect(m_tvwItems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) {
        if (!m_picking && row)
            m_view->fncOpenItem(row->data(0, kCorrespondenceIdRole).toInt());
    });
    connect(m_tvwItems, &QWidget::customContextMenuRequested, this, &ctrlCorrespondence::showContextMenu);
    // Picking ends in one of two signals, and neither path leaves pick mode: the receiver has to
    // call setPickMode(false).
    connect(m_cmdPickOk, &QPushButton::clicked, this, [this]() {
        QStringList copies;
        // A document that cannot be attached stops the mail; the view has
        // said why.
        if (m_view->fncCopiesForMail(pickedItems(), copies) != 0) {
            Q_EMIT pickCancelled();
            return;
        }
        Q_EMIT pickAccepted(copies);
    });
    connect(m_cmdPickCancel, &QPushButton::clicked, this, &ctrlCorrespondence::pickCancelled);
    showCaptions();
    showTree();
}

ctrlCorrespondence::~ctrlCorrespondence() = default;

void ctrlCorrespondence::showCaptions()
{
    // Holds up to two names parted by a semicolon, the folder's first. "Map; Brief" gives "Map"
    // and "Brief"; "Map" alone leaves the second empty, and the note button falls back to the
    // translated standard caption.
    const QStringList names = m_view->NameForInsert().split(QLatin1Char(';'));
    const QString folder = names.value(0).trimmed();
    const QString note = names.value(1).trimmed();
    m_cmdInsertFiles->setText(translatedText(m_view->Translate(), QStringLiteral("Invoegen bestanden")));
    m_cmdNewFolder->setText(folder.isEmpty() ? translatedText(m_view->Translate(), QStringLiteral("Nieuwe map"))
                                             : folder);
    m_cmdNewNote->setText(note.isEmpty() ? translatedText(m_view->Translate(), QStringLiteral("Nieuwe notitie"))
                                         : note);
    for (QAction *item : std::as_const(m_actions))
        item->setText(translatedText(m_view->Translate(), item->property(kDutch).toString()));
    // Has to follow the loop, which has just given these two actions their standard captions; now
    // they read the same as their buttons.
    action(QStringLiteral("mnuNewFolder"))->setText(m_cmdNewFolder->text());
    action(QStringLiteral("mnuNewNote"))->setText(m_cmdNewNote->text());
    updateActions();
    m_tvwItems->setHeaderLabels({translatedText(m_view->Translate(), QStringLiteral("Omschrijving")),
                                 translatedText(m_view->Translate(), QStringLiteral("Type")),
                                 translatedText(m_view->Translate(), QStringLiteral("Datum")),
                                 translatedText(m_view->Translate(), QStringLiteral("Door"))});
    m_lblPick->setText(translatedText(m_view->Translate(), QStringLiteral("Kies de documenten om te mailen")));
    m_cmdPickOk->setText(translatedText(m_view->Translate(), QStringLiteral("Mailen")));
    m_cmdPickCancel->setText(translatedText(m_view->Translate(), QStringLiteral("Annuleren")));
}

// Rebuilds everything from the view. Row pointers obtained earlier are dead after clear(), and
// selection, ticks and collapsed branches are lost.
void ctrlCorrespondence::showTree()
{
    m_tvwItems->clear();
    m_lblTitle->setText(m_view->treeTitle());
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon documentIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // A std::function because the lambda calls itself for the children. It captures by reference,
    // which holds as it is used within this call alone. Each row is made before its children, so
    // the rows keep the view's order.
    std::function<void(const QList<DocumentTreeNode> &, QTreeWidgetItem *)> add =
        [&](const QList<DocumentTreeNode> &items, QTreeWidgetItem *parent) {
            for (const DocumentTreeNode &item : items) {
                auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tvwItems);
                row->setData(0, kCorrespondenceIdRole, item.treeItemId);
                row->setText(0, item.description);
                row->setIcon(0, item.isDocument() ? documentIcon : folderIcon);
                // Folders get just a name and an icon. They also get no check state in pick mode,
                // so they show no box and pickedItems never counts them.
                if (item.isDocument()) {
                    row->setText(1, item.docType);
                    row->setText(2, shownDate(item.insertDate));
                    row->setText(3, item.insertedBy);
                    if (m_picking)
                        row->setCheckState(0, Qt::Unchecked);
                }
                add(item.children, row);
            }
        };
    add(m_view->items(), nullptr);
    m_tvwItems->expandAll();
    // Column 0 stretches by itself and is skipped. The others are measured after expandAll, so
    // that the texts of nested rows count too.
    for (int column = 1; column < m_tvwItems->columnCount(); ++column)
        m_tvwItems->resizeColumnToContents(column);

    m_lstCheckList->clear();
    for (const DocumentView::CheckLine &line : m_view->checkList()) {
        auto *entry = new QListWidgetItem(QStringLiteral("%1  (%2/%3)").arg(line.description).arg(line.present).arg(line.needed),
                                          m_lstCheckList);
        entry->setIcon(style()->standardIcon(line.complete() ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
    }
    // A hidden list takes no room in the layout, which leaves the height to the tree when there is
    // nothing to check.
    m_lstCheckList->setVisible(!m_view->checkList().isEmpty());
    // The rebuild emptied the selection, so what may be done has to be asked again.
    updateActions();
}

// Walks all rows until the id matches. The pointer returned is good until the next showTree.
QTreeWidgetItem *ctrlCorrespondence::rowOf(qint32 prmTreeItemId) const
{
    for (QTreeWidgetItemIterator it(m_tvwItems); *it; ++it) {
        if ((*it)->data(0, kCorrespondenceIdRole).toInt() == prmTreeItemId)
            return *it;
    }
    return nullptr;
}

// The flag is set before showTree, which reads it to give documents their check boxes and, through
// updateActions, to disable the commands. Each call rebuilds the rows, so turning the mode on
// again clears earlier ticks.
void ctrlCorrespondence::setPickMode(bool prmPicking)
{
    m_picking = prmPicking;
    m_frmPick->setVisible(prmPicking);
    showTree();
}

// Creates an action owned by this widget and registers it in m_actions, where action() finds it by
// name. A null slot leaves the connecting to the constructor, and an empty key sequence means no
// shortcut.
QAction *ctrlCorrespondence::addAction(const QString &prmName, const QString &prmCaption,
                                       void (ctrlCorrespondence::*prmSlot)(), const QKeySequence &prmKeys)
{
    auto *item = new QAction(prmCaption, this);
    item->setObjectName(prmName);
    item->setProperty(kDutch, prmCaption);
    item->setShortcut(prmKeys);
    // Together with adding the action to the tree, this limits the key to moments when the tree or
    // a child of it has the focus. Delete pressed in another field of the window is left to that
    // field.
    item->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_tvwItems->addAction(item);
    if (prmSlot)
        connect(item, &QAction::triggered, this, prmSlot);
    m_actions << item;
    return item;
}

// Gives nullptr for a name that was never registered.
QAction *ctrlCorrespondence::action(const QString &prmName) const
{
    for (QAction *item : m_actions) {
        if (item->objectName() == prmName)
            return item;
    }
    return nullptr;
}

// The iterator goes through the rows from top to bottom, so the ids do not depend on the order in
// which they were clicked.
QList<qint32> ctrlCorrespondence::selectedItems() const
{
    QList<qint32> chosen;
    for (QTreeWidgetItemIterator it(m_tvwItems, QTreeWidgetItemIterator::Selected); *it; ++it)
        chosen << (*it)->data(0, kCorrespondenceIdRole).toInt();
    return chosen;
}

// True for the same two kinds of content that fncPaste accepts: a clip of this program or local
// files.
bool ctrlCorrespondence::clipWaiting() const
{
    const QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return false;
    return !DocumentClip::fromBytes(data->data(DocumentClip::mimeType())).isEmpty() || !localFiles(data).isEmpty();
}

// The view judges the selected ids and the clipboard; pick mode then overrules it and disables
// everything. Needed after each change of selection, clipboard, rows or pick mode.
void ctrlCorrespondence::updateActions()
{
    const DocumentView::Offer offer = m_view->fncOffer(selectedItems(), clipWaiting());
    const bool browsing = !m_picking;
    // Each name here must have been passed to addAction, as the loop below uses the result of
    // action() untested. Both mail actions follow the same permission.
    const QList<QPair<const char *, bool>> states{
        {"mnuOpen", offer.open},
        {"mnuShowInNewWindow", offer.showInNewWindow},
        {"mnuCut", offer.cut},
        {"mnuCopy", offer.copy},
        {"mnuPaste", offer.paste},
        {"mnuDelete", offer.remove},
        {"mnuRename", offer.rename},
        {"mnuPrint", offer.print},
        {"mnuMail", offer.mail},
        {"mnuMailPdf", offer.mail},
        {"mnuInsertFiles", offer.insertFiles},
        {"mnuNewFolder", offer.newFolder},
        {"mnuNewNote", offer.newNote},
        {"mnuProperties", offer.properties},
    };
    // A disabled action ignores its shortcut as well, so this also stops the keys during picking.
    for (const auto &[name, enabled] : states)
        action(QLatin1String(name))->setEnabled(browsing && enabled);
    m_cmdInsertFiles->setEnabled(browsing && offer.insertFiles);
    m_cmdNewFolder->setEnabled(browsing && offer.newFolder);
    m_cmdNewNote->setEnabled(browsing && offer.newNote);
}

QList<QAction *> ctrlCorrespondence::menuActions() const
{
    // The menu in its order, a null entry standing for a separator.
    QList<QAction *> menu;
    // An empty name becomes a null entry. Disabled actions stay in the list, so the menu keeps its
    // shape whatever is selected.
    for (const char *name : {"mnuOpen", "mnuShowInNewWindow", "", "mnuCut", "mnuCopy", "mnuPaste", "", "mnuDelete",
                             "mnuRename", "", "mnuPrint", "mnuMail", "mnuMailPdf", "", "mnuInsertFiles",
                             "mnuNewFolder", "mnuNewNote", "", "mnuProperties"})
        menu << (*name ? action(QLatin1String(name)) : nullptr);
    return menu;
}

void ctrlCorrespondence::fncInsertFiles()
{
    m_view->fncInsertFiles(selectedFolder());
}

// An empty clip returns early and leaves the clipboard as it was, so a cut or copy that yields
// nothing does not wipe what the user had there.
void ctrlCorrespondence::putOnClipboard(const DocumentClip &prmClip)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (prmClip.isEmpty() || !clipboard)
        return;
    auto *data = new QMimeData;
    data->setData(DocumentClip::mimeType(), prmClip.toBytes());
    if (prmClip.mode == DocumentClip::Mode::Copy) {
        // Copies may be pasted into a file manager as well, as a drag out
        // gives them; cut documents only ever move inside the program.
        QList<QUrl> urls;
        // An item that is no document, or has no file, adds no URL but stays in the clip. Pasting
        // inside the program can therefore cover more than pasting into a file manager.
        for (const qint32 id : prmClip.treeItemIds) {
            const DocumentTreeNode *item = m_view->findItem(id);
            const QString file = item && item->isDocument() ? m_view->fncFileOf(*item) : QString();
            if (!file.isEmpty())
                urls << QUrl::fromLocalFile(file);
        }
        if (!urls.isEmpty())
            data->setUrls(urls);
    }
    // The clipboard takes ownership of the data here; it must not be deleted or used afterwards.
    clipboard->setMimeData(data);
    updateActions();
}

void ctrlCorrespondence::fncCut()
{
    putOnClipboard(m_view->fncCut(selectedItems()));
}

void ctrlCorrespondence::fncCopy()
{
    putOnClipboard(m_view->fncCopy(selectedItems()));
}

// The clip goes before the files because a copy carries both. With two copied documents the
// clipboard holds a clip with two ids and up to two URLs; the clip branch returns before the URLs
// are read, so nothing is stored twice.
void ctrlCorrespondence::fncPaste()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data)
        return;
    // Read before pasting, since a rebuild of the tree would clear the selection.
    const qint32 folder = selectedFolder();
    const DocumentClip clip = DocumentClip::fromBytes(data->data(DocumentClip::mimeType()));
    // A cut clip is cleared only after fncPaste returned 0, so after a failure it is still there
    // for another try.
    if (!clip.isEmpty()) {
        // Cut documents move once: the clip is used up by the paste.
        if (m_view->fncPaste(clip, folder) == 0 && clip.mode == DocumentClip::Mode::Cut)
            clipboard->clear();
        return;
    }
    const QStringList files = localFiles(data);
    if (!files.isEmpty())
        m_view->fncAddDroppedFiles(files, folder);
}

void ctrlCorrespondence::fncDelete()
{
    m_view->fncDeleteItems(selectedItems());
}

// With no row or several rows selected nothing happens, as a new name can go to one item only.
void ctrlCorrespondence::fncRename()
{
    const QList<qint32> chosen = selectedItems();
    if (chosen.size() == 1)
        m_view->fncRenameItem(chosen.first());
}

void ctrlCorrespondence::fncShowInNewWindow()
{
    const QList<qint32> chosen = selectedItems();
    if (chosen.size() == 1)
        m_view->fncShowInNewWindow(chosen.first());
}

void ctrlCorrespondence::fncPrint()
{
    m_view->fncPrintItems(selectedItems());
}

void ctrlCorrespondence::fncMail(bool prmAsPdf)
{
    m_view->fncMailItems(selectedItems(), prmAsPdf);
}

// No pointer is kept, because the window frees itself on closing. One whose ShowItem gave false is
// deleted here before it was ever visible.
void ctrlCorrespondence::showDocumentWindow(const DocumentFile &prmDocument)
{
    auto *window = new frmDocumentWindow(prmDocument, m_view->Translate(), m_view->documentStore());
    if (!window->shown()) {
        delete window;
        return;
    }
    window->show();
    window->raise();
    window->activateWindow();
}

// Shows the facts of a single selected item and lets the user change its description. All widgets
// and lambdas live within this call, so the dialog has to be finished when it returns.
void ctrlCorrespondence::fncProperties()
{
    const QList<qint32> chosen = selectedItems();
    if (chosen.size() != 1)
        return;
    const qint32 id = chosen.first();
    const DocumentView::Properties facts = m_view->fncProperties(id);
    // Without a description and an item type there is nothing to show, so no dialog opens.
    if (facts.description.isEmpty() && facts.itemType.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("frmProperties"));
    // The description is passed apart from the text, so that the text to translate is the same for
    // each item.
    dialog.setWindowTitle(
        translatedText(m_view->Translate(), QStringLiteral("$%$ Eigenschappen"), {facts.description}));
    // Has no parent yet; adding it to the column further down gives it one.
    auto *form = new QFormLayout;
    auto *description = new QLineEdit(facts.description, &dialog);
    description->setObjectName(QStringLiteral("txtDescription"));
    description->setMaxLength(255);
    description->setReadOnly(!facts.mayRename);
    form->addRow(translatedText(m_view->Translate(), QStringLiteral("Omschrijving:")), description);
    auto addFact = [&](const QString &label, const QString &value, const QString &name) {
        auto *shown = new QLabel(value, &dialog);
        shown->setObjectName(name);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        shown->setWordWrap(true);
        form->addRow(translatedText(m_view->Translate(), label), shown);
    };
    // An empty type is taken to mean an item that holds documents, which shows their number;
    // otherwise the facts of one document follow.
    if (facts.docType.isEmpty()) {
        addFact(QStringLiteral("Documenten (alle)"), QString::number(facts.documents), QStringLiteral("lblDocuments"));
    } else {
        addFact(QStringLiteral("Type:"), facts.docType, QStringLiteral("lblType"));
        // The stored file, with its size when it is there.
        addFact(QStringLiteral("Bron:"),
                facts.size < 0 ? facts.file
                               : QStringLiteral("%1 (%2)").arg(facts.file, QLocale().formattedDataSize(facts.size)),
                QStringLiteral("lblSource"));
        addFact(QStringLiteral("Ingevoerd door:"), facts.insertedBy, QStringLiteral("lblInsertedBy"));
        // Trimming removes the space left over when one part is empty. 20310405 and 93005 give
        // "05-04-2031 09:30"; with an invalid time just "05-04-2031" remains.
        addFact(QStringLiteral("op:"), (shownDate(facts.insertDate) + QLatin1Char(' ') + shownTime(facts.insertTime)).trimmed(),
                QStringLiteral("lblInsertedOn"));
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply,
                                         &dialog);
    buttons->setObjectName(QStringLiteral("buttons"));
    buttons->button(QDialogButtonBox::Apply)->setText(translatedText(m_view->Translate(), QStringLiteral("Toepassen")));
    buttons->button(QDialogButtonBox::Apply)->setEnabled(facts.mayRename);
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(translatedText(m_view->Translate(), QStringLiteral("Annuleren")));
    // The description as last written. After "Toepassen" has stored "Nota 2", OK finds the same
    // text here and closes without writing it again.
    QString applied = facts.description;
    // "Toepassen" and OK write a changed description, as "Naam wijzigen"
    // does; a description the database refused stays in the box.
    auto apply = [&]() {
        // Surrounding blanks do not count as a change. An empty field counts as nothing to write,
        // so OK then closes and the old description stays.
        const QString typed = description->text().trimmed();
        if (!facts.mayRename || typed.isEmpty() || typed == applied)
            return true;
        if (m_view->fncSetDescription(id, typed) != 0)
            return false;
        applied = typed;
        return true;
    };
    // The result is not needed, since the box stays open either way.
    connect(buttons->button(QDialogButtonBox::Apply), &QPushButton::clicked, &dialog, [&]() { apply(); });
    // Closes only when apply() gives true, so a refused description can still be corrected.
    // Without the right to rename, apply() gives true at once and OK simply closes.
    connect(buttons, &QDialogButtonBox::accepted, &dialog, [&]() {
        if (apply())
            dialog.accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *column = new QVBoxLayout(&dialog);
    column->addLayout(form);
    column->addWidget(buttons);
    dialog.resize(qMax(420, dialog.sizeHint().width()), dialog.sizeHint().height());
    // The runner gets a dialog that lives on this stack, so it must be done with it when it
    // returns and must not keep the reference.
    if (m_dialogRunner)
        m_dialogRunner(dialog);
    else
        dialog.exec();
}

// A row without a check state reads as unchecked, so outside pick mode the list is empty.
QList<qint32> ctrlCorrespondence::pickedItems() const
{
    QList<qint32> picked;
    for (QTreeWidgetItemIterator it(m_tvwItems); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            picked << (*it)->data(0, kCorrespondenceIdRole).toInt();
    }
    return picked;
}

// Climbs from the row to the nearest item that is no document, starting with the row itself. For
// document 12 in folder 5, the first step finds a document and the second returns 5; a document at
// the top, or no row at all, gives 0.
qint32 ctrlCorrespondence::folderAt(QTreeWidgetItem *row) const
{
    // A drop on a document lands in the folder that holds it.
    for (; row; row = row->parent()) {
        const DocumentTreeNode *item = m_view->findItem(row->data(0, kCorrespondenceIdRole).toInt());
        if (item && !item->isDocument())
            return item->treeItemId;
    }
    return 0;
}

// With several rows selected the first one listed decides the folder; with none it is the top.
qint32 ctrlCorrespondence::selectedFolder() const
{
    const QList<QTreeWidgetItem *> rows = m_tvwItems->selectedItems();
    return rows.isEmpty() ? 0 : folderAt(rows.first());
}

// Checks openness and the right itself, as it is public and may be called without the tree's drag
// events having tested them. Null data ends here too, because localFiles then gives an empty list.
bool ctrlCorrespondence::fncDropFiles(const QMimeData *prmData, qint32 prmTreeItemId)
{
    const QStringList files = localFiles(prmData);
    if (files.isEmpty() || !m_view->isOpen() || !m_view->fncHasRight(DocumentRights::kInsertDocuments))
        return false;
    // Documents dragged from another tab come as copies of theirs, under
    // their own descriptions; the stored files' names are only numbers.
    const DocumentClip clip = DocumentClip::fromBytes(prmData->data(DocumentClip::mimeType()));
    // Item ids mean something only in the database they came from. A clip from another database is
    // therefore passed over, and its files are added as new ones.
    if (!clip.isEmpty() && clip.database == m_view->fncDatabaseIdentity())
        m_view->fncPaste(clip, prmTreeItemId);
    else
        m_view->fncAddDroppedFiles(files, prmTreeItemId);
    // The results of the two calls above are not looked at: the signal and the true answer mean
    // that the files were handed on, not that they were stored.
    Q_EMIT filesDropped();
    return true;
}

// Offers the selected documents twice over: as file URLs for other programs, and as a clip for
// views of this program.
void ctrlCorrespondence::startDocumentDrag()
{
    QList<QUrl> urls;
    for (QTreeWidgetItem *row : m_tvwItems->selectedItems()) {
        const DocumentTreeNode *item = m_view->findItem(row->data(0, kCorrespondenceIdRole).toInt());
        if (!item || !item->isDocument())
            continue;
        const QString file = m_view->fncFileOf(*item);
        if (!file.isEmpty())
            urls << QUrl::fromLocalFile(file);
    }
    // A selection without a single stored file starts no drag, even if it contains folders.
    if (urls.isEmpty())
        return;
    auto *data = new QMimeData;
    data->setUrls(urls);
    const DocumentClip clip = m_view->fncCopy(selectedItems());
    if (!clip.isEmpty())
        data->setData(DocumentClip::mimeType(), clip.toBytes());
    // The drag takes ownership of the data, and Qt deletes the drag object itself once it is over.
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Only ever a copy: a file manager must not move a stored file away.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    // exec returns only when the drag is over, dropped or cancelled, so this signal comes in both
    // cases.
    Q_EMIT dragEnded();
}

void ctrlCorrespondence::showContextMenu(const QPoint &position)
{
    if (!m_view->isOpen() || m_picking)
        return;
    // A click beside the rows works on the tab itself: no selection.
    QTreeWidgetItem *row = m_tvwItems->itemAt(position);
    // A click on a row that is already selected keeps the whole selection, so the menu can work on
    // several items; a click on another row selects that one first.
    if (!row)
        m_tvwItems->clearSelection();
    else if (!row->isSelected())
        m_tvwItems->setCurrentItem(row);
    // Asked again even when the selection did not change and so sent no signal, to let the menu
    // open with the present state.
    updateActions();
    // The actions belong to this widget and not to the menu, so they survive when the menu goes at
    // the end of the call.
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuDocuments"));
    for (QAction *item : menuActions()) {
        if (item)
            menu.addAction(item);
        else
            menu.addSeparator();
    }
    // The position counts from the tree's viewport, below the header. Mapping it from the tree
    // itself would open the menu too high by the header's height.
    menu.exec(m_tvwItems->viewport()->mapToGlobal(position));
}
