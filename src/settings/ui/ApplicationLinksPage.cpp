/*
 * Builds the page for linking applications and keeps it in step with its logic object. User
 * actions go straight to m_logic, and its changed signal, like two signals of the settings frame,
 * leads to render, which redraws the whole page from the current state. The widgets therefore hold
 * no state of their own that counts. The button in a grid row opens a popup of fields, whose
 * choice goes back to m_logic together with the row it was opened for.
 */
#include "ApplicationLinksPage.h"

#include "FileSettings.h"
#include "SettingsUiHelpers.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "frmListFields.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The values index kColumns as well as the grid, so both must keep the same order; ColumnCount
// stays last to serve as their number.
enum Column { ColId = 0, ColClass, ColText, ColField, ColumnCount };
const char *const kColumns[] = {"Id", "Type veld", "Tekst", "Gekoppeld met"};


} // namespace

ApplicationLinksPage::ApplicationLinksPage(FileSettings &prmFrame, QWidget *parent)
    : QWidget(parent), m_frame(prmFrame), m_logic(prmFrame, prmFrame.prompts())
{
    setObjectName(QStringLiteral("ApplicationLinksPage"));
    auto *layout = new QVBoxLayout(this);

    auto *frmAppl = new QGroupBox(QStringLiteral("Applicaties koppelen"), this);
    frmAppl->setObjectName(QStringLiteral("frmAppl"));
    auto *applLayout = new QVBoxLayout(frmAppl);
    m_chkUseApplAttatch = new QCheckBox(QStringLiteral("Gebruik applicatie koppeling"), frmAppl);
    m_chkUseApplAttatch->setObjectName(QStringLiteral("chkUseApplAttatch"));
    m_frmAppSet = new QGroupBox(QStringLiteral("Koppeling instellingen"), frmAppl);
    m_frmAppSet->setObjectName(QStringLiteral("frmAppSet"));
    auto *setLayout = new QVBoxLayout(m_frmAppSet);
    m_chkAttSystray = new QCheckBox(QStringLiteral("Toon koppelingsicoon in systray"), m_frmAppSet);
    m_chkAttSystray->setObjectName(QStringLiteral("chkAttSystray"));
    m_chkUseDare = new QRadioButton(QStringLiteral("Gebruik DARE koppeling"), m_frmAppSet);
    m_chkUseDare->setObjectName(QStringLiteral("chkUseDare"));
    m_chkUseMedicom = new QRadioButton(QStringLiteral("Gebruik Medicom koppeling"), m_frmAppSet);
    m_chkUseMedicom->setObjectName(QStringLiteral("chkUseMedicom"));
    // One group: at most one of the two fixed links.
    auto *group = new QButtonGroup(this);
    group->addButton(m_chkUseDare);
    group->addButton(m_chkUseMedicom);
    setLayout->addWidget(m_chkAttSystray);
    setLayout->addWidget(m_chkUseDare);
    setLayout->addWidget(m_chkUseMedicom);
    applLayout->addWidget(m_chkUseApplAttatch);
    applLayout->addWidget(m_frmAppSet);
    layout->addWidget(frmAppl);

    auto *screens = new QGridLayout;
    auto *lblTypeForAtt = new QLabel(QStringLiteral("Dossiertype:"), this);
    lblTypeForAtt->setObjectName(QStringLiteral("lblTypeForAtt"));
    m_cmbTypeForAtt = new QComboBox(this);
    m_cmbTypeForAtt->setObjectName(QStringLiteral("cmbTypeForAtt"));
    lblTypeForAtt->setBuddy(m_cmbTypeForAtt);
    auto *lblApplications = new QLabel(QStringLiteral("Applicatie en scherm:"), this);
    lblApplications->setObjectName(QStringLiteral("lblApplications"));
    m_cmbApplications = new QComboBox(this);
    m_cmbApplications->setObjectName(QStringLiteral("cmbApplications"));
    lblApplications->setBuddy(m_cmbApplications);
    m_cmdAddScreen = new QPushButton(QStringLiteral("Voeg nieuw scherm toe"), this);
    m_cmdAddScreen->setObjectName(QStringLiteral("cmdAddScreen"));
    // In a dialog, an auto-default button could be pressed by Enter from another control.
    m_cmdAddScreen->setAutoDefault(false);
    m_cmdDelScreen = new QPushButton(QStringLiteral("Verwijder huidig scherm"), this);
    m_cmdDelScreen->setObjectName(QStringLiteral("cmdDelScreen"));
    m_cmdDelScreen->setAutoDefault(false);
    screens->addWidget(lblTypeForAtt, 0, 0);
    screens->addWidget(m_cmbTypeForAtt, 0, 1);
    screens->addWidget(m_cmdAddScreen, 0, 2);
    screens->addWidget(lblApplications, 1, 0);
    screens->addWidget(m_cmbApplications, 1, 1);
    screens->addWidget(m_cmdDelScreen, 1, 2);
    screens->setColumnStretch(1, 1);
    layout->addLayout(screens);

    m_grdScreenEntries = new QTableWidget(this);
    m_grdScreenEntries->setObjectName(QStringLiteral("grdScreenEntries"));
    // The cells only mirror the logic's rows; text typed into them would be lost at the next
    // render.
    m_grdScreenEntries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grdScreenEntries->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grdScreenEntries->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grdScreenEntries->verticalHeader()->hide();
    // A row's number is also its index in screenEntryRows, so the grid must keep that order and a
    // header click must not change it.
    m_grdScreenEntries->horizontalHeader()->setSectionsClickable(false);
    m_grdScreenEntries->setColumnCount(ColumnCount);
    layout->addWidget(m_grdScreenEntries, 1);
    // While the grid is hidden the room left stays below the page, not
    // spread between the link's options.
    layout->addStretch();
    // Has to follow setColumnCount, because the method returns at once for a grid without columns.
    // It does the same while the frame has no translator.
    fncSetupScreenGrid();

    // The signals clicked and activated come from the user only, not from setChecked or
    // setCurrentIndex, so a render does not feed its own values back into the logic.
    connect(m_chkUseApplAttatch, &QCheckBox::clicked, this,
            [this](bool checked) { m_logic.chkUseApplAttatch_Click(checked); });
    connect(m_chkAttSystray, &QCheckBox::clicked, this, [this](bool checked) { m_logic.chkAttSystray_Click(checked); });
    connect(m_chkUseDare, &QRadioButton::clicked, this, [this] { m_logic.chkUseDare_Click(); });
    connect(m_chkUseMedicom, &QRadioButton::clicked, this, [this] { m_logic.chkUseMedicom_Click(); });
    connect(m_cmbTypeForAtt, &QComboBox::activated, this, [this](int index) { m_logic.cmbTypeForAtt_Click(index); });
    connect(m_cmbApplications, &QComboBox::activated, this,
            [this](int index) { m_logic.cmbApplications_Click(index); });
    connect(m_cmdAddScreen, &QPushButton::clicked, this, [this] { m_logic.cmdAddScreen_Click(); });
    connect(m_cmdDelScreen, &QPushButton::clicked, this, [this] { m_logic.cmdDelScreen_Click(); });
    connect(&m_logic, &ApplicationLinks::changed, this, &ApplicationLinksPage::render);
    connect(&m_frame, &FileSettings::typesChanged, this, &ApplicationLinksPage::render);
    connect(&m_frame, &FileSettings::enabledChanged, this, &ApplicationLinksPage::render);
    render();
}

