/*
 * Joins a settings logic object to the widgets of a tabbed dialog. What the user does goes from
 * widget signals and menu entries to m_logic and its parts, such as fields() and checkList();
 * m_logic answers with change signals, and render repaints the widgets from its state. After
 * construction setContext has to follow, since it hands over the database and the translator,
 * translates the captions and runs Form_Load. The way out goes through done, where m_logic may
 * refuse to let the window close.
 */
#include "frmFileSettings.h"

#include "ApplicationLinksPage.h"
#include "DossierUiHelpers.h"
#include "PromptService.h"
#include "SettingsUiHelpers.h"
#include "Twips.h"
#include "clsTranslate.h"
#include "ctrlTree.h"
#include "frmAdvancedFields.h"
#include "frmImport.h"
#include "frmNewDescToCheck.h"
#include "modAutocomplete.h"
#include "torSetting.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using namespace settingsui;

// The controls whose captions the translation pass leaves alone: lists,
// text and combo boxes, the settings controls, the tab strip and the page
// controls show data or set their own captions.
const QStringList kUntranslated{QStringLiteral("lst"), QStringLiteral("txt"), QStringLiteral("cmb"),
                                QStringLiteral("tor"), QStringLiteral("tab"), QStringLiteral("sst"),
                                QStringLiteral("ctr")};

// The pages of the page controls and their captions.
const char *const kMainPages[] = {"Dossierindelingen", "Overigen", "Applicaties koppelen", "Backlog instellingen",
                                  "Onderhoud"};
// The order matters: a caption's index is the index of its page in SSTab1, both where the pages
// are added and where setContext translates them. The Dutch text is also what the translator is
// asked for.
const char *const kTypePages[] = {"Voorblad indeling", "Dossier indeling", "Rechten"};
const char *const kTabPages[] = {"Standaard mappen en omschrijvingen", "Checklist"};
// This array and the tips below run parallel to the tabs of m_TabStrip1: setContext uses the tab's
// number as the index into both, so the strip may not have more tabs than the three entries here.
const char *const kRightsTabs[] = {"Tonen kast", "Openen dossier", "Aanmaken dossier"};
const char *const kRightsTips[] = {"Groepen en gebruikers die de kast zien",
                                   "Groepen en gebruikers die dossiers mogen openen",
                                   "Groepen en gebruikers die dossiers mogen aanmaken"};

} // namespace

frmFileSettings::frmFileSettings(QWidget *parent) : frmFileSettings(PromptService::instance(), parent) { }

frmFileSettings::frmFileSettings(PromptService &prompts, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_logic(prompts)
{
    setObjectName(QStringLiteral("frmFileSettings"));
    setWindowTitle(QStringLiteral("Instellingen"));
    resize(twips::toPixels(9135), twips::toPixels(9510));
    // The order counts: buildMenus puts event filters on lists that build makes, and the
    // connections and the path completion need their widgets too. eventFilter itself reads
    // m_lstResult, so that list has to exist before the first filter is installed.
    build();
    buildMenus();
    connectControls();
    connectPages();
    setUpPathCompletion();

    // The description dialog of the checklist page.
    m_logic.checkList().setAskDescription([this](const QString &prmKey) {
        // The connection and the translator are fetched when the dialog opens, not when this
        // function is set, because setContext runs after the constructor. exec blocks until the
        // dialog is closed; the dialog object lives on until the return, so its description can
        // still be read.
        frmNewDescToCheck dialog(this);
        dialog.setDbConnection(m_logic.dbConnection());
        dialog.setDossierType(prmKey);
        dialog.setTranslate(m_logic.Translate());
        dialog.exec();
        return dialog.newDescription();
    });
    // The maintenance page's import window.
    m_logic.maintenance().setShowImport([this](const DbConnection &prmFrom, const DbConnection &prmTo) {
        frmImport window(this);
        window.setTranslate(m_logic.Translate());
        window.setConnections(prmFrom, prmTo);
        window.exec();
    });
    // A copied type's default folders go through the hidden control.
    m_logic.setCopySettings([this](const QString &prmNewKey, const QString &prmExistingKey) {
        // The hidden control gets the connection at each copy, before it is asked to do the work.
        // Its result goes back to m_logic as the answer of this function.
        m_torSettingToCopy->setDbConnection(m_logic.dbConnection());
        return m_torSettingToCopy->copySettingsQuietly(prmNewKey, prmExistingKey);
    });
    render();
}

frmFileSettings::~frmFileSettings() = default;

void frmFileSettings::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    m_SSTabMain = new QTabWidget(this);
    m_SSTabMain->setObjectName(QStringLiteral("SSTabMain"));
    // All five pages in sight with their whole captions, whatever the
    // language: the window grows to hold them.
    m_SSTabMain->setUsesScrollButtons(false);
    m_SSTabMain->setElideMode(Qt::ElideNone);
    outer->addWidget(m_SSTabMain);
    // The order in which the pages are added fixes their indexes. SSTabMain_Click passes the index
    // on to m_logic as it is, and setContext translates by it, so a page that moves here has to
    // move there as well.
    m_SSTabMain->addTab(buildTypesPage(), QString::fromUtf8(kMainPages[0]));
    m_SSTabMain->addTab(buildOptionsPage(), QString::fromUtf8(kMainPages[1]));
    m_linksPage = new ApplicationLinksPage(m_logic);
    m_SSTabMain->addTab(m_linksPage, QString::fromUtf8(kMainPages[2]));
    m_SSTabMain->addTab(buildBacklogPage(), QString::fromUtf8(kMainPages[3]));
    m_SSTabMain->addTab(buildMaintenancePage(), QString::fromUtf8(kMainPages[4]));

    // Never visible; it copies the default folders of a copied type.
    m_torSettingToCopy = new torSetting(this);
    m_torSettingToCopy->setObjectName(QStringLiteral("torSettingToCopy"));
    m_torSettingToCopy->hide();
    // The settings controls translate their own captions.
    for (torSetting *control : {m_torSettingToCopy, m_torSetting1}) {
        // m_torSetting1 is made while the first page is built, so this loop has to come after
        // buildTypesPage. findChildren searches at every depth, so nested widgets are marked too.
        for (QWidget *child : control->findChildren<QWidget *>())
            dossierui::markAsData(child);
    }
}

