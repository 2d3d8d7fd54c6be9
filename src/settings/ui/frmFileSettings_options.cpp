// The page "Overigen": file locations, start-up, what the main window
// shows, mail texts, country and what happens with dossiers opened twice.

#include "frmFileSettings.h"

#include "SettingsUiHelpers.h"
#include "clsTranslate.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using namespace settingsui;

namespace {

// Captions are decoded as UTF-8, so accented letters come through; the object names are plain
// ASCII, for which Latin-1 is enough.
QGroupBox *frame(QWidget *parent, const char *name, const char *caption)
{
    auto *made = new QGroupBox(QString::fromUtf8(caption), parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *made = new QLineEdit(parent);
    made->setObjectName(QString::fromLatin1(name));
    return made;
}

// The name is a QString here, unlike in the helpers above, because the callers build numbered
// names such as "optCountry(1)".
QRadioButton *option(QWidget *parent, const QString &name, const char *caption)
{
    auto *made = new QRadioButton(QString::fromUtf8(caption), parent);
    made->setObjectName(name);
    return made;
}

// A frame of options, close together: the page holds many of them.
void compact(QBoxLayout *layout)
{
    layout->setSpacing(0);
    layout->setContentsMargins(9, 2, 9, 2);
}

// The flags of the four countries, drawn: the options carry no caption.
QIcon flag(int country)
{
    // All coordinates below count on this size, which is also the icon size buildOptionsPage()
    // gives the options. Change the two together.
    QPixmap pixmap(24, 16);
    pixmap.fill(Qt::white);
    QPainter paint(&pixmap);
    // Splits the flag into equal bands, stacked when across is true and side by side otherwise.
    // The sums are done in fractions: three stacked bands are 16 / 3 = 5.33 pixels high each,
    // where whole numbers would give 5 and leave the last row unpainted.
    const auto stripes = [&paint](const QList<QColor> &colors, bool across) {
        for (int i = 0; i < colors.size(); ++i) {
            if (across)
                paint.fillRect(QRectF(0, 16.0 * i / colors.size(), 24, 16.0 / colors.size()), colors.at(i));
            else
                paint.fillRect(QRectF(24.0 * i / colors.size(), 0, 24.0 / colors.size(), 16), colors.at(i));
        }
    };
    // Countries count from 1, as in the options. The fourth has no case of its own and is drawn by
    // the default branch, as any other number would be.
    switch (country) {
    case 1:
        stripes({QColor(0xAE, 0x1C, 0x28), Qt::white, QColor(0x21, 0x46, 0x8B)}, true);
        break;
    case 2:
        // Painted in layers, so the order matters: each later shape covers part of the earlier
        // ones. The red diagonals are thinner than the white ones, and the red cross is 4 pixels
        // wide on a white one of 6, which leaves a white edge of 1 pixel on both sides.
        paint.fillRect(pixmap.rect(), QColor(0x01, 0x21, 0x69));
        paint.setPen(QPen(Qt::white, 4));
        paint.drawLine(0, 0, 24, 16);
        paint.drawLine(0, 16, 24, 0);
        paint.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 1.5));
        paint.drawLine(0, 0, 24, 16);
        paint.drawLine(0, 16, 24, 0);
        paint.fillRect(QRect(0, 5, 24, 6), Qt::white);
        paint.fillRect(QRect(9, 0, 6, 16), Qt::white);
        paint.fillRect(QRect(0, 6, 24, 4), QColor(0xC8, 0x10, 0x2E));
        paint.fillRect(QRect(10, 0, 4, 16), QColor(0xC8, 0x10, 0x2E));
        break;
    case 3:
        stripes({Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)}, true);
        break;
    default:
        stripes({QColor(0x00, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39)}, false);
        break;
    }
    // The grey edge keeps white parts visible on a light background. A one pixel pen draws the
    // right and bottom sides just past the rectangle, so it is made one smaller to stay inside the
    // picture.
    paint.setPen(Qt::gray);
    paint.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    return QIcon(pixmap);
}

} // namespace