ApplicationLinksPage::~ApplicationLinksPage() = default;

frmListFields *ApplicationLinksPage::glbFieldForm() const
{
    // Null before the first popup and again once that popup has been destroyed, as a QPointer
    // clears itself.
    return m_fieldForm.data();
}

void ApplicationLinksPage::setWordChoice(WordChoiceWindow prmWordChoice)
{
    // The window and the translator are looked up at each call, so later changes to them are
    // followed. Without a window function the answer is an empty string, which is still an answer,
    // unlike the empty optional that stands for cancelling.
    m_logic.setWordChoice([this, prmWordChoice](const QString &prmText) -> std::optional<QString> {
        if (!prmWordChoice)
            return QString();
        return prmWordChoice(window(), m_frame.Translate(), prmText);
    });
}

void ApplicationLinksPage::fncSetupScreenGrid()
{
    const clsTranslate *translate = m_frame.Translate();
    if (m_grdScreenEntries->columnCount() == 0 || !translate)
        return;
    for (int column = 0; column < ColumnCount; ++column) {
        // The Dutch caption is itself the key for the translation.
        const QString caption = translate->GetText(QString::fromUtf8(kColumns[column]));
        m_grdScreenEntries->setHorizontalHeaderItem(column, new QTableWidgetItem(caption));
    }
    m_grdScreenEntries->setColumnHidden(ColId, true);
    m_grdScreenEntries->horizontalHeader()->setStretchLastSection(true);
    fitColumns();
}

