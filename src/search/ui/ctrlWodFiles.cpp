/*
 * Shows stored documents that belong to no dossier, and lets a person view, drag out or delete
 * them. WodFilesList holds the state: dates, types, documents and the current choice. A choice in
 * a combo box, a delete or a finished move calls a method on that list and hands the result to
 * refresh, which rebuilds the combo boxes, the file list and the status panels and reports a
 * failure. Row numbers of the widget serve as indexes into the documents, so the two must stay in
 * the same order. setContext supplies the database and translator that loading uses.
 */
#include "ctrlWodFiles.h"

#include "DossierUiHelpers.h"
#include "PromptService.h"
#include "SearchUiHelpers.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctlSplitPanel.h"
#include "ctlViewer.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QUrl>

#include <functional>

using dossierui::twipsRect;

namespace {

// The list of documents: a drag offers the stored files of the selected
// entries, and says how it ended.
class FileList final : public QListWidget {
public:
    // The owner fills these callbacks after construction; each is tested before its call, so an
    // unset one just does nothing.
    std::function<QStringList()> files;
    std::function<void(Qt::DropAction)> dragEnded;
    std::function<void(const QPoint &)> menuAt;

    using QListWidget::QListWidget;

protected:
    // Replaces the drag data of QListWidget with file URLs, so that a file manager or another
    // program can accept the drop. The call to exec returns when the drag is over, and its result
    // goes to dragEnded.
    void startDrag(Qt::DropActions supportedActions) override
    {
        Q_UNUSED(supportedActions)
        const QStringList paths = files ? files() : QStringList();
        if (paths.isEmpty())
            return;
        QList<QUrl> urls;
        for (const QString &path : paths)
            urls << QUrl::fromLocalFile(path);
        // The drag takes ownership of the mime data, and Qt deletes the drag object itself
        // afterwards; neither may be deleted here.
        auto *data = new QMimeData;
        data->setUrls(urls);
        auto *drag = new QDrag(this);
        drag->setMimeData(data);
        // Copy is the default action, so a move has to be asked for by the person or the drop
        // target.
        const Qt::DropAction done = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
        if (dragEnded)
            dragEnded(done);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The base class handles the release first, so the menu opens on the selection as the list
        // leaves it.
        QListWidget::mouseReleaseEvent(event);
        if (event->button() == Qt::RightButton && menuAt)
            menuAt(event->globalPosition().toPoint());
    }
};

} // namespace

// The group box is initialised before the combo boxes and the list because they take it as parent;
// the order of the members in the class decides this.
ctrlWodFiles::ctrlWodFiles(QWidget *parent)
    : QWidget(parent)
    , m_split(new ctlSplitPanel(this))
    , m_frmData(new QGroupBox(QStringLiteral("Bestanden die niet gekoppeld zijn aan een dossier")))
    , m_cmbDates(new QComboBox(m_frmData))
    , m_cmbTypes(new QComboBox(m_frmData))
    , m_lstFiles(new FileList(m_frmData))
    , m_viewer(new ctlViewer)
    , m_stsBar(new QStatusBar(this))
    , m_mnuFile(new QMenu(QStringLiteral("File"), this))
{
    setObjectName(QStringLiteral("ctrlWodFiles"));
    m_split->setObjectName(QStringLiteral("ctlSplitPanel"));
    m_split->setallowmove(false);
    m_split->setminpanelsize(3900);
    m_frmData->setObjectName(QStringLiteral("frmData"));
    m_frmData->setMinimumWidth(twips::toPixels(3900));
    m_cmbDates->setObjectName(QStringLiteral("cmbDates"));
    m_cmbDates->setGeometry(twipsRect(120, 240, 1935, 315));
    m_cmbTypes->setObjectName(QStringLiteral("cmbTypes"));
    m_cmbTypes->setGeometry(twipsRect(2280, 240, 1455, 315));
    m_lstFiles->setObjectName(QStringLiteral("lstFiles"));
    m_lstFiles->setGeometry(twipsRect(120, 720, 3615, 2985));
    m_lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstFiles->setDragEnabled(true);
    m_lstFiles->setDragDropMode(QAbstractItemView::DragOnly);
    m_lstFiles->setToolTip(QStringLiteral("Dubbelklik om een document te tonen"));
    m_viewer->setObjectName(QStringLiteral("ctlViewer"));
    searchui::useDesktopServices(m_viewer);
    m_stsBar->setObjectName(QStringLiteral("stsBar"));
    // The first panel carries the longer messages and gets a stretch of 2 against 1 for each of
    // the others.
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_stsBar);
        m_panels[i]->setObjectName(QStringLiteral("stsPanel%1").arg(i + 1));
        m_stsBar->addWidget(m_panels[i], i == 0 ? 2 : 1);
    }
    m_mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QAction *remove = m_mnuFile->addAction(QStringLiteral("Verwijderen"), this, &ctrlWodFiles::fncDeleteSelected);
    remove->setObjectName(QStringLiteral("mnuDelete"));

    m_split->setFirstPanel(m_frmData);
    m_split->setSecondPanel(m_viewer);
    m_split->setSplitPosition(3900);

    auto *files = static_cast<FileList *>(m_lstFiles);
    // The cast holds because the constructor made m_lstFiles as a FileList. Without a chosen date
    // the paths are empty, and startDrag then returns before a drag begins.
    files->files = [this] { return m_list.chosenDate().isEmpty() ? QStringList() : m_list.filesOf(selectedRows()); };
    files->dragEnded = [this](Qt::DropAction action) { fncDragEnded(action); };
    files->menuAt = [this](const QPoint &at) { m_mnuFile->popup(at); };

    // The signal activated comes from a person's choice, not from setCurrentIndex, so refresh
    // cannot trigger it. The date is read from the item data, since the text holds the form made
    // for display.
    connect(m_cmbDates, &QComboBox::activated, this,
            [this](int index) { refresh(m_list.chooseDate(m_cmbDates->itemData(index).toString()), QStringLiteral("cmbDates")); });
    connect(m_cmbTypes, &QComboBox::activated, this,
            [this](int index) { refresh(m_list.chooseType(m_cmbTypes->itemText(index)), QStringLiteral("cmbTypes")); });
    connect(m_lstFiles, &QListWidget::itemDoubleClicked, this, [this] { fncShowDocument(); });
}

