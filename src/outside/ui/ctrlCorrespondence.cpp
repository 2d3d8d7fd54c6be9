#include "ctrlCorrespondence.h"

#include "clsTranslate.h"

#include <QApplication>
#include <QDate>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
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

constexpr int kIdRole = Qt::UserRole;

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

QString shownDate(qint32 yyyymmdd)
{
    const QDate date = QDate::fromString(QString::number(yyyymmdd), QStringLiteral("yyyyMMdd"));
    return date.isValid() ? date.toString(QStringLiteral("dd-MM-yyyy")) : QString();
}

} // namespace

// The tree with the view's drag and drop: files from the desktop come in,
// documents go out as copies of their stored files.
class DocumentTreeWidget final : public QTreeWidget {
public:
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
    void dragEnterEvent(QDragEnterEvent *event) override
    {
        if (!localFiles(event->mimeData()).isEmpty() && m_owner->m_view->isOpen() && event->source() != this)
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent *event) override
    {
        if (!localFiles(event->mimeData()).isEmpty() && m_owner->m_view->isOpen() && event->source() != this) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
    }
    void dropEvent(QDropEvent *event) override
    {
        QTreeWidgetItem *row = itemAt(event->position().toPoint());
        const qint32 folder = m_owner->folderAt(row);
        event->setDropAction(Qt::CopyAction);
        event->accept();
        m_owner->fncDropFiles(event->mimeData(), folder);
    }
    void startDrag(Qt::DropActions) override { m_owner->startDocumentDrag(); }

private:
    ctrlCorrespondence *m_owner;
};

ctrlCorrespondence::ctrlCorrespondence(QWidget *parent)
    : QWidget(parent)
    , m_view(new DocumentView(this))
{
    m_lblTitle = new QLabel(this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont bold = m_lblTitle->font();
    bold.setBold(true);
    m_lblTitle->setFont(bold);
    m_cmdNewFolder = new QPushButton(this);
    m_cmdNewFolder->setObjectName(QStringLiteral("cmdNewFolder"));
    m_cmdNewFolder->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    m_cmdNewNote = new QPushButton(this);
    m_cmdNewNote->setObjectName(QStringLiteral("cmdNewNote"));
    m_cmdNewNote->setIcon(style()->standardIcon(QStyle::SP_FileIcon));

    m_tvwItems = new DocumentTreeWidget(this);
    m_tvwItems->setObjectName(QStringLiteral("tvwItems"));
    m_tvwItems->setColumnCount(4);
    m_tvwItems->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tvwItems->setContextMenuPolicy(Qt::CustomContextMenu);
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
    m_frmPick->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblTitle, 1);
    buttons->addWidget(m_cmdNewFolder);
    buttons->addWidget(m_cmdNewNote);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addLayout(buttons);
    column->addWidget(m_tvwItems, 1);
    column->addWidget(m_lstCheckList);
    column->addWidget(m_frmPick);

    connect(m_view, &DocumentView::treeChanged, this, &ctrlCorrespondence::showTree);
    connect(m_view, &DocumentView::captionsChanged, this, &ctrlCorrespondence::showCaptions);
    connect(m_cmdNewFolder, &QPushButton::clicked, this, [this]() { m_view->fncNewFolder(selectedFolder()); });
    connect(m_cmdNewNote, &QPushButton::clicked, this, [this]() { m_view->fncNewNote(selectedFolder()); });
    connect(m_tvwItems, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *row) {
        if (!m_picking && row)
            m_view->fncOpenItem(row->data(0, kIdRole).toInt());
    });
    connect(m_tvwItems, &QWidget::customContextMenuRequested, this, &ctrlCorrespondence::showContextMenu);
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

QString ctrlCorrespondence::text(const QString &dutch) const
{
    const clsTranslate *translate = m_view->Translate();
    return translate ? translate->GetText(dutch) : dutch;
}

void ctrlCorrespondence::showCaptions()
{
    const QStringList names = m_view->NameForInsert().split(QLatin1Char(';'));
    const QString folder = names.value(0).trimmed();
    const QString note = names.value(1).trimmed();
    m_cmdNewFolder->setText(folder.isEmpty() ? text(QStringLiteral("Nieuwe map")) : folder);
    m_cmdNewNote->setText(note.isEmpty() ? text(QStringLiteral("Nieuwe notitie")) : note);
    m_tvwItems->setHeaderLabels({text(QStringLiteral("Omschrijving")), text(QStringLiteral("Type")),
                                 text(QStringLiteral("Datum")), text(QStringLiteral("Door"))});
    m_lblPick->setText(text(QStringLiteral("Kies de documenten om te mailen")));
    m_cmdPickOk->setText(text(QStringLiteral("Mailen")));
    m_cmdPickCancel->setText(text(QStringLiteral("Annuleren")));
}

