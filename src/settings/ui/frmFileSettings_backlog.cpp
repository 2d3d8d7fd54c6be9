// The page "Backlog instellingen": the folder of the conversion images and,
// per number of tabs, twenty rows of a target and a name.

#include "frmFileSettings.h"

#include "SettingsUiHelpers.h"
#include "clsTranslate.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using namespace settingsui;

// Lays out the page's controls, copies the backlog logic's state into them and passes the user's
// edits back. The page keeps no values of its own: a handler gives the edit to the logic and then
// calls render(), so what is shown comes from what the logic holds. The build step must run first
// and only once, because it creates the controls and appends the row boxes that the other two
// steps look up by row number.
QWidget *frmFileSettings::buildBacklogPage()
{
    auto *page = new QWidget;
    m_backlogPage = page;
    auto *layout = new QVBoxLayout(page);
    auto *frame = new QGroupBox(QStringLiteral("Backlog instellingen"), page);
    frame->setObjectName(QStringLiteral("frmBacklog"));
    auto *grid = new QGridLayout(frame);
    grid->setVerticalSpacing(2);

    QLabel *lblBackLogPath = label(frame, "lblBackLogPath", "Locatie conversieimages:");
    m_txtBackLogPath = new QLineEdit(frame);
    m_txtBackLogPath->setObjectName(QStringLiteral("txtBackLogPath"));
    lblBackLogPath->setBuddy(m_txtBackLogPath);
    // The button carries only an icon; renderBacklog() gives it a translated tooltip.
    m_cmdBrowseBackLogPath = button(frame, "cmdBrowseBackLogPath", "");
    m_cmdBrowseBackLogPath->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
    QLabel *lblNumberOfTabs = label(frame, "lblNumberOfTabs", "Gebruik conversie indien aantal tabs is:");
    m_cmbNumberOfTabs = new QComboBox(frame);
    m_cmbNumberOfTabs->setObjectName(QStringLiteral("cmbNumberOfTabs"));
    lblNumberOfTabs->setBuddy(m_cmbNumberOfTabs);

    // Two halves of ten rows: the label, "<->", the target and the name.
    constexpr int kColumns = 5;
    grid->addWidget(lblBackLogPath, 0, 0, 1, 2);
    // With five columns per half the grid runs from 0 to 9. The path box spans 2 * 5 - 3 = 7
    // columns, 2 to 8, which leaves column 9 for the browse button.
    grid->addWidget(m_txtBackLogPath, 0, 2, 1, 2 * kColumns - 3);
    grid->addWidget(m_cmdBrowseBackLogPath, 0, 2 * kColumns - 1);
    grid->addWidget(lblNumberOfTabs, 1, 0, 1, 4);
    grid->addWidget(m_cmbNumberOfTabs, 1, 4);
    for (int half = 0; half < 2; ++half) {
        const int column = half * kColumns;
        grid->addWidget(label(frame, half ? "lblTo2" : "lblTo1", "Naar:"), 2, column + 2);
        grid->addWidget(label(frame, half ? "lblName2" : "lblName1", "Naam:"), 2, column + 3);
    }
    for (int row = 0; row < BacklogSettings::kRowCount; ++row) {
        const int half = row / 10;
        const int line = 3 + row % 10;
        const int column = half * kColumns;
        QLabel *lblFolder = label(frame, "lblFolder", "");
        lblFolder->setObjectName(QStringLiteral("lblFolder(%1)").arg(row));
        // Pads the number to two digits, counting from zero: row 3 reads "Doc03", row 13 "Doc13".
        lblFolder->setText(QStringLiteral("Doc%1").arg(row, 2, 10, QLatin1Char('0')));
        QLabel *arrow = label(frame, "lblArrow", "<->");
        arrow->setObjectName(QStringLiteral("lblArrow(%1)").arg(row));
        auto *folder = new QLineEdit(frame);
        folder->setObjectName(QStringLiteral("txtFolder(%1)").arg(row));
        auto *name = new QLineEdit(frame);
        name->setObjectName(QStringLiteral("txtName(%1)").arg(row));
        lblFolder->setBuddy(folder);
        // A folder's name such as "Correspondentie" shows whole: the page
        // grows rather than scrolling it out of sight.
        for (QLineEdit *box : {folder, name})
            box->setMinimumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("Correspondentie")) + 12);
        // The position in these lists is the row number; rendering and the handlers rely on that,
        // so append in row order.
        m_txtFolder << folder;
        m_txtName << name;
        grid->addWidget(lblFolder, line, column);
        grid->addWidget(arrow, line, column + 1);
        grid->addWidget(folder, line, column + 2);
        grid->addWidget(name, line, column + 3);
    }
    // The target and name columns of both halves share the spare width equally, while labels and
    // arrows keep their own size.
    grid->setColumnStretch(2, 1);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(7, 1);
    grid->setColumnStretch(8, 1);
    grid->setColumnMinimumWidth(4, 12);
    layout->addWidget(frame);
    m_cmdSaveBacklog = button(page, "cmdSaveBacklog", "Opslaan");
    layout->addWidget(m_cmdSaveBacklog, 0, Qt::AlignRight);
    // Takes the spare height, so the frame and the button stay at the top.
    layout->addStretch(1);
    return page;
}