void ctrlWodFiles::setContext(const AppContext &prmContext)
{
    // The captions are only set anew for another translator.
    if (prmContext.translate != m_translate)
        fncTakeTranslate(prmContext.translate);
    m_connection = prmContext.connection;
    m_list.setContext({.connection = m_connection, .translate = m_translate});
}

// Captions are looked up by their Dutch source text, not by what is shown now, so changing from
// one translator to another works. A null translator is stored but leaves the present captions
// standing.
void ctrlWodFiles::fncTakeTranslate(clsTranslate *prmTranslate)
{
    m_translate = prmTranslate;
    if (!m_translate)
        return;
    m_viewer->setTranslate(m_translate);
    m_frmData->setTitle(m_translate->GetText(QStringLiteral("Bestanden die niet gekoppeld zijn aan een dossier")));
    m_lstFiles->setToolTip(m_translate->GetText(QStringLiteral("Dubbelklik om een document te tonen")));
    m_mnuFile->setTitle(m_translate->GetText(QStringLiteral("File")));
    // Relies on the delete action being the first one in the menu.
    m_mnuFile->actions().first()->setText(m_translate->GetText(QStringLiteral("Verwijderen")));
}

void ctrlWodFiles::setSavePath(const QString &prmSavePath)
{
    m_list.setSavePath(prmSavePath);
}

QString ctrlWodFiles::panelText(int prmPanel) const
{
    // Panels are numbered from 1 for callers and from 0 in the array; a number outside 1 to 3
    // gives an empty text.
    return prmPanel >= 1 && prmPanel <= 3 ? m_panels[prmPanel - 1]->text() : QString();
}

// The rows follow the order of selectedItems, which need not be ascending.
QList<int> ctrlWodFiles::selectedRows() const
{
    QList<int> rows;
    for (const QListWidgetItem *item : m_lstFiles->selectedItems())
        rows << m_lstFiles->row(item);
    return rows;
}