QWidget *frmFileSettings::buildTypesPage()
{
    // Made without a parent: addTab takes the page over, and it is then destroyed together with
    // the tab widget.
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);

    m_frmDossierType = new QGroupBox(QStringLiteral("Dossiertype"), page);
    m_frmDossierType->setObjectName(QStringLiteral("frmDossierType"));
    auto *bar = new QGridLayout(m_frmDossierType);
    m_cmbType = new QComboBox(m_frmDossierType);
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    m_lblCabinetColor = label(m_frmDossierType, "lblCabinetColor", "Kastkleur:");
    m_cmbCabinetColor = new QComboBox(m_frmDossierType);
    m_cmbCabinetColor->setObjectName(QStringLiteral("cmbCabinetColor"));
    m_lblCabinetColor->setBuddy(m_cmbCabinetColor);
    m_cmdNewType = button(m_frmDossierType, "cmdNewType", "Nieuw type");
    m_cmdRenameType = button(m_frmDossierType, "cmdRenameType", "Hernoem type");
    m_cmdDelType = button(m_frmDossierType, "cmdDelType", "Verwijder type");
    m_cmdCopyType = button(m_frmDossierType, "cmdCopyType", "Kopieer type");
    bar->addWidget(m_cmbType, 0, 0, 1, 2);
    bar->addWidget(m_lblCabinetColor, 0, 2, Qt::AlignRight);
    bar->addWidget(m_cmbCabinetColor, 0, 3);
    bar->addWidget(m_cmdNewType, 1, 0);
    bar->addWidget(m_cmdRenameType, 1, 1);
    bar->addWidget(m_cmdDelType, 1, 2);
    bar->addWidget(m_cmdCopyType, 1, 3);
    for (int column = 0; column < 4; ++column)
        bar->setColumnStretch(column, 1);
    layout->addWidget(m_frmDossierType);

    m_SSTab1 = new QTabWidget(page);
    m_SSTab1->setObjectName(QStringLiteral("SSTab1"));
    m_SSTab1->addTab(buildCoverSheetPage(), QString::fromUtf8(kTypePages[0]));
    m_SSTab1->addTab(buildTabsPage(), QString::fromUtf8(kTypePages[1]));

    m_SSTab1->addTab(buildRightsPage(), QString::fromUtf8(kTypePages[2]));
    layout->addWidget(m_SSTab1, 1);
    return page;
}

QWidget *frmFileSettings::buildCoverSheetPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    QLabel *lblFieldName = label(page, "lblFieldName", "Velden:");
    QLabel *lblDescription = label(page, "lblDescription", "Dossieromschrijving:");
    QLabel *lblIndex = label(page, "lblIndex", "Zoekvelden:");
    m_lstFieldName = list(page, "lstFieldName");
    m_lstDescription = list(page, "lstDescription");
    m_lstIndex = list(page, "lstIndex");
    lblFieldName->setBuddy(m_lstFieldName);
    lblDescription->setBuddy(m_lstDescription);
    lblIndex->setBuddy(m_lstIndex);
    grid->addWidget(lblFieldName, 0, 0);
    grid->addWidget(lblDescription, 0, 1);
    grid->addWidget(lblIndex, 0, 2);
    // The field list spans rows 1 to 3, as high as the two shorter lists, the external id row and
    // the button row beside it together.
    grid->addWidget(m_lstFieldName, 1, 0, 3, 1);
    grid->addWidget(m_lstDescription, 1, 1);
    grid->addWidget(m_lstIndex, 1, 2);

    QLabel *lblExternalId = label(page, "lblExternalId", "Extern Id veld:");
    m_txtExternalId = new QLineEdit(page);
    m_txtExternalId->setObjectName(QStringLiteral("txtExternalId"));
    m_txtExternalId->setReadOnly(true);
    lblExternalId->setBuddy(m_txtExternalId);
    grid->addWidget(lblExternalId, 2, 1);
    grid->addWidget(m_txtExternalId, 2, 2);

    m_chkUseMemo = new QCheckBox(QStringLiteral("Gebruik memoveld"), page);
    m_chkUseMemo->setObjectName(QStringLiteral("chkUseMemo"));
    m_cmdAdvanced = button(page, "cmdAdvanced", "Uitgebreid");
    m_cmdAdvanced->setVisible(false);
    m_cmdSaveType = button(page, "cmdSaveType", "Opslaan");
    auto *row = new QHBoxLayout;
    row->addWidget(m_chkUseMemo);
    row->addStretch(1);
    row->addWidget(m_cmdAdvanced);
    row->addWidget(m_cmdSaveType);
    grid->addLayout(row, 3, 1, 1, 2, Qt::AlignBottom);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    return page;
}

