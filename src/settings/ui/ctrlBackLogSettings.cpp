/*
 * Shows and edits the backlog conversion settings: a path, a number of tabs and rows that pair a
 * folder with a name. The values live in m_logic; typing goes there field by field, and render
 * copies them back to the widgets and decides what is enabled. Loading waits until the control is
 * shown with a connection set, so setDbConnection should come before the first show.
 */
#include "ctrlBackLogSettings.h"

#include "PromptService.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

ctrlBackLogSettings::ctrlBackLogSettings(QWidget *parent) : ctrlBackLogSettings(PromptService::instance(), parent) { }

ctrlBackLogSettings::ctrlBackLogSettings(PromptService &prompts, QWidget *parent) : QWidget(parent), m_logic(prompts)
{
    setObjectName(QStringLiteral("ctrlBackLogSettings"));
    m_logic.setLockNumberAfterChoice(true);
    m_logic.setChanged([this](bool) { render(); });
    // The widgets must exist before render touches them. The callback above ignores its argument,
    // because render asks the logic for the state itself.
    build();
    render();
}

ctrlBackLogSettings::~ctrlBackLogSettings() = default;

void ctrlBackLogSettings::build()
{
    auto *outer = new QVBoxLayout(this);
    auto *frame = new QGroupBox(QStringLiteral("Backlog instellingen"), this);
    frame->setObjectName(QStringLiteral("frmBacklog"));
    outer->addWidget(frame);
    auto *grid = new QGridLayout(frame);
    grid->setVerticalSpacing(2);
    m_txtCurrentLocation = new QLineEdit(frame);
    m_txtCurrentLocation->setObjectName(QStringLiteral("txtCurrentLocation"));
    m_cmdSelectNew = new QPushButton(QStringLiteral("Bladeren"), frame);
    m_cmdSelectNew->setObjectName(QStringLiteral("cmdSelectNew"));
    m_cmbNumberOfTabs = new QComboBox(frame);
    m_cmbNumberOfTabs->setObjectName(QStringLiteral("cmbNumberOfTabs"));
    // Index 0 stands for one tab, hence the + 1 when a choice is passed on and the - 1 in render.
    for (int tabs = 1; tabs <= BacklogSettings::kMostTabs; ++tabs)
        m_cmbNumberOfTabs->addItem(QString::number(tabs));
    grid->addWidget(new QLabel(QStringLiteral("Locatie conversieimages:"), frame), 0, 0, 1, 2);
    grid->addWidget(m_txtCurrentLocation, 0, 2, 1, 6);
    grid->addWidget(m_cmdSelectNew, 0, 8);
    grid->addWidget(new QLabel(QStringLiteral("Gebruik conversie indien aantal tabs is:"), frame), 1, 0, 1, 4);
    grid->addWidget(m_cmbNumberOfTabs, 1, 4);
    for (int half = 0; half < 2; ++half) {
        // The captions land in columns 2 and 3 for the left half, and 7 and 8 for the right.
        grid->addWidget(new QLabel(QStringLiteral("Naar:"), frame), 2, half * 5 + 2);
        grid->addWidget(new QLabel(QStringLiteral("Naam:"), frame), 2, half * 5 + 3);
    }
    for (int row = 0; row < BacklogSettings::kRowCount; ++row) {
        const int line = 3 + row % 10;
        const int column = (row / 10) * 5;
        auto *folder = new QLineEdit(frame);
        folder->setObjectName(QStringLiteral("txtFolder(%1)").arg(row));
        auto *name = new QLineEdit(frame);
        name->setObjectName(QStringLiteral("txtName(%1)").arg(row));
        // Appended in row order, so that render can find the fields of a row by its number.
        m_txtFolder << folder;
        m_txtName << name;
        grid->addWidget(new QLabel(QStringLiteral("Doc%1").arg(row, 2, 10, QLatin1Char('0')), frame), line, column);
        grid->addWidget(new QLabel(QStringLiteral("<->"), frame), line, column + 1);
        grid->addWidget(folder, line, column + 2);
        grid->addWidget(name, line, column + 3);
        // textEdited reports typing only, not setText, so filling the fields in render does not
        // count as an edit.
        connect(folder, &QLineEdit::textEdited, this, [this, row](const QString &value) { m_logic.setFolder(row, value); });
        connect(name, &QLineEdit::textEdited, this, [this, row](const QString &value) { m_logic.setName(row, value); });
    }
    // The left half ends at column 3 and the right one starts at 5; this column keeps them apart.
    grid->setColumnMinimumWidth(4, 12);
    m_cmdSave = new QPushButton(QStringLiteral("OK"), this);
    m_cmdSave->setObjectName(QStringLiteral("cmdSave"));
    m_cmdCancel = new QPushButton(QStringLiteral("Annuleren"), this);
    m_cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSave);
    buttons->addWidget(m_cmdCancel);
    outer->addLayout(buttons);

    connect(m_txtCurrentLocation, &QLineEdit::textEdited, this, [this](const QString &value) { m_logic.setPath(value); });
    connect(m_cmdSelectNew, &QPushButton::clicked, this, &ctrlBackLogSettings::cmdSelectNew_Click);
    connect(m_cmbNumberOfTabs, &QComboBox::activated, this, [this](int index) {
        m_logic.cmbNumberOfTabs_Click(index + 1);
        render();
    });
    connect(m_cmdSave, &QPushButton::clicked, this, &ctrlBackLogSettings::cmdSave_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &ctrlBackLogSettings::cmdCancel_Click);
}