void ctrlCorrespondence::showTree()
{
    m_tvwItems->clear();
    m_lblTitle->setText(m_view->treeTitle());
    const bool open = m_view->isOpen();
    m_cmdNewFolder->setEnabled(open && !m_picking);
    m_cmdNewNote->setEnabled(open && !m_picking);
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon documentIcon = style()->standardIcon(QStyle::SP_FileIcon);
    std::function<void(const QList<DocumentTreeNode> &, QTreeWidgetItem *)> add =
        [&](const QList<DocumentTreeNode> &items, QTreeWidgetItem *parent) {
            for (const DocumentTreeNode &item : items) {
                auto *row = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tvwItems);
                row->setData(0, kIdRole, item.treeItemId);
                row->setText(0, item.description);
                row->setIcon(0, item.isDocument() ? documentIcon : folderIcon);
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
    for (int column = 1; column < m_tvwItems->columnCount(); ++column)
        m_tvwItems->resizeColumnToContents(column);

    m_lstCheckList->clear();
    for (const DocumentView::CheckLine &line : m_view->checkList()) {
        auto *entry = new QListWidgetItem(QStringLiteral("%1  (%2/%3)").arg(line.description).arg(line.present).arg(line.needed),
                                          m_lstCheckList);
        entry->setIcon(style()->standardIcon(line.complete() ? QStyle::SP_DialogApplyButton : QStyle::SP_DialogCancelButton));
    }
    m_lstCheckList->setVisible(!m_view->checkList().isEmpty());
}

QTreeWidgetItem *ctrlCorrespondence::rowOf(qint32 prmTreeItemId) const
{
    for (QTreeWidgetItemIterator it(m_tvwItems); *it; ++it) {
        if ((*it)->data(0, kIdRole).toInt() == prmTreeItemId)
            return *it;
    }
    return nullptr;
}

void ctrlCorrespondence::setPickMode(bool prmPicking)
{
    m_picking = prmPicking;
    m_frmPick->setVisible(prmPicking);
    showTree();
}

QList<qint32> ctrlCorrespondence::pickedItems() const
{
    QList<qint32> picked;
    for (QTreeWidgetItemIterator it(m_tvwItems); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked)
            picked << (*it)->data(0, kIdRole).toInt();
    }
    return picked;
}

qint32 ctrlCorrespondence::folderAt(QTreeWidgetItem *row) const
{
    // A drop on a document lands in the folder that holds it.
    for (; row; row = row->parent()) {
        const DocumentTreeNode *item = m_view->findItem(row->data(0, kIdRole).toInt());
        if (item && !item->isDocument())
            return item->treeItemId;
    }
    return 0;
}

qint32 ctrlCorrespondence::selectedFolder() const
{
    const QList<QTreeWidgetItem *> rows = m_tvwItems->selectedItems();
    return rows.isEmpty() ? 0 : folderAt(rows.first());
}

bool ctrlCorrespondence::fncDropFiles(const QMimeData *prmData, qint32 prmTreeItemId)
{
    const QStringList files = localFiles(prmData);
    if (files.isEmpty() || !m_view->isOpen())
        return false;
    m_view->fncAddFilesInto(files, prmTreeItemId, false);
    Q_EMIT filesDropped();
    return true;
}

void ctrlCorrespondence::startDocumentDrag()
{
    QList<QUrl> urls;
    for (QTreeWidgetItem *row : m_tvwItems->selectedItems()) {
        const DocumentTreeNode *item = m_view->findItem(row->data(0, kIdRole).toInt());
        if (!item || !item->isDocument())
            continue;
        const QString file = m_view->fncFileOf(*item);
        if (!file.isEmpty())
            urls << QUrl::fromLocalFile(file);
    }
    if (urls.isEmpty())
        return;
    auto *data = new QMimeData;
    data->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // Only ever a copy: a file manager must not move a stored file away.
    drag->exec(Qt::CopyAction, Qt::CopyAction);
    Q_EMIT dragEnded();
}

void ctrlCorrespondence::showContextMenu(const QPoint &position)
{
    if (!m_view->isOpen() || m_picking)
        return;
    QTreeWidgetItem *row = m_tvwItems->itemAt(position);
    const DocumentTreeNode *item = row ? m_view->findItem(row->data(0, kIdRole).toInt()) : nullptr;
    const qint32 folder = folderAt(row);
    QMenu menu(this);
    if (item && item->isDocument()) {
        const qint32 id = item->treeItemId;
        menu.addAction(text(QStringLiteral("Openen")), this, [this, id]() { m_view->fncOpenItem(id); });
        menu.addSeparator();
    }
    menu.addAction(m_cmdNewFolder->text(), this, [this, folder]() { m_view->fncNewFolder(folder); });
    menu.addAction(m_cmdNewNote->text(), this, [this, folder]() { m_view->fncNewNote(folder); });
    menu.exec(m_tvwItems->viewport()->mapToGlobal(position));
}