QWidget *frmFileSettings::buildTabsPage()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    auto *frame = new QGroupBox(QStringLiteral("Dossiertabs"), page);
    frame->setObjectName(QStringLiteral("frmDossierTabs"));
    auto *grid = new QGridLayout(frame);
    m_cmbTabs = new QComboBox(frame);
    m_cmbTabs->setObjectName(QStringLiteral("cmbTabs"));
    m_cmdNewTab = button(frame, "cmdNewTab", "Nieuw tab");
    m_cmdRenameTab = button(frame, "cmdRenameTab", "Hernoem tab");
    m_cmdDelTab = button(frame, "cmdDelTab", "Verwijder tab");
    m_chkAutoCreate = new QCheckBox(QStringLiteral("Standaard aanmaken"), frame);
    m_chkAutoCreate->setObjectName(QStringLiteral("chkAutoCreate"));
    grid->addWidget(m_cmbTabs, 0, 0, 1, 2);
    grid->addWidget(m_chkAutoCreate, 0, 2);
    grid->addWidget(m_cmdNewTab, 1, 0);
    grid->addWidget(m_cmdRenameTab, 1, 1);
    grid->addWidget(m_cmdDelTab, 1, 2);
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    layout->addWidget(frame);

    m_SSTab2 = new QTabWidget(page);
    m_SSTab2->setObjectName(QStringLiteral("SSTab2"));
    m_torSetting1 = new torSetting(m_SSTab2);
    m_torSetting1->setObjectName(QStringLiteral("torSetting1"));
    m_SSTab2->addTab(m_torSetting1, QString::fromUtf8(kTabPages[0]));
    m_SSTab2->addTab(buildCheckListPage(), QString::fromUtf8(kTabPages[1]));
    layout->addWidget(m_SSTab2, 1);
    return page;
}

QWidget *frmFileSettings::buildCheckListPage()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    QLabel *lblCheckListFields = label(page, "lblCheckListFields", "Checklist items:");
    QLabel *lblDescriptionsToCheck = label(page, "lblDescriptionsToCheck", "Documentomschrijvingen:");
    m_lstCheckListFields = list(page, "lstCheckListFields");
    m_lstDescriptionsToCheck = list(page, "lstDescriptionsToCheck");
    lblCheckListFields->setBuddy(m_lstCheckListFields);
    lblDescriptionsToCheck->setBuddy(m_lstDescriptionsToCheck);
    QLabel *lblNumberOfNeeded = label(page, "lblNumberOfNeeded", "Aantal keren dat het document benodigd is:");
    lblNumberOfNeeded->setWordWrap(true);
    m_cmbNumberOfNeeded = new QComboBox(page);
    m_cmbNumberOfNeeded->setObjectName(QStringLiteral("cmbNumberOfNeeded"));
    // Entry n stands at index n, from 0 to 9, so the index serves as the number itself:
    // cmbNumberOfNeeded_Click receives it unchanged, and renderCheckList uses numberShown() as the
    // index. A number of 3 is index 3 both ways.
    for (int number = 0; number <= 9; ++number)
        m_cmbNumberOfNeeded->addItem(QString::number(number));
    lblNumberOfNeeded->setBuddy(m_cmbNumberOfNeeded);
    m_btnSaveChecklist = button(page, "btnSaveChecklist", "Opslaan");
    grid->addWidget(lblCheckListFields, 0, 0);
    grid->addWidget(lblDescriptionsToCheck, 0, 1, 1, 2);
    grid->addWidget(m_lstCheckListFields, 1, 0, 2, 1);
    grid->addWidget(m_lstDescriptionsToCheck, 1, 1, 1, 2);
    grid->addWidget(lblNumberOfNeeded, 2, 1);
    grid->addWidget(m_cmbNumberOfNeeded, 2, 2, Qt::AlignTop);
    grid->addWidget(m_btnSaveChecklist, 3, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 1);
    return page;
}