// Creates the widgets without their values: renderOptions() fills them and connectPages() listens
// to them. Both dereference the members set here, so this has to run first.
QWidget *frmFileSettings::buildOptionsPage()
{
    auto *page = new QWidget;
    m_optionsPage = page;
    auto *layout = new QGridLayout(page);
    layout->setVerticalSpacing(4);

    QGroupBox *locations = frame(page, "frmFileLocations", "Bestandslocaties");
    auto *paths = new QGridLayout(locations);
    paths->setVerticalSpacing(2);
    // Builds one row of label, box and browse button. The last two parameters are references to
    // the member pointers, so the new widgets end up in the members named by the call.
    const auto pathRow = [this, locations, paths](int row, const char *labelName, const char *caption,
                                                  const char *boxName, const char *buttonName, QLineEdit *&box,
                                                  QPushButton *&browse) {
        QLabel *shown = label(locations, labelName, caption);
        box = lineEdit(locations, boxName);
        browse = button(locations, buttonName, "...");
        browse->setIcon(style()->standardIcon(QStyle::SP_DirOpenIcon));
        // The dots are dropped again, so the button shows just the folder icon.
        browse->setText(QString());
        shown->setBuddy(box);
        paths->addWidget(shown, row, 0);
        paths->addWidget(box, row, 1);
        paths->addWidget(browse, row, 2);
    };
    pathRow(0, "lblTemplatePath", "Pad voor sjablonen:", "txtTemplatePath", "btnSelectPath", m_txtTemplatePath,
            m_btnSelectPath);
    pathRow(1, "lblDir", "Pad voor images:", "txtDir", "btnSelectImagePath", m_txtDir, m_btnSelectImagePath);
    pathRow(2, "lblQueuePath", "Locatie extra scans:", "txtQueuePath", "btnSelectQueuePath", m_txtQueuePath,
            m_btnSelectQueuePath);
    pathRow(3, "lblImportPath", "Import directory:", "txtImportPath", "btnImportPath", m_txtImportPath,
            m_btnImportPath);
    // The local database is named in the INI file next to the program,
    // through its button or typed and saved.
    pathRow(4, "lblLocalDb", "Lokale database:", "txtLocalDb", "btnLocalDb", m_txtLocalDb, m_btnLocalDb);
    QLabel *lblMaxDocument = label(locations, "lblMaxDocumentMB", "Grootste document (MB):");
    m_txtMaxDocumentMB = lineEdit(locations, "txtMaxDocumentMB");
    lblMaxDocument->setBuddy(m_txtMaxDocumentMB);
    // Row 5 follows the path rows 0 to 4. A size has nothing to browse for, so the third column
    // stays empty.
    paths->addWidget(lblMaxDocument, 5, 0);
    paths->addWidget(m_txtMaxDocumentMB, 5, 1);
    m_btnSelectPath->setToolTip(QStringLiteral("Select a file to import"));
    paths->setColumnStretch(1, 1);
    layout->addWidget(locations, 0, 0, 1, 2);

    QGroupBox *startUp = frame(page, "frmStartUp", "Opstart optie");
    auto *startUpLayout = new QVBoxLayout(startUp);
    compact(startUpLayout);
    m_optNormal = option(startUp, QStringLiteral("optNormal"), "Programma starten met standaard Archivon scherm");
    m_optSysTray = option(startUp, QStringLiteral("optSysTray"), "Programma opstarten in systray");
    startUpLayout->addWidget(m_optNormal);
    startUpLayout->addWidget(m_optSysTray);
    layout->addWidget(startUp, 1, 0, 1, 2);

    QGroupBox *display = frame(page, "frmDisplay", "Weergave opties");
    auto *displayLayout = new QVBoxLayout(display);
    compact(displayLayout);
    m_chkUsers = new QCheckBox(QStringLiteral("Gebruikerspostbakken tonen"), display);
    m_chkUsers->setObjectName(QStringLiteral("chkUsers"));
    m_chkSpeedOpen = new QCheckBox(QStringLiteral("Snel openen formulier weergeven"), display);
    m_chkSpeedOpen->setObjectName(QStringLiteral("chkSpeedOpen"));
    displayLayout->addWidget(m_chkUsers);
    displayLayout->addWidget(m_chkSpeedOpen);
    layout->addWidget(display, 3, 0);

    QGroupBox *country = frame(page, "frmCountry", "Landinstellingen");
    auto *countryLayout = new QHBoxLayout(country);
    static const char *const names[] = {"Nederlands", "English", "Deutsch", "Français"};
    // The index runs from 1 for the object name, the flag and the stored value, while the tooltips
    // and m_optCountry count from 0. So index 3 gets the third flag and names[2], "Deutsch", and
    // sits at position 2 of the list.
    for (int index = 1; index <= 4; ++index) {
        QRadioButton *each = option(country, QStringLiteral("optCountry(%1)").arg(index), "");
        each->setIcon(flag(index));
        each->setIconSize(QSize(24, 16));
        each->setToolTip(QString::fromUtf8(names[index - 1]));
        // Radio buttons with the same parent normally exclude each other, and then the checked one
        // cannot be cleared, so "no country" could not be shown. Without that, a click on the
        // checked option clears it, until renderOptions() sets it again from the stored value.
        each->setAutoExclusive(false);
        m_optCountry << each;
        countryLayout->addWidget(each);
    }
    countryLayout->addStretch(1);
    layout->addWidget(country, 3, 1);

    QGroupBox *doubles = frame(page, "frmOpenDossier", "Opties voor openen dossiers");
    auto *doublesLayout = new QVBoxLayout(doubles);
    compact(doublesLayout);
    static const char *const captions[] = {"Vraag om bevestiging voor het openen van al geopende dossiers",
                                           "Altijd alle dossiers openen", "Al geopende dossiers niet openen"};
    // Here the position, the number in the name and the stored value are the same, counted from 0.
    // The order of the captions therefore carries meaning: moving one changes what an already
    // stored value stands for.
    for (int index = 0; index <= 2; ++index) {
        QRadioButton *each = option(doubles, QStringLiteral("optOpenDossier(%1)").arg(index), captions[index]);
        m_optOpenDossier << each;
        doublesLayout->addWidget(each);
    }
    // This frame goes in row 2, above the display and country frames of row 3, although it is made
    // after them. The default tab order follows the order of creation, not the place in the grid.
    layout->addWidget(doubles, 2, 0, 1, 2);

    QGroupBox *mail = frame(page, "frmMail", "Instellingen voor email");
    auto *mailLayout = new QGridLayout(mail);
    mailLayout->setVerticalSpacing(2);
    QLabel *lblSubject = label(mail, "lblSubject", "Standaard tekst voor onderwerp:");
    m_txtSubject = lineEdit(mail, "txtSubject");
    QLabel *lblBody = label(mail, "lblBody", "Standaard tekst voor bericht:");
    m_txtBody = new QPlainTextEdit(mail);
    m_txtBody->setObjectName(QStringLiteral("txtBody"));
    m_txtBody->setTabChangesFocus(true);
    // Room for three lines of text plus 10 pixels for the edges: a line spacing of 15 gives a
    // height of 55.
    m_txtBody->setFixedHeight(m_txtBody->fontMetrics().lineSpacing() * 3 + 10);
    QLabel *lblMailFolder = label(mail, "lblMailFolder", "Map voor verzonden email:");
    m_txtMailFolder = lineEdit(mail, "txtMailFolder");
    lblSubject->setBuddy(m_txtSubject);
    lblBody->setBuddy(m_txtBody);
    lblMailFolder->setBuddy(m_txtMailFolder);
    mailLayout->addWidget(lblSubject, 0, 0);
    mailLayout->addWidget(m_txtSubject, 0, 1);
    mailLayout->addWidget(lblBody, 1, 0, Qt::AlignTop);
    mailLayout->addWidget(m_txtBody, 1, 1);
    mailLayout->addWidget(lblMailFolder, 2, 0);
    mailLayout->addWidget(m_txtMailFolder, 2, 1);
    mailLayout->setColumnStretch(1, 1);
    layout->addWidget(mail, 4, 0, 1, 2);

    m_cmdSaveFileLocations = button(page, "cmdSaveFileLocations", "Opslaan");
    layout->addWidget(m_cmdSaveFileLocations, 5, 1, Qt::AlignRight);
    // Row 6 holds nothing and takes all spare height, so the frames stay together at the top.
    layout->setRowStretch(6, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    return page;
}

// The one path for changes made in the boxes and options: the caller passes a small function that
// alters the values, the logic applies it, and the form is drawn again from what the logic then
// holds.
void frmFileSettings::editOptions(const std::function<void(ProgramOptions::Values &)> &prmEdit)
{
    // Signals that come while the form is being filled are no edits by the user. Passing them on
    // would write values back and start another render from within the first.
    if (m_rendering)
        return;
    m_logic.options().edit(prmEdit);
    render();
}

void frmFileSettings::renderOptions()
{
    const ProgramOptions &logic = m_logic.options();
    const ProgramOptions::Values &v = logic.values();
    // This list is used twice, to silence the widgets while they are filled and to enable or
    // disable them. A new input that shows a value belongs in it.
    QList<QWidget *> controls{m_txtTemplatePath, m_txtDir,     m_txtQueuePath, m_txtImportPath, m_optNormal,
                              m_optSysTray,      m_chkUsers,   m_chkSpeedOpen, m_txtSubject,    m_txtBody,
                              m_txtMailFolder,   m_txtMaxDocumentMB, m_txtLocalDb};
    for (QRadioButton *each : std::as_const(m_optCountry))
        controls << each;
    for (QRadioButton *each : std::as_const(m_optOpenDossier))
        controls << each;
    // The blockers live until the method returns, so none of the writes below sends a signal. Held
    // in the loop alone, each would end at once.
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget *control : std::as_const(controls))
        blockers.push_back(std::make_unique<QSignalBlocker>(control));

    // This runs after each keystroke, and setText() moves the cursor to the end and drops the undo
    // history. A letter typed in the middle of a path is already in the values, so the texts are
    // equal and the cursor stays put.
    const auto show = [](QLineEdit *box, const QString &value) {
        if (box->text() != value)
            box->setText(value);
    };
    show(m_txtTemplatePath, v.txtTemplatePath);
    show(m_txtDir, v.txtDir);
    show(m_txtQueuePath, v.txtQueuePath);
    show(m_txtImportPath, v.txtImportPath);
    show(m_txtMaxDocumentMB, v.txtMaxDocumentMB);
    show(m_txtLocalDb, v.txtLocalDb);
    show(m_txtSubject, v.txtSubject);
    show(m_txtMailFolder, v.txtMailFolder);
    // The same care as for the single line boxes: setPlainText() would put the cursor back at the
    // start.
    if (m_txtBody->toPlainText() != v.txtBody)
        m_txtBody->setPlainText(v.txtBody);
    // Clearing the checked one of an exclusive pair does nothing by itself. As the two values are
    // opposites, one call always checks an option, and that clears the other.
    m_optSysTray->setChecked(v.optSysTray);
    m_optNormal->setChecked(!v.optSysTray);
    m_chkUsers->setChecked(v.chkUsers);
    m_chkSpeedOpen->setChecked(v.chkSpeedOpen);
    // No country may be set: the options are kept apart by hand.
    for (int index = 0; index < m_optCountry.size(); ++index)
        m_optCountry.at(index)->setChecked(v.optCountry == index + 1);
    // These options do exclude each other, so a value outside 0 to 2 checks none of them and
    // leaves the one checked before in place.
    for (int index = 0; index < m_optOpenDossier.size(); ++index)
        m_optOpenDossier.at(index)->setChecked(v.optOpenDossier == index);

    const bool edit = logic.AllowEdit();
    // The general rule comes first; the lines after it replace the result for the template path
    // and the image folder, so they have to stay below this loop.
    for (QWidget *control : std::as_const(controls))
        control->setEnabled(edit);
    for (QPushButton *each : {m_btnSelectImagePath, m_btnSelectQueuePath, m_btnImportPath, m_btnLocalDb})
        each->setEnabled(edit);
    m_txtTemplatePath->setEnabled(logic.canEditTemplatePath());
    m_btnSelectPath->setEnabled(logic.canEditTemplatePath());
    // Only the box follows this rule; its browse button keeps the state set from AllowEdit()
    // above.
    m_txtDir->setEnabled(logic.txtDirEnabled());
    m_cmdSaveFileLocations->setEnabled(m_logic.saveButtons().isEnabled(SaveButtons::cmdSaveFileLocations));
    const QString browse = translatedText(m_logic.Translate(), QStringLiteral("Bladeren"));
    for (QPushButton *each : {m_btnSelectImagePath, m_btnSelectQueuePath, m_btnImportPath, m_btnLocalDb})
        each->setToolTip(browse);
}