void ApplicationLinksPage::fitColumns()
{
    // A viewport 900 pixels wide gives 300 less the twips; one 90 pixels wide would give less than
    // 30, so the floor of 40 applies.
    const int third = qMax(40, m_grdScreenEntries->viewport()->width() / 3 - twips::toPixels(200));
    QHeaderView *header = m_grdScreenEntries->horizontalHeader();
    // Starts after the hidden Id column. A caption wider than its share wins, so the columns
    // together may be wider than the viewport.
    for (int column = ColClass; column < ColumnCount; ++column)
        m_grdScreenEntries->setColumnWidth(column, qMax(third, header->sectionSizeHint(column)));
}

void ApplicationLinksPage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitColumns();
}

void ApplicationLinksPage::fncSortScreenEntries(int prmColumn)
{
    // The rows come in Id order, which is the order they were recorded;
    // the hidden column's caption says so.
    const clsTranslate *translate = m_frame.Translate();
    // Built from the plain caption each time, so the suffix does not pile up over repeated
    // renders. No row is moved here; only the header item is replaced.
    const QString caption = translatedText(translate, QString::fromUtf8(kColumns[prmColumn]));
    const QString ascending = translatedText(translate, QStringLiteral(" (oplopend)"));
    m_grdScreenEntries->setHorizontalHeaderItem(prmColumn, new QTableWidgetItem(caption + ascending));
    fitColumns();
}