void frmFileSettings::buildMenus()
{
    m_mnuFields = menu(this, "mnuFields", "Fields");
    CoverSheetFields &fields = m_logic.fields();
    // Ties a menu entry to a member function of the fields object and repaints afterwards, since
    // the command works on the data in m_logic and not on the lists on screen. The inner lambda
    // outlives this method, so the object that m_logic.fields() refers to has to stay the same one
    // for the life of the dialog.
    const auto fieldCommand = [this, &fields](QAction *entry, void (CoverSheetFields::*command)()) {
        connect(entry, &QAction::triggered, this, [this, &fields, command] {
            (fields.*command)();
            render();
        });
    };
    fieldCommand(action(m_mnuFields, "mnuNewField", "Nieuw veld"), &CoverSheetFields::mnuNewField_Click);
    fieldCommand(action(m_mnuFields, "mnuRenameField", "Hernoem veld"), &CoverSheetFields::mnuRenameField_Click);
    fieldCommand(action(m_mnuFields, "mnuDelField", "Verwijder veld"), &CoverSheetFields::mnuDelField_Click);
    m_mnuFields->addSeparator();
    fieldCommand(action(m_mnuFields, "mnuSetExternal", "Maak external id"), &CoverSheetFields::mnuSetExternal_Click);
    fieldCommand(action(m_mnuFields, "mnuDelExternal", "Verwijder external id"), &CoverSheetFields::mnuDelExternal_Click);
    fieldCommand(action(m_mnuFields, "mnuAddDesc", "Voeg toe aan omschrijving"), &CoverSheetFields::mnuAddDesc_Click);
    fieldCommand(action(m_mnuFields, "mnuAddIndex", "Voeg toe aan zoekvelden"), &CoverSheetFields::mnuAddIndex_Click);
    m_mnuFields->addSeparator();
    fieldCommand(action(m_mnuFields, "mnuUp", "Verplaats omhoog"), &CoverSheetFields::mnuUp_Click);
    fieldCommand(action(m_mnuFields, "mnuDown", "Verplaats omlaag"), &CoverSheetFields::mnuDown_Click);

    m_mnuDesc = menu(this, "mnuDesc", "Description");
    fieldCommand(action(m_mnuDesc, "mnuDelFromDesc", "Verwijder uit omschrijving"), &CoverSheetFields::mnuDelFromDesc_Click);
    fieldCommand(action(m_mnuDesc, "mnuUpFromDesc", "Verplaats omhoog"), &CoverSheetFields::mnuUpFromDesc_Click);
    fieldCommand(action(m_mnuDesc, "mnuDownFromDesc", "Verplaats omlaag"), &CoverSheetFields::mnuDownFromDesc_Click);

    m_mnuIndex = menu(this, "mnuIndex", "Index");
    fieldCommand(action(m_mnuIndex, "mnuDelIndex", "Verwijder uit zoekvelden"), &CoverSheetFields::mnuDelIndex_Click);

    CheckListItems &items = m_logic.checkList();
    // The same pattern for the checklist. It needs a helper of its own because a pointer to a
    // member of CheckListItems is of another type.
    const auto itemCommand = [this, &items](QAction *entry, void (CheckListItems::*command)()) {
        connect(entry, &QAction::triggered, this, [this, &items, command] {
            (items.*command)();
            render();
        });
    };
    m_mnuCheckListFields = menu(this, "mnuCheckListFields", "CheckListFields");
    itemCommand(action(m_mnuCheckListFields, "mnuNewCItem", "Nieuw item"), &CheckListItems::mnuNewCItem_Click);
    itemCommand(action(m_mnuCheckListFields, "mnuRenameCItem", "Hernoem item"), &CheckListItems::mnuRenameCItem_Click);
    itemCommand(action(m_mnuCheckListFields, "mnuDelCItem", "Verwijder item"), &CheckListItems::mnuDelCItem_Click);
    m_mnuCheckListFields->addSeparator();
    itemCommand(action(m_mnuCheckListFields, "mnuCItemUp", "Verplaats omhoog"), &CheckListItems::mnuCItemUp_Click);
    itemCommand(action(m_mnuCheckListFields, "mnuCItemDown", "Verplaats omlaag"), &CheckListItems::mnuCItemDown_Click);

    m_mnuCheckListDescriptions = menu(this, "mnuCheckListDescriptions", "CheckListItemDescriptions");
    itemCommand(action(m_mnuCheckListDescriptions, "mnuCitemDescNew", "Nieuwe omschrijving"),
                &CheckListItems::mnuCitemDescNew_Click);
    itemCommand(action(m_mnuCheckListDescriptions, "mnuCItemDescDel", "Verwijder omschrijving"),
                &CheckListItems::mnuCItemDescDel_Click);

    // A right click opens the menu when the button is released and leaves
    // the selection as it was.
    for (QListWidget *target : {m_lstFieldName, m_lstDescription, m_lstIndex, m_lstCheckListFields,
                                m_lstDescriptionsToCheck}) {
        // Mouse events of a list arrive at its viewport and key events at the list itself, so both
        // are watched: the viewport for the right button, the list for the Menu key and Shift+F10.
        target->viewport()->installEventFilter(this);
        target->installEventFilter(this);
    }
}