void ctrlBackLogSettings::setDbConnection(const DbConnection &prmDbConnection)
{
    m_connection = prmDbConnection;
    m_logic.setContext({.connection = prmDbConnection});
}

void ctrlBackLogSettings::showEvent(QShowEvent *event)
{
    // Loads once only: showing the control again must not replace edits that are not saved yet.
    if (!m_loaded && !m_connection.isNull())
        fncLoadSettings();
    QWidget::showEvent(event);
}

void ctrlBackLogSettings::fncLoadSettings()
{
    m_logic.fncLoad();
    // Set before render, which keeps the box for the number of tabs disabled until the settings
    // are loaded.
    m_loaded = true;
    render();
}

qint32 ctrlBackLogSettings::fncEnableRows(int prmCount, bool prmDisable)
{
    const qint32 result = m_logic.fncEnableBacklogRows(prmCount, prmDisable);
    render();
    return result;
}

void ctrlBackLogSettings::render()
{
    // The logic's callback can call this method again while it runs; such a nested call is
    // dropped.
    if (m_rendering)
        return;
    m_rendering = true;
    // setText moves the cursor to the end, so writing an equal text back would disturb someone
    // typing in the middle of it. The row fields are compared for the same reason.
    if (m_txtCurrentLocation->text() != m_logic.txtBackLogPath())
        m_txtCurrentLocation->setText(m_logic.txtBackLogPath());
    // A number of 0 gives index -1, which shows no choice.
    m_cmbNumberOfTabs->setCurrentIndex(m_logic.numberOfTabs() - 1);
    m_cmbNumberOfTabs->setEnabled(m_loaded && m_logic.numberEnabled());
    for (int row = 0; row < BacklogSettings::kRowCount; ++row) {
        const BacklogSettings::Row &values = m_logic.row(row);
        if (m_txtFolder.at(row)->text() != values.folder)
            m_txtFolder.at(row)->setText(values.folder);
        if (m_txtName.at(row)->text() != values.name)
            m_txtName.at(row)->setText(values.name);
        m_txtFolder.at(row)->setEnabled(values.enabled);
        m_txtName.at(row)->setEnabled(values.enabled);
    }
    m_cmdSave->setEnabled(m_logic.isChanged());
    m_rendering = false;
}

void ctrlBackLogSettings::cmdSave_Click()
{
    // Refused or failed, the user was told and the edits stay shown.
    (void)m_logic.cmdSaveBacklog_Click();
    // Needed after either outcome, as isChanged decides whether OK stays enabled.
    render();
}

void ctrlBackLogSettings::cmdCancel_Click()
{
    // Loads the settings again in place of the edits; the control itself stays open.
    fncLoadSettings();
}

void ctrlBackLogSettings::cmdSelectNew_Click()
{
    // winId would create a native window if there were none, so it is asked only while the control
    // is visible; otherwise 0 is passed as the owner.
    m_logic.cmdBrowseBackLogPath_Click(isVisible() ? quintptr(winId()) : 0);
    render();
}
