// The page "Onderhoud": the SQL console, the database's folder, and the
// export and import of data.

#include "frmFileSettings.h"

#include "ProcessRunner.h"
#include "SettingsUiHelpers.h"
#include "clsTranslate.h"

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace settingsui;

// Only creates the widgets; their signals are hooked up in connectMaintenance(). Both that method
// and renderMaintenance() dereference the members set here, so the page has to be built before
// either of them runs.
QWidget *frmFileSettings::buildMaintenancePage()
{
    auto *page = new QWidget;
    m_maintenancePage = page;
    auto *layout = new QVBoxLayout(page);

    auto *console = new QGroupBox(QStringLiteral("SQL query"), page);
    console->setObjectName(QStringLiteral("frmSqlQuery"));
    auto *grid = new QGridLayout(console);
    QLabel *lblQuery = label(console, "lblQuery", "Query:");
    m_txtQuery = new QPlainTextEdit(console);
    m_txtQuery->setObjectName(QStringLiteral("txtQuery"));
    // Tab moves on to the next control instead of typing a tab into the statement, so the box can
    // be left by keyboard.
    m_txtQuery->setTabChangesFocus(true);
    lblQuery->setBuddy(m_txtQuery);
    m_lblDb = label(console, "lblDb", "Databasetype:");
    m_cmdOpenDb = button(console, "cmdOpenDb", "Open db in verkenner");
    m_cmdOpenDb->setToolTip(QStringLiteral("Open een Windows Verkenner op de plek van de database"));
    m_cmdExecute = button(console, "cmdExecute", "Uitvoeren");
    m_cmdClear = button(console, "cmdClear", "Wissen");
    QLabel *lblResult = label(console, "lblResult", "Resultaat:");
    m_lstResult = list(console, "lstResult");
    m_lstResult->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lblResult->setBuddy(m_lstResult);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_lblDb, 1);
    buttons->addWidget(m_cmdOpenDb);
    buttons->addWidget(m_cmdExecute);
    buttons->addWidget(m_cmdClear);
    grid->addWidget(lblQuery, 0, 0);
    grid->addWidget(m_txtQuery, 1, 0);
    grid->addLayout(buttons, 2, 0);
    grid->addWidget(lblResult, 3, 0);
    grid->addWidget(m_lstResult, 4, 0);
    // Spare height is shared one to two: of 90 extra pixels the statement gets about 30 and the
    // result 60.
    grid->setRowStretch(1, 1);
    grid->setRowStretch(4, 2);
    layout->addWidget(console, 1);

    auto *data = new QGroupBox(QStringLiteral("Importeren en exporteren"), page);
    data->setObjectName(QStringLiteral("frmImportExport"));
    auto *dataLayout = new QHBoxLayout(data);
    m_cmdExport = button(data, "cmdExport", "Exporteren");
    m_cmdImport = button(data, "cmdImport", "Importeren");
    dataLayout->addWidget(m_cmdExport);
    dataLayout->addWidget(m_cmdImport);
    dataLayout->addStretch(1);
    layout->addWidget(data);

    m_mnuPopupCopy = menu(this, "mnuPopupCopy", "mnuPopupCopy");
    QAction *copy = action(m_mnuPopupCopy, "mnuCopy", "Kopieren");
    connect(copy, &QAction::triggered, this, &frmFileSettings::mnuCopy_Click);
    // A list's mouse events arrive at its viewport, so a filter on the list itself would miss
    // them.
    m_lstResult->viewport()->installEventFilter(this);
    return page;
}

void frmFileSettings::renderMaintenance()
{
    const Maintenance &logic = m_logic.maintenance();
    const QSignalBlocker blocker(m_lstResult);
    replaceLines(m_lstResult, logic.lstResult());
    // An empty text leaves the label as it is, so the caption from the build stays until the logic
    // has something to show.
    if (!m_logic.lblDb().isEmpty())
        m_lblDb->setText(m_logic.lblDb());
    // The result list is not among these controls, so its lines can still be selected and copied
    // when editing is not allowed.
    const bool edit = logic.AllowEdit();
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_txtQuery, m_cmdOpenDb, m_cmdExecute, m_cmdClear, m_cmdExport, m_cmdImport})
        control->setEnabled(edit);
    // The console's button is the default one while its page is shown, so
    // that Enter runs the statement.
    m_cmdExecute->setDefault(m_SSTabMain->currentIndex() == FileSettings::PageMaintenance);
    m_cmdOpenDb->setToolTip(
        translatedText(m_logic.Translate(), QStringLiteral("Open een Windows Verkenner op de plek van de database")));
}

void frmFileSettings::cmdExecute_Click()
{
    // Override cursors are stacked, so each set needs its own restore; a return added between the
    // two would leave the wait cursor up.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_logic.maintenance().cmdExecute_Click(m_txtQuery->toPlainText());
    QApplication::restoreOverrideCursor();
    // The logic keeps the outcome of the statement; the list gets it only when renderMaintenance()
    // copies lstResult().
    render();
}

void frmFileSettings::mnuCopy_Click()
{
    QClipboard *clipboard = QApplication::clipboard();
    // Emptied first, so that copying without a usable selection leaves an empty clipboard and not
    // the text of an earlier copy.
    clipboard->clear();
    const QString copied = m_logic.maintenance().mnuCopy_Click(selectedRows(m_lstResult));
    if (!copied.isEmpty())
        clipboard->setText(copied);
}

void frmFileSettings::setShowImport(std::function<void(const DbConnection &, const DbConnection &)> prmShow)
{
    m_logic.maintenance().setShowImport(std::move(prmShow));
}

void frmFileSettings::connectMaintenance()
{
    // The lambdas below hold this reference long after the method returns, so maintenance() has to
    // keep handing out the same living object.
    Maintenance &logic = m_logic.maintenance();
    connect(m_cmdExecute, &QPushButton::clicked, this, &frmFileSettings::cmdExecute_Click);
    connect(m_cmdClear, &QPushButton::clicked, this, [this, &logic] {
        // renderMaintenance() never writes to the query box, so it is emptied here; the logic
        // clears its own part.
        m_txtQuery->clear();
        logic.cmdClear_Click();
        render();
    });
    // The runner is looked up at each click, so one set after connecting is still used; without
    // one the shared instance serves.
    connect(m_cmdOpenDb, &QPushButton::clicked, this, [this, &logic] {
        // Not handed on, the user was told.
        (void)logic.cmdOpenDb_Click(m_runner ? *m_runner : ProcessRunner::instance());
    });
    connect(m_cmdExport, &QPushButton::clicked, this, [this, &logic] { logic.cmdExport_Click(owner()); });
    // Unlike the export, the import redraws the form, so that it shows the state the import left
    // behind.
    connect(m_cmdImport, &QPushButton::clicked, this, [this, &logic] {
        logic.cmdImport_Click(owner());
        render();
    });
}