void frmFileSettings::connectControls()
{
    // These six signals lead to the same full repaint, so a change in m_logic need not say which
    // widgets it touches.
    connect(&m_logic, &FileSettings::typesChanged, this, &frmFileSettings::render);
    connect(&m_logic, &FileSettings::typeChanged, this, &frmFileSettings::render);
    connect(&m_logic, &FileSettings::tabsChanged, this, &frmFileSettings::render);
    connect(&m_logic, &FileSettings::checkListChanged, this, &frmFileSettings::render);
    connect(&m_logic, &FileSettings::saveButtonsChanged, this, &frmFileSettings::render);
    connect(&m_logic, &FileSettings::enabledChanged, this, &frmFileSettings::render);
    connect(&m_logic, &FileSettings::settingKeyChanged, this, [this](const QString &prmKey) {
        // The connection goes in before the key. A control that already has a connection keeps it.
        if (m_torSetting1->dbConnection().isNull())
            m_torSetting1->setDbConnection(m_logic.dbConnection());
        m_torSetting1->setSettingKey(prmKey);
    });

    connect(m_SSTabMain, &QTabWidget::currentChanged, this, &frmFileSettings::SSTabMain_Click);
    connect(m_SSTab1, &QTabWidget::currentChanged, this, &frmFileSettings::SSTab1_Click);
    // A key press that the focused child ignores travels up to the tab widget, where the filter
    // sees it; Ctrl+P is picked up that way.
    m_SSTab2->installEventFilter(this);

    // activated, and clicked for the check boxes and buttons, are emitted for what the user does
    // and not when render sets a value, so painting does not come back here as a choice.
    connect(m_cmbType, &QComboBox::activated, this, [this](int index) { m_logic.cmbType_Click(index); });
    // m_logic counts colours from 1 and the box from 0: index 0 is sent as colour 1, index 4 as
    // colour 5. renderTypes takes the 1 off again.
    connect(m_cmbCabinetColor, &QComboBox::activated, this,
            [this](int index) { m_logic.cmbCabinetColor_Click(index + 1); });
    connect(m_cmdNewType, &QPushButton::clicked, this, [this] { m_logic.cmdNewType_Click(); });
    connect(m_cmdRenameType, &QPushButton::clicked, this, [this] { m_logic.cmdRenameType_Click(); });
    connect(m_cmdDelType, &QPushButton::clicked, this, [this] { m_logic.cmdDelType_Click(); });
    connect(m_cmdCopyType, &QPushButton::clicked, this, [this] { m_logic.cmdCopyType_Click(); });
    connect(m_chkUseMemo, &QCheckBox::clicked, this, [this](bool checked) { m_logic.chkUseMemo_Click(checked); });
    connect(m_cmdSaveType, &QPushButton::clicked, this, [this] {
        (void)m_logic.cmdSaveType_Click(); // refused or failed, the user was told
    });
    connect(m_cmdAdvanced, &QPushButton::clicked, this, &frmFileSettings::cmdAdvanced_Click);

    using List = CoverSheetFields::List;
    // currentRowChanged also fires when code moves the row, which is why renderFields blocks the
    // signals. No repaint is needed here: the selection is merely stored, and prepareMenus asks
    // for the menu states anew when a menu opens.
    connect(m_lstFieldName, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.fields().setSelected(List::Fields, row);
    });
    connect(m_lstDescription, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.fields().setSelected(List::Description, row);
    });
    connect(m_lstIndex, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.fields().setSelected(List::Index, row);
    });

    connect(m_cmbTabs, &QComboBox::activated, this, [this](int index) { m_logic.cmbTabs_Click(index); });
    connect(m_chkAutoCreate, &QCheckBox::clicked, this, [this](bool checked) { m_logic.chkAutoCreate_Click(checked); });
    connect(m_cmdNewTab, &QPushButton::clicked, this, [this] { m_logic.cmdNewTab_Click(); });
    connect(m_cmdRenameTab, &QPushButton::clicked, this, [this] { m_logic.cmdRenameTab_Click(); });
    connect(m_cmdDelTab, &QPushButton::clicked, this, [this] { m_logic.cmdDelTab_Click(); });

    // Unlike the three lists above, this one repaints: the descriptions and the number beside it
    // are read again for the item now chosen.
    connect(m_lstCheckListFields, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.checkList().lstCheckListFields_Click(row);
        render();
    });
    connect(m_lstDescriptionsToCheck, &QListWidget::currentRowChanged, this, [this](int row) {
        m_logic.checkList().setSelectedDescription(row);
    });
    connect(m_cmbNumberOfNeeded, &QComboBox::activated, this, [this](int index) {
        m_logic.checkList().cmbNumberOfNeeded_Click(index);
        render();
    });
    connect(m_btnSaveChecklist, &QPushButton::clicked, this, [this] {
        // Refused or failed, the user was told and the edits stay pending.
        (void)m_logic.checkList().btnSaveChecklist_Click();
        render();
    });
}

void frmFileSettings::setUpPathCompletion()
{
    // The path boxes offer the folders and files of what is typed; Tab
    // moves through the suggestions. A box without completion still takes
    // a typed path.
    for (QLineEdit *box : {m_txtTemplatePath, m_txtBackLogPath, m_txtDir, m_txtImportPath, m_txtQueuePath}) {
        // The call has to come first, as it is what sets up the completion. When it returns
        // nonzero, or the box still has no completer, the loop goes on with the next box, because
        // the connect below needs a completer to listen to.
        if (modAutocomplete::fncSetAutoComplete(box, modAutocomplete::FileSystemOnly | modAutocomplete::UseTab) != 0
            || !box->completer())
            continue;
        // A chosen suggestion is a change of the person's, as typing is.
        connect(box->completer(), qOverload<const QString &>(&QCompleter::activated), box,
                [box] { Q_EMIT box->textEdited(box->text()); });
    }
}