void ApplicationLinksPage::render()
{
    // A signal raised while the page is being redrawn can lead back here; the nested call is
    // dropped.
    if (m_rendering)
        return;
    m_rendering = true;
    // The blockers last until the method returns. They matter most for the two boxes, which
    // showEntries may clear and fill again, changing their current index on the way.
    const QSignalBlocker a(m_chkUseApplAttatch);
    const QSignalBlocker b(m_chkAttSystray);
    const QSignalBlocker c(m_chkUseDare);
    const QSignalBlocker d(m_chkUseMedicom);
    const QSignalBlocker e(m_cmbTypeForAtt);
    const QSignalBlocker f(m_cmbApplications);
    // Without the right to change the settings the page only shows them.
    const bool edit = m_logic.AllowEdit();
    m_chkUseApplAttatch->setChecked(m_logic.useApplAttatch());
    m_chkUseApplAttatch->setEnabled(edit);
    // The group box needs both the setting and the right to edit. The controls inside follow the
    // setting alone, since a disabled group box disables its children anyway.
    m_frmAppSet->setEnabled(m_logic.linkSettingsEnabled() && edit);
    m_chkAttSystray->setEnabled(m_logic.linkSettingsEnabled());
    m_chkAttSystray->setChecked(m_logic.attSystray());
    m_chkUseDare->setEnabled(m_logic.linkSettingsEnabled());
    m_chkUseMedicom->setEnabled(m_logic.linkSettingsEnabled());
    // Both options off: the group lets go of the one that was on.
    m_chkUseDare->group()->setExclusive(false);
    // An exclusive group ignores unchecking its checked button, so without the switch around these
    // lines a link turned off in the logic would stay marked.
    m_chkUseDare->setChecked(m_logic.useDare());
    m_chkUseMedicom->setChecked(m_logic.useMedicom());
    m_chkUseDare->group()->setExclusive(true);
    settingsui::showEntries(m_cmbTypeForAtt, m_frame.typeEntryTexts(), m_logic.selectedTypeEntry());
    settingsui::showEntries(m_cmbApplications, m_logic.screenEntries(), m_logic.selectedScreen());
    m_cmdDelScreen->setEnabled(m_logic.delScreenEnabled() && edit);
    // A new screen belongs to a dossier type, so one must be chosen; -1 means none is.
    m_cmdAddScreen->setEnabled(m_logic.selectedTypeEntry() >= 0 && edit);

    m_grdScreenEntries->setVisible(m_logic.gridVisible());
    const QList<clsScreenSetting> &rows = m_logic.screenEntryRows();
    m_grdScreenEntries->setRowCount(int(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        const clsScreenSetting &element = rows.at(row);
        m_grdScreenEntries->setItem(row, ColId, new QTableWidgetItem(QString::number(element.Id())));
        m_grdScreenEntries->setItem(row, ColClass, new QTableWidgetItem(element.Class()));
        m_grdScreenEntries->setItem(row, ColText, new QTableWidgetItem(element.WindowText()));
        // Made anew at each render; setCellWidget gives the cell to the table, which deletes the
        // one it replaces.
        auto *cell = new QWidget;
        auto *cellLayout = new QHBoxLayout(cell);
        cellLayout->setContentsMargins(2, 0, 0, 0);
        auto *field = new QLabel(element.FieldDescription(), cell);
        field->setObjectName(QStringLiteral("lblLinkedField"));
        auto *button = new QToolButton(cell);
        button->setObjectName(QStringLiteral("cmdLinkField"));
        button->setText(QStringLiteral("…"));
        button->setEnabled(edit);
        cellLayout->addWidget(field, 1);
        cellLayout->addWidget(button);
        // The row is captured by value and stays right because each render rebuilds the buttons
        // along with the rows. Clicking a button inside a cell does not select its row, so that is
        // done here.
        connect(button, &QToolButton::clicked, this, [this, row] {
            m_grdScreenEntries->selectRow(row);
            grdScreenEntries_ButtonClick(row, ColField);
        });
        m_grdScreenEntries->setCellWidget(row, ColField, cell);
    }
    // This call also fits the column widths again.
    if (m_logic.gridVisible())
        fncSortScreenEntries(ColId);
    m_rendering = false;
}

void ApplicationLinksPage::grdScreenEntries_ButtonClick(int prmRow, int prmColumn)
{
    // The row may come from a caller outside the grid, and everything below uses it as an index
    // into the logic's rows.
    if (prmRow < 0 || prmRow >= m_logic.screenEntryRows().size())
        return;
    // One popup is kept and reused until it is deleted; the pointer is then null and the next
    // click makes a new one with its own connections.
    if (!m_fieldForm) {
        m_fieldForm = new frmListFields(window());
        connect(m_fieldForm, &frmListFields::LostFocus, this, &ApplicationLinksPage::glbFieldForm_LostFocus);
        // Connected once: a popup closed with Escape and opened again on
        // another row links only the row it was opened for.
        connect(m_fieldForm, &frmListFields::FieldSelected, this, [this](const QString &prmName, qint32 prmOrder) {
            // m_fieldRow is read when the choice is made; a captured prmRow would stay at the row
            // of the first opening.
            m_logic.glbFieldForm_FieldSelected(m_fieldRow, prmName, prmOrder);
            // Tested again because the popup may be gone by the time the logic has handled the
            // choice.
            if (m_fieldForm) {
                m_fieldForm->hide();
                // The popup is the sender of the signal being handled, so it may only be destroyed
                // after control is back in the event loop.
                m_fieldForm->deleteLater();
            }
        });
    }
    m_fieldRow = prmRow;
    frmListFields *form = m_fieldForm;
    // Set at each opening, as a reused popup may still hold the connection and type of the
    // previous one.
    form->setDbConnection(m_frame.dbConnection());
    form->setDossierType(m_logic.chosenType());
    // Just below the clicked cell, as wide as its column.
    const QRect cell = m_grdScreenEntries->visualRect(m_grdScreenEntries->model()->index(prmRow, prmColumn));
    // visualRect counts from the viewport, not from the table with its header, so the viewport
    // does the mapping. The bottom of a QRect is its last row of pixels: a cell from 20 with
    // height 30 ends at 49, and the popup starts at 50.
    const QPoint below = m_grdScreenEntries->viewport()->mapToGlobal(cell.bottomLeft() + QPoint(0, 1));
    // A narrow column still gets a popup of at least 80 pixels.
    form->setFixedWidth(qMax(80, cell.width()));
    form->move(below);
    form->exec();
}

void ApplicationLinksPage::glbFieldForm_LostFocus()
{
    // Not while a choice from it is being handled: the word choice would
    // lose the popup under it.
    if (m_logic.glbFieldFormBusy() || !m_fieldForm)
        return;
    // Hidden at once, while the deletion waits for the event loop, since this runs as a slot of
    // the popup's own signal.
    m_fieldForm->hide();
    m_fieldForm->deleteLater();
}