void frmFileSettings::renderBacklog()
{
    const BacklogSettings &logic = m_logic.backlog();
    QList<QWidget *> controls{m_txtBackLogPath, m_cmbNumberOfTabs};
    for (int row = 0; row < BacklogSettings::kRowCount; ++row)
        controls << m_txtFolder.at(row) << m_txtName.at(row);
    // The blockers live until the method returns, so filling the controls emits none of their
    // signals.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *control : std::as_const(controls))
        blockers.push_back(std::make_unique<QSignalBlocker>(control));

    // Rendering follows every keystroke, and setText() would move the cursor to the end and drop
    // the selection and undo history. Text that already matches is therefore left alone.
    if (m_txtBackLogPath->text() != logic.txtBackLogPath())
        m_txtBackLogPath->setText(logic.txtBackLogPath());
    // Fills the list on the first rendering; later ones find the count right and keep the items.
    if (m_cmbNumberOfTabs->count() != BacklogSettings::kMostTabs) {
        m_cmbNumberOfTabs->clear();
        for (int tabs = 1; tabs <= BacklogSettings::kMostTabs; ++tabs)
            m_cmbNumberOfTabs->addItem(QString::number(tabs));
    }
    // Items start at 1 and indexes at 0, so 3 tabs selects index 2.
    m_cmbNumberOfTabs->setCurrentIndex(logic.numberOfTabs() - 1);
    const bool edit = logic.AllowEdit();
    for (int row = 0; row < BacklogSettings::kRowCount; ++row) {
        const BacklogSettings::Row &values = logic.row(row);
        if (m_txtFolder.at(row)->text() != values.folder)
            m_txtFolder.at(row)->setText(values.folder);
        if (m_txtName.at(row)->text() != values.name)
            m_txtName.at(row)->setText(values.name);
        // A row needs both the general right to edit and its own enabled flag.
        m_txtFolder.at(row)->setEnabled(edit && values.enabled);
        m_txtName.at(row)->setEnabled(edit && values.enabled);
    }
    m_txtBackLogPath->setEnabled(edit);
    m_cmdBrowseBackLogPath->setEnabled(edit);
    m_cmbNumberOfTabs->setEnabled(logic.numberEnabled());
    m_cmdBrowseBackLogPath->setToolTip(translatedText(m_logic.Translate(), QStringLiteral("Bladeren")));
    m_cmdSaveBacklog->setEnabled(m_logic.saveButtons().isEnabled(SaveButtons::cmdSaveBacklog));
}

void frmFileSettings::connectBacklog()
{
    BacklogSettings &logic = m_logic.backlog();
    // textEdited reports typing only, not setText(), so rendering cannot call this handler again.
    connect(m_txtBackLogPath, &QLineEdit::textEdited, this, [this, &logic](const QString &value) {
        logic.setPath(value);
        render();
    });
    connect(m_cmdBrowseBackLogPath, &QPushButton::clicked, this, [this, &logic] {
        logic.cmdBrowseBackLogPath_Click(owner());
        render();
    });
    connect(m_cmbNumberOfTabs, &QComboBox::activated, this, [this, &logic](int index) {
        // Turns the index back into a number of tabs, the reverse of the step in renderBacklog().
        logic.cmbNumberOfTabs_Click(index + 1);
        render();
    });
    for (int row = 0; row < BacklogSettings::kRowCount; ++row) {
        // The row is captured by value, so each handler keeps its own number after the loop has
        // moved on.
        connect(m_txtFolder.at(row), &QLineEdit::textEdited, this, [this, &logic, row](const QString &value) {
            logic.setFolder(row, value);
            render();
        });
        connect(m_txtName.at(row), &QLineEdit::textEdited, this, [this, &logic, row](const QString &value) {
            logic.setName(row, value);
            render();
        });
    }
    connect(m_cmdSaveBacklog, &QPushButton::clicked, this, [this, &logic] {
        // Refused or failed, the user was told and the edits stay shown.
        (void)logic.cmdSaveBacklog_Click();
        // Runs whatever the outcome, so the rows and the save button match what the logic holds
        // after the attempt.
        render();
    });
}