void frmFileSettings::setContext(const AppContext &prmContext)
{
    clsTranslate *translate = prmContext.translate;
    // Set before the pages are made current below and cleared before Form_Load, so that page
    // changes made by the translation do not count as the user's.
    m_logic.setGlbTranslating(true);
    m_logic.setContext(prmContext);
    m_ctrlTree->setAllowEdit(m_logic.AllowEditRights());
    m_torSetting1->setTranslate(translate);
    m_torSettingToCopy->setTranslate(translate);
    m_linksPage->fncSetupScreenGrid();
    // Without a translator the Dutch captions from the build remain, and the current pages stay as
    // they are.
    if (translate) {
        setWindowTitle(translate->GetText(QStringLiteral("Instellingen Archivon")));
        // Each page is made current and then captioned; making it current
        // runs its page control's handler, which does nothing while the
        // window translates.
        for (const int page : {1, 2, 3, 4, 0}) {
            // Page 0 comes last in the list, so the window ends on its first page: after 1, 2, 3,
            // 4 and 0 the current index is 0. The two inner page controls below are handled in the
            // same way.
            m_SSTabMain->setCurrentIndex(page);
            m_SSTabMain->setTabText(page, translate->GetText(QString::fromUtf8(kMainPages[page])));
        }
        for (const int page : {1, 2, 0}) {
            m_SSTab1->setCurrentIndex(page);
            m_SSTab1->setTabText(page, translate->GetText(QString::fromUtf8(kTypePages[page])));
        }
        for (const int page : {1, 0}) {
            m_SSTab2->setCurrentIndex(page);
            m_SSTab2->setTabText(page, translate->GetText(QString::fromUtf8(kTabPages[page])));
        }
        for (int tab = 0; tab < m_TabStrip1->count(); ++tab) {
            m_TabStrip1->setTabText(tab, translate->GetText(QString::fromUtf8(kRightsTabs[tab])));
            m_TabStrip1->setTabToolTip(tab, translate->GetText(QString::fromUtf8(kRightsTips[tab])));
        }
        dossierui::translateCaptions(this, translate, kUntranslated, false);
        m_btnSelectPath->setToolTip(translate->GetText(QStringLiteral("Select a file to import")));
        translateMenus();
        // The window is as large as its design or as its captions need,
        // whichever is larger.
        layout()->activate();
        // expandedTo takes the larger width and the larger height separately: a window of 600 by
        // 650 with a hint of 700 by 500 becomes 700 by 650. The layout is activated first so that
        // the hint counts the new captions.
        resize(size().expandedTo(minimumSizeHint()));
    }
    m_logic.setGlbTranslating(false);
    // Qt keeps override cursors on a stack, so each one set needs its own restore; a way out added
    // between these two calls would leave the wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_logic.Form_Load();
    QApplication::restoreOverrideCursor();
    render();
}

void frmFileSettings::translateMenus()
{
    for (QMenu *each : {m_mnuFields, m_mnuDesc, m_mnuIndex, m_mnuCheckListFields, m_mnuCheckListDescriptions,
                        m_mnuPopupCopy}) {
        // The text to translate comes from the kDutch property and not from the caption on screen,
        // so a later call with another translator starts from the Dutch again and not from a
        // translation.
        each->setTitle(translatedText(m_logic.Translate(), each->property(kDutch).toString()));
        for (QAction *entry : each->actions()) {
            const QString dutch = entry->property(kDutch).toString();
            // Separators are actions too; they carry no Dutch text and are left as they are.
            if (!dutch.isEmpty())
                entry->setText(translatedText(m_logic.Translate(), dutch));
        }
    }
}

void frmFileSettings::setAllowCreate(bool prmAllow)
{
    m_logic.setAllowCreate(prmAllow);
}

void frmFileSettings::setAllowDelete(bool prmAllow)
{
    m_logic.setAllowDelete(prmAllow);
}

void frmFileSettings::setAllowUpdate(bool prmAllow)
{
    // The folder control keeps a permission of its own besides that of m_logic, so both have to be
    // given the same value.
    m_logic.setAllowUpdate(prmAllow);
    m_torSetting1->setAllowUpdate(prmAllow);
}

void frmFileSettings::SSTabMain_Click()
{
    m_logic.SSTabMain_Click(m_SSTabMain->currentIndex());
    render();
}


void frmFileSettings::cmdAdvanced_Click()
{
    // The preview is made and filled for the type "test"; nobody is shown it.
    m_advancedFields = std::make_unique<frmAdvancedFields>();
    // The connection has to be in place before fncFillType, which hands it to the type it reads.
    // Assigning the new dialog has destroyed the one of an earlier click, so the rows start from
    // fresh templates.
    m_advancedFields->setDbConnection(m_logic.dbConnection());
    m_advancedFields->fncFillType(QStringLiteral("test"));
}

void frmFileSettings::SSTab2_KeyDown(int prmKeyCode, int prmShift)
{
    // The value 2 in prmShift stands for Ctrl, as eventFilter passes it: Ctrl+P gives 2 & 2 = 2
    // and runs the command, while P alone gives 0 & 2 = 0 and does nothing.
    if (prmKeyCode == Qt::Key_P && (prmShift & 2))
        m_torSetting1->CtrlPCommand();
}

// ----------------------------------------------------------------- showing

void frmFileSettings::render()
{
    // Painting sets values, and a handler reached that way may ask for another repaint. Such a
    // nested call is dropped, so a method called from here should not change m_logic and count on
    // that being shown at once.
    if (m_rendering)
        return;
    m_rendering = true;
    renderTypes();
    renderFields();
    renderTabs();
    renderCheckList();
    renderRights();
    renderOptions();
    renderBacklog();
    renderMaintenance();
    renderEnabled();
    m_rendering = false;
}