// To be called once, after all pages are built: it dereferences their widgets and loops over the
// option lists. A second call would connect everything twice, so that one click ran its action two
// times.
void frmFileSettings::connectPages()
{
    // "Overigen": every change the person makes goes to the logic.
    using Values = ProgramOptions::Values;
    // Ties a box to a field through a pointer to member, so one lambda serves all the single line
    // boxes. textEdited comes from typing and not from setText(). The inner function refers to its
    // surroundings by reference, so the logic has to run it before edit() returns.
    const auto onText = [this](QLineEdit *box, QString Values::*field) {
        connect(box, &QLineEdit::textEdited, this,
                [this, field](const QString &value) { editOptions([&](Values &v) { v.*field = value; }); });
    };
    onText(m_txtTemplatePath, &Values::txtTemplatePath);
    onText(m_txtDir, &Values::txtDir);
    onText(m_txtQueuePath, &Values::txtQueuePath);
    onText(m_txtImportPath, &Values::txtImportPath);
    onText(m_txtMaxDocumentMB, &Values::txtMaxDocumentMB);
    onText(m_txtLocalDb, &Values::txtLocalDb);
    onText(m_txtSubject, &Values::txtSubject);
    onText(m_txtMailFolder, &Values::txtMailFolder);
    // A QPlainTextEdit has no signal for typing alone: textChanged also comes when code sets the
    // text. Here the blockers in renderOptions() and the check in editOptions() are what prevent a
    // loop.
    connect(m_txtBody, &QPlainTextEdit::textChanged, this,
            [this] { editOptions([this](Values &v) { v.txtBody = m_txtBody->toPlainText(); }); });
    // clicked comes only from the user, not from setChecked(); toggled would also report the
    // option that loses its check.
    connect(m_optNormal, &QRadioButton::clicked, this, [this] { editOptions([](Values &v) { v.optSysTray = false; }); });
    connect(m_optSysTray, &QRadioButton::clicked, this, [this] { editOptions([](Values &v) { v.optSysTray = true; }); });
    connect(m_chkUsers, &QCheckBox::clicked, this,
            [this](bool checked) { editOptions([checked](Values &v) { v.chkUsers = checked; }); });
    connect(m_chkSpeedOpen, &QCheckBox::clicked, this,
            [this](bool checked) { editOptions([checked](Values &v) { v.chkSpeedOpen = checked; }); });
    // Turns the position back into the stored number, the reverse of renderOptions(): the option
    // at position 2 stores 3.
    for (int index = 0; index < m_optCountry.size(); ++index) {
        connect(m_optCountry.at(index), &QRadioButton::clicked, this,
                [this, index] { editOptions([index](Values &v) { v.optCountry = index + 1; }); });
    }
    for (int index = 0; index < m_optOpenDossier.size(); ++index) {
        connect(m_optOpenDossier.at(index), &QRadioButton::clicked, this,
                [this, index] { editOptions([index](Values &v) { v.optOpenDossier = index; }); });
    }
    // The browse buttons bypass editOptions(): the logic asks for the path and keeps it itself,
    // and the render brings it into the box.
    connect(m_btnSelectPath, &QPushButton::clicked, this, [this] {
        m_logic.options().btnSelectPath_Click(owner());
        render();
    });
    connect(m_btnSelectImagePath, &QPushButton::clicked, this, [this] {
        m_logic.options().btnSelectImagePath_Click(owner());
        render();
    });
    connect(m_btnSelectQueuePath, &QPushButton::clicked, this, [this] {
        m_logic.options().btnSelectQueuePath_Click(owner());
        render();
    });
    connect(m_btnImportPath, &QPushButton::clicked, this, [this] {
        m_logic.options().btnImportPath_Click(owner());
        render();
    });
    connect(m_btnLocalDb, &QPushButton::clicked, this, [this] {
        // Refused or named, the box shows what the page holds now.
        (void)m_logic.options().cmdLocalDatabase_Click(owner());
        render();
    });
    connect(m_cmdSaveFileLocations, &QPushButton::clicked, this, [this] {
        // Refused or failed, the user was told and the changes stay pending.
        (void)m_logic.options().cmdSaveFileLocations_Click();
        render();
    });

    connectBacklog();
    connectMaintenance();
    connectRights();
}

// Asked for at each click and not stored, as the answer changes once the window is shown. winId()
// would create a native window if there was none yet, so a hidden form gives 0, meaning no owner.
quintptr frmFileSettings::owner() const
{
    // The dialogs the pages open belong to this window once it is shown.
    return isVisible() ? quintptr(winId()) : quintptr(0);
}