// Redraws from the list's state even after a failure, then reports the error. A result of 0 means
// success, and the result is returned unchanged.
qint32 ctrlWodFiles::refresh(qint32 prmResult, const QString &prmProcedure)
{
    {
        const QSignalBlocker dates(m_cmbDates);
        m_cmbDates->clear();
        for (const QString &date : m_list.dates())
            m_cmbDates->addItem(WodFilesList::shownDate(date), date);
        // A date that is not among the items gives index -1, which leaves the combo box without a
        // choice.
        m_cmbDates->setCurrentIndex(m_cmbDates->findData(m_list.chosenDate()));
    }
    {
        const QSignalBlocker types(m_cmbTypes);
        m_cmbTypes->clear();
        m_cmbTypes->addItems(m_list.types());
        m_cmbTypes->setCurrentIndex(m_cmbTypes->findText(m_list.chosenType()));
    }
    // Clearing also drops the selection, so callers must read selectedRows before they come here.
    m_lstFiles->clear();
    for (const WodFilesList::Document &document : m_list.documents()) {
        // Giving the list as parent appends the item, which keeps widget row n equal to document
        // n.
        auto *item = new QListWidgetItem(document.description, m_lstFiles);
        item->setData(Qt::UserRole, document.id);
    }
    for (int i = 0; i < 3; ++i)
        m_panels[i]->setText(m_list.panel(i + 1));
    if (prmResult != 0) {
        const DbError &error = m_list.lastError();
        showError(prmProcedure, error.description, error.number ? error.number : prmResult);
    }
    return prmResult;
}

qint32 ctrlWodFiles::LoadData()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_panels[0]->setText(translatedText(m_translate, QStringLiteral("Bezig met ophalen van datum uit documenten")));
    m_viewer->CloseImage(true);
    const qint32 result = m_list.LoadData();
    // The normal cursor returns before refresh, which may show an error message.
    QApplication::restoreOverrideCursor();
    refresh(result, QStringLiteral("LoadData"));
    // Returns 0 after a failed load too; refresh has already reported it.
    return 0;
}

qint32 ctrlWodFiles::fncFillDates()
{
    return refresh(m_list.fncFillDates(), QStringLiteral("fncFillDates"));
}

qint32 ctrlWodFiles::fncLoadTypes()
{
    return refresh(m_list.chooseDate(m_list.chosenDate()), QStringLiteral("fncLoadTypes"));
}

qint32 ctrlWodFiles::fncFillTypes()
{
    return refresh(m_list.chooseType(m_list.chosenType()), QStringLiteral("fncFillTypes"));
}

qint32 ctrlWodFiles::fncRemoveMissingRecords()
{
    const qint32 removed = m_list.fncRemoveMissingRecords(selectedRows());
    // The count must not reach refresh as a result: 3 removed rows would be shown as error 3. Only
    // a negative count is passed on as a failure.
    refresh(removed < 0 ? -1 : 0, QStringLiteral("fncRemoveMissingRecords"));
    return removed;
}

qint32 ctrlWodFiles::fncShowDocument()
{
    const int row = m_lstFiles->currentRow();
    // The current row is -1 when no entry is current.
    if (row < 0 || row >= m_list.documents().size())
        return 0;
    const WodFilesList::Document &document = m_list.documents().at(row);
    // A document that cannot be shown was told by the viewer with its
    // reason; the status line then must not say it was shown.
    const bool shown = m_viewer->ShowItem(document.file, m_list.chosenType(), document.description);
    m_panels[0]->setText(
        shown ? translatedText(m_translate, QStringLiteral("Document \"$%$\" getoond"), {document.description})
              : QString());
    return 0;
}

qint32 ctrlWodFiles::fncDeleteSelected()
{
    const QList<int> rows = selectedRows();
    if (rows.isEmpty())
        return 0;
    // The viewer lets go of the file it shows before anything is deleted.
    m_viewer->CloseImage(true);
    QCoreApplication::processEvents();
    const qint32 removed = m_list.fncDeleteSelected(PromptService::instance(), rows);
    refresh(removed < 0 ? -1 : 0, QStringLiteral("mnuDelete"));
    return removed;
}

void ctrlWodFiles::fncDragEnded(Qt::DropAction prmAction)
{
    // A copy or an abandoned drag leaves the files in place, so the rows stay.
    if (prmAction == Qt::MoveAction)
        fncRemoveMissingRecords();
}

void ctrlWodFiles::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int bar = m_stsBar->sizeHint().height();
    m_stsBar->setGeometry(0, height() - bar, width(), bar);
    m_split->setGeometry(0, 0, width(), height() > bar ? height() - bar : height());
    // Stretches the list to 120 twips above the bottom of its box. At 15 twips a pixel, a box 300
    // pixels high with the list at 48 gives 300 - 48 - 8 = 244. If nothing is left, the old height
    // stays.
    const int below = m_frmData->height() - m_lstFiles->y() - twips::toPixels(120);
    if (below > 0)
        m_lstFiles->resize(m_lstFiles->width(), below);
}