void frmFileSettings::renderTypes()
{
    // The blockers work until the end of the method and then put back the earlier state. Their
    // scope has to cover the filling below, so they must stay named variables; a temporary would
    // end at once.
    const QSignalBlocker types(m_cmbType);
    const QSignalBlocker colors(m_cmbCabinetColor);
    const QSignalBlocker memo(m_chkUseMemo);
    settingsui::showEntries(m_cmbType, m_logic.typeEntryTexts(), m_logic.selectedTypeEntry());
    // Colour 1 is entry 0 of the box. A colour of 0 would be handed over as -1, Qt's index for no
    // entry.
    settingsui::showEntries(m_cmbCabinetColor, m_logic.colorCaptions(), m_logic.selectedColor() - 1);
    m_chkUseMemo->setChecked(m_logic.useMemoShown());
}

void frmFileSettings::renderFields()
{
    using List = CoverSheetFields::List;
    const CoverSheetFields &fields = m_logic.fields();
    // Filling a list can move its current row, and currentRowChanged would pass that row to
    // setSelected, overwriting the very selection that is being shown.
    const QSignalBlocker a(m_lstFieldName);
    const QSignalBlocker b(m_lstDescription);
    const QSignalBlocker c(m_lstIndex);
    showLines(m_lstFieldName, fields.entries(List::Fields), fields.selected(List::Fields));
    showLines(m_lstDescription, fields.entries(List::Description), fields.selected(List::Description));
    showLines(m_lstIndex, fields.entries(List::Index), fields.selected(List::Index));
    m_txtExternalId->setText(fields.externalIdText());
}

void frmFileSettings::renderTabs()
{
    const QSignalBlocker tabs(m_cmbTabs);
    const QSignalBlocker autoCreate(m_chkAutoCreate);
    settingsui::showEntries(m_cmbTabs, m_logic.tabEntryTexts(), m_logic.selectedTabEntry());
    // With no tab shown the box is cleared, whatever autoCreateShown() says.
    m_chkAutoCreate->setChecked(m_logic.tabShown() && m_logic.autoCreateShown());
}

void frmFileSettings::renderCheckList()
{
    const CheckListItems &items = m_logic.checkList();
    // An unblocked row change would reach lstCheckListFields_Click, which would take a row that
    // passes by during the filling for the user's choice of an item.
    const QSignalBlocker a(m_lstCheckListFields);
    const QSignalBlocker b(m_lstDescriptionsToCheck);
    const QSignalBlocker c(m_cmbNumberOfNeeded);
    showLines(m_lstCheckListFields, items.itemEntries(), items.selectedItem());
    showLines(m_lstDescriptionsToCheck, items.descriptionEntries(), items.selectedDescription());
    // Index -1 leaves the box empty while there are no details to show, so it does not suggest a
    // number of 0.
    m_cmbNumberOfNeeded->setCurrentIndex(items.detailsEnabled() ? items.numberShown() : -1);
}

void frmFileSettings::renderEnabled()
{
    m_cmdNewType->setEnabled(m_logic.canNewType());
    m_cmdCopyType->setEnabled(m_logic.canCopyType());
    m_cmdRenameType->setEnabled(m_logic.canRenameType());
    m_cmdDelType->setEnabled(m_logic.canDeleteType());
    m_cmbCabinetColor->setEnabled(m_logic.canEditType());
    m_chkUseMemo->setEnabled(m_logic.canEditType());
    m_cmdNewTab->setEnabled(m_logic.canNewTab());
    m_cmdRenameTab->setEnabled(m_logic.canEditTab());
    m_cmdDelTab->setEnabled(m_logic.canEditTab());
    m_chkAutoCreate->setEnabled(m_logic.canEditTab());
    // The two save buttons follow the state kept in saveButtons(); nothing is compared here. A
    // change to that state comes in through saveButtonsChanged.
    m_cmdSaveType->setEnabled(m_logic.saveButtons().isEnabled(SaveButtons::cmdSaveType));
    m_btnSaveChecklist->setEnabled(m_logic.saveButtons().isEnabled(SaveButtons::btnSaveChecklist));
    const CheckListItems &items = m_logic.checkList();
    m_lstDescriptionsToCheck->setEnabled(items.detailsEnabled());
    // The number asks for three things: details to show, the right to update and a loaded
    // checklist. The list above asks for the first alone, so the descriptions can be looked
    // through without the right to change them.
    m_cmbNumberOfNeeded->setEnabled(items.detailsEnabled() && m_logic.AllowUpdate() && items.isLoaded());
}

// ------------------------------------------------------------- the menus

void frmFileSettings::prepareMenus()
{
    const CoverSheetFields::FieldMenu fields = m_logic.fields().fieldMenu();
    const auto enable = [](QMenu *in, const char *name, bool enabled) {
        // Looks the entry up by object name among the menu's children. A name that is not found is
        // passed over without notice, so the names below have to match those in buildMenus letter
        // for letter.
        if (QAction *entry = in->findChild<QAction *>(QString::fromLatin1(name)))
            entry->setEnabled(enabled);
    };
    enable(m_mnuFields, "mnuNewField", fields.newField);
    enable(m_mnuFields, "mnuRenameField", fields.rename);
    enable(m_mnuFields, "mnuDelField", fields.remove);
    enable(m_mnuFields, "mnuSetExternal", fields.setExternal);
    enable(m_mnuFields, "mnuDelExternal", fields.delExternal);
    enable(m_mnuFields, "mnuAddDesc", fields.addDesc);
    enable(m_mnuFields, "mnuAddIndex", fields.addIndex);
    enable(m_mnuFields, "mnuUp", fields.up);
    enable(m_mnuFields, "mnuDown", fields.down);
    const CoverSheetFields::DescMenu desc = m_logic.fields().descMenu();
    enable(m_mnuDesc, "mnuDelFromDesc", desc.remove);
    enable(m_mnuDesc, "mnuUpFromDesc", desc.up);
    enable(m_mnuDesc, "mnuDownFromDesc", desc.down);
    enable(m_mnuIndex, "mnuDelIndex", m_logic.fields().indexMenuDelete());
    const CheckListItems::ItemMenu items = m_logic.checkList().itemMenu();
    enable(m_mnuCheckListFields, "mnuNewCItem", items.newItem);
    enable(m_mnuCheckListFields, "mnuRenameCItem", items.rename);
    enable(m_mnuCheckListFields, "mnuDelCItem", items.remove);
    enable(m_mnuCheckListFields, "mnuCItemUp", items.up);
    enable(m_mnuCheckListFields, "mnuCItemDown", items.down);
    // No state is asked for, because showListMenu opens this menu only with an item selected and
    // the checklist loaded. The name is spelled with a small i in Citem, as in buildMenus;
    // findChild heeds the case.
    enable(m_mnuCheckListDescriptions, "mnuCitemDescNew", true);
    enable(m_mnuCheckListDescriptions, "mnuCItemDescDel", m_logic.checkList().descriptionMenuDelete());
}

void frmFileSettings::showListMenu(QListWidget *prmList, const QPoint &prmGlobalPosition)
{
    // Only who may change the types gets the menus, and only over a
    // loaded type or a checklist that was read whole.
    if (!m_logic.AllowUpdate())
        return;
    // Stays null for the description list while no checklist item is selected, as a description is
    // added to an item; the test below then leaves without a menu.
    QMenu *shown = nullptr;
    if (prmList == m_lstFieldName)
        shown = m_mnuFields;
    else if (prmList == m_lstDescription)
        shown = m_mnuDesc;
    else if (prmList == m_lstIndex)
        shown = m_mnuIndex;
    else if (prmList == m_lstCheckListFields)
        shown = m_mnuCheckListFields;
    else if (prmList == m_lstDescriptionsToCheck && m_logic.checkList().selectedItem() >= 0)
        shown = m_mnuCheckListDescriptions;
    // Splits the lists into two groups: those of the cover sheet need a loaded type, the two of
    // the checklist a loaded checklist. Neither group waits for the other's condition.
    const bool onFields = prmList == m_lstFieldName || prmList == m_lstDescription || prmList == m_lstIndex;
    if (!shown || (onFields && !m_logic.typeLoaded()) || (!onFields && !m_logic.checkList().isLoaded()))
        return;
    // The states are worked out just before the menu opens, so they match the selection of that
    // moment. popup returns at once; a chosen entry runs later through its triggered signal.
    prepareMenus();
    shown->popup(prmGlobalPosition);
}

bool frmFileSettings::eventFilter(QObject *watched, QEvent *event)
{
    // The console's result list offers its copy menu where the right button
    // is released.
    if (watched == m_lstResult->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::RightButton) {
            m_mnuPopupCopy->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    if (watched == m_SSTab2 && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        SSTab2_KeyDown(key->key(), (key->modifiers() & Qt::ControlModifier) ? 2 : 0);
        // Returning false lets the key go on to the tab widget after the command has been looked
        // for.
        return false;
    }
    for (QListWidget *target : {m_lstFieldName, m_lstDescription, m_lstIndex, m_lstCheckListFields,
                                m_lstDescriptionsToCheck}) {
        if (watched == target->viewport()) {
            const auto type = event->type();
            // A swallowed press does not reach the list and so cannot move its current row; the
            // double click is included because Qt sends it in place of the second press. The menu
            // therefore works on the row already selected, which need not be the one under the
            // pointer.
            if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
                // The right button leaves the selection alone.
                if (static_cast<QMouseEvent *>(event)->button() == Qt::RightButton)
                    return true;
            } else if (type == QEvent::MouseButtonRelease) {
                const auto *mouse = static_cast<QMouseEvent *>(event);
                if (mouse->button() == Qt::RightButton) {
                    showListMenu(target, mouse->globalPosition().toPoint());
                    return true;
                }
            }
        } else if (watched == target && event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            // The modifiers are compared as a whole, so F10 with Shift and Ctrl together does not
            // open the menu.
            if (key->key() == Qt::Key_Menu || (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier)) {
                // With no current item the rectangle is invalid, and the menu opens at 10, 10 in
                // the viewport instead of at the middle of the row. visualItemRect counts from the
                // viewport, so the viewport does the mapping.
                const QRect row = target->visualItemRect(target->currentItem());
                showListMenu(target, target->viewport()->mapToGlobal(row.isValid() ? row.center() : QPoint(10, 10)));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ----------------------------------------------------------------- closing

void frmFileSettings::done(int prmResult)
{
    // The close box, Escape and every other way out end here.
    if (!m_logic.Form_Unload()) {
        // A refusal leaves the dialog open, as QDialog::done is not reached. The repaint shows
        // whatever the attempt changed in m_logic.
        render();
        return;
    }
    QDialog::done(prmResult);
}
